# SPDX-License-Identifier: MIT
# Shared steps of the arm64 tests: the chroot of scripts/lib/cross.sh, held while the test runs
# (the test skips at once where it has not been made), and the arm64 package cross-built from
# the source into BUILD_DIR/arm64/, once for the tests that run side by side.
#   . "$QV_ROOT/tests/arm64/lib.sh"; arm64_begin; deb=$(arm64_package DIR)
. "$QV_ROOT/scripts/lib/deps.sh"
. "$QV_ROOT/scripts/lib/cross.sh"

arm64_begin() {
    if ! qv_cross_hold; then
        echo "SKIP: no complete arm64 chroot at $QV_CROSS_ROOT (scripts/package --arch arm64 or scripts/test makes it; it needs root or sudo, debootstrap, the Debian archive and a private mount namespace, which a plain chroot cannot give)"
        exit 77
    fi
    if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
        echo "SKIP: the arm64 build runs in a chroot, which needs root or sudo without a password"
        exit 77
    fi
}

# arm64_package DIR: cross-builds the package (an incremental build after the first), copies it
# into DIR with the build's program before stripping (DIR/quorvane) and prints the package's
# path. The tests that want it take turns under a lock, as the
# next build replaces the package.
arm64_package() {
    local out=$QV_BUILD/arm64 lock deb
    mkdir -p "$1"
    mkdir -p "$out"
    exec {lock}>>"$out.lock"
    flock "$lock"
    if [ -z "${SOURCE_DATE_EPOCH:-}" ] && SOURCE_DATE_EPOCH=$(git -C "$QV_ROOT" log -1 --format=%ct 2>/dev/null); then
        export SOURCE_DATE_EPOCH
    fi
    rm -f "$out"/quorvane_*.deb
    deb=$(qv_cross_run "$QV_ROOT" "$out" -- "$QV_ROOT/packaging/build-deb" --arch arm64 "$QV_ROOT" "$out/build" "$out") || {
        echo "FAIL: the arm64 package did not build" >&2
        exit 1
    }
    cp "$deb" "$out/build/quorvane" "$1/"
    exec {lock}>&-
    echo "$1/${deb##*/}"
}
