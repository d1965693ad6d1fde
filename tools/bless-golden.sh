#!/usr/bin/env bash
# Re-renders the golden frames' references on purpose, after a change that is meant to alter the
# pictures: every moment of tests/golden/moments.txt (or only the names given) rendered by
# mokvart-capture at 640x360 on the software renderer with its thread count pinned, exactly as the
# golden test renders them, into tests/golden/references/<name>.png. Review the pictures, then commit.
#
#   tools/bless-golden.sh [--build DIR] [NAME...]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=build
if [[ "${1:-}" == --build ]]; then
    build=$2
    shift 2
fi
capture=$(cd "$repo" && realpath "$build")/mokvart-capture
[[ -x "$capture" ]] || { echo "bless-golden: $capture is missing (build it first)" >&2; exit 2; }

blessed=0
while read -r name moment; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    if [[ $# -gt 0 && ! " $* " == *" $name "* ]]; then continue; fi
    out=$repo/tests/golden/references/$name.png
    (cd "$repo" && env -u DISPLAY LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy timeout -k 5 120 "$capture" \
        --size 640x360 --frame "$moment" --check-finite --png "$out" >/dev/null 2>&1) ||
        { echo "bless-golden: $name at $moment failed (run mokvart-capture by hand to see why)" >&2; exit 1; }
    echo "blessed $name ($moment): ${out#"$repo"/}"
    blessed=$((blessed + 1))
done <"$repo/tests/golden/moments.txt"
[[ $blessed -gt 0 ]] || { echo "bless-golden: no moment named $*" >&2; exit 2; }
