#!/usr/bin/env bash
# A picture of one scene, rendered by mokvart-capture from a timeline of its own. The capture runs in a
# scratch directory whose data/ links every entry of the real data/ except sync/, which holds the tracks
# compiled from TIMELINE (it sets "effect" to the scene and the camera and parameters the picture
# needs). The picture is the frame at song time AT, so the same timeline gives the same picture every
# time. Nothing in data/ or the repository is changed; no X server is needed.
#
#   tools/screenshot-scene.sh [--build DIR] [--at T] [--size WxH] TIMELINE OUT.png
#   tools/screenshot-scene.sh --build build tools/screenshots/tree.timeline /tmp/tree.png
#
# T is seconds or bar:beat (default 6). DIR (default: build) must hold the capture program and the
# timeline compiler:  cmake --build DIR --target mokvart-capture synctimeline
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=build
at=6
size=1280x720
while [[ $# -gt 0 && "$1" == --* ]]; do
    case "$1" in
    --build) build=$2 ;;
    --at) at=$2 ;;
    --size) size=$2 ;;
    *) echo "screenshot-scene: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
if [[ $# -ne 2 ]]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
build=$(cd "$repo" && realpath "$build")
timeline=$(realpath "$1")
out=$(realpath -m "$2")
compiler=$build/tools/timeline/synctimeline
for program in "$build/mokvart-capture" "$compiler"; do
    [[ -x "$program" ]] || { echo "screenshot-scene: $program is missing (build it first)" >&2; exit 1; }
done

run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
mkdir -p "$run_dir/data/sync"
for entry in "$repo"/data/*; do
    [[ "$(basename "$entry")" == sync ]] || ln -s "$entry" "$run_dir/data/"
done
"$compiler" "$timeline" "$run_dir/data/sync" >/dev/null ||
    { echo "screenshot-scene: the timeline $timeline does not compile" >&2; exit 1; }
# The program's log is shown only when the picture could not be made.
if ! (cd "$run_dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -k 5 300 \
    "$build/mokvart-capture" --size "$size" --frame "$at" --png "$out" >"$run_dir/log" 2>&1); then
    cat "$run_dir/log" >&2
    exit 1
fi
echo "$out"
