#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on weston (its X11 backend on a private Xvfb, the output at scale 2: 2048 x
# 1536 pixels for 1024 x 768 of the desktop's units), a Wayland client, keys from xdotool through
# weston's X window. F12 saves the output's pixels, the frame at twice the place asked for; the
# sphere on weston's output is as large as in that frame (the window keeps its 800 x 600), and the
# help page's first line has the detail and sharpness of text drawn at the output's pixels,
# against the same program with SDL's high-DPI support off, whose frame is scaled up by 2.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
for tool in weston weston-screenshooter xdotool convert identify; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/lib/deps.sh names the packages the tests need)"
        exit 77
    fi
done
e2e_setup "$1" "$2"

runtime=
weston_pid=
stop_weston() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    if [ "${1:-0}" -ne 0 ] && [ -n "$runtime" ]; then
        echo "--- weston:"
        tail -n 20 "$runtime/weston.log" || true
    fi
    [ -n "$runtime" ] && rm -rf "$runtime"
    qv_xvfb_stop
}
E2E_STOP=stop_weston
qv_xvfb_start 2200x1700x24 || e2e_fail "no X server"
runtime=$(mktemp -d)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --width=1024 --height=768 --scale=2 \
    --use-pixman --shell=desktop-shell.so --debug --idle-time=0 --socket=quorvane-weston \
    >"$runtime/weston.log" 2>&1 &
weston_pid=$!
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=quorvane-weston
weston_up() {
    kill -0 "$weston_pid" 2>/dev/null || e2e_fail "weston ended at start"
    [ -S "$runtime/quorvane-weston" ] && grep -q 'x11 output' "$runtime/weston.log"
}
e2e_until 0 weston_up || e2e_fail "weston did not start"
# weston's X window takes the keys while the pointer is over it.
xdotool mousemove 1000 800
E2E_AS=(env SDL_VIDEODRIVER=wayland)
shots=$E2E_WORK/shots
mkdir -p "$shots"

# weston's picture of its output, at its pixels.
screen() {
    rm -f "$runtime"/wayland-screenshot-*.png
    (cd "$runtime" && weston-screenshooter) >/dev/null 2>&1 || return 1
    mv "$runtime"/wayland-screenshot-*.png "$shots/$1.png"
}
# The number of Mars-red pixels of a picture (the sphere on the screen), and of white ones (the
# disc that L and T held make of it: the same whatever it has turned).
red() {
    convert "$1" -fx 'r > g + 0.1 && r > 0.25 ? 1 : 0' -colorspace Gray \
        -format '%[fx:int(mean*w*h)]' info:
}
white() {
    convert "$1" -colorspace Gray -threshold 98% -format '%[fx:int(mean*w*h)]' info:
}
shown() {
    screen shown || return 1
    [ "$(red "$shots/shown.png")" -gt 40000 ]
}
bmps() { find "$E2E_WORK" -maxdepth 1 -name 'screen*.bmp' | sort; }
two_screenshots() { [ "$(bmps | wc -l)" -gt 1 ]; }

# capture NAME CHECK: holds F12 until a capture, the one before the last written (each frame closes
# its file before the next begins), passes CHECK FILE; keeps it as $shots/NAME.bmp.
capture() {
    local name=$1 check=$2
    captured() {
        two_screenshots || return 1
        local last
        last=$(bmps | tail -n 2 | head -n 1)
        "$check" "$last" || {
            rm -f "$E2E_WORK"/screen*.bmp
            return 1
        }
        cp "$last" "$shots/$name.bmp"
    }
    e2e_hold_until F12 captured
    rm -f "$E2E_WORK"/screen*.bmp
}
# The help page in the frame, and nothing lit outside the frame's place ($frame_box): a capture
# with the frame elsewhere (seen now and then, its cause not settled) is said and taken again.
help_in() {
    [ "$(convert "$1" -crop "$help_line" +repage -colorspace Gray \
        -format '%[fx:int(255*maxima)]' info:)" -ge 240 ] || return 1
    local all inside
    all=$(convert "$1" -colorspace Gray -threshold 5% -format '%[fx:int(mean*w*h)]' info:)
    inside=$(convert "$1" -crop "$frame_box" +repage -colorspace Gray -threshold 5% \
        -format '%[fx:int(mean*w*h)]' info:)
    [ "$all" = "$inside" ] && return 0
    echo "a help capture lit $((all - inside)) pixels outside the frame's place; taken again" >&2
    return 1
}
# The disc drawn at the output's scale: all of it inside the frame at twice (20, 30). A frame the
# program drew before it learnt the output's scale is not it (the output's scale may come after
# the first frames), so the capture waits for one that is.
disc_in() {
    local all
    all=$(white "$1")
    [ "$all" -gt 100000 ] &&
        [ "$(convert "$1" -crop 1600x1200+40+60 +repage -colorspace Gray -threshold 98% \
            -format '%[fx:int(mean*w*h)]' info:)" = "$all" ]
}

