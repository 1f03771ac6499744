#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The compositor goes away under the program, at any moment: once SDL's video is up, once the
# window is made (SDL then waits for the compositor's first configure of it), with the first
# frames and later. The program says so on standard error and ends with status 1. A compositor
# that stops answering holds the program in SDL's wait: SIGHUP, SIGINT and SIGTERM still end
# it, with 129, 130 and 143.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/wayland.sh"
e2e_setup "$1" "$2"
. "$QV_ROOT/scripts/lib/wayland.sh"
for tool in sway swaymsg grim jq convert setpriv; do
    command -v "$tool" >/dev/null ||
        e2e_fail "$tool is missing (scripts/lib/deps.sh names the packages the tests need)"
done
# Job control: jobs started in the background keep SIGINT, which a script's background jobs
# would otherwise ignore from the start.
set -m

# A compositor stopped for a case may be left stopped by a failure: only SIGKILL reaches it.
stop_compositor() {
    if [ -n "${QV_WL_PID:-}" ]; then
        kill -KILL "$QV_WL_PID" 2>/dev/null || true
        wait "$QV_WL_PID" 2>/dev/null || true
        QV_WL_PID=
    fi
    qv_wayland_stop
}
E2E_STOP=stop_compositor

# compositor: a fresh sway for the next case; the test is skipped where none can run.
compositor() {
    stop_compositor
    local rc=0
    qv_wayland_start 1024x768 || rc=$?
    if [ $rc -eq 2 ]; then
        echo "SKIP: $QV_WL_UNAVAILABLE"
        exit 77
    fi
    [ $rc -eq 0 ] || e2e_fail "no compositor"
    E2E_AS=(env HOME="$QV_WL_RUNTIME" SDL_VIDEODRIVER=wayland QUORVANE_BENCH_TRACE=1)
}

# phase NAME: true once the program has passed the start-up step NAME.
phase() { grep -q "^bench phase $1 " "$E2E_WORK/stderr"; }
shown() { [ -n "$(wl_find_window)" ]; }
drawn() {
    local id
    id=$(wl_find_window) && [ -n "$id" ] && wl_drawn "$id" &&
        grep -q '^bench present .* frame 1 ' "$E2E_WORK/stderr"
}

# gone_at WHAT CHECK...: the compositor is killed once CHECK passes.
gone_at() {
    local what=$1
    shift
    compositor
    e2e_start "fullscreen = n"
    e2e_until 60 "$@" || e2e_fail "$what: the program did not get there"
    kill -KILL "$QV_WL_PID"
    e2e_reap 10 "the compositor going away $what"
    [ "$E2E_RC" = 1 ] || e2e_fail "the compositor gone $what: exit status $E2E_RC, not 1"
    grep -qx 'quorvane: the Wayland compositor went away' "$E2E_WORK/stderr" ||
        e2e_fail "the compositor gone $what: standard error does not say so"
}
gone_at "with video up" phase "sdl video"
gone_at "with the window made" phase window
gone_at "with the window shown" shown
gone_at "with frames drawn" drawn

# A compositor that answers no more, stopped once the window is made: SDL waits for its
# configure, and then the compositor is killed, or the program gets a signal.
compositor
e2e_start "fullscreen = n"
e2e_until 60 phase window || e2e_fail "the window was not made"
kill -STOP "$QV_WL_PID"
kill -KILL "$QV_WL_PID"
e2e_reap 10 "the stopped compositor going away"
[ "$E2E_RC" = 1 ] || e2e_fail "the stopped compositor gone: exit status $E2E_RC, not 1"
for signal in HUP INT TERM; do
    compositor
    e2e_start "fullscreen = n"
    e2e_until 60 phase window || e2e_fail "SIG$signal: the window was not made"
    kill -STOP "$QV_WL_PID"
    kill -s "$signal" "$E2E_PID"
    e2e_reap 10 "SIG$signal with the compositor stopped"
    status=$((128 + $(kill -l "$signal")))
    [ "$E2E_RC" = "$status" ] ||
        e2e_fail "SIG$signal with the compositor stopped: $E2E_RC, not $status"
done
echo "e2e wayland gone: passed"
