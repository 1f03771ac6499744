#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed desktop entry and AppStream metadata pass their validators (offline, the metadata
# with pedantic hints), the metadata's release is the changelog's latest, the entry
# runs the installed launcher by name, the icon lies in a folder of the hicolor theme, and each
# screenshot of the metadata is a picture in docs/.
#   validate.sh PROGRAM SOURCE_DIR BUILD_DIR
set -euo pipefail
QV_ROOT=$2
QV_BUILD=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$QV_BUILD" --prefix "$work/inst" >/dev/null
share=$work/inst/share
desktop=$share/applications/quorvane.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
metainfo=("$share"/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} = 1 ] && [ -f "${metainfo[0]}" ] || fail "no single metainfo file: ${metainfo[*]}"
appstreamcli validate --pedantic --no-net "${metainfo[0]}" >"$work/appstream" ||
    { cat "$work/appstream"; fail "appstreamcli validate --pedantic: ${metainfo[0]}"; }
# Pedantic hints do not change the validator's exit code; none may stand.
! grep -E '^[EWIP]: ' "$work/appstream" || fail "appstreamcli validate --pedantic: ${metainfo[0]}"
# The release entry names this version on the day of the changelog's latest entry.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$QV_BUILD/CMakeCache.txt")
changelog=$(zcat "$work/inst/share/doc/quorvane/changelog.gz")
[[ $changelog == "quorvane ($version) "* ]] || fail "the changelog's latest entry is not version $version"
day=$(date -u -d "$(sed -n '0,/^ -- /s/^ -- .*>  //p' <<<"$changelog")" +%F)
grep -q "<release version=\"$version\" date=\"$day\"/>" "${metainfo[0]}" ||
    fail "the metadata has no release $version of $day, the changelog's"
# The tree as a whole: the metadata's file name, its desktop entry and icon.
appstreamcli validate-tree --no-net "$work/inst" || fail "appstreamcli validate-tree"

exec_line=$(sed -n 's/^Exec=//p' "$desktop")
launcher=${exec_line%% *}
[[ $launcher != */* ]] || fail "the desktop entry runs '$launcher', not the launcher by name"
[ -x "$work/inst/bin/$launcher" ] || fail "the desktop entry runs '$launcher', which is not installed in bin/"

icon=$(sed -n 's/^Icon=//p' "$desktop")
found=$(cd "$share/icons/hicolor" && find . -name "$icon.svg" -o -name "$icon.png" | sed 's:^\./::')
[ -n "$found" ] || fail "no icon '$icon' under share/icons/hicolor"
directories=$(sed -n 's/^Directories=//p' /usr/share/icons/hicolor/index.theme | tr ',' '\n')
for file in $found; do
    grep -qx "${file%/*}" <<<"$directories" || fail "the hicolor theme has no folder ${file%/*} for $file"
done

images=$(sed -n 's:.*<image>\(.*\)</image>.*:\1:p' "${metainfo[0]}")
[ -n "$images" ] || fail "the metadata has no screenshot"
for url in $images; do
    picture=docs/${url##*/docs/}
    [[ $url == */docs/* ]] && [ -f "$QV_ROOT/$picture" ] || fail "the screenshot $url is not a picture in docs/"
done
echo "install validate: passed"
