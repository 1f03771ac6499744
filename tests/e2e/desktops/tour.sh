#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tour of the real program on one desktop (scripts/lib/desktop.sh), as a Wayland client or an
# X client (through Xwayland under a compositor): the window and its first frame with the pointer
# resting where it maps, a held render switch, mouse look from the first frame, F4 to full screen
# and back, F12, and Escape with exit code 0; standard error stays empty and the desktop's log
# holds no complaint about the client. Skipped where the desktop cannot run.
# Usage: tour.sh DESKTOP wayland|x11 EXE ROOT
set -euo pipefail
desktop=$1 client=$2
QV_ROOT=$4
. "$QV_ROOT/scripts/lib/run.sh"
. "$QV_ROOT/scripts/lib/xvfb.sh"
. "$QV_ROOT/scripts/lib/desktop.sh"
QV_EXE=$3
aux=$(mktemp -d)
qv_scratch "$aux/work"
step() {
    E2E_STEP=$1
    echo "tour on $desktop ($client): $1"
}
fail() {
    echo "FAIL: $desktop ($client): $E2E_STEP: $*" >&2
    exit 1
}
finish() {
    local rc=$?
    set +e
    qv_stop 5
    if [ $rc -ne 0 ] && [ $rc -ne 77 ]; then
        echo "--- program stderr:"
        cat "$QV_WORK/stderr" 2>/dev/null
        echo "--- $desktop:"
        tail -n 30 "$aux/desktop/desktop.log" 2>/dev/null
    fi
    qv_desktop_stop
    [ -z "${QV_KEEP:-}" ] || cp -r "$aux" "$QV_KEEP"
    rm -rf "$aux"
    exit $rc
}
trap finish EXIT

step "the desktop"
rc=0
qv_desktop_start "$desktop" "$aux/desktop" 1024x768 || rc=$?
if [ $rc -eq 2 ]; then
    echo "SKIP: $QV_DESKTOP_UNAVAILABLE"
    exit 77
fi
[ $rc -eq 0 ] || fail "$desktop did not start"
read -ra QV_AS <<<"env HOME=$aux/desktop/home $(qv_desktop_client "$client")"

shot() { import -window root "$aux/$1.png"; }
# white_box NAME: "X Y W H" on the screen of the white pixels of shot NAME, the frame-rate text
# and title bars left out by taking only the blobs larger than they are.
white_box() {
    convert "$aux/$1.png" -colorspace Gray -threshold 99% -morphology Open Rectangle:1x30 \
        -format '%@' info: 2>/dev/null | tr 'x+' '  ' | awk '$1 > 0 {print $3, $4, $1, $2}'
}
# The render switches l and t held together turn the sphere into a plain white disc. A key held
# down before a window has the keyboard counts as up in it (a window just mapped, or the new one
# after F4). An X client's focus is read on its display: the keys go down once the focus is on
# one of the program's windows, and anew when it moves to another. A Wayland client's cannot be
# read from outside: there the keys are pressed anew while the window does not show them (no
# disc, or the lit sphere's highlight alone when only t counted), each time after twice as many
# pictures as the last, as a slow frame may still be on its way.
keys_held=
unseen=0
patience=1
focused_window() {
    local focus
    focus=$("${QV_AS[@]}" xdotool getwindowfocus 2>/dev/null) || return 0
    "${QV_AS[@]}" xdotool search --pid "$QV_PID" 2>/dev/null | grep -x "$focus" || true
}
hold_switches() {
    local target=wayland
    [ "$client" = wayland ] || target=$(focused_window)
    [ "$target" = "$keys_held" ] && return 0
    [ -z "$keys_held" ] || xdotool keyup t keyup l
    keys_held=
    [ -n "$target" ] || return 0
    xdotool keydown l keydown t
    keys_held=$target
}
# The last picture did not show both switches.
switches_unseen() {
    [ "$client" = wayland ] && [ -n "$keys_held" ] || return 0
    unseen=$((unseen + 1))
    [ "$unseen" -ge "$patience" ] || return 0
    xdotool keyup t keyup l
    keys_held=
    unseen=0
    patience=$((patience * 2))
}
release_switches() {
    [ -z "$keys_held" ] || xdotool keyup t keyup l
    keys_held=
    unseen=0
    patience=1
}
# disc NAME [LIMIT]: with lighting and texturing held off the sphere is a plain white disc whatever
# it has turned; prints its box once two shots agree and it is round. LIMIT (QV_LIMIT unless more
# is told) bounds the wait.
disc() {
    local before= now x y w h limit=${2:-$QV_LIMIT}
    local deadline=$((SECONDS + (limit > QV_LIMIT ? limit : QV_LIMIT)))
    while :; do
        hold_switches
        shot "$1"
        now=$(white_box "$1")
        read -r x y w h <<<"$now"
        [ -n "$now" ] && qv_near "$now" "$before" && [ "$w" -gt 100 ] && [ $((w - h)) -le 4 ] &&
            [ $((h - w)) -le 4 ] && break
        [ $SECONDS -ge $deadline ] && { release_switches; fail "no round white disc settled (last two '$before', '$now')"; }
        [ -n "$now" ] && [ "$w" -gt 100 ] || switches_unseen
        before=$now
        sleep 0.2
    done
    release_switches
    echo "$now"
}
centre() { # centre "X Y W H": "CX CY"
    local x y w h
    read -r x y w h <<<"$1"
    echo $((x + w / 2)) $((y + h / 2))
}
# The sphere is drawn: the screen's middle region holds the lit, reddish texture.
reddish() {
    local r g b
    shot drawn
    read -r r g b <<<"$(convert "$aux/drawn.png" -gravity center -crop 200x200+0+0 +repage \
        -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:)"
    [ "$r" -gt 60 ] && [ "$r" -gt $((b + 20)) ]
}

