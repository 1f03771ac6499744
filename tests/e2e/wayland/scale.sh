#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on a sway output at scale 2 (2048 x 1536 pixels, 1024 x 768 of the desktop's
# units): the window keeps its 800 x 600, the picture and the text have the output's pixels
# (1600 x 1200, as sharp as the output), the mouse turns the camera as much as at scale 1, and F12
# saves the output's pixels. The same program with SDL's high-DPI support turned off
# (SDL_VIDEO_HIGHDPI_DISABLED), which sway then scales up, is the reference: drawn at the
# output's pixels, the text has detail the reference cannot have.
QV_ROOT=$2
E2E_SCREEN=2048x1536
. "$QV_ROOT/tests/e2e/lib/wayland.sh"
wl_begin "$@"
swaymsg output HEADLESS-1 scale 2 >/dev/null || e2e_fail "sway did not take the scale"
shots=$E2E_WORK/shots
mkdir -p "$shots"
# The program's own scene uses a 1:1 unit of the desktop; the tree's rectangles are in those.
win=

# shot NAME: the window's inside, at the output's pixels.
shot() {
    local x y w h
    read -r x y w h <<<"$(wl_rect "$win")"
    grim -g "$x,$y ${w}x$h" "$shots/$1.png"
}

# disc NAME: "X Y W H" at the output's pixels of the white disc (L and T held), below the
# frame-rate text, once it has stopped moving.
disc() {
    local now
    wl_input "down l" "down t"
    now=$(qv_settled "$QV_LIMIT" disc_shot "$1") || e2e_fail "$1: the white disc did not settle (last $now)"
    wl_input "up t" "up l"
    echo "$now"
}
# disc_shot NAME: takes shot NAME and prints its white box; true when there is one.
disc_shot() {
    local now
    shot "$1"
    now=$(convert "$shots/$1.png" -fill black -draw 'rectangle 0,0 400,100' -colorspace Gray \
        -threshold 98% -format '%@' info: | tr 'x+' '  ' | awk '{print $3, $4, $1, $2}')
    echo "$now"
    [ -n "$now" ]
}

# The first line of the help page (H held), where it stands over black, at the output's pixels.
help_line=190x40+462+116
help_shown() {
    shot "$1"
    [ "$(convert "$shots/$1.png" -crop "$help_line" +repage -colorspace Gray \
        -format '%[fx:int(255*maxima)]' info:)" -ge 240 ]
}
# Pixels that differ from their 2 x 2 block's first: none where a picture was scaled up by 2.
detail() {
    convert "$shots/$1.png" -crop "$help_line" +repage -colorspace Gray \
        \( +clone -sample 50% -sample 200% \) -compose difference -composite -threshold 10% \
        -format '%[fx:int(mean*w*h)]' info:
}
# The squared steps between neighbours across the line: halved where it was scaled up smoothly.
sharpness() {
    convert "$shots/$1.png" -crop "$help_line" +repage -colorspace Gray \
        \( +clone -roll +1+0 \) -compose difference -composite -evaluate pow 2 \
        -format '%[fx:int(1000000*mean)]' info:
}

# run NAME: starts the program, checks its window, measures the help line and the turn of 60
# units of mouse motion into DETAIL, SHARPNESS and TURN (in this shell, which owns the program).
run() {
    e2e_start "fullscreen = n"
    win=$(wl_window)
    local x y w h
    read -r x y w h <<<"$(wl_rect "$win")"
    [ "$w $h" = "800 600" ] || e2e_fail "$1: the window is $w x $h of the desktop's units"
    wl_input "warp $((x + 400)) $((y + 300))"
    shot size
    [ "$(identify -format '%w %h' "$shots/size.png")" = "1600 1200" ] ||
        e2e_fail "$1: the output does not show the window at scale 2"
    wl_input "down h"
    e2e_until 10 help_shown "help-$1" || e2e_fail "$1: H held: no help page"
    DETAIL=$(detail "help-$1")
    SHARPNESS=$(sharpness "help-$1")
    wl_input "up h"
    local start moved x0 x1
    start=$(disc "start-$1")
    wl_input "move 60 0"
    moved=$(disc "moved-$1")
    read -r x0 _ <<<"$start"
    read -r x1 _ <<<"$moved"
    TURN=$((x0 - x1))
}

