#!/usr/bin/env bash
# A headless run started from a desktop session never connects to its display: the X server going away in the
# middle of the show does not end it (the X library ends a process whose display connection breaks). And a run
# that would show the setup dialog on a display that no longer answers plays headless instead of waiting for ever
# on a dialog nobody sees.
set -u
vexa="$1"
show="$2"
source "$(dirname "$0")/xvfb_session.sh"

fail() { echo "FAIL: $*"; exit 1; }

cp -r "$show" "$work/show"
rm -f "$work/show/Log.txt" # a log left from an earlier run would say the show had started
cd "$work"
"$vexa" show --headless --mode 64x48 --end 4 >out.txt 2>&1 &
pid=$!
for _ in $(seq $((300 * patience))); do
  grep -q "^Monitor: " show/Log.txt 2>/dev/null && break
  sleep 0.1
done
grep -q "^Monitor: " show/Log.txt 2>/dev/null || fail "the show did not start"
kill "$xvfb"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the player exited with status $status: $(cat out.txt)"
grep -q "^vexa: 0 errors, 0 warnings" out.txt || fail "no clean summary: $(cat out.txt)"

timeout $((60 * patience)) "$vexa" show --frames 3 >gone.txt 2>&1
status=$?
[ "$status" -eq 0 ] || fail "with the display gone the player exited with status $status: $(cat gone.txt)"
grep -q "no display, playing headless" gone.txt || fail "with the display gone the player did not play headless: $(cat gone.txt)"
echo "PASS"
