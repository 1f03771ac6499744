# SPDX-License-Identifier: MIT
# The arm64 build environment: a Debian chroot of the host's release, made once per machine with
# debootstrap and kept, holding Debian's cross toolchain, the arm64 -dev packages (multiarch),
# the arm64 Mesa and fonts the program runs with, and qemu-user-static. The host's own packages
# are never touched: multiarch -dev packages installed beside the host's would have to match
# their versions, which can mean upgrading the host's C library under builds that run meanwhile.
# Sourced after deps.sh:
#   qv_cross_ready           makes or completes the chroot (under a lock); prints nothing
#   qv_cross_run DIR... -- COMMAND...
#                            runs COMMAND in the chroot as the calling user, with the folders
#                            DIR (absolute paths) shown inside at the same paths
#   QV_CROSS_ROOT            the chroot (default /var/cache/quorvane/cross-CODENAME-arm64)
#   qv_cross_usable          true when the chroot is complete (for the tests, which never make it)

QV_CROSS_ARCH=arm64
QV_CROSS_CODENAME=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
QV_CROSS_ROOT=${QV_CROSS_ROOT:-/var/cache/quorvane/cross-$QV_CROSS_CODENAME-$QV_CROSS_ARCH}
# What the build needs (the cross compiler, CMake, cpack's dpkg-shlibdeps and file) and what the
# arm64 program runs with under qemu (SDL's and Mesa's libraries, the font).
QV_CROSS_PACKAGES=(crossbuild-essential-arm64 cmake ninja-build pkg-config dpkg-dev file
    libsdl2-dev:arm64 libepoxy-dev:arm64 libjpeg-dev:arm64 libfreetype-dev:arm64
    libfontconfig-dev:arm64 libgl1-mesa-dri:arm64 libegl-mesa0:arm64 libglx-mesa0:arm64
    fonts-liberation2 qemu-user-static)
# The stamp inside the chroot names the packages installed; a chroot without it is incomplete.
QV_CROSS_STAMP=etc/quorvane-cross-packages

# sudo asks for a password only on a terminal: in the background (scripts/test) a prompt would
# stop the job, so there it fails at once instead.
qv_cross_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        if [ -t 0 ]; then sudo "$@"; else sudo -n "$@"; fi
    else
        echo "error: the arm64 chroot needs root and this user has no sudo: $*" >&2
        return 1
    fi
}

qv_cross_usable() {
    [ "$(cat "$QV_CROSS_ROOT/$QV_CROSS_STAMP" 2>/dev/null)" = "${QV_CROSS_PACKAGES[*]}" ]
}

# The host's Debian archives as one-line entries, for the chroot's apt and for debootstrap's
# mirror (the entry of the release itself).
qv_cross_sources() {
    apt-get indextargets --format '$(ORIGIN)|$(IDENTIFIER)|$(SITE)|$(RELEASE)|$(COMPONENT)' |
        awk -F'|' '$1 == "Debian" && $2 == "Packages" {
            print "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " $3 " " $4 " " $5 }' |
        sort -u
}

