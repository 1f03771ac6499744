# SPDX-License-Identifier: MIT
# The end-to-end steps on Wayland: a private sway (scripts/lib/wayland.sh) in place of Xvfb, the
# program on SDL's Wayland driver, input through the virtual keyboard and pointer of qv_wl_input,
# windows read from sway's tree and pictures taken with grim. The program and the input client run
# as the caller, from where they were built, in the caller's own scratch directory.
# Usage in a test: . "$QV_ROOT/tests/e2e/lib/wayland.sh"; wl_begin EXE ROOT INPUT
# where INPUT is the qv_wl_input program. Where the compositor cannot run at all the test is
# skipped (exit code 77) with the reason.
. "$(dirname "${BASH_SOURCE[0]}")/e2e.sh"
. "$QV_ROOT/scripts/lib/wayland.sh"

wl_begin() {
    e2e_setup "$1" "$2"
    local tool
    for tool in sway swaymsg grim jq convert setpriv; do
        command -v "$tool" >/dev/null ||
            e2e_fail "$tool is missing (scripts/lib/deps.sh names the packages the tests need)"
    done
    E2E_STOP=wl_stop
    local rc=0
    qv_wayland_start "${E2E_SCREEN:-1024x768}" || rc=$?
    if [ $rc -eq 2 ]; then
        echo "SKIP: $QV_WL_UNAVAILABLE"
        exit 77
    fi
    [ $rc -eq 0 ] || e2e_fail "no compositor"
    E2E_AS=(env HOME="$QV_WL_RUNTIME" SDL_VIDEODRIVER=wayland)
    qv_wl_input_start "$3" || e2e_fail "no virtual keyboard and pointer"
}

# wl_stop RC: ends the input client and the compositor; after a failure shows what they said.
wl_stop() {
    qv_wl_input_stop
    if [ "${1:-0}" -ne 0 ] && [ -n "${QV_WL_RUNTIME:-}" ]; then
        echo "--- input client:"
        tail -n 20 "$QV_WL_RUNTIME/input.err" "$QV_WL_RUNTIME/input.out" 2>/dev/null || true
        echo "--- sway:"
        grep -v 'drmGetDevices2\|DRM backend' "$QV_WL_RUNTIME/sway.log" | tail -n 20 || true
    fi
    qv_wayland_stop
}

# wl_input LINE...: sends qv_wl_input's commands in one write (so that their "sleep"s time them)
# and waits until the compositor has handled them all.
wl_input() {
    qv_wl_input "$@" || e2e_fail "the virtual keyboard and pointer failed"
}

# wl_press KEY [MS]: a press as a user makes it (300 ms unless told).
wl_press() {
    wl_input "down $1" "sleep ${2:-300}" "up $1"
}

# wl_hold MS KEY...: holds the keys together, pressed in order and released in reverse.
wl_hold() {
    local ms=$1
    shift
    qv_hold "$(awk -v ms="$ms" 'BEGIN {print ms / 1000}')" "$@" || e2e_fail "the keys $* were not held"
}

wl_views() {
    qv_wl_views
}

wl_view() {
    qv_wl_view "$1"
}

wl_rect() {
    qv_wl_rect "$1"
}

# wl_find_window [OLD_ID]: the id of a visible view of app_id "quorvane" other than OLD_ID.
wl_find_window() {
    qv_find_window "${1:-}"
}

# wl_window [OLD_ID]: waits for the program's window (one other than OLD_ID, after a switch),
# waits for its first frame and prints its id.
wl_window() {
    e2e_window 0 "${1:-}"
}

# wl_shot FILE: a screenshot of the whole output.
wl_shot() {
    grim "$1"
}

# wl_white_box ID FILE: "X Y W H", in client pixels, of the white pixels of view ID's inside in
# screenshot FILE (the frame-rate text's corner left out).
wl_white_box() {
    e2e_white_box "$2" "$(wl_rect "$1")"
}

# wl_disc ID NAME [CX CY]: with lighting and texturing held off the sphere is a plain white disc
# whatever it has turned; prints its box "X Y W H" in client pixels once it has stopped moving.
# With CX CY only a round disc centred there counts: after a resize or F4 a busy machine can show
# a frame drawn for the former size in two shots running.
wl_disc() {
    local now
    wl_input "down l" "down t"
    now=$(qv_settled "$QV_LIMIT" wl_disc_shot "$1" "$E2E_WORK/$2.png" "${@:3}") ||
        e2e_fail "$2: the white disc did not settle${3:+ round and centred at ($3, $4)} (last $now)"
    wl_input "up t" "up l"
    rm -f "$E2E_WORK/$2.png"
    echo "$now"
}
# wl_disc_shot ID FILE [CX CY]: takes screenshot FILE and prints view ID's white box; true when
# there is one (round and centred at CX CY when told).
wl_disc_shot() {
    local now
    wl_shot "$2"
    now=$(wl_white_box "$1" "$2")
    echo "$now"
    [ -n "$now" ] && { [ -z "${3:-}" ] || wl_centred "$now" "$3" "$4"; }
}

# wl_centred "X Y W H" CX CY: the box is round (as wide as high) and centred at (CX, CY).
wl_centred() {
    local x y w h
    read -r x y w h <<<"$1"
    [ "${w:-0}" -gt 100 ] && [ $((w - h)) -le 2 ] && [ $((h - w)) -le 2 ] &&
        [ $((2 * x + w - 2 * $2)) -le 6 ] && [ $((2 * $2 - 2 * x - w)) -le 6 ] &&
        [ $((2 * y + h - 2 * $3)) -le 6 ] && [ $((2 * $3 - 2 * y - h)) -le 6 ]
}

# wl_drawn ID: true once view ID shows a frame: the middle of its inside is the lit, reddish sphere.
wl_drawn() {
    qv_drawn "$1"
}

# wl_expect ID JQ_TEST: waits until view ID passes the jq test (such as '.fullscreen_mode == 1');
# a new window is shown before the device takes it full screen.
wl_expect() {
    local deadline=$((SECONDS + QV_LIMIT))
    until wl_view "$1" | jq -e "$2" >/dev/null; do
        [ $SECONDS -ge $deadline ] && e2e_fail "window $1 is not as expected ($2): $(wl_view "$1")"
        sleep 0.1
    done
}

# wl_gone ID: true once view ID no longer exists.
wl_gone() {
    [ -z "$(wl_view "$1")" ]
}
