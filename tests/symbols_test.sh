#!/usr/bin/env bash
# The libraries' own calls, as the linker sees them: only the host's objects leave SDL and Xlib
# symbols undefined, only the device's OpenGL (epoxy), only D3DX's FreeType, fontconfig and
# libjpeg. Each argument is PART=ARCHIVE, PART one of host, d3d8, d3dx or any other name. NM names
# the nm to read them with (emnm for the web build's wasm archives).
#   tests/symbols_test.sh win32=libquorvane_win32.a d3d8=libquorvane_d3d8.a ...
set -u
export LC_ALL=C
declare -A family=([host]=' (SDL_|X[A-Z])' [d3d8]=' (epoxy_|gl[A-Z])' [d3dx]=' (FT_|Fc[A-Z]|jpeg_)')
failures=0
for pair in "$@"; do
    part=${pair%%=*}
    archive=${pair#*=}
    if ! undefined=$("${NM:-nm}" -u "$archive"); then
        echo "${NM:-nm} cannot read $archive"
        failures=$((failures + 1))
        continue
    fi
    for owner in "${!family[@]}"; do
        [ "$owner" = "$part" ] && continue
        found=$(grep -E "${family[$owner]}" <<<"$undefined" | sort -u | awk '{print $2}' | head -5)
        if [ -n "$found" ]; then
            echo "$part ($archive) calls what only $owner may:" $found
            failures=$((failures + 1))
        fi
    done
done
[ "$failures" -eq 0 ] && echo "each library calls only its own part's libraries"
[ "$failures" -eq 0 ]
