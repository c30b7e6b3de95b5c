#!/usr/bin/env bash
# Makes the window pictures of the help pages in help/images: the built program on its
# simulated unit under a virtual X server of its own, driven with xdotool and captured with
# ImageMagick's import. Takes about a minute (the update waits for two reboots).
#   bash help/make_screenshots.sh [BUILD_FOLDER]      display :31, or SCREENSHOT_DISPLAY=N
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
images="$here/images"
program="$build/src/app/update6210"
export DISPLAY=":${SCREENSHOT_DISPLAY:-31}"
title="6210  Auto Update Program"

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; kill "$xvfb"' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

shot() {  # window, file
  import -window "$1" png:- | convert - -strip "PNG24:$images/$2"
}
click() {  # x, y in the window
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
answer() {  # title of a message box, key
  local box
  box="$(xdotool search --sync --onlyvisible --name "^$1\$" | head -1)"
  sleep 0.5
  [ -z "${2:-}" ] || { shot "$box" "$2"; }
  xdotool windowfocus --sync "$box" key Return
}
start() {  # program options
  (cd "$build/unit-files" && exec "$program" --simulate --sim-reboot-ms 500 "$@") &
  app=$!
  window="$(xdotool search --sync --onlyvisible --name "^$title\$" | head -1)"
  sleep 1
}
find_and_link() {
  click 60 96     # Find Server
  sleep 3
  click 352 96    # Select and Create Link
  sleep 3
}
stop() {
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
}

start --sim-user-idn "Bench 4"
shot "$window" window-start.png
find_and_link
shot "$window" window-identified.png
click 432 224     # Prgm  Flash
answer "WARNING!" message-warning.png
answer "Load HTML Pages"
sleep 45          # two reboots, the searches and the write-back
shot "$window" window-done.png
stop

# A failure: the image files are not in the folder the program was told to use.
start --files /nonexistent
find_and_link
click 432 224
answer "WARNING!"
sleep 3
shot "$window" window-error.png
stop
echo "Pictures written to $images"
