#!/usr/bin/env bash
# Builds the benchmarks into the given folder (default build-bench/), runs them and prints
# the figures beside their targets. The query benchmark needs the portmapper port 111 for liblxi,
# so it runs in a private network namespace holding only lo (needs root, or unshare -r).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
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

# Median and best of the rounds or repetitions: the best shows the code without the interference of
# other work on the machine.
def runs(name):
    result = {}
    for r in json.load(open(f"{out}/{name}.json"))["benchmarks"]:
        if r.get("run_type") == "iteration":
            result.setdefault(r["run_name"].split("/")[0], []).append(r)
    return result

def median(values):
    values = sorted(values)
    return values[len(values) // 2]

q = runs("query")
# The rounds ran in turn, ours then liblxi: each pair shared the machine's state of the moment.
pairs = [o["real_time"] / l["real_time"] for o, l in zip(q["OursQuery"], q["LiblxiQuery"])]
print(f"query round trip (rounds)   ours/liblxi per round: median {median(pairs):.3f}, "
      f"ours ahead in {sum(p <= 1 for p in pairs)} of {len(pairs)}")
for stat, pick in (("median", median), ("best", min)):
    ours = pick(r["real_time"] for r in q["OursQuery"])
    lxi = pick(r["real_time"] for r in q["LiblxiQuery"])
    print(f"query round trip ({stat})   ours {ours:.1f} us   liblxi {lxi:.1f} us   "
          f"target ours <= liblxi: {'met' if ours <= lxi else 'NOT met'}")
t = runs("transfer")
for stat, pick in (("median", median), ("best", max)):
    flash = pick(r["bytes_per_second"] for r in t["OursFlashFile"]) / 1e6
    plain = pick(r["bytes_per_second"] for r in t["PlainTcp"]) / 1e6
    print(f"4 MiB transfer ({stat})     ours {flash:.0f} MB/s   plain TCP {plain:.0f} MB/s   "
          f"ratio {flash / plain:.3f}   target >= 0.5: {'met' if flash >= plain / 2 else 'NOT met'}")
cold = median(r["cold_ms"] for r in t["OursFlashFile"])
print(f"first two images into a fresh unit (untimed above): {cold:.1f} ms each (median)")
PY
grep -E "waits|wall|CPU" "$out/update.txt"
