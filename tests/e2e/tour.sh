#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole tour of the real program in one run under Xvfb with real X input: the start-up
# question, the window, the held render switches, flying and looking around, the camera reset,
# screenshots, the help page in both languages, full screen and back, a resized window, minimise
# and restore under a window manager, and Escape. Afterwards the working directory holds the
# program's data and its screenshots alone.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
e2e_begin "$@"
started=$SECONDS
aux=$(mktemp -d) # X screenshots and the window manager's files, kept out of the working directory
tour_end() {
    local rc=$1
    set +e
    e2e_wm_stop
    rm -rf "$aux"
    (exit "$rc")
    e2e_end
}
trap 'tour_end $?' EXIT

step() {
    E2E_STEP=$1
    echo "tour: $1"
}
fail() { e2e_fail "$E2E_STEP: $*"; }

# The program's window inside, "X Y W H" in screen pixels; shots and boxes are taken of it.
client=
shot() { e2e_shot "$aux/$1.png"; }
box() { e2e_white_box "$aux/$1.png" "$client"; }
# crop NAME W H CX CY: the W x H region centred at client pixel (CX, CY) of shot NAME.
crop() {
    local x y _
    read -r x y _ <<<"$client"
    convert "$aux/$1.png" -crop "$2x$3+$((x + $4 - $2 / 2))+$((y + $5 - $3 / 2))" +repage "${@:6}"
}
# until_shot SECONDS NAME CHECK [ARGS...]: takes shot NAME until CHECK NAME ARGS... passes or the
# time is up (a loaded machine draws slowly; never less than QV_LIMIT); prints what CHECK printed
# last.
until_shot() {
    local deadline=$((SECONDS + $(e2e_limit "$1"))) name=$2 out
    shift 2
    local check=$1
    shift
    while :; do
        shot "$name"
        if out=$("$check" "$name" "$@"); then
            echo "$out"
            return 0
        fi
        if [ $SECONDS -ge $deadline ]; then
            echo "$out"
            return 1
        fi
        sleep 0.1
    done
}
# disc_shot NAME [CX CY]: takes shot NAME and prints its white box; true when the box's centre is
# white (the disc, not the frame-rate text alone) and, when told, the disc is round and centred
# at (CX, CY).
disc_shot() {
    local now x y w h cx cy
    shot "$1"
    now=$(box "$1")
    echo "$now"
    read -r x y w h <<<"$now"
    [ -n "$h" ] && [ "$w" -gt 0 ] || return 1
    [ -z "${2:-}" ] || round_disc "$now" "$2" "$3" || return 1
    read -r cx cy _ <<<"$client"
    [ "$(e2e_pixel "$aux/$1.png" $((cx + x + w / 2)) $((cy + y + h / 2)))" = "255 255 255" ]
}
# settled_disc NAME [CX CY]: the disc's box "X Y W H", in client pixels, once it has stopped
# moving. With CX CY only a round disc centred there counts: after F4 or a resize a busy machine
# can show a frame drawn for the former size in two shots running.
settled_disc() {
    local now
    now=$(qv_settled "$(e2e_limit 20)" disc_shot "$@") ||
        fail "the white disc did not settle${2:+ round and centred at ($2, $3)}: last box $now"
    echo "$now"
}
# lit_disc NAME [CX CY]: shot NAME with lighting and texturing held off, so the sphere is a plain
# white disc whatever it has turned; prints the disc's box "X Y W H" in client pixels (as
# settled_disc).
lit_disc() {
    xdotool keydown l keydown t
    settled_disc "$@"
    xdotool keyup t keyup l
}
# round_disc "X Y W H" CX CY: the disc keeps its shape (as wide as high) and is centred at (CX, CY).
round_disc() {
    local x y w h
    read -r x y w h <<<"$1"
    [ "$w" -gt 100 ] && [ $((w - h)) -le 2 ] && [ $((h - w)) -le 2 ] &&
        [ $((2 * x + w - 2 * $2)) -le 6 ] && [ $((2 * $2 - 2 * x - w)) -le 6 ] &&
        [ $((2 * y + h - 2 * $3)) -le 6 ] && [ $((2 * $3 - 2 * y - h)) -le 6 ]
}
# no_picture NAME: the client area of shot NAME is black but for the frame-rate text.
no_picture() {
    local x y w h max
    read -r x y w h <<<"$client"
    max=$(convert "$aux/$1.png" -crop "${w}x${h}+${x}+${y}" +repage -fill black \
        -draw 'rectangle 0,0 130,40' -format '%[fx:int(255*maxima)]' info:)
    [ "$max" = 0 ]
}
# Measures of the 300 x 300 centre of an 800 x 600 client and of its disc's rims.
mean_rgb() {
    crop "$1" 300 300 400 300 \
        -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:
}
rims_min() { # the darker of two boxes just inside the start disc's left and right rims
    local left right
    left=$(crop "$1" 20 20 $((400 - 236)) 300 -format '%[fx:int(255*minima)]' info:)
    right=$(crop "$1" 20 20 $((400 + 236)) 300 -format '%[fx:int(255*minima)]' info:)
    echo $((left < right ? left : right))
}
black_share() { # per mille of black pixels
    crop "$1" 300 300 400 300 -colorspace Gray -threshold 3% -negate \
        -format '%[fx:int(1000*mean)]' info:
}
edge_share() { # per mille of pixels that differ from a neighbour by more than 2%
    crop "$1" 300 300 400 300 -colorspace Gray -morphology Edge Diamond:1 -threshold 2% \
        -format '%[fx:int(1000*mean)]' info:
}
screenshots() { find "$E2E_WORK" -maxdepth 1 -name 'screen*.bmp' | wc -l; }
more_screenshots_than() { [ "$(screenshots)" -gt "$1" ]; }

