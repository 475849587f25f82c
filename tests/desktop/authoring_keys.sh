#!/usr/bin/env bash
# Plays the part of a show author at a desktop: pauses a windowed show with Space, seeks with Left/Right (and
# Shift) and Home, sets and clears a loop with L, and quits with Escape; the log lines say where the clock stood.
set -u
vexa="$1"
source "$(dirname "$0")/xvfb_session.sh"

fail() { echo "FAIL: $*"; echo "--- log:"; cat "$work/out.txt"; exit 1; }

mkdir -p "$work/Layouts"
echo '<layer><effect fxclass="FXColor"/></layer>' >"$work/Layouts/white.xml"
printf 'CInit(600, 0, 1)\nCAddEvent(0, 0, CLoadFX("white.xml"), 0)\n' >"$work/demo.lua"

cd "$work"
"$vexa" --window --mode 320x240 >out.txt 2>&1 &
pid=$!
id=""
for _ in $(seq $((50 * patience))); do
  id=$(xdotool search --onlyvisible --name '.*' 2>/dev/null | while read -r w; do
    xdotool getwindowgeometry "$w" | grep -q "Geometry: 320x240" && echo "$w"; done | head -n 1)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no 320x240 window"

press() { xdotool key --window "$id" "$1"; sleep 0.4; }
# The time in the last log line that starts with $1.
last_time() { grep "^$1" out.txt | tail -n 1 | sed 's/.* \([0-9.]*\)$/\1/'; }
# True when $1 - $2 lies within [$3, $4]; the times are printed to two decimals, so differences carry 0.01.
differs_by() { awk -v a="$1" -v b="$2" -v lo="$3" -v hi="$4" 'BEGIN { d = a - b; exit !(d >= lo && d <= hi) }'; }

nap 1 # the show loads after its window appears: the clock starts later under the sanitizers
# The first key may come before the window has the focus on a busy machine: Space until the show is paused.
for _ in $(seq 10); do
  press space
  grep -E "^(Paused at|Playing from)" out.txt | tail -n 1 | grep -q "^Paused at" && break
done
paused=$(last_time "Paused at")
[ -n "$paused" ] || fail "Space did not pause"
differs_by "$paused" 0 0.2 60 || fail "paused at $paused, before the clock had moved"
press Right
differs_by "$(last_time "Seek to")" "$paused" 0.98 1.02 || fail "Right from $paused went to $(last_time "Seek to")"
press shift+Right
differs_by "$(last_time "Seek to")" "$paused" 10.98 11.02 || fail "Shift+Right went to $(last_time "Seek to")"
press Left
differs_by "$(last_time "Seek to")" "$paused" 9.98 10.02 || fail "Left went to $(last_time "Seek to")"
press Home
[ "$(last_time "Seek to")" = "0.00" ] || fail "Home went to $(last_time "Seek to")"
sleep 0.5
press space
[ "$(last_time "Playing from")" = "0.00" ] || fail "the clock moved while paused: $(last_time "Playing from")"

sleep 0.6
press l
from=$(last_time "Loop from")
differs_by "$from" 0 0.5 2 || fail "the loop's first mark is at $from"
sleep 0.6
press l
line=$(grep "^Loop from .* to " out.txt | tail -n 1)
[ -n "$line" ] || fail "the second L set no loop"
to=${line##* }
differs_by "$to" "$from" 0.5 2 || fail "loop from $from to $to"
sleep 2.5
grep -q "^Loop back to $from" out.txt || fail "the loop did not go back to $from"
press l
grep -q "^Loop off" out.txt || fail "the third L did not clear the loop"

xdotool key --window "$id" Escape
wait $pid || fail "Escape ends the show with exit status $?"
grep -q "^ERR: \|^WAR: " out.txt && fail "the show logged errors"
echo "Space, Left/Right, Shift, Home and L move the clock as they should"
