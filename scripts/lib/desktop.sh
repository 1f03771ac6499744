# SPDX-License-Identifier: MIT
# The desktops people run, on a private Xvfb for headless runs and end-to-end tests: the X window
# managers xfwm4 and i3 on it, or the compositors mutter, kwin_wayland and weston nested in a
# window of it as large as its screen. Input goes through XTEST on that Xvfb (xdotool), which the
# nested compositors pass to their clients as their own seat's; pictures are taken of its root
# window. A compositor's clients reach it as Wayland clients (WAYLAND_DISPLAY) or through its
# Xwayland (QV_DESKTOP_XWAYLAND). Builds on scripts/lib/xvfb.sh.
# qv_desktop_start NAME DIR [WxH]: starts Xvfb and desktop NAME (xfwm4, i3, mutter, kwin, weston)
#   with its files and log under DIR; exports DISPLAY (the Xvfb, for input and pictures). For a
#   compositor also XDG_RUNTIME_DIR and QV_DESKTOP_WAYLAND (its socket's name) and, once its
#   Xwayland is up, QV_DESKTOP_XWAYLAND. Returns 2 where the desktop cannot run here, with the
#   reason in QV_DESKTOP_UNAVAILABLE.
# qv_desktop_stop: ends it and its session bus and Xvfb, and removes DIR's runtime directory.
# qv_desktop_client wayland|x11: the words (env ...) that start a client of the desktop's
#   compositor as a Wayland client or through Xwayland; of an X window manager, as an X client.
# qv_desktop_complaints wayland|x11: the lines of the desktop's log that speak of a fault of a
#   client of that kind.

qv_desktop_start() {
    local name=$1 dir=$2 size=${3:-1024x768} bin
    QV_DESKTOP=$name
    QV_DESKTOP_DIR=$dir
    QV_DESKTOP_UNAVAILABLE=
    QV_DESKTOP_PIDS=()
    QV_DESKTOP_WAYLAND=
    QV_DESKTOP_XWAYLAND=
    QV_DESKTOP_BUS=
    QV_DESKTOP_BUS_PID=
    case $name in
    xfwm4 | i3 | mutter | weston) bin=$name ;;
    kwin) bin=kwin_wayland ;;
    *)
        QV_DESKTOP_UNAVAILABLE="no such desktop: $name"
        return 2
        ;;
    esac
    if ! command -v "$bin" >/dev/null; then
        QV_DESKTOP_UNAVAILABLE="$bin is not installed (scripts/lib/deps.sh names its package)"
        return 2
    fi
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    qv_xvfb_start "${size}x24" || return 1
    case $name in
    xfwm4)
        qv_desktop_bus || return $?
        qv_desktop_run xfwm4 --compositor=off --sm-client-disable
        ;;
    i3)
        # No bar and no config wizard: one workspace that tiles each window.
        printf '# i3 config file (v4)\nfont pango:monospace 8\n' >"$dir/i3.config"
        qv_desktop_run i3 -c "$dir/i3.config"
        ;;
    mutter | kwin | weston) qv_desktop_compositor "$name" "$size" || return $? ;;
    esac
    qv_desktop_wait || return 1
    case $name in
    mutter | kwin | weston)
        # The keyboard goes to the compositor's window, and the pointer enters it (Xvfb's starts
        # at its middle, where a move to the middle would be none).
        # Only once it is viewable: the focus on a window still being mapped fails (BadMatch).
        local id
        qv_until "${QV_LIMIT:-60}" qv_desktop_window >/dev/null ||
            { echo "error: $name shows no window" >&2; return 1; }
        id=$(qv_desktop_window)
        xdotool windowfocus --sync "$id" mousemove 0 0 mousemove --sync 1 1
        ;;
    esac
}

# qv_desktop_run COMMAND...: starts a part of the desktop with its log, home and session bus.
qv_desktop_run() {
    env HOME="$QV_DESKTOP_DIR/home" XDG_CONFIG_HOME="$QV_DESKTOP_DIR/home" \
        XDG_CACHE_HOME="$QV_DESKTOP_DIR/home" XDG_DATA_HOME="$QV_DESKTOP_DIR/home" \
        XDG_RUNTIME_DIR="$QV_DESKTOP_DIR/runtime" ${QV_DESKTOP_BUS:+DBUS_SESSION_BUS_ADDRESS=$QV_DESKTOP_BUS} \
        "$@" >>"$QV_DESKTOP_DIR/desktop.log" 2>&1 &
    QV_DESKTOP_PIDS+=($!)
}

# qv_desktop_bus: mutter and kwin register on a session bus, xfwm4 reads its settings through
# one: a private one, ended with the desktop.
qv_desktop_bus() {
    local bus
    if ! bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 \
        --address="unix:path=$QV_DESKTOP_DIR/runtime/bus" 2>&1); then
        QV_DESKTOP_UNAVAILABLE="no session bus: $bus"
        return 2
    fi
    QV_DESKTOP_BUS=$(sed -n 1p <<<"$bus")
    QV_DESKTOP_BUS_PID=$(sed -n 2p <<<"$bus")
}

