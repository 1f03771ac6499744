# SPDX-License-Identifier: MIT
# Installs the Debian packages Quorvane needs, by name, only those missing.
# Sourced by the commands that set up, build and run: qv_install_packages PACKAGE...
qv_say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

qv_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
        [[ " ${missing[*]} " != *" $p "* ]] || continue # named by two lists
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    qv_say "Installing ${#missing[@]} missing Debian package(s): ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: packages are missing (${missing[*]}) and this user is not root and has no sudo." >&2
            echo "       Install them as root: apt-get install ${missing[*]}" >&2
            return 1
        fi
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# qv_as_root COMMAND...: runs the command as root, through sudo when this user is not root;
# without either it says so and fails.
qv_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "error: this step needs root and there is no sudo: $*" >&2
        return 1
    fi
}

# `apt-get source` (scripts/web, for the page's libraries) needs a deb-src entry for the archive
# the binary packages come from. When no Debian source index is configured, this writes one file
# beside the existing sources that repeats each Debian entry as deb-src; a second run finds the
# source index and leaves it.
qv_ensure_deb_src() {
    local targets
    targets=$(apt-get indextargets --format '$(ORIGIN)|$(IDENTIFIER)|$(SOURCESENTRY)')
    if grep -q '^Debian|Sources|' <<<"$targets"; then
        # Entered but never fetched: the source index comes with an update.
        if [ -z "$(apt-cache showsrc --only-source libsdl2 2>/dev/null)" ]; then
            qv_say "Updating apt's package lists for the source index"
            qv_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null ||
                { echo "error: apt-get update failed." >&2 && return 1; }
        fi
        return 0
    fi
    local entries
    entries=$(grep '^Debian|Packages|' <<<"$targets" | cut -d'|' -f3 | sort -u)
    [ -n "$entries" ] ||
        { echo "error: no Debian archive in the apt sources for a deb-src entry." >&2 && return 1; }
    local dir
    dir=$(apt-config shell D Dir::Etc::sourceparts/d | sed -e "s/^D='//" -e "s/'$//")
    dir=${dir%/}
    local sources="" lists="" entry file index
    for entry in $entries; do
        file=${entry%:*}
        index=${entry##*:}
        case $file in
        *.sources)
            # apt numbers deb822 entries by stanza; awk's paragraph mode counts the same way
            # as long as stanzas are separated by blank lines, as apt requires.
            sources+=$(awk -v RS= -v n="$index" 'NR == n' "$file" |
                sed -e 's/^Types:.*/Types: deb-src/')$'\n\n'
            ;;
        *)
            lists+=$(sed -n "${index}p" "$file" | sed -e 's/^deb[[:space:]]/deb-src /')$'\n'
            ;;
        esac
    done
    qv_say "Adding deb-src entries for the Debian archive (for apt-get source) to $dir"
    if [ -n "$sources" ]; then
        printf '# Written by Quorvane'"'"'s scripts from the deb entries beside it.\n%s' \
            "$sources" | qv_as_root tee "$dir/quorvane-deb-src.sources" >/dev/null || return 1
    fi
    if [ -n "$lists" ]; then
        printf '# Written by Quorvane'"'"'s scripts from the deb entries beside it.\n%s' \
            "$lists" | qv_as_root tee "$dir/quorvane-deb-src.list" >/dev/null || return 1
    fi
    qv_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null ||
        { echo "error: apt-get update failed after adding the deb-src entries." >&2 && return 1; }
}

# The null host's tests reach Mesa's EGL through epoxy and EGL's loader, libegl1.
QV_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev libepoxy-dev libjpeg-dev libfreetype-dev
    libfontconfig-dev fonts-liberation2 libgl1-mesa-dri libegl1 libegl-mesa0 libglx-mesa0 libgles2)
QV_HEADLESS_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick openbox)
# SDL shows message boxes on Wayland through zenity.
QV_DIALOG_PACKAGES=(zenity)
# The Wayland end-to-end tests: a headless compositor, its screenshots and tree, the dialog
# program of SDL's Wayland message boxes, and what builds the tests' virtual keyboard and pointer;
# weston (its X11 backend, with its screenshot client) for an output at scale 2.
QV_WAYLAND_PACKAGES=(sway grim jq "${QV_DIALOG_PACKAGES[@]}" libwayland-dev libwayland-bin
    libxkbcommon-dev weston)
# The tours on other desktops: the X window managers xfwm4 and i3, the compositors mutter, kwin and
# weston with their Xwayland, and the session bus that xfwm4, mutter and kwin want. kwin-wayland
# without its recommends is the smallest set that runs (about 140 packages).
QV_DESKTOP_PACKAGES=(xfwm4 i3-wm mutter kwin-wayland weston xwayland dbus-daemon)
# The display-mode tests run Xorg with the dummy driver and read the modes with xrandr; pgrep
# finds a message box's process; the format test runs clang-format.
QV_TEST_PACKAGES=(libgtest-dev xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils procps
    clang-format "${QV_WAYLAND_PACKAGES[@]}" "${QV_DESKTOP_PACKAGES[@]}")
