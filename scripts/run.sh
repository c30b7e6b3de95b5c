#!/usr/bin/env bash
# Builds the updater's window and starts it on a simulated 6210 running inside the program, from
# the folder that holds the firmware images and web pages. Installs only what building and
# running the window needs and builds only the window, its help and the unit's files, into
# build-run/ (the test command builds everything into build/). Options go to the program, for
# example --sim-locked or --sim-user-idn "Bench 4" (see --help). "Help" opens the help file of
# that folder with a CHM viewer (xchm, which the test command's set-up installs); a
# double-click opens the update help that the build places beside the program, as an
# installation does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
build="$root/build-run"
program="$build/src/app/update6210"

if [ ! -x "$program" ]; then
  echo "First run: installing what the window needs and building it takes about 5 minutes on" \
    "a fresh Debian 12 machine with 2 cores (2 to install, 3 to build). Later runs start at once." >&2
fi
started=$SECONDS
bash "$root/scripts/setup.sh" run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DUPDATER_PACKAGE=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target update6210 unit_files help_files
echo "Ready after $((SECONDS - started)) s." >&2

cd "$build/unit-files"
command=("$program" --simulate "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" "${command[@]}"
fi
exec "${command[@]}"
