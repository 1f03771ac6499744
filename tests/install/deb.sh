#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: cpack builds it from the build folder; its dependencies name the package of
# every library the program links and of the GL libraries it loads at run time. As root, and only
# where no quorvane package is installed, it is installed with apt-get, started by name under Xvfb
# to take a screenshot, and removed again, which leaves only the settings in /etc (a conffile, as
# Debian keeps them); purged, none of its files are left. Elsewhere that part is skipped (exit
# code 77) with a line saying why.
#   deb.sh PROGRAM SOURCE_DIR BUILD_DIR
QV_ROOT=$2
QV_BUILD=$3
. "$QV_ROOT/tests/install/lib.sh"
e2e_begin "$1" "$QV_ROOT"

pkg=$E2E_WORK/pkg
deb=$(install_deb "$pkg")

# The owner of a library file, without its architecture.
owner() {
    local file
    file=$(readlink -f "$1")
    { dpkg -S "$file" 2>/dev/null || dpkg -S "${file#/usr}" 2>/dev/null || dpkg -S "$1" 2>/dev/null; } |
        awk -F: 'NR == 1 {print $1}'
}
depends=", $(dpkg-deb -f "$deb" Depends),"
# The libraries the program links, where the dynamic linker finds them, and the GL libraries
# that libepoxy and SDL open at run time, from the same folder.
ldd "$QV_EXE" >"$pkg/ldd"
libraries=$(readelf -d "$QV_EXE" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
libdir=
for lib in $libraries libGL.so.1 libEGL.so.1; do
    path=$(awk -v l="$lib" '$1 == l && $2 == "=>" {print $3}' "$pkg/ldd")
    [ -n "$path" ] && libdir=${path%/*}
    [ -n "$path" ] || path=$libdir/$lib
    [ -e "$path" ] || e2e_fail "$lib is not installed here ($path)"
    package=$(owner "$path")
    [ -n "$package" ] || e2e_fail "no Debian package owns $path"
    [[ $depends == *", $package "* || $depends == *", $package,"* ]] ||
        e2e_fail "the package does not depend on $package (for $lib): Depends:$depends"
done
echo "deb: $(basename "$deb") depends on the packages of all the libraries it uses"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root; it was built and checked, not installed"
    exit 77
fi
# One install test at a time on this machine, whichever work tree runs it.
exec 9>"${TMPDIR:-/tmp}/quorvane-deb-test.lock"
flock -w 240 9 || e2e_fail "another install test holds the lock"
# The package's state as dpkg keeps it: nothing, not-installed, installed, config-files, ...
package_state() {
    local state
    state=$(dpkg-query -W -f='${db:Status-Status}' quorvane 2>/dev/null) || true
    echo "${state:-not-installed}"
}
if [ "$(package_state)" != not-installed ]; then
    echo "SKIP: a quorvane package is already installed on this machine; the test leaves it alone"
    exit 77
fi

apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
system_files() {
    find /usr /etc /opt /var/lib -xdev -iname '*quorvane*' 2>/dev/null | sort
}
system_files >"$pkg/before"
installed=1
deb_end() {
    local rc=$?
    if [ -n "${E2E_PID:-}" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill "$E2E_PID" 2>/dev/null || true
        wait "$E2E_PID" 2>/dev/null || true
    fi
    if [ -n "$installed" ]; then
        apt_get purge quorvane >/dev/null 2>&1 || echo "error: apt-get purge quorvane failed" >&2
    fi
    (exit $rc)
    e2e_end
}
trap deb_end EXIT
chmod 755 "$E2E_WORK" "$pkg" # apt reads the file as its own user
apt_get install --no-install-recommends "$deb" >"$pkg/apt.log" 2>&1 ||
    { cat "$pkg/apt.log"; e2e_fail "apt-get install $deb failed"; }
[ "$(command -v quorvane)" = /usr/bin/quorvane ] || e2e_fail "quorvane on the PATH is '$(command -v quorvane)'"
install_run "the Debian package" quorvane
settings=/etc/quorvane/init.txt
cmp -s "$settings" "$E2E_WORK/home-the Debian package/.local/share/quorvane/data/init.txt" ||
    e2e_fail "the first start did not copy $settings into the user's folder"
dpkg-query -W -f='${Conffiles}\n' quorvane | grep -q "^ $settings " || e2e_fail "$settings is not a conffile"
[ "$(man -w 6 quorvane)" = /usr/share/man/man6/quorvane.6.gz ] || e2e_fail "man does not find quorvane(6)"

# files_left COMMAND [KEPT...]: fails where apt-get COMMAND left a file of the package, or one
# named after it, other than those KEPT.
files_left() {
    local command=$1 file left
    shift
    while read -r file; do
        [ -d "$file" ] && [[ $file != *quorvane* ]] && continue
        printf '%s\n' "$@" | grep -qxF -- "$file" && continue
        [ ! -e "$file" ] && [ ! -L "$file" ] || e2e_fail "apt-get $command left $file behind"
    done <"$pkg/files"
    system_files >"$pkg/after"
    left=$(comm -13 "$pkg/before" "$pkg/after" | { grep -vxF "$(printf '%s\n' "$@")" || true; })
    [ -z "$left" ] || e2e_fail "apt-get $command left files named after quorvane: $left"
}
dpkg-query -L quorvane >"$pkg/files"
apt_get remove quorvane >"$pkg/apt.log" 2>&1 || { cat "$pkg/apt.log"; e2e_fail "apt-get remove quorvane failed"; }
[ "$(package_state)" = config-files ] || e2e_fail "after apt-get remove the package is $(package_state)"
[ -f "$settings" ] || e2e_fail "apt-get remove took the settings $settings"
# dpkg keeps its list of the package's files while the settings are there.
files_left remove "$settings" "${settings%/*}" /var/lib/dpkg/info/quorvane.list
apt_get purge quorvane >"$pkg/apt.log" 2>&1 || { cat "$pkg/apt.log"; e2e_fail "apt-get purge quorvane failed"; }
installed=
[ "$(package_state)" = not-installed ] || e2e_fail "after apt-get purge the package is $(package_state)"
[ ! -e "$settings" ] && [ ! -e "${settings%/*}" ] || e2e_fail "apt-get purge left ${settings%/*}"
files_left purge
echo "deb: installed, started by name, removed but for its settings, purged without a trace"
echo "install deb: passed"
