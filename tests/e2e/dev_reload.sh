#!/usr/bin/env bash
# mokvart-dev reloads what is saved: a change to an included file rebuilds every shader made of it
# within about a second; a broken include keeps the last good programs running and names the
# include's file and line; restoring the file clears the error. A saved timeline is compiled into the
# tracks; a broken one is reported. The program keeps running through all of it and quits with Escape.
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

run=$(make_dev_run_folder)
noise="$run/data/shaders/include/noise.glsl"
cp "$noise" "$WORK/noise.orig"
lines=$(wc -l <"$noise")

start_mokvart_dev "$run" --size 320x180 --mute
window=$(wait_dev_window 60)

# Waits for a log line matching the extended regular expression $1 (at most $2 seconds); prints the
# milliseconds it took.
wait_log_match() {
    local started waited=0
    started=$(date +%s%N)
    until grep -qE -- "$1" "$WORK/stderr"; do
        mokvart_running || fail "the program ended before logging /$1/"
        ((waited < $2 * 20)) || fail "no log line /$1/ after $2 s"
        sleep 0.05
        waited=$((waited + 1))
    done
    echo $((($(date +%s%N) - started) / 1000000))
}

# About a second is the promise; the limit leaves room for a machine shared with other work, and the
# figure is printed.
echo "// touched" >>"$noise"
took=$(wait_log_match "^Reload: shader 'shaders/sky.glsl' reloaded$" 3)
pass "an include's change rebuilt the shaders made of it after ${took} ms"
for shader in nebula pillar ribbon shiny walls; do
    wait_log_match "^Reload: shader 'shaders/$shader.glsl' reloaded$" 5 >/dev/null
done
grep -q "^Reload: shader 'shaders/bloom.glsl'" "$WORK/stderr" && fail "a shader that does not include the file was rebuilt"

cp "$WORK/noise.orig" "$noise"
echo "float brokenNoise() { return undefinedNoiseScale; }" >>"$noise"
wait_log_match "^WARNING: Reload: 'shaders/sky.glsl' failed, the last good version stays" 10 >/dev/null
wait_log_match "shaders/include/noise.glsl:$((lines + 1)): error: .*undefinedNoiseScale" 5 >/dev/null
pass "the broken include is reported at shaders/include/noise.glsl:$((lines + 1))"
mokvart_running || fail "the program ended on a broken shader"

cp "$WORK/noise.orig" "$noise"
wait_log_match "^Reload: shader 'shaders/sky.glsl' fixed$" 10 >/dev/null
pass "restoring the include cleared the error"

# The timeline source: a saved change runs the compiler, which rewrites the tracks, which reload; a
# broken timeline is reported and writes nothing.
timeline="$run/tools/timeline/mokvart.timeline"
probe="$run/data/sync/trak_dev_reload_probe.track"
printf 'track dev_reload_probe\n  0:0  5  step\n' >>"$timeline"
wait_log_match "^Reload: timeline 'tools/timeline/mokvart.timeline' reloaded$" 10 >/dev/null
wait_log_match "^Reload: [1-9][0-9]* tracks reloaded from the timeline$" 5 >/dev/null
[[ -f "$probe" ]] || fail "the compiler did not write the new track"
pass "a saved timeline is compiled and its tracks reloaded"
printf 'track dev_reload_broken\n  0:0  not-a-number  step\n' >>"$timeline"
wait_log_match "^WARNING: Reload: 'tools/timeline/mokvart.timeline' failed" 10 >/dev/null
[[ ! -e "$run/data/sync/trak_dev_reload_broken.track" && -f "$probe" ]] || fail "a broken timeline wrote tracks"
mokvart_running || fail "the program ended on a broken timeline"
pass "a broken timeline is reported and changes nothing"

[[ -e "$run/imgui_config.ini" || -e "$run/imgui.ini" ]] && fail "the overlay wrote a settings file"
quit_with_escape "$window"
expect_status 0
pass "quit with Escape"
