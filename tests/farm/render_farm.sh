#!/usr/bin/env bash
# vexa-render on a small show whose heat haze (a feedback effect) is in a layer across seams: the ranges rendered
# as local processes or as a job array on a real one-node Slurm cluster, joined, must give the frames and the sound
# of a one-machine lossless capture exactly.
#   render_farm.sh slurm VEXA VEXA_RENDER SHOWS EXAMPLE   the cluster: 4 chunks, resume, a killed chunk's retry,
#                                                         Slurm gone
#   render_farm.sh local VEXA VEXA_RENDER SHOWS EXAMPLE   local processes, the seam choice, bad input, and ranges
#                                                         of the bundled show EXAMPLE
set -euo pipefail
kind=$1
export VEXA=$2
render=$3
shows=$4
example=$5
here=$(dirname "$(readlink -f "$0")")
export SDL_AUDIODRIVER=dummy

tmp=$(mktemp -d /tmp/vexa-farm.XXXXXX)
cluster=$tmp/cluster
cleanup() {
  if [ "$kind" = slurm ]; then slurm_cluster_stop "$cluster"; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
# shellcheck source=tests/farm/slurm_cluster.sh
. "$here/slurm_cluster.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The show with its music: three seconds of a stereo tone, longer than the show.
cp -r "$shows/heat_seam" "$tmp/show"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=330:duration=3:sample_rate=44100" -ac 2 "$tmp/show/music.wav"
size=64x48
fps=30

# Decoded frames and decoded sound of a video, one checksum per frame and one for the sound.
fingerprint() {
  ffmpeg -nostdin -loglevel error -i "$1" -map 0:v -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'
  ffmpeg -nostdin -loglevel error -i "$1" -map 0:a -f md5 -
}

# The reference: the whole show captured by one player, losslessly.
"$VEXA" "$tmp/show" --headless --mode $size --fps $fps --capture "$tmp/whole.mkv" --range 0 60 2>"$tmp/whole.log" ||
  fail "the whole capture failed: $(cat "$tmp/whole.log")"
fingerprint "$tmp/whole.mkv" >"$tmp/whole.sums"
[ "$(wc -l <"$tmp/whole.sums")" = 62 ] || fail "the whole capture has $(($(wc -l <"$tmp/whole.sums") - 1)) frames, not 61"

same_as_whole() { # video, what it is
  fingerprint "$1" >"$1.sums"
  cmp -s "$tmp/whole.sums" "$1.sums" || {
    diff "$tmp/whole.sums" "$1.sums" | head -n 5 >&2
    fail "$2 differs from the whole capture"
  }
}

expect_failure() { # what it is, text the message must hold, command...
  local what=$1 text=$2
  shift 2
  if "$@" >"$tmp/failure.out" 2>&1; then fail "$what succeeded"; fi
  grep -q -- "$text" "$tmp/failure.out" || fail "$what: no '$text' in: $(cat "$tmp/failure.out")"
}

if [ "$kind" = slurm ]; then
  # The daemons run as root, as in CI; elsewhere the test cannot start its cluster.
  if [ "$(id -u)" != 0 ] || ! command -v slurmctld munged >/dev/null; then
    echo "SKIP: the Slurm test needs root and the packages slurm-wlm and munge"
    exit 77
  fi
  slurm_cluster_start "$cluster" || fail "the test cluster did not start"
  out=$tmp/farm.mkv
  "$render" "$tmp/show" "$out" --lossless --fps $fps --mode $size --chunks 4 --wait --slurm --time=5 >"$tmp/slurm.out" 2>&1 ||
    fail "the render through Slurm failed: $(cat "$tmp/slurm.out")"
  grep -q "submitted as job array" "$tmp/slurm.out" || fail "no job array: $(cat "$tmp/slurm.out")"
  grep -q "4 of 4 chunks done" "$tmp/slurm.out" || fail "no progress to the end: $(cat "$tmp/slurm.out")"
  grep -q "seam at frame 30: exact, pre-rolled 15 frames from frame 15" "$tmp/slurm.out" ||
    fail "the seam inside the heat haze was not pre-rolled: $(cat "$tmp/slurm.out")"
  same_as_whole "$out" "the video joined from 4 Slurm jobs"

  # The same command again renders no range again: only the join runs.
  "$render" "$tmp/show" "$out" --lossless --fps $fps --mode $size --chunks 4 --wait --slurm >"$tmp/again.out" 2>&1 ||
    fail "the second run failed: $(cat "$tmp/again.out")"
  grep -q "every chunk is already rendered" "$tmp/again.out" || fail "ranges were rendered again: $(cat "$tmp/again.out")"
  same_as_whole "$out" "the video joined again"

  # A range's player killed in the middle: its retry completes the video.
  work=$out.work
  rm "$work/chunk_002.mkv"
  "$render" "$tmp/show" "$out" --lossless --fps $fps --mode $size --chunks 4 --wait --slurm >"$tmp/retry.out" 2>&1 &
  render_pid=$!
  killed=""
  for _ in $(seq 600); do
    killed=$(pgrep -f -- "--capture $work/chunk_002.mkv --range" || true)
    [ -z "$killed" ] || break
    sleep 0.05
  done
  [ -n "$killed" ] || fail "the player of chunk 2 was never seen running"
  kill -9 $killed
  wait "$render_pid" || fail "the render with a killed chunk failed: $(cat "$tmp/retry.out")"
  grep -q "attempt 2 of 3" "$work/chunk_002.log" || fail "chunk 2 was not retried: $(cat "$work/chunk_002.log")"
  same_as_whole "$out" "the video with a retried chunk"

  # Slurm gone: sbatch's own words, a failure, and no output.
  slurm_cluster_stop "$cluster"
  rm "$work/chunk_001.mkv"
  expect_failure "a render without Slurm" "sbatch failed: " \
    "$render" "$tmp/show" "$out" --lossless --fps $fps --mode $size --chunks 4 --slurm
  [ ! -e "$out" ] || fail "the output is still there after sbatch failed"
  exit 0
fi

# Local processes, two at a time: the same frames and sound as the whole capture.
"$render" "$tmp/show" "$tmp/local.mkv" --lossless --fps $fps --mode $size --chunks 4 --local 2 >"$tmp/local.out" 2>&1 ||
  fail "the local render failed: $(cat "$tmp/local.out")"
same_as_whole "$tmp/local.mkv" "the video joined from 4 local processes"

# The haze is in a layer from frame 16 to 48. Three chunks: the ideal start 20 moves to 15, just before the haze;
# for 40 no frame without it lies within a quarter of a chunk, so its range is pre-rolled from frame 15.
"$render" "$tmp/show" "$tmp/three.mkv" --lossless --fps $fps --mode $size --chunks 3 --local 2 >"$tmp/three.out" 2>&1 ||
  fail "the render in 3 chunks failed: $(cat "$tmp/three.out")"
for line in "seam 1 moved from frame 20 to 15" "seam at frame 15: exact, no feedback effect in a layer" \
  "seam at frame 40: exact, pre-rolled 25 frames from frame 15"; do
  grep -q "$line" "$tmp/three.out" || fail "no '$line' in: $(cat "$tmp/three.out")"
done
same_as_whole "$tmp/three.mkv" "the video joined from 3 chunks"

# A haze that never stops: no seam can move, and a pre-roll limit of half a second leaves the seams inexact.
cp -r "$tmp/show" "$tmp/endless"
sed -i -e 's/CAddEvent(SHOW, 0.5, heat, 2)/CAddEvent(SHOW, 0, heat, 2)/' -e '/CAddEvent(HIDE/d' "$tmp/endless/demo.lua"
"$render" "$tmp/endless" "$tmp/endless.mkv" --lossless --fps $fps --mode $size --chunks 2 --local 2 \
  --preroll-limit 0.5 >"$tmp/endless.out" 2>&1 || fail "the endless render failed: $(cat "$tmp/endless.out")"
grep -q "seam at frame 30: not exact, a feedback effect is in a layer from frame 1 on; pre-rolled 15 frames, the limit" \
  "$tmp/endless.out" || fail "the inexact seam was not reported: $(cat "$tmp/endless.out")"
grep -q "moved" "$tmp/endless.out" && fail "a seam moved in a show that always feeds back"

# The bundled show's ranges equal the same frames of its whole capture: one pre-rolled through its heat haze and
# plug-in filter, one through its 3D scene's trails.
"$VEXA" "$example" --headless --mode 80x60 --fps 10 --capture "$tmp/example" --end 27 >/dev/null 2>&1 ||
  fail "the bundled show's capture failed"
for range in "85 95" "265 270"; do
  "$VEXA" "$example" --headless --mode 80x60 --fps 10 --capture "$tmp/example_range" --range $range 2>"$tmp/range.log" ||
    fail "the bundled show's range $range failed: $(cat "$tmp/range.log")"
  grep -q "exact, pre-rolled" "$tmp/range.log" || fail "the range $range was not pre-rolled: $(cat "$tmp/range.log")"
done
for frame in $(seq 85 95) $(seq 265 270); do
  name=$(printf 'frame_%06d.png' "$frame")
  cmp -s "$tmp/example/$name" "$tmp/example_range/$name" || fail "the bundled show's $name differs in a range"
done
[ "$(find "$tmp/example_range" -name '*.png' | wc -l)" = 17 ] || fail "the ranges wrote other frames than theirs"

# Bad input: a clear line, a failure, and nothing that looks finished.
expect_failure "more chunks than frames" "the show has only 61 frames" \
  "$render" "$tmp/show" "$tmp/many.mkv" --lossless --fps $fps --mode $size --chunks 62 --local 2
[ ! -e "$tmp/many.mkv" ] || fail "more chunks than frames left an output"
expect_failure "a range past the end" "the show has frames 0 to 60" \
  "$VEXA" "$tmp/show" --headless --mode $size --fps $fps --capture "$tmp/past.mkv" --range 50 70
[ ! -e "$tmp/past.mkv" ] && [ ! -e "$tmp/past.part.mkv" ] || fail "a range past the end left a video"
expect_failure "an output folder that cannot be written" "cannot write the work folder" \
  "$render" "$tmp/show" /proc/vexa-farm.mkv --lossless --fps $fps --mode $size --local 2
expect_failure "a range into a folder that cannot be written" "frames 0 to 2 were not all written" \
  "$VEXA" "$tmp/show" --headless --mode $size --fps $fps --capture /proc/vexa-farm --range 0 2
grep -q "Can't capture frame" "$tmp/show/Log.txt" || fail "the capture failure is not in the log"
