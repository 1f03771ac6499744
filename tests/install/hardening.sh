#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program in the Debian package is hardened as Debian's own are: hardening-check passes every
# line it can check. Control-flow protection marks a program only when every object linked into
# it is marked, the C library's start files included; where those are not (Debian 12), the line
# is left to a check of the program's own code: its functions begin with the landing instruction
# that -fcf-protection puts there.
#   hardening.sh PROGRAM SOURCE_DIR BUILD_DIR
QV_ROOT=$2
QV_BUILD=$3
. "$QV_ROOT/tests/install/lib.sh"
if ! command -v hardening-check >/dev/null; then
    echo "SKIP: hardening-check is not installed (scripts/lib/deps.sh installs devscripts, which has it)"
    exit 77
fi
install_release_only "the hardening"
e2e_setup "$1" "$QV_ROOT"

deb=$(install_deb "$E2E_WORK/pkg")
dpkg-deb -x "$deb" "$E2E_WORK/root"
program=$E2E_WORK/root/usr/libexec/quorvane/quorvane
options=()
if [ "$(uname -m)" = x86_64 ]; then
    start_files=$(gcc -print-file-name=Scrt1.o)
    if ! readelf -n "$start_files" | grep -q 'x86 feature: IBT, SHSTK'; then
        echo "hardening: $start_files carries no control-flow marks, so no program here can; checking the code instead"
        options=(--nocfprotection)
        objdump -d --no-show-raw-insn "$QV_EXE" >"$E2E_WORK/code"
        entry=$(awk '/<main>:$/ {getline; print $2; exit}' "$E2E_WORK/code")
        [ "$entry" = endbr64 ] || e2e_fail "main begins with '$entry', not endbr64: built without -fcf-protection"
    fi
else
    echo "hardening: hardening-check knows control-flow marks of x86 only, not of $(uname -m)"
    options=(--nocfprotection)
fi
report=$(hardening-check "${options[@]}" "$program") || { echo "$report"; e2e_fail "hardening-check fails the packaged program"; }
echo "$report"
echo "install hardening: passed"
