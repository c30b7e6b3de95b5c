#!/usr/bin/env python3
"""The maker's interface library through its 32-bit host, with our stand-in VXI-11.dll under
wine, driven by update6210-cli as a process.

    dllhost_test.py CASE PROGRAM UNIT_FILES UNIT6210_SIM HOST STAND_IN STAND_IN_WITHOUT_REBOOT

Every case but exports runs in a private network namespace of its own holding only loopback,
where unit6210-sim is a process of its own at the factory default address (exit 77: skipped
when none can be made), with a data and a cache folder of its own (so a wine prefix of its own,
whose wine server runs inside the namespace). CASE is one of:

    exports        the stand-in's export table holds exactly the thirteen decorated names
    simulated_keeps_ours  --simulate keeps the program's own library, whatever library is named
    whole_update   the whole update through --interface-library, verified with the unit's facts
    missing_export a library without one export (named in the environment) is refused, naming
                   the export, before anything goes to the network
    hanging_call   a call that never returns is ended at its time-out: the update fails
    host_killed    the host killed during the flash; the update then finished by running again
    parent_killed  the command line killed while the host waits in a call that never returns:
                   the host ends too, instead of waiting for ever
    ctrl_c         Ctrl+C at the terminal (SIGINT to the command line's process group) during the
                   update only warns, and the host, which the terminal's signal must not reach,
                   serves the rest of the update
    window_title   the window's title names the library in use (under a virtual X server)
    no_service_program  a unit that offers no service program, as a real 6210 does not to our
                   own library, is told apart from one that is no 6210: it needs the maker's
                   library, and the line names --interface-library
"""
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
from private_network import enter_private_network  # noqa: E402
from test_unit import ADDRESS, MAC, NEW_IDN, REBOOT_MS, SERIAL, SUCCESS, USER_IDN  # noqa: E402

# The interface library's exports, as its callers bind them.
THIRTEEN = {"_findVXIserver@8", "_create_link@20", "_interface_name@8", "_destroy_link@4",
            "_disconnectEth488@0", "_device_write@12", "_device_read@20", "_queryBusStatus@12",
            "_mac_address@8", "_flash_file@8", "_flash_webservice@4", "_commit_config@0",
            "_reboot@0"}
UPDATE = ["update", ADDRESS, "--yes", "--web-pages", "no"]
# The DLLs every Windows has, which a statically linked program may import.
WINDOWS_OWN = {"KERNEL32.DLL", "MSVCRT.DLL", "WS2_32.DLL", "IPHLPAPI.DLL", "SHELL32.DLL",
               "USER32.DLL", "ADVAPI32.DLL"}


def exported_names(library):
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", library], capture_output=True,
                          text=True, check=True).stdout
    table = dump.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    return re.findall(r"^\s*\[\s*\d+\]\s+(\S+)$", table, re.M)


