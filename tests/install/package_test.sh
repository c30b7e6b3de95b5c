#!/usr/bin/env bash
# Makes the Debian package from a built tree, unpacks it into a scratch root with dpkg -x and
# starts the installed program from the folder its desktop entry names: it must find its image
# files, web pages and both help files there. Started elsewhere it must name what is missing.
#   package_test.sh BUILD_FOLDER
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not make the package"
fi
deb="$(ls "$work"/package/*.deb)"
dpkg-deb --field "$deb" Package Depends Recommends
dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 || fail "no dependency on Qt Widgets"

root="$work/root"
dpkg -x "$deb" "$root"

entry="$root/usr/share/applications/update6210.desktop"
[ -f "$entry" ] || fail "no desktop entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Type)" = Application ] || fail "desktop entry type"
program="$(key Exec)"
folder="$(key Path)"
icon="$(key Icon)"
[ "$program" = /usr/bin/update6210 ] || fail "Exec=$program"
[ "$folder" = /usr/share/vxi11-updater/unit-files ] || fail "Path=$folder"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
for size in 16 32 48; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "icon $size"
done
for tool in update6210 update6210-cli vxi11-tool unit6210-sim unit6210-mkimage; do
  [ -x "$root/usr/bin/$tool" ] || fail "$tool not installed"
done

# Started as the desktop starts it: in the entry's folder.
cd "$root$folder"
QT_QPA_PLATFORM=offscreen "$root$program" --check-files >"$work/found.txt" ||
  { cat "$work/found.txt" >&2; fail "the installed program misses files"; }
cat "$work/found.txt"
expected=(M6170ABoot.bin M6210Relr7.bin M6211Blank.bin 404.html 501.html index.html config.html
  confirm.html reboot.html Rly.html 500.html Vantrel-Logo.gif VXI-11_VOruduv_Help.chm)
for name in "${expected[@]}"; do
  # An image's line goes on with what it holds.
  grep -qE "^found   $root$folder/$name(: .*)?\$" "$work/found.txt" || fail "$name not found in $folder"
done
grep -qxF "found   $root/usr/share/vxi11-updater/help/VXI-11update_help.chm" "$work/found.txt" ||
  fail "double-click help not found in the help folder"
[ "$(wc -l <"$work/found.txt")" -eq 14 ] || fail "unexpected number of files"

# Started in another folder, the files of the working folder are missing and named in full.
cd "$work"
if QT_QPA_PLATFORM=offscreen "$root$program" --check-files >"$work/elsewhere.txt"; then
  fail "the check passed without the files"
fi
grep -qxF "missing $work/M6170ABoot.bin" "$work/elsewhere.txt" || fail "missing file not named"
grep -qxF "found   $root/usr/share/vxi11-updater/help/VXI-11update_help.chm" "$work/elsewhere.txt" ||
  fail "the help folder depends on the working folder"
echo "package installs and runs from its desktop entry's folder"