qv_desktop_compositor() {
    local name=$1 size=$2 w h
    w=${size%x*} h=${size#*x}
    qv_desktop_bus || return $?
    QV_DESKTOP_WAYLAND=wayland-qv
    case $name in
    mutter)
        # The nested output takes the size of the dummy mode asked for.
        MUTTER_DEBUG_DUMMY_MODE_SPECS=$size qv_desktop_run mutter --wayland --nested \
            --wayland-display="$QV_DESKTOP_WAYLAND"
        ;;
    kwin)
        # The installed binary carries the file capability cap_sys_resource, which a container
        # may not grant: exec then fails. A copy has none and runs the same.
        cp /usr/bin/kwin_wayland "$QV_DESKTOP_DIR/kwin_wayland"
        if ! "$QV_DESKTOP_DIR/kwin_wayland" --version >/dev/null 2>&1; then
            QV_DESKTOP_UNAVAILABLE="kwin_wayland does not run here: $("$QV_DESKTOP_DIR/kwin_wayland" --version 2>&1 | tail -n 1)"
            return 2
        fi
        qv_desktop_run "$QV_DESKTOP_DIR/kwin_wayland" --x11-display "$DISPLAY" --width "$w" \
            --height "$h" --socket "$QV_DESKTOP_WAYLAND" --xwayland
        ;;
    weston)
        qv_desktop_run weston --backend=x11-backend.so --width="$w" --height="$h" \
            --socket="$QV_DESKTOP_WAYLAND" --idle-time=0 --xwayland
        ;;
    esac
    export XDG_RUNTIME_DIR=$QV_DESKTOP_DIR/runtime
}

# qv_desktop_up: true once the desktop runs: the window manager announces itself on the root
# window; a compositor has shown its window, listens on its socket and has named its Xwayland.
qv_desktop_up() {
    case $QV_DESKTOP in
    xfwm4 | i3) xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ;;
    *)
        [ -S "$XDG_RUNTIME_DIR/$QV_DESKTOP_WAYLAND" ] || return 1
        [ -n "$QV_DESKTOP_XWAYLAND" ] || QV_DESKTOP_XWAYLAND=$(qv_desktop_find_xwayland)
        [ -n "$QV_DESKTOP_XWAYLAND" ]
        ;;
    esac
}

# qv_desktop_window: the compositor's window, the screen's size at its corner, once viewable.
qv_desktop_window() {
    local id
    for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ && / [0-9]+x[0-9]+\+0\+0 / {print $1}'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# The display of the Xwayland that the compositor started (or, weston, listens for) for its
# clients.
qv_desktop_find_xwayland() {
    local pid
    sed -nE 's/.*(xserver listening on display|Using public X11 display) (:[0-9]+).*/\2/p' \
        "$QV_DESKTOP_DIR/desktop.log" | head -n 1 | grep . && return 0
    for pid in $(pgrep -x Xwayland); do
        [ "$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -x "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR")" ] ||
            continue
        tr '\0' ' ' <"/proc/$pid/cmdline" | grep -o ' :[0-9]*' | head -n 1 | tr -d ' '
        return 0
    done
}

qv_desktop_wait() {
    local deadline=$((SECONDS + ${QV_LIMIT:-60})) pid
    until qv_desktop_up; do
        for pid in "${QV_DESKTOP_PIDS[@]}"; do
            if ! kill -0 "$pid" 2>/dev/null; then
                echo "error: $QV_DESKTOP ended at start:" >&2
                tail -n 20 "$QV_DESKTOP_DIR/desktop.log" >&2
                return 1
            fi
        done
        if [ $SECONDS -ge $deadline ]; then
            echo "error: $QV_DESKTOP did not come up:" >&2
            tail -n 20 "$QV_DESKTOP_DIR/desktop.log" >&2
            return 1
        fi
        sleep 0.1
    done
}

qv_desktop_stop() {
    local pid
    for pid in "${QV_DESKTOP_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${QV_DESKTOP_PIDS[@]}"; do
        qv_until 10 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    QV_DESKTOP_PIDS=()
    if [ -n "${QV_DESKTOP_BUS_PID:-}" ]; then
        kill "$QV_DESKTOP_BUS_PID" 2>/dev/null || true
        QV_DESKTOP_BUS_PID=
    fi
    qv_xvfb_stop
    [ -z "${QV_DESKTOP_DIR:-}" ] || rm -rf "$QV_DESKTOP_DIR/runtime"
}

qv_desktop_client() {
    case $QV_DESKTOP:$1 in
    xfwm4:* | i3:*) echo env "DISPLAY=$DISPLAY" SDL_VIDEODRIVER=x11 ;;
    *:wayland) echo env -u DISPLAY "WAYLAND_DISPLAY=$QV_DESKTOP_WAYLAND" SDL_VIDEODRIVER=wayland ;;
    *:x11)
        # mutter's Xwayland takes clients with the key in its runtime directory.
        local auth
        auth=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' -print -quit)
        echo env -u WAYLAND_DISPLAY "DISPLAY=$QV_DESKTOP_XWAYLAND" ${auth:+XAUTHORITY=$auth} \
            SDL_VIDEODRIVER=x11
        ;;
    esac
}

# What the compositors and window managers log about a client that breaks their rules.
qv_desktop_complaints() {
    # mutter's check of focus times blames "a buggy client" of X's _NET_ACTIVE_WINDOW even where
    # the times are its own: a Wayland client hands it none (a nested mutter under load logs it
    # with no X client there at all), so for one only the other complaints count.
    local own='^$'
    [ "$1" != wayland ] || own='last_focus_time \([0-9]+\) is greater than comparison timestamp'
    grep -iE 'buggy client|invalid window geometry|client termination|protocol error|bad value' \
        "$QV_DESKTOP_DIR/desktop.log" | grep -vE "$own" || true
}
