# Shared helpers for the end-to-end scripts (sourced, never run as a test): a private X server, the
# program started in the background with a time-out, its windows found and driven with xdotool, the
# launcher dialog passed, and checks on the exit status, the log and the screen.
#
# A script starts with:
#   source "$(dirname "$0")/common.sh" "$@"    # $1: the mokvart binary, $2: the repository root
#   e2e_own_display "$@"                       # re-runs the script under its own Xvfb (when it needs one)
set -euo pipefail

MOKVART=$(realpath "$1")
REPO=$(realpath "$2")
E2E_BIN=${MOK_E2E_BIN:-$(dirname "$MOKVART")/tests/e2e}
MOKVART_CAPTURE=$(dirname "$MOKVART")/mokvart-capture
E2E_SCREEN="1920x1080x24"
E2E_NAME=$(basename "$0" .sh)
WORK=$(mktemp -d "/tmp/mokvart-e2e-$E2E_NAME.XXXXXX")
MOK_PID=""
MOK_STATUS=""

e2e_cleanup() {
    if [[ -n "$MOK_PID" ]]; then stop_mokvart; fi
    rm -rf "$WORK"
}
trap e2e_cleanup EXIT

# Re-executes the calling script under a 1920 x 1080 Xvfb of its own; the whole run has a time-out.
# -noreset: an X server resets when its last client leaves, and a program started during the reset
# cannot connect.
e2e_own_display() {
    if [[ -z "${MOK_E2E_OWN_DISPLAY:-}" ]]; then
        rm -rf "$WORK"
        trap - EXIT
        MOK_E2E_OWN_DISPLAY=1 exec timeout -k 5 "${MOK_E2E_SCRIPT_TIMEOUT:-180}" \
            xvfb-run -a -s "-screen 0 $E2E_SCREEN -noreset" bash "$0" "$@"
    fi
}

fail() {
    echo "FAIL [$E2E_NAME]: $*" >&2
    if [[ -f "$WORK/stderr" ]]; then
        echo "--- program stderr ---" >&2
        cat "$WORK/stderr" >&2
        echo "--- program stdout ---" >&2
        cat "$WORK/stdout" >&2 || true
    fi
    exit 1
}

pass() { echo "ok [$E2E_NAME]: $*"; }

# Starts the program in the background in directory $1 (default: the repository root) with the
# arguments after it, with no sound device and a time-out; standard error and output go to
# $WORK/stderr and $WORK/stdout.
start_mokvart() {
    local dir=${1:-$REPO}
    local args=("${@:2}")
    : >"$WORK/stderr"
    : >"$WORK/stdout"
    MOK_STATUS=""
    (cd "$dir" && exec env SDL_AUDIODRIVER=dummy timeout -k 5 "${MOK_RUN_TIMEOUT:-60}" "$MOKVART" "${args[@]}" \
        >"$WORK/stdout" 2>"$WORK/stderr") &
    MOK_PID=$!
}

mokvart_running() { kill -0 "$MOK_PID" 2>/dev/null; }

# The program's own process id (MOK_PID is its time-out wrapper); empty when it has none.
mokvart_program_pid() { ps -o pid= --ppid "$MOK_PID" | tr -d ' ' || true; }

# Ends the program at once (SIGKILL to the program itself, not its time-out wrapper): for runs whose
# checks are done before the demo would have finished loading.
stop_mokvart() {
    local child
    child=$(mokvart_program_pid)
    [[ -n "$child" ]] && kill -KILL "$child" 2>/dev/null || true
    wait "$MOK_PID" 2>/dev/null || true
    MOK_PID=""
}

