#!/usr/bin/env bash
# Every program answers --version with the project's version and --help with its usage, both
# on standard output with exit code 0, and refuses an unknown option with exit code 2 and a
# message; all of it without a display. The window's program also checks its files and reads
# its options beside the window system's own without one, a wrongly named shop's database too.
#   programs_test.sh VERSION UPDATE6210 OTHER_PROGRAM...
set -uo pipefail
version="$1"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a program as on a machine without a display; its exit code in $code.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$work/out" 2>"$work/err"
  code=$?
}

for program in "$@"; do
  name="$(basename "$program")"
  run "$program" --version
  [ "$code" -eq 0 ] || fail "$name --version: exit code $code"
  [ "$(cat "$work/out")" = "$name $version" ] || fail "$name --version printed: $(cat "$work/out")"

  run "$program" --help
  [ "$code" -eq 0 ] || fail "$name --help: exit code $code"
  grep -q -- "--version" "$work/out" || fail "$name --help does not show --version"

  run "$program" --no-such-option
  [ "$code" -eq 2 ] || fail "$name --no-such-option: exit code $code"
  [ -s "$work/err" ] || fail "$name --no-such-option: no message"
done

# The window and the command line refuse a command line in one style, pointing to their help.
for program in "$@"; do
  name="$(basename "$program")"
  case "$name" in update6210 | update6210-cli) ;; *) continue ;; esac
  run "$program" --no-such-option
  expected="$name: error: Unknown option 'no-such-option'. (see --help)"
  [ "$(cat "$work/err")" = "$expected" ] || fail "$name --no-such-option printed: $(cat "$work/err")"
done

window="$1"
run "$window" --help
grep -q -- "--sim-reboot-ms" "$work/out" || fail "update6210 --help lacks the simulated unit's options"
run "$window" -platform offscreen --version
[ "$code" -eq 0 ] && [ "$(cat "$work/out")" = "update6210 $version" ] ||
  fail "update6210 -platform offscreen --version: exit code $code, $(cat "$work/out")"
# A shop's database named wrongly is a usage error, also from the environment.
run "$window" --history-db "not a database"
[ "$code" -eq 2 ] && grep -q -- "--history-db:" "$work/err" ||
  fail "update6210 --history-db 'not a database': exit code $code, $(cat "$work/err")"
UPDATER_HISTORY_DB="ftp://host/db" run "$window"
[ "$code" -eq 2 ] && grep -q -- "--history-db:" "$work/err" ||
  fail "update6210 with UPDATER_HISTORY_DB=ftp://host/db: exit code $code, $(cat "$work/err")"
# In an empty folder every image is missing: exit code 1 and each named.
mkdir "$work/empty"
cd "$work/empty"
run "$window" --check-files
[ "$code" -eq 1 ] || fail "update6210 --check-files: exit code $code"
grep -qxF "missing $work/empty/M6210Relr7.bin" "$work/out" ||
  fail "update6210 --check-files printed: $(cat "$work/out")"

[ "$failures" -eq 0 ] || exit 1
echo "every program answers --version, --help and an unknown option without a display"
