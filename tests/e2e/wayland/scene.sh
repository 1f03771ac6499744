#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on Wayland (sway headless, SDL's Wayland driver) with virtual input: the lit
# sphere turns, T and H held change what is shown, the mouse turns the camera and R puts it back,
# and F12 in a window writes a desktop-sized capture with the frame where the window was asked to
# be (a Wayland window cannot learn where the compositor put it).
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/wayland.sh"
wl_begin "$@"
shots=$E2E_WORK/shots
mkdir -p "$shots"

e2e_start "fullscreen = n"
win=$(wl_window)
read -r cx cy _ <<<"$(wl_rect "$win")"
wl_input "warp $((cx + 400)) $((cy + 300))"

# shot NAME: a screenshot of the output; pixel/mean read it at client pixels.
shot() { wl_shot "$shots/$1.png"; }
pixel() { e2e_pixel "$shots/$1.png" $((cx + $2)) $((cy + $3)); }
turned() {
    shot b
    local diff
    diff=$(compare -metric AE -fuzz 5% "$shots/a.png" "$shots/b.png" null: 2>&1) || true
    [ "${diff%%.*}" -gt 1000 ]
}
shot a
e2e_until 5 turned || e2e_fail "the sphere does not turn"

grey_centre() {
    shot t
    local r g b
    read -r r g b <<<"$(pixel t 400 300)"
    [ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" -gt 200 ]
}
wl_input "down t"
e2e_until 5 grey_centre || e2e_fail "T held: the centre is not bright grey"
wl_input "up t"

# The help rows start at x = 231, 143, 165 and 220 of the client; rows are 20 px apart.
help_shown() {
    shot help
    local row x y max
    for row in "231 60" "143 80" "165 120" "220 140" "220 300"; do
        read -r x y <<<"$row"
        max=$(convert "$shots/help.png" -crop "200x16+$((cx + x))+$((cy + y))" +repage \
            -colorspace Gray -format '%[fx:int(255*maxima)]' info:)
        [ "$max" -ge 240 ] || return 1
    done
}
wl_input "down h"
e2e_until 10 help_shown || e2e_fail "H held: the help rows are not all there"
wl_input "up h"

# Mouse look: the pointer's relative motion turns the camera, so the disc moves the other way.
start=$(wl_disc "$win" start 400 300)
wl_input "move 60 0"
moved=$(wl_disc "$win" moved)
read -r x0 _ <<<"$start"
read -r x1 _ <<<"$moved"
[ $((x0 - x1)) -gt 20 ] || e2e_fail "moving the mouse right did not turn the camera: $start -> $moved"
# Held while the disc settles: each frame with R down puts the camera back.
wl_input "down r"
wl_disc "$win" reset 400 300 >/dev/null
wl_input "up r"

# F12 with the disc plain white: the capture is the 1024 x 768 desktop, black but for the frame,
# which stands at (20, 30) where the program asked its window to be.
# Two files, so that the first is complete: each frame closes its file before the next begins.
two_screenshots() { [ "$(find "$E2E_WORK" -maxdepth 1 -name 'screen*.bmp' | wc -l)" -gt 1 ]; }
# F12 saves what the window shows when it is seen, a frame drawn before: it goes down once the
# window shows the white disc.
white_centre() {
    shot w
    [ "$(pixel w 400 300)" = "255 255 255" ]
}
wl_input "down l" "down t"
e2e_until 0 white_centre || e2e_fail "L and T held: the centre is not the white disc"
e2e_hold_until F12 two_screenshots
wl_input "up t" "up l"
first=$E2E_WORK/screen000.bmp
size=$(identify -format '%w %h %[channels] %z' "$first")
[ "$size" = "1024 768 srgb 8" ] || e2e_fail "screenshot is '$size', not the 1024 x 768 24-bit display"
disc=$(e2e_white_box "$first" "20 30 800 600")
wl_centred "$disc" 400 300 || e2e_fail "the capture's disc is not at the window's asked place: $disc"
[ "$(e2e_pixel "$first" 900 700)" = "0 0 0" ] || e2e_fail "outside the frame is not black"

e2e_quit
echo "e2e wayland scene: passed"
