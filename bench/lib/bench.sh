# SPDX-License-Identifier: MIT
# What bench/run's sections share: the displays their runs see, runs of the program and the
# reference to their end, the program started to be driven (through scripts/lib/run.sh), F4 timed
# to the next presented frame, the figures' arithmetic and the closing table.
# Sourced by bench/run, which sets PROG, REF, WORK and the sections' options.

xvfb_up() { # GEOMETRY
    qv_xvfb_stop
    qv_xvfb_start "$1"
    XVFB_DISPLAY=$DISPLAY
    unset DISPLAY
}
xvfb_down() {
    qv_xvfb_stop
    XVFB_DISPLAY=
}
# MODE_ENV: how a run sees its display, xvfb or headless.
mode_env() {
    case $1 in
    headless) MODE_ENV=(env SDL_VIDEODRIVER=offscreen) ;;
    xvfb) MODE_ENV=(env DISPLAY="$XVFB_DISPLAY") ;;
    esac
}
# x COMMAND...: a command, or a function of the run library, on the Xvfb display.
x() { DISPLAY=$XVFB_DISPLAY "$@"; }

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
note() { printf '   %s\n' "$*"; }
median() {
    sort -g | awk '{a[NR] = $1} END {if (NR % 2) print a[(NR + 1) / 2]; else if (NR) print (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "" || b == "" || a == "n/a" || b == "n/a" || b == 0) print "n/a"; else printf "%.3f", a / b}'; }
ms_since() { awk -v now="$EPOCHREALTIME" -v t0="$1" 'BEGIN {printf "%.3f", (now - t0) * 1000}'; }
fps_of() { awk '$1 == "frames" && $5 == "fps" {f = $6} END {print f}' "$@"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }
load() { cut -d' ' -f1 /proc/loadavg; }
or_na() { if [ -n "${1:-}" ]; then echo "$1"; else echo n/a; fi; }

# The closing table: what | program | reference | program/reference | target.
rows=()
row() { rows+=("$(printf '%s|%s|%s|%s|%s' "$@")"); }
table() {
    {
        echo "what|program|reference|program/reference|target"
        printf '%s\n' "${rows[@]}"
    } | awk -F'|' '{for (i = 1; i <= NF; ++i) {cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i)} n = NR}
        END {for (r = 1; r <= n; ++r) {line = ""; for (i = 1; i <= 5; ++i) line = line sprintf("%-" w[i] + 2 "s", cell[r, i]); print "   " line}}'
}

# setting_dir NAME INIT_LINES: a folder of its own for a setting, its data/init.txt the lines
# given (printf %b: "\n" ends a line), its texture the scratch folder's; prints the folder.
setting_dir() {
    local dir=$WORK/set-$1
    mkdir -p "$dir/data"
    ln -sf "$WORK/data/mars.JPG" "$dir/data/mars.JPG"
    printf '%b' "$2" >"$dir/data/init.txt"
    echo "$dir"
}

# prog_run MODE LOG [VAR=VALUE...]: runs the program to its end in the scratch folder (or in
# PROG_DIR, a setting's own).
prog_run() {
    local mode=$1 log=$2
    shift 2
    mode_env "$mode"
    (cd "${PROG_DIR:-$WORK}" && exec timeout "${RUN_TIMEOUT:-300}" "${MODE_ENV[@]}" "$@" "$PROG") >/dev/null 2>"$log" || true
}
# ref_run MODE LOG ARGS...: the same for the reference.
ref_run() {
    local mode=$1 log=$2
    shift 2
    mode_env "$mode"
    (cd "$WORK" && exec timeout 300 "${MODE_ENV[@]}" "$REF" "$@") >"$log" 2>&1 || true
}

