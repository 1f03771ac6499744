#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keys tapped faster than a frame (1 ms XTEST taps) while frames are slow: a 3840 x 2160 full
# screen drawn by one renderer thread. The program reads Escape and F4 between frames; a press
# and its release that both come while a frame is drawn still act once each: F4 switches to a
# window and back, Escape ends the program.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
E2E_SCREEN=3840x2160x24
e2e_begin "$@"
export LP_NUM_THREADS=1

e2e_start "fullscreen = y" "width = 3840" "height = 2160"
full=$(e2e_window 60)
xdotool key --delay 1 F4
win=$(e2e_wait_new_window "$full")
e2e_expect_geometry "$win" "20 30 3840 2160"
xdotool key --delay 1 F4
full=$(e2e_wait_new_window "$win")
e2e_expect_geometry "$full" "0 0 3840 2160"
xdotool key --delay 1 Escape
e2e_expect_exit 0 60
echo "e2e taps: passed"
