#!/usr/bin/env bash
# The bash completion of update6210-cli, run as bash runs it on Tab: commands, options, the
# values an option takes, the unit's address, and nothing where the user types a value.
#   completion_test.sh COMPLETION_FILE UPDATE6210_CLI
set -uo pipefail
completion="$1"
program="$2"
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$completion"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/unit-files"
touch "$work/report.json"
cd "$work"

# The candidates for the last word of the line, sorted, on one line.
candidates() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _update6210_cli "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}

failures=0
check() {
  local expected="$1"
  shift
  local got
  got="$(candidates "$@")"
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$*': '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
}

check "find history identify update" ""
check "update" up
check "192.168.0.254" update ""
check "192.168.0.254" --yes identify 19
check "" update 192.168.0.254 ""
check "--web-pages" --we
check "--sim-locked" --sim-lo
check "no yes" update 192.168.0.254 --web-pages ""
check "find history identify update" --json report.json ""
check "--csv" history --cs
check "--serial" history --json --se
check "" --sim-user-idn ""
check "unit-files" --files ""
check "report.json unit-files" --json ""

[ "$failures" -eq 0 ] || exit 1
echo "the completion offers commands, options, values and the address"
