#!/usr/bin/env bash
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
xdotool keydown F4
for _ in $(seq 30); do
    for id in $(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null); do
        [[ $seen == *" $id "* ]] || seen+="$id "
    done
    sleep 0.1
done
xdotool keyup F4
made=$(($(wc -w <<<"$seen") - 1))
[ "$made" -ge 2 ] || e2e_fail "F4 held for 3 s made $made new windows, not several"
# Presses the server repeated before the release may still be queued: the last window is the
# one that stays.
settled() {
    local now
    now=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | tail -n 1) || true
    [ -n "$now" ] && [ "$now" = "${last:-}" ] && return 0
    last=$now
    sleep 1.5
    return 1
}
e2e_until 60 settled || e2e_fail "the display goes on being rebuilt after F4 was released"
e2e_until 30 e2e_drawn "$last" || e2e_fail "window $last shows no frame of the sphere"
xdotool windowfocus --sync "$last" 2>/dev/null || true

e2e_press Escape
rc=$(e2e_wait_exit)
[ "$rc" = 0 ] || e2e_fail "Escape ended with $rc"

e2e_start "fullscreen = n"
e2e_window >/dev/null
xdotool keydown alt; e2e_press F4; xdotool keyup alt
rc=$(e2e_wait_exit)
[ "$rc" = 0 ] || e2e_fail "Alt+F4 ended with $rc"
echo "e2e window: passed"