# scripts/load-test keeps every core busy beside the end-to-end suites.
QV_LOAD_PACKAGES=(stress-ng)
# The web page: emscripten and what building the wasm libraries from Debian's source packages
# needs (dpkg-dev unpacks what `apt-get source` fetches; fonts-liberation2 holds the page's faces,
# which fonttools' pyftsubset cuts to the program's characters), and the browsers its test runs in
# (headless Firefox takes its WebGL 2 from an X display: Xvfb's).
QV_WEB_PACKAGES=(emscripten dpkg-dev cmake ninja-build make python3 fonts-liberation2 fonttools)
QV_BROWSER_PACKAGES=(chromium firefox-esr xvfb)
# tests/web/stress keeps every core busy beside the browser test.
QV_STRESS_PACKAGES=(stress-ng)
# The Debian package (cpack's dpkg-shlibdeps reads the program with file) and the validators of
# the desktop entry, the AppStream metadata and the icon's place in the hicolor theme; Debian's
# checks of the package (lintian, and hardening-check of devscripts) and what renders the manual
# page.
QV_PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils appstream hicolor-icon-theme lintian devscripts
    man-db groff-base)

# qv_heartbeat WHAT [--log FILE] COMMAND...: runs the command and, every 30 s (QV_HEARTBEAT) it has been
# silent, says that WHAT is still going and for how long: silent means that FILE (where the
# command's output goes, or a copy of it) has not grown, or always without a FILE.
qv_heartbeat() {
    local what=$1 log=
    shift
    if [ "${1:-}" = --log ]; then
        log=$2
        shift 2
    fi
    (
        exec 2>/dev/null # the shell's word about the sleep ended below
        size=-1
        started=$SECONDS
        while sleep "${QV_HEARTBEAT:-30}"; do
            now=$( [ -z "$log" ] || stat -c %s "$log" 2>/dev/null || echo 0)
            [ -n "$log" ] && [ "$now" != "$size" ] && size=$now && continue
            qv_say "... $what: still going after $((SECONDS - started)) s"
        done
    ) &
    local ticker=$! rc=0
    "$@" || rc=$?
    pkill -P "$ticker" sleep 2>/dev/null || true
    kill "$ticker" 2>/dev/null || true
    wait "$ticker" 2>/dev/null || true
    return $rc
}

# The arm64 package is cross-built in a chroot that debootstrap makes (scripts/lib/cross.sh
# installs the rest inside it).
QV_CROSS_HOST_PACKAGES=(debootstrap)

# Configures and builds into $1 with the CMake options that follow.
qv_build() {
    local dir=$1
    shift
    qv_say "Building into $dir"
    qv_heartbeat "configuring $dir" qv_configure "$dir" "$@" || return 1
    cmake --build "$QV_ROOT/$dir" -j "$(nproc)"
}

qv_configure() {
    local dir=$1
    shift
    cmake -S "$QV_ROOT" -B "$QV_ROOT/$dir" -G Ninja "$@" >/dev/null
}

# qv_ctest DIR CTEST-ARGUMENT...: runs ctest in build folder DIR with nothing to read on standard
# input (a test that would ask on a terminal cannot wait there), saying so when it has been
# silent for a while, and adds a line "DIR: TEST: why" for each test that did not run to the file
# QV_SKIPS names (when set). The reason is the test's own line "SKIP: ..." (or a skipped Google
# Test's message).
qv_ctest() {
    local dir=$1 out rc=0
    shift
    out=$(mktemp)
    (cd "$QV_ROOT/$dir" && qv_heartbeat "the tests in $dir" --log "$out" \
        bash -c 'set -o pipefail; ctest "$@" </dev/null | tee "$0"' "$out" "$@") || rc=$?
    if [ -n "${QV_SKIPS:-}" ]; then
        local name kind why
        while IFS='|' read -r name kind; do
            why=$(awk -v name="$name" '
                /^[0-9]+\/[0-9]+ Test: / { test = substr($0, index($0, " Test: ") + 7); next }
                test != name || said { next }
                /^(SKIP|skipped): / { sub(/^(SKIP|skipped): /, ""); print; said = 1; next }
                skipped { print; said = 1 }
                { skipped = /: Skipped$/ }' "$QV_ROOT/$dir/Testing/Temporary/LastTest.log" 2>/dev/null)
            [ -n "$why" ] || [ "$kind" != Disabled ] ||
                why="registered disabled in tests/CMakeLists.txt, which says why; it runs by hand"
            printf '%s: %s (%s): %s\n' "$dir" "$name" "$kind" "${why:-it gave no reason}" >>"$QV_SKIPS"
        done < <(sed -n '/^The following tests did not run:/,/^[^[:space:]]/ s/^[[:space:]]*[0-9]* - \(.*\) (\([^)]*\))$/\1|\2/p' "$out")
    fi
    rm -f "$out"
    return $rc
}

# True when an X server or a Wayland compositor answers.
qv_have_display() {
    if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/$WAYLAND_DISPLAY" ]; then
        return 0
    fi
    [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null 2>&1 && xdpyinfo >/dev/null 2>&1 && return 0
    [ -n "${DISPLAY:-}" ] && ! command -v xdpyinfo >/dev/null 2>&1 && return 0
    return 1
}
