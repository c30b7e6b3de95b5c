#!/usr/bin/env python3
"""A shop's benches sharing one history on a PostgreSQL server that the tests start themselves.

    shop_test.py --list     the cases' names
    shop_test.py CASE SERVER PROGRAM UNIT_FILES UNIT6210_SIM CUT_AT_STEP_LIBRARY
                 OLDER_SHOP_SCHEMA WINDOW_DRIVER

Runs one case, in a private network namespace of its own holding only loopback. The server is
the one that shop_fixture.py started for the whole ctest run, described in the file SERVER;
each case has a database of its own on it, and reaches it on its socket and, through a relay,
on 127.0.0.1 in the case's namespace. The case that stops its server has one of its own. A
bench is a journal folder of its own; a unit is unit6210-sim as a process of its own at the
factory default address, locked, with a serial number and a user identification. Benches that
update at once each get a network namespace of their own with their own unit, and reach the
server through its socket. Exit 77 (skipped) without PostgreSQL's server programs or the
rights to make namespaces.
"""
import concurrent.futures
import json
import os
import pathlib
import resource
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
import shop_server  # noqa: E402
from loopback_relay import LoopbackRelay  # noqa: E402
from test_unit import (ADDRESS, FIRST_REBOOT, MAC, NEW_IDN, REBOOT_MS, SERIAL, SUCCESS,  # noqa: E402
                       USER_IDN)

UPDATE = ["update", ADDRESS, "--yes", "--web-pages", "no"]
NOTICE_END = "the records stay in this bench's journal and are sent later"
PROGRAM = FILES = SIM = SHIM = OLDER = WINDOW = SERVER = None


def start_unit(log_path, serial):
    """unit6210-sim at the factory default address, once it answers."""
    with open(log_path, "w") as log:
        unit = subprocess.Popen([SIM, "--address", ADDRESS, "--portmapper-port", "111",
                                 "--locked", "--serial", serial, "--user-idn", USER_IDN,
                                 "--reboot-ms", REBOOT_MS], stdout=log, stderr=subprocess.STDOUT)
    for _ in range(100):
        if "portmapper port 111" in pathlib.Path(log_path).read_text():
            return unit
        time.sleep(0.05)
    unit.kill()
    raise AssertionError("unit6210-sim did not start: " + pathlib.Path(log_path).read_text())


def cli(arguments, env, extra_env=None):
    files = [] if arguments[0] == "history" else ["--files", FILES]
    return subprocess.run([PROGRAM, *arguments, *files], cwd=FILES,
                          env=dict(env, **(extra_env or {})), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=150)


def bench_in_own_network(work, serial, env):
    """Updates a unit of its own with serial `serial` from a bench (journal folder) in a network
    namespace of its own; the command line's run."""
    return subprocess.run(["unshare", "-n", sys.executable, os.path.abspath(__file__), "--bench",
                           PROGRAM, FILES, SIM, SHIM, str(work), serial],
                          env=env, capture_output=True, text=True, timeout=200)


def run_bench():
    """The other side of bench_in_own_network: inside the new namespace."""
    work, serial = pathlib.Path(sys.argv[6]), sys.argv[7]
    bring_up_loopback()
    unit = start_unit(work / f"unit-{serial}.out", serial)
    try:
        run = cli(UPDATE, os.environ)
    finally:
        unit.kill()
        unit.wait()
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    sys.exit(run.returncode)


