#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of the same commit give the same Debian package, byte for byte: packaging/build-deb
# runs on two copies of the source in different folders, one after the other, with a different
# umask, time zone and locale, into build folders of different depths. Where the packages differ,
# the test names each part that does: the archive's members, the file list with owners, modes and
# times, and each file whose bytes differ.
#   reproducible.sh PROGRAM SOURCE_DIR BUILD_DIR [arm64]
# With arm64, both are cross-built for arm64 in the chroot of scripts/lib/cross.sh.
set -euo pipefail
QV_ROOT=$2
arch=${4:-}
build=("$QV_ROOT/packaging/build-deb")
if [ "$arch" = arm64 ]; then
    . "$QV_ROOT/tests/arm64/lib.sh"
    arm64_begin
fi
for tool in git cpack dpkg-deb; do
    if ! command -v $tool >/dev/null; then
        echo "SKIP: $tool is not installed; the package cannot be built"
        exit 77
    fi
done
if ! git -C "$QV_ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    echo "SKIP: $QV_ROOT is no git checkout, so there is no commit to build twice"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The files of the commit as the work tree has them, with any not yet committed.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$QV_ROOT" log -1 --format=%ct)
copy_source() {
    mkdir -p "$1"
    (cd "$QV_ROOT" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar -c --null -T - -f -) | tar -x -C "$1"
}
copy_source "$work/a/quorvane"
copy_source "$work/b/elsewhere/deeper/qv-src"
if [ "$arch" = arm64 ]; then
    # The chroot sees the scratch folder and the source, at their own paths.
    build=(qv_cross_run "$work" "$QV_ROOT" -- "$QV_ROOT/packaging/build-deb" --arch arm64)
fi

start=$SECONDS
first=$(umask 022 && TZ=UTC LANG=C.UTF-8 "${build[@]}" "$work/a/quorvane" \
    "$work/a/quorvane/build" "$work/a/out") || fail "the first build failed"
second=$(umask 077 && TZ=Pacific/Kiritimati LANG=POSIX "${build[@]}" \
    "$work/b/elsewhere/deeper/qv-src" "$work/b/b" "$work/b/out") || fail "the second build failed"
debs=("$first" "$second")
echo "reproducible: two builds in $((SECONDS - start)) s on $(nproc) cores"

if cmp -s "${debs[0]}" "${debs[1]}"; then
    echo "reproducible: $(basename "${debs[0]}") is the same from both builds ($(stat -c %s "${debs[0]}") bytes)"
    echo "install reproducible: passed"
    exit 0
fi

# What differs: unpack both and compare part by part.
for n in 0 1; do
    dir=$work/unpacked$n
    mkdir -p "$dir/control" "$dir/data"
    (cd "$dir" && ar x "${debs[$n]}" && ar tv "${debs[$n]}" >members)
    tar -tvf "$dir"/data.tar.* --full-time >"$dir/data.list"
    tar -tvf "$dir"/control.tar.* --full-time >"$dir/control.list"
    tar -xf "$dir"/data.tar.* -C "$dir/data"
    tar -xf "$dir"/control.tar.* -C "$dir/control"
done
a=$work/unpacked0 b=$work/unpacked1
for list in members data.list control.list; do
    diff -u "$a/$list" "$b/$list" >&2 && continue
    echo "differs: $list (the archives' entries: names, owners, modes, sizes or times)" >&2
done
for part in control data; do
    diff -rq "$a/$part" "$b/$part" | sed "s:$a/::g; s:$b/::g; s:^:differs\: :" >&2 || true
done
fail "the two builds' packages differ"
