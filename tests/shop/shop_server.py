"""A PostgreSQL server for the shop history tests, started in a temporary folder as the
unprivileged user `nobody`, listening on a socket in its folder (and on 127.0.0.1 when asked),
with password logins only.

The server that the cases share is started once per ctest run (shop_fixture.py) and found again
from the file it is described in: its folder, port and process."""
import glob
import json
import os
import pathlib
import shutil
import subprocess
import tempfile

SUPERUSER = "postgres"
ROLE = "bench"
ROLE_PASSWORD = "bench-secret-4711"
PORT = 5432
# Every server program and psql call ends within this.
COMMAND_TIMEOUT_S = 60


def binaries():
    """The folder of Debian's PostgreSQL server programs; None when none is installed."""
    for folder in sorted(glob.glob("/usr/lib/postgresql/*/bin"), reverse=True):
        if os.path.exists(os.path.join(folder, "initdb")):
            return folder
    return None


class Server:
    def __init__(self, root, listen_on_loopback):
        self.bin = binaries()
        self.port = PORT
        self.root = pathlib.Path(root)
        self.listen_on_loopback = listen_on_loopback
        self.data = self.root / "data"
        self.socket = self.root / "socket"  # the folder, as libpq's host names it
        self.socket_file = self.socket / f".s.PGSQL.{self.port}"
        self.pgpass = self.root / "pgpass"
        self.password_file = self.root / "superuser-password"

    @classmethod
    def new(cls, listen_on_loopback):
        """A server to be started, in a new temporary folder."""
        root = pathlib.Path(tempfile.mkdtemp(prefix="shop-pg-"))
        root.chmod(0o755)
        return cls(root, listen_on_loopback)

    @classmethod
    def described_in(cls, path):
        """The server that `path` describes (see describe())."""
        return cls(json.loads(pathlib.Path(path).read_text())["root"], listen_on_loopback=False)

    def describe(self, path):
        """Writes where the server is (its folder; its socket and port for a reader) and which
        process it is; no secret."""
        pathlib.Path(path).write_text(json.dumps(
            {"root": str(self.root), "socket": str(self.socket), "port": self.port,
             "pid": self.pid()}) + "\n")

    def _as_nobody(self, *command):
        run = subprocess.run(["runuser", "-u", "nobody", "--", *command], capture_output=True,
                             text=True, timeout=COMMAND_TIMEOUT_S)
        if run.returncode != 0:
            raise RuntimeError(f"{' '.join(command)}: {run.stdout}{run.stderr}".strip())

    def start(self):
        self.socket.mkdir()
        shutil.chown(self.socket, "nobody")
        self.password_file.write_text("super-" + os.urandom(6).hex() + "\n")
        self.password_file.chmod(0o600)
        shutil.chown(self.password_file, "nobody")
        shutil.chown(self.root, "nobody")
        self._as_nobody(f"{self.bin}/initdb", "-D", str(self.data), "-U", SUPERUSER,
                        "--auth=scram-sha-256", f"--pwfile={self.password_file}", "-E", "UTF8",
                        "--no-sync")
        listen = "127.0.0.1" if self.listen_on_loopback else ""
        with open(self.data / "postgresql.conf", "a") as conf:
            conf.write(f"listen_addresses = '{listen}'\nport = {self.port}\n"
                       f"unix_socket_directories = '{self.socket}'\nfsync = off\n"
                       "max_connections = 100\n")
        self.pgpass.write_text(f"*:*:*:{ROLE}:{ROLE_PASSWORD}\n")
        self.pgpass.chmod(0o600)
        self.resume()
        self.sql("postgres", f"CREATE ROLE {ROLE} LOGIN PASSWORD '{ROLE_PASSWORD}'")

    def resume(self):
        self._as_nobody(f"{self.bin}/pg_ctl", "-D", str(self.data), "-l",
                        str(self.root / "server.log"), "-w", "-t", "30", "start")

    def stop(self):
        self._as_nobody(f"{self.bin}/pg_ctl", "-D", str(self.data), "-m", "fast", "-w", "stop")

    def remove(self):
        try:
            self.stop()
        finally:
            shutil.rmtree(self.root, ignore_errors=True)

    def pid(self):
        """The server's main process (the first line of its pid file)."""
        return int((self.data / "postmaster.pid").read_text().split("\n", 1)[0])

    def sql(self, database, statement):
        """Runs `statement` as the superuser; its rows, tab-separated."""
        password = self.password_file.read_text().strip()
        run = subprocess.run([f"{self.bin}/psql", "-X", "-q", "-A", "-t", "-F", "\t",
                              "-v", "ON_ERROR_STOP=1", "-h", str(self.socket),
                              "-p", str(self.port), "-U", SUPERUSER, "-d", database,
                              "-c", statement],
                             env=dict(os.environ, PGPASSWORD=password), capture_output=True,
                             text=True, timeout=COMMAND_TIMEOUT_S)
        if run.returncode != 0:
            raise RuntimeError(f"psql {database}: {statement}: {run.stderr.strip()}")
        return [line.split("\t") for line in run.stdout.splitlines() if line]

    def make_shop(self, name):
        """A database as a shop sets it up: the benches' role may connect and owns one schema
        of its own, on its search path; nothing else. One left by an earlier run goes first."""
        self.sql("postgres", f"DROP DATABASE IF EXISTS {name} WITH (FORCE)")
        self.sql("postgres", f"CREATE DATABASE {name}")
        self.sql(name, f"REVOKE ALL ON SCHEMA public FROM PUBLIC; "
                       f"CREATE SCHEMA AUTHORIZATION {ROLE}")

    def url(self, database, over_socket=False):
        if over_socket:
            return f"postgresql://{ROLE}@/{database}?host={self.socket}&port={self.port}"
        return f"postgresql://{ROLE}@127.0.0.1:{self.port}/{database}"