class ShopCase(unittest.TestCase):
    """A case on the server that the cases share, reached on 127.0.0.1 through a relay."""
    server = None

    @classmethod
    def setUpClass(cls):
        cls.server = shop_server.Server.described_in(SERVER)
        cls.addClassCleanup(LoopbackRelay(cls.server.port, cls.server.socket_file).close)

    def setUp(self):
        self.database = self.id().rsplit(".", 1)[-1].lower()
        # PostgreSQL would cut a longer name short, and the benches would name another database.
        self.assertLessEqual(len(self.database), 63, "a case's name is its database's name")
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="shop-"))
        self.server.make_shop(self.database)
        self.url = self.server.url(self.database)
        self.units = []
        self.base_env = {k: v for k, v in os.environ.items() if not k.startswith("PG")}
        self.base_env.pop("UPDATER_HISTORY_DB", None)
        self.base_env["PGPASSFILE"] = str(self.server.pgpass)

    def tearDown(self):
        for unit in self.units:
            unit.kill()
            unit.wait()
        shutil.rmtree(self.work)

    # -- helpers ----------------------------------------------------------------------------

    def bench_env(self, name):
        return dict(self.base_env, XDG_DATA_HOME=str(self.work / name))

    def start_unit(self):
        self.units.append(start_unit(self.work / f"unit-{len(self.units)}.out", SERIAL))

    def history(self, env, shop=True):
        arguments = ["history", "--json"]
        if shop and "UPDATER_HISTORY_DB" not in env:
            arguments += ["--history-db", self.url]
        extra = {} if shop else {"UPDATER_HISTORY_DB": ""}
        run = cli(arguments, env, extra)
        self.assertEqual(run.returncode, 0, run.stderr)
        return json.loads(run.stdout)

    def identify(self, env):
        run = cli(["identify", ADDRESS], env, {"UPDATER_HISTORY_DB": ""})
        facts = {}
        for line in run.stdout.splitlines():
            key, _, value = line.partition(": ")
            if not line.startswith("[") and ": " in line:
                facts.setdefault(key, value)
        return facts


