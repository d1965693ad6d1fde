#!/usr/bin/env bash
# Renders a range of the show to one MP4 as N separate mokvart-capture jobs run by GNU parallel (on
# this machine by default, across machines with --sshloginfile), then joins the parts with ffmpeg's
# concat demuxer without re-encoding the video. Ranges render independently and give the same frames
# as one long run, so the cut points do not show. The audio is the song's matching range, cut from
# data/kelmo_10.mp3 once for the whole output and encoded as AAC.
#
#   tools/capture-split.sh [--jobs N] [--build DIR] [--sshloginfile FILE]
#                          [--size WxH] [--fps N] [--from T] [--to T] OUT.mp4
#   tools/capture-split.sh --jobs 4 --from 16:0 --to 24:0 drop1.mp4
#
# T is seconds or bar:beat, as for mokvart-capture (default: the whole song). N defaults to the number
# of cores. With --sshloginfile every machine needs this repository at the same path, built in DIR
# (default: build), with ffmpeg installed; the parts come back with parallel's --return.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
usage() {
    sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
refuse() {
    echo "capture-split: $*" >&2
    exit 2
}

jobs=$(nproc)
build=build
size=1280x720
fps=60
from=0
to=""
sshloginfile=""
while [[ $# -gt 0 && "$1" == --* ]]; do
    [[ $# -ge 2 ]] || refuse "$1 needs a value"
    case "$1" in
    --jobs) jobs=$2 ;;
    --build) build=$2 ;;
    --sshloginfile) sshloginfile=$(realpath "$2") ;;
    --size) size=$2 ;;
    --fps) fps=$2 ;;
    --from) from=$2 ;;
    --to) to=$2 ;;
    *) refuse "unknown option $1" ;;
    esac
    shift 2
done
[[ $# -eq 1 ]] || usage
out=$(realpath -m "$1")
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || refuse "--jobs wants a whole number from 1, not \"$jobs\""
[[ "$fps" =~ ^[1-9][0-9]*$ ]] || refuse "--fps wants a whole number from 1, not \"$fps\""
for program in parallel ffmpeg ffprobe; do
    package=$program
    [[ $program == ffprobe ]] && package=ffmpeg
    command -v "$program" >/dev/null || refuse "$program was not found; install the Debian package \"$package\""
done
build=$(cd "$repo" && realpath "$build")
capture=$build/mokvart-capture
[[ -x "$capture" ]] || refuse "$capture is missing (cmake --build $build --target mokvart-capture)"

# Seconds from "SECONDS" or "BAR:BEAT" at 128 BPM, four beats a bar.
seconds() {
    awk -v t="$1" 'BEGIN {
        if (t ~ /^[0-9]+:([0-9]+\.?[0-9]*|\.[0-9]+)$/) { split(t, p, ":"); printf "%.6f", (p[1] * 4 + p[2]) * 60 / 128; exit 0 }
        if (t ~ /^([0-9]+\.?[0-9]*|\.[0-9]+)$/) { printf "%.6f", t; exit 0 }
        exit 1 }'
}
from_s=$(seconds "$from") || refuse "--from wants seconds or bar:beat, not \"$from\""
if [[ -n "$to" ]]; then
    to_s=$(seconds "$to") || refuse "--to wants seconds or bar:beat, not \"$to\""
else # the cuts only need to fall inside the song; the last part runs to the song's end
    to_s=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$repo/data/kelmo_10.mp3")
fi
frames=$(awk -v a="$from_s" -v b="$to_s" -v f="$fps" 'BEGIN { printf "%d", int(b * f + 0.5) - int(a * f + 0.5) }')
((frames > 0)) || refuse "the range $from_s-$to_s s holds no frame at $fps fps"
((jobs <= frames)) || jobs=$frames

# The parts live next to the build, at the same relative path on every machine.
parts_rel=$(realpath --relative-to="$repo" "$build")/capture-split.$$
mkdir -p "$repo/$parts_rel"
trap 'rm -rf "$repo/$parts_rel" "$out.part"' EXIT

# One line per part: number, start, end ("end" for the song's end when no --to was given).
ranges=$repo/$parts_rel/ranges
awk -v a="$from_s" -v b="$to_s" -v n="$jobs" -v open_end="$([[ -z "$to" ]] && echo 1)" 'BEGIN {
    for (i = 1; i <= n; ++i) {
        end = (i == n && open_end) ? "end" : sprintf("%.6f", a + (b - a) * i / n)
        printf "%d %.6f %s\n", i, a + (b - a) * (i - 1) / n, end } }' >"$ranges"

capture_part() { # number start end: one part, run in the repository root
    local to_args=(--to "$3")
    [[ "$3" == end ]] && to_args=()
    mkdir -p "$PARTS"
    "$CAPTURE" --size "$SIZE" --fps "$FPS" --from "$2" "${to_args[@]}" --mp4 "$PARTS/part_$1.mp4"
}
export -f capture_part
export CAPTURE=$capture SIZE=$size FPS=$fps PARTS=$parts_rel

remote=()
[[ -n "$sshloginfile" ]] &&
    remote=(--sshloginfile "$sshloginfile" --workdir "$repo" --env capture_part --env CAPTURE --env SIZE
        --env FPS --env PARTS --return "$parts_rel/part_{1}.mp4" --cleanup)
echo "capture-split: $frames frames in $jobs parts" >&2
(cd "$repo" && parallel --will-cite --halt now,fail=1 --jobs "$jobs" --colsep ' ' "${remote[@]}" \
    capture_part {1} {2} {3} :::: "$ranges") || { echo "capture-split: a part failed" >&2; exit 1; }

# Video streams joined as they are; the song's range under them, exactly as long as the frames.
list=$repo/$parts_rel/parts.ffconcat
echo "ffconcat version 1.0" >"$list"
total=0
for ((i = 1; i <= jobs; ++i)); do
    part=$repo/$parts_rel/part_$i.mp4
    printf "file '%s'\nstream\nexact_stream_id 1\n" "$part" >>"$list"
    count=$(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 "$part")
    total=$((total + count))
done
start=$(awk -v a="$from_s" -v f="$fps" 'BEGIN { printf "%.6f", int(a * f + 0.5) / f }')
length=$(awk -v n="$total" -v f="$fps" 'BEGIN { printf "%.6f", n / f }')
ffmpeg -hide_banner -loglevel error -nostdin -y -f concat -safe 0 -i "$list" -ss "$start" -t "$length" \
    -i "$repo/data/kelmo_10.mp3" -map 0:v -map 1:a -c:v copy -c:a aac -b:a 192k -movflags +faststart \
    -f mp4 "$out.part"
mv "$out.part" "$out"
echo "capture-split: $total frames ($length s) written to $out" >&2
