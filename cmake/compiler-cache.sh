#!/bin/sh
# The presets' compiler launcher: the compile through ccache where it is installed, else the
# compiler alone. The cache is ccache's own (~/.cache/ccache or $XDG_CACHE_HOME/ccache), outside
# the checkout. Paths under the checkout are hashed relative to it and the build folder is left
# out of the hash, so that sibling trees compiling with the same flags (build/ and build-nogui/)
# share their objects. The CCACHE_* variables, where set, still rule.
#   compiler-cache.sh COMPILER ARGUMENTS...
if command -v ccache >/dev/null 2>&1; then
  # CMake passes this script's absolute path: the checkout is the folder above cmake/.
  : "${CCACHE_BASEDIR:=${0%/cmake/*}}"
  export CCACHE_BASEDIR
  if [ -z "${CCACHE_HASHDIR+set}" ]; then
    export CCACHE_NOHASHDIR=1
  fi
  exec ccache "$@"
fi
exec "$@"
