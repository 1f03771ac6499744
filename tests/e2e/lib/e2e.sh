# SPDX-License-Identifier: MIT
# Shared steps of the end-to-end tests, on the runs of scripts/lib/run.sh: a private Xvfb, the
# scratch working directory with the program's data, the program started in it, and checks on its
# windows and pictures that fail the test with a message.
# Usage in a test: . "$QV_ROOT/tests/e2e/lib/e2e.sh"; e2e_begin "$@"
# (on Wayland, lib/wayland.sh builds on this file with a compositor in place of Xvfb).
# The run's state under the tests' names: E2E_WORK, E2E_PID, E2E_RC, E2E_AS are QV_WORK, QV_PID,
# QV_RC, QV_AS of scripts/lib/run.sh.
set -euo pipefail
QV_ROOT=${QV_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)}
. "$QV_ROOT/scripts/lib/run.sh"
. "$QV_ROOT/scripts/lib/xvfb.sh"
declare -gn E2E_WORK=QV_WORK E2E_PID=QV_PID E2E_RC=QV_RC E2E_AS=QV_AS

e2e_begin() {
    e2e_setup "$@"
    if [ -n "${E2E_DISPLAY:-}" ]; then # a server of the caller's (tests/xorg/)
        export DISPLAY=$E2E_DISPLAY
        unset WAYLAND_DISPLAY
    else
        E2E_STOP=qv_xvfb_stop
        qv_xvfb_start "${E2E_SCREEN:-1024x768x24}" || e2e_fail "no X server"
    fi
}

# e2e_setup EXE ROOT: the scratch working directory with the program's data; e2e_end cleans up,
# the display too through E2E_STOP, which is given the test's exit code.
e2e_setup() {
    QV_EXE=$1
    QV_ROOT=$2
    qv_scratch
    trap e2e_end EXIT
}

e2e_end() {
    local rc=$?
    qv_stop 5
    "${E2E_STOP:-:}" "$rc"
    [ $rc -ne 0 ] && [ -f "$E2E_WORK/stderr" ] && { echo "--- program stderr:"; cat "$E2E_WORK/stderr"; }
    rm -rf "$E2E_WORK"
    exit $rc
}

e2e_ended() {
    qv_ended
}

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# e2e_limit SECONDS: the limit a wait of the tests gets: SECONDS, but never less than QV_LIMIT, so
# that a check that comes true late on a loaded machine still passes.
e2e_limit() {
    echo $(($1 > QV_LIMIT ? $1 : QV_LIMIT))
}

# e2e_start [init.txt lines...]: writes the settings (none: no file) and starts the program,
# through the command prefix E2E_AS if one is set (such as setpriv to another user).
# e2e_start --as-is: leaves data/init.txt as the test made it.
e2e_start() {
    qv_start "$@"
}

# e2e_window [SECONDS] [OLD_ID]: waits for the visible "Quorvane" window (one other than OLD_ID),
# focuses it, waits for its first frame and prints its id.
e2e_window() {
    local id rc=0
    id=$(qv_window "$(e2e_limit "${1:-0}")" "${2:-}") || rc=$?
    case $rc in
    0) echo "$id" ;;
    2) e2e_fail "the window shows no frame of the sphere" ;;
    3) e2e_fail "the program ended before its window showed" ;;
    *) e2e_fail "no visible Quorvane window${2:+ other than $2}" ;;
    esac
}

# e2e_drawn ID: true once window ID shows a frame of the sphere.
e2e_drawn() {
    qv_drawn "$1"
}

# e2e_next_frame ID: waits until window ID shows a frame after the one it shows now (as
# qv_next_frame); fails at once when the window goes.
e2e_next_frame() {
    qv_next_frame "$1"
}

# e2e_geometry ID: prints "X Y W H" of the window's inside, in screen pixels.
e2e_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# e2e_reap [SECONDS] [WHAT]: waits for the program to end and sets E2E_RC to its exit status.
# Called in the test's own shell: a subshell (a command substitution) cannot collect the status
# of its parent's child. WHAT names the cause in the failure.
e2e_reap() {
    local rc=0
    qv_reap "$(e2e_limit "${1:-0}")" || rc=$?
    [ $rc = 0 ] || e2e_fail "the program did not end${2:+ on $2}"
}

