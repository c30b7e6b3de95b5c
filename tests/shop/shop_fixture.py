#!/usr/bin/env python3
"""The PostgreSQL server that the shop history cases share, as a CTest fixture: started once
before the first case that needs it and stopped after the last.

    shop_fixture.py start STATE   starts a server (socket only) and describes it in STATE; exits
                                  77 (skipped), with the reason in STATE, without PostgreSQL's
                                  server programs or runuser
    shop_fixture.py stop STATE    stops the server that STATE describes by its process, and
                                  removes its folder and STATE

A server left running by a run that was cut short is stopped before a new one starts.
"""
import json
import os
import pathlib
import select
import shutil
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shop_server  # noqa: E402

# A fast shutdown ends the sessions first; an immediate one follows when that takes longer.
FAST_STOP_S = 30
IMMEDIATE_STOP_S = 10


def start(state):
    stop(state)
    reason = missing_programs()
    if reason:
        state.write_text(json.dumps({"skipped": reason}) + "\n")
        print("SKIPPED: " + reason)
        return 77
    server = shop_server.Server.new(listen_on_loopback=False)
    try:
        server.start()
    except Exception:
        if (server.data / "postmaster.pid").exists():
            stop_process(server.pid(), server.data)
        shutil.rmtree(server.root, ignore_errors=True)
        raise
    server.describe(state)
    print(f"shop server on {server.socket} (port {server.port}, process {server.pid()}); "
          f"its log: {server.root / 'server.log'}")
    return 0


def stop(state):
    if not state.exists():
        return 0
    described = json.loads(state.read_text())
    if "pid" in described:
        stop_process(described["pid"], pathlib.Path(described["root"]) / "data")
        shutil.rmtree(described["root"], ignore_errors=True)
    state.unlink()
    return 0


def missing_programs():
    if shop_server.binaries() is None:
        return "PostgreSQL's server programs are not installed (Debian postgresql)"
    if shutil.which("runuser") is None:
        return "runuser is missing (util-linux), needed to run the server as nobody"
    return None


def stop_process(pid, data):
    """Stops the server process `pid` if it is still the one serving `data` (its working
    folder), and waits until it has gone."""
    try:
        handle = os.pidfd_open(pid)
    except ProcessLookupError:
        return
    try:
        try:
            serving = os.readlink(f"/proc/{pid}/cwd") == str(data)
        except FileNotFoundError:
            return
        if not serving:
            print(f"process {pid} no longer serves {data}: left alone")
            return
        for how, within in ((signal.SIGINT, FAST_STOP_S), (signal.SIGQUIT, IMMEDIATE_STOP_S)):
            try:
                signal.pidfd_send_signal(handle, how)
            except ProcessLookupError:
                return
            if select.select([handle], [], [], within)[0]:
                return
        raise RuntimeError(f"the shop server (process {pid}) did not stop")
    finally:
        os.close(handle)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit(__doc__)
    sys.exit({"start": start, "stop": stop}[sys.argv[1]](pathlib.Path(sys.argv[2])))
