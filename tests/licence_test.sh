#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every file the project wrote names its licence in an SPDX line near its top, and every file
# that came from elsewhere has its own entry in packaging/copyright: fails naming each file that
# has neither.
#   tests/licence_test.sh ROOT
set -u
root=$1
cd "$root" || exit 2
tag='SPDX-License-Identifier: MIT'

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files)
else
    mapfile -t files < <(find . -type f -not -path './.git/*' -not -path './build*' \
        -not -path '*/node_modules/*' -printf '%P\n' | sort)
fi

# Data and documentation, which carry no comment of their own: the licence files themselves, the
# settings file and the notes beside the map, the pictures of the docs, fuzzing inputs, the npm
# manifests (JSON has no comments), and the package's lists that dpkg reads as they are.
exempt() {
    case $1 in
    LICENSE | *.md | *.json | data/init.txt | data/NOTICE | docs/*.png) return 0 ;;
    tests/fuzz/corpus/* | tests/fuzz/repro/*) return 0 ;;
    packaging/copyright | packaging/conffiles | packaging/changelog.in) return 0 ;;
    esac
    return 1
}

# The paths of packaging/copyright's Files: entries, but the catch-all.
mapfile -t entries < <(awk '
    /^Files:/ { infiles = 1; sub(/^Files:/, "") }
    infiles && /^[^ ]/ && !/^Files:/ { infiles = 0 }
    infiles { for (i = 1; i <= NF; i++) if ($i != "*") print $i }
' packaging/copyright)

has_entry() {
    local e
    for e in "${entries[@]}"; do
        # shellcheck disable=SC2053 # an entry is a glob, as in the copyright format
        [[ $1 == $e ]] && return 0
    done
    return 1
}

missing=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    exempt "$f" && continue
    has_entry "$f" && continue
    head -n 3 "$f" | grep -qF "$tag" || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "without the line '$tag' near the top and without an entry in packaging/copyright:"
    printf '    %s\n' "${missing[@]}"
    exit 1
fi
echo "all ${#files[@]} files name their licence or are data (packaging/copyright covers the rest)"
