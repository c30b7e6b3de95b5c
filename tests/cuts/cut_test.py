#!/usr/bin/env python3
"""Cut updates: the program killed or the unit taken off the network, then run again.

    cut_test.py CASE PROGRAM UNIT_FILES UNIT6210_SIM CUT_AT_STEP_LIBRARY WINDOW_DRIVER

The unit is unit6210-sim as a process of its own at the factory default address, locked, with
a serial number and a user identification. Each case runs in a private network namespace of
its own holding only loopback (exit 77: skipped when none can be made), with a journal folder
of its own, so that cases run in parallel. CASE is one of:

    killed:STEP      update6210-cli killed (SIGKILL) at the start of STEP, then update --yes
    unit_away        the unit off the network for longer than the first reboot's searches
    several          two cut updates may be a blank unit's: only its label chooses
    second_program   a second program on the bench while the first updates
    no_journal       a journal that cannot be written stops the update before the unit
    window_killed    the window killed in the first reboot's wait, then started again
    closed_by_hand   a cut update's record closed with history --close, offered no more
    damaged_page     a damaged page of the journal stops the update before the unit
    read_only        a journal on a read-only disk stops the update before the unit
    journal_full:STEP  the journal's disk filled up when STEP starts: told at once, the update
                     goes on, then run again
    change:N:kill    update6210-cli killed right after the unit made its change N (the unit
                     counts them), then update --yes
    change:N:link-down  the unit off the network right after its change N, then update --yes
    twice:STEP       killed at the start of STEP, then the finishing killed at the start of
                     its write-back (or of its final check), then run again
    elsewhere        a unit cut mid-update on one bench met by another: said so, not changed
    count            no test: prints how many changes a whole update makes on the unit
    uncounted        fails: the count could not be made when ctest read the tests
"""
import json
import os
import sqlite3
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
from private_network import enter_private_network  # noqa: E402

from test_unit import (ADDRESS, FIRST_REBOOT, MAC, NEW_IDN, REBOOT_MS, SERIAL, SUCCESS,  # noqa: E402
                       USER_IDN)

CAL_DATE = "2024-05-02"
# Where a finishing is cut in its turn: its write-back, or its final check where it runs only that.
INSIDE_THE_FINISHING = "write-back|verification"
# How long the unit stays off the network when its link is taken down after a change.
OUTAGE_MS = 2000
UPDATE = ["update", ADDRESS, "--yes", "--web-pages", "yes"]
# Finishing on a unit that came back blank: the serial number on its label is confirmed.
FINISH = [*UPDATE, "--label-serial", SERIAL]


