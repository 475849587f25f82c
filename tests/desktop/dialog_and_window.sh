#!/usr/bin/env bash
# Plays the part of a user at a desktop: quits the dialog, then starts a windowed 800x600 show, drags the
# window, tries Alt+F4 and ends the show with Escape.
set -u
vexa="$1"
source "$(dirname "$0")/xvfb_session.sh"

# On failure, also what the players said.
fail() {
  echo "FAIL: $*"
  for out in "$work"/out*.txt; do [ -e "$out" ] && { echo "--- $(basename "$out")"; tail -n 20 "$out"; }; done
  exit 1
}

# The newest visible top-level window with the given size, as "id x y"; empty after 5 s (times the patience)
# without one.
wait_window() {
  for _ in $(seq $((50 * patience))); do
    for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry "$id")
      if grep -q "Geometry: $1" <<<"$geometry"; then
        sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry" | sed "s/^/$id /"
        return
      fi
    done
    sleep 0.1
  done
}

# Dialog units of the 8-point dialog font in pixels: 1.5 across, 1.625 down.
click_at_units() { xdotool mousemove $((dx + $1 * 3 / 2)) $((dy + $2 * 13 / 8)) click 1; nap 0.4; }

cd "$work"
"$vexa" >out1.txt 2>&1 &
pid=$!
read -r _ dx dy <<<"$(wait_window 639x113)"
[ -n "${dx:-}" ] || fail "no setup dialog"
click_at_units 70 55 # quit
wait $pid || fail "quitting the dialog exits with $?"
[ ! -e Log.txt ] || fail "the dialog's quit button opened the log"

"$vexa" >out_signal.txt 2>&1 &
pid=$!
read -r _ dx dy <<<"$(wait_window 639x113)"
[ -n "${dx:-}" ] || fail "no setup dialog for the signal"
kill -TERM $pid
for _ in $(seq $((50 * patience))); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -KILL $pid; fail "SIGTERM did not end the setup dialog"; }
wait $pid || fail "SIGTERM in the setup dialog exits with $?"

"$vexa" >out2.txt 2>&1 &
pid=$!
read -r _ dx dy <<<"$(wait_window 639x113)"
[ -n "${dx:-}" ] || fail "no setup dialog the second time"
click_at_units 40 13 # open the resolution list
xdotool mousemove $((dx + 40)) $((dy + 28 + 3 * 17)) click 1 # its fourth entry, 800x600: rows of 17 pixels
nap 0.4
click_at_units 107 13 # the "Window" toggle
click_at_units 70 33  # start
read -r id wx wy <<<"$(wait_window 800x600)"
[ -n "${id:-}" ] || fail "no 800x600 window"
[ "$wx $wy" = "240 212" ] || fail "window at $wx,$wy instead of centred at 240,212"
title=$(xdotool getwindowname "$id")
[ "$title" = "$(basename "$work") - vexa" ] || fail "the window's title is '$title', not the show's folder and vexa"

xdotool mousemove 400 400 mousedown 1; nap 0.2
xdotool mousemove 420 410; nap 0.2
xdotool mousemove 450 420; nap 0.2
xdotool mouseup 1; nap 0.4
read -r _ wx wy <<<"$(wait_window 800x600)"
[ "$wx $wy" = "290 232" ] || fail "a drag of (50, 20) moved the window to $wx,$wy"

xdotool key --window "$id" alt+F4; nap 0.4
kill -0 $pid 2>/dev/null || fail "Alt+F4 closed the show"
xdotool key --window "$id" Escape
wait $pid || fail "Escape ends the show with exit status $?"
grep -q " Start Application " out2.txt || fail "windowed log lacks the start banner"
grep -q " End Application" out2.txt || fail "windowed log lacks the end banner"
[ ! -e Log.txt ] || fail "a windowed show wrote Log.txt"
echo "dialog, window, drag, Alt+F4 and Escape behave"
