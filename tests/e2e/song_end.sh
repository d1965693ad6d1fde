#!/usr/bin/env bash
# The demo plays its song to the end by itself: in a scratch working directory whose data/ holds the
# short test song as "kelmo_10.mp3" (everything else linked from the real data/), the program runs
# without any key press, stops when the song has played out and returns 0 after its shut-down.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

song="$REPO/tests/fixtures/song/short.mp3"
[[ -f "$song" ]] || fail "missing test song $song"
scratch="$WORK/run"
mkdir -p "$scratch/data"
for entry in "$REPO"/data/*; do
    [[ "$(basename "$entry")" == "kelmo_10.mp3" ]] || ln -s "$entry" "$scratch/data/"
done
ln -s "$song" "$scratch/data/kelmo_10.mp3"
# The test song lasts about 3 s: ending much sooner means something other than its end stopped the
# demo; more than a minute means the end was never noticed.
min_seconds=2.0

start_mokvart "$scratch"
pass_launcher 1280x720 windowed novsync
wait_log_line "Loading song data/kelmo_10.mp3" 30
started=$(date +%s.%N)
wait_mokvart_exit 60
ended=$(date +%s.%N)
expect_status 0
expect_log_in_order "Using audio: SDL driver [a-z0-9]+, mpg123 [0-9]+\.[0-9]+\.[0-9]+" "Audio latency: [0-9]+ ms" "Creating SDL window" \
    "Loading song data/kelmo_10\.mp3"
grep -q "ERROR: " "$WORK/stderr" && fail "an error was logged"
elapsed=$(awk -v s="$started" -v e="$ended" 'BEGIN { printf "%.2f", e - s }')
awk -v t="$elapsed" -v min="$min_seconds" 'BEGIN { exit !(t >= min) }' ||
    fail "the program ended ${elapsed}s after loading the song, before it could have played out"
pass "the song played to its end (${elapsed}s after loading) and the program returned 0"
