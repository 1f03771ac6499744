#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two scripts/web at once on one library cache, as two worktrees or two users of a machine run
# them: on a copy of the cache that lacks one library, both runs must succeed, the library must
# be built once (the other run waits and takes it), and no work folder may be left. Needs the
# libraries built once already (scripts/web); run by scripts/test after it.
#   tests/web/cache_test.sh
set -euo pipefail
QV_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$QV_ROOT/scripts/lib/deps.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cache=${QV_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane-web}
stamps=$(find "$cache" -mindepth 3 -maxdepth 3 -name .built 2>/dev/null | sort)
[ "$(grep -c . <<<"$stamps")" -ge 3 ] || fail "no built libraries in $cache; run scripts/web first."
# The quickest of the three to build.
missing=$(dirname "$(grep '/libjpeg-turbo-' <<<"$stamps" | tail -n 1)")
[ -n "$missing" ] || fail "no libjpeg-turbo in $cache."

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -a "$cache/." "$dir/cache"
rm -rf "$dir/cache/${missing#"$cache"/}"
qv_say "Two scripts/web at once on $dir/cache, without $(basename "$missing")"
QV_WEB_CACHE=$dir/cache "$QV_ROOT/scripts/web" >"$dir/first.log" 2>&1 &
first=$!
QV_WEB_CACHE=$dir/cache "$QV_ROOT/scripts/web" >"$dir/second.log" 2>&1 &
second=$!
status=0
both() {
    wait "$first" || status=1
    wait "$second" || status=$((status + 2))
}
qv_heartbeat "the two runs" both
if [ "$status" -ne 0 ]; then
    tail -n 20 "$dir/first.log" "$dir/second.log" >&2
    fail "a run failed (1: the first, 2: the second, 3: both): $status"
fi
built=$(cat "$dir/first.log" "$dir/second.log" | grep -c 'libjpeg-turbo .*: building static' || true)
[ "$built" -eq 1 ] || fail "libjpeg-turbo was built $built times"
# The other run waited for it, or came after it was built.
took=$(cat "$dir/first.log" "$dir/second.log" |
    grep -c 'libjpeg-turbo .*: \(built by another run\|cached\) in' || true)
[ "$took" -eq 1 ] || fail "the run that did not build libjpeg-turbo did not take it built"
[ -f "$dir/cache/${missing#"$cache"/}/.built" ] || fail "libjpeg-turbo has no stamp"
leftover=$(find "$dir/cache/work" -mindepth 1 -maxdepth 1)
[ -z "$leftover" ] || fail "work folders left: $leftover"
qv_say "Both runs succeeded; libjpeg-turbo was built once"
