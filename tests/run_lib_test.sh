#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/lib/run.sh with a stand-in for the program that does what a test needs of it: reads its
# settings in the scratch folder, and ends with the status they give once the test opens its
# gate (a FIFO), or ignores SIGTERM. qv_reap takes the status of a program that ended after the
# call began, and refuses inside $(...), where bash's wait would answer -1; qv_start --as-is keeps
# the settings file; qv_stop ends a program that ignores SIGTERM with SIGKILL; qv_settled waits
# for a still camera's disc and not a moving one's.
#   tests/run_lib_test.sh ROOT
set -euo pipefail
QV_ROOT=$1
. "$QV_ROOT/scripts/lib/run.sh"
QV_LIMIT=20
qv_scratch
trap 'qv_stop 0; rm -rf "$QV_WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
QV_EXE=$QV_WORK/program
cat >"$QV_EXE" <<'PROGRAM'
#!/bin/sh
. ./data/init.txt
[ "$ignore" = TERM ] && trap '' TERM
echo "$$" >started
read -r _ <gate
exit "$status"
PROGRAM
chmod +x "$QV_EXE"
mkfifo "$QV_WORK/gate"
exec {gate}<>"$QV_WORK/gate"

# status | taken inside $(...) first: that call's exit code
while IFS='|' read -r status inside; do
    rm -f "$QV_WORK/started"
    qv_start "status=$status" "ignore="
    rc=0
    out=$(qv_reap 2>&1) || rc=$?
    [ "$rc" = "$inside" ] && [[ $out == *"call it outside"* ]] ||
        fail "qv_reap inside \$(...) answered $rc ($out), not $inside with the reason"
    echo >&"$gate"
    qv_reap || fail "qv_reap: the program did not end"
    [ "$QV_RC" = "$status" ] || fail "qv_reap took $QV_RC, not $status"
    [ -z "$QV_PID" ] || fail "qv_reap left QV_PID at $QV_PID"
done <<'CASES'
0|2
3|2
CASES

# --as-is: the settings as the caller left them.
printf 'status=5\nignore=\n' >"$QV_WORK/data/init.txt"
qv_start --as-is
echo >&"$gate"
qv_reap && [ "$QV_RC" = 5 ] || fail "qv_start --as-is: the program ended with ${QV_RC:-nothing}, not 5"

rm -f "$QV_WORK/started"
qv_start "status=0" "ignore=TERM"
qv_until "$QV_LIMIT" test -s "$QV_WORK/started" || fail "the stand-in did not start"
qv_stop 1
[ "$QV_RC" = 137 ] || fail "qv_stop of a program that ignores SIGTERM: $QV_RC, not 137 (SIGKILL)"
# qv_settled on a list of shots' boxes ("-": a shot without the disc): the box it settles on, or
# "-" when it must not settle. A still camera's boxes differ by the sphere's turn, a moving
# camera's go on changing.
next_box() {
    local n
    n=$(cat "$QV_WORK/shot")
    echo $((n + 1)) >"$QV_WORK/shot"
    [ "$n" -lt ${#boxes[@]} ] && [ "${boxes[n]}" != - ] || return 1
    echo "${boxes[n]}"
}
while IFS='|' read -r expected list; do
    IFS=, read -ra boxes <<<"$list"
    echo 0 >"$QV_WORK/shot"
    limit=$QV_LIMIT
    [ "$expected" != - ] || limit=1
    rc=0
    got=$(qv_settled "$limit" next_box) || rc=$?
    if [ "$expected" = - ]; then
        [ $rc -ne 0 ] || fail "qv_settled settled on $got in shots $list"
    else
        [ $rc -eq 0 ] && [ "$got" = "$expected" ] ||
            fail "qv_settled on shots $list: '$got' ($rc), not $expected"
    fi
done <<'CASES'
81 0 637 600|80 0 639 600,81 0 637 600
291 88 1021 1024|288 88 1024 1024,291 88 1021 1024
100 100 400 400|100 100 400 400,-,100 100 400 400,100 100 400 400
-|100 100 400 400,103 100 400 400,106 100 400 400,109 100 400 400,112 100 400 400
-|100 100 400 400,100 100 397 397,100 100 394 394,100 100 391 391,100 100 388 388
CASES
echo "run library: passed"
