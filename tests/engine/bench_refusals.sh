#!/usr/bin/env bash
# zolt-bench refuses, with a message and a non-zero exit, what it would otherwise run or save as
# something else than asked: a seed that overflows, a generator that does not exist, a file
# name longer than the settings hold, and a save to a named pipe (which must not wait for a
# reader); and what would make a meaningless run that could show as good: no chunk, the
# conditions and mole fractions the run dialog refuses, and a stop time that is no number of
# seconds the clock can count.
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

# refused MESSAGE OPTION...: the options are refused with a message containing MESSAGE and
# exit 2 (exit_code=N refused ...: exit N).
refused() {
  local message=$1
  shift
  # A save that waits on the pipe is ended after a while: its message then does not match.
  if timeout 120 "$bench" --file "$root/examples/ramp_model.txt" --species Ramp --chunks 1 \
    --work 0.001 "$@" >/dev/null 2>"$work/err"; then
    echo "FAILED  accepted: $*"
    failed=1
  elif (($? != ${exit_code:-2})); then
    echo "FAILED  $*: not refused with exit ${exit_code:-2}"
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
exit_code=1 refused "Not a regular file but a named pipe" --save "$work/pipe"
refused "--chunks must be at least 1" --chunks 0
refused "--chunks must be at least 1" --chunks -1
refused "--particles must be at least 1" --particles 0
refused "--particles must be at least 1" --particles -5
refused "--omega must be at least 0" --omega -1e-12
refused "--min-time must be at least 0" --min-time -1
refused "--relaxation must be above 0" --relaxation 0
refused "--temp must be at least 0" --temp -1
refused "--ionization-degree must be at least 0" --ionization-degree -1e-4
refused "--electron-density must be above 0 with an --ionization-degree above 0" \
  --ionization-degree 1e-4 --electron-density 0
refused "--fractions: every mole fraction must be at least 0" --fractions -1
refused "--fractions: every mole fraction must be at least 0" --fractions nan
for seconds in abc nan inf -inf -1 1e300 5s ''; do
  refused "--stop-after is a number of seconds from 0 to 1e9" --stop-after "$seconds"
done
# A negative fraction is refused also when a positive one balances it.
mixture="$root/../shared/data/cross-sections/mixture_Ar_N2_O2_cs_example.txt"
if [[ -f $mixture ]]; then
  if "$bench" --file "$mixture" --species Ar,N2 --fractions -1,2 --chunks 1 --work 0.001 \
    >/dev/null 2>"$work/err"; then
    echo "FAILED  accepted: --fractions -1,2"
    failed=1
  elif ! grep -qF -- "every mole fraction must be at least 0" "$work/err"; then
    echo "FAILED  --fractions -1,2: wrong message:"
    cat "$work/err"
    failed=1
  else
    echo "refused --fractions -1,2"
  fi
fi
# The bounds themselves are taken.
if ! "$bench" --file "$root/examples/ramp_model.txt" --species Ramp --chunks 1 --work 0.001 \
  --particles 1 --omega 0 --min-time 0 --temp 0 --stop-after 0 >/dev/null 2>"$work/err"; then
  echo "FAILED  the smallest values allowed are refused:"
  cat "$work/err"
  failed=1
fi
if [[ -n $(find "$work" -name 'aaa*') ]]; then
  echo "FAILED  a file was written under a cut name"
  failed=1
fi
exit $failed
