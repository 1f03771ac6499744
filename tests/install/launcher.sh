#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The launcher and the user's data folder: the first run copies the settings and links the
# texture, two first runs at once both start, later runs keep what the user changed, a removed or
# stale link is made again, and a folder that cannot be written or an install with parts missing
# give a clear message, not a shell error. The program runs headless (SDL's offscreen driver) for
# a few frames.
#   launcher.sh PROGRAM SOURCE_DIR BUILD_DIR
set -euo pipefail
QV_ROOT=$2
QV_BUILD=$3
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*" >&2
    for f in out err; do [ -s "$work/$f" ] && { echo "--- launcher std$f:"; cat "$work/$f"; }; done
    exit 1
}

cmake --install "$QV_BUILD" --prefix "$work/inst" >/dev/null
# Folders made read-only stop their owner but not root: as root, those runs are another user's.
chmod 755 "$work"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
launcher=$work/inst/bin/quorvane
question="Would You Like To Run In Fullscreen Mode?"

# launch HOME [VAR=VALUE...]: runs $launcher with HOME (unset if empty) and the variables given;
# leaves its exit code in $rc, its output in out and err.
launch() {
    local home=$1
    shift
    local user_env=(env -u XDG_DATA_HOME -u HOME)
    [ -n "$home" ] && user_env+=(HOME="$home")
    rc=0
    "${user_env[@]}" SDL_VIDEODRIVER=offscreen QUORVANE_BENCH_FRAMES=3 "$@" "$launcher" >out 2>err || rc=$?
}
# ran WHAT: the last launch started the program, which drew its frames and ended with 0.
ran() {
    [ "$rc" = 0 ] && grep -q '^frames 3 ' err || fail "$1: the program did not run (exit code $rc)"
}
asked() { grep -qF "$question" out err; }
# texture_linked_to INSTALL [DATA]: DATA (the user's data folder) links to INSTALL's texture.
texture_linked_to() {
    local folder=${2:-$data}
    [ -L "$folder/mars.JPG" ] && [ "$(readlink "$folder/mars.JPG")" = "$(readlink -f "$1")/share/quorvane/data/mars.JPG" ]
}

home=$work/home
data=$home/.local/share/quorvane/data

# An install may ship its files read-only; the user's copy of the settings is theirs to edit.
shipped_settings=$work/inst/etc/quorvane/init.txt
chmod a-w "$shipped_settings"
launch "$home"
ran "first run"
cmp -s "$shipped_settings" "$data/init.txt" || fail "first run: the settings were not copied"
[[ $(stat -c %A "$data/init.txt") == ?rw* ]] || fail "first run: the copied settings cannot be edited"
texture_linked_to "$work/inst" || fail "first run: the texture is not linked to the install's"
! asked || fail "first run: the shipped settings were not read"
! grep -v '^frames ' err || fail "first run: unexpected messages"

# Two first runs at once, into one empty folder, both start with the shipped settings. Both used
# to make the folder and copy the settings at the same moment, and about one pair in ten ended
# with a false "make it writable"; fifty pairs leave such a fault less than one chance in a
# hundred. Each pair waits on a lock the test holds, then both go at once.
pair=$work/pair
for try in $(seq 50); do
    rm -rf "$pair" && mkdir -p "$pair"
    exec 8>"$pair/gate" && flock 8
    pids=()
    for n in 1 2; do
        env -u HOME XDG_DATA_HOME="$pair/xdg" SDL_VIDEODRIVER=offscreen QUORVANE_BENCH_FRAMES=3 \
            flock -s "$pair/gate" "$launcher" >"$pair/out$n" 2>"$pair/err$n" &
        pids+=($!)
    done
    # Both wait on the lock before it is let go (flock has replaced each subshell by then).
    for pid in "${pids[@]}"; do
        until [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = flock ] || ! kill -0 "$pid" 2>/dev/null; do
            sleep 0.01
        done
    done
    flock -u 8 && exec 8>&-
    for n in 1 2; do
        rc=0 && wait "${pids[$((n - 1))]}" || rc=$?
        [ "$rc" = 0 ] && grep -q '^frames 3 ' "$pair/err$n" ||
            fail "two first runs at once, try $try: run $n ended with $rc: $(cat "$pair/err$n")"
    done
    cmp -s "$shipped_settings" "$pair/xdg/quorvane/data/init.txt" ||
        fail "two first runs at once, try $try: the settings are not the shipped ones"
    texture_linked_to "$work/inst" "$pair/xdg/quorvane/data" ||
        fail "two first runs at once, try $try: the texture is not linked"
    [ "$(ls -A "$pair/xdg/quorvane")" = data ] || fail "two first runs at once, try $try: left $(ls -A "$pair/xdg/quorvane")"
done

printf 'fullscreen = m\n' >"$data/init.txt"
launch "$home"
ran "edited settings"
[ "$(cat "$data/init.txt")" = "fullscreen = m" ] || fail "the user's edited settings were replaced"
asked || fail "the program did not read the user's edited settings"

