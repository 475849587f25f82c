# Sourced by the desktop tests: skips (status 77) without Xvfb and xdotool, starts a private X display for the
# test, and gives it a scratch folder, $work; both go at exit.
# Slower builds (the sanitizers) set VEXA_PATIENCE to stretch every wait by that factor.
patience="${VEXA_PATIENCE:-1}"
nap() { sleep "$(awk -v s="$1" -v p="$patience" 'BEGIN { print s * p }')"; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
# Xvfb picks a free display itself and writes its number once it takes connections: a display number of our own
# choosing could be taken, and a test that went on without its server would play to nobody. No reset when the last
# client leaves (a poll of xdotool, a player that ended): connections made during a reset are refused.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq $((100 * patience))); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
# No session bus, as on a display of its own: libdbus would start one for each SDL start-up (forking dbus-launch
# from a thread, which can deadlock the child in the sanitizer build) and keep its buffers until exit.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
