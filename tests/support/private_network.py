"""Runs a process test inside a network namespace of its own holding only loopback, where the
unit takes the factory default address and the portmapper port 111."""
import os
import shutil
import subprocess
import sys

_INSIDE = "UPDATER_TEST_IN_NETNS"


def enter_private_network(address):
    """Runs the calling script again inside a new network namespace, with loopback up and
    `address` on it, and returns there; exits 77 (skipped) when none can be made."""
    if os.environ.get(_INSIDE) == "1":
        for command in (["ip", "link", "set", "lo", "up"],
                        ["ip", "addr", "add", address + "/32", "dev", "lo"]):
            subprocess.run(command, check=True)
        return
    namespace = ["unshare", "-n", "-m", "--propagation", "private"]
    if shutil.which("unshare") is None or shutil.which("ip") is None or \
            subprocess.run(namespace + ["true"], capture_output=True).returncode != 0:
        print("SKIPPED: cannot make a network namespace (needs root, unshare and ip)")
        sys.exit(77)
    os.execvpe(namespace[0], namespace + [sys.executable, *sys.argv],
               dict(os.environ, **{_INSIDE: "1"}))
