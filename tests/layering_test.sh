#!/usr/bin/env bash
# scripts/check-includes catches a broken layer: each line below plants one violation into a copy
# of the tree, and the check must fail on it, naming the planted line.
#   tests/layering_test.sh ROOT
set -u
root=$1
check=$root/scripts/check-includes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root"/app "$root"/display "$root"/scene "$root"/overlay "$root"/platform "$root"/tests "$work"/

failures=0
# file the line goes into | the planted include
while IFS='|' read -r file planted; do
    [ -n "$file" ] || continue
    cp "$work/$file" "$work/$file.clean"
    printf '%s\n' "$planted" >>"$work/$file"
    out=$("$check" "$work" 2>&1)
    rc=$?
    mv "$work/$file.clean" "$work/$file"
    target=${planted#*include }
    target=${target:1:${#target}-2}
    if [ "$rc" -eq 0 ] || ! grep -qF "$target" <<<"$out"; then
        echo "not caught: $planted in $file"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
done <<'PLANTS'
app/window_proc.cpp|#include <SDL.h>
scene/scene.cpp|#include <epoxy/gl.h>
overlay/overlay_font.cpp|#include <ft2build.h>
display/display.cpp|#include "platform/win32/win_internal.h"
display/display.cpp|#include "platform/host/host.h"
platform/win32/win_queue.cpp|#include <SDL.h>
platform/d3d8/gl_text.cpp|#include <X11/Xlib.h>
platform/d3d8/gl_device_present.cpp|#include <emscripten.h>
platform/host/host_video.cpp|#include <emscripten/html5.h>
platform/win32/win_queue.cpp|#include <GLES3/gl3.h>
platform/d3dx/font_face.cpp|#include <epoxy/gl.h>
platform/host/host_video.cpp|#include <jpeglib.h>
platform/d3d8/gl_texture.cpp|#include <fontconfig/fontconfig.h>
platform/d3d8/gl_text.cpp|#include "platform/testing.h"
platform/win32/win_window.cpp|#include "platform/seam/seam.h"
platform/d3d8/gl_text.cpp|#include "../d3d8.h"
platform/d3dx/font_face.cpp|#include "platform/d3d8/gl_device.h"
platform/host/host_video.cpp|#include "host.h"
scene/scene.cpp|#include "scene.h"
PLANTS

if ! out=$("$check" "$work" 2>&1); then
    echo "the unchanged copy fails the check:"
    echo "$out"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every planted violation was caught"
[ "$failures" -eq 0 ]
