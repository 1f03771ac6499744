#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The launcher's command line: --help and --version answer on standard output with status 0,
# anything else is refused on standard error with status 2; none of them starts the program or
# makes the user's folder. The program itself takes no options: given one, it runs as ever.
#   options.sh PROGRAM SOURCE_DIR BUILD_DIR
set -euo pipefail
QV_EXE=$1
QV_ROOT=$2
QV_BUILD=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*" >&2
    for f in out err; do [ -s "$work/$f" ] && { echo "--- std$f:"; cat "$work/$f"; }; done
    exit 1
}

cmake --install "$QV_BUILD" --prefix "$work/inst" >/dev/null
launcher=$work/inst/bin/quorvane
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$QV_BUILD/CMakeCache.txt")

# ARGUMENTS | STATUS | STREAM the answer is on | what it says (a fixed string)
while IFS='|' read -r arguments status stream says; do
    rm -rf "$work/home" && mkdir "$work/home"
    read -ra args <<<"$arguments"
    rc=0
    env -u XDG_DATA_HOME HOME="$work/home" SDL_VIDEODRIVER=offscreen QUORVANE_BENCH_FRAMES=3 \
        "$launcher" "${args[@]}" >out 2>err || rc=$?
    what="quorvane $arguments"
    [ "$rc" = "$status" ] || fail "$what: status $rc, not $status"
    grep -qF -- "${says//@VERSION@/$version}" "$stream" || fail "$what: std$stream lacks '$says'"
    other=out && [ "$stream" = out ] && other=err
    [ ! -s "$other" ] || fail "$what: std$other is not empty"
    [ -z "$(ls -A "$work/home")" ] || fail "$what: the user's folder was made"
done <<'CASES'
--help|0|out|Usage: quorvane [--help | --version]
--help|0|out|man 6 quorvane
-h|0|out|Usage: quorvane [--help | --version]
--version|0|out|quorvane @VERSION@
--fullscreen|2|err|quorvane: unknown option '--fullscreen'.
-x|2|err|quorvane: try 'quorvane --help'.
init.txt|2|err|takes no file or other argument ('init.txt')
--help --version|2|err|at most one option
CASES

[ "$("$launcher" --version)" = "quorvane $version" ] || fail "--version says more than 'quorvane $version'"
env -u XDG_DATA_HOME HOME="$work/home" SDL_VIDEODRIVER=offscreen QUORVANE_BENCH_FRAMES=3 "$launcher" >out 2>err ||
    fail "no arguments: the program did not run"
grep -q '^frames 3 ' err || fail "no arguments: the program did not run"

mkdir -p "$work/run/data" && cp "$QV_ROOT/data/init.txt" "$QV_ROOT/data/mars.JPG" "$work/run/data/"
(cd "$work/run" && SDL_VIDEODRIVER=offscreen QUORVANE_BENCH_FRAMES=3 "$QV_EXE" --help >"$work/out" 2>"$work/err") ||
    fail "the program given --help ended with $?"
grep -q '^frames 3 ' err && ! grep -q Usage out err || fail "the program given --help did not just run"
echo "install options: passed"
