#!/usr/bin/env bash
# Resident memory of an idle program start: starts the program headless, waits, prints the
# VmRSS line of /proc/<pid>/status and ends the program. A measuring tool, not a test.
#
#   bench/idle_memory.sh [binary]        (default: build/release/app/zolt)
#   IDLE_WAIT=5 bench/idle_memory.sh     (seconds to wait before reading, default 2)
#
# The large run and result tables are static and zero, so an idle start should stay far below
# their combined size.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${1:-$repo/build/release/app/zolt}"
wait_s="${IDLE_WAIT:-2}"

if [[ ! -x "$binary" ]]; then
  echo "idle_memory: no executable at $binary (build it first or give its path)" >&2
  exit 1
fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

# A scratch working directory, so the settings file the program creates stays out of the repo.
work="$(mktemp -d)"
pid=""
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cd "$work"
QT_QPA_PLATFORM=offscreen "$binary" </dev/null >/dev/null 2>&1 &
pid=$!
sleep "$wait_s"

if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle_memory: $binary ended before the measurement" >&2
  exit 1
fi
rss="$(grep '^VmRSS:' "/proc/$pid/status")"
echo "$(basename "$binary") idle after ${wait_s} s: $rss"
