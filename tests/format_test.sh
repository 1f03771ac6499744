#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The project's C and C++ files as clang-format leaves them (the root .clang-format): fails
# naming each file that differs.
#   tests/format_test.sh ROOT
set -u
root=$1
cd "$root" || exit 2
command -v clang-format >/dev/null 2>&1 || {
    echo "clang-format is not installed (scripts/lib/deps.sh lists it)"
    exit 1
}
mapfile -d '' files < <(find app display scene overlay platform tests bench \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -not -path '*/node_modules/*' -print0 | sort -z)
out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1)
rc=$?
differ=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error:' <<<"$out" | cut -d: -f1 | sort -u)
if [ "$rc" -ne 0 ] || [ -n "$differ" ]; then
    echo "not as clang-format -i leaves them (the root .clang-format):"
    if [ -n "$differ" ]; then sed 's/^/    /' <<<"$differ"; else echo "$out"; fi
    exit 1
fi
echo "all ${#files[@]} C and C++ files are as clang-format leaves them"
