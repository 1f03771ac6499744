#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The licence check catches each kind of file it is there for: a copy of the tree passes, then
# each planted file alone makes it fail naming that file.
#   tests/licence_breaks_test.sh ROOT
set -u
root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir "$tree"
(cd "$root" && git ls-files -z | tar -c --null -T - -f -) | tar -x -C "$tree"
git -C "$tree" init -q && git -C "$tree" add -A

check() { bash "$root/tests/licence_test.sh" "$tree" >"$work/out" 2>&1; }
if ! check; then
    echo "the unchanged copy of the tree fails:"
    cat "$work/out"
    exit 1
fi

# path | its contents
cases=(
    "overlay/planted.cpp|#include \"planted.h\"\n"
    "scripts/planted|#!/bin/sh\necho planted\n"
    "tests/planted.sh|#!/usr/bin/env bash\n# a script\n# with the line too far down\n# SPDX-License-Identifier: MIT\n"
    "data/planted.png|\x89PNG\r\n"
    "platform/host/protocol/planted.xml|<?xml version=\"1.0\"?>\n<protocol/>\n"
)
failed=0
for c in "${cases[@]}"; do
    path=${c%%|*}
    mkdir -p "$tree/$(dirname "$path")"
    printf "${c#*|}" >"$tree/$path"
    git -C "$tree" add "$path"
    if check; then
        echo "FAIL: planted $path, and the check passed"
        failed=1
    elif ! grep -qF "    $path" "$work/out"; then
        echo "FAIL: planted $path, and the check failed without naming it:"
        cat "$work/out"
        failed=1
    else
        echo "ok: planted $path is named"
    fi
    git -C "$tree" rm -q -f "$path"
done

# A file from elsewhere with its own entry in packaging/copyright needs no line.
cp "$tree/data/mars.JPG" "$tree/data/planted.JPG"
printf '\nFiles: data/planted.JPG\nCopyright: NASA/JPL\nLicense: JPL-image-use-policy\n' \
    >>"$tree/packaging/copyright"
git -C "$tree" add -A
if ! check; then
    echo "FAIL: a file with its own entry in packaging/copyright is named:"
    cat "$work/out"
    failed=1
else
    echo "ok: a file with its own copyright entry passes"
fi
exit "$failed"
