#!/bin/bash
# Profiles zolt-bench on one case and prints the top entries per gas event.
#
#   bench/profile.sh [callgrind|perf] BENCH [zolt-bench options...]
#
# callgrind (default): instructions per gas event by function, deterministic, about 50 times
# slower than a normal run, so give it two chunks (the first, with the set-up and the early
# relaxation, is left out of the profile). perf: sampled time shares of the whole run.
# Build BENCH from a Release tree with -g added (CMAKE_CXX_FLAGS=-g) for line numbers;
# -g does not change the generated code.
#
# Example:
#   bench/profile.sh callgrind build/rel/bench/zolt-bench \
#     --file ../shared/data/cross-sections/ISTLisbon_Ar_LXCat.txt --species Ar \
#     --en 100 --temp 300 --particles 400 --chunks 2
set -euo pipefail

tool=callgrind
if [[ "${1:-}" == callgrind || "${1:-}" == perf ]]; then
  tool=$1
  shift
fi
if [[ $# -lt 1 || ! -x "$1" ]]; then
  echo "usage: $0 [callgrind|perf] BENCH [zolt-bench options...]" >&2
  exit 2
fi
bench=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $tool == callgrind ]]; then
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/cg.out" "$bench" "$@" \
    >"$work/stdout" 2>"$work/stderr"
  # With more than one chunk zolt-bench restarts the profile after the first chunk (the
  # set-up and the early relaxation), so the figures are per steady gas event.
  events=$(awk '/^steady_gas_events =/ && $3 > 0 {print $3}' "$work/stdout")
  if [[ -z $events ]]; then
    events=$(awk '/^gas_events =/ {print $3}' "$work/stdout")
  fi
  echo "gas events profiled: $events"
  echo "instructions per gas event, by function:"
  callgrind_annotate --auto=no "$work/cg.out" 2>/dev/null |
    grep -E '^ *[0-9,]+ \(' | head -25 |
    awk -v ev="$events" '{ n = $1; gsub(",", "", n); $1 = ""; $2 = "";
                           printf "%9.1f %s\n", n / ev, substr($0, 1, 110) }'
else
  perf record -q -o "$work/perf.data" "$bench" "$@" >"$work/stdout" 2>"$work/stderr"
  grep -E '^(gas_events|steady_ns_per_event|chunk_ms_max) =' "$work/stdout"
  perf report -i "$work/perf.data" --no-children --stdio 2>/dev/null |
    grep -v '^#' | grep -v '^$' | head -25
fi
