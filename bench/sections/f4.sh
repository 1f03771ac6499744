# SPDX-License-Identifier: MIT
# d. F4 under Xvfb: xdotool presses F4, and the trace gives the first frame presented after the key.
# Figures: key to that frame, and the gap between the last frame before and the first after.
f4_section() { # WM (none or openbox) COLORBIT
    local wm=$1 bits=$2 dir
    say "d. F4 under Xvfb (1024 x 768), window manager: $wm, colorbit $bits: key to the next presented frame, $f4_toggles presses (load $(load))"
    if [ "$prog_ok" = 0 ]; then
        note "no program"
        row "F4 to full screen, $wm, colorbit $bits (ms)" n/a n/a n/a "<= 100 ms"
        row "F4 back to window, $wm, colorbit $bits (ms)" n/a n/a n/a "<= 100 ms"
        return
    fi
    dir=$(setting_dir "f4-$bits" "fullscreen = n\\nwidth = 800\\nheight = 600\\ncolorbit = $bits\\n")
    xvfb_up 1024x768x24
    [ "$wm" = openbox ] && { x qv_wm_start "$WORK/openbox" || note "openbox did not start"; }
    local log=$WORK/logs/f4-$wm-$bits.log k key gap steps result to_full=() to_window=() gaps_full=() gaps_window=()
    if ! prog_start_traced "$log" "$dir"; then
        note "the program's window showed no frame"
        qv_stop
        qv_wm_stop
        xvfb_down
        return
    fi
    sleep 1
    for k in $(seq 1 "$f4_toggles"); do
        sleep 0.5
        if ! result=$(press_f4 "$log" "$TRACE_T0"); then
            note "press $k: no frame followed within 15 s (the trace needs the window/device phases)"
            break
        fi
        read -r key gap steps <<<"$result"
        if [ $((k % 2)) = 1 ]; then to_full+=("$key") gaps_full+=("$gap"); else to_window+=("$key") gaps_window+=("$gap"); fi
        printf '   press %2d  %-14s key to frame %7s ms   frame gap %7s ms   steps (ms after key): %s\n' "$k" \
            "$([ $((k % 2)) = 1 ] && echo "to full screen" || echo "to window")" "$key" "$gap" "${steps:-none traced}"
    done
    prog_end
    qv_wm_stop

    # For scale: the bare program's own exec to first frame on the same display.
    startup_trace xvfb ref
    local r_first m_full m_window
    r_first=$(phase_median "$WORK/logs/phases-xvfb-ref" first_present)
    xvfb_down
    m_full=$( ((${#to_full[@]})) && printf '%s\n' "${to_full[@]}" | median || true)
    m_window=$( ((${#to_window[@]})) && printf '%s\n' "${to_window[@]}" | median || true)
    note "median key to frame: to full screen $(or_na "$m_full") ms, back to window $(or_na "$m_window") ms   target: 100 ms   load $(load)"
    note "for scale: the bare program's exec to first frame under Xvfb, $(or_na "$r_first") ms"
    row "F4 to full screen, $wm, colorbit $bits (ms)" "$(or_na "$m_full")" "$(or_na "$r_first") (start)" "$(ratio "$m_full" "$r_first")" "<= 100 ms"
    row "F4 back to window, $wm, colorbit $bits (ms)" "$(or_na "$m_window")" "$(or_na "$r_first") (start)" "$(ratio "$m_window" "$r_first")" "<= 100 ms"
}
bench_f4() {
    local wm bits
    for wm in none openbox; do
        for bits in 16 32; do f4_section "$wm" "$bits"; done
    done
}
