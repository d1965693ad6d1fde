#!/usr/bin/env bash
# mokvart-dev's transport and overlay on screen: Space pauses and the picture holds still while frames
# keep coming; F1 draws the tool overlay over the top-left of the picture and leaves the rest alone;
# F1 again hides it. The window carries its own title and size, resizing it resizes the picture, and
# no settings file is written.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

run=$(make_dev_run_folder)
start_mokvart_dev "$run" --size 640x360 --at 4 --mute
window=$(wait_dev_window 60 "Playing at bar 4:0 (7.500 s)")
[[ "$(window_geometry "$window")" == 640x360+* ]] || fail "window is $(window_geometry "$window"), expected 640x360"

# A key pressed while the first frames are still being made can be missed: press again until the
# program says it acted (each press is checked before the next, so a toggle is never undone).
press_until_logged() {
    local key=$1 pattern=$2 try
    for try in 1 2 3; do
        press_key "$window" "$key"
        sleep 1
        grep -qE -- "$pattern" "$WORK/stderr" && return 0
    done
    fail "$key had no effect (no log line /$pattern/)"
}

press_until_logged space '^Paused at bar [0-9]+:[0-9] \([0-9.]+ s\)$'
window_picture "$window" "$WORK/paused1.png"
sleep 1
window_picture "$window" "$WORK/paused2.png"
held=$(picture_difference "$WORK/paused1.png" "$WORK/paused2.png" 640x360+0+0)
awk -v d="$held" 'BEGIN { exit !(d == 0) }' || fail "the paused picture changed (mean difference $held)"
pass "paused: the picture holds still"

press_until_logged F1 '^Overlay shown$'
sleep 1
window_picture "$window" "$WORK/overlay1.png"
sleep 1
window_picture "$window" "$WORK/overlay2.png"
panel=$(picture_difference "$WORK/paused1.png" "$WORK/overlay1.png" 400x300+20+20)
outside=$(picture_difference "$WORK/paused1.png" "$WORK/overlay1.png" 150x360+490+0)
frames=$(picture_difference "$WORK/overlay1.png" "$WORK/overlay2.png" 400x300+20+20)
awk -v d="$panel" 'BEGIN { exit !(d > 0.02) }' || fail "no overlay over the picture (mean difference $panel)"
awk -v d="$outside" 'BEGIN { exit !(d == 0) }' || fail "the overlay changed the picture beside it ($outside)"
awk -v d="$frames" 'BEGIN { exit !(d > 0) }' || fail "the overlay did not change while paused: no new frames?"
pass "F1 shows the overlay (panel difference $panel); frames keep coming while paused ($frames)"

press_until_logged F1 '^Overlay hidden$'
sleep 1
window_picture "$window" "$WORK/hidden.png"
gone=$(picture_difference "$WORK/paused1.png" "$WORK/hidden.png" 640x360+0+0)
awk -v d="$gone" 'BEGIN { exit !(d == 0) }' || fail "the picture is not back after hiding the overlay ($gone)"
pass "F1 again hides it"

# A bigger window gets the same picture at its new size, not the old picture in one corner.
xdotool windowsize "$window" 800 450
wait_log_line "Window size 800x450" 10
sleep 1.5
[[ "$(window_geometry "$window")" == 800x450+* ]] || fail "window is $(window_geometry "$window") after resizing"
window_picture "$window" "$WORK/resized.png"
convert "$WORK/resized.png" -resize '640x360!' "$WORK/resized_small.png"
scaled=$(picture_difference "$WORK/paused1.png" "$WORK/resized_small.png" 640x360+0+0)
awk -v d="$scaled" 'BEGIN { exit !(d < 0.02) }' || fail "the resized picture is not the same picture ($scaled)"
pass "resizing the window resizes the picture (difference to the smaller one $scaled)"

[[ -e "$run/imgui_config.ini" || -e "$run/imgui.ini" ]] && fail "the overlay wrote a settings file"
quit_with_escape "$window"
expect_status 0
