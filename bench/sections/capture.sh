# SPDX-License-Identifier: MIT
# e. Capture under Xvfb at 1280 x 1024: F12 held for a few seconds writes one screenshot a frame; the rate is
# taken from the files' own times. Two references write as many files of the same size: plain
# write() calls of a ready buffer (the disk's pace), and the bare reference doing the program's
# work on one thread (its frame, and each frame the frame before into a new BMP). A new file's
# pages cost several times more on a machine whose memory went idle than right after other files
# were deleted, so the three run in turn, round after round, each after the last one's files went.
capture_rounds=3
capture_section() {
    say "e. Screenshots while F12 is held (Xvfb 1280 x 1024, window, ${capture_hold} s, $capture_rounds rounds)"
    local dir=$WORK/capture bare=$WORK/capture-bare count size k p b r
    local progs=() bares=() plains=() p_rate b_rate r_rate
    mkdir -p "$dir/data" "$WORK/capture-ref" "$bare"
    cp "$WORK/data/"* "$dir/data/"
    for k in $(seq 1 "$capture_rounds"); do
        count=0 p= b= r=
        size=$((54 + 1280 * 1024 * 3))
        if [ "$prog_ok" = 1 ]; then
            xvfb_up 1280x1024x24
            if prog_start_traced "$WORK/logs/capture-$k.log" "$dir"; then
                sleep 1
                x qv_hold "$capture_hold" F12
                prog_end
            else
                note "the program's window showed no frame"
                qv_stop
            fi
            xvfb_down
            count=$(find "$dir" -maxdepth 1 -name 'screen*.bmp' | wc -l)
        fi
        if [ "$count" -ge 2 ]; then
            size=$(stat -c %s "$dir/screen000.bmp")
            p=$(stat -c %.9Y "$dir"/screen*.bmp | sort -g | awk 'NR == 1 {a = $1} {b = $1} END {if (b > a) printf "%.1f", (NR - 1) / (b - a)}')
        else
            # No captures to match: the references write what 1280 x 1024 24-bit BMPs would be.
            note "round $k: the program wrote $count screenshots: no rate"
            count=60
        fi
        rm -f "$dir"/screen*.bmp
        xvfb_up 1280x1024x24
        ref_run xvfb "$WORK/logs/capture-bare-$k.log" --profile "$REF_PROFILE" --colorbit 32 --capture "$bare" --frames "$((count + 1))"
        xvfb_down
        b=$(fps_of "$WORK/logs/capture-bare-$k.log")
        rm -f "$bare"/screen*.bmp
        "$WREF" --files "$count" --bytes "$size" --dir "$WORK/capture-ref" >"$WORK/logs/write-ref-$k.log"
        r=$(awk '{printf "%.1f", $8}' "$WORK/logs/write-ref-$k.log")
        [ -n "$p" ] && progs+=("$p")
        [ -n "$b" ] && bares+=("$b")
        [ -n "$r" ] && plains+=("$r")
        printf '   round %d   %s files of %s bytes   program %s captures/s   bare capture %s   plain writes %s files/s   load %s\n' \
            "$k" "$count" "$size" "$(or_na "$p")" "$(or_na "$b")" "$(or_na "$r")" "$(load)"
    done
    p_rate=$( ((${#progs[@]})) && printf '%s\n' "${progs[@]}" | median || true)
    b_rate=$( ((${#bares[@]})) && printf '%s\n' "${bares[@]}" | median || true)
    r_rate=$( ((${#plains[@]})) && printf '%s\n' "${plains[@]}" | median || true)
    note "medians: program $(or_na "$p_rate") captures/s (= its frame rate while F12 is held), bare one-thread capture $(or_na "$b_rate"), plain writes $(or_na "$r_rate") files/s"
    row "captures per second at 1280x1024, against plain writes" "$(or_na "$p_rate")" "$(or_na "$r_rate")" "$(ratio "$p_rate" "$r_rate")" ">= 0.8"
    row "captures per second, against a bare one-thread capture" "$(or_na "$p_rate")" "$(or_na "$b_rate")" "$(ratio "$p_rate" "$b_rate")" ">= 0.8"
    row "fps while F12 is held" "$(or_na "$p_rate")" "-" "-" "-"
}
