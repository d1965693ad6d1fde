#!/usr/bin/env bash
# The real program with no display to show its launcher on: a fatal error with status 1 and the message
# as the last thing on standard error, before any window is attempted.
source "$(dirname "$0")/common.sh" "$@"

cd "$REPO"
run_without_display "$MOKVART"
expect_status 1
expect_log_in_order "Logger object created\." "Launcher set, starting\."
log_has_line "Creating SDL window" && fail "a window was attempted"
expect_fatal_message "Can't show the launcher dialog: no display to open it on"
pass "no display: status 1, the launcher's error and no window"
