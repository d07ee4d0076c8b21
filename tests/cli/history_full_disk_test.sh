#!/usr/bin/env bash
# A full disk while recording: every write of the history's database is made
# to fail in turn (strace's fault injection, ENOSPC at the n-th pwrite). A
# run either records its measurement, or says that the disk is full, exits 3
# and leaves the history as it was (no record, no kept image); the database
# passes SQLite's integrity check after each.
#
#   history_full_disk_test.sh VQX
set -uo pipefail
vqx="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home"
cp "$(dirname "$0")/../../data/demo/VELDRAQX.INI" "$home/"
db="$home/VELDRAQXHISTORY.sqlite"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
count() { sqlite3 "$db" "SELECT count(*) FROM measurements"; }
images() { find "$home/History" -type f 2>/dev/null | wc -l; }

"$vqx" scan --simulate --home "$home" --record --seed 1 >/dev/null || { echo "cannot scan"; exit 1; }
writes=$(strace -f -e trace=pwrite64 "$vqx" scan --simulate --home "$home" --record --seed 2 2>&1 >/dev/null | grep -c pwrite64)
[ "$writes" -gt 0 ] || { echo "no writes seen"; exit 1; }
full=0
recorded=0
for ((n = 1; n <= writes; n++)); do
  before=$(count)
  imagesBefore=$(images)
  strace -f -o /dev/null -e trace=pwrite64 -e inject=pwrite64:error=ENOSPC:when=$n \
    "$vqx" scan --simulate --home "$home" --record --seed $((n + 2)) >/dev/null 2>"$work/err"
  status=$?
  case $status in
    0) recorded=$((recorded + 1))
       [ "$(count)" = $((before + 1)) ] || fail "write $n: reported recorded, but $(count) records after $before" ;;
    3) full=$((full + 1))
       grep -q "the disk is full" "$work/err" || fail "write $n: not said: $(cat "$work/err")"
       [ "$(count)" = "$before" ] || fail "write $n: $(count) records after $before, yet not recorded"
       [ "$(images)" = "$imagesBefore" ] || fail "write $n: an image kept without its record" ;;
    *) fail "write $n: exit $status: $(cat "$work/err")" ;;
  esac
  integrity=$(sqlite3 "$db" "PRAGMA integrity_check")
  [ "$integrity" = ok ] || fail "write $n: integrity check: $integrity"
done
[ "$full" -gt 0 ] || fail "no write failure was seen"
echo "$writes writes of one record; full disk at each: $full said and nothing recorded, $recorded recorded (the failed write came after the commit)"
exit $((failures > 0))
