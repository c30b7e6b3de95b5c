#!/bin/sh
# The Windows command line under wine updates a unit: once in its simulated mode, and once the
# Linux unit6210-sim over the network at the factory default address 192.168.0.254 (portmapper
# port 111), inside a private network namespace that holds only lo with that address. Both end
# with "Result: updated and verified" and exit 0, and the command line's history lists the
# network unit's update from the journal in the local application data folder. Wine gets a
# prefix of its own, so that its wineserver starts inside the namespace.
# usage: windows_cli_update.sh LINUX_SIM WINDOWS_BUILD_FOLDER WINE_RUN_SCRIPT
#        exit 77: skipped
set -u
sim="$1"
winbuild="$2"
winerun="$3"
cli="$winbuild/src/cli/update6210-cli.exe"
skip() { echo "SKIPPED: $*"; exit 77; }

if [ "${WIN_CLI_IN_NETNS:-}" != 1 ]; then
  [ -x /usr/lib/wine/wine64 ] || skip "wine64 not installed"
  [ -f "$cli" ] || skip "no $cli: build the Windows programs first"
  unshare -n -m --propagation private true 2>/dev/null || skip "cannot make a network namespace"
  exec env WIN_CLI_IN_NETNS=1 unshare -n -m --propagation private sh "$0" "$@"
fi

ip link set lo up
ip addr add 192.168.0.254/32 dev lo
prefix="$winbuild/wine-prefix-cli"
work=$(mktemp -d)
sim_pid=
finish() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
failed=0
expect() {  # what file text
  if grep -qF "$3" "$2"; then echo "ok: $1"; else echo "FAIL: $1: no \"$3\" in:"; cat "$2"; failed=1; fi
}
expect_exit() {  # what expected actual
  if [ "$2" = "$3" ]; then echo "ok: $1 exits $3"; else echo "FAIL: $1 exits $3, not $2"; failed=1; fi
}

WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
rm -rf "$prefix"  # a journal of its own, from this run alone
"$winerun" "$prefix" cmd /c exit >/dev/null 2>&1

cd "$winbuild/unit-files"
timeout 150 "$winerun" "$prefix" "$cli" update 192.168.0.254 --simulate --yes --web-pages no \
  >"$work/simulated.out" 2>"$work/simulated.err" </dev/null
expect_exit "the simulated update" 0 $?
expect "the simulated update's result" "$work/simulated.out" "Result: updated and verified"

"$sim" --address 192.168.0.254 --portmapper-port 111 >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 300); do
  grep -q "portmapper port 111" "$work/sim.out" && break
  sleep 0.1
done
timeout 150 "$winerun" "$prefix" "$cli" update 192.168.0.254 --yes --web-pages no \
  >"$work/network.out" 2>"$work/network.err" </dev/null
expect_exit "the update over the network" 0 $?
expect "the network update's result" "$work/network.out" "Result: updated and verified"
[ "$failed" -eq 0 ] || cat "$work/network.err"

timeout 60 "$winerun" "$prefix" "$cli" history >"$work/history.out" 2>&1 </dev/null
expect_exit "history" 0 $?
expect "history lists the unit's update" "$work/history.out" "1234567"
journal="$(find "$prefix/drive_c/users" -path '*AppData/Local/vxi11-updater/journal.sqlite')"
if [ -n "$journal" ]; then echo "ok: the journal is $journal"; else echo "FAIL: no journal in AppData\\Local"; failed=1; fi
exit $failed
