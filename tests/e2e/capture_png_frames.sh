#!/usr/bin/env bash
# mokvart-capture's PNG frames are reproducible: the same range twice gives byte-identical files, and
# a range rendered as two halves gives the same files as one run through it (the second half starts
# mid-scene, across the cut from "tree" to "building_effu" at 15 s). One picture with --frame equals
# the range's frame at the same time.
source "$(dirname "$0")/common.sh" "$@"

range=(--size 640x360 --fps 8 --from 14.5 --to 15.5)
run_capture "${range[@]}" --png "$WORK/one"
expect_status 0
[[ $(ls "$WORK/one" | wc -l) -eq 8 ]] || fail "expected 8 frames, found: $(ls "$WORK/one")"
[[ -f "$WORK/one/frame_000116.png" && -f "$WORK/one/frame_000123.png" ]] ||
    fail "frames are numbered from the song's start: $(ls "$WORK/one")"
grep -q "capture: 8/8 frames" "$WORK/stderr" || fail "no plain progress line on a non-terminal"

run_capture "${range[@]}" --png "$WORK/again"
expect_status 0
diff -r "$WORK/one" "$WORK/again" >/dev/null || fail "two captures of the same range differ"

run_capture --size 640x360 --fps 8 --from 14.5 --to 14.9 --png "$WORK/halves"
expect_status 0
run_capture --size 640x360 --fps 8 --from 14.9 --to 15.5 --png "$WORK/halves"
expect_status 0
diff -r "$WORK/one" "$WORK/halves" >/dev/null || fail "two halves differ from one run"

run_capture --size 640x360 --frame 15.25 --png "$WORK/single.png"
expect_status 0
cmp -s "$WORK/single.png" "$WORK/one/frame_000122.png" || fail "--frame 15.25 differs from frame 122 at 8 fps"
[[ -z "$(find "$WORK" -name '*.part')" ]] || fail "part files left behind"
pass "identical frames across runs, halves and --frame"
