#!/usr/bin/env bash
# mokvart-capture refuses bad input with a clear message and status 2 before rendering anything, and
# writes nothing: malformed options (with the usage), a range outside the song or empty, an output it
# cannot write, ffmpeg missing. --help prints the usage and succeeds; a missing song is fatal as in
# the demo.
source "$(dirname "$0")/common.sh" "$@"

expect_refused() { # message-pattern, then the arguments
    local pattern=$1
    shift
    run_capture "$@"
    [[ "$MOK_STATUS" == 2 ]] || fail "status $MOK_STATUS for: $*"
    grep -qE -- "$pattern" "$WORK/stderr" || fail "no message matching \"$pattern\" for: $*"
}

expect_refused "unknown option --bogus" --bogus --png "$WORK/out"
grep -q "^usage: mokvart-capture" "$WORK/stderr" || fail "no usage after a malformed option"
expect_refused "choose one output" --size 640x360
expect_refused "--size wants" --size 640by360 --png "$WORK/out"
expect_refused "--fps wants" --fps fast --png "$WORK/out"
expect_refused "--from wants seconds or bar:beat" --from 3:x --png "$WORK/out"
expect_refused "even width and height" --size 641x360 --mp4 "$WORK/odd.mp4"
expect_refused "past the song's end at 18[0-9]\.[0-9]+ s" --to 500 --png "$WORK/out"
expect_refused "after the song's end" --frame 999 --png "$WORK/one.png"
expect_refused "is empty|holds no frame" --from 20 --to 20 --png "$WORK/out"
expect_refused "holds no frame" --from 20 --to 20.001 --fps 10 --png "$WORK/out"
: >"$WORK/a-file"
expect_refused "cannot make the folder" --png "$WORK/a-file/frames"
expect_refused "cannot write" --frame 1 --png "$WORK/no/such/folder/one.png"
expect_refused "cannot write" --mp4 "$WORK/no/such/folder/clip.mp4"
mkdir "$WORK/empty-path"
MOK_STATUS=0
(cd "$REPO" && exec env -u DISPLAY PATH="$WORK/empty-path" "$(command -v timeout)" -k 5 60 "$MOKVART_CAPTURE" \
    --size 640x360 --mp4 "$WORK/clip.mp4") >"$WORK/stdout" 2>"$WORK/stderr" || MOK_STATUS=$?
[[ "$MOK_STATUS" == 2 ]] || fail "status $MOK_STATUS with no ffmpeg on PATH"
grep -qF 'install the Debian package "ffmpeg"' "$WORK/stderr" || fail "the missing ffmpeg is not named"

[[ ! -e "$WORK/out" && ! -e "$WORK/clip.mp4" && ! -e "$WORK/one.png" ]] || fail "refused runs wrote output"
[[ -z "$(find "$WORK" -name '*.part')" ]] || fail "part files left behind"

run_capture --help
expect_status 0
grep -q "^usage: mokvart-capture" "$WORK/stdout" || fail "--help prints no usage"
grep -q -- "--frame T" "$WORK/stdout" || fail "--help does not list --frame"

# A missing song: the demo's fatal path, status 1 and the file layer's message.
mkdir -p "$WORK/nodata"
MOK_STATUS=0
(cd "$WORK/nodata" && exec env -u DISPLAY timeout -k 5 60 "$MOKVART_CAPTURE" --frame 1 --png "$WORK/x.png") \
    >"$WORK/stdout" 2>"$WORK/stderr" || MOK_STATUS=$?
expect_status 1
expect_fatal_message "Couldn't open file data/kelmo_10.mp3"
pass "bad input refused with status 2, nothing written"
