#!/bin/sh
# Independent VXI-11 clients (lxi-tools, pyvisa-py) against the simulated unit on portmapper
# port 111. Runs itself again inside a private network namespace that holds only lo, so that
# port 111 and lxi's broadcast never reach a real interface.
# usage: interop_peers.sh PATH/TO/unit6210-sim        exit 77: skipped
set -u
sim="$1"
skip() { echo "SKIPPED: $*"; exit 77; }

if [ "${SIM_INTEROP_IN_NETNS:-}" != 1 ]; then
  command -v lxi >/dev/null || skip "lxi-tools not installed"
  /usr/bin/python3 -c "import pyvisa_py" 2>/dev/null || skip "python3-pyvisa-py not installed"
  unshare -n -m --propagation private true 2>/dev/null || skip "cannot make a network namespace"
  exec env SIM_INTEROP_IN_NETNS=1 unshare -n -m --propagation private sh "$0" "$@"
fi

ip link set lo up
work=$(mktemp -d)
"$sim" --address 127.0.0.1 --portmapper-port 111 >"$work/sim.out" 2>&1 &
sim_pid=$!
finish() {
  kill "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
for _ in $(seq 50); do
  grep -q "portmapper port 111" "$work/sim.out" && break
  sleep 0.1
done
grep -q "portmapper port 111" "$work/sim.out" || { cat "$work/sim.out"; echo "FAIL: simulator did not start"; exit 1; }

failed=0
expect_equal() {  # what expected actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected '$2', got '$3'"; failed=1; fi
}

idn="Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15"
expect_equal "lxi scpi DIAG:IDN?" "$idn" "$(timeout 10 lxi scpi -t 3 -a 127.0.0.1 "DIAG:IDN?" | tr -d '\n')"

found=$(timeout 10 lxi discover -t 1 | grep -c 'Found "')
expect_equal "lxi discover finds one device" "1" "$found"

pyvisa_out=$(timeout 20 /usr/bin/python3 -W ignore - <<'PY' 2>&1
import pyvisa
unit = pyvisa.ResourceManager('@py').open_resource('TCPIP::127.0.0.1::inst0::INSTR')
unit.read_termination = '\n'
print(unit.query('DIAG:IDN?'))
text = 'L' * 1100  # longer than the unit's maxRecvSize: sent in two writes
unit.write('CAL:IDN ' + text)
print('long ok' if unit.query('CAL:IDN?') == text else 'long differs')
unit.close()
PY
)
expect_equal "pyvisa-py query and long command" "$idn
long ok" "$pyvisa_out"
exit $failed
