#!/usr/bin/env python3
"""update6210-cli run as a process against the simulated unit inside it.

    cli_test.py PROGRAM UNIT_FILES_FOLDER CASE [UNIT6210_SIM VXI11_TOOL]

Each CASE is one run of the program; standard input is never a terminal here, except in
interrupted_at_confirmation, which runs the program on a terminal against unit6210-sim as a
process of its own, inside a private network namespace (exit 77: skipped).
"""
import atexit
import csv
import json
import os
import pathlib
import pty
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
from private_network import enter_private_network  # noqa: E402
from test_unit import REBOOT_MS  # noqa: E402

ADDRESS = "192.168.0.254"
# The update's named steps, numbered from 1, with the web pages.
STEP_NAMES = ["identification", "boot sector", "factory code", "user program sector", "web pages",
              "save", "reboot and relink", "write-back", "second save",
              "second reboot and relink", "verification"]
SERIAL = "7654321"
USER_IDN = "Bench 4"
# The simulated unit's MAC address before the update; a new factory image forgets it.
UNIT_MAC = "00-0D-3F-12-34-56"


class CliTest(unittest.TestCase):
    program = None
    files = None
    case = None
    sim = None
    tool = None

    def run_cli(self, *arguments, timeout=100):
        return subprocess.run([self.program, *arguments, "--files", self.files],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout, cwd=self.files)

    def test_case(self):
        getattr(self, "case_" + self.case)()

    def case_whole_update(self):
        with tempfile.TemporaryDirectory() as folder:
            report_path = pathlib.Path(folder, "report.json")
            history_path = pathlib.Path(folder, "history.jsonl")
            history_path.write_text('{"earlier": "line"}\n')
            run = self.run_cli("update", ADDRESS, "--simulate", "--yes", "--web-pages", "yes",
                               "--sim-locked", "--sim-user-idn", USER_IDN, "--sim-serial", SERIAL,
                               "--sim-reboot-ms", "1000", "--json", str(report_path),
                               "--history", str(history_path))
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            # Results on standard output, the command line's own progress on standard error;
            # nothing of the window's buttons or instructions.
            self.assertIn(f"New identification: Vantrel Electronics, 6210, {SERIAL}, Rev 00.07 "
                          "Ver 18.08.31\nResult: updated and verified\n", run.stdout)
            self.assertNotIn("[step", run.stdout)
            self.assertRegex(run.stderr, r"\[step 4  00:\d\d\] Clearing user program sector\n")
            self.assertRegex(run.stderr, r"\[step 7  00:\d\d\] Restarting the unit \(up to 2 min\)")
            for window_words in ["You may now exit", "Press", "Button", "Exit this program"]:
                self.assertNotIn(window_words, run.stderr)
            report = json.loads(report_path.read_text())
            history = history_path.read_text().splitlines()

        before, after = report["before"], report["after"]
        self.assertEqual(before, {
            "identification": f"Vantrel Electronics, 6210, {SERIAL}, Rev 00.06 Ver 18.03.15",
            "serial_number": SERIAL, "mac_address": UNIT_MAC,
            "user_identification": USER_IDN, "locked": True})
        # Read from the unit after the update, on a link of its own: the new firmware carries
        # the unit's own values, and the lock opened for the update is closed again.
        self.assertEqual(after, {
            "identification": f"Vantrel Electronics, 6210, {SERIAL}, Rev 00.07 Ver 18.08.31",
            "serial_number": SERIAL, "mac_address": UNIT_MAC,
            "user_identification": USER_IDN, "locked": True})
        self.assertEqual((report["result"], report["exit_code"]), ("updated and verified", 0))
        self.assertEqual(report["errors"], [])
        self.assertIsInstance(report["errors_made_good"], list)
        self.assertRegex(report["record"] or "", r"\S")
        version = self.run_cli("--version").stdout.split()
        self.assertEqual(["update6210-cli", report["version"]], version)
        self.assertLess(report["start"], report["end"])
        steps = report["steps"]
        self.assertEqual([(s["number"], s["name"]) for s in steps], list(enumerate(STEP_NAMES, 1)))
        self.assertTrue(all(s["outcome"] == "ok" and s["duration_s"] >= 0 for s in steps), steps)
        self.assertEqual(steps[-1]["lines"][-1], "You may now exit this program.")
        # Both reboots' waits of 10 seconds lie inside the steps that hold them.
        reboot_steps = [s for s in steps if s["name"].endswith("reboot and relink")]
        self.assertEqual(len(reboot_steps), 2)
        self.assertTrue(all(s["duration_s"] >= 10 for s in reboot_steps), reboot_steps)

        self.assertEqual(len(history), 2)
        line = json.loads(history[1])
        self.assertEqual({k: line[k] for k in ["serial_number", "mac_address", "result"]},
                         {"serial_number": SERIAL, "mac_address": UNIT_MAC,
                          "result": "updated and verified"})
        self.assertEqual((line["old_identification"], line["new_identification"]),
                         (before["identification"], after["identification"]))

    def case_refused_write_back(self):
        with tempfile.TemporaryDirectory() as folder:
            report_path = pathlib.Path(folder, "report.json")
            run = self.run_cli("update", ADDRESS, "--simulate", "--yes", "--web-pages", "no",
                               "--sim-serial", SERIAL, "--sim-reboot-ms", REBOOT_MS,
                               "--sim-fail-command", "DIAG:SN=17", "--json", str(report_path))
            report = json.loads(report_path.read_text())
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn(f"error: device Write Error 17 CmdStr$= DIAG:SN {SERIAL}\n", run.stderr)
        self.assertNotIn("You may now exit this program.", run.stdout)
        # Only the serial number was refused: the advice names exactly it, and running the
        # update again finishes it from the journal.
        advice = [line for line in run.stderr.splitlines()
                  if line.startswith("error: The update failed in step 8 (write-back). ")]
        self.assertEqual(len(advice), 1, run.stderr)
        self.assertTrue(advice[0].endswith("by hand (help: After an interrupted update, "
                                           f"Restoring by hand): Serial number: {SERIAL}."),
                        advice[0])
        self.assertIn("Run the update again to finish it", advice[0])
        self.assertIn("do not switch it off", advice[0])
        self.assertNotIn("MAC address", advice[0])
        self.assertIn("Identification now: Vantrel Electronics, 6210, , Rev 00.07", run.stdout)
        self.assertEqual((report["result"], report["steps"][-1]["name"],
                          report["steps"][-1]["outcome"]), ("failed", "write-back", "failed"))
        self.assertIn(f"device Write Error 17 CmdStr$= DIAG:SN {SERIAL}", report["errors"])
        # The unit runs the new firmware, whose factory state has no serial number.
        self.assertIn("Rev 00.07", report["after"]["identification"])
        self.assertEqual(report["after"]["serial_number"], "")

    def case_interrupted(self):
        # The first Ctrl+C during the update only warns; the second ends the program after
        # naming the step it cut and what the unit may need, and the report says so.
        with tempfile.TemporaryDirectory() as folder:
            report_path = pathlib.Path(folder, "report.json")
            process = subprocess.Popen(
                [self.program, "update", ADDRESS, "--simulate", "--yes", "--web-pages", "no",
                 "--sim-serial", SERIAL, "--sim-reboot-ms", "1000", "--json", str(report_path),
                 "--files", self.files],
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                text=True, cwd=self.files)
            watchdog = threading.Timer(60, process.kill)
            watchdog.start()
            try:
                shown = ""
                for line in process.stderr:
                    shown += line
                    if "Restarting the unit" in line:
                        break
                process.send_signal(signal.SIGINT)
                # The first Ctrl+C only warns: the program says so and goes on.
                for line in process.stderr:
                    shown += line
                    if "Interrupting the update may damage the unit" in line:
                        break
                self.assertIsNone(process.poll(), "the first Ctrl+C ended the program")
                process.send_signal(signal.SIGINT)
                stdout, stderr = process.communicate()
                stderr = shown + stderr
            finally:
                watchdog.cancel()
            report = json.loads(report_path.read_text())
        self.assertEqual(process.returncode, 1, stdout + stderr)
        self.assertIn("Interrupting the update may damage the unit: the update goes on.", stderr)
        self.assertRegex(stderr, r"error: The update was interrupted in step 7 \(reboot and "
                                 r"relink\)\. The unit holds the new firmware and may have lost "
                                 r"its values.*Run the update again to finish it: the journal "
                                 f"holds its values.*restore them by hand.*{SERIAL}")
        self.assertNotIn("You may now exit this program.", stdout)
        self.assertEqual((report["result"], report["exit_code"]), ("interrupted", 1))
        self.assertEqual((report["steps"][-1]["name"], report["steps"][-1]["outcome"]),
                         ("reboot and relink", "interrupted"))
        # Every error line printed is in the report, and the report names the journal's record
        # that finishes the update.
        printed = [line[len("error: "):] for line in stderr.splitlines()
                   if line.startswith("error: ")]
        self.assertTrue(printed)
        self.assertEqual(report["errors"], printed)
        self.assertRegex(report["record"] or "", r"\S")

    def case_identify_current(self):
        # The unit holds "ü" as the single byte 0xFC; it reads back as the same character.
        run = self.run_cli("identify", ADDRESS, "--simulate", "--sim-firmware-date", "180831",
                           "--sim-user-idn", "Prüfplatz 3")
        self.assertEqual(run.returncode, 3, run.stdout + run.stderr)
        self.assertIn("User identification: Prüfplatz 3", run.stdout)
        self.assertIn("Firmware: current (dated 180831, this program's 180831)", run.stdout)

    def case_wrong_use(self):
        # (arguments, what standard error must say): refused before anything goes to the network.
        table = [
            (["update", ADDRESS, "--simulate", "--web-pages", "no"], "give --yes to confirm"),
            (["update", ADDRESS, "--simulate", "--yes"], "give --web-pages yes or no"),
            (["update", "--simulate"], "update takes one ADDRESS"),
            (["flash", ADDRESS], "unknown command: flash"),
            (["update", ADDRESS, "--yes", "--web-pages", "maybe"], "--web-pages takes yes or no"),
            (["update", ADDRESS, "--simulate", "--yes", "--web-pages", "no",
              "--sim-fail-command", "DIAG:SN"], "--sim-fail-command takes HEADER=CODE"),
        ]
        for arguments, reason in table:
            with self.subTest(arguments=arguments):
                run = self.run_cli(*arguments)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(reason, run.stderr)
                self.assertNotIn("Link created", run.stdout)

    def case_not_the_factory_address(self):
        run = self.run_cli("identify", "192.168.0.10", "--simulate")
        self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
        self.assertIn("Use LAN Reset button to reset IP adress to 192.168.0.254 before starting "
                      "this update", run.stderr)

    def case_find_no_unit(self):
        # (command, exit code): a switched-off unit leaves nothing to find or link to.
        for arguments, code in [(["find"], 4), (["identify", ADDRESS], 4)]:
            with self.subTest(arguments=arguments):
                run = self.run_cli(*arguments, "--simulate", "--sim-powered-off")
                self.assertEqual(run.returncode, code, run.stdout + run.stderr)
        # What to check on the bench follows each failure on standard error: the search's, and
        # the link's when the address is given.
        for arguments, heading in [(["find"], "No unit answered the search. Check, then search "
                                              "again:\n"),
                                   (["identify", ADDRESS], "The unit did not take the link. "
                                                           "Check, then link again:\n")]:
            with self.subTest(arguments=arguments):
                run = self.run_cli(*arguments, "--simulate", "--sim-powered-off")
                self.assertIn(heading + "- the bench PC has an address in 192.168.0.x", run.stderr)
                self.assertIn("the firewall lets UDP and TCP port 111", run.stderr)
                self.assertEqual(run.stdout.count("192.168.0.x"), 0)
        run = self.run_cli("find", "--simulate", "--sim-powered-off")
        self.assertIn("No Servers found", run.stderr)
        found = self.run_cli("find", "--simulate")
        self.assertEqual((found.returncode, found.stdout.splitlines()),
                         (0, [ADDRESS, "Result: servers found"]))
        self.assertIn("Searching for VXI-11 servers", found.stderr)

    def case_history_empty(self):
        # A journal with nothing in it is listed as empty, and standard error says so; a
        # journal that holds an update lists it and says nothing more.
        with tempfile.TemporaryDirectory() as data:
            env = dict(os.environ, XDG_DATA_HOME=data)
            empty = subprocess.run([self.program, "history", "--simulate"], env=env,
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                   timeout=30)
            self.assertEqual(empty.returncode, 0, empty.stderr)
            self.assertIn("no update is recorded in the journal in ", empty.stderr)
            update = subprocess.run(
                [self.program, "update", ADDRESS, "--simulate", "--yes", "--web-pages", "no",
                 "--sim-reboot-ms", REBOOT_MS, "--files", self.files], env=env,
                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=100)
            self.assertEqual(update.returncode, 0, update.stdout + update.stderr)
            listed = subprocess.run([self.program, "history", "--simulate", "--csv"], env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                    timeout=30)
            self.assertEqual(len(listed.stdout.splitlines()), 2, listed.stdout)
            self.assertNotIn("no update is recorded", listed.stderr)

    def case_same_or_newer_refused(self):
        # (firmware date, option that would allow it): without it, the unit is left alone.
        for date, option in [("180831", "--allow-reinstall"), ("190102", "--allow-older")]:
            with self.subTest(date=date):
                run = self.run_cli("update", ADDRESS, "--simulate", "--yes", "--web-pages", "no",
                                   "--sim-firmware-date", date)
                self.assertEqual(run.returncode, 3, run.stdout + run.stderr)
                self.assertIn(f"Give {option}", run.stderr)
                self.assertIn("Result: nothing to do", run.stdout)
                self.assertNotIn("[step 2", run.stderr)

    def case_typed_input_discarded(self):
        # Keys typed during the update are neither shown nor left for the shell afterwards. The
        # update fails at the write-back, its first chance to end on its own.
        pid, terminal = pty.fork()
        if pid == 0:
            os.chdir(self.files)
            subprocess.run([self.program, "update", ADDRESS, "--simulate", "--yes",
                            "--web-pages", "no", "--sim-reboot-ms", REBOOT_MS,
                            "--sim-fail-command", "DIAG:REV=17", "--files", self.files])
            ready, _, _ = select.select([sys.stdin], [], [], 1)
            left = os.read(sys.stdin.fileno(), 100) if ready else b""
            print("left:[%s]" % left.decode(errors="replace"), flush=True)
            os._exit(0)
        shown = read_until(terminal, b"[step 2", 30)
        self.assertIn(b"[step 2", shown)
        os.write(terminal, b"echo typed-during-update\n")
        shown += read_until(terminal, None, 60)
        os.waitpid(pid, 0)
        os.close(terminal)
        text = shown.decode(errors="replace")
        self.assertIn("The update failed in step 8", text)
        self.assertNotIn("typed-during-update", text)
        self.assertIn("left:[]", text)

    def case_output_files_not_through_links(self):
        # A symbolic link planted at the report's or the history file's path: refused before the
        # unit is reached, and the file it points to stays as it was.
        with tempfile.TemporaryDirectory() as folder:
            target = pathlib.Path(folder, "target")
            target.write_text("kept\n")
            link = pathlib.Path(folder, "link")
            link.symlink_to(target)
            for option in ("--json", "--history"):
                with self.subTest(option=option):
                    run = self.run_cli("update", ADDRESS, "--simulate", "--yes", "--web-pages",
                                       "no", option, str(link))
                    self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
                    self.assertIn("it is a symbolic link, which is not followed", run.stderr)
                    self.assertNotIn("Link created", run.stdout)
                    self.assertEqual(target.read_text(), "kept\n")
                    self.assertTrue(link.is_symlink())
            # A plain file at the path is replaced whole, with nothing left beside it.
            report = pathlib.Path(folder, "report.json")
            report.write_text("old")
            run = self.run_cli("identify", ADDRESS, "--simulate", "--json", str(report))
            self.assertEqual(json.loads(report.read_text())["command"], "identify", run.stderr)
            self.assertEqual(sorted(p.name for p in pathlib.Path(folder).iterdir()),
                             ["link", "report.json", "target"])

    def case_history_csv_on_a_terminal(self):
        # Records whose texts hold terminal escapes and cells a spreadsheet would take for
        # formulas, as a hostile unit could leave them in the journal.
        crafted = {"bench": "=HYPERLINK(\"http://x\")", "serial_before": "+7654321",
                   "user_idn_before": "\x1b]0;pwned\x07\x1b[2J\r\x08\x1b]8;;file:///etc/passwd"
                                      "\x1b\\link\x9b",
                   "mac_before": "-00-0D", "result": "@SUM(1)", "address": "\tx",
                   "identification_before": "\rid"}
        with tempfile.TemporaryDirectory() as data:
            env = dict(os.environ, XDG_DATA_HOME=data)
            made = subprocess.run([self.program, "identify", ADDRESS, "--simulate", "--files",
                                   self.files], env=env, cwd=self.files, capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=60)
            self.assertIn(made.returncode, (0, 3), made.stderr)
            journal = pathlib.Path(data, "vxi11-updater", "simulated", "journal.sqlite")
            with sqlite3.connect(journal) as db:
                columns = [row[1] for row in db.execute("PRAGMA table_info(update_records)")]
                values = {c: None for c in columns}
                values.update(id="crafted-1", state="finished", started_ms=1781000000000,
                              utc_offset_s=0, locked_before=0, calibration_date_before="",
                              revision=1, sent_revision=0, refused_revision=0, **crafted)
                db.execute(f"INSERT INTO update_records ({', '.join(values)}) VALUES "
                           f"({', '.join('?' for _ in values)})", list(values.values()))
            pid, terminal = pty.fork()
            if pid == 0:
                os.execvpe(self.program, [self.program, "history", "--simulate", "--csv"], env)
            shown = read_until(terminal, None, 30)
            _, status = os.waitpid(pid, 0)
            os.close(terminal)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0, shown)
        # The terminal turns the program's line ends into CR LF: none is the program's own.
        for i, byte in enumerate(shown.replace(b"\r\r\n", b"\n").replace(b"\r\n", b"\n")):
            self.assertFalse(byte < 0x20 and byte != 0x0A or byte == 0x7F,
                             f"control byte {byte:#x} at {i}: {shown!r}")
        self.assertNotIn(b"\xc2\x9b", shown)
        line = [text for text in shown.decode().splitlines() if "crafted-1" in text]
        self.assertEqual(len(line), 1, shown)
        cells = next(csv.reader(line))
        heading = shown.decode().splitlines()[0].split(",")
        row = dict(zip(heading, cells))
        self.assertEqual(row["bench"], "'=HYPERLINK(\"http://x\")")
        self.assertEqual(row["serial number"], "'+7654321")
        self.assertEqual(row["MAC address"], "'-00-0D")
        self.assertEqual(row["address"], "'\\x09x")
        self.assertTrue(row["result"].startswith("'@SUM(1)"), row["result"])
        self.assertEqual(row["user identification"],
                         "\\x1b]0;pwned\\x07\\x1b[2J\\x0d\\x08\\x1b]8;;file:///etc/passwd"
                         "\\x1b\\link\\x9b")

    def case_interrupted_at_confirmation(self):
        # Identification opens a locked unit's calibration lock for the update. Ctrl+C while the
        # confirmation waits, or the terminal closed there, must close it again, as "Exit" does,
        # and change nothing else.
        # Once the update is confirmed, a closed terminal only counts as the first Ctrl+C: the
        # update goes on to its end.
        for how in ("ctrl_c", "terminal_closed", "terminal_closed_in_the_update"):
            with self.subTest(how):
                self.interrupt_at_confirmation(how)

    def interrupt_at_confirmation(self, how):
        work = pathlib.Path(tempfile.mkdtemp())
        unit = start_unit(self.sim, work)
        report_path = work / "report.json"
        try:
            pid, terminal = pty.fork()
            if pid == 0:
                os.chdir(self.files)
                os.execv(self.program, [self.program, "update", ADDRESS, "--web-pages", "no",
                                        "--json", str(report_path), "--files", self.files])
            shown = read_until(terminal, b"Go on? (yes/no) ", 30)
            self.assertIn(b"Go on? (yes/no) ", shown)
            self.assertEqual(self.query("CAL:LOCK?"), "0", "identification left the lock closed")
            if how == "ctrl_c":
                os.write(terminal, b"\x03")  # Ctrl+C typed on the terminal
                shown += read_until(terminal, None, 30)
                _, status = os.waitpid(pid, 0)
                os.close(terminal)
            elif how == "terminal_closed_in_the_update":
                os.write(terminal, b"yes\n")
                shown += read_until(terminal, b"[step 7 ", 60)
                os.close(terminal)
                status = wait_for_exit(pid, 120)
                report = json.loads(report_path.read_text())
                self.assertEqual((os.waitstatus_to_exitcode(status), report["result"]),
                                 (0, "updated and verified"), json.dumps(report, indent=1))
                self.assertEqual(self.query("CAL:LOCK?"), "1")
                self.assertIn("Rev 00.07", self.query("DIAG:IDN?"))
                return
            else:
                os.close(terminal)  # the terminal's window closed: the program gets SIGHUP
                status = wait_for_exit(pid, 30)
            text = shown.decode(errors="replace")
            self.assertEqual(os.waitstatus_to_exitcode(status), 1, text)
            if how == "ctrl_c":
                self.assertIn("Interrupted before anything was written: the unit was left as it "
                              "was found.", text)
                self.assertIn("Result: interrupted", text)
            report = json.loads(report_path.read_text())
            self.assertEqual((report["result"], report["exit_code"]), ("interrupted", 1))
            self.assertEqual(self.query("CAL:LOCK?"), "1")
            self.assertIn("Rev 00.06", self.query("DIAG:IDN?"))
        finally:
            unit.kill()
            unit.wait()
            shutil.rmtree(work)

    def query(self, command):
        run = subprocess.run([self.tool, "query", ADDRESS, command], capture_output=True,
                             text=True, timeout=20)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout.strip()


