#!/usr/bin/env bash
# Runs each fuzz target briefly on a copy of its seed corpus; fails when one finds a crash.
# Usage: fuzz/smoke.sh <build dir> [seconds per target, default 20]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: smoke.sh <build dir> [seconds]}"
seconds="${2:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
for target in client_decode server_call record_reader image identification; do
  binary="$build/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "missing fuzz target $binary" >&2
    status=1
    continue
  fi
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  cp "$here/corpus/$target/"* "$work/$target/corpus/"
  echo "-- fuzz_$target for ${seconds}s"
  if ! QT_QPA_PLATFORM=offscreen "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=0 -artifact_prefix="$work/$target/artifacts/" \
      "$work/$target/corpus" >"$work/$target/log" 2>&1; then
    echo "fuzz_$target found a problem:" >&2
    tail -n 60 "$work/$target/log" >&2
    for input in "$work/$target/artifacts/"*; do
      [ -f "$input" ] && { echo "input $(basename "$input"):" >&2; od -An -tx1 "$input" | head -20 >&2; }
    done
    status=1
  else
    grep -E "^#[0-9]+ +DONE" "$work/$target/log" || tail -n 1 "$work/$target/log"
  fi
done
exit "$status"
