#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as lintian sees it, pedantic and informational tags shown: no tag stands
# but those the package overrides, and each override says why in a comment above it.
#   lintian.sh PROGRAM SOURCE_DIR BUILD_DIR [arm64]
# With arm64, the package is the one cross-built for arm64 (tests/arm64/lib.sh).
QV_ROOT=$2
QV_BUILD=$3
arch=${4:-}
. "$QV_ROOT/tests/install/lib.sh"
if ! command -v lintian >/dev/null; then
    echo "SKIP: lintian is not installed (scripts/lib/deps.sh installs it with the packaging tools)"
    exit 77
fi
if [ "$arch" = arm64 ]; then
    . "$QV_ROOT/tests/arm64/lib.sh"
    arm64_begin
else
    install_release_only "the package as lintian sees it"
fi
e2e_setup "$1" "$QV_ROOT"

overrides=$QV_ROOT/packaging/lintian-overrides
unexplained=$(awk '/^#/ {reason = 1; next} /^[^[:space:]]/ && !reason {print} {reason = 0}' "$overrides")
[ -z "$unexplained" ] || e2e_fail "overrides without a reason above them in $overrides: $unexplained"

if [ "$arch" = arm64 ]; then
    deb=$(arm64_package "$E2E_WORK/pkg")
else
    deb=$(install_deb "$E2E_WORK/pkg")
fi
# Overrides are shown with their reasons; the exit code tells only whether lintian itself ran.
lintian --pedantic --display-info --show-overrides --fail-on none "$deb" >"$E2E_WORK/lintian" 2>"$E2E_WORK/lintian.err" ||
    { cat "$E2E_WORK/lintian.err" >&2; e2e_fail "lintian did not run"; }
cat "$E2E_WORK/lintian"
! grep -q '^[EWIPX]: ' "$E2E_WORK/lintian" || e2e_fail "lintian --pedantic -I reports tags"
echo "lintian: nothing at --pedantic -I but $(grep -c '^O: ' "$E2E_WORK/lintian") override(s), each with its reason"
echo "install lintian: passed"