def wait_for_exit(pid, timeout):
    """The wait status of child `pid`, which must end within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            return status
        time.sleep(0.05)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    raise AssertionError(f"process {pid} did not end within {timeout} s")


def read_until(fd, marker, timeout):
    """What the terminal shows until `marker` (None: until the program ends) or the time-out."""
    shown, deadline = b"", time.monotonic() + timeout
    while marker is None or marker not in shown:
        ready, _, _ = select.select([fd], [], [], max(0, deadline - time.monotonic()))
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the program ended and closed the terminal
            break
        if not chunk:
            break
        shown += chunk
    return shown


def start_unit(sim, work):
    """unit6210-sim at the factory default address, locked, on portmapper port 111."""
    log = open(work / "sim.out", "w")
    unit = subprocess.Popen([sim, "--address", ADDRESS, "--portmapper-port", "111", "--locked",
                             "--reboot-ms", REBOOT_MS], stdout=log, stderr=subprocess.STDOUT)
    for _ in range(50):
        if "portmapper port 111" in (work / "sim.out").read_text():
            return unit
        time.sleep(0.1)
    unit.kill()
    raise AssertionError("unit6210-sim did not start: " + (work / "sim.out").read_text())


if __name__ == "__main__":
    CliTest.program, CliTest.files, CliTest.case = sys.argv[1:4]
    if CliTest.case == "interrupted_at_confirmation":
        CliTest.sim, CliTest.tool = sys.argv[4:6]
        enter_private_network(ADDRESS)
    # Each case keeps its update journal in a folder of its own, never in the user's.
    journal_home = tempfile.mkdtemp(prefix="cli-journal-")
    atexit.register(shutil.rmtree, journal_home, True)
    os.environ["XDG_DATA_HOME"] = journal_home
    unittest.main(argv=sys.argv[:1], verbosity=2)
