#!/usr/bin/env bash
# Seeded engine runs against their recorded results, to the last bit: every value zolt-bench
# prints with --digits 17 (quantities and standard errors, rate, inverse rate and energy-loss
# coefficients, digests of the EDF and VDF tables, status, event count), the timings left out.
#
#   tests/engine/recorded_results.sh BENCH CASE...            compare (exit 77: skipped)
#   tests/engine/recorded_results.sh --record BENCH CASE...   write the results of BENCH
#
# A case is a file tests/engine/recorded/NAME.out: comment lines first, among them
#   # options: the zolt-bench options (@REPO@ the repository, @DATA@ the shared data folder)
#   # changes with: what the case depends on that may be mended on purpose (re-record then)
# and then the recorded output. A case on @DATA@ is skipped when that folder is missing.
set -euo pipefail
record=0
if [[ ${1:-} == --record ]]; then
  record=1
  shift
fi
if [[ $# -lt 2 || ! -x $1 ]]; then
  echo "usage: $0 [--record] BENCH CASE..." >&2
  exit 2
fi
bench=$1
shift
root="$(cd "$(dirname "$0")/../.." && pwd)"
data="$root/../shared/data"
timings='^(seconds|ns_per_event|chunk_ms_mean|chunk_ms_max|steady_ns_per_event|save_seconds) ='

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
skipped=0
for case in "$@"; do
  name="$(basename "$case" .out)"
  options="$(sed -n 's/^# options: //p' "$case")"
  if [[ -z $options ]]; then
    echo "FAILED  $name: no '# options:' line" >&2
    failed=$((failed + 1))
    continue
  fi
  if [[ $options == *@DATA@* && ! -d $data ]]; then
    echo "skipped $name: $data is missing"
    skipped=$((skipped + 1))
    continue
  fi
  read -r -a args <<<"$options"
  args=("${args[@]//@DATA@/$data}")
  args=("${args[@]//@REPO@/$root}")
  if ! "$bench" "${args[@]}" --digits 17 >"$work/raw" 2>"$work/err"; then
    echo "FAILED  $name: zolt-bench did not run" >&2
    cat "$work/err" >&2
    failed=$((failed + 1))
    continue
  fi
  grep -Ev "$timings" "$work/raw" >"$work/got" || true
  if ((record)); then
    { grep '^#' "$case"; cat "$work/got"; } >"$work/new"
    mv "$work/new" "$case"
    echo "recorded $name"
  elif ! grep -v '^#' "$case" | cmp -s - "$work/got"; then
    echo "FAILED  $name: the results differ from the recorded ones (< recorded, > now)"
    grep -v '^#' "$case" | diff - "$work/got" | head -20 || true
    failed=$((failed + 1))
  else
    echo "same    $name"
  fi
done
((failed == 0)) || exit 1
# A single case that could not run is reported to CTest as skipped.
(($# == 1 && skipped == 1)) && exit 77
exit 0
