#!/usr/bin/env bash
# Contact sheet of the show: the real program plays the whole song at 1280 x 720 under an Xvfb of its
# own, the demo window is grabbed at chosen bars, and the frames are tiled (5 a row, 320 x 180, each
# labelled with its bar) into one PNG. The program runs in a scratch directory whose data/ links the
# real data/ (with --timeline, data/sync/ is compiled from that file instead); nothing in the
# repository changes except OUT.
#
#   tools/contact-sheet.sh [--build DIR] [--every BARS] [--bars "0 8 ..."] [--timeline FILE]
#                          [--frames DIR] [--out OUT.png]
#   tools/contact-sheet.sh --build build                  # remakes docs/contact-sheet.png
#
# --every (default 4) picks bars 0, BARS, ... 96; --bars names them; --frames keeps the full-size
# frames. The run lasts the whole song and checks that the demo ends by itself with status 0; a list
# that ends before bar 96 stops the program after its last frame instead.
#
# Timing: SDL's "disk" audio driver writes the mixed samples to a file at real-time pace, and the song
# is the only thing it plays, so the song's first sample is the first non-zero one in that file and the
# song position is the file's length since then (44.1 kHz, 16-bit stereo). The tile of a bar is the
# first frame drawn wholly after a quarter second past the bar line (the second new picture after
# that moment): the cut on the line has happened, its flash has faded a little, and a scene's very
# first frame (where parameters that no earlier scene read are still 0) is passed. The log gives the
# song time each tile was drawn at. DIR (default: build) must hold: mokvart synctimeline window_request.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=build
every=4
bars=""
timeline=""
frames=""
out=$repo/docs/contact-sheet.png
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build=$2 ;;
    --every) every=$2 ;;
    --bars) bars=$2 ;;
    --timeline) timeline=$(realpath "$2") ;;
    --frames) frames=$(realpath -m "$2") ;;
    --out) out=$(realpath -m "$2") ;;
    *)
        sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2
        exit 2
        ;;
    esac
    shift 2
done
build=$(cd "$repo" && realpath "$build")
[[ -n "$bars" ]] || bars=$(seq -s ' ' 0 "$every" 96)
for program in "$build/mokvart" "$build/tools/timeline/synctimeline" "$build/tests/e2e/window_request"; do
    [[ -x "$program" ]] || { echo "contact-sheet: $program is missing (build it first)" >&2; exit 1; }
done

# Re-run under a private X server; the song lasts 183.75 s, loading and tiling take a minute more.
if [[ -z "${MOK_CONTACT_SHEET_DISPLAY:-}" ]]; then
    args=(--build "$build" --bars "$bars" --out "$out")
    [[ -n "$timeline" ]] && args+=(--timeline "$timeline")
    [[ -n "$frames" ]] && args+=(--frames "$frames")
    MOK_CONTACT_SHEET_DISPLAY=1 exec timeout -k 5 600 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
        bash "$0" "${args[@]}"
fi

# The end-to-end helpers: a scratch $WORK, pass_launcher, the window, its geometry, exit checks.
source "$repo/tests/e2e/common.sh" "$build/mokvart" "$repo"

