#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/symbols_test.sh catches a broken layer in the built libraries: each row below takes a
# use or a library away from a copy of the table (or moves a row to the other host), and the
# check of the same libraries must then fail, saying what they call that the table no longer
# allows; a table that names an unknown host or library, or misses a row, fails it as well.
#   tests/symbols_breaks_test.sh TABLE BUILT
set -u
table=$1
built=$2
check=$(dirname "$0")/symbols_test.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# what the copy of the table changes (a sed command) | the text the check's message must hold
while IFS='|' read -r change says; do
    [ -n "$change" ] || continue
    sed -E "$change" "$table" >"$work/layers.txt"
    if cmp -s "$table" "$work/layers.txt"; then
        echo "the change changes nothing in $table: $change"
        failures=$((failures + 1))
        continue
    fi
    out=$(bash "$check" "$work/layers.txt" "$built" 2>&1)
    rc=$?
    if [ "$rc" -eq 0 ] || ! grep -qF -- "$says" <<<"$out"; then
        echo "not caught: $change (expected: $says)"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
done <<'BREAKS'
/^d3dx /s/,report//|platform/d3dx calls platform/report, which its uses in
/^win32 /s/host,//|platform/win32 calls platform/host
/^entry +platform\/entry\/desktop /s/,bench//|platform/entry/desktop calls platform/bench
/^system /s/,d3dx//|the system calls platform/d3dx
/^host +platform\/host_sdl +desktop,web/s/ desktop,web / web        /|platform/host calls platform/host_sdl, a row of its own layer
/^host +platform\/host_sdl /s/sdl2$/-/|platform/host_sdl calls sdl2, which
/^host +platform\/host /s/sdl2,x11,dl/sdl2,dl/|platform/host binds x11 by name
/^host +platform\/host /s/sdl2,x11,dl/sdl2,x11/|platform/host calls dl
/^host +platform\/host /s/sdl2,x11,dl/x11,dl/|platform/host calls sdl2, which
/^d3d8 /s/ gl$/ -/|platform/d3d8 calls gl
/^font_match +platform\/font_match\/fontconfig /s/fontconfig$/-/|platform/font_match/fontconfig calls fontconfig
/^d3dx /s/freetype,jpeg/freetype/|platform/d3dx calls jpeg
/^crt /s/desktop,web/desktop,mars/|platform/crt: built for "mars", which is no host of the table
/^d3dx /s/freetype,jpeg/freetype,jpeg,zlib/|platform/d3dx: links "zlib", which is no library of the table
/^font_match +platform\/font_match\/fontconfig /d|platform/d3dx uses font_match, which has no row for desktop
BREAKS

# A name to bind is one in an object's data, not in its debug information: an object of d3d8's
# row built with -g whose own names look like Xlib's passes, one whose data holds Xlib's name
# fails.
printf 'int QvPlanted(int XSetCount) { return XSetCount + 1; }\n' >"$work/debug.cpp"
printf 'extern const char *const qvPlantedName = "XSync";\n' >"$work/named.cpp"
for object in debug named; do
    if ! "${CXX:-c++}" -g -c "$work/$object.cpp" -o "$work/$object.o"; then
        echo "cannot compile $object.cpp"
        failures=$((failures + 1))
        continue
    fi
    awk -F'\t' -v OFS='\t' -v extra="$work/$object.o" '$1 == "platform/d3d8" { $0 = $0 OFS extra } 1' \
        "$built" >"$work/built-$object.txt"
    out=$(bash "$check" "$table" "$work/built-$object.txt" 2>&1)
    rc=$?
    if [ "$object" = debug ] && [ "$rc" -ne 0 ]; then
        echo "names in debug information taken for names to bind:"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    elif [ "$object" = named ] && { [ "$rc" -eq 0 ] || ! grep -qF "platform/d3d8 binds x11 by name" <<<"$out"; }; then
        echo "not caught: Xlib's name in the data of an object of platform/d3d8"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
done

if ! out=$(bash "$check" "$table" "$built" 2>&1); then
    echo "the unchanged table fails the check:"
    echo "$out"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every break of the table was caught in the libraries"
[ "$failures" -eq 0 ]
