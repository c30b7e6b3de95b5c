# shellcheck shell=bash
# Sourced by the scripts that build or test: sets `jobs` to the parallelism they use, from the
# environment's JOBS (a shared machine lowers it), else the number of processors.
jobs="${JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a positive whole number, not \"$jobs\"" >&2
  exit 2
fi
