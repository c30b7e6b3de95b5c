#!/usr/bin/env bash
# Builds the updater and starts it on a simulated 6210 running inside the program, from the
# folder that holds the firmware images and web pages. Options go to the program, for example
# --sim-locked or --sim-user-idn "Bench 4" (see --help). "Help" opens the help file of that
# folder with the CHM viewer the set-up installs; a double-click opens the update help that the
# build places beside the program, as an installation does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build" >/dev/null

cd "$root/build/unit-files"
program=("$root/build/src/app/update6210" --simulate "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" "${program[@]}"
fi
exec "${program[@]}"
