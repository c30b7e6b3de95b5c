#!/usr/bin/env python3
"""The window started with a shop's database on a server that accepts connections and never
answers: it is shown within 3 s and its thread keeps answering through identification and the
whole update, which ends in the success lines; the program says once that the shop's history
is not reachable, and the record waits in the bench's journal.

    silent_shop_test.py SILENT_SHOP_WINDOW
"""
import os
import pathlib
import re
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

DRIVER = None
SHOWN_WITHIN_MS = 3000
# The window's thread answers a posted event within this during the update's waits: generous for
# a machine loaded by other tests, and still well below the 5 s connect time-out that network
# work on the window's thread would block it for...
UPDATE_WAIT_MS = 2500
# ...and during identification, which waits at most 1.5 s for the shop's open records once.
LINK_WAIT_MS = 1500 + 2500
NOTICE_END = "the records stay in this bench's journal and are sent later"


class SilentServer:
    """Takes every connection on 127.0.0.1 and says nothing."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.held = []
        threading.Thread(target=self._take, daemon=True).start()

    def _take(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)

    def close(self):
        self.listener.close()
        for connection in self.held:
            connection.close()


class SilentShopTest(unittest.TestCase):
    def test_window_is_shown_at_once_and_answers_through_the_update(self):
        server = SilentServer()
        with tempfile.TemporaryDirectory(prefix="silent-shop-") as data:
            url = f"postgresql://bench@127.0.0.1:{server.port}/shop"
            env = dict(os.environ, XDG_DATA_HOME=data, UPDATER_HISTORY_DB=url,
                       QT_QPA_PLATFORM="offscreen")
            start = time.monotonic()
            run = subprocess.Popen([DRIVER], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
            first = run.stdout.readline()
            shown_ms = (time.monotonic() - start) * 1000
            try:
                rest, errors = run.communicate(timeout=150)
            finally:
                run.kill()
                server.close()
            out = first + rest
            self.assertEqual(run.returncode, 0, out + errors)
            self.assertTrue(first.startswith("shown after "), out)
            self.assertLess(shown_ms, SHOWN_WITHIN_MS, out)
            waits = dict(re.findall(r"^(link|update): longest wait (\d+) ms", out, re.M))
            self.assertLess(int(waits["link"]), LINK_WAIT_MS, out)
            self.assertLess(int(waits["update"]), UPDATE_WAIT_MS, out)
            # The shop was really asked, and said nothing.
            self.assertGreaterEqual(len(server.held), 1)
            notices = [line for line in errors.splitlines() if "shop history" in line]
            self.assertEqual(len(notices), 1, errors)
            self.assertIn(f"shop history {url}: timeout expired", notices[0])
            self.assertTrue(notices[0].endswith(NOTICE_END), notices[0])
            journal = pathlib.Path(data) / "vxi11-updater" / "journal.sqlite"
            with sqlite3.connect(journal) as db:
                self.assertEqual(db.execute("SELECT result, revision > sent_revision "
                                            "FROM update_records").fetchall(),
                                 [("updated and verified", 1)])


if __name__ == "__main__":
    DRIVER = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
