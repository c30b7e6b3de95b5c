#!/usr/bin/env python3
"""update6210-cli run as a process against the simulated unit inside it.

    cli_test.py PROGRAM UNIT_FILES_FOLDER CASE

Each CASE is one run of the program; standard input is never a terminal here.
"""
import json
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ADDRESS = "192.168.0.254"
SERIAL = "7654321"
USER_IDN = "Bench 4"
# The simulated unit's MAC address before the update; a new factory image forgets it.
UNIT_MAC = "00-0D-3F-12-34-56"


class CliTest(unittest.TestCase):
    program = None
    files = None
    case = None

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
            self.assertIn("You may now exit this program.", run.stdout)
            self.assertRegex(run.stdout, r"\[step \d+  00:\d\d\] UUT firmware sucessfully updated\.")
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
        self.assertLess(report["start"], report["end"])
        steps = report["steps"]
        self.assertEqual([s["number"] for s in steps], list(range(1, len(steps) + 1)))
        self.assertTrue(all(s["outcome"] == "ok" and s["duration_s"] >= 0 for s in steps), steps)
        names = [s["name"] for s in steps]
        for name in ["Flash Loaded - Rebooting now", "Revision updated - Rebooting now",
                     "Factory HTML pages sucessfully loaded into flash."]:
            self.assertIn(name, names)
        # Both reboots' waits of 10 seconds lie inside the steps that announce them.
        reboot_steps = [s for s in steps if s["name"].endswith("Rebooting now")]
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
                               "--sim-serial", SERIAL, "--sim-reboot-ms", "1000",
                               "--sim-fail-command", "DIAG:SN=17", "--json", str(report_path))
            report = json.loads(report_path.read_text())
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn(f"device Write Error 17 CmdStr$= DIAG:SN {SERIAL}\n", run.stderr)
        self.assertNotIn("You may now exit this program.", run.stdout)
        self.assertIn("The update stopped in step", run.stderr)
        self.assertEqual((report["result"], report["steps"][-1]["outcome"]), ("failed", "error"))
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
                for line in process.stdout:
                    if "Flash Loaded - Rebooting now" in line:
                        break
                process.send_signal(signal.SIGINT)
                time.sleep(1)
                self.assertIsNone(process.poll(), "the first Ctrl+C ended the program")
                process.send_signal(signal.SIGINT)
                stdout, stderr = process.communicate()
            finally:
                watchdog.cancel()
            report = json.loads(report_path.read_text())
        self.assertEqual(process.returncode, 1, stdout + stderr)
        self.assertIn("Interrupting the update may damage the unit: the update goes on.", stderr)
        self.assertRegex(stderr, r"The update was interrupted in step \d+ \(Flash Loaded - "
                                 r"Rebooting now\)\. The unit may run the new firmware with a "
                                 r"blank serial number")
        self.assertNotIn("You may now exit this program.", stdout)
        self.assertEqual((report["result"], report["exit_code"]), ("interrupted", 1))
        self.assertEqual(report["steps"][-1]["outcome"], "interrupted")

    def case_identify_current(self):
        # The unit holds "ü" as the single byte 0xFC; it reads back as the same character.
        run = self.run_cli("identify", ADDRESS, "--simulate", "--sim-firmware-date", "180831",
                           "--sim-user-idn", "Prüfplatz 3")
        self.assertEqual(run.returncode, 3, run.stdout + run.stderr)
        self.assertIn("User identification: Prüfplatz 3", run.stdout)
        self.assertIn("Current firmware dated  180831 is the same as the new revision date.",
                      run.stdout)
        self.assertIn("Firmware: current", run.stdout)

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
        run = self.run_cli("find", "--simulate", "--sim-powered-off")
        self.assertIn("No Servers found", run.stderr)
        found = self.run_cli("find", "--simulate")
        self.assertEqual((found.returncode, found.stdout.count(f"\n{ADDRESS}\n")), (0, 1))


if __name__ == "__main__":
    CliTest.program, CliTest.files, CliTest.case = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
