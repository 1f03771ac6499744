#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Test fixture: ends the Xorg of tests/xorg/start.sh, if it started one.
#   tests/xorg/stop.sh STATE_DIR
set -u
STATE=$1
[ -f "$STATE/pid" ] || exit 0
pid=$(cat "$STATE/pid")
kill "$pid" 2>/dev/null
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
rm -f "$STATE/pid" "$STATE/display"
exit 0
