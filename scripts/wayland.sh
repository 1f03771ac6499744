# A private Wayland compositor for headless runs and end-to-end tests: sway, headless, drawing
# with pixman, one output of a fixed size, no Xwayland, every window floating and borderless.
# sway refuses to run as root, so root runs it, and the clients under test, as the system user
# quorvane-test (made on first use); anyone else runs them as themselves.
# qv_wayland_start [WxH]: starts sway and exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK.
# qv_wayland_stop: ends it and removes its runtime directory.
# "${QV_WL_AS[@]}" COMMAND...: runs a command as the compositor's user (setpriv execs it).
# qv_wl_give PATH...: hands files and directories to that user.
QV_WL_USER=quorvane-test

qv_wayland_start() {
    local size=${1:-1024x768}
    QV_WL_AS=()
    if [ "$(id -u)" -eq 0 ]; then
        # Another run may be making the user at the same moment.
        if ! id -u "$QV_WL_USER" >/dev/null 2>&1; then
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
                "$QV_WL_USER" || id -u "$QV_WL_USER" >/dev/null 2>&1 || return 1
        fi
        QV_WL_AS=(setpriv "--reuid=$(id -u "$QV_WL_USER")" "--regid=$(id -g "$QV_WL_USER")"
            --clear-groups)
    fi
    QV_WL_RUNTIME=$(mktemp -d)
    chmod 700 "$QV_WL_RUNTIME"
    qv_wl_give "$QV_WL_RUNTIME"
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
    "${QV_WL_AS[@]}" env -i PATH=/usr/bin:/bin HOME="$QV_WL_RUNTIME" \
        XDG_RUNTIME_DIR="$QV_WL_RUNTIME" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman sway -c "$QV_WL_RUNTIME/config" >"$QV_WL_RUNTIME/sway.log" 2>&1 &
    QV_WL_PID=$!
    export XDG_RUNTIME_DIR=$QV_WL_RUNTIME
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
    # Ready once its socket is there and it reports the output at the size asked for.
    local deadline=$((SECONDS + 30)) socket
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

qv_wl_give() {
    if [ "$(id -u)" -eq 0 ]; then
        chown -R "$QV_WL_USER:" "$@"
    fi
}
