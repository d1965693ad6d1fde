#!/usr/bin/env bash
# An overlay card reaches the window through the whole frame: in a scratch working directory whose
# data/ holds the short test song and sync tracks that show the first card ("morvik") fully opaque
# from row 0 (everything else linked from the real data/), the screen shows the card's lettering
# bright and coloured after bloom and post-processing; the demo ends by itself at the song's end with
# status 0 and never writes "imgui_config.ini".
source "$(dirname "$0")/common.sh" "$@"

# A private X server whose screen memory is a file, so the screen can be copied every tenth of a second
# without asking the busy server: the song lasts only about 3 s.
if [[ -z "${MOK_E2E_OWN_DISPLAY:-}" ]]; then
    rm -rf "$WORK"
    trap - EXIT
    screen_dir=$(mktemp -d /tmp/mokvart-e2e-screen.XXXXXX)
    status=0
    MOK_E2E_OWN_DISPLAY=1 MOK_E2E_SCREEN_FILE="$screen_dir/Xvfb_screen0" timeout -k 5 180 \
        xvfb-run -a -s "-screen 0 800x600x24 -wr -fbdir $screen_dir -noreset" bash "$0" "$@" || status=$?
    rm -rf "$screen_dir"
    exit "$status"
fi

song="$REPO/tests/fixtures/song/short.mp3"
timeline_compiler="$(dirname "$MOKVART")/tools/timeline/synctimeline"
[[ -f "$song" ]] || fail "missing test song $song"
[[ -x "$timeline_compiler" ]] || fail "missing timeline compiler $timeline_compiler (build target synctimeline)"
[[ -f "$MOK_E2E_SCREEN_FILE" ]] || fail "the X server has no screen file $MOK_E2E_SCREEN_FILE"

scratch="$WORK/run"
mkdir -p "$scratch/data/sync"
for entry in "$REPO"/data/*; do
    case "$(basename "$entry")" in
    kelmo_10.mp3 | sync) ;;
    *) ln -s "$entry" "$scratch/data/" ;;
    esac
done
ln -s "$song" "$scratch/data/kelmo_10.mp3"
cat >"$WORK/card.timeline" <<'TIMELINE'
# The first card over the first scene for the whole song, fully opaque, centred, blended normally.
track overlay
  0   0   step
track ovr_alpha
  0   1   step
TIMELINE
"$timeline_compiler" "$WORK/card.timeline" "$scratch/data/sync" >/dev/null || fail "the timeline did not compile"

# Compares the window in the screen copy $1 (geometry $2) with the card itself: in the band of the
# lettering "MORVIK", where the card is opaque the picture must be bright and coloured, and clearly
# brighter than where the card is clear next to it, whatever the scene draws there. Prints "<share of
# letter pixels bright and coloured> <letter level minus clear level>" (level: a pixel's brightest
# channel, averaged).
card_statistics() {
    local shot=$1 geometry=$2 size=${2%%+*} raw="$WORK/window.rgb" mask="$WORK/card_alpha.gray"
    convert "xwd:$shot" -crop "$geometry" +repage -depth 8 "rgb:$raw" || return 1
    [[ -f "$mask" ]] || convert "$REPO/data/textures/morvik.png" -resize "$size!" -alpha extract -depth 8 \
        "gray:$mask" || return 1
    python3 - "$raw" "$mask" "${size%x*}" "${size#*x}" <<'PY'
import sys
picture, alpha = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
width, height = int(sys.argv[3]), int(sys.argv[4])
if len(picture) != width * height * 3 or len(alpha) != width * height:
    sys.exit(1)
letters, lit, letter_level, clear, clear_level = 0, 0, 0, 0, 0
# The band around the lettering: its clear pixels show the scene next to the letters.
for y in range(int(height * 0.35), int(height * 0.55)):
    for x in range(int(width * 0.2), int(width * 0.8)):
        i = y * width + x
        r, g, b = picture[3 * i:3 * i + 3]
        top = max(r, g, b)
        if alpha[i] >= 240:
            letters += 1
            letter_level += top
            lit += top >= 150 and top - min(r, g, b) >= 30
        elif alpha[i] <= 8:
            clear += 1
            clear_level += top
if letters == 0 or clear == 0:
    sys.exit(1)
print("%.3f %.1f" % (lit / letters, letter_level / letters - clear_level / clear))
PY
}

start_mokvart "$scratch"
pass_launcher 640x360 windowed novsync
window=$(wait_demo_window 30)
geometry=$(window_geometry "$window")

# Copies of the screen while the demo runs, the last 40 kept: they span the frames of the whole song.
mkdir -p "$WORK/shots"
copies=0
while mokvart_running; do
    cp "$MOK_E2E_SCREEN_FILE" "$WORK/shots/$((copies % 40)).xwd"
    copies=$((copies + 1))
    sleep 0.1
done
wait_mokvart_exit 5
expect_status 0
grep -q "ERROR: " "$WORK/stderr" && fail "an error was logged"
[[ ! -e "$scratch/imgui_config.ini" ]] || fail "imgui_config.ini was written"
pass "the demo ended at the song's end with status 0 and wrote no imgui_config.ini"

card_shown() { awk -v s="$1" 'BEGIN { split(s, v, " "); exit !(v[1] >= 0.5 && v[2] >= 50) }'; }
best="0 0"
for shot in $(ls -t "$WORK"/shots/*.xwd); do
    stats=$(card_statistics "$shot" "$geometry") || fail "could not compare the screen copy $shot with the card"
    awk -v s="$stats" -v b="$best" 'BEGIN { split(s, v, " "); split(b, w, " "); exit !(v[1] > w[1]) }' && best=$stats
    card_shown "$stats" && break
done
card_shown "$best" ||
    fail "in $copies screen copies the card's lettering never showed bright and coloured (best: lit share, contrast $best)"
pass "the card shows through bloom and post-processing (lettering lit share, contrast: $best)"
