# SPDX-License-Identifier: MIT
# b. Own instructions per frame under callgrind, against the reference's.
# callgrind writes a part after every SDL_GL_SwapWindow: part 1 is the start-up with frame 1,
# parts 3 .. N are steady frames. Own code is what lies in the binary itself; Mesa, LLVM, SDL,
# libc and the other libraries are left out (their sum is shown as the total for scale).
# LP_NUM_THREADS=0 makes Mesa rasterize on the calling thread, inside the frame that asked for it;
# with its worker threads that work would land in whichever part ran them.
cg_run() { # NAME BINARY ARGS... ; the run's parts are $WORK/logs/cg-NAME.*
    local name=$1 binary=$2
    shift 2
    (cd "$WORK" && exec timeout 1200 env SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 "$@" \
        valgrind --tool=callgrind --dump-after=SDL_GL_SwapWindow --dump-instr=no \
        --callgrind-out-file="$WORK/logs/cg-$name" "$binary" ${CG_ARGS:-}) \
        >/dev/null 2>"$WORK/logs/cg-$name.log" || true
}
# Prints "OWN_PER_FRAME TOTAL_PER_FRAME OWN_STARTUP FRAMES" and writes the top own functions to
# $WORK/logs/cg-NAME.top.
cg_summary() { # NAME BINARY
    local base=$WORK/logs/cg-$1 object part
    object=$(readlink -f "$2")
    : >"$base.self"
    for part in $(seq 1 "$cg_frames"); do
        [ -f "$base.$part" ] || continue
        awk -f "$AWK_SELF" "$base.$part" | sed "s/^/$part\t/" >>"$base.self"
    done
    awk -F'\t' -v object="$object" -v last="$cg_frames" -v top="$base.top" -v objects="$base.objects" '
        $1 >= 3 && $1 <= last && $3 == "*" {total += $2; frames[$1] = 1}
        $1 >= 3 && $1 <= last && $3 != "*" {by[$3] += $2}
        $1 >= 3 && $1 <= last && $3 == object {own += $2; fn[$4] += $2}
        $1 == 1 && $3 == object {startup += $2}
        END {
            n = length(frames)
            if (n == 0) {print "n/a n/a n/a 0"; exit}
            printf "%.0f %.0f %.0f %d\n", own / n, total / n, startup, n
            for (f in fn) if (fn[f] > 0) printf "%12.0f  %s\n", fn[f] / n, f | "sort -rn | head -n 10 >" top
            for (o in by) if (by[o] > 0) printf "%12.0f  %s\n", by[o] / n, (o == "???" ? "(generated code: Mesa shaders)" : o) | "sort -rn | head -n 5 >" objects
        }' "$base.self"
}
work_section() {
    say "b. Own instructions per frame under callgrind (headless, Mesa in software, $cg_frames frames)"
    local p=(n/a n/a n/a 0) r=(n/a n/a n/a 0)
    if [ "$prog_ok" = 1 ]; then
        cg_run prog "$PROG" QUORVANE_BENCH_FRAMES="$cg_frames"
        read -r -a p <<<"$(cg_summary prog "$PROG")"
    fi
    CG_ARGS="--profile $REF_PROFILE --frames $cg_frames" cg_run ref "$REF"
    read -r -a r <<<"$(cg_summary ref "$REF")"
    note "own code, instructions per steady frame: program ${p[0]}, reference ${r[0]} (mean of ${p[3]} and ${r[3]} frames)"
    note "everything, Mesa included, per steady frame: program ${p[1]}, reference ${r[1]}"
    note "own code in start-up and frame 1: program ${p[2]}, reference ${r[2]}"
    local who
    for who in prog ref; do
        [ -s "$WORK/logs/cg-$who.objects" ] || continue
        note "$([ $who = prog ] && echo program || echo reference), instructions per frame by object:"
        sed 's/^/     /' "$WORK/logs/cg-$who.objects"
    done
    if [ -s "$WORK/logs/cg-prog.top" ]; then
        note "the program's own functions, instructions per frame:"
        sed 's/^/     /' "$WORK/logs/cg-prog.top"
    fi
    row "own instructions / frame" "${p[0]}" "${r[0]}" "$(ratio "${p[0]}" "${r[0]}")" "-"
    row "all instructions / frame" "${p[1]}" "${r[1]}" "$(ratio "${p[1]}" "${r[1]}")" "-"
}
