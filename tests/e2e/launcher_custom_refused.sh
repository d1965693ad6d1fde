#!/usr/bin/env bash
# Starting with "WxH (custom)" left selected gives no usable size: the launcher stays open (with a hint)
# instead of starting, and a size typed afterwards starts the demo with that size.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

start_mokvart
dialog=$(wait_launcher_dialog)
dialog_keys Tab Tab Down Down # to the field, then two entries down: the last one, "WxH (custom)"
dialog_keys Return
sleep 1
mokvart_running || fail "the program ended on an unusable size"
log_has_line "Creating SDL window" && fail "the demo started with an unusable size"
[[ "$(visible_mokvart_windows)" == "$dialog" ]] || fail "the launcher closed on an unusable size"
pass "\"WxH (custom)\" does not start"

# The field has the focus again, its text selected, so typing replaces it.
xdotool type --delay 40 800x600
dialog_keys Tab space Return # the full-screen box follows the field
window=$(wait_demo_window)
geometry=$(window_geometry "$window")
[[ "$geometry" == "800x600+560+240" ]] || fail "window geometry $geometry, expected 800x600 centred"
stop_mokvart
pass "a size typed after the hint starts an 800x600 window"