# Waits for the program to end (at most $1 seconds, default 20) and keeps its status in MOK_STATUS.
wait_mokvart_exit() {
    local limit=${1:-20} waited=0
    while mokvart_running && ((waited < limit * 10)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    mokvart_running && fail "the program is still running after ${limit}s"
    MOK_STATUS=0
    wait "$MOK_PID" || MOK_STATUS=$?
    MOK_PID=""
}

expect_status() {
    [[ "$MOK_STATUS" == "$1" ]] || fail "exit status $MOK_STATUS, expected $1"
}

log_has_line() { grep -qxF -- "$1" "$WORK/stderr"; }

# Waits until the log holds the line $1 (at most $2 seconds, default 20); fails if the program ends first.
wait_log_line() {
    local line=$1 limit=${2:-20} waited=0
    until log_has_line "$line"; do
        mokvart_running || fail "the program ended before logging \"$line\""
        ((waited < limit * 10)) || fail "no log line \"$line\" after ${limit}s"
        sleep 0.1
        waited=$((waited + 1))
    done
}

# Checks that the log holds lines matching the extended regular expressions in the given order (each
# anchored at both ends); other lines may come between them.
expect_log_in_order() {
    local from=0 pattern number
    for pattern in "$@"; do
        number=$(PATTERN="^(${pattern})\$" awk -v from="$from" \
            'NR > from && $0 ~ ENVIRON["PATTERN"] { print NR; exit }' "$WORK/stderr")
        [[ -n "$number" ]] || fail "no log line matching \"$pattern\" after line $from"
        from=$number
    done
}

# The visible windows titled exactly "MOKVART", one id per line (none is not an error).
visible_mokvart_windows() { xdotool search --onlyvisible --name '^MOKVART$' 2>/dev/null || true; }

# Waits for the one visible window titled "MOKVART" and prints its id (at most $1 seconds, default 20).
wait_mokvart_window() {
    local limit=${1:-20} waited=0 ids
    while true; do
        ids=$(visible_mokvart_windows)
        if [[ -n "$ids" ]]; then
            [[ $(wc -l <<<"$ids") -eq 1 ]] || fail "more than one visible MOKVART window: $ids"
            echo "$ids"
            return
        fi
        mokvart_running || fail "the program ended before showing its window"
        ((waited < limit * 10)) || fail "no MOKVART window after ${limit}s"
        sleep 0.1
        waited=$((waited + 1))
    done
}

# The launcher dialog is the MOKVART window shown before the program starts creating its own window.
wait_launcher_dialog() {
    local id
    id=$(wait_mokvart_window "${1:-20}")
    log_has_line "Creating SDL window" && fail "expected the launcher dialog, found the demo window"
    xdotool windowfocus --sync "$id"
    echo "$id"
}

# The demo's window, once the program has begun creating it (the dialog is gone by then).
wait_demo_window() {
    wait_log_line "Creating GL context" "${1:-20}"
    wait_mokvart_window "${1:-20}"
}

# Key presses for the launcher dialog (GTK takes real key events on the focused window).
dialog_keys() { xdotool key --delay 60 "$@"; }

# Presses and holds a key long enough for a program that samples the keyboard once a frame.
press_key() {
    local window=$1 key=$2
    xdotool windowfocus --sync "$window"
    xdotool keydown "$key"
    sleep 0.25
    xdotool keyup "$key"
}

# Passes the launcher with a typed size, e.g. pass_launcher 1280x720 windowed vsync. The start button
# has the focus; Tab goes to the quit button, then to the resolution field with its text selected,
# then to the two check boxes, which start checked.
pass_launcher() {
    local size=$1 mode=$2 sync=$3 dialog
    dialog=$(wait_launcher_dialog)
    dialog_keys Tab Tab
    xdotool type --delay 40 "$size"
    dialog_keys Tab
    [[ "$mode" == "windowed" ]] && dialog_keys space
    dialog_keys Tab
    [[ "$sync" == "novsync" ]] && dialog_keys space
    dialog_keys Return
}

# Asks the window to close the way a window manager's close box does (WM_DELETE_WINDOW).
send_close_request() { "$E2E_BIN/window_request" close "$1" || fail "could not send a close request to $1"; }

# Waits until the program answers a window-manager ping on its window (at most $2 seconds, default 60),
# which it does only while handling its events: the frame loop is running, and every request sent
# before the ping has been taken from the queue.
wait_event_loop() {
    "$E2E_BIN/window_request" ping "$1" "${2:-60}" || fail "the program does not handle its window events"
}

# Ends the demo with Escape as a person would once it runs: a held press, repeated every second until
# the program has ended (at most $2 seconds, default 30); its status goes to MOK_STATUS.
quit_with_escape() {
    local window=$1 limit=${2:-30} started=$SECONDS
    wait_event_loop "$window"
    while mokvart_running && ((SECONDS - started < limit)); do
        press_key "$window" Escape 2>/dev/null || true
        sleep 0.75
    done
    wait_mokvart_exit 5
}

# Window geometry from xwininfo as "WIDTHxHEIGHT+X+Y".
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}

# Full screen as SDL leaves it with no window manager (no _NET_WM_STATE to read): the window covers the
# screen and carries no fixed size hints, which SDL sets on every window it keeps at a fixed size.
window_is_fullscreen() {
    [[ "$(window_geometry "$1")" == "${E2E_SCREEN%x*}+0+0" ]] &&
        ! xprop -id "$1" WM_NORMAL_HINTS | grep -q "program specified maximum size"
}

