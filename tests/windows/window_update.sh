#!/bin/sh
# The Windows window as unpacked from the zip, under wine in a virtual X server (Xvfb, with
# openbox as its window manager), through a whole simulated update driven as a person would:
# Find Server, Select and Create Link, Prgm  Flash, then Enter on its two questions (the
# confirmation and the web pages, each on its default). The progress box's text, copied out
# through the clipboard, must end with the success lines; a screenshot of the window is taken
# and its title checked; the simulated mode's journal must be in the local application data
# folder. Skipped (77) without Xvfb, openbox, xdotool or ImageMagick's import.
# usage: window_update.sh PACKAGE_FOLDER WINE_RUN_SCRIPT CLIPBOARD_TEXT_EXE WORK_FOLDER
set -u
package="$1"
winerun="$2"
clipboard="$3"
work="$4"
title="6210  Auto Update Program"
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool not installed"; exit 77; }
done
[ -f "$package/update6210.exe" ] || { echo "FAIL: no $package/update6210.exe: build the target windows-package"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
xvfb_pid=
openbox_pid=
window_pid=
finish() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  echo "--- the window's output:"
  cat "$work/window.log" 2>/dev/null
  exit 1
}

# A display number of the server's own choosing.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!

# The prefix is made first, so that the window's start is not timed with it.
"$winerun" "$prefix" cmd /c exit 0 || fail "wine did not start"
(cd "$package/unit-files" && exec "$winerun" "$prefix" "$package/update6210.exe" --simulate) \
  >"$work/window.log" 2>&1 &
window_pid=$!

# The windows with the program's title.
windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null; }
for _ in $(seq 450); do
  [ -n "$(windows)" ] && break
  sleep 0.2
done
[ -n "$(windows)" ] || fail "the window did not appear"
window="$(windows | head -n 1)"
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# The screen after each step, kept in the work folder for a failure's reader.
shot() { import -window root "$work/$1.png" 2>/dev/null; }
# The window's free area is not a control: clicking it first makes the window active.
xdotool windowactivate --sync "$window" 2>/dev/null
sleep 1

# The progress box's text: selected and copied, then read from the clipboard.
progress_text() {
  click 196 308
  sleep 0.3
  xdotool key ctrl+a
  sleep 0.2
  xdotool key ctrl+c
  sleep 0.5
  "$winerun" "$prefix" "$clipboard" | tr -d '\r'
}
await_progress() {  # text seconds
  for _ in $(seq "$2"); do
    progress_text >"$work/progress.txt" 2>/dev/null
    grep -qF "$1" "$work/progress.txt" && return 0
    kill -0 "$window_pid" 2>/dev/null || fail "the window ended"
    sleep 1
  done
  return 1
}

# Each handler makes the window ignore input while it runs: the next click waits for it.
shot 0-started
click 60 96  # Find Server
sleep 6
shot 1-found
click 352 96  # Select and Create Link
sleep 4
shot 2-linked
click 432 224  # Prgm  Flash
sleep 1
shot 3-flash
# A question is a window of its own, made active (with a title of its own).
await_question() {  # seconds
  for _ in $(seq $(($1 * 5))); do
    active="$(xdotool getactivewindow 2>/dev/null)"
    [ -n "$active" ] && [ "$active" != "$window" ] && return 0
    sleep 0.2
  done
  return 1
}
for question in confirmation "web pages"; do
  await_question 60 || { shot "no-$question"; fail "no $question question"; }
  echo "ok: the $question question: \"$(xdotool getwindowname "$active")\""
  sleep 0.5
  xdotool key Return
  for _ in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" != "$active" ] && break; sleep 0.2; done
done

await_progress "You may now exit this program." 120 || fail "no success lines: $(cat "$work/progress.txt")"
echo "--- the progress box:"
cat "$work/progress.txt"
echo
grep -qi "error" "$work/progress.txt" && fail "an error line in the progress box"

import -window "$window" "$work/window.png" || fail "no screenshot"
shown="$(xdotool getwindowname "$window")"
case "$shown" in
  "$title"*) echo "ok: the screenshot's window is titled \"$shown\"" ;;
  *) fail "the window's title is \"$shown\"" ;;
esac
size="$(identify -format '%wx%h' "$work/window.png")"
[ "$size" != "0x0" ] || fail "an empty screenshot"

journal="$(find "$prefix/drive_c/users" -path '*AppData/Local/vxi11-updater/simulated/journal.sqlite' | head -n 1)"
[ -n "$journal" ] || fail "no journal under AppData\\Local\\vxi11-updater\\simulated"
echo "ok: the journal is $journal"

click 502 404  # Exit
for _ in $(seq 100); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$window_pid" 2>/dev/null && fail "Exit did not end the program"
window_pid=
echo "ok: a whole simulated update in the Windows window under wine"
