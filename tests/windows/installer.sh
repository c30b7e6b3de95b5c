#!/bin/sh
# The Windows installer under wine, in a wine prefix of the test's own: a silent install for the
# current user, the installed window's --version and --check-files (started in the unit files'
# folder, as the Start-menu entry starts it), the Start-menu entry itself, then a silent
# uninstall that must leave no file and no folder behind. The zip must hold the same files as
# the installation.
# usage: installer.sh SETUP_EXE ZIP VERSION WORK_FOLDER
set -u
setup="$1"
zip="$2"
version="$3"
work="$4"
wine="${WINE64:-/usr/lib/wine/wine64}"
[ -f "$setup" ] || { echo "FAIL: no $setup: build the target windows-package"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
finish() { /usr/lib/wine/wineserver -k 2>/dev/null; }
trap finish EXIT
failed=0
check() {  # what command...
  what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}
"$wine" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver --wait

target="$WINEPREFIX/drive_c/updater"
check "a silent install" "$wine" "$setup" /S '/D=C:\updater'
/usr/lib/wine/wineserver --wait
check "the window installed" test -f "$target/update6210.exe"

# Every DLL a program or DLL imports is Windows' own or installed beside it (wine has more DLLs
# of its own than Windows, zlib1.dll among them, so running proves less).
system_dlls=" $(echo advapi32 authz comctl32 gdi32 iphlpapi kernel32 mpr netapi32 shell32 secur32 \
  user32 userenv uxtheme version winmm ws2_32 d3d9 d3d11 dwmapi dxgi msvcrt ole32 oleaut32 imm32 \
  comdlg32 setupapi shcore shlwapi wtsapi32 crypt32 bcrypt dnsapi rpcrt4) "
missing=
for file in $(cd "$target" && find . -name '*.exe' -o -name '*.dll'); do
  for dll in $(x86_64-w64-mingw32-objdump -p "$target/$file" | awk '/DLL Name:/ { print $3 }'); do
    name="$(echo "$dll" | tr 'A-Z' 'a-z')"
    case "$name" in api-ms-win-*) continue ;; esac
    case "$system_dlls" in *" ${name%.dll} "*) continue ;; esac
    [ -n "$(find "$target" -maxdepth 1 -iname "$dll")" ] || missing="$missing $file:$dll"
  done
done
check "every DLL imported is Windows' own or installed (missing:${missing:- none})" test -z "$missing"

shown="$(cd "$target/unit-files" && "$wine" ../update6210.exe --version 2>&1 | tr -d '\r')"
check "--version says update6210 $version (\"$shown\")" test "$shown" = "update6210 $version"
(cd "$target/unit-files" && "$wine" ../update6210.exe --check-files >"$work/check.txt" 2>&1)
code=$?
tr -d '\r' <"$work/check.txt"
check "--check-files finds every file" test "$code" -eq 0
link="$(find "$WINEPREFIX/drive_c/users" -name '6210 firmware updater.lnk' | head -n 1)"
check "a Start-menu entry" test -n "$link"
check "the entry starts the window in the unit files' folder" \
  sh -c 'strings -e l "$1" | grep -q "unit-files"' sh "$link"

# The zip holds what the installer installed, besides the uninstaller.
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
(cd "$work/zip"/* && find . -type f | sort) >"$work/zip-files.txt"
(cd "$target" && find . -type f ! -name uninstall.exe | sort) >"$work/installed-files.txt"
check "the zip and the installation hold the same files" \
  cmp -s "$work/zip-files.txt" "$work/installed-files.txt"

check "a silent uninstall" "$wine" "$target/uninstall.exe" /S
/usr/lib/wine/wineserver --wait
# The uninstaller copies itself away and returns at once: its copy finishes the work.
for _ in $(seq 50); do [ -e "$target" ] || break; sleep 0.2; done
if [ -e "$target" ]; then
  echo "FAIL: left behind:"
  find "$target"
  failed=1
else
  echo "ok: nothing left of the installation"
fi
link="$(find "$WINEPREFIX/drive_c/users" -name '6210 firmware updater*' | head -n 1)"
check "no Start-menu entry left" test -z "$link"
exit "$failed"
