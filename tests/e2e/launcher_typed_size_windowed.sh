#!/usr/bin/env bash
# A size typed into the launcher's resolution field with both boxes unchecked starts a window of that
# size, centred, not full screen, with vertical sync off.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

start_mokvart
pass_launcher 1024x768 windowed novsync
window=$(wait_demo_window)
geometry=$(window_geometry "$window")
[[ "$geometry" == "1024x768+448+156" ]] || fail "window geometry $geometry, expected 1024x768 centred"
window_is_fullscreen "$window" && fail "the window is in full-screen state"
wait_log_line "VSYNC: off"
stop_mokvart
expect_log_in_order "Launcher set, starting\." "Creating SDL window" "Creating GL context" "VSYNC: off"
pass "typed 1024x768, boxes unchecked: a 1024x768 window, VSYNC: off"
