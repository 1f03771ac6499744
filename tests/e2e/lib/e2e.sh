# Shared steps of the end-to-end tests: a private Xvfb, a scratch working directory with the
# program's data, the program started in it, and checks on its windows and pictures.
# Usage in a test: . "$QV_ROOT/tests/e2e/lib/e2e.sh"; e2e_begin "$@"
# (on Wayland, lib/wayland.sh builds on this file with a compositor in place of Xvfb).
set -euo pipefail

e2e_begin() {
    e2e_setup "$@"
    . "$QV_ROOT/scripts/lib/xvfb.sh"
    if [ -n "${E2E_DISPLAY:-}" ]; then # a server of the caller's (tests/xorg/)
        export DISPLAY=$E2E_DISPLAY
        unset WAYLAND_DISPLAY
    else
        E2E_STOP=qv_xvfb_stop
        qv_xvfb_start "${E2E_SCREEN:-1024x768x24}"
    fi
}

# e2e_setup EXE ROOT: the scratch working directory with the program's data; e2e_end cleans up,
# the display too through E2E_STOP, which is given the test's exit code.
e2e_setup() {
    QV_EXE=$1
    QV_ROOT=$2
    E2E_WORK=$(mktemp -d)
    mkdir -p "$E2E_WORK/data"
    cp "$QV_ROOT/data/mars.JPG" "$E2E_WORK/data/"
    trap e2e_end EXIT
}

