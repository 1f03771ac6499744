#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program on the null host: started with no display at all, it draws its frames headless and
# ends by itself after those the benchmark hook asks for, with status 0 and the hook's line.
#   tests/null_program_test.sh PROGRAM ROOT
set -u
program=$1
root=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cd "$root" || exit 1
# A limit that only a program that never ends reaches.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER QUORVANE_BENCH_FRAMES=5 \
    timeout "${QV_LIMIT:-60}" "$program" 2>"$log"
status=$?
if [ "$status" -ne 0 ]; then
    echo "the program on the null host ended with status $status:"
    cat "$log"
    exit 1
fi
if ! grep -q '^frames 5 seconds [0-9.]* fps [0-9.]*' "$log"; then
    echo "the program on the null host ended without drawing its 5 frames:"
    cat "$log"
    exit 1
fi
grep '^frames' "$log"