run native
detail_native=$DETAIL sharp_native=$SHARPNESS turn_native=$TURN
# Held while the disc settles: each frame with R down puts the camera back.
wl_input "down r"
disc reset >/dev/null
wl_input "up r"
# f12 X Y W H: F12 with the disc white saves the output's pixels: the 2048 x 1536 desktop, black
# but for the frame (W x H at X, Y: the place the program asked for, (20, 30), at the output's
# scale), its disc in the frame's middle.
two_screenshots() { [ "$(find "$E2E_WORK" -maxdepth 1 -name 'screen*.bmp' | wc -l)" -gt 1 ]; }
white_centre() {
    shot w
    [ "$(e2e_pixel "$shots/w.png" $((frame_w / 2)) $((frame_h / 2)))" = "255 255 255" ]
}
f12() {
    local frame_w=$3 frame_h=$4
    wl_input "down l" "down t"
    e2e_until 0 white_centre || e2e_fail "L and T held: the centre is not the white disc"
    e2e_hold_until F12 two_screenshots
    wl_input "up t" "up l"
    local first=$E2E_WORK/screen000.bmp x y w h
    [ "$(identify -format '%w %h' "$first")" = "2048 1536" ] ||
        e2e_fail "the capture is $(identify -format '%w x %h' "$first"), not the output's 2048 x 1536"
    read -r x y w h <<<"$(convert "$first" -crop "${3}x$4+$1+$2" +repage -fill black \
        -draw 'rectangle 0,0 400,100' -colorspace Gray -threshold 98% -format '%@' info: |
        tr 'x+' '  ' | awk '{print $3, $4, $1, $2}')"
    [ $((w - h)) -le 4 ] && [ $((h - w)) -le 4 ] && [ $((2 * x + w - $3)) -le 8 ] &&
        [ $(($3 - 2 * x - w)) -le 8 ] && [ $((2 * y + h - $4)) -le 8 ] &&
        [ $(($4 - 2 * y - h)) -le 8 ] ||
        e2e_fail "the capture's disc is not at the frame's middle: $x $y $w $h"
    [ "$(e2e_pixel "$first" $(($1 - 4)) $(($2 - 4)))" = "0 0 0" ] ||
        e2e_fail "outside the frame is not black"
    rm -f "$E2E_WORK"/screen*.bmp
}
f12 40 60 1600 1200
e2e_quit

E2E_AS+=(SDL_VIDEO_HIGHDPI_DISABLED=1)
run reference
detail_reference=$DETAIL sharp_reference=$SHARPNESS turn_reference=$TURN
e2e_quit
echo "help line: detail $detail_native (reference $detail_reference)," \
    "sharpness $sharp_native (reference $sharp_reference);" \
    "60 units of motion turn the disc $turn_native px (reference $turn_reference)"

[ "$detail_reference" -lt 20 ] || e2e_fail "the reference is not scaled up by 2: $detail_reference"
[ "$detail_native" -gt 200 ] ||
    e2e_fail "the help line has no more detail than a picture scaled up: $detail_native"
[ $((10 * sharp_native)) -ge $((8 * sharp_reference)) ] ||
    e2e_fail "the help line is softer ($sharp_native) than the reference ($sharp_reference)"
[ "$turn_native" -gt 20 ] && [ $((4 * turn_native)) -le $((5 * turn_reference)) ] &&
    [ $((5 * turn_native)) -ge $((4 * turn_reference)) ] ||
    e2e_fail "the mouse turns the camera $turn_native px, at scale 1 $turn_reference px"

# At the fractional scale 1.5 (1365 x 1024 of the desktop's units) the picture has the output's
# 1200 x 900 pixels for the window's 800 x 600, and F12 the output's 2048 x 1536.
swaymsg output HEADLESS-1 scale 1.5 >/dev/null || e2e_fail "sway did not take the scale 1.5"
E2E_AS=("${E2E_AS[@]:0:${#E2E_AS[@]}-1}")
e2e_start "fullscreen = n"
win=$(wl_window)
read -r x y w h <<<"$(wl_rect "$win")"
[ "$w $h" = "800 600" ] || e2e_fail "scale 1.5: the window is $w x $h of the desktop's units"
shot fractional
[ "$(identify -format '%w %h' "$shots/fractional.png")" = "1200 900" ] ||
    e2e_fail "scale 1.5: the output shows the window at $(identify -format '%w x %h' "$shots/fractional.png")"
f12 30 45 1200 900
e2e_quit
echo "e2e wayland scale: passed"
