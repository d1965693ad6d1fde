#!/usr/bin/env bash
# Each way of declining in the launcher (Escape, the close box, the "amateur" button) ends the program
# with status 0 at once: no window, and not one line logged after those written before the dialog.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

decline_with() {
    local how=$1 dialog
    start_mokvart
    dialog=$(wait_launcher_dialog)
    cp "$WORK/stderr" "$WORK/stderr.before"
    case "$how" in
    escape) dialog_keys Escape ;;
    close-box) send_close_request "$dialog" ;;
    amateur) dialog_keys Tab Return ;; # the quit button follows the start button, which has the focus
    esac
    wait_mokvart_exit 20
    expect_status 0
    cmp -s "$WORK/stderr.before" "$WORK/stderr" || fail "$how: lines were logged after the launcher ran"
    [[ ! -s "$WORK/stdout" ]] || fail "$how: something was written to standard output"
    [[ -z "$(visible_mokvart_windows)" ]] || fail "$how: a MOKVART window is still shown"
    pass "$how: status 0, no window, nothing logged after the launcher"
}

decline_with escape
decline_with close-box
decline_with amateur
