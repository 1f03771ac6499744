#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program under Xvfb with real X input: the lit, textured sphere is there and turns, and
# held keys change what it shows.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
e2e_begin "$@"
shots=$E2E_WORK/shots
mkdir -p "$shots"

e2e_start "fullscreen = n"
win=$(e2e_window)
e2e_expect_geometry "$win" "20 30 800 600"
# The client's centre is screen (420, 330); its corners (815, 35) and (25, 625), clear of the frame-rate text.
first_frame() {
    e2e_shot "$shots/a.png"
    local r g b
    read -r r g b <<<"$(e2e_mean "$shots/a.png" 300x300+270+180)"
    [ "$r" -gt 60 ] && [ "$r" -gt $((b + 20)) ]
}
e2e_until 10 first_frame || e2e_fail "the centre is not the lit, reddish texture"
for corner in "815 35" "25 625"; do
    [ "$(e2e_pixel "$shots/a.png" $corner)" = "0 0 0" ] || e2e_fail "corner $corner is not black"
done
turned() {
    e2e_shot "$shots/b.png"
    local diff
    diff=$(compare -metric AE -fuzz 5% "$shots/a.png" "$shots/b.png" null: 2>&1) || true
    [ "${diff%%.*}" -gt 1000 ]
}
e2e_until 5 turned || e2e_fail "the sphere does not turn"

# T held: untextured, the lighting alone in shades of grey; released: the texture is back.
grey_centre() {
    e2e_shot "$shots/t.png"
    local r g b
    read -r r g b <<<"$(e2e_pixel "$shots/t.png" 420 330)"
    [ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" -gt 200 ]
}
textured_centre() {
    e2e_shot "$shots/after.png"
    local r g b
    read -r r g b <<<"$(e2e_mean "$shots/after.png" 300x300+270+180)"
    [ "$r" -gt $((b + 20)) ]
}
xdotool keydown t
e2e_until 5 grey_centre || e2e_fail "T held: the centre is not bright grey"
xdotool keyup t
e2e_until 5 textured_centre || e2e_fail "T released: the texture did not come back"

e2e_quit
echo "e2e scene: passed"
