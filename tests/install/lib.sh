# Shared steps of the install tests, on top of the end-to-end tests' own (a private Xvfb and a
# scratch folder, $E2E_WORK): a run of an installed launcher as a user would start it.
# Usage: . "$QV_ROOT/tests/install/lib.sh"; e2e_begin PROGRAM SOURCE_DIR
. "$QV_ROOT/tests/e2e/lib/e2e.sh"

# install_run NAME LAUNCHER: starts LAUNCHER (a path, or a name looked up on PATH) with HOME in a
# fresh folder of the scratch folder; the window must appear, F12 must write a screenshot of the
# screen's size into the user's data folder, and Escape must end it with exit code 0.
install_run() {
    local name=$1 home=$E2E_WORK/home-$1 saved_home=$HOME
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
