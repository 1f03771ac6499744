#!/usr/bin/env bash
# The real program under Xvfb with real X input: the window's title, class, client size and
# position; F4 to full screen and back; Escape and Alt+F4 end it with exit code 0.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
e2e_begin "$@"

e2e_start "fullscreen = n"
win=$(e2e_window)
e2e_expect_geometry "$win" "20 30 800 600"
xprop -id "$win" WM_CLASS | grep -q '"DX"' || e2e_fail "window class: $(xprop -id "$win" WM_CLASS)"

e2e_press F4
full=$(e2e_wait_new_window "$win")
e2e_expect_geometry "$full" "0 0 1024 768"
e2e_press F4
back=$(e2e_wait_new_window "$full")
e2e_expect_geometry "$back" "20 30 800 600"

e2e_press Escape
rc=$(e2e_wait_exit)
[ "$rc" = 0 ] || e2e_fail "Escape ended with $rc"

e2e_start "fullscreen = n"
e2e_window >/dev/null
xdotool keydown alt; e2e_press F4; xdotool keyup alt
rc=$(e2e_wait_exit)
[ "$rc" = 0 ] || e2e_fail "Alt+F4 ended with $rc"
echo "e2e window: passed"