step "the start-up question"
e2e_start
dialog=$(e2e_wait_titled "Start FullScreen?") || fail "no start-up question without data/init.txt"
xdotool search --onlyvisible --name '^Quorvane$' >/dev/null && fail "a window before the answer"
xdotool windowfocus --sync "$dialog" || fail "cannot focus the question"
e2e_press Escape # No
win=$(e2e_window)
xwininfo -id "$dialog" 2>/dev/null | grep -q IsViewable && fail "the question stays after the answer"

step "the window"
e2e_expect_geometry "$win" "20 30 800 600"
client="20 30 800 600"
xprop -id "$win" WM_CLASS | grep -q '"DX"' || fail "window class: $(xprop -id "$win" WM_CLASS)"
shot plain
m=$(mean_rgb plain)
read -r r g b <<<"$m"
[ "$r" -gt 60 ] && [ "$r" -gt "$g" ] && [ $((2 * r)) -gt $((3 * b)) ] ||
    fail "centre is not the lit, reddish texture: $r $g $b"
start=$(lit_disc start 400 300)

step "render switches"
# Each switch is held on top of a base in which its effect shows whatever the sphere's turn;
# the base's look must be there before, go while the key is held and be back after release.
look() { # look NAME LOOK: true when shot NAME has the look; prints what was measured
    local m r g b
    case $2 in
    textured | grey)
        m=$(mean_rgb "$1")
        read -r r g b <<<"$m"
        echo "mean $m"
        if [ "$2" = grey ]; then
            [ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" -gt 150 ]
        else
            [ "$r" -gt "$g" ] && [ $((2 * r)) -gt $((3 * b)) ]
        fi
        ;;
    white | shaded)
        m=$(rims_min "$1")
        echo "rim $m"
        if [ "$2" = white ]; then [ "$m" -ge 250 ]; else [ "$m" -le 220 ]; fi
        ;;
    wire | solid)
        m=$(black_share "$1")
        echo "black $m/1000"
        if [ "$2" = wire ]; then [ "$m" -ge 300 ]; else [ "$m" = 0 ]; fi
        ;;
    faceted | smooth)
        m=$(edge_share "$1")
        echo "edges $m/1000"
        if [ "$2" = faceted ]; then [ "$m" -ge 20 ]; else [ "$m" -le 5 ]; fi
        ;;
    esac
}
while read -r key base held back; do
    base=${base//[-,]/ }
    for k in $base; do xdotool keydown "$k"; done
    m=$(until_shot 20 "$key-before" look "$back") || fail "before $key: not $back ($m)"
    xdotool keydown "$key"
    m=$(until_shot 20 "$key-held" look "$held") || fail "$key held: not $held ($m)"
    xdotool keyup "$key"
    m=$(until_shot 20 "$key-after" look "$back") || fail "$key released: not $back again ($m)"
    for k in $base; do xdotool keyup "$k"; done
done <<'EOF'
t -   grey    textured
l t   white   shaded
p l,t wire    solid
f t   faceted smooth
EOF

step "flying and looking around"
# Each move is made with lighting and texturing off, and the disc's box compared with the one
# before: flying changes its size about the same centre, turning and tilting move it.
xdotool keydown l keydown t
prev=$start
while read -r how moves least most; do
    case $how in
    mouse:*) by=${how#mouse:} && xdotool mousemove_relative -- ${by//,/ } ;;
    *) keys=${how#*:} && e2e_hold "${how%%:*}" ${keys//,/ } ;;
    esac
    now=$(settled_disc "move-$moves")
    read -r px py pw ph <<<"$prev"
    read -r x y w h <<<"$now"
    dx=$((x + w / 2 - px - pw / 2)) dy=$((y + h / 2 - py - ph / 2)) dw=$((w - pw))
    case $moves in
    grows) by=$dw off=$dx ;;
    shrinks) by=$((-dw)) off=$dx ;;
    left) by=$((-dx)) off=$dy ;;
    right) by=$dx off=$dy ;;
    up) by=$((-dy)) off=$dx ;;
    down) by=$dy off=$dx ;;
    esac
    [ "$by" -ge "$least" ] && [ "$by" -le "$most" ] && [ "${off#-}" -le 3 ] ||
        fail "$how: the disc should have $moves by $least..$most px: $prev -> $now"
    prev=$now
