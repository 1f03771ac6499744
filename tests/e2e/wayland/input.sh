#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The virtual keyboard's commands are waited for wherever they were sent: after commands from a
# subshell (a $(...), as the helpers that print a result run), a command from the test's own
# shell still returns only once the compositor has handled it.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/wayland.sh"
wl_begin "$@"
answers() { wc -l <"$QV_WL_RUNTIME/input.out"; }

out=$(wl_input "down a" "up a" && echo sent)
[ "$out" = sent ] || e2e_fail "commands from a subshell were not carried out"
# "ready", the subshell's two answers, then these three.
wl_input "down b" "up b" "sleep 500"
[ "$(answers)" = 6 ] || e2e_fail "wl_input returned with $(answers) answers of 6 written"
echo "e2e wayland input: passed"
