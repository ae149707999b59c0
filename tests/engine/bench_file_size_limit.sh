#!/usr/bin/env bash
# zolt-bench saving under a file-size limit (ulimit -f 10): the save fails with "File too
# large", the old file stays byte for byte and nothing is left beside it, where the limit's
# signal (SIGXFSZ) would otherwise kill the program half-way through the write. The program's
# own start-up handles the signal: this script does nothing about it. As the super-user it also
# saves as the user nobody over a file in a folder that refuses nobody new files (the in-place
# write), when nobody can reach zolt-bench.
#
#   tests/engine/bench_file_size_limit.sh BENCH
set -uo pipefail
bench=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
head -c 50000 /dev/urandom >"$work/old.dat"
failed=0

# save_under_limit LABEL FOLDER [RUNNER...]: saves over FOLDER/old.dat under the limit.
save_under_limit() {
  local label=$1 folder=$2
  shift 2
  cp "$work/old.dat" "$folder/old.dat"
  chmod 644 "$folder/old.dat"
  [[ $# -gt 0 ]] && chown nobody "$folder/old.dat"
  "$@" bash -c 'ulimit -f 10; exec "$0" --file "$1" --species Ramp --en 10 --chunks 1 \
    --work 0.01 --save "$2"' "$bench" "$root/examples/ramp_model.txt" "$folder/old.dat" \
    >/dev/null 2>"$work/err"
  local status=$?
  if ((status == 0)); then
    echo "FAILED  $label: saved beyond the limit"
    failed=1
  elif ((status > 128)); then
    echo "FAILED  $label: ended by signal $((status - 128))"
    failed=1
  elif ! grep -qF "File too large" "$work/err"; then
    echo "FAILED  $label: expected 'File too large', got:"
    cat "$work/err"
    failed=1
  elif ! cmp -s "$folder/old.dat" "$work/old.dat"; then
    echo "FAILED  $label: the old file changed"
    failed=1
  elif [[ $(ls -A "$folder") != old.dat ]]; then
    echo "FAILED  $label: left beside the old file: $(ls -A "$folder")"
    failed=1
  else
    echo "ok      $label"
  fi
}

mkdir "$work/folder"
save_under_limit "new file beside the old one" "$work/folder"
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if [[ $(id -u) == 0 ]] && "${nobody[@]}" test -x "$bench" -a -r "$root/examples/ramp_model.txt"; then
  mkdir -m 755 "$work/root_folder"
  save_under_limit "in place, as nobody" "$work/root_folder" "${nobody[@]}"
fi
exit $failed
