#!/usr/bin/env python3
"""Whose values go back to which unit: cut updates finished, declined or met by another unit.

    records_test.py CASE PROGRAM UNIT_FILES UNIT6210_SIM CUT_AT_STEP_LIBRARY WINDOW_DRIVER

Runs as cut_test.py does (its helpers, a private network namespace holding only loopback, a
journal folder of its own; exit 77 when no namespace can be made). CASE is one of:

    other_units_record   a unit whose serial number field became blank at a bench holding
                         another unit's open record: --yes gives it nothing; the label's
                         serial number of the record's own unit does
    cut_before_the_first_image  cut between identification and the first image, run again
                         and cut after the first reboot, run again: the unit's own values
    declined_in_the_window  the offer answered No: "Prgm  Flash" with Same Firmware Yes is
                         refused, and Exit locks the unit as the record found it
"""
import pathlib
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
import cut_test  # noqa: E402
from private_network import enter_private_network  # noqa: E402
from test_unit import ADDRESS, MAC, NEW_IDN, REBOOT_MS, SERIAL, USER_IDN  # noqa: E402

UPDATE = cut_test.UPDATE
OTHER_SERIAL = "1111111"
FACTORY_MAC = "00-0D-3F-00-00-01"


class RecordsTest(cut_test.CutTest):
    def start_blank_unit(self, mac=FACTORY_MAC, user_idn=None):
        """A unit on the new firmware whose serial number field is blank."""
        log_path = self.work / f"unit-{len(self.units)}.out"
        arguments = [self.sim, "--address", ADDRESS, "--portmapper-port", "111",
                     "--serial", "", "--revision", "00.07", "--firmware-date", "180831",
                     "--mac", mac, "--reboot-ms", REBOOT_MS]
        if user_idn:
            arguments += ["--user-idn", user_idn]
        with open(log_path, "w") as log:
            self.units.append(subprocess.Popen(arguments, stdout=log, stderr=subprocess.STDOUT))
        self.wait_for_unit()

    def cut_at(self, step, serial=SERIAL):
        self.start_unit(serial=serial)
        cut = self.cli(*UPDATE, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": step})
        self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
        return self.history()[0]["id"]

    def unit_values(self):
        facts = self.identify()
        return (facts["Serial number"], facts["MAC address"], facts["User identification"],
                facts["Calibration lock"])

    def case_other_units_record(self):
        record = self.cut_at("write-back", serial=OTHER_SERIAL)
        self.stop_units()
        own = ("", "00-0D-3F-0A-0B-0C", "Bench X", "unlocked")
        self.start_blank_unit(mac=own[1], user_idn=own[2])

        refused = self.cli(*UPDATE)
        self.assertEqual(refused.returncode, 2, refused.stdout + refused.stderr)
        self.assertIn("--yes alone never gives a blank unit the values of a record",
                      refused.stderr)
        self.assertEqual(self.unit_values(), own)
        # Its own label is not the record's: it gets nothing, and the record stays open.
        labelled = self.cli(*UPDATE, "--label-serial", "2222222")
        self.assertEqual(labelled.returncode, 3, labelled.stdout + labelled.stderr)
        self.assertIn("No unfinished update holds the serial number 2222222 of the unit's label.",
                      labelled.stderr)
        self.assertEqual(self.unit_values(), own)
        self.assertEqual([(r["id"], r["finished"]) for r in self.history()], [(record, False)])

        # The record's own unit, blank as its first reboot left it, with its label's number.
        self.stop_units()
        self.start_blank_unit()
        finished = self.cli(*UPDATE, "--label-serial", OTHER_SERIAL)
        self.assertEqual(finished.returncode, 0, finished.stdout + finished.stderr)
        self.assertEqual(self.unit_values(), (OTHER_SERIAL, MAC, USER_IDN, "locked"))
        self.assertEqual([(r["id"], r["finished"]) for r in self.history()], [(record, True)])

    def case_cut_before_the_first_image(self):
        record = self.cut_at("boot sector")
        held = self.history()[0]
        # Every fact was held before the lock was opened, the first change.
        self.assertEqual((held["serial_number"], held["mac_address"],
                          held["user_identification"], held["locked"]),
                         (SERIAL, MAC, USER_IDN, True))
        again = self.cli(*UPDATE, env={"LD_PRELOAD": self.shim, "CUT_AT_STEP": "write-back"})
        self.assertEqual(again.returncode, -signal.SIGKILL, again.stdout + again.stderr)
        self.assertEqual(self.history()[0]["id"], record)
        self.assertEqual(self.identify()["Serial number"], "")
        finished = self.cli(*cut_test.FINISH)
        self.assertEqual(finished.returncode, 0, finished.stdout + finished.stderr)
        self.assertIn(f"MAC address: {MAC}", finished.stderr)
        self.assert_unit_restored()

    def case_declined_in_the_window(self):
        record = self.cut_at("write-back")
        self.wait_for_unit()
        declined = subprocess.run([self.driver, "decline", SERIAL], env=self.env,
                                  capture_output=True, text=True, timeout=120)
        self.assertEqual(declined.returncode, 0, declined.stdout + declined.stderr)
        self.assertIn("box: Unfinished update", declined.stdout)
        self.assertIn(f"error: The unfinished update {record} of this unit holds values the unit "
                      "has lost (serial number, MAC address, user identification)",
                      declined.stdout)
        # Nothing was written, and Exit locked the unit as the record found it.
        self.assertEqual(self.unit_values(), ("", FACTORY_MAC, "(none)", "locked"))
        self.assertEqual([(r["id"], r["finished"]) for r in self.history()], [(record, False)])
        # Finished later, it gets its own values.
        finished = self.cli(*cut_test.FINISH)
        self.assertEqual(finished.returncode, 0, finished.stdout + finished.stderr)
        self.assertEqual(self.identify()["Identification"], NEW_IDN)
        self.assertEqual(self.unit_values(), (SERIAL, MAC, USER_IDN, "locked"))


if __name__ == "__main__":
    (RecordsTest.case, RecordsTest.program, RecordsTest.files, RecordsTest.sim, RecordsTest.shim,
     RecordsTest.driver) = sys.argv[1:7]
    enter_private_network(ADDRESS)
    unittest.main(argv=sys.argv[:1], verbosity=2, defaultTest="RecordsTest")
