#!/usr/bin/env bash
# About a minute of the real show in the sanitizer build: the launcher is passed at 1280 x 720, the demo
# plays its song for 60 s and is ended with Escape. The run must end with status 0, log no error and
# leave no AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report (leaks inside the
# system's libraries are suppressed by tests/sanitize/lsan.supp, never those of our own code).
source "$(dirname "$0")/../e2e/common.sh" "$@"
MOK_E2E_SCRIPT_TIMEOUT=${MOK_E2E_SCRIPT_TIMEOUT:-420} e2e_own_display "$@"

show_seconds=60
# This run's reports land in its own folder, whatever the suite around it chose.
reports="$WORK/sanitizer"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:log_path=$reports"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:log_path=$reports"

MOK_RUN_TIMEOUT=$((show_seconds + 240))
start_mokvart
pass_launcher 1280x720 windowed novsync
window=$(wait_demo_window 120)
wait_event_loop "$window" 180
started=$SECONDS
while ((SECONDS - started < show_seconds)); do
    mokvart_running || fail "the program ended $((SECONDS - started))s into the show"
    sleep 1
done
quit_with_escape "$window" 60

if compgen -G "$reports.*" >/dev/null; then
    cat "$reports".* >&2
    fail "the sanitizers reported the errors above"
fi
grep -q "Sanitizer\|runtime error:" "$WORK/stderr" && fail "a sanitizer report reached standard error"
expect_status 0
grep -q "ERROR: " "$WORK/stderr" && fail "an error was logged"
pass "${show_seconds}s of the show ended by Escape with status 0 and no sanitizer report"
