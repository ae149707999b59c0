#!/usr/bin/env bash
# The engine's time per gas event against that of a baseline commit, measured A/B in one run:
# argon (the shared ISTLisbon_Ar_LXCat.txt, 300 K) at a few E/N, both zolt-bench binaries
# pinned to their own core, run in turns (A B, then B A, ...), the best steady time of each
# over the rounds. Prints the machine's load before and after, the best times and their ratio
# (this tree over the baseline), and requires both binaries to give the same results to the
# last printed digit.
#
#   bench/engine_speed_ab.sh [options]
#     --base COMMIT       baseline commit, built here in Release (default 9cbcde9)
#     --base-bench BIN    take this baseline zolt-bench instead of building one
#     --bench BIN         take this zolt-bench of this tree instead of building one
#     --m32               the 32-bit builds (zolt-bench32; cmake/i386.cmake)
#     --rounds N          rounds (default 5)
#     --chunks N          chunks per run (default 6; the first, with the set-up, is not timed)
#     --en "10 100 1000"  the E/N values [Td]
#     --cores A,B         the cores of the baseline and of this tree (default the last two)
#     --ignore REGEX      printed lines left out of the comparison (results changed on purpose
#                         since the baseline, e.g. '^Temperature - T ')
#
# The builds go to build/ab-release[32] (this tree) and to a temporary folder (the baseline,
# from `git archive`, removed at the end); both use CMAKE_BUILD_PARALLEL_LEVEL jobs (else 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
base=9cbcde9
baseBench=""
bench=""
m32=0
rounds=5
chunks=6
fields="10 100 1000"
cores=""
ignore='^$'
while (($#)); do
  case $1 in
    --base) base=$2; shift 2 ;;
    --base-bench) baseBench=$2; shift 2 ;;
    --bench) bench=$2; shift 2 ;;
    --m32) m32=1; shift ;;
    --rounds) rounds=$2; shift 2 ;;
    --chunks) chunks=$2; shift 2 ;;
    --en) fields=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --ignore) ignore=$2; shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d' >&2; exit 2 ;;
  esac
done
data="$root/../shared/data/cross-sections/ISTLisbon_Ar_LXCat.txt"
[[ -f $data ]] || { echo "engine_speed_ab: $data is missing" >&2; exit 2; }
if [[ -z $cores ]]; then
  n=$(nproc)
  cores="$((n - 2)),$((n - 1))"
fi
coreA=${cores%,*}
coreB=${cores#*,}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
suffix=""
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DZOLT_BUILD_TESTS=OFF -DZOLT_BUILD_GUI=OFF)
if ((m32)); then
  suffix=32
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Release build of zolt-bench from source folder $1 into $2; prints the binary's path.
build_bench() {
  local extra=()
  ((m32)) && extra=(-DCMAKE_TOOLCHAIN_FILE="$1/cmake/i386.cmake")
  cmake -S "$1" -B "$2" "${configure[@]}" "${extra[@]}" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
  cmake --build "$2" -j "$jobs" --target zolt-bench >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
  echo "$2/bench/zolt-bench$suffix"
}

if [[ -z $baseBench ]]; then
  echo "building the baseline $base ..."
  mkdir -p "$work/base-src"
  git -C "$root" archive "$base" | tar -x -C "$work/base-src"
  baseBench=$(build_bench "$work/base-src" "$work/base-build")
fi
if [[ -z $bench ]]; then
  echo "building this tree ..."
  bench=$(build_bench "$root" "$root/build/ab-release$suffix")
fi

# What a run prints beyond the baseline's lines (this tree's extra detail) and its timings.
timings='^(seconds|ns_per_event|chunk_ms_mean|chunk_ms_max|steady_ns_per_event|save_seconds) ='
extra='^(inverse C|energy loss |edf_digest|vdf_digest)'

run() { # binary core E/N output
  taskset -c "$2" "$1" --file "$data" --species Ar --temp 300 --en "$3" --chunks "$chunks" \
    --digits 17 >"$4"
}
steady() { awk '/^steady_ns_per_event =/ {print $3}' "$1"; }
best() { # keeps the smaller of the stored best and a new time
  awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'
}

echo "load before: $(uptime)"
declare -A bestA bestB
same=1
for ((r = 1; r <= rounds; r++)); do
  for en in $fields; do
    if ((r % 2)); then
      run "$baseBench" "$coreA" "$en" "$work/a"
      run "$bench" "$coreB" "$en" "$work/b"
    else
      run "$bench" "$coreB" "$en" "$work/b"
      run "$baseBench" "$coreA" "$en" "$work/a"
    fi
    bestA[$en]=$(best "${bestA[$en]:-}" "$(steady "$work/a")")
    bestB[$en]=$(best "${bestB[$en]:-}" "$(steady "$work/b")")
    compared() { grep -Ev "$timings|$extra|$ignore" "$1"; }
    if ! cmp -s <(compared "$work/a") <(compared "$work/b"); then
      echo "DIFFERENT RESULTS at $en Td (round $r):"
      diff <(compared "$work/a") <(compared "$work/b") | head -6 || true
      same=0
    fi
  done
  echo "round $r of $rounds done"
done
echo "load after:  $(uptime)"
echo "zolt-bench$suffix, argon 300 K, $chunks chunks, best of $rounds rounds (ns per gas event):"
printf "%8s %12s %12s %8s\n" "E/N (Td)" "baseline" "this tree" "ratio"
for en in $fields; do
  awk -v e="$en" -v a="${bestA[$en]}" -v b="${bestB[$en]}" \
    'BEGIN { printf "%8s %12.2f %12.2f %8.3f\n", e, a, b, b / a }'
done
if ((same)); then
  echo "results: identical in every run$([[ $ignore != '^$' ]] && echo ", but for lines matching $ignore")"
else
  echo "results: DIFFERENT (see above)"
  exit 1
fi
