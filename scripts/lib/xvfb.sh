# A private virtual X server for headless runs and end-to-end tests.
# qv_xvfb_start WxHxD: starts Xvfb on a free display and exports DISPLAY.
# qv_wait_window NAME SECONDS: prints the id of the first visible window named NAME.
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
    read -r -t 20 number <"$fifo" || true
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

qv_wait_window() {
    local name=$1 seconds=${2:-20} id
    local deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}