class DllHostTest(unittest.TestCase):
    case = program = files = sim = host = stand_in = without_reboot = None

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="dllhost-"))
        self.env = dict(os.environ, XDG_DATA_HOME=str(self.work / "data"),
                        XDG_CACHE_HOME=str(self.work / "cache"), UPDATER_DLL_HOST=self.host)
        self.unit = None

    def tearDown(self):
        if self.unit:
            self.unit.kill()
            self.unit.wait()
        # The wine server of the test's own prefix, and the helpers wine started in it, end a few
        # seconds after the host: the prefix goes once they have.
        prefix = self.work / "cache" / "vxi11-updater" / "wine-prefix"
        if prefix.exists():
            subprocess.run(["wineserver", "--wait"], env=dict(self.env, WINEPREFIX=str(prefix)),
                           timeout=60)
        shutil.rmtree(self.work)

    def test_case(self):
        getattr(self, "case_" + self.case)()

    # -- the cases --------------------------------------------------------------------------

    def case_exports(self):
        names = exported_names(self.stand_in)
        self.assertEqual(sorted(names), sorted(THIRTEEN))
        self.assertEqual(sorted(exported_names(self.without_reboot)),
                         sorted(THIRTEEN - {"_reboot@0"}))
        # Linked statically: the stand-in and the host need nothing but Windows' own DLLs.
        for program in (self.stand_in, self.host):
            dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", program],
                                  capture_output=True, text=True, check=True).stdout
            imports = {name.upper() for name in re.findall(r"DLL Name: (\S+)", dump)}
            self.assertLessEqual(imports, WINDOWS_OWN, program)

    def case_simulated_keeps_ours(self):
        # The refused library would stop the start: the simulated mode never asks for it.
        run = self.cli("identify", ADDRESS, "--simulate", "--interface-library",
                       self.without_reboot)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertNotIn("Interface library:", run.stderr)
        self.assertIn("SIMULATED UNIT", run.stderr)

    def case_whole_update(self):
        self.start_unit()
        run = self.cli(*UPDATE, "--interface-library", self.stand_in)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertTrue(run.stderr.startswith(
            f"Interface library: {self.stand_in}, through {self.host} under wine\n"), run.stderr)
        self.assertIn(f"New identification: {NEW_IDN}\n{SUCCESS}\n", run.stdout)
        self.assert_unit_updated()

    def case_missing_export(self):
        self.start_unit()
        # Named in the environment, as a desktop entry names it.
        run = self.cli(*UPDATE, env={"UPDATER_INTERFACE_LIBRARY": self.without_reboot})
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn(f"the interface library {self.without_reboot} has no export _reboot@0",
                      run.stderr)
        self.assertNotIn("Linking to", run.stderr)
        self.assertEqual(self.identify()["Identification"],
                         f"Vantrel Electronics, 6210, {SERIAL}, Rev 00.06 Ver 18.03.15")

    def case_hanging_call(self):
        self.start_unit()
        started = time.monotonic()
        run = self.cli(*UPDATE, "--interface-library", self.stand_in,
                       env={"STANDIN_VXI11_HANG_IN": "_flash_file@8",
                            "UPDATER_DLL_HOST_TIMEOUT_MS": "3000"})
        self.assertLess(time.monotonic() - started, 60)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("the interface library VXI-11.dll did not answer within 3 s in "
                      "_flash_file@8; its host was ended", run.stderr)
        self.assertIn("Error-29", run.stderr)
        self.assertRegex(run.stderr, r"The update failed in step 2 \(boot sector\)\. The unit "
                                     r"may hold an incomplete image")
        self.assertNotIn(SUCCESS, run.stdout)

    def case_host_killed(self):
        self.start_unit()
        # The host waits in the first flash write until it is killed there.
        first = subprocess.Popen(
            [self.program, *UPDATE, "--interface-library", self.stand_in, "--files", self.files],
            cwd=self.files, env=dict(self.env, STANDIN_VXI11_HANG_IN="_flash_file@8"),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        shown = ""
        for line in first.stderr:
            shown += line
            if "[step 2 " in line:
                break
        host = self.host_of(first.pid)
        os.kill(host, signal.SIGKILL)
        stdout, rest = first.communicate(timeout=120)
        shown += rest
        self.assertEqual(first.returncode, 1, stdout + shown)
        self.assertIn("the interface library VXI-11.dll ended (its host exited or crashed) in "
                      "_flash_file@8; its host was ended", shown)
        self.assertIn("The update failed in step 2 (boot sector)", shown)
        self.assertNotIn(SUCCESS, stdout)

        again = self.cli(*UPDATE, "--interface-library", self.stand_in)
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn(SUCCESS, again.stdout)
        self.assert_unit_updated()

    def case_no_service_program(self):
        self.start_unit("--no-service-program")
        run = self.cli(*UPDATE)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("Device MAC address read Error-28", run.stderr)
        self.assertIn(f"The unit at {ADDRESS} is a 6210 that offers no service program: it takes "
                      "its firmware only through the maker's interface library. Run again with "
                      "--interface-library FILE", run.stderr)
        self.assertNotIn("was not identified as a 6210", run.stderr)
        self.assertIn("Result: needs the maker's interface library", run.stdout)
        # A unit that is no 6210 is still told so.
        self.unit.kill()
        self.unit.wait()
        self.start_unit("--raw-idn", f"Vantrel Electronics, 6211, {SERIAL}, Rev 00.06 Ver 18.03.15")
        other = self.cli(*UPDATE)
        self.assertIn("was not identified as a 6210", other.stderr)
        self.assertNotIn("--interface-library", other.stderr)

    def case_parent_killed(self):
        self.start_unit()
        cli = subprocess.Popen(
            [self.program, *UPDATE, "--interface-library", self.stand_in, "--files", self.files],
            cwd=self.files, env=dict(self.env, STANDIN_VXI11_HANG_IN="_flash_file@8"),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            text=True)
        for line in cli.stderr:
            if "[step 2 " in line:
                break
        host = self.host_of(cli.pid)
        cli.kill()
        cli.wait()
        for _ in range(200):
            try:
                state = pathlib.Path(f"/proc/{host}/stat").read_text().rsplit(")", 1)[1].split()[0]
            except OSError:
                return
            if state == "Z":
                return
            time.sleep(0.05)
        os.kill(host, signal.SIGKILL)
        self.fail("the host outlived the command line by 10 s")

    def case_ctrl_c(self):
        self.start_unit()
        cli = subprocess.Popen(
            [self.program, *UPDATE, "--interface-library", self.stand_in, "--files", self.files],
            cwd=self.files, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True, start_new_session=True)
        shown = ""
        for line in cli.stderr:
            shown += line
            if "[step 7 " in line:
                break
        # As a terminal sends it: to every process of the foreground group.
        os.killpg(cli.pid, signal.SIGINT)
        stdout, rest = cli.communicate(timeout=120)
        shown += rest
        self.assertIn("Interrupting the update may damage the unit: the update goes on.", shown)
        self.assertNotIn("its host was ended", shown)
        self.assertEqual(cli.returncode, 0, stdout + shown)
        self.assertIn(SUCCESS, stdout)

    def case_window_title(self):
        window_program = str(pathlib.Path(self.program).parent.parent / "app" / "update6210")
        # A display of our own: the lowest free number from 70 on, inside this namespace.
        display = next(f":{n}" for n in range(70, 200)
                       if not pathlib.Path(f"/tmp/.X11-unix/X{n}").exists()
                       and not pathlib.Path(f"/tmp/.X{n}-lock").exists())
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten",
                                   "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(self.env, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        window = None
        try:
            window = subprocess.Popen([window_program, "--interface-library", self.stand_in,
                                       "--files", self.files], cwd=self.files, env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True)
            title = "6210  Auto Update Program - VXI-11.dll"
            found = None
            for _ in range(300):
                found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=env,
                                       capture_output=True, text=True)
                if found.returncode == 0 or window.poll() is not None:
                    break
                time.sleep(0.1)
            self.assertEqual(found.returncode, 0, f"no window titled {title!r}")
        finally:
            if window:
                window.kill()
                stderr = window.communicate()[1]
            server.kill()
            server.wait()
        self.assertIn(f"Interface library: {self.stand_in}, through {self.host} under wine",
                      stderr)

    # -- helpers ----------------------------------------------------------------------------

    def start_unit(self, *options):
        log_path = self.work / "unit.out"
        with open(log_path, "w") as log:
            self.unit = subprocess.Popen(
                [self.sim, "--address", ADDRESS, "--portmapper-port", "111", "--locked",
                 "--serial", SERIAL, "--user-idn", USER_IDN, "--reboot-ms", REBOOT_MS, *options],
                stdout=log, stderr=subprocess.STDOUT)
        for _ in range(100):
            if "portmapper port 111" in log_path.read_text():
                return
            time.sleep(0.05)
        self.fail("unit6210-sim did not start: " + log_path.read_text())

    def cli(self, *arguments, env=None):
        return subprocess.run([self.program, *arguments, "--files", self.files], cwd=self.files,
                              env=dict(self.env, **(env or {})), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=200)

    def host_of(self, parent):
        """The process id of the host that `parent` started (the wine process running it)."""
        for _ in range(200):
            for entry in pathlib.Path("/proc").iterdir():
                if not entry.name.isdigit():
                    continue
                try:
                    fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
                    command = (entry / "cmdline").read_bytes()
                except OSError:
                    continue
                if int(fields[1]) == parent and b"vxi11-dll-host.exe" in command:
                    return int(entry.name)
            time.sleep(0.05)
        self.fail("no host process under the command line")

    def identify(self):
        """The unit's facts as identify prints them, through the program's own library."""
        run = self.cli("identify", ADDRESS)
        facts = {"output": run.stdout + run.stderr}
        for line in run.stdout.splitlines():
            key, _, value = line.partition(": ")
            facts.setdefault(key, value)
        return facts

    def assert_unit_updated(self):
        facts = self.identify()
        self.assertEqual((facts.get("Identification"), facts.get("Serial number"),
                          facts.get("MAC address"), facts.get("User identification")),
                         (NEW_IDN, SERIAL, MAC, USER_IDN), facts["output"])


if __name__ == "__main__":
    (DllHostTest.case, DllHostTest.program, DllHostTest.files, DllHostTest.sim, DllHostTest.host,
     DllHostTest.stand_in, DllHostTest.without_reboot) = sys.argv[1:8]
    if DllHostTest.case not in ("exports", "simulated_keeps_ours"):
        enter_private_network(ADDRESS)
    unittest.main(argv=sys.argv[:1], verbosity=2)
