# SPDX-License-Identifier: MIT
# Installs the Debian packages Quorvane needs, by name, only those missing.
# Sourced by the commands that set up, build and run: qv_install_packages PACKAGE...
qv_say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

qv_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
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

QV_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev libepoxy-dev libjpeg-dev libfreetype-dev
    libfontconfig-dev fonts-liberation2 libgl1-mesa-dri libegl-mesa0 libglx-mesa0)
QV_HEADLESS_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick openbox)
# SDL shows message boxes on Wayland through zenity.
QV_DIALOG_PACKAGES=(zenity)
# The Wayland end-to-end tests: a headless compositor, its screenshots and tree, the dialog
# program of SDL's Wayland message boxes, and what builds the tests' virtual keyboard and pointer.
QV_WAYLAND_PACKAGES=(sway grim jq "${QV_DIALOG_PACKAGES[@]}" libwayland-dev libwayland-bin
    libxkbcommon-dev)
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
# which fonttools' pyftsubset cuts to the program's characters), and the browser its test runs in.
QV_WEB_PACKAGES=(emscripten dpkg-dev cmake ninja-build make python3 fonts-liberation2 fonttools)
QV_BROWSER_PACKAGES=(chromium)
# tests/web/stress keeps every core busy beside the browser test.
QV_STRESS_PACKAGES=(stress-ng)
# The Debian package (cpack's dpkg-shlibdeps reads the program with file) and the validators of
# the desktop entry, the AppStream metadata and the icon's place in the hicolor theme; Debian's
# checks of the package (lintian, and hardening-check of devscripts) and what renders the manual
# page.
QV_PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils appstream hicolor-icon-theme lintian devscripts
    man-db groff-base)

# Configures and builds into $1 with the CMake options that follow.
qv_build() {
    local dir=$1
    shift
    qv_say "Building into $dir"
    cmake -S "$QV_ROOT" -B "$QV_ROOT/$dir" -G Ninja "$@" >/dev/null || return 1
    cmake --build "$QV_ROOT/$dir" -j "$(nproc)"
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
