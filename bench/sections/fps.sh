# SPDX-License-Identifier: MIT
# a. Frame rates against bench/reference, paired runs A B A B: under Xvfb at 1280 x 1024 colorbit
# 16, 24 and 32 in a window and in full screen, and multisample 4; headless in the shipped
# settings.
# Each setting in its own folder with its own init.txt; the reference gets the same setting.
# The reference's profile is chosen first: its core and compatibility builds of the frame, paired
# in the shipped settings, and the faster one is the reference for every figure but those of the
# ES path: the program held to OpenGL ES 3.0 (QUORVANE_GL=es) against the reference on an ES 3.0
# context, in a window and in full screen.
# FPS_PROFILE and FPS_PROG_ENV: the reference's profile and the program's environment, for a
# section of another path than the chosen one.
FPS_PROFILE=
FPS_PROG_ENV=()
frames_for() { # MODE REF_ARGS... -> frames for about fps_seconds of the reference
    local mode=$1
    shift
    ref_run "$mode" "$WORK/logs/calibrate.log" --profile "${FPS_PROFILE:-$REF_PROFILE}" "$@" --seconds 1
    awk -v f="$(fps_of "$WORK/logs/calibrate.log")" -v s="$fps_seconds" 'BEGIN {n = int(f * s); print (n < 200 ? 200 : n)}'
}
choose_profile() {
    local n k c f cores=() compats=()
    REF_PROFILE=core
    n=$(frames_for xvfb)
    say "a. Reference profile, Xvfb window, colorbit 32: core and compatibility in turn ($pairs pairs, $n frames, load $(load))"
    for k in $(seq 1 "$pairs"); do
        ref_run xvfb "$WORK/logs/prof-core-$k.log" --profile core --frames "$n"
        ref_run xvfb "$WORK/logs/prof-compat-$k.log" --profile compat --frames "$n"
        c=$(fps_of "$WORK/logs/prof-core-$k.log")
        f=$(fps_of "$WORK/logs/prof-compat-$k.log")
        [ -n "$c" ] && cores+=("$c")
        [ -n "$f" ] && compats+=("$f")
        printf '   pair %d   core %9s fps   compatibility %9s fps   load %s\n' "$k" "$(or_na "$c")" "$(or_na "$f")" "$(load)"
    done
    c=$(printf '%s\n' "${cores[@]}" | grep . | median || true)
    f=$(printf '%s\n' "${compats[@]}" | grep . | median || true)
    if awk -v c="${c:-0}" -v f="${f:-0}" 'BEGIN {exit !(f > c)}'; then REF_PROFILE=compat; fi
    note "median: core $(or_na "$c") fps, compatibility $(or_na "$f") fps: the reference uses $REF_PROFILE"
    row "reference: core / compatibility fps" "$(or_na "$c")" "$(or_na "$f")" "$(ratio "$c" "$f")" "faster one used"
}
fps_section() { # MODE NAME DESCRIPTION INIT_LINES REF_ARGS...
    local mode=$1 name=$2 what=$3 init=$4 dir n k p r ratios=() progs=() refs=()
    shift 4
    dir=$(setting_dir "$name" "$init")
    n=$(frames_for "$mode" "$@")
    say "a. Frame rate, $mode, $what: $n frames a run, program and reference in turn ($pairs pairs)"
    for k in $(seq 1 "$pairs"); do
        p=
        if [ "$prog_ok" = 1 ]; then
            PROG_DIR=$dir prog_run "$mode" "$WORK/logs/fps-$name-$k.log" QUORVANE_BENCH_FRAMES="$n" \
                "${FPS_PROG_ENV[@]}"
            p=$(fps_of "$WORK/logs/fps-$name-$k.log")
        fi
        ref_run "$mode" "$WORK/logs/fps-$name-ref-$k.log" --profile "${FPS_PROFILE:-$REF_PROFILE}" "$@" --frames "$n"
        r=$(fps_of "$WORK/logs/fps-$name-ref-$k.log")
        ratios+=("$(ratio "$p" "$r")")
        [ -n "$p" ] && progs+=("$p")
        [ -n "$r" ] && refs+=("$r")
        printf '   pair %d   program %9s fps   reference %9s fps   ratio %s   load %s\n' "$k" "$(or_na "$p")" "$(or_na "$r")" "${ratios[-1]}" "$(load)"
    done
    local med pm rm
    med=$(printf '%s\n' "${ratios[@]}" | grep -v n/a | median || true)
    pm=$(printf '%s\n' "${progs[@]}" | grep . | median || true)
    rm=$(printf '%s\n' "${refs[@]}" | grep . | median || true)
    note "median ratio program/reference: $(or_na "$med")   target: 0.97 or better   load $(load)"
    # A reference whose window does not cover the display in full screen draws less than the program.
    note "reference's drawable: $(awk '$1 == "frames" && $7 == "drawable" {d = $8} END {print d}' "$WORK/logs/fps-$name-ref-1.log")"
    row "fps, $mode, $what (median of $pairs pairs)" "$(or_na "$pm")" "$(or_na "$rm")" "$(or_na "$med")" ">= 0.97"
}
bench_fps() {
    local window full bits
    window='fullscreen = n\nwidth = 800\nheight = 600\nmultisample = 0\n'
    full='fullscreen = y\nwidth = 800\nheight = 600\nmultisample = 0\n'
    xvfb_up 1280x1024x24
    [ "$REF_PROFILE" = auto ] && choose_profile
    for bits in 16 24 32; do
        fps_section xvfb "w$bits" "window, colorbit $bits" "${window}colorbit = $bits\n" --colorbit "$bits"
    done
    for bits in 16 24 32; do
        fps_section xvfb "f$bits" "full screen, colorbit $bits" "${full}colorbit = $bits\n" --colorbit "$bits" --fullscreen
    done
    fps_section xvfb ms4 "window, colorbit 32, multisample 4" \
        'fullscreen = n\nwidth = 800\nheight = 600\ncolorbit = 32\nmultisample = 4\n' --colorbit 32 --samples 4
    FPS_PROFILE=es FPS_PROG_ENV=(QUORVANE_GL=es)
    fps_section xvfb es-w32 "OpenGL ES 3.0, window, colorbit 32" "${window}colorbit = 32\n" --colorbit 32
    fps_section xvfb es-f32 "OpenGL ES 3.0, full screen, colorbit 32" "${full}colorbit = 32\n" \
        --colorbit 32 --fullscreen
    FPS_PROFILE= FPS_PROG_ENV=()
    xvfb_down
    fps_section headless h32 "window, colorbit 32" "${window}colorbit = 32\n" --colorbit 32
}
