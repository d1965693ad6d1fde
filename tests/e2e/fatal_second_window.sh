#!/usr/bin/env bash
# A fatal error after the window exists, through a real program: constructing a second window ends the
# process with status 1 and the singleton message as the last thing on standard error. With no display
# the error box cannot show and returns at once instead of waiting.
source "$(dirname "$0")/common.sh" "$@"

run_without_display env SDL_VIDEODRIVER=offscreen "$E2E_BIN/second_window"
expect_status 1
log_has_line "Creating GL context" || fail "the first window was not created"
log_has_line "The second window was constructed." && fail "the second window was constructed"
expect_fatal_message "Window is a damn ugly singleton."
pass "a second window is fatal: status 1, \"ERROR: Window is a damn ugly singleton.\" with no newline"
