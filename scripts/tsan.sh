#!/usr/bin/env bash
# Builds the capture program and the tests of its threads with ThreadSanitizer (gcc) into build-tsan/
# (or $MOKVART_TSAN_BUILD_DIR), runs those tests, then renders a long range of the show offscreen into
# an MP4 twice: with Mesa's rasteriser on one thread, then with its own threads. Every process writes
# its reports to <build>/tsan-reports; the script fails when a run fails or any report was written.
#   tsan.sh [--size WxH] [--from S] [--to S]     (default: 320x180, 0 to 80 s)
set -euo pipefail
cd "$(dirname "$0")/.."

size=320x180
from=0
to=80
while [[ $# -gt 0 ]]; do
    case "$1" in
    --size | --from | --to)
        [[ $# -ge 2 ]] || { echo "usage: $0 [--size WxH] [--from S] [--to S]" >&2; exit 2; }
        declare "${1#--}=$2"
        shift 2
        ;;
    *) echo "usage: $0 [--size WxH] [--from S] [--to S]" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh
build_dir=${MOKVART_TSAN_BUILD_DIR:-build-tsan}
flags="-O1 -g -DNDEBUG"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOKVART_TSAN=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target mokvart-capture test_capture test_base
# dlclose does nothing, so Mesa's driver stays mapped until exit: the sanitizer stops the process when
# a library named in a suppression is unloaded.
keep_loaded="$(realpath "$build_dir")/libkeep_libraries_loaded.so"
cc -shared -fPIC -O1 -o "$keep_loaded" tests/sanitize/keep_libraries_loaded.c

reports="$(realpath "$build_dir")/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="log_path=$reports/report:exitcode=86:suppressions=$PWD/tests/sanitize/tsan.supp"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY

status=0
run() {
    echo "== $*"
    LD_PRELOAD="$keep_loaded" timeout -k 5 3600 "$@" || { echo "FAIL (status $?): $*" >&2; status=1; }
}
run "$build_dir/tests/test_capture" --gtest_filter='FrameWriter.*'
run "$build_dir/tests/test_base" --gtest_filter='RunProgram.*:ChildInput.*'
out=$(mktemp -d /tmp/mokvart-tsan.XXXXXX)
trap 'rm -rf "$out"' EXIT
capture=("$build_dir/mokvart-capture" --size "$size" --from "$from" --to "$to" --mp4 "$out/show.mp4")
run env LP_NUM_THREADS=1 "${capture[@]}"
run env -u LP_NUM_THREADS "${capture[@]}"

if compgen -G "$reports/report.*" >/dev/null; then
    cat "$reports"/report.* >&2
    echo "FAIL: ThreadSanitizer reported the races above (kept in $reports)" >&2
    status=1
fi
[[ $status -ne 0 ]] || echo "ThreadSanitizer: no reports"
exit "$status"
