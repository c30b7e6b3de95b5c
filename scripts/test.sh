#!/usr/bin/env bash
# Builds and tests in named stages; with none named, all of them in turn: the main tree with
# every test, the Qt-free parts alone, the Qt-free parts built for Windows and tested under
# wine, the Windows programs against the Linux ones, the unit tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, a short run of each fuzz target, and the build with CMake's
# default generator. The main tree's tests can also run by group (unit, e2e, ...).
#   scripts/test.sh [STAGE...]     scripts/test.sh --list shows the stages
# JOBS sets the parallelism (default: the number of processors). Each tree is a preset of
# CMakePresets.json, built once a run by the first stage that needs it; the compiler runs
# through ccache where it is installed. At the end, a table of each stage's wall time, also
# written to build/test-stage-times.txt.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
# Also for the builds and test runs that tests start themselves.
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs" CTEST_PARALLEL_LEVEL="$jobs"
cd "$root"

all_stages=(main nogui windows windows-interop windows-window windows-package sanitize fuzz make)
# The main tree's test presets by label; these stages run alone only.
label_stages=(unit e2e cli cuts shop interop help install dllhost)
declare -A about=(
  [main]="the main tree: build, and every test"
  [nogui]="the Qt-free parts alone"
  [windows]="every program for Windows (mingw-w64, Qt for Windows from Debian's sources), tested under wine"
  [windows-interop]="Windows programs under wine with Linux peers, the command line updating the Linux unit"
  [windows-window]="the Windows window under wine in a virtual X server, through a whole simulated update"
  [windows-package]="the Windows zip and installer, the installer tried under wine"
  [sanitize]="unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  [fuzz]="fuzz targets, briefly"
  [make]="the build with CMake's default generator (Unix Makefiles), and the package from it"
  [unit]="the main tree's unit tests"
  [e2e]="the main tree's end-to-end tests"
  [cli]="the main tree's command line process tests"
  [cuts]="the main tree's cut update tests"
  [shop]="the main tree's shop history tests"
  [interop]="the main tree's tests with independent VXI-11 clients"
  [help]="the main tree's help file tests"
  [install]="the main tree's installation tests (the package is checked in stage make)"
  [dllhost]="the maker's interface library through its 32-bit host, with our stand-in (wine)"
)

list_stages() {
  local stage
  for stage in "${all_stages[@]}" "${label_stages[@]}"; do
    printf '  %-16s %s\n' "$stage" "${about[$stage]}"
  done
}

stages=("$@")
if [ ${#stages[@]} -eq 0 ]; then
  stages=("${all_stages[@]}")
fi
for stage in "${stages[@]}"; do
  case "$stage" in
    -h | --help | --list)
      echo "usage: scripts/test.sh [STAGE...]   (none: ${all_stages[*]})"
      list_stages
      exit 0
      ;;
  esac
  if [ -z "${about[$stage]+set}" ]; then
    echo "scripts/test.sh: no stage \"$stage\"; the stages are:" >&2
    list_stages >&2
    exit 2
  fi
done

built="$(mktemp -d)"
trap 'rm -rf "$built"' EXIT

# Qt, SQLite and libpq for Windows are built once into the user's cache
# (scripts/windows-libraries.sh); the first time, that build starts now, beside the stages before
# the Windows ones, and the Windows build waits for it.
windows_libraries_pid=
windows_libraries_log="$built/windows-libraries.log"
budget="under 45 minutes on 2 cores"
if [[ " ${stages[*]} " == *" windows"* ]] && ! bash "$root/scripts/windows-libraries.sh" --built; then
  budget="under 85 minutes on 2 cores: Qt for Windows is built first, once (about 22 minutes on 2 cores, 7 on 8)"
  bash "$root/scripts/setup.sh"
  bash "$root/scripts/windows-libraries.sh" >"$windows_libraries_log" 2>&1 &
  windows_libraries_pid=$!
fi
echo "== the test command takes $budget (here: $(nproc) processors, JOBS=$jobs)"

windows_libraries() {
  [ -n "$windows_libraries_pid" ] || return 0
  echo "== waiting for the build of Qt for Windows (log: $windows_libraries_log)"
  if ! wait "$windows_libraries_pid"; then
    cat "$windows_libraries_log" >&2
    return 1
  fi
  tail -n 2 "$windows_libraries_log"
  windows_libraries_pid=
}

# Configures and builds the tree of a preset, once a run.
tree() {
  local preset="$1"
  [ -e "$built/$preset" ] && return 0
  cmake --preset "$preset"
  cmake --build --preset "$preset" --parallel "$jobs"
  touch "$built/$preset"
}

tests() {
  ctest --preset "$@" --parallel "$jobs"
}

# One stage, under set -e (never in a condition, where bash would ignore it).
run_stage() {
  case "$1" in
    main)
      tree default
      tests default
      ;;
    nogui)
      tree nogui
      tests nogui
      ;;
    windows)
      tree windows
      tests windows
      ;;
    windows-interop)
      tree nogui
      tree windows
      tests windows-interop
      ;;
    windows-window)
      tree windows
      cmake --build "$root/build-win" --target windows-package
      tests windows-window
      ;;
    windows-package)
      tree windows
      cmake --build "$root/build-win" --target windows-package
      tests windows-package
      ;;
    sanitize)
      tree sanitize
      tests sanitize
      ;;
    fuzz)
      tree fuzz
      bash "$root/fuzz/smoke.sh" "$root/build-fuzz" 20
      ;;
    make)
      # The tree as a plain "cmake -S . -B b" makes it, with the update's real waits: the one the
      # package is made from and checked in.
      tree make
      tests make-install
      ;;
    dllhost)
      # The 32-bit tree on its own too, as the Windows package takes it.
      tree dllhost
      tree default
      tests dllhost
      ;;
    *)
      tree default
      tests "$1"
      ;;
  esac
}

