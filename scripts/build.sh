#!/usr/bin/env bash
# Configures and builds the main tree (the "default" preset of CMakePresets.json) into the given
# build folder (default: build/), as a build to install and package: with the update's real
# waits, whatever the preset sets for the tests. Extra arguments go to CMake's configure step;
# BUILD_TYPE sets the build type (default RelWithDebInfo), JOBS the parallelism (default: the
# processors).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
build="${1:-$root/build}"
shift || true
cd "$root"
cmake --preset default -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DUPDATER_TEST_TIME_SCALE=OFF "$@"
cmake --build "$build" --parallel "$jobs"
