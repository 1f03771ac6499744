#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A checkout in a folder only its owner can enter (root's home, a user's private home): the built
# program and the input client run from a build folder inside such a folder, with the test's shell
# in there too; the window shows its frame, the virtual keyboard reaches it, F12 writes a
# screenshot the test reads back, and Escape ends it with exit code 0. As root, a TMPDIR the
# compositor's user cannot enter leaves no place for its runtime directory: a skip that says so.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/wayland.sh"
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
chmod 700 "$private"
mkdir "$private/build"
cp "$1" "$3" "$private/build/"
exe=$private/build/$(basename "$1")
input=$private/build/$(basename "$3")

# The helpers' own exit trap ends the compositor; this shell's removes the folder afterwards.
(
    cd "$private/build"
    wl_begin "$exe" "$QV_ROOT" "$input"
    e2e_start "fullscreen = n"
    win=$(wl_window)
    e2e_hold_until F12 test -s "$E2E_WORK/screen000.bmp"
    e2e_quit
    size=$(identify -format '%w %h' "$E2E_WORK/screen000.bmp")
    [ "$size" = "1024 768" ] || e2e_fail "the screenshot is $size, not the 1024 x 768 display"
)

if [ "$(id -u)" -eq 0 ]; then
    mkdir "$private/tmp"
    rc=0
    (TMPDIR=$private/tmp wl_begin "$exe" "$QV_ROOT" "$input") >"$private/skip.out" 2>&1 || rc=$?
    [ "$rc" = 77 ] && grep -q '^SKIP: .*cannot enter' "$private/skip.out" ||
        e2e_fail "a TMPDIR the compositor's user cannot enter: exit code $rc, not a skip: $(cat "$private/skip.out")"
fi
echo "e2e wayland private: passed"
