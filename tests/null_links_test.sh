#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The null host's binaries hold no SDL: no SDL function defined or called in them, and no SDL
# library among those they load.
#   tests/null_links_test.sh BINARY...
set -u
export LC_ALL=C
[ $# -gt 0 ] || {
    echo "usage: tests/null_links_test.sh BINARY..." >&2
    exit 2
}
failures=0
for binary in "$@"; do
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
done
[ "$failures" -eq 0 ] && echo "$* have no SDL in them"
exit "$failures"
