#!/bin/sh
# The Windows programs of the cross build under wine against the Linux ones, on loopback:
# vxi11-tool.exe queries the Linux unit6210-sim, and the Linux vxi11-tool and lxi scpi query
# unit6210-sim.exe. Runs itself again inside a private network namespace that holds only lo
# (lxi needs portmapper port 111). Wine gets a prefix of its own for this test, so that its
# wineserver, which holds the sockets of the Windows programs, starts inside the namespace.
# usage: windows_interop.sh LINUX_SIM LINUX_TOOL WINDOWS_BUILD_FOLDER WINE_RUN_SCRIPT
#        exit 77: skipped
set -u
sim="$1"
tool="$2"
winbuild="$3"
winerun="$4"
skip() { echo "SKIPPED: $*"; exit 77; }

if [ "${WIN_INTEROP_IN_NETNS:-}" != 1 ]; then
  command -v lxi >/dev/null || skip "lxi-tools not installed"
  [ -x /usr/lib/wine/wine64 ] || skip "wine64 not installed"
  for exe in vxi11/vxi11-tool.exe sim/unit6210-sim.exe; do
    [ -f "$winbuild/$exe" ] || skip "no $winbuild/$exe: build the Windows programs first"
  done
  unshare -n -m --propagation private true 2>/dev/null || skip "cannot make a network namespace"
  exec env WIN_INTEROP_IN_NETNS=1 unshare -n -m --propagation private sh "$0" "$@"
fi

ip link set lo up
prefix="$winbuild/wine-prefix-interop"
work=$(mktemp -d)
sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=
  fi
}
finish() {
  stop_sim
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# Waits for the unit's start line in its output file.
await_unit() {
  for _ in $(seq 300); do
    grep -q "portmapper port 111" "$1" && return 0
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$1"
  echo "FAIL: simulator did not start"
  exit 1
}

failed=0
expect_equal() {  # what expected actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected '$2', got '$3'"; failed=1; fi
}
idn="Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15"

# A server of the prefix left from an earlier run would hold sockets outside this namespace.
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
# The prefix is made here once (it takes a while); the query's time-out starts after it.
"$winerun" "$prefix" cmd /c exit >/dev/null 2>&1

"$sim" --address 127.0.0.1 --portmapper-port 111 >"$work/linux-sim.out" 2>&1 &
sim_pid=$!
await_unit "$work/linux-sim.out"
expect_equal "vxi11-tool.exe queries the Linux unit" "$idn" \
  "$(timeout 60 "$winerun" "$prefix" "$winbuild/vxi11/vxi11-tool.exe" query 127.0.0.1 'DIAG:IDN?' \
     --pmap-port 111 --timeout 5000 | tr -d '\r\n')"
stop_sim

"$winerun" "$prefix" "$winbuild/sim/unit6210-sim.exe" --address 127.0.0.1 --portmapper-port 111 \
  --serial 7654321 >"$work/windows-sim.out" 2>&1 &
sim_pid=$!
await_unit "$work/windows-sim.out"
windows_idn="Vantrel Electronics, 6210, 7654321, Rev 00.06 Ver 18.03.15"
expect_equal "vxi11-tool queries the Windows unit" "$windows_idn" \
  "$(timeout 20 "$tool" query 127.0.0.1 'DIAG:IDN?' --pmap-port 111 --timeout 5000 | tr -d '\n')"
expect_equal "lxi scpi queries the Windows unit" "$windows_idn" \
  "$(timeout 20 lxi scpi -t 5 -a 127.0.0.1 'DIAG:IDN?' | tr -d '\n')"
exit $failed
