#!/bin/sh
# A client that holds every link of the simulated unit and then vanishes without a word: its
# network link is taken down, so its connections end with no FIN and no RST. The unit probes
# its connections with TCP keepalive (here with short figures: 1 s idle, 1 s apart, 2 probes)
# and frees the links; the test prints how long the unit took to serve a new client again.
# Runs itself again inside a private network namespace that holds the unit at 192.168.0.254
# (portmapper port 111); the client sits in a namespace of its own behind a veth pair.
# usage: abandoned_client.sh UNIT6210-SIM VXI11-TOOL SIM-LINK-HOLDER      exit 77: skipped
set -u
sim="$1"
tool="$2"
holder="$3"
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

if [ "${ABANDONED_CLIENT_IN_NETNS:-}" != 1 ]; then
  command -v nsenter >/dev/null || skip "nsenter (util-linux) not installed"
  unshare -n -m --propagation private true 2>/dev/null || skip "cannot make a network namespace"
  exec env ABANDONED_CLIENT_IN_NETNS=1 unshare -n -m --propagation private sh "$0" "$@"
fi

# Serving again takes keepalive's 3 s and the unit's poll; far less than this.
bound_ms=15000
work=$(mktemp -d)
pids=""
finish() {
  for pid in $pids; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap finish EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_for() {  # file text seconds
  tries=$(($3 * 10))
  while [ "$tries" -gt 0 ]; do
    grep -q "$2" "$1" 2>/dev/null && return 0
    tries=$((tries - 1))
    sleep 0.1
  done
  cat "$1"
  return 1
}

ip link set lo up
# The client's namespace, held by a process of its own.
unshare -n sleep 600 &
client_ns=$!
pids="$client_ns"
for _ in $(seq 50); do
  [ "$(readlink /proc/$client_ns/ns/net)" != "$(readlink /proc/$$/ns/net)" ] && break
  sleep 0.1
done
in_client() { nsenter -t "$client_ns" -n "$@"; }
ip link add vu type veth peer name vc netns "$client_ns" || fail "no veth pair"
ip addr add 192.168.0.254/24 dev vu
ip link set vu up
in_client ip link set lo up
in_client ip addr add 192.168.0.10/24 dev vc
in_client ip link set vc up

"$sim" --address 192.168.0.254 --portmapper-port 111 --keepalive-idle-ms 1000 \
  --keepalive-interval-ms 1000 --keepalive-probes 2 >"$work/sim.out" 2>&1 &
pids="$! $pids"
wait_for "$work/sim.out" "portmapper port 111" 5 || fail "simulator did not start"

in_client "$holder" 192.168.0.254 4 4 >"$work/holder.out" 2>&1 &
holder_pid=$!
pids="$holder_pid $pids"
wait_for "$work/holder.out" "holding 16 links" 10 || fail "the client could not take the links"

query() { "$tool" query 192.168.0.254 'CAL:LOCK?' --pmap-port 111 --timeout 3000; }
full=$(query 2>&1)
case "$full" in
  *"out of resources (server error 9)"*) echo "ok: the unit is full: $full" ;;
  *) fail "expected the unit to be full, got: $full" ;;
esac

in_client ip link set vc down
start=$(now_ms)
served=0
while [ $(($(now_ms) - start)) -lt 30000 ]; do
  if query >/dev/null 2>&1; then
    served=1
    break
  fi
  sleep 0.25
done
took=$(($(now_ms) - start))
kill -0 "$holder_pid" 2>/dev/null || fail "the client's process ended (it must vanish without a word)"
[ "$served" = 1 ] || fail "the unit did not serve a new client within 30 s"
echo "the unit served a new client again $took ms after the client's link went down"
[ "$took" -lt "$bound_ms" ] || fail "that is more than $bound_ms ms"
echo "ok: the abandoned links were freed"
