#!/usr/bin/env bash
# Builds the benchmarks into the given folder (default /work/build-bench), runs them and prints
# the figures beside their targets. The query benchmark needs the portmapper port 111 for liblxi,
# so it runs in a private network namespace holding only lo (needs root, or unshare -r).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/work/build-bench}"
out="$build/bench-results"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DUPDATER_BENCH=ON -DUPDATER_FUZZ=OFF >/dev/null
ninja -C "$build" -j2 bench_query bench_transfer bench_update
mkdir -p "$out"

userns=()
[ "$(id -u)" -eq 0 ] || userns=(-r)

echo "== query round trip (inside a private network namespace, portmapper on 127.0.0.1:111)"
unshare "${userns[@]}" -n -m --propagation private sh -c \
  'ip link set lo up && exec "$0" --benchmark_out="$1" --benchmark_out_format=json' \
  "$build/bench/bench_query" "$out/query.json"

echo "== image transfer, 4 MiB"
"$build/bench/bench_transfer" --benchmark_out="$out/transfer.json" --benchmark_out_format=json

echo "== whole update in the window"
"$build/bench/bench_update" | tee "$out/update.txt"

echo "== figures"
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]

def medians(name):
    runs = json.load(open(f"{out}/{name}.json"))["benchmarks"]
    return {r["run_name"].split("/")[0]: r for r in runs if r.get("aggregate_name") == "median"}

q = medians("query")
ours, lxi = q["OursQuery"]["real_time"], q["LiblxiQuery"]["real_time"]
print(f"query round trip   ours {ours:.1f} us   liblxi {lxi:.1f} us   "
      f"target ours <= liblxi: {'met' if ours <= lxi else 'NOT met'}")
t = medians("transfer")
flash = t["OursFlashFile"]["bytes_per_second"] / 1e6
plain = t["PlainTcp"]["bytes_per_second"] / 1e6
print(f"4 MiB transfer     ours {flash:.0f} MB/s   plain TCP {plain:.0f} MB/s   "
      f"ratio {flash / plain:.3f}   target >= 0.5: {'met' if flash >= plain / 2 else 'NOT met'}")
PY
grep -E "waits|wall|CPU|update" "$out/update.txt"
