#!/usr/bin/env python3
"""The window as a screen reader sees it, through AT-SPI: every control that takes focus has a
name, the error box is an alert, and a whole update on the simulated unit inside the program is
driven by AT-SPI actions alone, the update's progress bar rising meanwhile.

    atspi_window_test.py PROGRAM UNIT_FILES_FOLDER

Run under dbus-run-session, so that the accessibility bus is this test's own; it starts its own
virtual X server (Xvfb) and the program with Qt's accessibility switched on.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
from test_unit import REBOOT_MS  # noqa: E402

PROGRAM = None
FILES = None
# Every wait of this test is bounded; the update itself takes a few seconds on the tests' scale.
APPEARS_WITHIN_S = 30
UPDATE_WITHIN_S = 120
POLL_S = 0.05
SUCCESS = "You may now exit this program."
WINDOW_TITLE = "6210  Auto Update Program"


def start_display():
    """A virtual X server on a free display; returns (process, display name)."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + APPEARS_WITHIN_S
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode().strip()


def walk(node, depth=0):
    """Every accessible below `node`, `node` first; bounded against a cyclic tree."""
    yield node
    if depth > 30:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def has_state(node, state):
    return node.get_state_set().contains(state)


class AtspiWindowTest(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="atspi-window-")
        self.addCleanup(shutil.rmtree, self.data)
        self.server, display = start_display()
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.kill)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_DATA_HOME=self.data)
        self.program = subprocess.Popen(
            [PROGRAM, "--simulate", "--files", FILES, "--sim-reboot-ms", REBOOT_MS], cwd=FILES,
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(self.program.stderr.close)
        self.addCleanup(self.program.wait)
        self.addCleanup(self.program.kill)
        self.app = self.wait_for(self.find_application, "the program on the accessibility bus")
        self.window = self.wait_for(self.find_window, "its window")

    # -- helpers ----------------------------------------------------------------------------

    def wait_for(self, probe, what, within=APPEARS_WITHIN_S):
        deadline = time.monotonic() + within
        while time.monotonic() < deadline:
            found = probe()
            if found:
                return found
            if self.program.poll() is not None:
                self.fail(f"the program ended while waiting for {what}: "
                          + self.program.stderr.read().decode(errors="replace"))
            time.sleep(POLL_S)
        self.fail(f"no {what} within {within} s")

    def find_application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        return None

    def find_window(self):
        for i in range(self.app.get_child_count()):
            window = self.app.get_child_at_index(i)
            if window is not None and window.get_name().startswith(WINDOW_TITLE):
                return window
        return None

    def find(self, root, role, name=None):
        for node in walk(root):
            if node.get_role() == role and (name is None or node.get_name() == name):
                return node
        return None

    def press(self, root, name):
        button = self.wait_for(lambda: self.find(root, Atspi.Role.PUSH_BUTTON, name),
                               f"button {name!r}")
        self.wait_for(lambda: has_state(button, Atspi.StateType.ENABLED), f"{name!r} enabled")
        self.assertGreater(button.get_n_actions(), 0, name)
        button.do_action(0)

    def answer_box(self, name):
        """Presses `name` in the message box the program shows next."""
        def box():
            for i in range(self.app.get_child_count()):
                window = self.app.get_child_at_index(i)
                if window is None or window.get_name().startswith(WINDOW_TITLE):
                    continue
                if self.find(window, Atspi.Role.PUSH_BUTTON, name) is not None:
                    return window
            return None
        self.press(self.wait_for(box, f"a message box with {name!r}"), name)

    def progress_text(self):
        box = self.find(self.window, Atspi.Role.TEXT, "Progress Window")
        return box.get_text(0, box.get_character_count())

    # -- the cases --------------------------------------------------------------------------

    def test_every_focusable_control_is_named_and_the_error_box_is_an_alert(self):
        unnamed = []
        focusable = 0
        for node in walk(self.window):
            # The server box's drop-down list is named by the box.
            if has_state(node, Atspi.StateType.FOCUSABLE) and node.get_role() != Atspi.Role.LIST:
                focusable += 1
                if not node.get_name().strip():
                    unnamed.append(node.get_role_name())
        self.assertGreaterEqual(focusable, 9)
        self.assertEqual(unnamed, [])
        error = self.find(self.window, Atspi.Role.ALERT, "Error")
        self.assertIsNotNone(error, "the error box is no alert named Error")

    def test_a_whole_update_driven_by_actions_alone_with_the_bar_rising(self):
        self.press(self.window, "Find Server")
        self.wait_for(lambda: "Select a server and press Create Link" in self.progress_text(),
                      "the search's end")
        self.press(self.window, "Select and Create Link")
        self.wait_for(lambda: "Next press the Program Flash Button" in self.progress_text(),
                      "the identification's end")
        self.press(self.window, "Prgm  Flash")
        self.answer_box("OK")   # the confirmation
        self.answer_box("No")   # no web pages
        bar = self.wait_for(lambda: self.find(self.window, Atspi.Role.PROGRESS_BAR,
                                              "Update progress"), "the progress bar")
        values = []
        deadline = time.monotonic() + UPDATE_WITHIN_S
        while SUCCESS not in self.progress_text() and time.monotonic() < deadline:
            if has_state(bar, Atspi.StateType.SHOWING):
                values.append(bar.get_current_value())
            time.sleep(POLL_S)
        self.assertIn(SUCCESS, self.progress_text())
        self.assertGreaterEqual(len(values), 5, values)
        self.assertEqual(values, sorted(values), "the bar went back")
        self.assertGreater(values[-1], values[0])
        self.assertGreater(len(set(values)), 3, values)
        # The update is over: the bar goes, "Exit" can be pressed again.
        self.wait_for(lambda: not has_state(bar, Atspi.StateType.SHOWING), "the bar hidden")
        exit_button = self.find(self.window, Atspi.Role.PUSH_BUTTON, "Exit")
        self.assertTrue(has_state(exit_button, Atspi.StateType.ENABLED))


if __name__ == "__main__":
    PROGRAM, FILES = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
