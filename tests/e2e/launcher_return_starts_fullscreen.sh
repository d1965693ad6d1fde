#!/usr/bin/env bash
# Return pressed as soon as the launcher shows starts the demo with the preselected choices: a
# 1920 x 1080 full-screen window with vertical sync on.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

start_mokvart
wait_launcher_dialog >/dev/null
dialog_keys Return
window=$(wait_demo_window)
geometry=$(window_geometry "$window")
[[ "$geometry" == "1920x1080+0+0" ]] || fail "window geometry $geometry, expected 1920x1080 at 0,0"
window_is_fullscreen "$window" || fail "the window is not in full-screen state"
wait_log_line "VSYNC: on"
stop_mokvart
expect_log_in_order "Launcher set, starting\." "Creating SDL window" "Creating GL context" "VSYNC: on"
pass "Return at once: 1920x1080 full screen, VSYNC: on"
