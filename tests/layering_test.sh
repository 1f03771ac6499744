#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/check-includes catches a broken layer: each row below plants one line into a copy of the
# tree (a new file where the file is not there), and the check must fail on it, naming the planted
# line and saying what it breaks.
#   tests/layering_test.sh ROOT
set -u
root=$1
check=$root/scripts/check-includes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root"/app "$root"/display "$root"/scene "$root"/overlay "$root"/platform "$root"/tests "$work"/

failures=0
# file the line goes into | the planted line | the text the check's message must hold
while IFS='|' read -r file planted says; do
    [ -n "$file" ] || continue
    existed=0
    if [ -f "$work/$file" ]; then
        existed=1
        cp "$work/$file" "$work/$file.clean"
    else
        mkdir -p "$(dirname "$work/$file")"
    fi
    printf '%s\n' "$planted" >>"$work/$file"
    out=$("$check" "$work" 2>&1)
    rc=$?
    if [ "$existed" -eq 1 ]; then
        mv "$work/$file.clean" "$work/$file"
    else
        rm -f "$work/$file"
    fi
    if [ "$rc" -eq 0 ] || ! grep -qF "$file:" <<<"$out" || ! grep -qF -- "$says" <<<"$out"; then
        echo "not caught: $planted in $file (expected: $says)"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
done <<'PLANTS'
app/window_proc.cpp|#include <SDL.h>|the system may not use sdl2
scene/scene.cpp|#include <epoxy/gl.h>|the system may not use gl
overlay/overlay_font.cpp|#include <ft2build.h>|the system may not use freetype
overlay/overlay_font.cpp|#include <zlib.h>|the system includes a header of no library of platform/layers.txt
platform/d3dx/font_face.cpp|#include <curl/curl.h>|platform/d3dx includes a header of no library
display/display.cpp|#include "platform/win32/win_internal.h"|the system may use of the platform only platform/*.h
display/display.cpp|#include "platform/host/host_export.h"|the system may use of the platform only platform/*.h
platform/win32/win_queue.cpp|#include <SDL.h>|platform/win32 may not use sdl2
platform/d3d8/gl_text.cpp|#include <X11/Xlib.h>|platform/d3d8 may not use x11
platform/host_sdl/sdl_events.cpp|#include <X11/Xlib.h>|platform/host_sdl may not use x11
platform/d3d8/gl_device_present.cpp|#include <emscripten.h>|platform/d3d8 may not use emscripten
platform/host/host_video.cpp|#include <emscripten/html5.h>|platform/host may not use emscripten
platform/win32/win_queue.cpp|#include <GLES3/gl3.h>|platform/win32 may not use gl
platform/d3dx/font_face.cpp|#include <epoxy/gl.h>|platform/d3dx may not use gl
platform/host/host_video.cpp|#include <jpeglib.h>|platform/host may not use jpeg
platform/d3d8/gl_texture.cpp|#include <fontconfig/fontconfig.h>|platform/d3d8 may not use fontconfig
platform/d3dx/font_face.cpp|#include <fontconfig/fontconfig.h>|platform/d3dx may not use fontconfig
platform/win32.h|#include <SDL.h>|platform/win32 may not use sdl2
platform/font_match/font_match_export.h|#include <fontconfig/fontconfig.h>|platform/font_match may not use fontconfig
platform/d3d8/gl_text.cpp|#include <dlfcn.h>|platform/d3d8 may not use dl
platform/host_web/web_video.cpp|#include <dlfcn.h>|platform/host_web may not use dl
platform/host_sdl/sdl_keys.cpp|static void *qvPlanted = dlsym(nullptr, "SDL_Init");|platform/host_sdl may not use dl
platform/d3d8/gl_api.cpp|auto qvPlanted = dlopen("libX11.so.6", 0);|platform/d3d8 may not use dl
platform/host_sdl/sdl_keys.cpp|static void *qvPlanted = SDL_LoadFunction(nullptr, "XSync");|platform/host_sdl may not use x11, not even by name
platform/d3d8/gl_api.cpp|const char *qvPlanted = "glXSwapBuffers";|platform/d3d8 may not use x11, not even by name
platform/win32/win_window.cpp|int qvPlanted = XFlush(nullptr);|platform/win32 may not use x11
platform/d3d8/gl_text.cpp|#include "platform/host/host_internal.h"|platform/d3d8 may not use platform/host's internal header
platform/host_web/web_video.cpp|#include "platform/host/host_internal.h"|platform/host_web may not use platform/host's internal header
platform/host_sdl/sdl_keys.cpp|#include "platform/host/host_internal.h"|platform/host_sdl may not use platform/host's internal header
platform/d3d8/gl_device_present.cpp|#include "platform/host_sdl/host_sdl.h"|platform/d3d8 may not use platform/host_sdl's internal header
platform/d3dx/font_face.cpp|#include "platform/d3d8/gl_device.h"|platform/d3dx may not use platform/d3d8's internal header
platform/win32/win_queue.cpp|#include "platform/host_web/web_internal.h"|platform/win32 may not use platform/host_web's internal header
platform/d3dx/font_object.cpp|#include "platform/host/host_export.h"|platform/d3dx may not use platform/host (its uses in platform/layers.txt do not have it)
platform/host_sdl/sdl_events.cpp|#include "platform/hooks/hooks_export.h"|platform/host_sdl may not use platform/hooks
platform/report/report.cpp|#include "platform/win32.h"|platform/report may not use platform/win32
platform/d3d8/gl_text.cpp|#include "platform/testing.h"|platform/d3d8 may not use platform/seam
platform/win32/win_window.cpp|#include "platform/testing.h"|platform/win32 may not use platform/seam
platform/d3dx/font_object.cpp|#include "app/settings.h"|platform/d3dx may not use the system
platform/entry/web/web_main.cpp|#include "app/window_proc.h"|platform/entry/web may not use the system's internal header
platform/d3d8/gl_text.cpp|#include "../d3d8.h"|spell it from the repository root
platform/d3dx/font_face.cpp|#include "gl_device.h"|platform/d3dx may not use platform/d3d8's internal header
platform/host/host_video.cpp|#include "host_export.h"|platform/host/host_export.h: spelled
scene/scene.cpp|#include "scene.h"|scene/scene.h: spelled
platform/extra/extra.cpp|#include "platform/win32.h"|platform/extra is in no row of platform/layers.txt
platform/d3d8/gl_export.h|#pragma once|gl_export.h: named as an export, which no row of platform/layers.txt has
PLANTS

