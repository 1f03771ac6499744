# SPDX-License-Identifier: MIT
# Runs of the program, for the commands, the benchmarks and the end-to-end tests alike: a scratch
# folder with the program's data, the program started there with settings lines, its window found,
# focused and showing its first frame, keys pressed and held, and the program ended with its exit
# status taken. The display is the caller's: an X server (Xvfb from scripts/lib/xvfb.sh, or Xorg)
# through DISPLAY, or a private sway (scripts/lib/wayland.sh) once SWAYSOCK is set, its keys then
# going through qv_wl_input.
#   QV_ROOT   the repository, whose data/mars.JPG the scratch folder gets
#   QV_EXE    the program (or a launcher that runs it)
#   QV_WORK   the scratch folder of qv_scratch: the program runs there and F12 saves there
#   QV_AS     words the program is started through (env VAR=VALUE ..., setpriv ...)
#   QV_LOG    where its standard error goes (default $QV_WORK/stderr)
#   QV_PID    the program while it runs; QV_RC its exit status once qv_reap has taken it
#   QV_LIMIT  how long a wait gives a state before it fails, in seconds: 60 unless set, which only
#             a failure reaches, also on a machine with every core busy

: "${QV_LIMIT:=60}"

# qv_scratch [DIR]: DIR (default a new temporary folder) with data/mars.JPG becomes QV_WORK.
qv_scratch() {
    QV_WORK=${1:-$(mktemp -d)}
    mkdir -p "$QV_WORK/data"
    cp "$QV_ROOT/data/mars.JPG" "$QV_WORK/data/"
}

