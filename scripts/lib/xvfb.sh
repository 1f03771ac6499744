# SPDX-License-Identifier: MIT
# A private virtual X server for headless runs and end-to-end tests, and a window manager on it.
# qv_xvfb_start WxHxD: starts Xvfb on a free display and exports DISPLAY.
# qv_xvfb_stop: ends it.
# qv_wm_start DIR [ID]: starts openbox on DISPLAY, its settings and cache under DIR, and waits
#   until it manages the screen (and has framed window ID).
# qv_wm_stop: ends it.
qv_xvfb_start() {
    local geometry=${1:-1024x768x24}
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -noreset: by default the server resets whenever its last client leaves (each xdotool or xprop
    # call, a program that ended), and a program connecting during the reset finds no display.
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset +extension RANDR +extension GLX \
        3>"$fifo" \
        >/dev/null 2>&1 &
    QV_XVFB_PID=$!
    local number
    read -r -t "${QV_LIMIT:-60}" number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "${number:-}" ]; then
        echo "error: Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
}

qv_xvfb_stop() {
    if [ -n "${QV_XVFB_PID:-}" ]; then
        kill "$QV_XVFB_PID" 2>/dev/null || true
        wait "$QV_XVFB_PID" 2>/dev/null || true
        QV_XVFB_PID=
    fi
}

qv_wm_start() {
    local dir=$1 id=${2:-} root deadline=$((SECONDS + ${QV_LIMIT:-60}))
    if ! command -v openbox >/dev/null; then
        echo "error: openbox is missing (scripts/lib/deps.sh installs it)" >&2
        return 1
    fi
    mkdir -p "$dir"
    XDG_CONFIG_HOME=$dir XDG_CACHE_HOME=$dir XDG_DATA_HOME=$dir openbox --sm-disable \
        >"$dir/openbox.log" 2>&1 &
    QV_WM_PID=$!
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    # It announces itself on the root window (the freedesktop check window), then frames the
    # windows already there.
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && {
        [ -z "$id" ] || [ "$(xwininfo -id "$id" -tree | awk '/Parent window id:/ {print $4}')" != "$root" ]
    }; do
        if ! kill -0 "$QV_WM_PID" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            echo "error: openbox did not ${id:+frame window $id}${id:-start}: $(tail -n 3 "$dir/openbox.log")" >&2
            return 1
        fi
        sleep 0.1
    done
}

qv_wm_stop() {
    if [ -n "${QV_WM_PID:-}" ]; then
        kill "$QV_WM_PID" 2>/dev/null || true
        wait "$QV_WM_PID" 2>/dev/null || true
        QV_WM_PID=
    fi
}