done <<'EOF'
0.5:shift,Up grows   40 400
0.3:Down     shrinks 40 400
0.1:Right    left    30 250
0.1:Left     right   30 250
mouse:60,0   left    60 100
mouse:0,60   up      60 100
0.1:Prior    down    30 250
EOF
# A camera that goes on moving does not settle: with Down held the disc shrinks in every frame.
xdotool keydown Down
moving=$(qv_settled 2 disc_shot moving) && { xdotool keyup Down; fail "with Down held the disc settled at $moving"; }
xdotool keyup Down
xdotool keyup t keyup l

step "R puts the camera back"
# Held while the disc settles: each frame with R down puts the camera back.
xdotool keydown r
back=$(lit_disc reset 400 300)
xdotool keyup r
qv_near "$back" "$start" || fail "after R the disc is at $back, at the start it was at $start"

step "F12 writes screenshots"
xdotool keydown l keydown t
settled_disc white >/dev/null
xdotool keydown F12
# Two files, so that the first is complete: each frame closes its file before the next begins.
e2e_until 20 more_screenshots_than 1 || fail "F12 wrote no screenshot"
xdotool keyup F12
xdotool keyup t keyup l
first=$E2E_WORK/screen000.bmp
[ -f "$first" ] || fail "the first screenshot is not screen000.bmp"
size=$(identify -format '%w %h %[channels] %z' "$first")
[ "$size" = "1024 768 srgb 8" ] || fail "screenshot is '$size', not the 1024 x 768 24-bit display"
[ "$(e2e_pixel "$first" 420 330)" = "255 255 255" ] ||
    fail "the screenshot's centre is not the white disc"

step "the help page in both languages"
# Turned well away from the sphere the help text stands on black, the same in every frame.
for _ in 1 2 3 4; do
    xdotool mousemove_relative -- 250 0
    sleep 0.1
done
until_shot 20 away no_picture || fail "turned 100 degrees away, the sphere is still in view"
# help_rows NAME: true when shot NAME has help text in each of the page's first rows.
help_rows() {
    local row x y max
    for row in "231 60" "143 80" "165 120" "220 140" "220 300"; do
        read -r x y <<<"$row"
        max=$(crop "$1" 200 16 $((x + 100)) $((y + 8)) -colorspace Gray \
            -format '%[fx:int(255*maxima)]' info:)
        [ "$max" -ge 240 ] || { echo "no help text at $row"; return 1; }
    done
}
differ() { compare -metric AE "$aux/$1.png" "$aux/$2.png" null: 2>&1 || true; }
# help_in NAME [UNLIKE]: the help rows are there, and the heading differs from UNLIKE's (the
# language switch is seen in a frame of its own); keeps the first two lines and the heading of
# shot NAME as NAME-top.png and NAME-heading.png.
help_in() {
    help_rows "$1" || return 1
    crop "$1" 400 40 $((143 + 200)) $((60 + 20)) "$aux/$1-top.png"
    crop "$1" 200 16 $((165 + 100)) $((120 + 8)) "$aux/$1-heading.png"
    [ -z "${2:-}" ] || [ "$(differ "$2-heading" "$1-heading")" -gt 50 ] || {
        echo "the heading is still that of $2"
        return 1
    }
}
# help_page NAME [UNLIKE]: shot NAME with H held, as help_in checks it.
help_page() {
    local m
    xdotool keydown h
    m=$(until_shot 20 "$1" help_in "${2:-}") || fail "H held: $m"
    xdotool keyup h
}
ctrl_l() {
    xdotool keydown ctrl
    e2e_press l
    xdotool keyup ctrl
}
help_page english
until_shot 20 released no_picture || fail "the help text stays after H is released"
ctrl_l
help_page slovak english
[ "$(differ english-heading slovak-heading)" -gt 50 ] || fail "Ctrl+L: the heading did not change"
[ "$(differ english-top slovak-top)" -gt 50 ] || fail "Ctrl+L: the programmer line did not change"
ctrl_l
help_page english-again slovak
[ "$(differ english-heading english-again-heading)" -le 5 ] ||
    fail "Ctrl+L again: not the English heading"

