#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The null host's test binary holds no SDL: no SDL function defined or called in it, and no SDL
# library among those it loads.
#   tests/null_links_test.sh BINARY
set -u
export LC_ALL=C
binary=$1
failures=0
symbols=$({ nm "$binary" 2>/dev/null; nm -D "$binary" 2>/dev/null; } |
    awk '$NF ~ /^SDL_/ { print $NF }' | sort -u)
if [ -n "$symbols" ]; then
    echo "$binary has SDL's functions in it:" $(head -5 <<<"$symbols")
    failures=1
fi
if ! loaded=$(ldd "$binary" 2>&1); then
    echo "ldd cannot read $binary: $loaded"
    failures=1
elif grep -qi 'libSDL' <<<"$loaded"; then
    echo "$binary loads SDL:" $(grep -i 'libSDL' <<<"$loaded")
    failures=1
fi
[ "$failures" -eq 0 ] && echo "$binary has no SDL in it"
exit "$failures"
