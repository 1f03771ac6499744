#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop's display mode on an X server whose modes really change (Xorg with the dummy
# driver, started by tests/xorg/start.sh at 1280 x 1024): full screen at 800 x 600 changes it;
# F4, Escape and every signal the program catches put 1280 x 1024 back before the program has
# ended, also while a message box is open; each signal ends the program as that signal does.
#   tests/xorg/modes.sh PROGRAM QV_ROOT STATE_DIR
STATE=$3
if [ -f "$STATE/unavailable" ]; then
    echo "skipped: $(cat "$STATE/unavailable")"
    exit 77
fi
E2E_DISPLAY=$(cat "$STATE/display")
. "$2/tests/e2e/lib/e2e.sh"
e2e_begin "$1" "$2"
# Job control: jobs started in the background keep SIGINT and SIGQUIT, which a script's
# background jobs would otherwise ignore from the start.
set -m
ulimit -c 0

output=$(xrandr | awk '/ connected/ {print $1; exit}')
# "SCREEN CRTC": the screen's size and the mode and place of the output's CRTC.
mode() {
    xrandr | awk -v out="$output" '/^Screen/ {s = $8 "x" $10; sub(/,/, "", s)}
        $1 == out {for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) c = $i}
        END {print s, c}'
}
at() { [ "$(mode)" = "$1" ]; }
desktop="1280x1024 1280x1024+0+0"
changed="800x600 800x600+0+0"

full_screen() {
    if ! at "$desktop"; then
        xrandr --output "$output" --mode 1280x1024
        e2e_until 10 at "$desktop" || e2e_fail "the desktop's mode cannot be set: $(mode)"
    fi
    e2e_start "fullscreen = y" "width = 800" "height = 600" "colorbit = 32"
    e2e_until 30 at "$changed" || e2e_fail "full screen did not change the mode: $(mode)"
}

# F4 and Escape: the ordinary ways back.
full_screen
old=$(e2e_window)
e2e_press F4
e2e_wait_new_window "$old" >/dev/null
at "$desktop" || e2e_fail "F4 to a window left the mode at $(mode)"
e2e_quit

full_screen
e2e_window >/dev/null
e2e_quit
at "$desktop" || e2e_fail "Escape in full screen left the mode at $(mode)"

# Every signal that would end the program: the mode is back once it has ended, and the exit
# status is the signal's.
for signal in HUP INT TERM QUIT ILL ABRT BUS FPE SEGV; do
    full_screen
    e2e_window >/dev/null
    kill -s "$signal" "$E2E_PID"
    e2e_reap 10
    [ "$E2E_RC" = $((128 + $(kill -l "$signal"))) ] || e2e_fail "SIG$signal ended the program with $E2E_RC"
    at "$desktop" || e2e_fail "SIG$signal left the mode at $(mode)"
done

# A message box over the full screen (the texture is missing): the signal takes the box and its
# process away as well.
rm "$E2E_WORK/data/mars.JPG"
for signal in TERM SEGV; do
    full_screen
    e2e_wait_titled Error >/dev/null || e2e_fail "no message box about the missing texture"
    box=$(pgrep -P "$E2E_PID") || e2e_fail "the message box has no process of its own"
    kill -s "$signal" "$E2E_PID"
    e2e_reap 10
    [ "$E2E_RC" = $((128 + $(kill -l "$signal"))) ] || e2e_fail "SIG$signal at the box ended with $E2E_RC"
    at "$desktop" || e2e_fail "SIG$signal at the box left the mode at $(mode)"
    e2e_until 5 eval '! kill -0 '"$box"' 2>/dev/null' || e2e_fail "the box's process $box stays"
    e2e_until 5 e2e_untitled Error || e2e_fail "the box stays on screen after SIG$signal"
done
echo "e2e display modes: passed"