e2e_end() {
    local rc=$?
    if [ -n "${E2E_PID:-}" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill "$E2E_PID" 2>/dev/null || true
        # A program stuck in its window system's library (a compositor that died under it) may
        # never see the request.
        e2e_until 5 e2e_ended || kill -KILL "$E2E_PID" 2>/dev/null || true
    fi
    "${E2E_STOP:-:}" "$rc"
    [ $rc -ne 0 ] && [ -f "$E2E_WORK/stderr" ] && { echo "--- program stderr:"; cat "$E2E_WORK/stderr"; }
    rm -rf "$E2E_WORK"
    exit $rc
}

e2e_ended() {
    ! kill -0 "$E2E_PID" 2>/dev/null
}

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# e2e_start [init.txt lines...]: writes the settings (none: no file) and starts the program,
# through the command prefix E2E_AS if one is set (such as setpriv to another user).
e2e_start() {
    rm -f "$E2E_WORK/data/init.txt"
    if [ $# -gt 0 ]; then
        printf '%s\n' "$@" >"$E2E_WORK/data/init.txt"
    fi
    (cd "$E2E_WORK" && exec "${E2E_AS[@]}" "$QV_EXE") 2>"$E2E_WORK/stderr" &
    E2E_PID=$!
}

# e2e_window: waits for the visible "Quorvane" window, focuses it and prints its id.
e2e_window() {
    local id
    id=$(qv_wait_window Quorvane "${1:-20}") || e2e_fail "no visible Quorvane window"
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    # The scene is built once the window shows; keys pressed before its first frame are seen late.
    e2e_until 30 e2e_drawn "$id" || e2e_fail "window $id shows no frame of the sphere"
    echo "$id"
}

# e2e_drawn ID: true once window ID shows a frame: the middle of its inside is the lit, reddish
# sphere (before the first frame it holds whatever the screen had there).
e2e_drawn() {
    local r g b
    read -r r g b <<<"$(import -window "$1" -gravity center -crop 200x200+0+0 +repage \
        -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info: 2>/dev/null)"
    [ -n "$b" ] && [ "$r" -gt 60 ] && [ "$r" -gt $((b + 20)) ]
}

# e2e_geometry ID: prints "X Y W H" of the window's inside, in screen pixels.
e2e_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# e2e_wait_exit SECONDS: waits for the program to end and prints its exit code.
e2e_wait_exit() {
    local deadline=$((SECONDS + ${1:-20}))
    while kill -0 "$E2E_PID" 2>/dev/null; do
        [ $SECONDS -ge $deadline ] && e2e_fail "the program did not end"
        sleep 0.1
    done
    local rc=0
    wait "$E2E_PID" || rc=$?
    E2E_PID=
    echo "$rc"
}

# e2e_reap SECONDS [WHAT]: waits for the program to end and sets E2E_RC to its exit status.
# Called in the test's own shell: a subshell (a command substitution) cannot collect the status
# of its parent's child, under job control least of all. WHAT names the cause in the failure.
e2e_reap() {
    local deadline=$((SECONDS + $1))
    while kill -0 "$E2E_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "the program did not end${2:+ on $2}"
    E2E_RC=0
    wait "$E2E_PID" 2>/dev/null || E2E_RC=$?
    E2E_PID=
}

# e2e_expect_exit CODE [SECONDS]: waits for the program to end and fails unless its exit code is
# CODE.
e2e_expect_exit() {
    e2e_reap "${2:-20}"
    [ "$E2E_RC" = "$1" ] || e2e_fail "the program ended with exit code $E2E_RC, not $1"
}

# e2e_wait_new_window OLD_ID: waits until a visible Quorvane window other than OLD_ID exists.
e2e_wait_new_window() {
    local old=$1 deadline=$((SECONDS + 30)) id
    while [ $SECONDS -lt $deadline ]; do
        id=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | grep -vx "$old" | head -n 1) || true
        if [ -n "$id" ]; then
            xdotool windowfocus --sync "$id" 2>/dev/null || true
            e2e_until 30 e2e_drawn "$id" || e2e_fail "window $id shows no frame of the sphere"
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    e2e_fail "no new Quorvane window after $old"
}

# e2e_press KEY [SECONDS]: holds a key long enough for the program's frame loop to see it (the
# loop reads the key table between frames, so a press and release in one burst can go unseen).
e2e_press() {
    xdotool keydown "$1"
    sleep "${2:-0.3}"
    xdotool keyup "$1"
}

# e2e_expect_geometry ID "X Y W H": waits up to 20 s for the window to settle there (a new display
# shows its window before the device takes it full screen).
e2e_expect_geometry() {
    local deadline=$((SECONDS + 20)) now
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
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}

# e2e_hold SECONDS KEY...: holds the keys together, pressed in order and released in reverse (a
# modifier such as shift goes first so that it covers the whole hold).
e2e_hold() {
    local seconds=$1 i
    shift
    for ((i = 1; i <= $#; i++)); do xdotool keydown "${!i}"; done
    sleep "$seconds"
    for ((i = $#; i >= 1; i--)); do xdotool keyup "${!i}"; done
}

# e2e_wait_titled TITLE [SECONDS]: prints the id of a viewable top-level window titled TITLE. It
# also finds windows whose title xdotool cannot read, such as SDL's message boxes.
e2e_wait_titled() {
    local deadline=$((SECONDS + ${2:-20})) id
    while [ $SECONDS -lt $deadline ]; do
        for id in $(xwininfo -root -children | awk -v t="\"$1\":" 'index($0, t) {print $1}'); do
            if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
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
    command -v openbox >/dev/null || e2e_fail "openbox is missing (scripts/lib/deps.sh installs it)"
    mkdir -p "$1"
    XDG_CONFIG_HOME=$1 XDG_CACHE_HOME=$1 XDG_DATA_HOME=$1 openbox --sm-disable >"$1/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    local root deadline=$((SECONDS + 10))
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    until [ "$(xwininfo -id "$2" -tree | awk '/Parent window id:/ {print $4}')" != "$root" ]; do
        [ $SECONDS -ge $deadline ] && e2e_fail "openbox did not frame window $2"
        sleep 0.1
    done
}

# e2e_wm_stop: ends the window manager of e2e_wm_start, if it runs.
e2e_wm_stop() {
    if [ -n "${E2E_WM_PID:-}" ]; then
        kill "$E2E_WM_PID" 2>/dev/null || true
        wait "$E2E_WM_PID" 2>/dev/null || true
        E2E_WM_PID=
    fi
}
