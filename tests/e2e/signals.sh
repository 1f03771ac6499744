#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Signals while a message box is open (SDL shows it from a process of its own and waits for it):
# SIGHUP, SIGINT and SIGTERM end the program at once, with the signal's exit status, and leave
# neither the box nor its process behind; so do SIGKILL (the box's process dies with the
# program) and a signal at the box over a window. A FIFO in place of a file waits for nobody: as
# the settings it gives the start-up question, as the texture its box. The display modes
# themselves: tests/xorg/; a signal while the window system holds the program: tests/e2e/gone.sh.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
e2e_begin "$@"
# Job control: jobs started in the background keep SIGINT, which a script's background jobs
# would otherwise ignore from the start.
set -m


# box_signal TITLE SIGNAL STATUS: with the box TITLE open, the signal ends the program with
# STATUS and takes the box and its process along.
box_signal() {
    local title=$1 signal=$2 status=$3 box
    e2e_wait_titled "$title" >/dev/null || e2e_fail "no message box \"$title\""
    box=$(pgrep -P "$E2E_PID") || e2e_fail "the message box has no process of its own"
    kill -s "$signal" "$E2E_PID"
    e2e_reap 5 "SIG$signal at the box \"$title\""
    [ "$E2E_RC" = "$status" ] || e2e_fail "SIG$signal at the box \"$title\" ended with $E2E_RC"
    e2e_until 5 eval '! kill -0 '"$box"' 2>/dev/null' ||
        e2e_fail "the box's process $box stays after SIG$signal"
    e2e_until 5 e2e_untitled "$title" || e2e_fail "the box stays after SIG$signal"
}

# The start-up question (no settings file).
for signal in HUP INT TERM; do
    e2e_start
    box_signal "Start FullScreen?" "$signal" $((128 + $(kill -l "$signal")))
done
e2e_start
box_signal "Start FullScreen?" KILL 137

# A box over the program's window: the texture is missing.
rm "$E2E_WORK/data/mars.JPG"
e2e_start "fullscreen = n"
box_signal Error TERM 143

# FIFOs that nobody writes, as the texture and as the settings.
mkfifo "$E2E_WORK/data/mars.JPG"
e2e_start "fullscreen = n"
box_signal Error INT 130
grep -q '^quorvane: data/mars.JPG is a FIFO, not a plain file' "$E2E_WORK/stderr" ||
    e2e_fail "standard error does not say why the texture was not read"
rm -f "$E2E_WORK/data/init.txt"
mkfifo "$E2E_WORK/data/init.txt"
e2e_start --as-is
box_signal "Start FullScreen?" HUP 129
echo "e2e signals: passed"