# Runs the steps of making the chroot with the lock held; a partly made chroot is made anew.
qv_cross_make() {
    local root=$QV_CROSS_ROOT sources mirror err
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "error: making the arm64 chroot needs root, and this user has no sudo" >&2
        return 1
    fi
    # qv_cross_run mounts in a private mount namespace, which needs / to be a mount point: inside
    # a plain chroot it is none, and a chroot made there could never be used.
    if ! err=$(qv_cross_as_root unshare --mount --propagation private true 2>&1); then
        echo "error: the arm64 chroot's mounts need a private mount namespace, and none can be made here (inside a plain chroot / is no mount point): $err" >&2
        return 1
    fi
    sources=$(qv_cross_sources)
    mirror=$(awk -v suite="$QV_CROSS_CODENAME" '$4 == suite {print $3; exit}' <<<"$sources")
    [ -n "$mirror" ] || {
        echo "error: the host's apt sources have no Debian archive of $QV_CROSS_CODENAME for debootstrap" >&2
        return 1
    }
    case $root in
    /*/*) ;;
    *)
        echo "error: QV_CROSS_ROOT must be an absolute path below a folder, not '$root'" >&2
        return 1
        ;;
    esac
    if [ ! -e "$root/.debootstrapped" ]; then
        # Only what debootstrap left unfinished (its own folder is still inside) is removed.
        if [ -e "$root" ] && [ -n "$(ls -A "$root")" ] && [ ! -d "$root/debootstrap" ]; then
            echo "error: $root is there and is no chroot of these scripts; remove it or set QV_CROSS_ROOT" >&2
            return 1
        fi
        qv_say "Making the arm64 build chroot in $root (debootstrap $QV_CROSS_CODENAME from $mirror)"
        qv_cross_as_root rm -rf "$root"
        qv_cross_as_root mkdir -p "$root"
        qv_cross_as_root debootstrap --variant=minbase "$QV_CROSS_CODENAME" "$root" "$mirror" \
            >"$root.log" 2>&1 || {
            tail -n 20 "$root.log" >&2
            echo "error: debootstrap failed (log: $root.log)" >&2
            return 1
        }
        qv_cross_as_root touch "$root/.debootstrapped"
    fi
    qv_say "Installing the cross toolchain and the arm64 packages in $root"
    printf '# Written by Quorvane'"'"'s scripts/lib/cross.sh from the host'"'"'s sources.\n%s\n' "$sources" |
        qv_cross_as_root tee "$root/etc/apt/sources.list" >/dev/null
    qv_cross_as_root cp /etc/resolv.conf "$root/etc/resolv.conf"
    qv_cross_as_root chroot "$root" dpkg --add-architecture "$QV_CROSS_ARCH"
    QV_CROSS_USER=0:0 qv_cross_run -- env DEBIAN_FRONTEND=noninteractive apt-get update -q >>"$root.log" 2>&1 &&
        QV_CROSS_USER=0:0 qv_cross_run -- env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "${QV_CROSS_PACKAGES[@]}" >>"$root.log" 2>&1 || {
        tail -n 20 "$root.log" >&2
        echo "error: installing the packages in the arm64 chroot failed (log: $root.log)" >&2
        return 1
    }
    echo "${QV_CROSS_PACKAGES[*]}" | qv_cross_as_root tee "$root/$QV_CROSS_STAMP" >/dev/null
}

# Makes or completes the chroot. Several runs may share it (worktrees, the tests): the first
# makes it under an exclusive lock; every run then holds the lock shared while it uses the
# chroot (until its shell ends), so that none changes it under another.
qv_cross_ready() {
    qv_install_packages "${QV_CROSS_HOST_PACKAGES[@]}" || return 1
    [ -d "${QV_CROSS_ROOT%/*}" ] || qv_cross_as_root mkdir -p "${QV_CROSS_ROOT%/*}"
    [ -e "$QV_CROSS_ROOT.lock" ] || qv_cross_as_root install -m 666 /dev/null "$QV_CROSS_ROOT.lock"
    exec {QV_CROSS_LOCK}<"$QV_CROSS_ROOT.lock"
    if ! qv_cross_usable; then
        if ! flock -n -x "$QV_CROSS_LOCK"; then
            qv_say "Another run is using or making $QV_CROSS_ROOT; waiting for its lock"
            flock -x "$QV_CROSS_LOCK"
        fi
        qv_cross_usable || qv_cross_make || return 1
    fi
    flock -s "$QV_CROSS_LOCK"
}

# qv_cross_run [DIR...] -- COMMAND...: COMMAND in the chroot, in a mount namespace of its own
# (the mounts end with it, so no bind mount outlives the run or shows outside): /dev and /proc,
# and each DIR bound at its own path. It runs as the calling user, in DIR's first folder.
qv_cross_run() {
    local dirs=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        dirs+=("$1")
        shift
    done
    shift
    local user=${QV_CROSS_USER:-$(id -u):$(id -g)} vars=() var
    # sudo passes no environment; what a build takes from it goes in by name.
    for var in SOURCE_DATE_EPOCH TZ LANG; do
        [ -z "${!var:-}" ] || vars+=("$var=${!var}")
    done
    # shellcheck disable=SC2016
    qv_cross_as_root unshare --mount --propagation private bash -c '
        set -e
        root=$1 user=$2 n=$3 m=$4
        shift 4
        mount --bind /dev "$root/dev"
        mount -t proc proc "$root/proc"
        cwd=/
        for ((i = 0; i < n; i++)); do
            mkdir -p "$root$1"
            mount --bind "$1" "$root$1"
            [ "$cwd" != / ] || cwd=$1
            shift
        done
        vars=("${@:1:m}")
        shift "$m"
        exec chroot --userspec="$user" "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp \
            "${vars[@]}" sh -c "cd \"\$0\" && exec \"\$@\"" "$cwd" "$@"
    ' qv-cross "$QV_CROSS_ROOT" "$user" "${#dirs[@]}" "${#vars[@]}" "${dirs[@]}" "${vars[@]}" "$@"
}

# qv_cross_hold: for the tests, which never make the chroot: true, with the chroot held (the lock
# shared until the shell ends) when it is complete; false at once when it is not.
qv_cross_hold() {
    qv_cross_usable && [ -e "$QV_CROSS_ROOT.lock" ] || return 1
    exec {QV_CROSS_LOCK}<"$QV_CROSS_ROOT.lock"
    flock -s "$QV_CROSS_LOCK"
    qv_cross_usable
}