# The same for the table, which scripts/layers reads for the check: each row below is a sed
# expression that changes the copy's table.
table=platform/layers.txt
cp "$work/$table" "$work/$table.clean"
while IFS='|' read -r edit says; do
    [ -n "$edit" ] || continue
    sed -i -e "$edit" "$work/$table"
    out=$("$check" "$work" 2>&1)
    rc=$?
    cp "$work/$table.clean" "$work/$table"
    if [ "$rc" -eq 0 ] || ! grep -qF "$table:" <<<"$out" || ! grep -qF -- "$says" <<<"$out"; then
        echo "not caught: $edit in $table (expected: $says)"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
done <<'EDITS'
s#platform/bench/bench_export.h #platform/bench/bench_frames.h #|an export of platform/bench is named bench_export.h
/^crt /s/desktop,web/desktop,mars/|platform/crt: built for "mars", which is no host of the table (hosts: desktop, web, null)
/^d3dx /s/freetype,jpeg/freetype,jpeg,zlib/|platform/d3dx: links "zlib", which is no library of the table
/^font_match  *platform\/font_match\/web /d|platform/d3dx uses font_match, which has no row for web
/^bench /s/win32,hooks/win32,hooks,audio/|platform/bench: uses "audio", which is no layer of the table
/^host  *platform\/host_sdl /s/sdl2$/sdl2,x11/|platform/host_sdl links x11, which web has not
/^sdl2 /s/ none / /|library sdl2: 6 columns, where the hosts (desktop, web, null) make 7
/^null /d|library sdl2: 7 columns, where the hosts (desktop, web) make 6
EDITS
rm "$work/$table.clean"

if ! out=$("$check" "$work" 2>&1); then
    echo "the unchanged copy fails the check:"
    echo "$out"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every planted break was caught"
[ "$failures" -eq 0 ]
