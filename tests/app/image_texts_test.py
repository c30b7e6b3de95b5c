#!/usr/bin/env python3
"""An image whose header texts hold control characters: "update6210 --check-files" and
"unit6210-mkimage info" show them escaped, so a damaged image's "bad" line cannot be made to
look "found".

    image_texts_test.py UPDATE6210 MKIMAGE UNIT_FILES
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

WINDOW, MKIMAGE, FILES = sys.argv[1:4]
# A revision that returns to the line's start, clears it and writes "found" there.
REVISION = b"\r\x1b[2Kfound \x9b"


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def no_control_bytes(name, output):
    for i, byte in enumerate(output):
        if (byte < 0x20 and byte != 0x0A) or byte == 0x7F:
            fail(f"{name}: control byte {byte:#x} at {i}: {output!r}")
    if b"\xc2\x9b" in output:
        fail(f"{name}: an eight-bit control: {output!r}")


work = pathlib.Path(tempfile.mkdtemp(prefix="image-texts-"))
try:
    for name in os.listdir(FILES):
        shutil.copy(os.path.join(FILES, name), work / name)
    image = work / "M6210Relr7.bin"
    made = subprocess.run([MKIMAGE, "--area", "100", "--revision", REVISION, "--date", "180831",
                           "--size", "1000", "-o", str(image)], capture_output=True)
    if made.returncode != 0:
        fail(f"mkimage: {made.stderr!r}")
    data = bytearray(image.read_bytes())
    data[-1] ^= 0xFF  # the CRC no longer matches: a bad image
    image.write_bytes(bytes(data))

    info = subprocess.run([MKIMAGE, "info", str(image)], capture_output=True, timeout=60)
    if info.returncode != 1:
        fail(f"mkimage info: exit {info.returncode}")
    no_control_bytes("mkimage info", info.stdout + info.stderr)
    if b"revision \\x0d\\x1b[2Kfound \\x9b," not in info.stdout:
        fail(f"mkimage info: {info.stdout!r}")

    check = subprocess.run([WINDOW, "--check-files", "--files", str(work)], capture_output=True,
                           timeout=60, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if check.returncode != 1:
        fail(f"--check-files: exit {check.returncode}: {check.stdout!r}")
    no_control_bytes("--check-files", check.stdout)
    lines = [line for line in check.stdout.splitlines() if b"M6210Relr7.bin" in line]
    if len(lines) != 1 or not lines[0].startswith(b"bad ") or b"\\x1b[2Kfound" not in lines[0]:
        fail(f"--check-files: {check.stdout!r}")
    print("ok")
finally:
    shutil.rmtree(work)
