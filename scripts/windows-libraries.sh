#!/usr/bin/env bash
# Builds the libraries the Windows programs link, from Debian's own source packages, once:
# Qt 6 (qtbase: Core, Gui, Widgets, Test) as DLLs, SQLite as one sqlite3.dll and PostgreSQL's
# client library libpq as libpq.dll (the shop history; without TLS: no OpenSSL), cross-compiled
# with Debian's mingw-w64 (POSIX threads), with Debian's own Qt as the host tools (moc, rcc, uic).
# The result is a folder outside the checkout named by the versions and the options:
#   ${XDG_CACHE_HOME:-~/.cache}/vxi11-updater/win64-qt<version>-sqlite<version>-<options hash>
# reused while it matches (libpq's own options are checked by its mark inside). The last line
# printed is that folder.
#   scripts/windows-libraries.sh            build if missing, print the folder
#   scripts/windows-libraries.sh --folder   print the folder only (built or not)
#   scripts/windows-libraries.sh --built    exit 0 when the folder is complete
# The sources come through apt's source mechanism with a private apt configuration (its own
# deb-src list, made from the machine's deb entries, and its own package lists): the machine's
# apt configuration is not changed. JOBS sets the parallelism (default: every processor).
# Time measured for the first build: 6.5 min at 8 jobs, about 22 min at 2 jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"

cross=x86_64-w64-mingw32
cc="$cross-gcc-posix"
cxx="$cross-g++-posix"
# Qt's version must be the host Qt's: its moc, rcc and uic serve the cross build.
qt_version="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
sqlite_version="$(dpkg-query -W -f='${source:Version}' libsqlite3-dev)"

# Only what the programs use: Core, Gui, Widgets (with the Windows platform plugin and the
# Windows styles) and Test. Debian's tarball lacks wintab.h (tablet events) and, with Direct2D
# off, Qt 6.4's Windows plugin fails to link with DirectWrite 3 on.
qt_options=(
  -release -shared -xplatform win32-g++ -qt-host-path /usr
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-feature-sql -no-feature-network -no-feature-xml
  -no-feature-printsupport -no-feature-concurrent
  -no-feature-tabletevent -no-feature-direct2d -no-feature-directwrite3
)
sqlite_flags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA=1)
# libpq alone: no TLS (Debian has no OpenSSL for mingw), no GSSAPI, no compression.
libpq_options=(--without-readline --without-zlib --without-icu --without-openssl --without-gssapi
  --without-ldap --without-llvm)
libpq_mark="libpq $(printf '%s\n' "${libpq_options[@]}" "$(x86_64-w64-mingw32-gcc-posix --version | head -n1)" |
  sha256sum | cut -c1-10)"

compiler_version="$("$cxx" --version | head -n1)"
hash="$(printf '%s\n' "${qt_options[@]}" "${sqlite_flags[@]}" "$compiler_version" |
  sha256sum | cut -c1-10)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vxi11-updater"
name="win64-qt${qt_version//[^A-Za-z0-9.+-]/_}-sqlite${sqlite_version//[^A-Za-z0-9.+-]/_}-$hash"
folder="$cache/$name"

complete() {
  [ -f "$folder/complete" ] && [ "$(cat "$folder/libpq-complete" 2>/dev/null)" = "$libpq_mark" ]
}

case "${1:-}" in
  --folder)
    echo "$folder"
    exit 0
    ;;
  --built)
    complete
    exit
    ;;
  "") ;;
  *)
    echo "usage: windows-libraries.sh [--folder | --built]" >&2
    exit 2
    ;;
esac

if complete; then
  echo "$folder"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/$name.lock"
if ! flock -n 9; then
  echo "windows-libraries.sh: another build of $name is running; waiting for it" >&2
  flock 9
fi
if complete; then
  echo "$folder"
  exit 0
fi

started=$(date +%s)
work="$folder.work"
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d" \
  "$work/src"
trap 'echo "windows-libraries.sh: the build failed; its files are in $work" >&2' ERR

