#!/usr/bin/env bash
# Runs each fuzz target briefly on a copy of its seed corpus; fails when one finds a crash.
# JOBS targets run side by side (default: the number of processors).
# Usage: fuzz/smoke.sh <build dir> [seconds per target, default 20]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=scripts/jobs.sh
source "$here/../scripts/jobs.sh"
build="${1:?usage: smoke.sh <build dir> [seconds]}"
seconds="${2:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
targets=(client_decode server_call record_reader image identification terminal_text journal_bytes
  journal_schema shop_address history_formats options dllhost_frame)

# Runs one target; its report goes to standard output, its result to $work/TARGET/status.
fuzz_target() {
  local target="$1" binary="$build/fuzz/fuzz_$1" dir="$work/$1"
  if [ ! -x "$binary" ]; then
    echo "missing fuzz target $binary"
    echo 1 >"$dir/status"
    return
  fi
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp "$here/corpus/$target/"* "$dir/corpus/"
  echo "-- fuzz_$target for ${seconds}s"
  if ! QT_QPA_PLATFORM=offscreen "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=10 -print_final_stats=0 -artifact_prefix="$dir/artifacts/" \
    "$dir/corpus" >"$dir/log" 2>&1; then
    echo "fuzz_$target found a problem:"
    tail -n 60 "$dir/log"
    for input in "$dir/artifacts/"*; do
      [ -f "$input" ] && { echo "input $(basename "$input"):"; od -An -tx1 "$input" | head -20; }
    done
    echo 1 >"$dir/status"
  else
    grep -E "^#[0-9]+ +DONE" "$dir/log" || tail -n 1 "$dir/log"
    echo 0 >"$dir/status"
  fi
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  mkdir -p "$work/$target"
  fuzz_target "$target" >"$work/$target/report" 2>&1 &
done
wait

status=0
for target in "${targets[@]}"; do
  if [ "$(cat "$work/$target/status" 2>/dev/null)" = 0 ]; then
    cat "$work/$target/report"
  else
    cat "$work/$target/report" >&2
    status=1
  fi
done
exit "$status"
