# SPDX-License-Identifier: MIT
# f. Memory: peak resident; after F4 rebuilds; over a soak beside the reference.
memory_section() {
    say "f. Memory (resident)"
    local n=1000 p_peak='' r_peak=''
    if [ "$prog_ok" = 1 ]; then
        (cd "$WORK" && exec env SDL_VIDEODRIVER=offscreen QUORVANE_BENCH_FRAMES=$n /usr/bin/time -v "$PROG") \
            >/dev/null 2>"$WORK/logs/peak-prog.log" || true
        p_peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/logs/peak-prog.log")
    fi
    (cd "$WORK" && exec env SDL_VIDEODRIVER=offscreen /usr/bin/time -v "$REF" --profile "$REF_PROFILE" --frames $n) \
        >/dev/null 2>"$WORK/logs/peak-ref.log" || true
    r_peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/logs/peak-ref.log")
    note "peak over $n frames (headless): program $(or_na "$p_peak") kB, reference $(or_na "$r_peak") kB   load $(load)"
    row "peak resident, $n frames (kB)" "$(or_na "$p_peak")" "$(or_na "$r_peak")" "$(ratio "$p_peak" "$r_peak")" "<= 1"

    # F4 rebuilds under Xvfb, against the same process after its first second.
    # The first rebuilds warm the allocators up (full-screen sized buffers among them); growth
    # that goes on past a quarter of the rebuilds would be a leak.
    local first='' quarter='' after='' done_=0 k
    if [ "$prog_ok" = 1 ]; then
        xvfb_up 1024x768x24
        if prog_start_traced "$WORK/logs/rebuilds.log"; then
            sleep 1
            first=$(rss_kb "$QV_PID")
            for k in $(seq 1 "$rebuilds"); do
                press_f4 "$WORK/logs/rebuilds.log" "$TRACE_T0" >/dev/null || break
                done_=$k
                if [ "$k" = $((rebuilds / 4)) ]; then quarter=$(rss_kb "$QV_PID"); fi
            done
            sleep 1
            after=$(rss_kb "$QV_PID")
            prog_end
        else
            note "the program's window showed no frame"
            qv_stop
        fi
        xvfb_down
    fi
    note "after $done_ F4 rebuilds: $(or_na "$after") kB, after $((rebuilds / 4)): $(or_na "$quarter") kB, after the first second: $(or_na "$first") kB"
    row "resident after $done_ F4 rebuilds (kB)" "$(or_na "$after")" "$(or_na "$first") (1 s)" "$(ratio "$after" "$first")" "~ 1"
    row "resident after $done_ / after $((rebuilds / 4)) F4 rebuilds" "$(ratio "$after" "$quarter")" "-" "-" "~ 1"

    # The soak: program and reference side by side, headless, for $soak seconds.
    say "f. Memory over a ${soak} s soak (headless; program and reference side by side)"
    local p_pid='' r_pid p1='' r1='' p2='' r2='' pm='' rm='' half=$((soak / 2))
    if [ "$prog_ok" = 1 ]; then
        (cd "$WORK" && exec env SDL_VIDEODRIVER=offscreen "$PROG") >/dev/null 2>"$WORK/logs/soak-prog.log" &
        p_pid=$!
        running+=("$p_pid")
    fi
    (cd "$WORK" && exec env SDL_VIDEODRIVER=offscreen "$REF" --profile "$REF_PROFILE" --seconds $((soak + 60))) >"$WORK/logs/soak-ref.log" 2>&1 &
    r_pid=$!
    running+=("$r_pid")
    sleep 1
    [ -n "$p_pid" ] && p1=$(rss_kb "$p_pid")
    r1=$(rss_kb "$r_pid")
    sleep $((half - 1))
    [ -n "$p_pid" ] && pm=$(rss_kb "$p_pid")
    rm=$(rss_kb "$r_pid")
    sleep $((soak - half))
    [ -n "$p_pid" ] && p2=$(rss_kb "$p_pid")
    r2=$(rss_kb "$r_pid")
    [ -n "$p_pid" ] && end_now "$p_pid"
    end_now "$r_pid"
    printf '     %-10s %12s %12s %12s\n' "" "after 1 s" "after ${half} s" "after ${soak} s"
    printf '     %-10s %12s %12s %12s\n' program "$(or_na "$p1")" "$(or_na "$pm")" "$(or_na "$p2")"
    printf '     %-10s %12s %12s %12s\n' reference "$(or_na "$r1")" "$(or_na "$rm")" "$(or_na "$r2")"
    note "(kB resident)"
    row "resident after ${soak} s / after 1 s" "$(ratio "$p2" "$p1")" "$(ratio "$r2" "$r1")" "-" "~ 1"
}