step "F4 to full screen and back"
# A new display brings a new scene, so the camera is back in front of the sphere.
e2e_press F4
full=$(e2e_wait_new_window "$win")
e2e_expect_geometry "$full" "0 0 1024 768"
client="0 0 1024 768"
lit_disc full 512 384 >/dev/null
e2e_press F4
win=$(e2e_wait_new_window "$full")
e2e_expect_geometry "$win" "20 30 800 600"
client="20 30 800 600"
disc=$(lit_disc windowed 400 300)
qv_near "$disc" "$start" || fail "back in a window the disc is at $disc, at the start it was at $start"

step "a resized window"
xdotool windowsize --sync "$win" 640 400 || fail "xdotool could not resize the window"
e2e_expect_geometry "$win" "20 30 640 400"
client="20 30 640 400"
disc=$(lit_disc resized 320 200)
read -r _ _ _ h <<<"$disc"
read -r _ _ _ h0 <<<"$start"
# The view angle is kept from top to bottom.
[ $((3 * h - 2 * h0)) -le 6 ] && [ $((2 * h0 - 3 * h)) -le 6 ] ||
    fail "640 x 400: the disc is $h px high, not 2/3 of $h0"

step "minimise and restore"
# F12 goes to the window as a sent event, which reaches it however it is shown: minimised no
# frame runs, so none is saved; restored, the same keys save again.
e2e_wm_start "$aux/wm" "$win"
xdotool windowminimize --sync "$win" || fail "xdotool could not minimise the window"
iconic() { xprop -id "$win" WM_STATE | grep -q Iconic; }
e2e_until 20 iconic || fail "openbox did not minimise the window"
# The program hears of the minimise before the key below: X delivers events in order. A fixed
# wait is enough here, since a slow machine can only make the check pass, not fail.
before=$(screenshots)
xdotool keydown --window "$win" F12
sleep 0.8
xdotool keyup --window "$win" F12
sleep 0.2
now=$(screenshots)
[ "$now" = "$before" ] || fail "minimised, frames still ran: F12 wrote $((now - before)) screenshots"
xdotool windowactivate --sync "$win" 2>/dev/null || fail "xdotool could not restore the window"
# Restored, the key is pressed for real: SDL checks the keyboard's state a moment after the window
# gets the focus back and releases any key the server does not hold down, as it would a sent one.
xdotool keydown F12
e2e_until 20 more_screenshots_than "$before" || fail "restored, F12 wrote no screenshot"
xdotool keyup F12
read -r x y _ <<<"$(e2e_geometry "$win")"
client="$x $y 640 400"
lit_disc restored 320 200 >/dev/null
e2e_wm_stop

step "Escape ends it"
xdotool windowfocus --sync "$win" 2>/dev/null || true
e2e_quit

step "the working directory"
written=$(screenshots)
# stderr is this test's capture of the program's messages, not the program's own file.
left=$(cd "$E2E_WORK" && find . -mindepth 1 ! -name stderr | sort | tr '\n' ' ')
expected="./data ./data/mars.JPG "
for ((i = 0; i < written; i++)); do expected+=$(printf './screen%03d.bmp ' $i); done
[ "$left" = "$expected" ] || fail "the working directory holds '$left', expected '$expected'"
for f in "$E2E_WORK"/screen*.bmp; do
    size=$(identify -format '%w %h %[channels] %z' "$f")
    [ "$size" = "1024 768 srgb 8" ] || fail "$(basename "$f") is '$size'"
done
echo "e2e tour: passed ($written screenshots, $((SECONDS - started)) s)"
