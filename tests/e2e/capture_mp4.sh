#!/usr/bin/env bash
# mokvart-capture --mp4: an H.264 yuv420p video with the song's matching range as AAC, exactly as long
# as the frames; Ctrl-C (SIGINT) stops it cleanly with a playable video of what was rendered.
source "$(dirname "$0")/common.sh" "$@"

run_capture --size 640x360 --fps 24 --from 30 --to 32 --mp4 "$WORK/clip.mp4"
expect_status 0
[[ -f "$WORK/clip.mp4" ]] || fail "no video written"
[[ "$(probe "$WORK/clip.mp4" stream=codec_name | tr '\n' ' ')" == "h264 aac " ]] ||
    fail "streams: $(probe "$WORK/clip.mp4" stream=codec_name | tr '\n' ' ')"
[[ "$(probe "$WORK/clip.mp4" stream=pix_fmt v:0)" == "yuv420p" ]] || fail "not yuv420p"
[[ "$(probe "$WORK/clip.mp4" stream=nb_frames v:0)" == "48" ]] || fail "not 48 frames"
duration=$(probe "$WORK/clip.mp4" format=duration)
awk -v d="$duration" 'BEGIN { exit !(d >= 1.99 && d <= 2.01) }' || fail "duration $duration, expected 2 s"
audio=$(probe "$WORK/clip.mp4" stream=duration a:0)
awk -v d="$audio" 'BEGIN { exit !(d >= 1.99 && d <= 2.01) }' || fail "audio lasts $audio s, expected 2 s"

# Interrupted: a long range stopped after a few seconds.
(cd "$REPO" && exec env -u DISPLAY SDL_AUDIODRIVER=dummy timeout -k 5 120 "$MOKVART_CAPTURE" --size 640x360 \
    --fps 24 --from 30 --to 60 --mp4 "$WORK/cut.mp4") >"$WORK/stdout" 2>"$WORK/stderr" &
capture=$!
# Interrupted once frames are being written: the first progress line comes after 5 s of rendering.
waited=0
until grep -q "^capture: [1-9]" "$WORK/stderr"; do
    kill -0 "$capture" 2>/dev/null || fail "the capture ended before it was interrupted"
    ((waited < 900)) || fail "no progress after 90 s"
    sleep 0.1
    waited=$((waited + 1))
done
child=$(ps -o pid= --ppid "$capture" | tr -d ' ')
kill -INT "${child:-$capture}"
status=0
wait "$capture" || status=$?
[[ $status -eq 130 ]] || fail "status $status after Ctrl-C, expected 130"
grep -q "interrupted; [0-9]* frames written" "$WORK/stderr" || fail "no interruption message"
frames=$(probe "$WORK/cut.mp4" stream=nb_frames v:0)
[[ "$frames" =~ ^[0-9]+$ && $frames -gt 0 && $frames -lt 720 ]] || fail "interrupted video has $frames frames"
[[ "$(probe "$WORK/cut.mp4" stream=codec_name | tr '\n' ' ')" == "h264 aac " ]] || fail "interrupted streams"
duration=$(probe "$WORK/cut.mp4" format=duration)
awk -v d="$duration" -v f="$frames" 'BEGIN { e = f / 24; exit !(d >= e - 0.01 && d <= e + 0.03) }' ||
    fail "interrupted video lasts $duration s for $frames frames"
ffmpeg -v error -i "$WORK/cut.mp4" -f null - || fail "the interrupted video does not decode"
[[ -z "$(find "$WORK" -name '*.part')" ]] || fail "part files left behind: $(find "$WORK" -name '*.part')"
pass "2 s clip with H.264 and AAC; interrupted capture kept $frames frames"