# Whether every pixel of the window is black (xwd reads the window's pixels, GL content included).
window_is_black() {
    local geometry size shot="$WORK/shot.rgb"
    geometry=$(window_geometry "$1")
    size=${geometry%%+*}
    xwd -id "$1" -silent | convert xwd:- -depth 8 "rgb:$shot" || fail "could not read the window's pixels"
    [[ $(stat -c %s "$shot") -eq $((${size%x*} * ${size#*x} * 3)) ]] ||
        fail "the picture of the window has the wrong size"
    [[ $(tr -d '\000' <"$shot" | wc -c) -eq 0 ]]
}

# Runs a command to its end with no display at all (no X, no Wayland) and no sound device, with a
# time-out; its status goes to MOK_STATUS, its output to $WORK/stderr and $WORK/stdout.
run_without_display() {
    MOK_STATUS=0
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout -k 5 30 "$@" \
        >"$WORK/stdout" 2>"$WORK/stderr" || MOK_STATUS=$?
}

# The fatal path's mark: standard error ends with exactly "ERROR: " and the message, no newline after.
expect_fatal_message() {
    local expected="ERROR: $1"
    [[ "$(tail -c "${#expected}" "$WORK/stderr")" == "$expected" ]] ||
        fail "standard error does not end with \"$expected\""
    [[ "$(tail -c 1 "$WORK/stderr" | od -An -c | tr -d ' ')" != '\n' ]] ||
        fail "standard error ends with a newline"
}

# ---- The developer program ------------------------------------------------------------------------

MOKVART_DEV=$(dirname "$MOKVART")/mokvart-dev

# A run folder for the developer program: data/ with its own copies of the shaders and the tracks and
# of the timeline source (which tests edit and the program rewrites), links to everything else.
# Prints the folder.
make_dev_run_folder() {
    local run="$WORK/run" entry
    mkdir -p "$run/data" "$run/tools/timeline"
    for entry in "$REPO"/data/*; do
        case "$(basename "$entry")" in
        shaders | sync) cp -r "$entry" "$run/data/" ;;
        *) ln -s "$entry" "$run/data/" ;;
        esac
    done
    cp "$REPO/tools/timeline/mokvart.timeline" "$run/tools/timeline/"
    echo "$run"
}

# Starts mokvart-dev in folder $1 with the arguments after it (see start_mokvart).
start_mokvart_dev() { MOKVART=$MOKVART_DEV start_mokvart "$@"; }

# Waits for the developer window (titled exactly "MOKVART (developer)") and its first frames; prints its id.
wait_dev_window() {
    local id
    wait_log_line "${2:-Playing at bar 0:0 (0.000 s)}" "${1:-60}"
    id=$(xwininfo -root -tree | grep -F '"MOKVART (developer)"' | awk '{print $1}' | head -1)
    [[ -n "$id" ]] || fail "no window titled \"MOKVART (developer)\""
    xdotool windowfocus --sync "$id"
    echo "$id"
}

# The window's pixels as an RGB PNG ($2), GL content included.
window_picture() { xwd -id "$1" -silent | convert xwd:- -depth 8 "png:$2" || fail "could not read the window's pixels"; }

# Mean absolute difference (0 to 1) between two pictures inside the rectangle WxH+X+Y ($3).
picture_difference() {
    convert "$1" "$2" -crop "$3" +repage -compose difference -composite -colorspace gray -format '%[fx:mean]' info:
}

# Runs the capture program from the repository root with no display and no sound device, with a
# time-out ($CAPTURE_TIMEOUT, default 120 s); its status goes to MOK_STATUS, its output to $WORK/stderr
# and $WORK/stdout.
run_capture() {
    MOK_STATUS=0
    (cd "$REPO" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
        timeout -k 5 "${CAPTURE_TIMEOUT:-120}" "$MOKVART_CAPTURE" "$@") >"$WORK/stdout" 2>"$WORK/stderr" ||
        MOK_STATUS=$?
}

# ffprobe's values for ENTRIES of FILE, one a line, optionally of STREAMS only: probe FILE ENTRIES [STREAMS].
probe() { ffprobe -v error ${3:+-select_streams "$3"} -show_entries "$2" -of default=noprint_wrappers=1:nokey=1 "$1"; }
