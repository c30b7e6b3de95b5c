#!/usr/bin/env bash
# Each program's manual page renders without a warning from man and names every option that
# the program's --help shows, so the page cannot fall behind the program.
#   man_pages_test.sh MAN_FOLDER PROGRAM...
set -uo pipefail
folder="$1"
shift
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for program in "$@"; do
  name="$(basename "$program")"
  page="$folder/$name.1"
  [ -f "$page" ] || {
    fail "$name: no manual page $page"
    continue
  }
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$name: man warns: $warnings"
  rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)"
  grep -q "^NAME" <<<"$rendered" || fail "$name: the page renders without its NAME section"
  # The page's text without font changes and escapes.
  text="$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\&//g' "$page")"
  help="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help)"
  for option in $(grep -o -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u); do
    grep -qE -- "$option([^a-z0-9-]|$)" <<<"$text" || fail "$name: $option is not in its manual page"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "every manual page renders cleanly and names every option of its program"
