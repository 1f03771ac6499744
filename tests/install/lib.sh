# SPDX-License-Identifier: MIT
# Shared steps of the install tests, on top of the end-to-end tests' own (a private Xvfb and a
# scratch folder, $E2E_WORK): a run of an installed launcher as a user would start it.
# Usage: . "$QV_ROOT/tests/install/lib.sh"; e2e_begin PROGRAM SOURCE_DIR
. "$QV_ROOT/tests/e2e/lib/e2e.sh"

# install_release_only WHAT: skips the test unless $QV_BUILD is a Release build, which is what the
# package is made of; the Debug and sanitizer builds carry none of its hardening.
install_release_only() {
    local type
    type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$QV_BUILD/CMakeCache.txt")
    if [ "$type" != Release ]; then
        echo "SKIP: the build in $QV_BUILD is '$type'; $1 is for Release builds and the package"
        exit 77
    fi
}

# install_run NAME LAUNCHER: starts LAUNCHER (a path, or a name looked up on PATH) with HOME in a
# fresh folder of the scratch folder; the window must appear, F12 must write a screenshot of the
# screen's size into the user's data folder, and Escape must end it with exit code 0. The manual
# page lies in the same install, where man finds it from the launcher's folder.
install_run() {
    local name=$1 home=$E2E_WORK/home-$1 saved_home=$HOME
    local bindir page
    bindir=$(dirname "$(command -v "$2")")
    if command -v man >/dev/null; then
        page=$(env -u MANPATH PATH="$bindir:$PATH" man -w 6 quorvane) || e2e_fail "$name: man finds no quorvane(6)"
        [[ $page == "${bindir%/*}"/* ]] || e2e_fail "$name: man finds $page, outside the install"
    fi
    mkdir -p "$home"
    QV_EXE=$2
    export HOME=$home
    unset XDG_DATA_HOME
    e2e_start
    export HOME=$saved_home
    local window
    window=$(e2e_window) || e2e_fail "$name: the window did not appear"
    local shot=$home/.local/share/quorvane/screen000.bmp
    qv_hold_until F12 test -s "$shot" || e2e_fail "$name: F12 wrote no $shot"
    qv_quit || e2e_fail "$name: Escape did not end it"
    [ "$E2E_RC" = 0 ] || e2e_fail "$name: Escape ended with $E2E_RC"
    [ "$(head -c 2 "$shot")" = BM ] || e2e_fail "$name: $shot is not a BMP file"
    local size screen=${E2E_SCREEN:-1024x768x24}
    size=$(identify -format '%wx%h' "$shot")
    [ "$size" = "${screen%x*}" ] || e2e_fail "$name: the screenshot is $size, not the screen's ${screen%x*}"
    echo "$name: the installed launcher ran, took a screenshot and ended with 0"
}

# install_deb FOLDER: makes the Debian package from the build folder $QV_BUILD with cpack into
# FOLDER and prints its path.
install_deb() {
    local out=$1
    mkdir -p "$out"
    cpack -G DEB --config "$QV_BUILD/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
        { cat "$out/cpack.log" >&2; e2e_fail "cpack -G DEB failed"; }
    local debs=("$out"/quorvane_*.deb)
    [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || e2e_fail "cpack made no single quorvane_*.deb: ${debs[*]}"
    echo "${debs[0]}"
}
