#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program under Xvfb with real X input: the window's title, class, client size and
# position; a size beyond what the device can draw, imposed from outside, is held to what it can;
# F4 to full screen and back, a held F4 again and again; Escape and Alt+F4 end it with exit code 0.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
e2e_begin "$@"

e2e_start "fullscreen = n"
win=$(e2e_window)
e2e_expect_geometry "$win" "20 30 800 600"
xprop -id "$win" WM_CLASS | grep -q '"DX"' || e2e_fail "window class: $(xprop -id "$win" WM_CLASS)"

# 32767 x 32767 imposed, as a window manager may: the window is held to the largest square the
# device draws (16384 on Mesa's software renderer) instead of the driver crashing on it, and the
# program goes on.
xdotool windowsize "$win" 32767 32767
held() {
    local w h
    read -r _ _ w h <<<"$(e2e_geometry "$win")"
    [ "$w" = "$h" ] && [ "$w" -gt 1024 ] && [ "$w" -lt 32767 ]
}
e2e_until 30 held || e2e_fail "32767 x 32767 imposed: the window is at $(e2e_geometry "$win")"
xdotool windowsize --sync "$win" 800 600
e2e_expect_geometry "$win" "20 30 800 600"
e2e_until 30 e2e_drawn "$win" || e2e_fail "after the size held the window shows no frame"

e2e_press F4
full=$(e2e_wait_new_window "$win")
e2e_expect_geometry "$full" "0 0 1024 768"
e2e_press F4
back=$(e2e_wait_new_window "$full")
e2e_expect_geometry "$back" "20 30 800 600"

# A held F4 goes on switching with the keyboard's repeat: the key counts as released when its
# window goes, and the server's repeat then reaches the new window as a new press.
seen=" $back "
several_made() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null); do
        [[ $seen == *" $id "* ]] || seen+="$id "
    done
    [ $(($(wc -w <<<"$seen") - 1)) -ge 2 ]
}
e2e_hold_until F4 several_made
# Presses the server repeated before the release may still be queued: the last window is the
# one that stays, still there after it has shown two new frames (the program reads its queue
# between frames).
settled() {
    local now
    now=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | tail -n 1) || true
    [ -n "$now" ] && e2e_drawn "$now" || return 1
    e2e_next_frame "$now" && e2e_next_frame "$now" || return 1
    [ "$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | tail -n 1)" = "$now" ]
}
e2e_until 60 settled || e2e_fail "the display goes on being rebuilt after F4 was released"
e2e_window >/dev/null
e2e_quit

e2e_start "fullscreen = n"
e2e_window >/dev/null
e2e_quit alt F4
echo "e2e window: passed"
