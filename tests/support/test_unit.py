"""The simulated unit that the process tests update, as unit6210-sim is started for them, and what
the command line prints of it."""

import os

ADDRESS = "192.168.0.254"
SERIAL = "7654321"
MAC = "00-0D-3F-12-34-56"
USER_IDN = "Line 3"
NEW_IDN = f"Vantrel Electronics, 6210, {SERIAL}, Rev 00.07 Ver 18.08.31"
SUCCESS = "Result: updated and verified"
# The command line's progress line when the first reboot begins (on standard error).
FIRST_REBOOT = "[step 7 "

# How many times faster the program runs its waits in this test (1: the real clock), and the
# simulated unit's reboot to match: silent for a tenth of the program's 10 s wait for it.
TIME_SCALE = float(os.environ.get("UPDATER_TEST_TIME_SCALE", "1"))
REBOOT_MS = str(max(50, int(1000 / TIME_SCALE)))
