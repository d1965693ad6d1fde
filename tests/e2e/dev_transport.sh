#!/usr/bin/env bash
# mokvart-dev's command line and transport keys. --help lists every option and key; a bad option
# gives the usage and status 2 before anything opens. In the window, with the song paused, every key
# moves the song to the exact place on the grid its log line names: Home, a beat, a bar, the next
# eight-bar line, the first row of a scene on the timeline; L loops the eight bars around it. Closing
# the window quits.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

run_without_display "$MOKVART_DEV" --help
expect_status 0
for word in --size --fullscreen --at --loop --audio-offset --mute --help Space Left Right "Page Up" Home "1 ... 9" \
    F1 Escape; do
    grep -qF -- "$word" "$WORK/stdout" || fail "--help does not mention $word"
done
for bad in "--bogus" "--size 640" "--at 3:7" "--loop 16-8" "--audio-offset soon" "--mute=1"; do
    # shellcheck disable=SC2086 # each case is a list of words
    run_without_display "$MOKVART_DEV" $bad
    expect_status 2
    grep -q "^usage: " "$WORK/stderr" || fail "no usage for $bad"
done
pass "--help and bad options"

run=$(make_dev_run_folder)
start_mokvart_dev "$run" --size 320x180 --mute --at 2:1
window=$(wait_dev_window 60 "Playing at bar 2:1 (4.219 s)")

# Presses $1 until the log gains one more line that grep $3 (-x: exact, -E: pattern) finds for $2; a
# press while a slow frame is being made can be missed, so each press is checked before the next.
press_until() {
    local key=$1 wanted=$2 how=$3 try before
    before=$(grep -c "$how" -- "$wanted" "$WORK/stderr" || true)
    for try in 1 2 3; do
        press_key "$window" "$key"
        sleep 0.6
        (($(grep -c "$how" -- "$wanted" "$WORK/stderr" || true) > before)) && return 0
    done
    fail "$key did not log \"$wanted\""
}
press_for_line() { press_until "$1" "$2" -xF; }

press_until space '^Paused at bar [0-9]+:[0-3] \(' -E
press_for_line Home "Start at bar 0:0 (0.000 s)"
press_for_line Right "Moved at bar 0:1 (0.469 s)"
press_for_line Next "Moved at bar 1:0 (1.875 s)"
press_for_line shift+Next "Moved at bar 8:0 (15.000 s)"
press_for_line Prior "Moved at bar 7:0 (13.125 s)"
press_for_line Left "Moved at bar 6:3 (12.656 s)"
press_for_line 3 "building_effu at bar 8:0 (15.000 s)"
press_for_line l "Looping bars 8-16"
press_for_line 9 "final at bar 88:0 (165.000 s)"
pass "transport keys land on the grid"

# Unlike the demo, the developer program closes when its window is closed.
wait_event_loop "$window"
send_close_request "$window"
wait_mokvart_exit 20
expect_status 0
pass "closing the window quits"
