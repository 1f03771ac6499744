#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# web/font_characters.py collects what the overlay draws of each literal: its bytes as the
# compiler makes them, every escape resolved, read as UTF-8 the way the D3DX font reads it (an
# ill-formed start as U+FFFD); comments and character literals give nothing.
#   tests/font_characters_test.sh ROOT
set -u
root=$1
command -v python3 >/dev/null || {
    echo "SKIP: python3 is not installed (scripts/lib/deps.sh installs it with the web packages)"
    exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# the literal's text as the source spells it | the characters it must give, besides the digits
while IFS='|' read -r literal expected; do
    [ -n "$literal" ] || continue
    printf '// "not this"\nconst char *t = "%s"; char c = %s;\n' "$literal" "'Z'" >"$work/texts.cpp"
    python3 "$root/web/font_characters.py" "$work/out.txt" "$work/texts.cpp"
    got=$(tr -d '0123456789.+e\n-' <"$work/out.txt")
    want=$(printf '%s' "$expected" | python3 -c 'import sys; print("".join(sorted(set(sys.stdin.read()))), end="")')
    if [ "$got" != "$want" ]; then
        echo "$literal: gives '$got', not '$want'"
        failures=$((failures + 1))
    fi
done <<'CASES'
Ab\tc\r\n|Abc
\"q\\|"q\
caf\xc3\xa9 \303\251|café 
ľ\u010d\U0001F600|ľč😀
caf\xe9|caf�
\xe2\x82Q\xc0|Q�
\101\x42|AB
CASES
[ "$failures" -eq 0 ] && echo "the characters of each literal are what the overlay draws"
[ "$failures" -eq 0 ]
