#!/usr/bin/env bash
# tests/symbols_test.sh catches a broken layer in the built libraries: each row below takes a
# use or a library away from a copy of the table (or moves a row to the other host), and the
# check of the same libraries must then fail, saying what they call that the table no longer
# allows.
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
/^host +platform\/host_sdl +all/s/ all / web /|platform/host calls platform/host_sdl, a row of its own layer
/^host +platform\/host_sdl /s/sdl2$/-/|platform/host_sdl calls sdl2, which
/^host +platform\/host /s/sdl2,x11,dl/sdl2,dl/|platform/host binds x11 by name
/^host +platform\/host /s/sdl2,x11,dl/sdl2,x11/|platform/host calls dl
/^d3d8 /s/ gl$/ -/|platform/d3d8 calls gl
/^font_match +platform\/font_match\/fontconfig /s/fontconfig$/-/|platform/font_match/fontconfig calls fontconfig
/^d3dx /s/freetype,jpeg/freetype/|platform/d3dx calls jpeg
BREAKS

if ! out=$(bash "$check" "$table" "$built" 2>&1); then
    echo "the unchanged table fails the check:"
    echo "$out"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every break of the table was caught in the libraries"
[ "$failures" -eq 0 ]
