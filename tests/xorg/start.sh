#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Test fixture: starts Xorg with the dummy driver (tests/xorg/dummy.conf) on a free display and
# leaves it running for the tests that need real display-mode changes. STATE_DIR gets the
# server's display ("display"), process id ("pid") and log, or "unavailable" with the reason,
# which those tests then report as a skip.
#   tests/xorg/start.sh QV_ROOT STATE_DIR
set -u
QV_ROOT=$1
STATE=$2
rm -rf "$STATE"
mkdir -p "$STATE/conf.d"
unavailable() {
    echo "$*" >"$STATE/unavailable"
    echo "Xorg with the dummy driver is not available: $*"
    exit 0
}
command -v Xorg >/dev/null || unavailable "Xorg is missing (scripts/lib/deps.sh installs xserver-xorg-core)"
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    unavailable "the dummy driver is missing (scripts/lib/deps.sh installs xserver-xorg-video-dummy)"
[ "$(id -u)" = 0 ] || unavailable "Xorg takes a configuration file of the tests' own only when started as root"
fifo=$STATE/displayfd
mkfifo "$fifo"
# Its own session and no terminal: the server outlives this script, and CTest's pipes close.
setsid Xorg -displayfd 3 -config "$QV_ROOT/tests/xorg/dummy.conf" -configdir "$STATE/conf.d" \
    -logfile "$STATE/xorg.log" -noreset -nolisten tcp -novtswitch -sharevts \
    3>"$fifo" </dev/null >"$STATE/xorg.out" 2>&1 &
echo $! >"$STATE/pid"
number=
read -r -t 30 number <"$fifo" || true
rm -f "$fifo"
if [ -z "$number" ]; then
    kill "$(cat "$STATE/pid")" 2>/dev/null
    unavailable "Xorg did not start: $(tail -n 3 "$STATE/xorg.out" | tr '\n' ' ')"
fi
echo ":$number" >"$STATE/display"
DISPLAY=:$number xrandr | head -n 2