step "the window and its first frame"
# The pointer rests where the window maps, as a user's would after starting it from a launcher;
# but for an X client under mutter: mutter 43 crashes when an Xwayland client confines the
# pointer (SDL's relative mode for mouse look does) with the pointer already in its window.
if [ "$desktop:$client" = mutter:x11 ]; then
    xdotool mousemove 1000 740
else
    xdotool mousemove 512 384
fi
qv_start "fullscreen = n"
qv_until "$QV_LIMIT" reddish || { qv_running || fail "the program ended"; fail "no sphere on the screen"; }
# On two busy cores nested mutter takes a minute and more to pass the first keys to a new window.
start=$(disc start 180)
read -r cx cy <<<"$(centre "$start")"

step "a held render switch"
grey() {
    local r g b
    shot grey
    read -r r g b <<<"$(convert "$aux/grey.png" -crop "60x60+$((cx - 30))+$((cy - 30))" +repage \
        -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:)"
    [ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" -gt 100 ]
}
xdotool keydown t
qv_until "$QV_LIMIT" grey || { xdotool keyup t; fail "T held: the sphere is not grey"; }
xdotool keyup t
qv_until "$QV_LIMIT" eval '! grey' || fail "T released: the sphere stays grey"

step "mouse look"
# Nested in an X server, kwin passes a window whose pointer is locked (relative mode, as any SDL
# program's mouse look asks for) neither relative nor absolute motion; mutter offers its Wayland
# clients no relative pointer and passes an Xwayland client in relative mode no motion. A plain
# SDL client fares the same.
if [ "$desktop" = kwin ] || [ "$desktop" = mutter ]; then
    echo "mouse look: not tried, $desktop nested in an X server passes no relative motion"
else
    # A short move keeps the whole disc in the window wherever the pointer was when it mapped.
    xdotool mousemove_relative -- 20 0
    now=$(disc looked)
    read -r nx ny <<<"$(centre "$now")"
    [ $((cx - nx)) -ge 10 ] && [ $((ny - cy)) -le 3 ] && [ $((cy - ny)) -le 3 ] ||
        fail "a 20 px move right should turn the disc left: $start -> $now"
    echo "mouse look: a 20 px move turned the disc by $((cx - nx)) px"
fi
xdotool keydown r
disc reset >/dev/null
xdotool keyup r

step "F4 to full screen and back"
xdotool keydown F4 sleep 0.1 keyup F4
# full_screen NAME: the white disc of shot NAME is centred on the screen.
full_screen() {
    local box x y w h
    hold_switches
    shot "$1"
    box=$(white_box "$1")
    read -r x y w h <<<"$box"
    [ -n "$box" ] && [ "$w" -gt 100 ] || switches_unseen
    [ -n "$box" ] && [ $((2 * x + w - 1024)) -le 6 ] && [ $((1024 - 2 * x - w)) -le 6 ] &&
        [ $((2 * y + h - 768)) -le 6 ] && [ $((768 - 2 * y - h)) -le 6 ]
}
qv_until "$QV_LIMIT" full_screen full || { release_switches; fail "no disc centred on the full screen: $(white_box full)"; }
release_switches
xdotool keydown F4 sleep 0.1 keyup F4
# Back in a window of the first one's size; the desktop may place it elsewhere.
# A disc within 4 px of the first one's size (a scaled picture's edge falls on either side of
# a pixel).
windowed() {
    local _x _y w h _sx _sy sw sh
    read -r _x _y w h <<<"$(disc "$1")"
    read -r _sx _sy sw sh <<<"$start"
    [ $((w - sw)) -le 4 ] && [ $((sw - w)) -le 4 ] && [ $((h - sh)) -le 4 ] && [ $((sh - h)) -le 4 ]
}
qv_until "$QV_LIMIT" windowed back ||
    fail "back in a window the disc is $(white_box back), at the start it was $start"

step "F12"
xdotool keydown F12
qv_until "$QV_LIMIT" test -s "$QV_WORK/screen001.bmp" || { xdotool keyup F12; fail "F12 wrote no screenshot"; }
xdotool keyup F12

step "Escape"
qv_quit || fail "the program did not end on Escape"
[ "$QV_RC" = 0 ] || fail "Escape ended the program with exit code $QV_RC"
[ ! -s "$QV_WORK/stderr" ] || fail "standard error: $(head -c 2000 "$QV_WORK/stderr")"
complaints=$(qv_desktop_complaints "$client")
[ -z "$complaints" ] || fail "$desktop complains of the client: $complaints"
echo "e2e desktop tour on $desktop ($client): passed"
