#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer into
# build-asan/ (or $MOKVART_SANITIZE_BUILD_DIR) and runs the whole test suite there under a virtual X
# server, plus the "sanitize" runs (a minute of the show). Every process writes its AddressSanitizer and
# LeakSanitizer reports to <build>/sanitizer-reports (UndefinedBehaviorSanitizer's go to standard
# error, which ctest keeps in its log), and any sanitizer stops a process with status 86, never the
# program's own 1. The suite fails when a test fails or when any report was written anywhere, so a
# report is seen even where a test would have accepted the outcome. Tests that failed while
# LeakSanitizer's own tracer crashed (a tool fault, no finding) run once more. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --sanitize

build_dir=${MOKVART_SANITIZE_BUILD_DIR:-build-asan}
# -O1 keeps the build and the runs quick and -g1 (line tables) the stacks readable; NDEBUG as in the
# shipped build.
flags="-O1 -g1 -DNDEBUG"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOKVART_SANITIZE=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

reports="$(realpath "$build_dir")/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# The default fast unwinder: the slow one deadlocks while Mesa's JIT compiles shaders. Libraries stay
# loaded until exit so leak reports can name them (tests/sanitize/keep_libraries_loaded.c); that
# preload comes before the sanitizer runtime, which ASan accepts once told.
export LD_PRELOAD="$(realpath "$build_dir")/tests/sanitize/libkeep_libraries_loaded.so"
export ASAN_OPTIONS="log_path=$reports/report:exitcode=86:detect_leaks=1:check_initialization_order=1"
ASAN_OPTIONS+=":verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The broken-data table runs each case once here: the normal suite repeats them, and under the
# sanitizers one run of each already takes minutes.
export MOK_MALFORMED_RUNS=${MOK_MALFORMED_RUNS:-1}

# What a sanitizer writes when it found something. LeakSanitizer's own tracer can crash at a process's
# exit ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error"): a fault of the tool
# with no finding in it, which a second run of the same test does not repeat.
real_report='runtime error:|ERROR: (Address|Leak|UndefinedBehavior|Thread|Memory)Sanitizer|SUMMARY: [A-Za-z]*Sanitizer'
tool_fault='LeakSanitizer has encountered a fatal error'

run_suite() {
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --test-dir "$build_dir" --output-on-failure -j 2 "$@"
}

# Fails on reports in the test output (UndefinedBehaviorSanitizer's go there) and in the report files;
# report files that hold only a tracer crash are moved aside and counted in `tool_faults`.
tool_faults=0
check_reports() {
    local found=0 test_log="$build_dir/Testing/Temporary/LastTest.log"
    if grep -qE "$real_report" "$test_log" 2>/dev/null; then
        grep -E -B2 -A20 "$real_report" "$test_log" >&2
        echo "FAIL: sanitizer reports in the test output above (full log: $test_log)" >&2
        found=1
    fi
    if compgen -G "$reports/report.*" >/dev/null; then
        for report in "$reports"/report.*; do
            if grep -q "$tool_fault" "$report" && ! grep -qE "$real_report" "$report"; then
                mkdir -p "$reports/tool-faults"
                mv "$report" "$reports/tool-faults/"
                tool_faults=$((tool_faults + 1))
                continue
            fi
            echo "=== $report" >&2
            cat "$report" >&2
            found=1
        done
        [[ $found -eq 0 ]] || echo "FAIL: the sanitizers reported the errors above (kept in $reports)" >&2
    fi
    return "$found"
}

status=0
findings=0
run_suite "$@" || status=$?
check_reports || findings=1
# Tests that failed while the leak tracer crashed run once more; any real finding fails at once.
if [[ $findings -eq 0 && $status -ne 0 && $tool_faults -gt 0 ]]; then
    echo "LeakSanitizer's tracer crashed $tool_faults time(s) (kept in $reports/tool-faults):" \
        "running the failed tests again" >&2
    status=0
    run_suite --rerun-failed || status=$?
    check_reports || findings=1
fi
[[ $findings -eq 0 ]] || status=1
exit "$status"
