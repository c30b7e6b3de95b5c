"""A PostgreSQL server for the shop history tests, started in a temporary folder as the
unprivileged user `nobody`, listening on 127.0.0.1 and on a socket in its folder, with password
logins only."""
import glob
import os
import pathlib
import shutil
import subprocess
import tempfile

SUPERUSER = "postgres"
ROLE = "bench"
ROLE_PASSWORD = "bench-secret-4711"


def binaries():
    """The folder of Debian's PostgreSQL server programs; None when none is installed."""
    for folder in sorted(glob.glob("/usr/lib/postgresql/*/bin"), reverse=True):
        if os.path.exists(os.path.join(folder, "initdb")):
            return folder
    return None


class Server:
    def __init__(self, port=5432):
        self.bin = binaries()
        self.port = port
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="shop-pg-"))
        self.root.chmod(0o755)
        self.data = self.root / "data"
        self.socket = self.root / "socket"
        self.superuser_password = "super-" + os.urandom(6).hex()
        self.pgpass = self.root / "pgpass"

    def _as_nobody(self, *command, **kw):
        return subprocess.run(["runuser", "-u", "nobody", "--", *command], check=True,
                              capture_output=True, text=True, **kw)

    def start(self):
        self.socket.mkdir()
        shutil.chown(self.socket, "nobody")
        password_file = self.root / "superuser-password"
        password_file.write_text(self.superuser_password + "\n")
        shutil.chown(password_file, "nobody")
        shutil.chown(self.root, "nobody")
        self._as_nobody(f"{self.bin}/initdb", "-D", str(self.data), "-U", SUPERUSER,
                        "--auth=scram-sha-256", f"--pwfile={password_file}", "-E", "UTF8",
                        "--no-sync")
        with open(self.data / "postgresql.conf", "a") as conf:
            conf.write(f"listen_addresses = '127.0.0.1'\nport = {self.port}\n"
                       f"unix_socket_directories = '{self.socket}'\nfsync = off\n"
                       "max_connections = 60\n")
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

    def sql(self, database, statement):
        """Runs `statement` as the superuser; its rows, tab-separated."""
        run = subprocess.run([f"{self.bin}/psql", "-X", "-q", "-A", "-t", "-F", "\t",
                              "-v", "ON_ERROR_STOP=1", "-h", str(self.socket),
                              "-p", str(self.port), "-U", SUPERUSER, "-d", database,
                              "-c", statement],
                             env=dict(os.environ, PGPASSWORD=self.superuser_password),
                             capture_output=True, text=True, check=True)
        return [line.split("\t") for line in run.stdout.splitlines() if line]

    def make_shop(self, name):
        """A database as a shop sets it up: the benches' role may connect and owns one schema
        of its own, on its search path; nothing else."""
        self.sql("postgres", f"CREATE DATABASE {name}")
        self.sql(name, f"REVOKE ALL ON SCHEMA public FROM PUBLIC; "
                       f"CREATE SCHEMA AUTHORIZATION {ROLE}")

    def url(self, database, over_socket=False):
        if over_socket:
            return f"postgresql://{ROLE}@/{database}?host={self.socket}&port={self.port}"
        return f"postgresql://{ROLE}@127.0.0.1:{self.port}/{database}"
