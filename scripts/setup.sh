#!/usr/bin/env bash
# Installs the Debian packages that are missing (apt-get, as root or through sudo).
#   setup.sh run   only what building and running the window needs (scripts/run.sh)
#   setup.sh       everything: the window, and the tests, benchmarks, fuzz targets, the Windows
#                  build, the help's pictures and the package (scripts/test.sh)
set -euo pipefail

# Building the window, its help and the unit's files, and running it.
run_packages=(
  g++ cmake ninja-build
  qt6-base-dev qt6-base-dev-tools libgl-dev zlib1g-dev
  libsqlite3-dev libpq-dev # the update journal: SQLite, and libpq for the shop's copy
  fp-utils         # chmcmd compiles the help files
  fonts-liberation # the font the window is laid out for
)
# Running the window without a display: under a virtual X server.
headless_packages=(xvfb xauth)
# The rest.
test_packages=(
  build-essential pkg-config
  ccache # the compiler cache that the presets' builds use where it is installed
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql # a PostgreSQL server for the tests of the shop's history
  clang libclang-rt-14-dev
  x11-utils imagemagick xdotool
  lxi-tools liblxi-dev python3-pyvisa-py
  iproute2 util-linux time
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64
  tcl          # SQLite's amalgamation for Windows is made with tclsh (windows-libraries.sh)
  nsis openbox # the Windows installer; the window manager of the Windows window's test
  # The 32-bit host of the maker's interface library and our stand-in, built and run under
  # 32-bit wine (the i386 architecture is added for wine32 first).
  g++-mingw-w64-i686-posix wine32:i386
  libchm-bin xchm python3
  # The window seen through AT-SPI, as a screen reader sees it, on a D-Bus session of its own.
  python3-gi gir1.2-atspi-2.0 at-spi2-core dbus
  dpkg-dev desktop-file-utils lintian scdoc man-db bash-completion
)

case "${1:-all}" in
  run)
    packages=("${run_packages[@]}")
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      packages+=("${headless_packages[@]}")
    fi
    ;;
  all) packages=("${run_packages[@]}" "${headless_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: setup.sh [run]" >&2
    exit 2
    ;;
esac

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# wine32:i386 needs the i386 architecture.
add_i386=false
for p in "${packages[@]}"; do
  case "$p" in *:i386) add_i386=true ;; esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if $add_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
