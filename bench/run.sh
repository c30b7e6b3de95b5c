#!/usr/bin/env bash
# Builds the benchmarks into the given folder (default build-bench/), runs them and prints
# the figures beside their targets. The query benchmark needs the portmapper port 111 for liblxi,
# so it runs in a private network namespace holding only lo (needs root, or unshare -r).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
build="${1:-$root/build-bench}"
out="$build/bench-results"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DUPDATER_BENCH=ON -DUPDATER_FUZZ=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" \
  --target bench_query bench_transfer bench_update bench_history update6210-cli \
  $(grep -q '^UPDATER_DLLHOST:BOOL=ON' "$build/CMakeCache.txt" && echo bench_dllhost)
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

echo "== the same with the journal"
journal="$(mktemp -d)"
BENCH_JOURNAL_FOLDER="$journal" "$build/bench/bench_update" | tee "$out/update-journal.txt"
rm -rf "$journal"

if [ -x "$build/bench/bench_dllhost" ]; then
  echo "== query round trip through the maker's library's host (stand-in, wine) beside ours"
  "$build/bench/bench_dllhost" --benchmark_out="$out/dllhost.json" --benchmark_out_format=json
  echo "== whole update in the window through the host (stand-in, wine)"
  BENCH_THROUGH_HOST=1 "$build/bench/bench_update" | tee "$out/update-host.txt"
fi

echo "== history of 100,000 updates"
"$build/bench/bench_history" --benchmark_out="$out/history.json" --benchmark_out_format=json
history_home="$(mktemp -d)"
"$build/bench/bench_history" --fill "$history_home/vxi11-updater"
TIMEFORMAT=%R
for format in table --json --csv; do
  option=()
  [ "$format" = table ] || option=("$format")
  seconds=$( { time XDG_DATA_HOME="$history_home" "$build/src/cli/update6210-cli" history \
    "${option[@]}" >/dev/null; } 2>&1 )
  echo "update6210-cli history ${option[*]:-(table)}: $seconds s  target < 1 s"
done | tee "$out/history-command.txt"
rm -rf "$history_home"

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
if [ -f "$out/dllhost.json" ]; then
  python3 - "$out" <<'PY'
import json, sys
rounds = {}
for r in json.load(open(f"{sys.argv[1]}/dllhost.json"))["benchmarks"]:
    rounds.setdefault(r["run_name"], []).append(r["real_time"])
ours, host = sorted(rounds["OursQuery"]), sorted(rounds["HostQuery"])
for stat, pick in (("median", lambda v: v[len(v) // 2]), ("best", min)):
    added = pick(host) - pick(ours)
    print(f"query through the host ({stat})  ours {pick(ours):.1f} us   through the host "
          f"{pick(host):.1f} us   added {added:.1f} us   target <= 100 us: "
          f"{'met' if added <= 100 else 'NOT met'}")
PY
  echo "whole update through the host:"
  grep -E "waits|wall" "$out/update-host.txt"
fi
grep -E "waits|wall|CPU" "$out/update.txt"
echo "with the journal:"
grep -E "waits|wall|journal" "$out/update-journal.txt"
cat "$out/history-command.txt"