# e2e_expect_exit CODE [SECONDS]: waits for the program to end and fails unless its exit code is
# CODE.
e2e_expect_exit() {
    e2e_reap "${2:-0}"
    [ "$E2E_RC" = "$1" ] || e2e_fail "the program ended with exit code $E2E_RC, not $1"
}

# e2e_quit [KEY...]: holds Escape (or the keys given, in order: alt F4) until the program has
# ended; fails unless its exit code is 0.
e2e_quit() {
    qv_quit "$@" || e2e_fail "the program did not end on ${*:-Escape}"
    [ "$E2E_RC" = 0 ] || e2e_fail "${*:-Escape} ended the program with exit code $E2E_RC"
}

# e2e_wait_new_window OLD_ID: waits until a visible Quorvane window other than OLD_ID shows its
# first frame, focuses it and prints its id.
e2e_wait_new_window() {
    e2e_window 0 "$1"
}

# e2e_press KEY [SECONDS]: a press as a user makes it (0.3 s unless told).
e2e_press() {
    qv_press "$@"
}

# e2e_hold_until KEY COMMAND...: holds KEY until the check passes; fails if it does not.
e2e_hold_until() {
    qv_hold_until "$@" || e2e_fail "$1 held: ${*:2} did not come true"
}

# e2e_expect_geometry ID "X Y W H": waits for the window to settle there (a new display shows its
# window before the device takes it full screen).
e2e_expect_geometry() {
    local deadline=$((SECONDS + QV_LIMIT)) now
    while :; do
        now=$(e2e_geometry "$1")
        [ "$now" = "$2" ] && return 0
        [ $SECONDS -ge $deadline ] && e2e_fail "window $1 at '$now', expected '$2'"
        sleep 0.1
    done
}

# e2e_shot FILE: an X screenshot of the whole screen.
e2e_shot() {
    import -window root "$1"
}

# e2e_pixel FILE X Y: prints "R G B" (0..255) of one pixel of an image file.
e2e_pixel() {
    convert "$1" -depth 8 -crop "1x1+$2+$3" +repage -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}

# e2e_mean FILE WxH+X+Y: prints the mean "R G B" (0..255) of a region.
e2e_mean() {
    convert "$1" -crop "$2" +repage -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:
}

# e2e_until SECONDS COMMAND...: runs the check until it passes or the time is up (a loaded
# machine draws slowly, so a picture can take a while to change).
e2e_until() {
    local limit
    limit=$(e2e_limit "$1")
    shift
    qv_until "$limit" "$@"
}

# e2e_hold SECONDS KEY...: holds the keys together, pressed in order and released in reverse.
e2e_hold() {
    qv_hold "$@"
}

# e2e_titled TITLE: prints the id of a viewable top-level window titled TITLE, if there is one. It
# also finds windows whose title xdotool cannot read, such as SDL's message boxes.
e2e_titled() {
    local id
    for id in $(xwininfo -root -children | awk -v t="\"$1\":" 'index($0, t) {print $1}'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
# e2e_wait_titled TITLE [SECONDS]: waits for such a window and prints its id.
e2e_wait_titled() {
    e2e_until "${2:-0}" e2e_titled "$1"
}

# e2e_untitled TITLE: true when no viewable window is titled TITLE.
e2e_untitled() {
    ! e2e_titled "$1" >/dev/null
}

# e2e_white_box FILE "X Y W H": prints "X Y W H", in client pixels, of the box around the white
# pixels of the client area at X Y W H of the screen; the frame-rate text's corner is left out.
e2e_white_box() {
    local x y w h
    read -r x y w h <<<"$2"
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -fill black -draw 'rectangle 0,0 130,40' \
        -colorspace Gray -threshold 98% -format '%@' info: 2>/dev/null |
        tr 'x+' '  ' | awk '{print $3, $4, $1, $2}'
}

# e2e_wm_start DIR ID: starts openbox, its settings and cache under DIR, and waits until it has
# framed window ID. Without a window manager nothing minimises a window.
e2e_wm_start() {
    qv_wm_start "$@" || e2e_fail "no window manager"
}

e2e_wm_stop() {
    qv_wm_stop
}