class CutTest(unittest.TestCase):
    case = program = files = sim = shim = driver = None

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="cut-"))
        self.env = dict(os.environ, XDG_DATA_HOME=str(self.work / "data"))
        self.units = []
        self.disks = []

    def tearDown(self):
        for unit in self.units:
            unit.kill()
            unit.wait()
        for disk in self.disks:
            subprocess.run(["umount", "-l", str(disk)], check=True)
        shutil.rmtree(self.work)

    def test_case(self):
        name, _, argument = self.case.partition(":")
        getattr(self, "case_" + name)(*([argument] if argument else []))

    # -- the cases --------------------------------------------------------------------------

    def case_killed(self, step):
        self.start_unit()
        cut = self.cli(*UPDATE, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": step})
        self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
        self.assertEqual(self.history()[0]["step"], step)
        again = self.cli(*FINISH)
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn("An update of this unit was cut on", again.stderr)
        self.assertIn(SUCCESS, again.stdout)
        self.assert_unit_restored()

    def case_unit_away(self):
        self.start_unit()
        report = self.work / "report.json"
        first = self.start_cli(*UPDATE, "--json", str(report))
        stderr = self.read_until(first, FIRST_REBOOT)
        subprocess.run(["ip", "link", "set", "lo", "down"], check=True)
        try:
            stdout, rest = first.communicate(timeout=120)
        finally:
            subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        stderr += rest
        self.assertEqual(first.returncode, 1, stdout + stderr)
        self.assertIn("Unable to relink with the UUT 6",
                      json.loads(report.read_text())["steps"][-1]["lines"])
        self.assertRegex(stderr, r"The update failed in step 7 \(reboot and relink\)\. .*Run the "
                                 r"update again to finish it.*" + f"Serial number: {SERIAL}; "
                                 f"MAC address: {MAC}; User identification: {USER_IDN}")
        self.wait_for_unit()
        again = self.cli(*FINISH)
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn("in step 7 (reboot and relink)", again.stderr)
        self.assert_unit_restored()

    def case_several(self):
        # Two units cut after their first reboot, one after the other at the same address; the
        # second comes back as blank as the first did.
        records = []
        for serial in (SERIAL, "1111111"):
            if self.units:
                self.stop_units()
            self.start_unit(serial=serial)
            cut = self.cli(*UPDATE, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": "write-back"})
            self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
            records.append(self.history()[0]["id"])
        # Without the label's serial number --yes gives the blank unit nobody's values.
        refused = self.cli(*UPDATE)
        self.assertEqual(refused.returncode, 2, refused.stdout + refused.stderr)
        self.assertIn("Unfinished updates may belong to the unit at 192.168.0.254, but the "
                      "unit's serial number field is blank: give the serial number printed on "
                      "its label with --label-serial NUMBER", refused.stderr)
        named = self.cli(*UPDATE, "--record", records[1])
        self.assertEqual(named.returncode, 2, named.stdout + named.stderr)
        self.assertEqual(self.identify()["Serial number"], "")

        chosen = self.cli(*UPDATE, "--label-serial", "1111111")
        self.assertEqual(chosen.returncode, 0, chosen.stdout + chosen.stderr)
        self.assertEqual(self.identify()["Serial number"], "1111111")
        # The unit now has another serial number: the first record is never given to it.
        other = self.cli(*UPDATE, "--record", records[0])
        self.assertEqual(other.returncode, 2, other.stdout + other.stderr)
        self.assertIn(f"No unfinished update with the record {records[0]} fits the unit",
                      other.stderr)
        self.assertEqual(self.identify()["Serial number"], "1111111")
        self.assertEqual([r["finished"] for r in self.history()], [True, False])

    def case_second_program(self):
        self.start_unit()
        first = self.start_cli(*UPDATE)
        self.read_until(first, FIRST_REBOOT)
        second = self.cli(*UPDATE)
        stdout, stderr = first.communicate(timeout=120)
        self.assertEqual(second.returncode, 1, second.stdout + second.stderr)
        self.assertIn(f"journal.sqlite: in use by update6210-cli (process {first.pid}) on this "
                      "bench", second.stderr)
        self.assertNotIn("Linking to", second.stderr)
        self.assertEqual(first.returncode, 0, stdout + stderr)

    def case_no_journal(self):
        # A file where the journal's folder would be made.
        blocked = self.work / "blocked"
        blocked.write_text("")
        run = self.cli(*UPDATE, "--simulate", "--sim-locked", env={"XDG_DATA_HOME": str(blocked)})
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("the update journal cannot be written, so the unit is not touched: "
                      f"{blocked}/vxi11-updater/simulated/journal.sqlite: the folder cannot be "
                      "made", run.stderr)
        self.assertNotIn("Linking to", run.stderr)
        # A full disk.
        full = self.work / "full"
        full.mkdir()
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(full)], check=True)
        try:
            subprocess.run(["dd", "if=/dev/zero", f"of={full}/filler", "bs=4k"],
                           capture_output=True)
            run = self.cli(*UPDATE, "--simulate", env={"XDG_DATA_HOME": str(full)})
        finally:
            subprocess.run(["umount", str(full)], check=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("the update journal cannot be written", run.stderr)
        self.assertIn("full", run.stderr)
        self.assertNotIn("Linking to", run.stderr)

    def case_closed_by_hand(self):
        self.start_unit()
        cut = self.cli(*UPDATE, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": "write-back"})
        self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
        record = self.history()[0]["id"]
        offered = self.cli("identify", ADDRESS)
        self.assertIn(record, offered.stdout + offered.stderr)
        alone = self.cli("history", "--close", record)
        self.assertEqual(alone.returncode, 2, alone.stdout + alone.stderr)
        self.assertIn("--close ID and --reason TEXT go together", alone.stderr)

        closed = self.cli("history", "--close", record, "--reason", "unit scrapped")
        self.assertEqual(closed.returncode, 0, closed.stdout + closed.stderr)
        self.assertIn(f"Record {record} closed without finishing.", closed.stdout)
        entry = self.history()[0]
        self.assertEqual((entry["id"], entry["finished"], entry["result"], entry["step"]),
                         (record, True, "closed without finishing: unit scrapped", "write-back"))
        again = self.cli("history", "--close", record, "--reason", "twice")
        self.assertEqual(again.returncode, 1, again.stdout + again.stderr)
        self.assertIn(f"journal.sqlite: record {record} is not an unfinished update",
                      again.stderr)
        offered = self.cli("identify", ADDRESS)
        self.assertNotIn(record, offered.stdout + offered.stderr)

    def case_damaged_page(self):
        self.start_unit()
        cut = self.cli(*UPDATE, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": "write-back"})
        self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
        self.damage_records_page()
        before = self.identify()
        refused = self.cli(*UPDATE)
        self.assertEqual(refused.returncode, 1, refused.stdout + refused.stderr)
        self.assertRegex(refused.stderr, "the update journal cannot be written, so the unit is "
                         f"not touched: {self.journal_path()}: the file is damaged \\(")
        self.assertNotIn("Linking to", refused.stderr)
        self.assertEqual(self.identify()["output"], before["output"])

    def case_read_only(self):
        self.start_unit()
        disk = self.journal_disk("size=4m")
        cut = self.cli(*UPDATE, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": "write-back"})
        self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
        subprocess.run(["mount", "-o", "remount,ro", str(disk)], check=True)
        refused = self.cli(*UPDATE)
        self.assertEqual(refused.returncode, 1, refused.stdout + refused.stderr)
        self.assertIn(f"not touched: {self.journal_path()}: the folder cannot be written",
                      refused.stderr)
        self.assertNotIn("Linking to", refused.stderr)
        subprocess.run(["mount", "-o", "remount,rw", str(disk)], check=True)
        again = self.cli(*FINISH)
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assert_unit_restored()

    def case_journal_full(self, step):
        self.start_unit()
        disk = self.journal_disk("size=1m")
        run = self.start_cli(*UPDATE)
        shown = self.read_until(run, f"[step {step} ")
        subprocess.run(["dd", "if=/dev/zero", f"of={disk}/filler", "bs=4k"], capture_output=True)
        told = "Update journal not written - the update goes on: " + self.journal_path() + ": "
        shown += self.read_until(run, told)
        stdout, rest = run.communicate(timeout=120)
        shown += rest
        self.assertEqual(run.returncode, 1, stdout + shown)
        self.assertIn("New identification: " + NEW_IDN, stdout)
        self.assertIn("The update journal's record of this update is incomplete: " +
                      self.journal_path(), shown)
        self.assertIn("Result: updated and verified, journal record incomplete", stdout)
        (disk / "filler").unlink()
        # Run again, the record is completed: finished if its end was lost, else nothing to do.
        again = self.cli(*FINISH)
        self.assertIn(again.returncode, (0, 3), again.stdout + again.stderr)
        self.assert_unit_restored()

    def case_change(self, argument):
        number, _, how = argument.partition(":")
        cut = f"{number}:hold" if how == "kill" else f"{number}:link-down:{OUTAGE_MS}"
        log = self.start_unit(extra=["--count-changes", "--cut-after-change", cut])
        run = self.start_cli(*UPDATE)
        change = self.wait_for_change(log, int(number), run)
        if how == "kill":
            run.kill()
        stdout, stderr = run.communicate(timeout=150)
        if how == "kill":
            self.assertEqual(run.returncode, -signal.SIGKILL, stdout + stderr)
        self.wait_for_unit()
        again = self.cli(*FINISH)
        runs = f"cut after {change}:\n{stdout}{stderr}\nrun again:\n{again.stdout}{again.stderr}"
        self.assertIn(again.returncode, (0, 3), runs)
        # A cut before the first reboot may end its own record (the lock closed again at the
        # unit's release), so that the next run makes a new one.
        self.assert_unit_restored(runs, one_record=False)

    def case_twice(self, step):
        self.start_unit()
        for run, cut_at in ((UPDATE, step), (FINISH, INSIDE_THE_FINISHING)):
            cut = self.cli(*run, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": cut_at})
            self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
            self.wait_for_unit()
        again = self.cli(*FINISH)
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assert_unit_restored()

    def case_elsewhere(self):
        self.start_unit()
        cut = self.cli(*UPDATE, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": "write-back"})
        self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
        other = {"XDG_DATA_HOME": str(self.work / "other-bench")}
        met = self.cli(*UPDATE, env=other)
        self.assertEqual(met.returncode, 1, met.stdout + met.stderr)
        self.assertIn("The unit at 192.168.0.254 has no serial number: it is in the middle of an "
                      "update elsewhere, or one was cut there.", met.stderr)
        self.assertNotIn("nothing to do", met.stdout + met.stderr)
        self.assertEqual(self.identify()["Serial number"], "")
        again = self.cli(*FINISH)
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assert_unit_restored()

    def case_window_killed(self):
        self.start_unit()
        cut = subprocess.run([self.driver, "cut"], env=self.env, capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
        self.wait_for_unit()
        resumed = subprocess.run([self.driver, "resume", SERIAL], env=self.env, capture_output=True,
                                 text=True, timeout=120)
        self.assertEqual(resumed.returncode, 0, resumed.stdout + resumed.stderr)
        self.assertIn("box: Unfinished update", resumed.stdout)
        self.assertIn(f"Serial number: {SERIAL}", resumed.stdout)
        self.assertIn("in step 7 (reboot and relink)", resumed.stdout)
        self.assertIn("the IDN string has been updated and verified.", resumed.stdout)
        self.assert_unit_restored()

    # -- helpers ----------------------------------------------------------------------------

    def journal_path(self):
        return str(pathlib.Path(self.env["XDG_DATA_HOME"], "vxi11-updater", "journal.sqlite"))

    def journal_disk(self, size):
        """A small file system of its own for the journal's folder (in this test's private
        mount namespace)."""
        disk = self.work / "disk"
        disk.mkdir()
        subprocess.run(["mount", "-t", "tmpfs", "-o", size, "tmpfs", str(disk)], check=True)
        self.disks.append(disk)
        self.env["XDG_DATA_HOME"] = str(disk / "data")
        return disk

    def damage_records_page(self):
        """Overwrites the page that holds the journal's records (the log written into the file
        first)."""
        with sqlite3.connect(self.journal_path()) as db:
            db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
            page_size = db.execute("PRAGMA page_size").fetchone()[0]
            root = db.execute("SELECT rootpage FROM sqlite_master WHERE name = "
                              "'update_records'").fetchone()[0]
        db.close()
        with open(self.journal_path(), "r+b") as journal:
            journal.seek((root - 1) * page_size)
            journal.write(b"\xde\xad" * 50)


    def start_unit(self, serial=SERIAL, extra=()):
        """Starts the unit; returns the path of its log."""
        log_path = self.work / f"unit-{len(self.units)}.out"
        with open(log_path, "w") as log:
            unit = subprocess.Popen([self.sim, "--address", ADDRESS, "--portmapper-port", "111",
                                     "--locked", "--serial", serial, "--user-idn", USER_IDN,
                                     "--cal-date", CAL_DATE, "--reboot-ms", REBOOT_MS, *extra],
                                    stdout=log, stderr=subprocess.STDOUT)
        self.units.append(unit)
        for _ in range(100):
            if "portmapper port 111" in log_path.read_text():
                return log_path
            time.sleep(0.05)
        self.fail("unit6210-sim did not start: " + log_path.read_text())

    def wait_for_change(self, log_path, number, run):
        """The change `number` as the unit's log names it, once the unit made it."""
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            for line in log_path.read_text().splitlines():
                if line.startswith(f"change {number}: "):
                    return line
            if run.poll() is not None:
                self.fail(f"the update ended before change {number}: " + log_path.read_text())
            time.sleep(0.01)
        self.fail(f"no change {number}: " + log_path.read_text())

    def stop_units(self):
        for unit in self.units:
            unit.terminate()
            unit.wait()
        self.units = []

    def start_cli(self, *arguments):
        return subprocess.Popen([self.program, *arguments, "--files", self.files],
                                cwd=self.files, env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    @staticmethod
    def read_until(process, marker):
        """What the command line printed on standard error up to the line holding `marker`."""
        shown = ""
        for line in process.stderr:
            shown += line
            if marker in line:
                return shown
        raise AssertionError("the command line ended before " + repr(marker) + ": " + shown)

    def cli(self, *arguments, env=None):
        files = [] if arguments[0] == "history" else ["--files", self.files]
        return subprocess.run([self.program, *arguments, *files], cwd=self.files,
                              env=dict(self.env, **(env or {})), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=150)

    def identify(self):
        """The unit's facts as identify prints them."""
        run = self.cli("identify", ADDRESS)
        facts = {}
        for line in run.stdout.splitlines():
            key, _, value = line.partition(": ")
            if not line.startswith("[") and ": " in line:
                facts.setdefault(key, value)
        facts["exit code"] = run.returncode
        facts["output"] = run.stdout
        return facts

    def history(self):
        run = self.cli("history", "--json")
        self.assertEqual(run.returncode, 0, run.stderr)
        return json.loads(run.stdout)

    def wait_for_unit(self):
        for _ in range(100):
            if self.identify()["exit code"] in (0, 3):
                return
            time.sleep(0.2)
        self.fail("the unit did not come back")

    def assert_unit_restored(self, context="", one_record=True):
        """The unit verified with its own facts, and its record closed as verified; with
        `one_record`, the only record (else the newest, none other left open)."""
        facts = self.identify()
        shown = context + "\nidentified at last:\n" + facts["output"]
        self.assertEqual(facts["Identification"], NEW_IDN, shown)
        self.assertEqual((facts["Serial number"], facts["MAC address"],
                          facts["User identification"], facts["Calibration lock"]),
                         (SERIAL, MAC, USER_IDN, "locked"), shown)
        self.assertNotIn("An update of this unit was cut", facts["output"])
        self.assertEqual(facts["exit code"], 3)
        records = self.history()
        if one_record:
            self.assertEqual(len(records), 1, records)
        self.assertEqual([r["id"] for r in records if not r["finished"]], [], records)
        self.assertEqual((records[0]["result"], records[0]["finished"], records[0]["step"]),
                         ("updated and verified", True, "verification"))
        self.assertEqual((records[0]["serial_number"], records[0]["calibration_date"]),
                         (SERIAL, CAL_DATE))


def count_changes():
    """How many changes a whole update makes on the unit, as the unit counts them."""
    test = CutTest()
    test.setUp()
    try:
        log = test.start_unit(extra=["--count-changes"])
        run = test.cli(*UPDATE)
        if run.returncode != 0:
            raise AssertionError("the whole update failed: " + run.stdout + run.stderr)
        changes = [line for line in log.read_text().splitlines() if line.startswith("change ")]
        print("\n".join(changes), file=sys.stderr)
        return len(changes)
    finally:
        test.tearDown()


if __name__ == "__main__":
    (CutTest.case, CutTest.program, CutTest.files, CutTest.sim, CutTest.shim,
     CutTest.driver) = sys.argv[1:7]
    enter_private_network(ADDRESS)
    if CutTest.case == "count":
        print(count_changes())
        sys.exit(0)
    if CutTest.case == "uncounted":
        sys.exit("The changes of a whole update could not be counted when ctest read the tests: "
                 "run the count (cut_test.py count ...) to see why.")
    unittest.main(argv=sys.argv[:1], verbosity=2)
