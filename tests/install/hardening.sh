#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program in the Debian package is hardened as Debian's own are: hardening-check passes every
# line it can check. Control-flow protection marks a program only when every object linked into
# it is marked, the C library's start files included; where those are not (Debian 12), the line
# is left to a check of the program's own code: its functions begin with the landing instruction
# that -fcf-protection (x86) or -mbranch-protection (arm64) puts there.
#   hardening.sh PROGRAM SOURCE_DIR BUILD_DIR [arm64]
# With arm64, the package is the one cross-built for arm64 (tests/arm64/lib.sh).
QV_ROOT=$2
QV_BUILD=$3
arch=${4:-}
. "$QV_ROOT/tests/install/lib.sh"
if ! command -v hardening-check >/dev/null; then
    echo "SKIP: hardening-check is not installed (scripts/lib/deps.sh installs devscripts, which has it)"
    exit 77
fi
if [ "$arch" = arm64 ]; then
    . "$QV_ROOT/tests/arm64/lib.sh"
    arm64_begin
else
    install_release_only "the hardening"
fi
e2e_setup "$1" "$QV_ROOT"

if [ "$arch" = arm64 ]; then
    deb=$(arm64_package "$E2E_WORK/pkg")
else
    deb=$(install_deb "$E2E_WORK/pkg")
fi
dpkg-deb -x "$deb" "$E2E_WORK/root"
program=$E2E_WORK/root/usr/libexec/quorvane/quorvane
options=()
if [ "$arch" = arm64 ]; then
    # hardening-check knows x86's marks only. The packaged program is stripped; the build's own
    # names main, whose first instruction signs the return address (PAC), which also serves as
    # the landing pad that BTI asks for.
    options=(--nocfprotection)
    qv_cross_run "$E2E_WORK" -- aarch64-linux-gnu-objdump -d --no-show-raw-insn "$E2E_WORK/pkg/quorvane" >"$E2E_WORK/code"
    entry=$(awk '/<main>:$/ {getline; print $2; exit}' "$E2E_WORK/code")
    case $entry in
    paciasp | bti) echo "hardening: main begins with $entry (-mbranch-protection)" ;;
    *) e2e_fail "main begins with '$entry', not paciasp or bti: built without -mbranch-protection" ;;
    esac
elif [ "$(uname -m)" = x86_64 ]; then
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
