#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $MOKVART_FUZZ_BUILD_DIR) and runs each
# for SECONDS, one after the other: fuzz.sh SECONDS [TARGET...]. New inputs go to
# <build>/corpus/<target> (the committed seeds in tests/fuzz/corpus are only read); a crash, a hang, a
# memory blow-up or a sanitizer report stops that target, keeps the input in <build>/artifacts/<target>
# and makes the script fail. Figures per target are printed at the end and kept in <build>/logs.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(track kpl obj material shader_include image)
seconds=${1:-}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 SECONDS [TARGET...]  (targets: ${all_targets[*]})" >&2; exit 2; }
shift
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")

bash scripts/install-deps.sh --fuzz
build_dir=${MOKVART_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOKVART_FUZZ=ON \
    -DMOKVART_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target fuzz_targets

# Scratch files of the file-reading targets go to memory when it can.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
summary=()
for target in "${targets[@]}"; do
    binary="$build_dir/tests/fuzz/fuzz_$target"
    [[ -x "$binary" ]] || { echo "unknown fuzz target: $target" >&2; exit 2; }
    corpus="$build_dir/corpus/$target"
    artifacts="$build_dir/artifacts/$target"
    log="$build_dir/logs/$target.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    echo "== fuzz_$target for ${seconds}s"
    status=0
    # Standard output and error of the parsers (their warnings and fatal messages) are closed; libFuzzer
    # and the sanitizers keep reporting on a copy of standard error.
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
        -print_final_stats=1 -dict="tests/fuzz/dict/$target.dict" -artifact_prefix="$artifacts/" \
        "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    corp=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$last")
    line="fuzz_$target: ${runs:-?} runs, cov ${cov:-?}, ft ${ft:-?}, corpus ${corp:-?}"
    if [[ $status -ne 0 ]]; then
        line+=" -- FAILED (status $status, see $log and $artifacts)"
        failed+=("$target")
        grep -E -A30 'ERROR:|fuzz harness:|Test unit written' "$log" | head -60 || true
    fi
    echo "$line"
    summary+=("$line")
done

echo "== fuzzing summary (${seconds}s per target)"
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzzing found problems in: ${failed[*]}" >&2
    exit 1
fi
