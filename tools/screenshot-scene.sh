#!/usr/bin/env bash
# Screenshot of one scene from the real program. The demo runs in a scratch directory whose data/
# links every entry of the real data/ except sync/, which holds the tracks compiled from TIMELINE
# (it sets "effect" to the scene and the camera and parameters the picture needs). Under an Xvfb of
# its own the launcher is passed (windowed, no vsync), the scene runs for a few seconds and the demo
# window is captured to OUT.png. Nothing in data/ or the repository is changed.
#
#   tools/screenshot-scene.sh [--build DIR] [--wait SECONDS] [--size WxH] TIMELINE OUT.png
#   tools/screenshot-scene.sh --build build tools/screenshots/tree.timeline /tmp/tree.png
#
# DIR (default: build) must hold the program and the timeline compiler:
#   cmake --build DIR --target mokvart synctimeline window_request
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=build
wait_seconds=6
size=1280x720
while [[ $# -gt 0 && "$1" == --* ]]; do
    case "$1" in
    --build) build=$2 ;;
    --wait) wait_seconds=$2 ;;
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
for program in "$build/mokvart" "$compiler" "$build/tests/e2e/window_request"; do
    [[ -x "$program" ]] || { echo "screenshot-scene: $program is missing (build it first)" >&2; exit 1; }
done

# Re-run under a private X server; the whole run has a time-out.
if [[ -z "${MOK_SCREENSHOT_DISPLAY:-}" ]]; then
    MOK_SCREENSHOT_DISPLAY=1 exec timeout -k 5 300 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
        bash "$0" --build "$build" --wait "$wait_seconds" --size "$size" "$timeline" "$out"
fi

# The end-to-end helpers: a scratch $WORK, start_mokvart, pass_launcher, the window and its geometry.
source "$repo/tests/e2e/common.sh" "$build/mokvart" "$repo"

run_dir=$WORK/run
mkdir -p "$run_dir/data/sync"
for entry in "$repo"/data/*; do
    [[ "$(basename "$entry")" == sync ]] || ln -s "$entry" "$run_dir/data/"
done
"$compiler" "$timeline" "$run_dir/data/sync" >/dev/null || fail "the timeline $timeline does not compile"

MOK_RUN_TIMEOUT=$((wait_seconds + 200)) start_mokvart "$run_dir"
pass_launcher "$size" windowed novsync
window=$(wait_demo_window 60)
wait_event_loop "$window" 120
sleep "$wait_seconds"
mokvart_running || fail "the program ended before the screenshot"
# GL content needs -screen; import ignores -crop then, so the window is cut out afterwards.
import -window root -screen "$WORK/screen.png"
/usr/bin/python3 - "$WORK/screen.png" "$(window_geometry "$window")" "$out" <<'PY'
import re, sys
from PIL import Image
w, h, x, y = map(int, re.fullmatch(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", sys.argv[2]).groups())
Image.open(sys.argv[1]).convert("RGB").crop((x, y, x + w, y + h)).save(sys.argv[3])
PY
stop_mokvart
echo "$out"