# The compiler cache's hits and misses so far, where ccache is installed.
cache_counts() {
  command -v ccache >/dev/null || return 0
  ccache --print-stats | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses = $2 }
    END { print hits + 0, misses + 0 }'
}

microseconds() { echo "${EPOCHREALTIME/./}"; }

rows=()
record() {
  local stage="$1" started="$2" result="$3" cache_before="$4" cache_after
  local elapsed=$(($(microseconds) - started))
  local cache="-" hits_before misses_before hits_after misses_after
  cache_after="$(cache_counts)"
  if [ -n "$cache_before" ] && [ -n "$cache_after" ]; then
    read -r hits_before misses_before <<<"$cache_before"
    read -r hits_after misses_after <<<"$cache_after"
    cache="$((hits_after - hits_before)) hit, $((misses_after - misses_before)) compiled"
  fi
  rows+=("$(printf '%-16s %7d.%d s %4d:%02d  %-7s %s' "$stage" $((elapsed / 1000000)) \
    $((elapsed / 100000 % 10)) $((elapsed / 60000000)) $((elapsed / 1000000 % 60)) \
    "$result" "$cache")")
}

print_table() {
  local total=$(($(microseconds) - run_started))
  {
    echo "== wall time per stage (JOBS=$jobs, $(date '+%Y-%m-%d %H:%M'))"
    printf '%-16s %9s %7s  %-7s %s\n' stage seconds m:ss result "compiler cache"
    printf '%s\n' "${rows[@]}"
    printf '%-16s %7d.%d s %4d:%02d\n' total $((total / 1000000)) $((total / 100000 % 10)) \
      $((total / 60000000)) $((total / 1000000 % 60))
  } | tee "$root/build/test-stage-times.txt"
}

run_started="$(microseconds)"
mkdir -p "$root/build"
status=0
for stage in setup "${stages[@]}"; do
  started="$(microseconds)"
  cache_before="$(cache_counts)"
  if [ "$stage" = setup ]; then
    echo "== setup: the Debian packages"
  else
    echo "== $stage: ${about[$stage]}"
  fi
  # The Windows stages wait for the libraries' build, from this shell, which started it.
  if [[ "$stage" == windows* ]] && ! windows_libraries; then
    status=1
    record "$stage" "$started" FAILED "$cache_before"
    break
  fi
  # A stage stops at its first failing command; the run stops at the first failing stage.
  set +e
  (
    set -e
    if [ "$stage" = setup ]; then bash "$root/scripts/setup.sh"; else run_stage "$stage"; fi
  )
  status=$?
  set -e
  if [ "$status" -eq 0 ]; then
    record "$stage" "$started" ok "$cache_before"
  else
    record "$stage" "$started" FAILED "$cache_before"
    break
  fi
done
print_table
exit "$status"