rm -f "$data/init.txt"
launch "$home"
ran "deleted settings"
[ ! -e "$data/init.txt" ] || fail "settings the user deleted came back"
asked || fail "deleted settings: the defaults (ask at start) do not hold"

# A removed link, a broken one, one into an install that has moved: each points at this install's
# texture again.
cp -a "$work/inst" "$work/moved"
for change in "rm $data/mars.JPG" "ln -sfn $work/nowhere $data/mars.JPG" "launcher=$work/moved/bin/quorvane"; do
    launcher=$work/inst/bin/quorvane
    eval "$change"
    launch "$home"
    ran "after '$change'"
    texture_linked_to "${launcher%/bin/quorvane}" || fail "after '$change': the texture link is $(readlink "$data/mars.JPG")"
done
launcher=$work/inst/bin/quorvane

rm -f "$data/mars.JPG"
cp "$QV_ROOT/data/mars.JPG" "$data/mars.JPG"
launch "$home"
ran "the user's own texture"
[ -f "$data/mars.JPG" ] && [ ! -L "$data/mars.JPG" ] || fail "the user's own texture was replaced by a link"

launch "$home" XDG_DATA_HOME="$work/xdg"
ran "XDG_DATA_HOME"
[ -f "$work/xdg/quorvane/data/init.txt" ] || fail "XDG_DATA_HOME was not used"
launch "$work/home-rel" XDG_DATA_HOME=relative
ran "a relative XDG_DATA_HOME"
[ -f "$work/home-rel/.local/share/quorvane/data/init.txt" ] && [ ! -e relative ] ||
    fail "a relative XDG_DATA_HOME was not ignored"

# A complete data folder that is read-only still runs, with a warning that screenshots cannot land.
home=$work/home-ro
data=$home/.local/share/quorvane/data
launch "$home"
ran "before making the folder read-only"
chmod -R a-w "$home"
launch "$home" "${as_user[@]}"
ran "a read-only data folder"
grep -q '^quorvane: warning: .* is read-only, so F12 cannot save screenshots there\.$' err ||
    fail "a read-only data folder: no warning about screenshots"

# What stops the launcher: a message on standard error that says what to do, exit code 1.
mkdir -p "$work/readonly-home" "$work/no-texture/.local/share/quorvane/data"
chmod a-w "$work/readonly-home" "$work/no-texture/.local/share/quorvane/data"
# -f: the shipped settings are read-only (above), and rm would ask on a terminal.
cp -a "$work/inst" "$work/no-data" && rm -f "$work/no-data/share/quorvane/data/mars.JPG"
cp -a "$work/inst" "$work/no-settings" && rm -f "$work/no-settings/etc/quorvane/init.txt"
cp -a "$work/inst" "$work/no-program" && rm -f "$work/no-program/libexec/quorvane/quorvane"
while IFS='|' read -r what install home message; do
    launcher=$work/$install/bin/quorvane
    launch "${home:+$work/$home}" "${as_user[@]}"
    [ "$rc" = 1 ] || fail "$what: exit code $rc, not 1"
    grep -qF "$message" err || fail "$what: no message '$message'"
    ! grep -qv '^quorvane: ' err || fail "$what: messages other than the launcher's own"
done <<'CASES'
a home that cannot be written|inst|readonly-home|cannot make the data folder
a read-only data folder without the texture|inst|no-texture|cannot link the texture into
the shipped texture missing|no-data|home|mars.JPG is missing; reinstall Quorvane.
the shipped settings missing|no-settings|home|init.txt are missing; reinstall Quorvane.
the program missing|no-program|home|the program
no HOME|inst||neither HOME nor XDG_DATA_HOME is set
CASES
# A first start in a home that is full: the folders can be made, the settings not copied. It
# stops as above and takes away what it made, so that the next start is a first start again. The
# full home is a small tmpfs in a mount namespace of the test's own.
full=$work/full
mkdir -p "$full"
rc=0
unshare --user --map-root-user --mount sh -c '
    mount -t tmpfs -o size=16k tmpfs "$1" || exit 77
    head -c 1M /dev/zero >"$1/filler" 2>/dev/null
    HOME=$1 SDL_VIDEODRIVER=offscreen QUORVANE_BENCH_FRAMES=3 "$2" >"$3/out" 2>"$3/err"
    echo $? >"$3/rc"
    ls -A "$1" >"$3/left"' sh "$full" "$launcher" "$work" </dev/null || rc=$?
if [ "$rc" = 77 ] || [ ! -f "$work/rc" ]; then
    echo "note: no mount namespace here (unshare: $rc), so the full home is not tried"
else
    rc=$(cat "$work/rc")
    [ "$rc" = 1 ] || fail "a full home: exit code $rc, not 1"
    grep -qF "cannot copy the settings into" err || fail "a full home: no message about the settings"
    [ "$(cat "$work/left")" = filler ] || fail "a full home: left $(tr '\n' ' ' <"$work/left")behind"
fi
echo "install launcher: passed"
