#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page: man finds it beside the launcher of an install and in the Debian package, and
# renders it without a warning (groff -ww, and man as lintian runs it); it gives the version the
# launcher gives, every setting of the shipped file, and files that the package holds.
#   manpage.sh PROGRAM SOURCE_DIR BUILD_DIR
QV_ROOT=$2
QV_BUILD=$3
. "$QV_ROOT/tests/install/lib.sh"
for tool in man groff; do
    if ! command -v $tool >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/lib/deps.sh installs man-db and groff-base)"
        exit 77
    fi
done
e2e_setup "$1" "$QV_ROOT"
export LC_ALL=C.UTF-8 MANWIDTH=80
unset MANPATH

cmake --install "$QV_BUILD" --prefix "$E2E_WORK/inst" >/dev/null
page=$(PATH=$E2E_WORK/inst/bin:$PATH man -w 6 quorvane) || e2e_fail "man finds no quorvane(6) for $E2E_WORK/inst/bin"
[ "$page" = "$E2E_WORK/inst/share/man/man6/quorvane.6.gz" ] || e2e_fail "man finds $page, not the installed page"
zcat "$page" >"$E2E_WORK/quorvane.6"

warnings=$(groff -ww -man -Tutf8 -z "$E2E_WORK/quorvane.6" 2>&1)
[ -z "$warnings" ] || e2e_fail "groff -ww: $warnings"
warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || e2e_fail "man --warnings: $warnings"
man -l "$page" >"$E2E_WORK/text" 2>/dev/null
text=$(tr -s ' \n' ' ' <"$E2E_WORK/text")

version=$("$E2E_WORK/inst/bin/quorvane" --version)
[ "$(awk '$1 == ".TH" {print $5, $6}' "$E2E_WORK/quorvane.6")" = "\"Quorvane ${version#quorvane }\"" ] ||
    e2e_fail "the page's version is not the launcher's ($version)"
# Every key the shipped file sets, as the program reads it: any letter case, spaces and tabs
# anywhere before the '='.
keys=$(sed -n 's:^[[:space:]]*\([A-Za-z0-9_]\{1,\}\)[[:space:]]*=.*:\1:p' "$QV_ROOT/data/init.txt" | tr 'A-Z' 'a-z')
[ -n "$keys" ] || e2e_fail "no setting found in data/init.txt"
for key in $keys; do
    [[ $text == *" $key "* ]] || e2e_fail "the page does not describe the setting '$key'"
done

deb=$(install_deb "$E2E_WORK/pkg")
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's:^\.::' >"$E2E_WORK/contents"
grep -qx /usr/share/man/man6/quorvane.6.gz "$E2E_WORK/contents" || e2e_fail "the package has no manual page"
files=$(sed -n '/^\.SH FILES/,/^\.SH/{/^\.I \//s/^\.I //p}' "$E2E_WORK/quorvane.6")
[ -n "$files" ] || e2e_fail "the page names no files"
for file in $files; do
    grep -qx "$file" "$E2E_WORK/contents" || e2e_fail "the page names $file, which the package does not hold"
done
echo "manpage: found beside the launcher and in the package, no warnings, $(wc -w <<<"$files") files the package holds"
echo "install manpage: passed"
