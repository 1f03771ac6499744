# SPDX-License-Identifier: MIT
# c. Start-up. Outside: hyperfine from exec to exit after one frame. Inside: the trace's phases, counted from
# just before exec (QUORVANE_BENCH_T0), medians over the runs.
startup_section() { # MODE
    local mode=$1
    say "c. Start-up, $mode: exec to the first presented frame (target: 1.1 of the reference's)"
    mode_env "$mode"
    local csv=$WORK/logs/hyperfine-$mode.csv prog_cmd ref_cmd
    prog_cmd="${MODE_ENV[*]} QUORVANE_BENCH_FRAMES=1 $PROG"
    ref_cmd="${MODE_ENV[*]} $REF --profile $REF_PROFILE --frames 1"
    local cmds=()
    [ "$prog_ok" = 1 ] && cmds+=(-n program "$prog_cmd")
    cmds+=(-n reference "$ref_cmd")
    (cd "$WORK" && hyperfine -N --style basic --warmup 2 --runs "$startup_runs" --export-csv "$csv" "${cmds[@]}") \
        >"$WORK/logs/hyperfine-$mode.txt" 2>&1 || true
    local p_wall r_wall
    p_wall=$(awk -F, '$1 == "program" {printf "%.1f", $4 * 1000}' "$csv" 2>/dev/null || true)
    r_wall=$(awk -F, '$1 == "reference" {printf "%.1f", $4 * 1000}' "$csv" 2>/dev/null || true)
    note "outside (hyperfine, median of $startup_runs, exec to exit after one frame): program $(or_na "$p_wall") ms, reference $(or_na "$r_wall") ms"

    [ "$prog_ok" = 1 ] && startup_trace "$mode" prog
    startup_trace "$mode" ref
    local p_file=$WORK/logs/phases-$mode-prog r_file=$WORK/logs/phases-$mode-ref names name pm rm
    names=$( (cat "$p_file" 2>/dev/null || true; cat "$r_file") | awk '!seen[$2]++ {print $2}' | grep -vx first_present || true)
    note "inside (bench trace, median of $startup_runs, ms since exec):"
    printf '     %-18s %10s %10s\n' phase program reference
    for name in $names first_present; do
        pm=$( [ -f "$p_file" ] && phase_median "$p_file" "$name" || true)
        rm=$(phase_median "$r_file" "$name")
        printf '     %-18s %10s %10s\n' "${name//_/ }" "$(or_na "$pm")" "$(or_na "$rm")"
    done
    local p_first r_first
    p_first=$( [ -f "$p_file" ] && phase_median "$p_file" first_present || true)
    r_first=$(phase_median "$r_file" first_present)
    note "exec to first frame: program $(or_na "$p_first") ms, reference $(or_na "$r_first") ms, target 1.1 of the reference   load $(load)"
    row "start-up, $mode: exec to 1st frame (ms)" "$(or_na "$p_first")" "$(or_na "$r_first")" "$(ratio "$p_first" "$r_first")" "<= 1.1"
    row "start-up, $mode: exec to exit (ms)" "$(or_na "$p_wall")" "$(or_na "$r_wall")" "$(ratio "$p_wall" "$r_wall")" "<= 1.1"
}
bench_startup() {
    startup_section headless
    xvfb_up 1024x768x24
    startup_section xvfb
    xvfb_down
}
