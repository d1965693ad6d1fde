#!/usr/bin/env bash
# The demo window end to end: it opens titled "MOKVART" showing a black first frame, stays up when
# asked to close the way a window manager's close box asks, and ends on Escape with status 0 and the
# start-up lines in order.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

start_mokvart
pass_launcher 1280x720 windowed vsync
window=$(wait_demo_window)
window_is_black "$window" || fail "the first frame shown is not black"
geometry=$(window_geometry "$window")
[[ "$geometry" == "1280x720+320+180" ]] || fail "window geometry $geometry, expected 1280x720 centred"
pass "window opened black, 1280x720, centred"

send_close_request "$window"
wait_event_loop "$window"
sleep 0.5
mokvart_running || fail "the program ended on a close request"
[[ "$(visible_mokvart_windows)" == "$window" ]] || fail "the window went away on a close request"
pass "a close request leaves the demo running"

quit_with_escape "$window"
expect_status 0
expect_log_in_order "Logger object created\." "Launcher set, starting\." "Creating SDL window" \
    "Creating GL context" "VSYNC: on" "OpenGL .+, GLSL .+"
pass "Escape ends the demo with status 0 and the start-up lines in order"
