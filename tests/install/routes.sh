#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The three ways CMake installs: a prefix given when configuring, one given when installing, and
# DESTDIR staging. Each installed tree's launcher must start the program under Xvfb and take a
# screenshot into the user's data folder.
#   routes.sh PROGRAM SOURCE_DIR BUILD_DIR
QV_ROOT=$2
QV_BUILD=$3
. "$QV_ROOT/tests/install/lib.sh"
e2e_begin "$1" "$QV_ROOT"

# A prefix at configure time needs a build of its own; only the program is built there. Its data
# folder is given as an absolute path, which the launcher takes as it is.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$QV_ROOT" -B "$E2E_WORK/build-a" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX="$E2E_WORK/configured" -DCMAKE_INSTALL_DATADIR="$E2E_WORK/configured/share" \
    >"$E2E_WORK/build-a.log" 2>&1 &&
    cmake --build "$E2E_WORK/build-a" --target quorvane -j "$(nproc)" >>"$E2E_WORK/build-a.log" 2>&1 &&
    cmake --install "$E2E_WORK/build-a" >>"$E2E_WORK/build-a.log" 2>&1 ||
    { cat "$E2E_WORK/build-a.log"; e2e_fail "the build with a configured prefix did not install"; }
install_run "configure-time prefix" "$E2E_WORK/configured/bin/quorvane"

cmake --install "$QV_BUILD" --prefix "$E2E_WORK/given" >/dev/null || e2e_fail "cmake --install --prefix failed"
install_run "install-time prefix" "$E2E_WORK/given/bin/quorvane"

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$QV_BUILD/CMakeCache.txt")
DESTDIR=$E2E_WORK/staged cmake --install "$QV_BUILD" >/dev/null || e2e_fail "DESTDIR staging failed"
install_run "DESTDIR staging" "$E2E_WORK/staged$prefix/bin/quorvane"
echo "install routes: passed"
