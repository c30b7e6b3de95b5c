#!/usr/bin/env bash
# Makes the Debian package from a built tree and checks it as Debian would: lintian finds no
# error; the version, maintainer and dependencies; stripped programs; the copyright file, the
# changelog, a manual page for each program and the shell completion. Then unpacks it into a
# scratch root with dpkg -x and starts the installed program from the folder its desktop entry
# names: it must find its image files, web pages and both help files there. Started elsewhere
# it must find the installed ones, and with another folder named it must name what is missing.
#   package_test.sh BUILD_FOLDER VERSION
set -euo pipefail
build="$1"
version="$2"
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
dpkg-deb --field "$deb" Package Version Maintainer Installed-Size Depends Recommends

# lintian: every tag is shown; an error fails the package.
lintian --fail-on error --info --display-level ">=pedantic" "$deb" || fail "lintian found errors"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Version)" = "$version-1" ] || fail "Version $(field Version), not $version-1"
field Maintainer | grep -Eq '^[^<@]+ <[^@ ]+@[^@ ]+\.[a-z]+>$' || fail "Maintainer $(field Maintainer)"
field Maintainer | grep -q '@localhost' && fail "Maintainer on localhost"
# The window's libraries (Qt's X11 platform plugin comes with libqt6gui6), the font it is laid
# out for, the journal's SQLite and the shop history's PostgreSQL client library.
for wanted in libqt6widgets6 libqt6gui6 fonts-liberation libsqlite3-0 libpq5; do
  field Depends | grep -q "$wanted" || fail "no dependency on $wanted"
done

root="$work/root"
dpkg -x "$deb" "$root"
doc="$root/usr/share/doc/vxi11-updater"
[ -f "$doc/copyright" ] || fail "no copyright file"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright" || fail "the copyright file is not machine-readable"
zcat "$doc/changelog.Debian.gz" | head -1 | grep -q "^vxi11-updater ($version-1) " ||
  fail "the changelog's newest entry is not $version-1"
for tool in update6210 update6210-cli vxi11-tool unit6210-sim unit6210-mkimage; do
  program="$root/usr/bin/$tool"
  [ -x "$program" ] || fail "$tool not installed"
  readelf -S "$program" | grep -Eq '\.(debug_info|symtab) ' && fail "$tool is not stripped"
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)" = "$tool $version" ] ||
    fail "$tool --version is not $version"
  page="$root/usr/share/man/man1/$tool.1.gz"
  [ -f "$page" ] || fail "no manual page for $tool"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q "^NAME" || fail "man -l $page"
done
[ -f "$root/usr/share/bash-completion/completions/update6210-cli" ] || fail "no bash completion"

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

# Started in another folder (a technician's home folder), the window and the command line find
# the installed unit files, say which folder they took, and find every image there.
mkdir "$work/home"
cd "$work/home"
QT_QPA_PLATFORM=offscreen "$root$program" --check-files >"$work/elsewhere.txt" \
  2>"$work/elsewhere.err" || { cat "$work/elsewhere.txt" >&2; fail "not found from elsewhere"; }
grep -qF "the unit files come from $root$folder" "$work/elsewhere.err" ||
  fail "the folder taken is not named: $(cat "$work/elsewhere.err")"
"$root/usr/bin/update6210-cli" --check-files >"$work/cli.txt" 2>"$work/cli.err" ||
  { cat "$work/cli.txt" >&2; fail "update6210-cli --check-files from the home folder"; }
for name in "${expected[@]:0:12}"; do
  grep -qE "^found   $root$folder/$name(: .*)?\$" "$work/cli.txt" || fail "cli: $name not found"
  grep -qE "^found   $root$folder/$name(: .*)?\$" "$work/elsewhere.txt" || fail "$name not found"
done
grep -qF "the unit files come from $root$folder" "$work/cli.err" || fail "cli: folder not named"
grep -qxF "found   $root/usr/share/vxi11-updater/help/VXI-11update_help.chm" "$work/elsewhere.txt" ||
  fail "the help folder depends on the working folder"
# A folder named with --files is taken as it stands: there the files are missing, named in full.
if "$root/usr/bin/update6210-cli" --check-files --files "$work/home" >"$work/named.txt"; then
  fail "the check passed without the files"
fi
grep -qxF "missing $work/home/M6170ABoot.bin" "$work/named.txt" || fail "missing file not named"

# The host of the maker's interface library, where the installed programs look for it: a library
# without one export is refused by it, naming the export (under 32-bit wine, in a prefix of the
# test's own; skipped where the build has no host or no wine).
standin="$build/dllhost-i686/stand-in-without-reboot/VXI-11.dll"
if [ -f "$standin" ] && command -v wine >/dev/null; then
  [ -f "$root/usr/lib/vxi11-updater/vxi11-dll-host.exe" ] || fail "no interface library host"
  if XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" env -u UPDATER_DLL_HOST \
    "$root/usr/bin/update6210-cli" identify 192.168.0.254 --interface-library "$standin" \
    </dev/null >"$work/host.txt" 2>&1; then
    fail "a library without an export was taken"
  fi
  grep -qF "has no export _reboot@0" "$work/host.txt" ||
    { cat "$work/host.txt" >&2; fail "the installed host was not found or did not refuse"; }
  WINEPREFIX="$work/cache/vxi11-updater/wine-prefix" wineserver --wait
fi
echo "package installs and runs from its desktop entry's folder"
