#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on Wayland (sway headless, SDL's Wayland driver) with virtual input: the
# window's title, app_id and size; a window the compositor resizes keeps the picture round and
# centred, also after F4 both ways; short F4 taps switch exactly once each way with the camera
# where it was; a held F4 switches; Escape and Alt+F4 end it with exit code 0; the start-up
# question is a zenity dialog, and without one standard error says which answer was taken.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/wayland.sh"
wl_begin "$@"

e2e_start "fullscreen = n"
win=$(wl_window)
wl_expect "$win" '.name == "Quorvane" and .fullscreen_mode == 0 and
    .rect.width == 800 and .rect.height == 600'
# The pointer rests in the window, away from the middle, as a user's would, and inside each of
# the windows the compositor resizes and centres below.
read -r x y _ <<<"$(wl_rect "$win")"
wl_input "warp $((x + 450)) $((y + 350))"
wl_disc "$win" start 400 300 >/dev/null

# resized W H: the compositor resizes the window, as a tiling one does every new window; the disc
# stays round and centred (the sizes leave it clear of the frame-rate text).
resized() {
    swaymsg "[app_id=\"quorvane\"] resize set $1 $2" >/dev/null
    wl_expect "$win" ".rect.width == $1 and .rect.height == $2"
    wl_disc "$win" "resized-$1x$2" $(($1 / 2)) $(($2 / 2)) >/dev/null
}
for size in "1000 300" "500 400" "640 640"; do
    resized $size
done

# switched OLD MODE: the one view after a tap is a new one in MODE, and it stays the only one
# once it has shown two new frames (the program reads its queue between frames, so a second
# press or a repeat would have rebuilt it by then).
switched() {
    local id
    id=$(wl_window "$1")
    wl_expect "$id" ".fullscreen_mode == $2"
    e2e_next_frame "$id" && e2e_next_frame "$id" && [ "$(wl_views | jq -s 'length')" = 1 ] ||
        e2e_fail "after one tap the display was rebuilt again: $(wl_views | jq -c '[.id, .fullscreen_mode]')"
    echo "$id"
}
for tap in 25 30; do
    wl_press F4 "$tap"
    full=$(switched "$win" 1)
    wl_expect "$full" '.rect.width == 1024 and .rect.height == 768'
    # A full-screen window appearing under the pointer is no movement of the mouse: the camera
    # stays where it was, the disc centred.
    wl_disc "$full" "full-$tap" 512 384 >/dev/null
    wl_press F4 "$tap"
    win=$(switched "$full" 0)
    wl_expect "$win" '.rect.width == 800 and .rect.height == 600'
done

# The window after F4 both ways is resized as the first was.
resized 1000 300

# A held F4 switches too; its release comes to the new window.
wl_press F4 1500
full=$(switched "$win" 1)
wl_press F4 30
win=$(switched "$full" 0)

e2e_quit

e2e_start "fullscreen = n"
wl_window >/dev/null
e2e_quit Alt_L F4

# No data/init.txt: the start-up question. Escape closes the dialog, which answers No.
e2e_start
# The dialog takes keys once GTK has drawn it (a light grey box) and sway has given it the
# keyboard: the keyboard's enter then reaches GTK before the key.
dialog_ready() {
    local id x y w h
    id=$(wl_views | jq -r 'select(.name == "Start FullScreen?" and .focused) | .id' | head -n 1)
    [ -n "$id" ] || return 1
    read -r x y w h <<<"$(wl_rect "$id")"
    [ "$(grim -g "$x,$y ${w}x$h" - | convert - -format '%[fx:int(255*mean)]' info:)" -gt 100 ]
}
e2e_until 30 dialog_ready || e2e_fail "no start-up question with the keyboard: $(wl_views)"
wl_press Escape 100
win=$(wl_window)
wl_expect "$win" '.fullscreen_mode == 0'
e2e_quit

# With no dialog program at all the question is answered Yes, and standard error says so.
E2E_AS+=(PATH=/nonexistent)
e2e_start
win=$(wl_window)
wl_expect "$win" '.fullscreen_mode == 1'
grep -q '^Start FullScreen?: no dialog could be shown (.*); the answer taken is Yes$' \
    "$E2E_WORK/stderr" || e2e_fail "standard error does not say which answer was taken"
e2e_quit
echo "e2e wayland window: passed"
