#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The arm64 program of the package, started under qemu-user with the chroot's arm64 Mesa
# (llvmpipe) under Xvfb. Kept short, as qemu is slow: the first frame shows the sphere, F12 writes
# a screenshot with the sphere in it, and Escape ends the program with 0. Each mode runs it on
# one of the device's paths, with Mesa told to offer no version of the other, so that a program
# on the wrong path draws nothing:
#   default   QUORVANE_GL unset, every version offered: the program's own choice
#   gl        QUORVANE_GL=gl, OpenGL ES held to 2.0: OpenGL 3.3
#   es        QUORVANE_GL=es, OpenGL held to 3.1: OpenGL ES 3.0
#   fallback  QUORVANE_GL unset, OpenGL held to 3.1, as on a board whose driver has no 3.3:
#             the program goes to OpenGL ES by itself
#   smoke.sh PROGRAM SOURCE_DIR BUILD_DIR MODE
QV_ROOT=$2
QV_BUILD=$3
mode=$4
. "$QV_ROOT/tests/arm64/lib.sh"
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
arm64_begin
qemu=$QV_CROSS_ROOT/usr/bin/qemu-aarch64-static
[ -x "$qemu" ] || { echo "SKIP: no qemu-aarch64-static in $QV_CROSS_ROOT"; exit 77; }
# The device's path is chosen by QUORVANE_GL; a build that never reads it has one path only. The
# native program of the same source tells, before the arm64 one is built.
case $mode in
es | fallback)
    grep -q QUORVANE_GL "$1" || {
        echo "SKIP: this build of the program has no OpenGL ES path on the desktop (it never reads QUORVANE_GL)"
        exit 77
    }
    ;;
esac
e2e_begin "$1" "$QV_ROOT"

deb=$(arm64_package "$E2E_WORK/pkg")
dpkg-deb -x "$deb" "$E2E_WORK/root"
program=$E2E_WORK/root/usr/libexec/quorvane/quorvane
no_gl33=(MESA_GL_VERSION_OVERRIDE=3.1 MESA_GLSL_VERSION_OVERRIDE=140)
case $mode in
default) E2E_AS=(env -u QUORVANE_GL) ;;
gl) E2E_AS=(env QUORVANE_GL=gl MESA_GLES_VERSION_OVERRIDE=2.0) ;;
es) E2E_AS=(env QUORVANE_GL=es "${no_gl33[@]}") ;;
fallback) E2E_AS=(env -u QUORVANE_GL "${no_gl33[@]}") ;;
*) e2e_fail "no mode '$mode': default, gl, es or fallback" ;;
esac
# -L makes the chroot the program's root for the files it opens where the chroot has them: the
# arm64 loader, libraries, Mesa's driver and the fonts; its data and screenshots are the
# scratch folder's.
E2E_AS+=("$qemu" -L "$QV_CROSS_ROOT")
QV_EXE=$program

start=$SECONDS
e2e_start "fullscreen = n"
win=$(e2e_window)
shown=$((SECONDS - start))
maps=$(cat "/proc/$E2E_PID/maps")
grep -q "$QV_CROSS_ROOT/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so" <<<"$maps" ||
    e2e_fail "the program draws without the chroot's arm64 Mesa driver"

shot=$E2E_WORK/screen000.bmp
e2e_hold_until F12 test -s "$shot"
e2e_quit
# The window's inside is at (20, 30) on the screen; its middle is the lit, reddish sphere.
read -r r g b <<<"$(e2e_mean "$shot" 200x200+320+230)"
[ "$r" -gt 60 ] && [ "$r" -gt $((b + 20)) ] || e2e_fail "the screenshot's middle is ($r, $g, $b), not the sphere"
echo "arm64 smoke ($mode): first frame after ${shown} s, ended after $((SECONDS - start)) s under qemu"
echo "arm64 smoke: passed"
