#!/usr/bin/env bash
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
e2e_shot "$shots/a.png"
sleep 0.5
e2e_shot "$shots/b.png"

read -r r g b <<<"$(e2e_mean "$shots/a.png" 300x300+270+180)"
[ "$r" -gt 60 ] && [ "$r" -gt $((b + 20)) ] || e2e_fail "centre is not the lit, reddish texture: $r $g $b"
for corner in "815 35" "25 625"; do
    [ "$(e2e_pixel "$shots/a.png" $corner)" = "0 0 0" ] || e2e_fail "corner $corner is not black"
done
diff=$(compare -metric AE -fuzz 5% "$shots/a.png" "$shots/b.png" null: 2>&1 || true)
[ "${diff%%.*}" -gt 1000 ] || e2e_fail "the sphere does not turn: only $diff pixels changed"

# T held: untextured, the lighting alone in shades of grey.
xdotool keydown t
sleep 0.5
e2e_shot "$shots/t.png"
xdotool keyup t
read -r r g b <<<"$(e2e_pixel "$shots/t.png" 420 330)"
[ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" -gt 200 ] || e2e_fail "T held: centre $r $g $b is not bright grey"
sleep 0.5
e2e_shot "$shots/after.png"
read -r r g b <<<"$(e2e_mean "$shots/after.png" 300x300+270+180)"
[ "$r" -gt $((b + 20)) ] || e2e_fail "T released: the texture did not come back ($r $g $b)"

e2e_press Escape
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit code"
echo "e2e scene: passed"
