#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The X server goes away under the program, at any moment: once SDL's video is up, once the
# window is made (and about to be shown), with the first frames and later. The program says so
# on standard error and ends with status 1. An X server that stops answering holds the program in
# a call: SIGHUP, SIGINT and SIGTERM still end it, with 129, 130 and 143.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
e2e_begin "$@"
# Job control: jobs started in the background keep SIGINT, which a script's background jobs
# would otherwise ignore from the start.
set -m
export QUORVANE_BENCH_TRACE=1

# A server stopped for a case may be left stopped by a failure: only SIGKILL reaches it.
stop_server() {
    if [ -n "${QV_XVFB_PID:-}" ]; then
        kill -KILL "$QV_XVFB_PID" 2>/dev/null || true
        wait "$QV_XVFB_PID" 2>/dev/null || true
        QV_XVFB_PID=
    fi
}
E2E_STOP=stop_server

# phase NAME: true once the program has passed the start-up step NAME.
phase() { grep -q "^bench phase $1 " "$E2E_WORK/stderr"; }
# new_server: a fresh Xvfb in place of the one that went.
new_server() {
    wait "$QV_XVFB_PID" 2>/dev/null || true
    QV_XVFB_PID=
    qv_xvfb_start "${E2E_SCREEN:-1024x768x24}"
}

# gone_at WHAT CHECK...: the X server is killed once CHECK passes.
gone_at() {
    local what=$1
    shift
    e2e_start "fullscreen = n"
    e2e_until 60 "$@" || e2e_fail "$what: the program did not get there"
    kill -KILL "$QV_XVFB_PID"
    e2e_reap 10 "the X server going away $what"
    [ "$E2E_RC" = 1 ] || e2e_fail "the X server gone $what: exit status $E2E_RC, not 1"
    grep -qx 'quorvane: the X server went away' "$E2E_WORK/stderr" ||
        e2e_fail "the X server gone $what: standard error does not say so"
    new_server
}

visible() { xdotool search --onlyvisible --name '^Quorvane$' >/dev/null 2>&1; }
drawn() {
    local id
    id=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1) &&
        e2e_drawn "$id" && grep -q '^bench present .* frame 1 ' "$E2E_WORK/stderr"
}
gone_at "with video up" phase "sdl video"
gone_at "with the window made" phase window
gone_at "with the window shown" visible
gone_at "with frames drawn" drawn

# A server that answers no more: stopped once the window is made.
for signal in HUP INT TERM; do
    e2e_start "fullscreen = n"
    e2e_until 60 phase window || e2e_fail "SIG$signal: the window was not made"
    kill -STOP "$QV_XVFB_PID"
    kill -s "$signal" "$E2E_PID"
    e2e_reap 10 "SIG$signal with the X server stopped"
    status=$((128 + $(kill -l "$signal")))
    [ "$E2E_RC" = "$status" ] || e2e_fail "SIG$signal with the X server stopped: $E2E_RC, not $status"
    kill -KILL "$QV_XVFB_PID"
    new_server
done
echo "e2e gone: passed"