class SharedServerTest(ShopCase):
    """Cases on the server that the cases share, each with a database of its own."""

    def test_two_benches_share_one_history(self):
        # Each bench names the shop's database in its environment, as a login script would.
        env = dict(self.base_env, UPDATER_HISTORY_DB=self.server.url(self.database, True))
        serials = ["1000001", "1000002"]
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            runs = list(pool.map(lambda s: bench_in_own_network(
                self.work, s, dict(env, XDG_DATA_HOME=str(self.work / s))), serials))
        for run in runs:
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn(SUCCESS, run.stdout)
        for serial in serials:
            records = self.history(dict(env, XDG_DATA_HOME=str(self.work / serial)))
            self.assertEqual(sorted(r["serial_number"] for r in records), serials)
            self.assertEqual({(r["result"], r["finished"], r["step"]) for r in records},
                             {("updated and verified", True, "verification")})
            # The bench's own journal holds its own update only.
            local = self.history(dict(env, XDG_DATA_HOME=str(self.work / serial)), shop=False)
            self.assertEqual([r["serial_number"] for r in local], [serial])
        # The shop's history takes the local history's filter and formats.
        run = cli(["history", "--serial", serials[0], "--csv"], env)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(run.stdout.splitlines()), 2, run.stdout)
        self.assertIn(f",{serials[0]},", run.stdout.splitlines()[1])

    def test_ten_benches_at_once_leave_exactly_their_records(self):
        env = dict(self.base_env)
        url = self.server.url(self.database, True)
        serials = [f"20000{n:02d}" for n in range(10)]
        with concurrent.futures.ThreadPoolExecutor(10) as pool:
            runs = list(pool.map(lambda s: bench_in_own_network(
                self.work, s, dict(env, XDG_DATA_HOME=str(self.work / s),
                                   UPDATER_HISTORY_DB=url)), serials))
        for run in runs:
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertNotIn("shop history", run.stderr)
        rows = self.server.sql(self.database, "SELECT serial_before, state, result "
                                              "FROM bench.update_records ORDER BY serial_before")
        self.assertEqual(rows, [[s, "finished", "updated and verified"] for s in serials])
        # Every record with all the steps its bench kept.
        shop_steps = dict((record, int(count)) for record, count in self.server.sql(
            self.database, "SELECT record_id, count(*) FROM bench.update_steps "
                           "GROUP BY record_id"))
        bench_steps = {}
        for serial in serials:
            journal = self.work / serial / "vxi11-updater" / "journal.sqlite"
            with sqlite3.connect(journal) as db:
                bench_steps.update(db.execute("SELECT record_id, count(*) FROM update_steps "
                                              "GROUP BY record_id").fetchall())
        self.assertEqual(shop_steps, bench_steps)

    def test_unit_under_way_on_one_bench_is_refused_by_another(self):
        self.start_unit()
        bench_a = dict(self.bench_env("a"), UPDATER_BENCH="Bench A")
        bench_b = self.bench_env("b")
        first = subprocess.Popen([PROGRAM, *UPDATE, "--history-db", self.url, "--files", FILES],
                                 cwd=FILES, env=bench_a, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        shown = ""
        for line in first.stderr:
            shown += line
            if "[step 8 " in line:  # relinked after the first reboot: the unit answers again
                break
        # While the unit reboots a second time no link can be had; the second bench tries again.
        for _ in range(20):
            second = cli([*UPDATE, "--history-db", self.url, "--bench", "Bench B"], bench_b)
            if second.returncode != 4 or first.poll() is not None:
                break
        stdout, rest = first.communicate(timeout=150)
        self.assertEqual(second.returncode, 1, second.stdout + second.stderr)
        self.assertIn("is being updated on bench Bench A (since ", second.stderr)
        self.assertEqual(first.returncode, 0, stdout + shown + rest)
        facts = self.identify(bench_b)
        self.assertEqual((facts["Identification"], facts["Serial number"],
                          facts["MAC address"], facts["User identification"],
                          facts["Calibration lock"]),
                         (NEW_IDN, SERIAL, MAC, USER_IDN, "locked"))
        self.assertEqual([(r["bench"], r["result"], r["finished"]) for r in self.history(bench_b)],
                         [("Bench A", "updated and verified", True)])

    def test_forged_records_are_never_written_with_yes(self):
        """Records written straight into the shop's database: a line feed in the user
        identification, another serial number, a current unit's. --yes writes none of them."""
        self.history(self.bench_env("forged"))  # the shop's tables, as a bench makes them
        self.forge("forged-lf", SERIAL, MAC, "'Line 3' || chr(10) || 'DIAG:REV 66.66'")
        self.forge("forged-current", SERIAL, "00-0D-3F-66-66-66", "'pwned'")
        self.forge("forged-other", "6666666", "00-0D-3F-66-66-66", "'Line 6'")
        bench = dict(self.bench_env("forged"), UPDATER_HISTORY_DB=self.url)
        current = (SERIAL, MAC, USER_IDN, "locked")
        self.start_sim("--serial", SERIAL, "--mac", MAC, "--user-idn", USER_IDN, "--locked")
        run = cli(UPDATE, bench)
        self.assertEqual(run.returncode, 3, run.stdout + run.stderr)
        self.assertIn("The unfinished update forged-lf from bench forger", run.stderr)
        self.assertIn("is not offered: its user identification holds a line feed.", run.stderr)
        self.assertIn("finish it with --record forged-current", run.stderr)
        self.assertNotIn("forged-other", run.stdout + run.stderr)
        facts = self.identify(bench)
        self.assertEqual(facts["Identification"], NEW_IDN)
        self.assertEqual(self.unit_values(bench), current)
        # Named, the record with the line feed is still never written.
        named = cli([*UPDATE, "--record", "forged-lf"], bench)
        self.assertEqual(named.returncode, 2, named.stdout + named.stderr)
        self.assertEqual(self.unit_values(bench), current)

        # A blank unit gets none of them without its label.
        self.units.pop().kill()
        self.start_sim("--serial", "", "--mac", "00-0D-3F-00-00-01")
        blank = cli(UPDATE, bench)
        self.assertEqual(blank.returncode, 2, blank.stdout + blank.stderr)
        self.assertIn("give the serial number printed on its label with --label-serial",
                      blank.stderr)
        self.assertEqual(self.unit_values(bench), ("", "00-0D-3F-00-00-01", "(none)", "unlocked"))

    def forge(self, record, serial, mac, user_idn_sql):
        """An open record of an update cut in its first reboot, as any bench could write it."""
        self.server.sql(self.database, (
            "INSERT INTO bench.update_records (id, state, started_ms, utc_offset_s, bench, "
            "address, identification_before, serial_before, mac_before, user_idn_before, "
            "locked_before, calibration_date_before, step_reached) VALUES ("
            f"'{record}', 'open', {int(time.time() * 1000)}, 0, 'forger', '{ADDRESS}', "
            f"'Vantrel Electronics, 6210, {serial}, Rev 00.06 Ver 18.03.15', '{serial}', "
            f"'{mac}', {user_idn_sql}, 1, '', 'reboot and relink')"))

    def start_sim(self, *arguments):
        """unit6210-sim on the new firmware with `arguments`, once it answers."""
        log_path = self.work / f"unit-{len(self.units)}.out"
        with open(log_path, "w") as log:
            self.units.append(subprocess.Popen(
                [SIM, "--address", ADDRESS, "--portmapper-port", "111", "--revision", "00.07",
                 "--firmware-date", "180831", "--reboot-ms", REBOOT_MS, *arguments],
                stdout=log, stderr=subprocess.STDOUT))
        for _ in range(100):
            if "portmapper port 111" in log_path.read_text():
                return
            time.sleep(0.05)
        self.fail("unit6210-sim did not start: " + log_path.read_text())

    def unit_values(self, env):
        facts = self.identify(env)
        return (facts["Serial number"], facts["MAC address"], facts["User identification"],
                facts["Calibration lock"])

    def test_update_cut_on_one_bench_is_finished_by_the_command_line(self):
        self.cut_on_one_bench_and_finish_on_another("command line")

    def test_update_cut_on_one_bench_is_finished_by_the_window(self):
        self.cut_on_one_bench_and_finish_on_another("window")

    def cut_on_one_bench_and_finish_on_another(self, finisher):
        self.start_unit()
        bench_a, bench_b = self.bench_env(finisher + "-a"), self.bench_env(finisher + "-b")
        cut = cli([*UPDATE, "--history-db", self.url], bench_a,
                  {"LD_PRELOAD": SHIM, "CUT_AT_STEP": "write-back"})
        self.assertEqual(cut.returncode, -signal.SIGKILL, cut.stdout + cut.stderr)
        self.assertEqual(self.identify(bench_b)["Serial number"], "")

        if finisher == "window":
            finished = subprocess.run([WINDOW, "resume", SERIAL], capture_output=True, text=True,
                                      env=dict(bench_b, UPDATER_HISTORY_DB=self.url), timeout=150)
            self.assertEqual(finished.returncode, 0, finished.stdout + finished.stderr)
            self.assertIn("box: Unfinished update", finished.stdout)
            self.assertIn(f"Serial number: {SERIAL}", finished.stdout)
            self.assertIn("(another bench).", finished.stdout)
        else:
            # Another bench's record is a request: --yes and the label alone do not finish it.
            finish = [*UPDATE, "--label-serial", SERIAL, "--history-db", self.url]
            asked = cli(finish, bench_b)
            self.assertEqual(asked.returncode, 3, asked.stdout + asked.stderr)
            self.assertIn("(another bench).", asked.stderr)
            record = self.history(bench_a, shop=False)[0]["id"]
            self.assertIn(f"finish it with --record {record}", asked.stderr)
            self.assertEqual(self.identify(bench_b)["Serial number"], "")
            finished = cli([*finish, "--record", record], bench_b)
            self.assertEqual(finished.returncode, 0, finished.stdout + finished.stderr)
            self.assertIn("An update of this unit was cut on", finished.stderr)
            self.assertIn(SUCCESS, finished.stdout)
        facts = self.identify(bench_b)
        self.assertEqual((facts["Identification"], facts["Serial number"],
                          facts["MAC address"], facts["User identification"],
                          facts["Calibration lock"]),
                         (NEW_IDN, SERIAL, MAC, USER_IDN, "locked"))
        self.assertEqual([(r["result"], r["finished"], r["step"]) for r in self.history(bench_b)],
                         [("updated and verified", True, "verification")])
        # Bench A learns that its cut update was finished, and offers it no more.
        on_a = cli(["identify", ADDRESS, "--history-db", self.url], bench_a)
        self.assertNotIn("An update of this unit was cut", on_a.stdout + on_a.stderr)
        self.assertEqual([r["finished"] for r in self.history(bench_a, shop=False)], [True])

    def test_unusable_server_gives_one_line_and_update_runs(self):
        silent_folder = self.work / "silent"
        silent_folder.mkdir()
        silent = socket.socket(socket.AF_UNIX)
        silent.bind(str(silent_folder / ".s.PGSQL.5432"))
        silent.listen(8)
        wrong = "wrong-secret-0815"
        socket_folder = self.server.socket
        cases = {
            "wrong-password": (f"postgresql://bench:{wrong}@/{self.database}?host={socket_folder}",
                               'password authentication failed for user "bench"'),
            "no-server": (f"postgresql://bench@127.0.0.1:9/{self.database}",
                          "Connection refused"),
            "silent-server": (f"postgresql://bench@/{self.database}?host={silent_folder}",
                              "timeout expired"),
        }
        try:
            with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
                runs = dict(zip(cases, pool.map(lambda name: bench_in_own_network(
                    self.work, SERIAL, dict(self.bench_env(name),
                                            UPDATER_HISTORY_DB=cases[name][0])), cases)))
        finally:
            silent.close()
        for name, (_, reason) in cases.items():
            with self.subTest(name):
                run, env = runs[name], self.bench_env(name)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn(SUCCESS, run.stdout)
                notices = [line for line in run.stderr.splitlines() if "shop history" in line]
                self.assertEqual(len(notices), 1, run.stderr)
                self.assertIn(reason, notices[0])
                self.assertTrue(notices[0].endswith(NOTICE_END), notices[0])
                self.assertNotIn(wrong, run.stdout + run.stderr)
                for path in (pathlib.Path(env["XDG_DATA_HOME"]) / "vxi11-updater").iterdir():
                    self.assertNotIn(wrong.encode(), path.read_bytes(), path)
                self.assertEqual(len(self.history(env, shop=False)), 1)

    def test_older_shop_database_is_upgraded_in_place(self):
        env = self.bench_env("a")
        made = subprocess.run([OLDER, self.url], env=env, capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        records = self.history(env)
        self.assertEqual([(r["id"], r["serial_number"], r["result"]) for r in records],
                         [("older-1", "3141592", "updated and verified")])
        self.assertEqual(self.server.sql(self.database, "SELECT version FROM bench.journal_schema"),
                         [[made.stdout.strip()]])

    def test_newer_shop_database_is_refused(self):
        env = self.bench_env("a")
        self.assertEqual(self.history(env), [])
        self.server.sql(self.database, "UPDATE bench.journal_schema SET version = 99")
        run = cli(["history", "--history-db", self.url], env)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertRegex(run.stderr, r"shop history postgresql://bench@127\.0\.0\.1:5432/\w+: "
                                     r"written by a newer version of the program \(journal "
                                     r"version 99; this program reads up to version \d+\)")


    def bench_journal(self, env):
        """Identifies the unit on bench `env` without the shop, which makes its journal."""
        self.identify(env)
        return pathlib.Path(env["XDG_DATA_HOME"], "vxi11-updater", "journal.sqlite")

    def test_any_bytes_reach_the_shop_past_a_refused_record(self):
        self.start_unit()
        env = self.bench_env("a")
        journal = self.bench_journal(env)
        self.history(env)  # makes the shop's tables
        # The shop refuses one serial number, as a constraint of its own would.
        self.server.sql(self.database, "ALTER TABLE bench.update_records ADD CONSTRAINT "
                                       "no_refuse CHECK (serial_before <> 'refuse-me')")
        # A unit's reply with a NUL byte, one the shop refuses, and ten more after them.
        crafted = [("crafted-nul", SERIAL, "A\x00B"), ("crafted-refused", "refuse-me", "x")]
        crafted += [(f"crafted-{n}", SERIAL, USER_IDN) for n in range(10)]
        with sqlite3.connect(journal) as db:
            for started, (record, serial, user) in enumerate(crafted, 1):
                db.execute("INSERT INTO update_records (id, state, started_ms, utc_offset_s, "
                           "bench, address, identification_before, serial_before, mac_before, "
                           "user_idn_before, locked_before, calibration_date_before, result) "
                           "VALUES (?, 'finished', ?, 0, 'a', ?, ?, ?, ?, ?, 1, '', 'failed')",
                           (record, started, ADDRESS, "idn \x00", serial, MAC, user))
        run = cli(["identify", ADDRESS, "--history-db", self.url], env)
        refusals = [line for line in run.stderr.splitlines() if "was refused" in line]
        self.assertEqual(len(refusals), 1, run.stderr)
        self.assertIn("record crafted-refused was refused: ", refusals[0])
        self.assertIn("no_refuse", refusals[0])
        self.assertTrue(refusals[0].endswith("it stays in this bench's journal"), refusals[0])
        self.assertNotIn("the records stay in this bench's journal", run.stderr)
        held = dict(self.server.sql(self.database, "SELECT id, user_idn_before FROM "
                                                   "bench.update_records WHERE id LIKE 'crafted-%'"))
        self.assertEqual(sorted(held), sorted(r for r, _, _ in crafted if r != "crafted-refused"))
        shop = {r["id"]: r for r in self.history(env) if r["id"].startswith("crafted-")}
        self.assertEqual(shop["crafted-nul"]["user_identification"], "A\x00B")
        self.assertEqual(shop["crafted-nul"]["identification_before"], "idn \x00")
        with sqlite3.connect(journal) as db:
            marks = dict(db.execute("SELECT id, shop_refusal FROM update_records "
                                    "WHERE shop_refusal IS NOT NULL").fetchall())
        self.assertEqual(list(marks), ["crafted-refused"])
        self.assertIn("no_refuse", marks["crafted-refused"])

    def test_huge_field_in_the_shop_costs_no_memory(self):
        self.start_unit()
        env = self.bench_env("a")
        self.history(env)  # makes the shop's tables
        self.server.sql(self.database, f"INSERT INTO bench.update_records (id, state, "
                        "started_ms, utc_offset_s, bench, address, identification_before, "
                        "serial_before, mac_before, user_idn_before, locked_before, "
                        f"calibration_date_before) VALUES ('huge', 'open', 1, 0, 'elsewhere', "
                        f"'{ADDRESS}', 'i', '{SERIAL}', '{MAC}', repeat('x', 100 * 1024 * 1024), "
                        "1, '')")
        identified = cli(["identify", ADDRESS, "--history-db", self.url], env)
        listed = cli(["history", "--history-db", self.url], env)
        peak_mib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
        self.assertLess(peak_mib, 80, "a program took the whole field")
        self.assertIn("record huge is damaged: its user_idn_before is longer than 256 "
                      "characters: not offered", identified.stderr)
        self.assertNotIn("An update of this unit was cut", identified.stdout + identified.stderr)
        self.assertEqual(listed.returncode, 1, listed.stderr)
        self.assertIn("warning: record huge is damaged: its user_idn_before is longer than 256 "
                      "characters; not listed", listed.stderr)

    def test_unreadable_version_table_gives_its_reason(self):
        env = self.bench_env("a")
        self.history(env)  # makes the shop's tables
        self.server.sql(self.database, "REVOKE SELECT ON bench.journal_schema FROM bench")
        run = cli(["history", "--history-db", self.url], env)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("the journal's version cannot be read: ERROR: permission denied for "
                      "table journal_schema", run.stderr)
        self.assertNotIn("already exists", run.stderr)

    def test_connection_not_encrypted_is_said_and_no_password_shown(self):
        # The server at an address that is not loopback's, named by a service file that holds
        # the passwords.
        subprocess.run(["ip", "addr", "add", "10.62.0.1/32", "dev", "lo"], check=True)
        self.addCleanup(LoopbackRelay(self.server.port, self.server.socket_file,
                                      "10.62.0.1").close)
        services = self.work / "services"
        services.write_text(f"[shop]\nhost=10.62.0.1\nport={self.server.port}\n"
                            f"dbname={self.database}\nuser=bench\n"
                            f"password={shop_server.ROLE_PASSWORD}\nsslpassword=ssl-secret-0815\n")
        env = dict(self.bench_env("a"), PGSERVICEFILE=str(services))
        remark = ("shop history service shop: the connection is not encrypted: give "
                  "sslmode=require, or verify-full, in the address")
        self.start_unit()
        for arguments in (["history", "--history-db", "shop"],
                          ["identify", ADDRESS, "--history-db", "shop"]):
            with self.subTest(arguments[0]):
                run = cli(arguments, env)
                self.assertIn(run.returncode, (0, 3), run.stdout + run.stderr)
                self.assertEqual([line for line in run.stderr.splitlines()
                                  if "not encrypted" in line], [f"update6210-cli: {remark}"])
                for secret in (shop_server.ROLE_PASSWORD, "ssl-secret-0815"):
                    self.assertNotIn(secret, run.stdout + run.stderr)
        # On loopback nothing leaves the computer.
        plain = cli(["history", "--history-db", self.url], env)
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertNotIn("not encrypted", plain.stderr)


class OwnServerTest(ShopCase):
    """Cases that stop their server, each on one of its own so that the others' stays up."""

    @classmethod
    def setUpClass(cls):
        cls.server = shop_server.Server.new(listen_on_loopback=True)
        cls.addClassCleanup(cls.server.remove)
        cls.server.start()

    def test_server_stopped_during_update_gets_record_on_next_run(self):
        self.start_unit()
        env = self.bench_env("a")
        first = subprocess.Popen([PROGRAM, *UPDATE, "--history-db", self.url, "--files", FILES],
                                 cwd=FILES, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        shown = ""
        for line in first.stderr:
            shown += line
            if FIRST_REBOOT in line:
                break
        self.server.stop()
        try:
            stdout, rest = first.communicate(timeout=120)
        finally:
            self.server.resume()
        stderr = shown + rest
        self.assertEqual(first.returncode, 0, stdout + stderr)
        self.assertIn(SUCCESS, stdout)
        notices = [line for line in stderr.splitlines() if "shop history" in line]
        self.assertEqual(len(notices), 1, stderr)
        self.assertTrue(notices[0].endswith(NOTICE_END), notices[0])
        # The shop's list, asked for on the bench, first gets what the bench left waiting: its
        # last update is there, finished, before any other run sent it.
        records = self.history(env)
        self.assertEqual([(r["serial_number"], r["result"], r["finished"]) for r in records],
                         [(SERIAL, "updated and verified", True)])

        again = cli(["identify", ADDRESS, "--history-db", self.url], env)
        self.assertEqual(again.returncode, 3, again.stdout + again.stderr)
        self.assertNotIn("shop history", again.stderr)
        records = self.history(env)
        self.assertEqual([(r["serial_number"], r["result"], r["finished"]) for r in records],
                         [(SERIAL, "updated and verified", True)])


def bring_up_loopback():
    for command in (["ip", "link", "set", "lo", "up"],
                    ["ip", "addr", "add", ADDRESS + "/32", "dev", "lo"]):
        subprocess.run(command, check=True)


def enter_private_network():
    """Runs this test again inside a network namespace holding only loopback; exits 77 when
    the shared server was skipped or no namespace can be made."""
    if os.environ.get("SHOP_TEST_IN_NETNS") == "1":
        bring_up_loopback()
        return
    if not os.path.exists(SERVER):
        sys.exit(f"{SERVER} does not exist: the shop's server is started by the CTest fixture "
                 "shop.server_start (ctest runs it before the cases)")
    skipped = json.loads(pathlib.Path(SERVER).read_text()).get("skipped")
    if skipped:
        print("SKIPPED: " + skipped)
        sys.exit(77)
    namespace = ["unshare", "-n"]
    if shutil.which("unshare") is None or shutil.which("ip") is None or \
            subprocess.run(namespace + ["true"], capture_output=True).returncode != 0:
        print("SKIPPED: cannot make a network namespace (needs root, unshare and ip)")
        sys.exit(77)
    os.execvpe(namespace[0], namespace + [sys.executable, *sys.argv],
               dict(os.environ, SHOP_TEST_IN_NETNS="1"))


# Each case by its name without "test_", with its class.
CASES = {name[len("test_"):]: kind for kind in (SharedServerTest, OwnServerTest)
         for name in unittest.TestLoader().getTestCaseNames(kind)}

if __name__ == "__main__":
    if sys.argv[1] == "--list":
        print("\n".join(CASES))
        sys.exit(0)
    if sys.argv[1] == "--bench":
        PROGRAM, FILES, SIM, SHIM = sys.argv[2:6]
        run_bench()
    case = sys.argv[1]
    if case not in CASES:
        sys.exit(f"no case {case}; the cases: {', '.join(CASES)}")
    SERVER, PROGRAM, FILES, SIM, SHIM, OLDER, WINDOW = sys.argv[2:9]
    enter_private_network()
    unittest.main(argv=[sys.argv[0], f"{CASES[case].__name__}.test_{case}"], verbosity=2)
