#!/usr/bin/env bash
# tools/capture-split.sh: a range rendered as parts by GNU parallel (here through --sshloginfile with
# ":", this machine) and joined without re-encoding is one video with the right frame count, length
# and streams; bad options end with status 2.
source "$(dirname "$0")/common.sh" "$@"

split=$REPO/tools/capture-split.sh
build=$(dirname "$MOKVART")
echo ":" >"$WORK/logins"
MOK_STATUS=0
env -u DISPLAY timeout -k 5 240 "$split" --build "$build" --jobs 2 --sshloginfile "$WORK/logins" \
    --size 640x360 --fps 12 --from 30 --to 32 "$WORK/joined.mp4" >"$WORK/stdout" 2>"$WORK/stderr" ||
    MOK_STATUS=$?
expect_status 0
[[ "$(probe "$WORK/joined.mp4" stream=codec_name | tr '\n' ' ')" == "h264 aac " ]] || fail "streams"
[[ "$(probe "$WORK/joined.mp4" stream=nb_frames v:0)" == 24 ]] || fail "not 24 frames"
[[ "$(probe "$WORK/joined.mp4" format=duration)" == 2.000000 ]] ||
    fail "lasts $(probe "$WORK/joined.mp4" format=duration) s"
ffmpeg -v error -i "$WORK/joined.mp4" -f null - 2>"$WORK/decode" && [[ ! -s "$WORK/decode" ]] ||
    fail "the joined video does not decode cleanly: $(cat "$WORK/decode")"
[[ -z "$(ls -d "$build"/capture-split.* 2>/dev/null)" ]] || fail "parts left in $build"

for args in "--jobs 0 $WORK/x.mp4" "--bogus 1 $WORK/x.mp4" "--from 3:x $WORK/x.mp4" "--from 20 --to 20 $WORK/x.mp4" ""; do
    MOK_STATUS=0
    # shellcheck disable=SC2086
    "$split" --build "$build" $args >"$WORK/stdout" 2>"$WORK/stderr" || MOK_STATUS=$?
    [[ "$MOK_STATUS" == 2 ]] || fail "status $MOK_STATUS for: $args"
    [[ -s "$WORK/stderr" ]] || fail "no message for: $args"
done
[[ ! -e "$WORK/x.mp4" ]] || fail "a refused run wrote output"
pass "two parts joined into 24 frames, 2 s, H.264 and AAC"
