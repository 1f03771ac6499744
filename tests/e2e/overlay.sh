#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program under Xvfb with real X input: H shows the help page, F12 writes a screenshot
# that ImageMagick reads and that matches an X screenshot of the window's area.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
e2e_begin "$@"
shots=$E2E_WORK/shots
mkdir -p "$shots"

e2e_start "fullscreen = n"
win=$(e2e_window)
e2e_expect_geometry "$win" "20 30 800 600"

# The help rows start at x = 231, 143, 165 and 220 of the client; rows are 20 px apart.
bright_row() { # FILE X Y: a white glyph pixel within the 200 x 16 strip right of (X, Y)
    local max
    max=$(convert "$1" -crop "200x16+$((20 + $2))+$((30 + $3))" +repage -colorspace Gray \
        -format '%[fx:int(255*maxima)]' info:)
    [ "$max" -ge 240 ]
}
e2e_shot "$shots/plain.png"
help_shown() {
    e2e_shot "$shots/help.png"
    local row
    for row in "231 60" "143 80" "165 120" "220 140" "220 300"; do
        bright_row "$shots/help.png" $row || return 1
    done
}
xdotool keydown h
e2e_until 5 help_shown || e2e_fail "H held: the help rows are not all there"
xdotool keyup h
# The plain frame has no text there (the sphere is not white).
bright_row "$shots/plain.png" 220 300 && e2e_fail "help text without H"

# With L and T held the sphere is a plain white disc, the same however it has turned, so the
# capture and an X screenshot taken after it show the same picture but for the frame rate.
# F12 goes down once the disc shows, and up once a second file has begun: the first is complete.
white_centre() {
    e2e_shot "$shots/x.png"
    [ "$(e2e_pixel "$shots/x.png" 420 330)" = "255 255 255" ]
}
two_screenshots() { [ "$(find "$E2E_WORK" -maxdepth 1 -name 'screen*.bmp' | wc -l)" -gt 1 ]; }
xdotool keydown l keydown t
e2e_until 0 white_centre || e2e_fail "L and T held: the centre is not the white disc"
e2e_hold_until F12 two_screenshots
e2e_shot "$shots/x.png"
xdotool keyup t keyup l
e2e_quit

ls "$E2E_WORK"/screen*.bmp >/dev/null 2>&1 || e2e_fail "F12 wrote no screenshot"
first=$E2E_WORK/screen000.bmp
[ -f "$first" ] || e2e_fail "the first screenshot is not screen000.bmp"
size=$(identify -format '%w %h %[channels] %z' "$first")
[ "$size" = "1024 768 srgb 8" ] || e2e_fail "screenshot is '$size', not the 1024 x 768 24-bit display"
# Outside the client area the capture is black; inside it is what X shows, below the rate text.
[ "$(e2e_pixel "$first" 900 700)" = "0 0 0" ] || e2e_fail "outside the window is not black"
last=$(ls "$E2E_WORK"/screen*.bmp | tail -n 1)
convert "$last" -crop 800x560+20+70 +repage "$shots/bmp-client.png"
convert "$shots/x.png" -crop 800x560+20+70 +repage "$shots/x-client.png"
# The disc is a 40-sided outline that turns, so a few rim pixels may differ.
differ=$(compare -metric AE -fuzz 10% "$shots/bmp-client.png" "$shots/x-client.png" null: 2>&1) || true
[ "${differ%%.*}" -lt 4000 ] || e2e_fail "capture differs from the X screenshot in $differ pixels"
read -r r g b <<<"$(e2e_pixel "$last" 420 330)"
[ "$r$g$b" = "255255255" ] || e2e_fail "the capture's centre is not the white disc: $r $g $b"
echo "e2e overlay: passed ($differ pixels differ)"
