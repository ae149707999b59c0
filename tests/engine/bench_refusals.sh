#!/usr/bin/env bash
# zolt-bench refuses, with a message and a non-zero exit, what it would otherwise run or save as
# something else than asked: a seed that overflows, a generator that does not exist, a file
# name longer than the settings hold, and a save to a named pipe (which must not wait for a
# reader).
#
#   tests/engine/bench_refusals.sh BENCH
set -uo pipefail
bench=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkfifo "$work/pipe"
long_name="$work/$(printf 'a%.0s' {1..300}).dat"
failed=0

# refused MESSAGE OPTION...: the options are refused with a message containing MESSAGE.
refused() {
  local message=$1
  shift
  # A save that waits on the pipe is ended after a while: its message then does not match.
  if timeout 120 "$bench" --file "$root/examples/ramp_model.txt" --species Ramp --chunks 1 \
    --work 0.001 "$@" >/dev/null 2>"$work/err"; then
    echo "FAILED  accepted: $*"
    failed=1
  elif ! grep -qF -- "$message" "$work/err"; then
    echo "FAILED  $*: expected a message with '$message', got:"
    cat "$work/err"
    failed=1
  else
    echo "refused $*"
  fi
}

refused "--seed is a whole number" --seed 1200000000000000
refused "--seed is a whole number" --seed -1200000000000000
refused "--seed is a whole number" --seed 12x
refused "--generator is 1 to 14" --generator 99
refused "--generator is 1 to 14" --generator -1
refused "longer than 256 bytes" --save "$long_name"
refused "longer than 256 bytes" --file "$long_name"
refused "Not a regular file but a named pipe" --save "$work/pipe"
if [[ -n $(find "$work" -name 'aaa*') ]]; then
  echo "FAILED  a file was written under a cut name"
  failed=1
fi
exit $failed