# The white disc's pixels on weston's output, once two pictures agree but for the frame-rate text.
disc_on_screen() {
    local before=-1 now deadline=$((SECONDS + QV_LIMIT))
    while :; do
        screen disc
        now=$(white "$shots/disc.png")
        [ "$now" -gt 100000 ] && [ $((100 * (now - before))) -le "$now" ] &&
            [ $((100 * (before - now))) -le "$now" ] && break
        [ $SECONDS -ge $deadline ] && e2e_fail "the white disc did not settle (last $now)"
        before=$now
        sleep 0.2
    done
    echo "$now"
}

# run NAME: starts the program and waits until weston shows its sphere; with L and T held (the
# native run only) the white disc's pixels on the output and F12's capture of it as
# $shots/disc.bmp; with H held F12's capture as $shots/NAME.bmp; then Escape.
run() {
    e2e_start "fullscreen = n"
    e2e_until 0 shown || e2e_fail "$1: weston shows no sphere"
    if [ "$1" = native ]; then
        xdotool keydown l keydown t
        disc_pixels=$(disc_on_screen)
        capture disc disc_in
        xdotool keyup t keyup l
    fi
    xdotool keydown h
    capture "$1" help_in
    xdotool keyup h
    e2e_quit
}

# The 2 x 2 blocks' pixels that differ from the block's first (none in a picture scaled up by 2),
# and the squared steps between neighbours (halved where it was scaled up smoothly).
detail() {
    convert "$1" -colorspace Gray \( +clone -sample 50% -sample 200% \) -compose difference \
        -composite -threshold 10% -format '%[fx:int(mean*w*h)]' info:
}
sharpness() {
    convert "$1" -colorspace Gray \( +clone -roll +1+0 \) -compose difference -composite \
        -evaluate pow 2 -format '%[fx:int(1000000*mean)]' info:
}

# The help page's first line over black, in the capture: at twice (231, 60) plus the frame's
# place, twice (20, 30).
help_line=190x40+502+176
frame_box=1600x1200+40+60
run native
[ "$(identify -format '%w %h' "$shots/native.bmp")" = "2048 1536" ] ||
    e2e_fail "the capture is $(identify -format '%w x %h' "$shots/native.bmp"), not the output's 2048 x 1536"
convert "$shots/native.bmp" -crop "$help_line" +repage "$shots/line-native.png"
# The frame at twice (20, 30), all of the disc inside its 1600 x 1200; the rest is black.
[ "$(e2e_pixel "$shots/disc.bmp" 36 56)" = "0 0 0" ] || e2e_fail "outside the frame is not black"
convert "$shots/disc.bmp" -crop 1600x1200+40+60 +repage "$shots/frame.png"
frame_pixels=$(white "$shots/frame.png")
[ "$(white "$shots/disc.bmp")" = "$frame_pixels" ] || e2e_fail "the disc reaches outside the frame"
# The window keeps its 800 x 600: the output shows the disc as large as the frame has it.
[ $((100 * disc_pixels)) -ge $((97 * frame_pixels)) ] &&
    [ $((100 * disc_pixels)) -le $((103 * frame_pixels)) ] ||
    e2e_fail "weston shows the disc over $disc_pixels pixels, the frame has it over $frame_pixels"

help_line=95x20+251+88
frame_box=800x600+20+30
E2E_AS+=(SDL_VIDEO_HIGHDPI_DISABLED=1)
run reference
convert "$shots/reference.bmp" -crop "$help_line" +repage -sample 200% "$shots/line-reference.png"

detail_native=$(detail "$shots/line-native.png")
detail_reference=$(detail "$shots/line-reference.png")
sharp_native=$(sharpness "$shots/line-native.png")
sharp_reference=$(sharpness "$shots/line-reference.png")
echo "help line: detail $detail_native (reference $detail_reference)," \
    "sharpness $sharp_native (reference $sharp_reference); the disc over $disc_pixels pixels" \
    "of the output, $frame_pixels of the frame"
[ "$detail_native" -gt 200 ] ||
    e2e_fail "the help line has no more detail than a picture scaled up: $detail_native"
[ $((10 * sharp_native)) -ge $((8 * sharp_reference)) ] ||
    e2e_fail "the help line is softer ($sharp_native) than the reference ($sharp_reference)"
echo "e2e weston scale: passed"
