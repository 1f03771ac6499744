# SPDX-License-Identifier: MIT
# A private Wayland compositor for headless runs and end-to-end tests: sway, headless, drawing
# with pixman, one output of a fixed size, no Xwayland, every window floating and borderless.
# sway refuses to run as root, so root runs sway alone as the system user quorvane-test (made on
# first use). Its clients (the program, the input client, grim, swaymsg) run as the caller: root
# passes into the compositor's runtime directory as into any folder, while that user need reach
# nothing of the caller's, such as a checkout only its owner can enter.
# qv_wayland_start [WxH]: starts sway and exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK.
#   Returns 2 where the compositor cannot run at all, with the reason in QV_WL_UNAVAILABLE.
# qv_wayland_stop: ends it (and the input client) and removes its runtime directory.
# qv_wl_input_start EXE, qv_wl_input LINE...: the virtual keyboard and pointer of qv_wl_input
#   (tests/e2e/wayland/wl_input.c), through which scripts/lib/run.sh presses keys on sway.
# qv_wl_views, qv_wl_view ID, qv_wl_rect ID: the windows as sway's tree shows them.
QV_WL_USER=quorvane-test

qv_wayland_start() {
    local size=${1:-1024x768} as=() made
    QV_WL_UNAVAILABLE=
    if [ "$(id -u)" -eq 0 ]; then
        # Another run may be making the user at the same moment.
        if ! id -u "$QV_WL_USER" >/dev/null 2>&1 &&
            ! made=$(useradd --system --no-create-home --home-dir /nonexistent \
                --shell /usr/sbin/nologin "$QV_WL_USER" 2>&1) &&
            ! id -u "$QV_WL_USER" >/dev/null 2>&1; then
            QV_WL_UNAVAILABLE="sway refuses to run as root, and the user $QV_WL_USER to run it as could not be made: $made"
            return 2
        fi
        as=(setpriv "--reuid=$(id -u "$QV_WL_USER")" "--regid=$(id -g "$QV_WL_USER")"
            --clear-groups)
    fi
    QV_WL_RUNTIME=$(mktemp -d)
    chmod 700 "$QV_WL_RUNTIME"
    if [ ${#as[@]} -gt 0 ]; then
        chown "$QV_WL_USER:" "$QV_WL_RUNTIME"
        if ! "${as[@]}" test -w "$QV_WL_RUNTIME"; then
            QV_WL_UNAVAILABLE="sway refuses to run as root, and its user $QV_WL_USER cannot enter its runtime directory $QV_WL_RUNTIME: point TMPDIR at a folder every user may pass through, such as /tmp"
            qv_wayland_stop
            return 2
        fi
    fi
    cat >"$QV_WL_RUNTIME/config" <<EOF
xwayland disable
output HEADLESS-1 mode $size position 0 0
for_window [app_id=".*"] floating enable
default_border none
default_floating_border none
input type:keyboard {
    repeat_delay 600
    repeat_rate 25
}
EOF
    # HOME points into the runtime directory so that nothing of the user's desktop is read.
    "${as[@]}" env -i PATH=/usr/bin:/bin HOME="$QV_WL_RUNTIME" \
        XDG_RUNTIME_DIR="$QV_WL_RUNTIME" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman sway -c "$QV_WL_RUNTIME/config" >"$QV_WL_RUNTIME/sway.log" 2>&1 &
    QV_WL_PID=$!
    export XDG_RUNTIME_DIR=$QV_WL_RUNTIME
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
    # Ready once its socket is there and it reports the output at the size asked for.
    local deadline=$((SECONDS + ${QV_LIMIT:-60})) socket
    while :; do
        if ! kill -0 "$QV_WL_PID" 2>/dev/null; then
            echo "error: sway ended at start:" >&2
            cat "$QV_WL_RUNTIME/sway.log" >&2
            QV_WL_PID=
            qv_wayland_stop
            return 1
        fi
        if [ -z "${WAYLAND_DISPLAY:-}" ]; then
            socket=$(find "$QV_WL_RUNTIME" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n')
            [ -n "$socket" ] && export WAYLAND_DISPLAY=$socket
        fi
        if [ -z "${SWAYSOCK:-}" ]; then
            socket=$(find "$QV_WL_RUNTIME" -maxdepth 1 -type s -name 'sway-ipc.*' -print)
            [ -n "$socket" ] && export SWAYSOCK=$socket
        fi
        if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${SWAYSOCK:-}" ] &&
            swaymsg -t get_outputs -r 2>/dev/null |
            jq -e --arg s "$size" 'any(.[]; "\(.rect.width)x\(.rect.height)" == $s)' >/dev/null; then
            return 0
        fi
        if [ $SECONDS -ge $deadline ]; then
            echo "error: sway did not show a $size output" >&2
            cat "$QV_WL_RUNTIME/sway.log" >&2
            qv_wayland_stop
            return 1
        fi
        sleep 0.1
    done
}

qv_wayland_stop() {
    qv_wl_input_stop
    if [ -n "${QV_WL_PID:-}" ]; then
        kill "$QV_WL_PID" 2>/dev/null || true
        wait "$QV_WL_PID" 2>/dev/null || true
        QV_WL_PID=
    fi
    if [ -n "${QV_WL_RUNTIME:-}" ]; then
        rm -rf "$QV_WL_RUNTIME"
        QV_WL_RUNTIME=
    fi
}

# qv_wl_input_start EXE: starts the input client EXE on a FIFO that this shell keeps open (so that
# a write never waits for a reader) and waits for its devices. Its answers go to input.out in the
# runtime directory: "ready", then one line for each command.
qv_wl_input_start() {
    local fifo=$QV_WL_RUNTIME/input.fifo
    mkfifo "$fifo"
    "$1" "$fifo" >"$QV_WL_RUNTIME/input.out" 2>"$QV_WL_RUNTIME/input.err" &
    QV_WL_INPUT_PID=$!
    exec {QV_WL_INPUT_FD}<>"$fifo"
    local deadline=$((SECONDS + ${QV_LIMIT:-60}))
    until grep -qx ready "$QV_WL_RUNTIME/input.out"; do
        if ! kill -0 "$QV_WL_INPUT_PID" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            echo "error: the virtual keyboard and pointer are not there: $(cat "$QV_WL_RUNTIME/input.err")" >&2
            return 1
        fi
        sleep 0.1
    done
}

qv_wl_input_stop() {
    if [ -n "${QV_WL_INPUT_PID:-}" ]; then
        kill "$QV_WL_INPUT_PID" 2>/dev/null || true
        wait "$QV_WL_INPUT_PID" 2>/dev/null || true
        QV_WL_INPUT_PID=
        exec {QV_WL_INPUT_FD}>&-
    fi
}

# qv_wl_input LINE...: sends the input client's commands (down KEY, up KEY, sleep MS, move DX DY,
# warp X Y) in one write, so that their sleeps time them, and waits until the compositor has
# handled them all. Fails, saying why, on an error or when the client has ended.
qv_wl_input() {
    local ms=0 line answers
    for line in "$@"; do
        case $line in sleep\ *) ms=$((ms + ${line#sleep })) ;; esac
    done
    # Every call waits for its answers, so all earlier commands have theirs by now: counted from
    # the file, this holds in a subshell too, which could not pass a count back.
    answers=$(($(wc -l <"$QV_WL_RUNTIME/input.out") + $#))
    printf '%s\n' "$@" >&"$QV_WL_INPUT_FD"
    local deadline=$((SECONDS + ${QV_LIMIT:-60} + ms / 1000))
    while :; do
        [ "$(wc -l <"$QV_WL_RUNTIME/input.out")" -ge "$answers" ] && break
        if ! kill -0 "$QV_WL_INPUT_PID" 2>/dev/null; then
            echo "error: qv_wl_input ended: $(cat "$QV_WL_RUNTIME/input.err")" >&2
            return 1
        fi
        if [ $SECONDS -ge $deadline ]; then
            echo "error: qv_wl_input did not carry out: $*" >&2
            return 1
        fi
        sleep 0.05
    done
    if grep -q '^error' "$QV_WL_RUNTIME/input.out"; then
        echo "error: qv_wl_input: $(grep '^error' "$QV_WL_RUNTIME/input.out")" >&2
        return 1
    fi
}

# qv_wl_views: sway's windows as JSON lines: {id, name, app_id, pid, rect, fullscreen_mode,
# visible, focused}.
qv_wl_views() {
    swaymsg -t get_tree -r | jq -c 'recurse(.nodes[]?, .floating_nodes[]?) | select(.pid != null)
        | {id, name, app_id, pid, rect, fullscreen_mode, visible, focused}'
}

# qv_wl_view ID: the view with sway's id ID ("" once gone).
qv_wl_view() {
    qv_wl_views | jq -c --argjson id "$1" 'select(.id == $id)'
}

# qv_wl_rect ID: "X Y W H" of view ID, in output pixels.
qv_wl_rect() {
    qv_wl_view "$1" | jq -r '.rect | "\(.x) \(.y) \(.width) \(.height)"'
}