# A deb-src entry for each of the machine's Debian deb entries, in a list of our own.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]\+\(.*debian.*\)$/deb-src \1/p' "$f"
done >"$work/apt/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # One stanza per paragraph; keep those of a Debian archive that hold deb entries.
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Enabled: *no/ {
         sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' "$f" \
    >"$work/apt/sources.list.d/$(basename "$f")"
done
apt_options=(
  -o "Dir::Etc::sourcelist=$work/apt/sources.list"
  -o "Dir::Etc::sourceparts=$work/apt/sources.list.d"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
  -o "Debug::NoLocking=true"
)
# Downloads as the user running this, not apt's own _apt, which cannot write here.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" -q update

build_qt_and_sqlite() {
echo "Building Qt $qt_version and SQLite $sqlite_version for Windows into $folder"
echo "This is done once; it takes about 7 minutes with 8 jobs, 22 minutes with 2 (here: $jobs)."
rm -rf "$folder"
(cd "$work/src" && apt-get "${apt_options[@]}" -q source "qt6-base=$qt_version" "sqlite3=$sqlite_version")
qt_source="$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)"
sqlite_source="$(find "$work/src" -maxdepth 1 -type d -name 'sqlite3-*' | head -n1)"

# SQLite: the amalgamation from Debian's source, as one DLL with its import library.
mkdir -p "$folder/bin" "$folder/lib" "$folder/include"
(
  cd "$sqlite_source"
  ./configure --disable-tcl >"$work/sqlite-configure.log" 2>&1
  make sqlite3.c >"$work/sqlite-make.log" 2>&1
  "$cc" "${sqlite_flags[@]}" -shared -o "$folder/bin/sqlite3.dll" sqlite3.c \
    -Wl,--out-implib,"$folder/lib/libsqlite3.dll.a"
  cp sqlite3.h sqlite3ext.h "$folder/include/"
  cp LICENSE.md "$folder/sqlite-licence.md" 2>/dev/null || printf '%s\n' \
    "SQLite is in the public domain: https://www.sqlite.org/copyright.html" >"$folder/sqlite-licence.md"
)
echo "SQLite built ($(($(date +%s) - started)) s)"

# The toolchain Qt is built with; qt-cmake of the result loads it again for the programs.
cat >"$folder/mingw-w64-toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $cross-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$cross "$folder")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

mkdir -p "$work/qt-build"
(
  cd "$work/qt-build"
  "$qt_source/configure" -prefix "$folder" "${qt_options[@]}" -- \
    -DCMAKE_TOOLCHAIN_FILE="$folder/mingw-w64-toolchain.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/qt-configure.log" 2>&1 ||
    {
      tail -n 40 "$work/qt-configure.log" >&2
      exit 1
    }
  echo "Qt configured ($(($(date +%s) - started)) s); building with $jobs jobs"
  cmake --build . --parallel "$jobs" >"$work/qt-build.log" 2>&1 || {
    grep -m 20 -B 2 -A 6 'error' "$work/qt-build.log" >&2 || tail -n 40 "$work/qt-build.log" >&2
    exit 1
  }
  cmake --install . >"$work/qt-install.log" 2>&1
)
cp "$qt_source/LICENSES/LGPL-3.0-only.txt" "$folder/qt-licence-LGPL-3.0.txt" 2>/dev/null ||
  cp "$qt_source"/LICENSE.LGPL3 "$folder/qt-licence-LGPL-3.0.txt" 2>/dev/null || true
cp "$qt_source/LICENSES/GPL-3.0-only.txt" "$folder/qt-licence-GPL-3.0.txt" 2>/dev/null || true

printf 'qt6-base %s\nsqlite3 %s\nbuilt in %s s with %s jobs\n' "$qt_version" "$sqlite_version" \
  "$(($(date +%s) - started))" "$jobs" >"$folder/complete"
}

# libpq from Debian's postgresql-15 source: only its client library and what it links.
build_libpq() {
  echo "Building libpq for Windows into $folder (about 2 minutes)"
  (cd "$work/src" && apt-get "${apt_options[@]}" -q source postgresql-15)
  local source
  source="$(find "$work/src" -maxdepth 1 -type d -name 'postgresql-15-*' | head -n1)"
  (
    cd "$source"
    ./configure --host="$cross" CC="$cc" "${libpq_options[@]}" >"$work/libpq-configure.log" 2>&1
    make -j"$jobs" -C src/include >"$work/libpq-make.log" 2>&1
    make -j"$jobs" -C src/interfaces/libpq >>"$work/libpq-make.log" 2>&1
  ) || {
    tail -n 30 "$work/libpq-configure.log" "$work/libpq-make.log" >&2
    exit 1
  }
  mkdir -p "$folder/bin" "$folder/lib" "$folder/include"
  cp "$source/src/interfaces/libpq/libpq.dll" "$folder/bin/"
  cp "$source/src/interfaces/libpq/libpq.a" "$folder/lib/libpq.dll.a"
  cp "$source/src/interfaces/libpq/libpq-fe.h" "$source/src/interfaces/libpq/libpq-events.h" \
    "$source/src/include/postgres_ext.h" "$source/src/include/pg_config_ext.h" \
    "$source/src/include/pg_config.h" "$folder/include/"
  cp "$source/COPYRIGHT" "$folder/libpq-licence.txt"
  echo "$libpq_mark" >"$folder/libpq-complete"
  echo "libpq $(basename "$source") built ($(($(date +%s) - started)) s)"
}

[ -f "$folder/complete" ] || build_qt_and_sqlite
[ "$(cat "$folder/libpq-complete" 2>/dev/null)" = "$libpq_mark" ] || build_libpq
trap - ERR
rm -rf "$work"
echo "Built in $(($(date +%s) - started)) s"
echo "$folder"
