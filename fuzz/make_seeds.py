#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/: a few well-formed inputs for each target."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def u32(*values):
    return b"".join(struct.pack(">I", v & 0xFFFFFFFF) for v in values)


def opaque(data):
    return u32(len(data)) + data + b"\0" * (-len(data) % 4)


def call(xid, prog, vers, proc, args=b""):
    return u32(xid, 0, 2, prog, vers, proc, 0, 0, 0, 0) + args


def reply(xid, results):
    return u32(xid, 1, 0, 0, 0, 0) + results


def record(body):
    return u32(0x80000000 | len(body)) + body


def write(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


CORE, ABORT, SERVICE, PMAP = 0x0607AF, 0x0607B0, 0x20062100, 100000

# Client: replies the library decodes, and a stream of two records, one in two fragments.
write("client_decode", "create_link_reply", reply(7, u32(0, 1, 40000, 1024)))
write("client_decode", "read_reply", reply(8, u32(0, 4) + opaque(b"Vantrel Electronics,6210\n")))
write("client_decode", "mac_reply", reply(9, u32(0) + opaque(b"00-0D-3F-12-34-56")))
write("client_decode", "prog_mismatch", u32(10, 1, 0, 2, 1, 1))
write("client_decode", "two_records",
      u32(8) + u32(11, 1) + record(u32(0, 0, 0)) + record(reply(12, u32(0, 5))))

# Server: the program byte, then records with a 2-byte length each.
def records(program, *bodies):
    return bytes([program]) + b"".join(struct.pack(">H", len(b)) + b for b in bodies)

link = call(1, CORE, 1, 10, u32(0, 0, 0) + opaque(b"inst0"))
write("server_call", "core_query", records(
    1, link,
    call(2, CORE, 1, 11, u32(1, 2000, 0, 8) + opaque(b"DIAG:IDN?")),
    call(3, CORE, 1, 12, u32(1, 1024, 2000, 0, 128, 10)),
    call(4, CORE, 1, 22, u32(1, 0, 2000, 0, 0x020001, 1, 2) + opaque(b"\0\1")),
    call(5, CORE, 1, 23, u32(1))))
write("server_call", "portmapper_getport", records(0, call(1, PMAP, 2, 3, u32(CORE, 1, 6, 0))))
write("server_call", "abort", records(2, call(1, ABORT, 1, 1, u32(1))))
payload = b"\x55" * 64
write("server_call", "service_transfer", records(
    3, call(1, SERVICE, 1, 1, u32(0)),
    call(2, SERVICE, 1, 4, u32(1000) + opaque(b"index.html") + u32(len(payload))),
    call(3, SERVICE, 1, 5, u32(0) + opaque(payload)),
    call(4, SERVICE, 1, 6, u32(0)),
    call(5, SERVICE, 1, 2, u32(0))))

# Identification texts as the unit answers them.
write("identification", "idn", b"Vantrel Electronics, 6210, 1234567,Rev 00.06 Ver 18.03.15")
write("identification", "user_idn", b"Bench 4 gateway, 6210, 7654321,Rev 00.07 Ver 18.08.31\n")
write("identification", "lock", b" +1.50E0")
write("identification", "date", b"18.8.31")

# Record reader: the max-size byte, the way-of-reading byte, then the stream.
write("record_reader", "two_records", bytes([8, 0]) + record(u32(1, 2, 3)) + record(b"abcd"))
write("record_reader", "fragments",
      bytes([6, 1]) + u32(4) + b"abcd" + u32(0) + u32(0x80000003) + b"xyz")


# Image files: header (magic, version, area, length, CRC, revision, date, reserved) and payload.
def image(area, payload, revision=b"00.07", date=b"180831"):
    import zlib
    header = (b"6FWI" + u32(1, area, len(payload), zlib.crc32(payload)) +
              revision.ljust(16, b"\0") + date.ljust(8, b"\0") + b"\0" * 20)
    return header + payload


write("image", "factory", image(100, bytes(range(200))))
write("image", "boot", image(-1, b"\x01\x02\x03"))
write("image", "user_empty", image(101, b""))

# The terminal filter and the journal's bytes: escapes, letters, every byte.
write("terminal_text", "escapes", b"\x1b]0;pwned\x07\x1b[2J\r\x08\x9b")
write("terminal_text", "utf8", "Prüfplatz \u202e 3".encode())
write("journal_bytes", "nul", b"A\x00B\xe2\x90\x80\xfc")
write("journal_bytes", "latin1", bytes(range(256)))

# Shop addresses as given to --history-db.
write("shop_address", "url",
      b"postgresql://bench:pw@db.shop:5432/updates?sslmode=require&sslpassword=k")
write("shop_address", "service", b"shop-history")
write("shop_address", "encoded", b"postgres://u@h/db?pass%77ord=x&options=-c%20a%3Db")


# A history record: started (ms), UTC offset, finished, then its texts ended by NUL bytes.
def history_entry(ms, offset, finished, texts):
    return struct.pack("<qqq", ms, offset, finished) + b"\x00".join(texts)


write("history_formats", "plain", history_entry(
    1781000000000, 7200, 1,
    [b"3f2a", b"bench-4", b"192.168.0.254", b"Vantrel, 6210, 7654321, Rev 00.06 Ver 18.03.15",
     b"7654321", b"00-0D-3F-12-34-56", b"Pr\xfcfplatz", b"updated and verified", b"",
     b"Vantrel, 6210, 7654321, Rev 00.07 Ver 18.08.31"]))
write("history_formats", "hostile", history_entry(
    -1, -86400, 0, [b"id", b"=cmd", b"\t1", b"\x1b]0;x\x07", b"+1", b"-2", b"@x", b"\r", b"\x9b",
                    b'"q,"']))

# Command lines, their arguments split at NUL bytes.
write("options", "update", b"update\x00192.168.0.254\x00--yes\x00--web-pages\x00no\x00--json\x00r.json")
write("options", "simulate",
      b"--simulate\x00--sim-locked\x00--sim-user-idn\x00Bench 4\x00--files=/tmp\x00--history-db\x00shop")
write("options", "check", b"--check-files\x00-platform\x00offscreen")


# A journal file as the first version wrote it, with an open record and a step.
def journal_file():
    import sqlite3
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "journal.sqlite")
        db = sqlite3.connect(path)
        db.executescript(
            "CREATE TABLE journal_schema (version INTEGER NOT NULL);"
            "INSERT INTO journal_schema VALUES (1);"
            "CREATE TABLE update_records (id TEXT PRIMARY KEY, state TEXT NOT NULL, "
            "started_ms BIGINT NOT NULL, utc_offset_s INTEGER NOT NULL, ended_ms BIGINT, "
            "bench TEXT NOT NULL, address TEXT NOT NULL, identification_before TEXT NOT NULL, "
            "serial_before TEXT NOT NULL, mac_before TEXT NOT NULL, user_idn_before TEXT, "
            "locked_before INTEGER NOT NULL, calibration_date_before TEXT NOT NULL, "
            "identification_after TEXT, serial_after TEXT, mac_after TEXT, user_idn_after TEXT, "
            "locked_after INTEGER, step_reached TEXT, result TEXT, error_line TEXT);"
            "CREATE TABLE update_steps (record_id TEXT NOT NULL REFERENCES update_records (id) "
            "ON DELETE CASCADE, seq INTEGER NOT NULL, step TEXT NOT NULL, "
            "started_ms BIGINT NOT NULL, ended_ms BIGINT, outcome TEXT, status INTEGER, "
            "error_line TEXT, PRIMARY KEY (record_id, seq));"
            "CREATE INDEX update_records_state ON update_records (state);"
            "INSERT INTO update_records (id, state, started_ms, utc_offset_s, bench, address, "
            "identification_before, serial_before, mac_before, locked_before, "
            "calibration_date_before) VALUES ('r1', 'open', 1, 0, 'b', 'a', 'i', '7654321', "
            "'m', 1, '');"
            "INSERT INTO update_steps VALUES ('r1', 1, 'save', 1, NULL, NULL, NULL, NULL);")
        db.close()
        with open(path, "rb") as f:
            return f.read()


write("journal_schema", "version1", journal_file())


def host_frame(code, ints=(), texts=()):
    """A frame between the program and the interface library's host (little-endian)."""
    payload = bytes([code, len(ints), len(texts)])
    payload += b"".join(struct.pack("<i", v) for v in ints)
    payload += b"".join(struct.pack("<I", len(t)) + t for t in texts)
    return struct.pack("<I", len(payload)) + payload


write("dllhost_frame", "device_read", host_frame(7, (1, 128, 100, 10), (b" " * 100,)))
write("dllhost_frame", "reply", host_frame(0x87, (0, 42), (b"Vantrel Electronics\0" + b" " * 80,)))
write("dllhost_frame", "hello", host_frame(0x7F, (1,), (b"has no export _reboot@0",)))