run_dir=$WORK/run
mkdir -p "$run_dir/data"
for entry in "$repo"/data/*; do
    [[ -n "$timeline" && "$(basename "$entry")" == sync ]] || ln -s "$entry" "$run_dir/data/"
done
if [[ -n "$timeline" ]]; then
    "$build/tools/timeline/synctimeline" "$timeline" "$run_dir/data/sync" >/dev/null ||
        fail "the timeline $timeline does not compile"
fi
frames=${frames:-$WORK/frames}
mkdir -p "$frames"

# Like start_mokvart, but with the disk audio driver, whose file is the song clock.
audio_file=$WORK/audio.raw
: >"$WORK/stderr"
: >"$WORK/stdout"
(cd "$run_dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_file" timeout -k 5 400 \
    "$MOKVART" >"$WORK/stdout" 2>"$WORK/stderr") &
MOK_PID=$!
pass_launcher 1280x720 windowed novsync
window=$(wait_demo_window 60)

# Grabs the window (xwd reads GL content) when the song reaches each bar; prints the grab times.
cat >"$WORK/grab.py" <<'PY'
import array, os, subprocess, sys, time
audio, window, frames, pid = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
bars = [int(b) for b in sys.argv[5:]]
GRAB_AFTER_BAR_LINE = 0.25  # seconds
BYTES_PER_SECOND = 44100 * 2 * 2
SECONDS_PER_BAR = 60.0 / 128.0 * 4
def alive():
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False
# The song starts at the first non-zero sample; before it the device plays silence.
start, scanned = None, 0
while start is None:
    if not alive():
        sys.exit("the program ended before the song started")
    size = os.path.getsize(audio) if os.path.exists(audio) else 0
    if size - scanned >= 4096:
        with open(audio, "rb") as f:
            f.seek(scanned)
            chunk = array.array("h", f.read((size - scanned) // 4 * 4))
        for i, sample in enumerate(chunk):
            if sample:
                start = scanned + (i // 2) * 4
                break
        scanned += len(chunk) * 2
    time.sleep(0.005)
def song_seconds():
    return (os.path.getsize(audio) - start) / BYTES_PER_SECOND
def grab():
    return subprocess.run(["xwd", "-id", window, "-silent"], capture_output=True, check=True).stdout
# The picture on screen at that moment was started before it, and so was the one being drawn; the one
# after that is the first whose song time is past it (the grain makes every frame new).
for bar in bars:
    bar_line = bar * SECONDS_PER_BAR + GRAB_AFTER_BAR_LINE
    while song_seconds() < bar_line:
        if not alive():
            sys.exit("the program ended before bar %d" % bar)
        time.sleep(0.002)
    shown, changes, latest_start = grab(), 0, None
    give_up = time.monotonic() + 5.0
    while changes < 2 and time.monotonic() < give_up:
        picture = grab()
        if picture != shown:
            changes, shown = changes + 1, picture
            if changes == 1:
                latest_start = song_seconds()
    with open("%s/bar_%02d.xwd" % (frames, bar), "wb") as f:
        f.write(shown)
    if changes == 2:
        print("bar %2d: drawn at a song time from %.3f to %.3f s" % (bar, bar_line, latest_start), flush=True)
    else:
        print("bar %2d: the picture stopped changing; grabbed at %.3f s" % (bar, song_seconds()), flush=True)
PY
/usr/bin/python3 "$WORK/grab.py" "$audio_file" "$window" "$frames" "$MOK_PID" $bars ||
    fail "the frames could not be grabbed"

# The demo ends by itself at the song's end; a sheet that stops early ends it.
last_bar=${bars##* }
if ((last_bar >= 96)); then
    wait_mokvart_exit 60
    expect_status 0
    ! grep -q "ERROR: " "$WORK/stderr" || fail "an error was logged"
    pass "the demo played to the song's end and ended with status 0"
else
    stop_mokvart
fi

tiles=()
for bar in $bars; do
    convert "xwd:$frames/bar_$(printf %02d "$bar").xwd" -depth 8 -resize 320x180! "$frames/bar_$(printf %02d "$bar").png"
    tiles+=(-label "bar $bar" "$frames/bar_$(printf %02d "$bar").png")
done
mkdir -p "$(dirname "$out")"
montage "${tiles[@]}" -tile 5x -geometry 320x180+4+4 -background '#0a0a14' -fill '#d8d8e8' \
    -font DejaVu-Sans -pointsize 14 -depth 8 "$WORK/sheet.png"
# A 256-colour palette keeps the sheet under a megabyte; the film grain defeats plain PNG compression.
convert "$WORK/sheet.png" -colors 256 -define png:exclude-chunks=date,time "png8:$out"
echo "$out"
