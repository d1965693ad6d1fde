#!/usr/bin/env bash
# Broken data, run through the real program: each case is a scratch copy of data/ (links to the real
# files) with one thing broken, and every run must end either with the expected "ERROR: " message as
# the last thing on standard error and status 1 (the fatal box dismissed with Return), or, for wild
# parameter values, with one warning naming the parameter and status 0 after a few seconds of frames
# and Escape. A signal, an assertion, any other status or a hang fails the table.
source "$(dirname "$0")/common.sh" "$@"
MOK_E2E_SCRIPT_TIMEOUT=480
e2e_own_display "$@"

RUNS=${MOK_MALFORMED_RUNS:-3}
SIZE=320x240         # windowed, no vsync, the smallest frames: the cases are about data, not pictures
WARNING_SECONDS=1    # frames drawn with a wild parameter before Escape
export MOK_RUN_TIMEOUT=45

# ---- scratch data ------------------------------------------------------------------------------------

# A data/ under $1 of links to the real entries; the folders named after it become real folders of
# links, so a case can replace one file in them. Broken files are always new files, never written
# through a link. The 3-second test song stands in for the real one: decoding it is quick, and a run
# that outlives it still ends with status 0.
make_data() {
    local dir=$1 folder entry
    shift
    mkdir -p "$dir/data"
    for entry in "$REPO"/data/*; do ln -s "$entry" "$dir/data/"; done
    ln -sf "$REPO/tests/fixtures/song/short.mp3" "$dir/data/kelmo_10.mp3"
    for folder in "$@"; do
        rm "$dir/data/$folder"
        mkdir "$dir/data/$folder"
        for entry in "$REPO/data/$folder"/*; do ln -s "$entry" "$dir/data/$folder/"; done
    done
}

# A one-key track file: key count 1, row 0, the value's four little-endian bytes, step.
write_track() { printf "\x01\x00\x00\x00\x00\x00\x00\x00$2\x00" >"$D/sync/trak_$1.track"; }
set_track() {
    rm -f "$D/sync/trak_$1.track"
    write_track "$1" "$2"
}
# Puts the effect track on one scene: 0 tree, 1 fullscreen_effu, 5 raymarched, 7 lopetus.
scene() {
    case $1 in
    0) set_track effect '\x00\x00\x00\x00' ;;
    1) set_track effect '\x00\x00\x80\x3f' ;;
    5) set_track effect '\x00\x00\xa0\x40' ;;
    7) set_track effect '\x00\x00\xe0\x40' ;;
    esac
}
# A copy of a real file (replacing its link) that the case then edits.
own_copy() {
    rm "$D/$1"
    cp "$REPO/data/$1" "$D/$1"
}
# Overwrites bytes at an offset of a file: patch FILE OFFSET '\xNN...'.
patch_bytes() { printf "$3" | dd of="$D/$1" bs=1 seek="$2" conv=notrunc status=none; }
shader_first_line() {
    rm "$D/shaders/walls.glsl"
    { echo "$1"; cat "$REPO/data/shaders/walls.glsl"; } >"$D/shaders/walls.glsl"
}

# ---- the cases ---------------------------------------------------------------------------------------
# Each case: a function that breaks $D (folders to copy first are in CASES), and the expected end:
# "fatal" with an extended regular expression for the message, or "warning" with the exact line.

break_song_garbage() { rm "$D/kelmo_10.mp3" && head -c 50000 /dev/urandom >"$D/kelmo_10.mp3"; }
break_song_empty() { rm "$D/kelmo_10.mp3" && : >"$D/kelmo_10.mp3"; }
break_song_directory() { rm "$D/kelmo_10.mp3" && mkdir "$D/kelmo_10.mp3"; }
break_colorlut_directory() { rm "$D/colorlut.png" && mkdir "$D/colorlut.png"; }
break_textures_folder_is_a_file() { rm "$D/textures" && echo "not a folder" >"$D/textures"; }
break_texture_truncated_png() { rm "$D/textures/bugs.png" && head -c 3000 "$REPO/data/textures/bugs.png" >"$D/textures/bugs.png"; }
break_texture_garbage() { rm "$D/textures/title.png" && head -c 4000 /dev/urandom >"$D/textures/title.png"; }
break_texture_3gib() { truncate -s 3G "$D/textures/huge.png"; } # sparse: no disk space
break_shader_include_cycle() { shader_first_line '#include "walls.glsl"'; }
break_shader_include_directory() { mkdir "$D/shaders/lib" && shader_first_line '#include "lib"'; }
break_shader_include_missing() { shader_first_line '  #include "nothere.glsl"'; }
break_shader_include_unparsable() { shader_first_line '#include <common.glsl>'; }
# The tree of the first frames draws with "shiny": these break the show after the song has started.
# A material naming a shader that is not loaded is skipped with a warning, so its first use is fatal.
break_material_unknown_shader() {
    rm "$D/materials/shiny.mat" && printf 'shader nothere\nuniforms:\n' >"$D/materials/shiny.mat"
}
break_material_unknown_texture() {
    own_copy materials/shiny.mat && echo "texture2d tex nothere" >>"$D/materials/shiny.mat"
}
break_kpl_version() { rm "$D/meshes/donut.kpl" && printf 'KPL0\x02\x00\x00\x00' >"$D/meshes/donut.kpl"; }
break_kpl_vertex_count() { own_copy meshes/donut.kpl && patch_bytes meshes/donut.kpl 96 '\xff\xff\xff\xff'; }
break_kpl_attribute_offset() { own_copy meshes/donut.kpl && patch_bytes meshes/donut.kpl 32 '\xa0\x0f\x00\x00'; }
break_obj_index() { own_copy meshes/pylvas.obj && echo "f 1 2 99999" >>"$D/meshes/pylvas.obj"; }
break_effect_track_directory() { rm "$D/sync/trak_effect.track" && mkdir "$D/sync/trak_effect.track"; }
break_nebula_size_huge() { scene 7 && set_track nebula_size '\xca\xf2\x49\x71'; }
break_nebula_size_infinite() { scene 7 && set_track nebula_size '\x00\x00\x80\x7f'; }
break_num_branch_streaks() { scene 5 && set_track num_branch '\x5e\xd0\x32\x4f'; }
break_num_branch_donuts_nan() { scene 1 && set_track num_branch '\x00\x00\xc0\x7f'; }
break_star_count_huge() { scene 0 && set_track star_count '\xa5\xd4\x68\x53'; }

# name | folders to copy | end | expected
CASES=$(
    cat <<'EOF'
song_garbage||fatal|Couldn't create stream
song_empty||fatal|Couldn't create stream
song_directory||fatal|Couldn't read file data/kelmo_10\.mp3: not a regular file
colorlut_directory||fatal|Couldn't read file data/colorlut\.png: not a regular file
textures_folder_is_a_file||fatal|Couldn't open directory data/textures/? for listing
texture_truncated_png|textures|fatal|SOIL: Couldn't load image textures/bugs\.png
texture_garbage|textures|fatal|SOIL: Couldn't load image textures/title\.png
texture_3gib|textures|fatal|Couldn't read file data/textures/huge\.png: 3221225472 bytes is above the limit of 1073741824
shader_include_cycle|shaders|fatal|Shader #include cycle: shaders/walls\.glsl -> shaders/walls\.glsl
shader_include_directory|shaders|fatal|Couldn't open shader file 'shaders/lib' for reading \(included from 'shaders/walls\.glsl' at line 1\)\.
shader_include_missing|shaders|fatal|Couldn't open shader file 'shaders/nothere\.glsl' for reading \(included from 'shaders/walls\.glsl' at line 1\)\.
shader_include_unparsable|shaders|fatal|Couldn't parse #include in shader 'shaders/walls\.glsl' at line 1
material_unknown_shader|materials|fatal|Canvaso::useMaterial: material 'shiny' is not loaded
material_unknown_texture|materials|fatal|Material 'shiny' uses texture 'nothere', which is not loaded
kpl_version|meshes|fatal|Mesh version 2 is invalid!
kpl_vertex_count|meshes|fatal|Mesh binary 'data/meshes/donut\.kpl' ends early: the vertex data needs 223338299340 bytes, only [0-9]+ are left
kpl_attribute_offset|meshes|fatal|Mesh binary 'data/meshes/donut\.kpl': attribute 0 \(16 bytes at offset 4000, stride 52\) reads outside its [0-9]+ vertices of 52 bytes
obj_index|meshes|fatal|meshes/pylvas\.obj:[0-9]+: position index 99999 is beyond the [0-9]+ positions in the file
effect_track_directory|sync|warning|WARNING: Rejected track file data/sync/trak_effect.track: not a regular file of at most 1073741824 bytes
nebula_size_huge|sync|warning|WARNING: Parameter "nebula_size" value 1e+30 is out of range; using 240
nebula_size_infinite|sync|warning|WARNING: Parameter "nebula_size" value inf is out of range; using 0
num_branch_streaks|sync|warning|WARNING: Parameter "num_branch" value 3e+09 is out of range; using 100000
num_branch_donuts_nan|sync|warning|WARNING: Parameter "num_branch" value nan is out of range; using 0
star_count_huge|sync|warning|WARNING: Parameter "star_count" value 1e+12 is out of range; using 100000
EOF
)

# ---- running ---------------------------------------------------------------------------------------

# Waits for the program to end (at most $1 seconds), answering its fatal box with Return once the error
# is on standard error. The box is SDL's own window, found by its caption (TESTING.md).
end_through_fatal_box() {
    local limit=$1 waited=0 box
    while mokvart_running; do
        if grep -q "ERROR: " "$WORK/stderr"; then
            box=$(xwininfo -root -tree | grep -F '"Error occured"' | awk '{print $1}' | head -n 1 || true)
            if [[ -n "$box" ]]; then
                xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key Return 2>/dev/null || true
            fi
        fi
        ((waited < limit * 10)) || fail "still running ${limit}s after the start (status: hang)"
        sleep 0.1
        waited=$((waited + 1))
    done
    MOK_STATUS=0
    wait "$MOK_PID" || MOK_STATUS=$?
    MOK_PID=""
}

# pass_launcher with shorter key delays: the table passes the launcher on every run.
pass_launcher_quickly() {
    wait_launcher_dialog >/dev/null
    xdotool key --delay 20 Tab Tab
    xdotool type --delay 15 "$SIZE"
    xdotool key --delay 20 Tab space Tab space Return
}

# Ends the running demo with short Escape taps (50 ms, often shorter than a frame: the key latch keeps
# them), one a second, until the program has ended (at most 20 s).
tap_escape_until_end() {
    local window=$1 started=$SECONDS i
    while mokvart_running; do
        ((SECONDS - started < 20)) || fail "Escape did not end the program"
        xdotool windowfocus --sync "$window" 2>/dev/null && xdotool keydown Escape && sleep 0.05 &&
            xdotool keyup Escape || true
        for ((i = 0; i < 10; i++)); do
            mokvart_running || break
            sleep 0.1
        done
    done
    MOK_STATUS=0
    wait "$MOK_PID" || MOK_STATUS=$?
    MOK_PID=""
}

check_fatal() {
    local pattern=$1 last
    expect_status 1
    last=$(tail -n 1 "$WORK/stderr")
    LAST="$last" PATTERN="^ERROR: (${pattern})\$" awk 'BEGIN { exit !(ENVIRON["LAST"] ~ ENVIRON["PATTERN"]) }' ||
        fail "the last line \"$last\" is not \"ERROR: $pattern\""
    [[ "$(tail -c 1 "$WORK/stderr" | od -An -c | tr -d ' ')" != '\n' ]] || fail "the error ends with a newline"
}

check_warning() {
    local line=$1 count
    expect_status 0
    count=$(grep -cxF -- "$line" "$WORK/stderr" || true)
    [[ "$count" == 1 ]] || fail "\"$line\" logged $count times, expected once"
    grep -q "ERROR: " "$WORK/stderr" && fail "an error was logged"
    return 0
}

run_case() {
    local name=$1 folders=$2 end=$3 expected=$4 run=$5 window started=$SECONDS
    D="$WORK/$name-$run/data"
    make_data "${D%/data}" ${folders//,/ }
    "break_$name"
    start_mokvart "${D%/data}"
    pass_launcher_quickly
    if [[ "$end" == fatal ]]; then
        end_through_fatal_box 40
        check_fatal "$expected"
    else
        window=$(wait_demo_window 40)
        wait_event_loop "$window" 40
        sleep "$WARNING_SECONDS"
        tap_escape_until_end "$window"
        check_warning "$expected"
    fi
    rm -rf "${D%/data}"
    printf '%-28s run %d  %-7s status %s  %3ds\n' "$name" "$run" "$end" "$MOK_STATUS" $((SECONDS - started))
}

table_started=$SECONDS
cases=0
while IFS='|' read -r name folders end expected; do
    [[ -n "$name" ]] || continue
    for ((run = 1; run <= RUNS; run++)); do run_case "$name" "$folders" "$end" "$expected" "$run"; done
    cases=$((cases + 1))
done <<<"$CASES"
pass "$cases malformed data folders x $RUNS runs: every run ended as expected ($((SECONDS - table_started))s)"
