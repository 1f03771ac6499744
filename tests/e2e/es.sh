#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A driver that offers no OpenGL 3.3 core context (Mesa told to offer OpenGL 3.1): the real
# program starts on its OpenGL ES path by itself under Xvfb, through GLX and through EGL, shows
# the sphere, and F12 saves it; with QUORVANE_GL=gl it stops and says what it needs.
QV_ROOT=$2
. "$QV_ROOT/tests/e2e/lib/e2e.sh"
e2e_begin "$@"
old_driver=(MESA_GL_VERSION_OVERRIDE=3.1 MESA_GLSL_VERSION_OVERRIDE=140 QUORVANE_BENCH_TRACE=1)

saved() { [ -s "$E2E_WORK/screen000.bmp" ]; }
for egl in 0 1; do
    echo "es: SDL_VIDEO_X11_FORCE_EGL=$egl"
    rm -f "$E2E_WORK"/screen*.bmp
    E2E_AS=(env "${old_driver[@]}" SDL_VIDEO_X11_FORCE_EGL=$egl)
    e2e_start "fullscreen = n" "colorbit = 32"
    win=$(e2e_window)
    grep -q '^bench phase gl OpenGL ES 3\.' "$E2E_WORK/stderr" ||
        e2e_fail "EGL $egl: not on the ES path: $(grep 'phase gl' "$E2E_WORK/stderr")"
    qv_hold_until F12 saved || e2e_fail "EGL $egl: F12 saved no screenshot"
    # The file is the 1024 x 768 desktop with the window's frame at (20, 30): its centre is the
    # lit, reddish texture.
    read -r r g b <<<"$(convert "$E2E_WORK/screen000.bmp" -crop 200x200+320+230 -scale 1x1\! \
        -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)"
    [ "$r" -gt 60 ] && [ "$r" -gt $((b + 20)) ] || e2e_fail "EGL $egl: the screenshot's centre is $r $g $b"
    e2e_quit
done

# Told to take OpenGL 3.3 alone, it cannot: the message box is the device's, standard error says
# why. The box is answered by ending the program, which it survives as a closed dialog would.
echo "es: QUORVANE_GL=gl"
E2E_AS=(env "${old_driver[@]}" QUORVANE_GL=gl)
e2e_start "fullscreen = n"
said() { grep -q "needs OpenGL 3.3; this driver offers OpenGL 3.1" "$E2E_WORK/stderr"; }
qv_until "$(e2e_limit 10)" said || e2e_fail "no word of what is needed: $(cat "$E2E_WORK/stderr")"
grep -q "Couldn't create Direct3D device interface." "$E2E_WORK/stderr" ||
    qv_until "$(e2e_limit 10)" grep -q "Couldn't create Direct3D device interface." "$E2E_WORK/stderr" ||
    e2e_fail "no device message"
qv_stop
echo "e2e es: passed"