# qv_settings [LINE...]: the lines become data/init.txt; without lines there is no file.
qv_settings() {
    rm -f "$QV_WORK/data/init.txt"
    [ $# -eq 0 ] || printf '%s\n' "$@" >"$QV_WORK/data/init.txt"
}

# qv_start [LINE...]: writes the settings (as qv_settings) and starts the program in QV_WORK.
# qv_start --as-is: leaves data/init.txt as it is (a setting's own folder, a FIFO a test made).
qv_start() {
    [ "${1:-}" = --as-is ] || qv_settings "$@"
    # Emptied here, not only by the background job: a check must not read the last run's lines.
    : >"${QV_LOG:-$QV_WORK/stderr}"
    (cd "$QV_WORK" && exec "${QV_AS[@]}" "$QV_EXE") 2>"${QV_LOG:-$QV_WORK/stderr}" &
    QV_PID=$!
    QV_PARENT=$BASHPID
    QV_RC=
}

qv_running() {
    [ -n "${QV_PID:-}" ] && kill -0 "$QV_PID" 2>/dev/null
}

qv_ended() {
    ! qv_running
}

# qv_until SECONDS COMMAND...: runs the check until it passes; fails once the time is up.
qv_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

# qv_near "X Y W H" "X Y W H": true when the two boxes agree within 2 px in each number, 1 px
# more for each 512 px of width. The spinning sphere's outline (40 segments) is up to 0.3 %
# narrower (1 - cos 4.5 degrees) from one moment to the next while the camera stands still, and
# each edge rounds to a pixel, so two shots of a still camera seldom give the very same box.
qv_near() {
    local a b i most
    read -ra a <<<"$1"
    read -ra b <<<"$2"
    [ ${#a[@]} -eq 4 ] && [ ${#b[@]} -eq 4 ] || return 1
    most=$((2 + (a[2] > b[2] ? a[2] : b[2]) / 512))
    for i in 0 1 2 3; do
        [ $((a[i] - b[i])) -le $most ] && [ $((b[i] - a[i])) -le $most ] || return 1
    done
}

# qv_settled SECONDS COMMAND...: waits until the camera has stopped. COMMAND takes a shot and
# prints the white disc's box "X Y W H", true when the shot shows the disc as the caller wants
# it; it runs every 0.2 s until two successive shots' boxes are near (qv_near), or the time is
# up. Prints the last box; false when the disc did not settle.
qv_settled() {
    local deadline=$((SECONDS + $1)) before= now
    shift
    while :; do
        if now=$("$@"); then
            [ -n "$before" ] && qv_near "$now" "$before" && break
            before=$now
        else
            before=
        fi
        [ $SECONDS -ge $deadline ] && { echo "$now"; return 1; }
        sleep 0.2
    done
    echo "$now"
}

# qv_reap [SECONDS]: waits for the program to end and sets QV_RC to its exit status; fails if it
# goes on running. Only the shell that started the program can take its status: inside $(...)
# bash's wait answers -1 for a child of the parent that ended after the subshell began, so there
# this fails at once.
qv_reap() {
    if [ "$BASHPID" != "${QV_PARENT:-}" ]; then
        echo "qv_reap: the program is a child of shell ${QV_PARENT:-(none)}, not of this one ($BASHPID): call it outside \$(...)" >&2
        return 2
    fi
    qv_until "${1:-$QV_LIMIT}" qv_ended || return 1
    QV_RC=0
    wait "$QV_PID" 2>/dev/null || QV_RC=$?
    QV_PID=
}

# qv_stop [SECONDS]: ends the program if it runs: SIGTERM, and SIGKILL if it has not ended within
# SECONDS (default 10); a program stuck in its window system's library (a compositor that died
# under it) may never see the request. Sets QV_RC.
qv_stop() {
    [ -n "${QV_PID:-}" ] || return 0
    kill "$QV_PID" 2>/dev/null || true
    qv_until "${1:-10}" qv_ended || kill -KILL "$QV_PID" 2>/dev/null || true
    QV_RC=0
    wait "$QV_PID" 2>/dev/null || QV_RC=$?
    QV_PID=
}

# qv_find_window [OLD]: prints the id of a visible window of the program other than OLD, if one is
# there: X11's window id, or sway's id of the view.
qv_find_window() {
    if [ -n "${SWAYSOCK:-}" ]; then
        qv_wl_views | jq -r --argjson old "${1:-0}" \
            'select(.app_id == "quorvane" and .visible and .id != $old) | .id' | head -n 1
    else
        { xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null || true; } |
            { grep -vx "${1:-0}" || true; } | head -n 1
    fi
}

# qv_window_shot ID FILE: a picture of window ID's inside ("-": PNG on standard output); fails
# when the window is not shown. On X11 it is cut from a picture of the screen: "import -window ID"
# waits for ever on a window that goes while it reads it (F4 held makes and ends them fast).
qv_window_shot() {
    if [ -n "${SWAYSOCK:-}" ]; then
        local x y w h
        read -r x y w h <<<"$(qv_wl_rect "$1")"
        [ -n "$h" ] && grim -g "$x,$y ${w}x$h" "$2"
    else
        local area
        area=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF}
            /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
            /Map State: IsViewable/ {shown = 1} END {if (shown) printf "%dx%d+%d+%d", w, h, x, y}')
        [ -n "$area" ] && import -window root -crop "$area" +repage "${2/#-/png:-}"
    fi
}

# qv_drawn ID: true once window ID shows a frame: the middle of its inside is the lit, reddish
# sphere (before the first frame it holds whatever the screen had there).
qv_drawn() {
    local r g b
    read -r r g b <<<"$(qv_window_shot "$1" - 2>/dev/null | convert - -gravity center \
        -crop 200x200+0+0 +repage \
        -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info: 2>/dev/null)"
    [ -n "$b" ] && [ "$r" -gt 60 ] && [ "$r" -gt $((b + 20)) ]
}

# qv_next_frame ID: waits until window ID shows a frame after the one it shows now: the sphere
# turns, so each frame is a picture unlike the one before. Two of them in a row tell that the
# program has been through its queue between frames since the call began. Fails at once when the
# window goes.
qv_next_frame() {
    local now next differ rc=1 deadline=$((SECONDS + QV_LIMIT))
    now=$(mktemp --suffix=.png)
    next=$(mktemp --suffix=.png)
    if qv_window_shot "$1" "$now" 2>/dev/null; then
        while qv_window_shot "$1" "$next" 2>/dev/null; do
            differ=$(compare -metric AE "$now" "$next" null: 2>&1) || true
            if [ "${differ%%.*}" -gt 0 ] 2>/dev/null; then
                rc=0
                break
            fi
            [ $SECONDS -ge $deadline ] && break
            sleep 0.05
        done
    fi
    rm -f "$now" "$next"
    return $rc
}

# qv_focus ID: gives window ID the keyboard; without a window manager X leaves that to the
# client, while sway gives it to each new window itself.
qv_focus() {
    [ -n "${SWAYSOCK:-}" ] || xdotool windowfocus --sync "$1" 2>/dev/null || true
}

# qv_window [SECONDS] [OLD]: waits for a visible window of the program other than OLD (the new
# one after F4), focuses it, waits for its first frame (keys pressed before it are seen late) and
# prints its id. Fails with 1 when no window came, 2 when it shows no frame, 3 when the program
# ended first.
qv_window() {
    local limit=${1:-$QV_LIMIT} old=${2:-} id= deadline
    deadline=$((SECONDS + limit))
    until id=$(qv_find_window "$old") && [ -n "$id" ]; do
        qv_running || return 3
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
    qv_focus "$id"
    qv_until "$limit" qv_drawn "$id" || return 2
    echo "$id"
}

# qv_keys down|up KEY...: presses or releases the keys, X11's through XTEST, sway's through the
# virtual keyboard.
qv_keys() {
    local how=$1 key
    shift
    if [ -n "${SWAYSOCK:-}" ]; then
        qv_wl_input "${@/#/$how }"
    else
        for key in "$@"; do xdotool "key$how" "$key"; done
    fi
}

# qv_hold SECONDS KEY...: holds the keys together, pressed in order and released in reverse (a
# modifier such as shift goes first so that it covers the whole hold).
qv_hold() {
    local seconds=$1 i down=() up=() x11=()
    shift
    for ((i = 1; i <= $#; i++)); do down+=("${!i}") && x11+=(keydown "${!i}"); done
    x11+=(sleep "$seconds")
    for ((i = $#; i >= 1; i--)); do up+=("${!i}") && x11+=(keyup "${!i}"); done
    if [ -n "${SWAYSOCK:-}" ]; then
        # One write, so that the input client times the hold.
        qv_wl_input "${down[@]/#/down }" "sleep $(awk -v s="$seconds" 'BEGIN {printf "%d", s * 1000}')" \
            "${up[@]/#/up }"
    else
        # One xdotool, so that starting processes on a busy machine does not lengthen the hold.
        xdotool "${x11[@]}"
    fi
}

# qv_press KEY [SECONDS]: a press as a user makes it, held 0.3 s unless told.
qv_press() {
    qv_hold "${2:-0.3}" "$1"
}

# qv_hold_until KEY COMMAND...: holds KEY until the check passes (within QV_LIMIT), then lets it
# go: for a key whose effect can be seen, however slowly the program draws.
qv_hold_until() {
    local key=$1 rc=0
    shift
    qv_keys down "$key"
    qv_until "$QV_LIMIT" "$@" || rc=$?
    qv_keys up "$key"
    return $rc
}

# qv_quit [KEY...]: holds the keys (Escape unless told; alt F4 for Alt+F4), pressed in order,
# until the program has ended, and takes its exit status (QV_RC). Fails if it goes on.
qv_quit() {
    local keys=("${@:-Escape}") i rc=0
    for ((i = 0; i < ${#keys[@]}; i++)); do qv_keys down "${keys[i]}"; done
    qv_until "$QV_LIMIT" qv_ended || rc=1
    for ((i = ${#keys[@]} - 1; i >= 0; i--)); do qv_keys up "${keys[i]}"; done
    [ $rc = 0 ] && qv_reap 0
}