# prog_start_traced LOG [DIR]: starts the program under Xvfb in DIR (the scratch folder unless
# told) with its settings there and the trace on, and waits for its first frame; sets TRACE_T0.
# Fails when no window shows a frame.
prog_start_traced() {
    TRACE_T0=$EPOCHREALTIME
    QV_WORK=${2:-$WORK}
    QV_LOG=$1
    QV_AS=(env DISPLAY="$XVFB_DISPLAY" QUORVANE_BENCH_TRACE=1 QUORVANE_BENCH_T0="$TRACE_T0")
    qv_start --as-is >/dev/null
    x qv_window >/dev/null
}
# prog_end: Escape held until the program has ended, or SIGTERM (SDL turns it into a close) and
# SIGKILL when it does not.
prog_end() {
    x qv_quit || qv_stop
}
# end_now PID: ends a run started in the background here (the memory soak's pair) at once.
end_now() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
# focus_window: gives the program's window the keyboard (without a window manager keys go to the
# focused window).
focus_window() {
    local id
    id=$(x qv_find_window)
    [ -n "$id" ] && x qv_focus "$id"
}
# The first "bench present" line in LOG later than MS, as "MS GAP", within SECONDS.
present_after() { # LOG MS SECONDS
    local deadline=$((SECONDS + $3)) line
    while [ $SECONDS -lt $deadline ]; do
        line=$(awk -v after="$2" '$1 == "bench" && $2 == "present" && $3 > after {print $3, $7; exit}' "$1")
        [ -n "$line" ] && echo "$line" && return 0
        sleep 0.02
    done
    return 1
}
# Presses F4 (150 ms) and waits for the next presented frame; prints "KEY_TO_PRESENT_MS GAP_MS"
# and the named steps in between.
press_f4() { # LOG T0
    local key result
    x qv_keys down F4
    key=$(ms_since "$2")
    sleep 0.15
    x qv_keys up F4
    result=$(present_after "$1" "$key" 15) || return 1
    # Then the named steps in between, in ms after the key.
    awk -v key="$key" -v present="${result%% *}" -v gap="${result##* }" '
        $1 == "bench" && $2 == "phase" && $NF > key && $NF < present {
            name = $3; for (i = 4; i < NF; ++i) name = name " " $i
            steps = steps sprintf("  %s +%.0f", name, $NF - key)
        }
        END {printf "%.1f %.1f%s\n", present - key, gap, steps}' "$1"
    focus_window || true
}

# startup_trace MODE WHO(prog|ref): "RUN NAME MS" per run into $WORK/logs/phases-MODE-WHO, the
# trace's phases counted from just before exec (QUORVANE_BENCH_T0).
startup_trace() {
    local mode=$1 who=$2 k out=$WORK/logs/phases-$1-$2
    : >"$out"
    mode_env "$mode"
    # Run 0 warms the caches, as hyperfine's warm-up does, and is not counted.
    for k in $(seq 0 "$startup_runs"); do
        if [ "$who" = prog ]; then
            (cd "$WORK" && exec timeout 60 "${MODE_ENV[@]}" QUORVANE_BENCH_FRAMES=1 QUORVANE_BENCH_TRACE=1 \
                QUORVANE_BENCH_T0="$EPOCHREALTIME" "$PROG") >/dev/null 2>"$WORK/logs/trace.log" || true
        else
            (cd "$WORK" && exec timeout 60 "${MODE_ENV[@]}" QUORVANE_BENCH_TRACE=1 \
                QUORVANE_BENCH_T0="$EPOCHREALTIME" "$REF" --profile "$REF_PROFILE" --frames 1) >/dev/null 2>"$WORK/logs/trace.log" || true
        fi
        awk -v run="$k" '$1 == "bench" && $2 == "present" {print run, "first_present", $3; exit}
            $1 == "bench" && $2 == "phase" {name = $3; for (i = 4; i < NF; ++i) name = name "_" $i; if (!(name in seen)) print run, name, $NF; seen[name] = 1}' \
            "$WORK/logs/trace.log" | { [ "$k" = 0 ] && cat >/dev/null || cat >>"$out"; }
    done
}
phase_median() { awk -v name="$2" '$2 == name {print $3}' "$1" | median; }
