#!/usr/bin/env bash
# Writes the desktop icons (16, 32 and 48 pixels, PNG with transparency) from the program's
# icon file, taking its 32-bit images. Run again after the icon changes; the PNGs are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ico="$here/../src/app/resources/Vantrel.ico"
mkdir -p "$here/icons"
# The icon file holds each size twice: first in 256 colours, then in 32-bit colour.
for entry in 3:48 4:32 5:16; do
  index="${entry%%:*}" size="${entry##*:}"
  convert "${ico}[${index}]" -strip "PNG32:$here/icons/update6210-${size}.png"
  test "$(identify -format '%wx%h' "$here/icons/update6210-${size}.png")" = "${size}x${size}"
done
