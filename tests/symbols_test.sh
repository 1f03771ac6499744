#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The built libraries held to platform/layers.txt, as the linker sees them. BUILT, which the
# build writes, names each row built and its files (archives or objects). Fails, naming the
# layers, when a row's files
#   - call a system library's function (nm -u) that the row does not link;
#   - hold the name of such a function as a string: what code hands to dlsym (or SDL's loader)
#     to bind it at run time, as the desktop host reaches Xlib;
#   - call a function that another row defines, where the row does not use that row's layer (a row
#     of its own layer counts where every build of the row has it: the host's rows may call what
#     both hosts share, not the other way round); new and delete, which the C++ runtime lets a
#     program replace, are the runtime's whichever row replaces them.
# A row of the table built for no host, or the table broken, fails before any file is read.
# NM names the nm to read them with (emnm for the web build's wasm archives).
#   tests/symbols_test.sh TABLE BUILT
set -u
export LC_ALL=C
table=$1
built=$2
nm=${NM:-nm}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The table as its one reader checks and writes it.
bash "$(dirname "$0")/../scripts/layers" "$table" >"$work/table" || exit 1
demangle() { if command -v c++filt >/dev/null 2>&1; then c++filt; else cat; fi; }
# The strings of the files' loaded data, where a name to bind is kept, and not of their debug
# information, whose bytes can spell a name by chance. strings -d tells the two apart only in an
# object file, so an archive's members are read one by one.
data_strings() {
    local file members
    for file in "$@"; do
        case $file in
        *.a)
            members=$(mktemp -d -p "$work")
            (cd "$members" && ar x "$file") && strings -d "$members"/*
            rm -rf "$members"
            ;;
        *) strings -d "$file" ;;
        esac
    done
}

# Each built row's symbols: what its files leave undefined, what they define (strongly: code,
# data, read-only data) and the strings they hold.
failures=0
: >"$work/defined"
while IFS=$'\t' read -r -a row; do
    folder=${row[0]}
    files=("${row[@]:1}")
    key=${folder//\//_}
    if ! "$nm" -u "${files[@]}" >"$work/$key.u" 2>"$work/$key.err" ||
        ! "$nm" --defined-only "${files[@]}" >"$work/$key.d" 2>>"$work/$key.err"; then
        echo "$nm cannot read the files of $folder: $(head -3 "$work/$key.err")"
        failures=$((failures + 1))
        continue
    fi
    awk 'NF >= 2 && $(NF - 1) == "U" { print $NF }' "$work/$key.u" | sort -u >"$work/$key.undefined"
    awk -v folder="$folder" 'NF == 3 && $2 ~ /^[TDRBGS]$/ { print $3 "\t" folder }' "$work/$key.d" \
        >>"$work/defined"
    data_strings "${files[@]}" | sort -u >"$work/$key.strings"
    echo "$folder" >>"$work/rows"
done <"$built"
[ -f "$work/rows" ] || {
    echo "$built names no row"
    exit 1
}

report=$(awk -F'\t' -v table="$table" -v work="$work" '
function alternatives(list) { gsub(/,/, "|", list); return list }
function readtable(   text, f, i, k, parts) {
    while ((getline text < (work "/table")) > 0) {
        split(text, f, "\t")
        if (f[1] == "row") {
            layer[f[2]] = f[3]
            name[f[2]] = f[10]
            if (f[7] != "-") { k = split(f[7], parts, ","); for (i = 1; i <= k; i++) uses[f[2], parts[i]] = 1 }
            k = split(f[8], parts, ",")
            for (i = 1; i <= k; i++) {
                links[f[2], parts[i]] = 1
                if (parts[i] != "runtime") given[parts[i]] = given[parts[i]] (given[parts[i]] == "" ? "" : ", ") name[f[2]]
            }
        } else if (f[1] == "shares") {
            shares[f[2], f[3]] = 1
        } else if (f[1] == "library") {
            libs++
            library[libs] = f[2]
            calls[f[2]] = f[4] == "-" ? "" : "^(" f[4] ")"
            names[f[2]] = f[5] == "-" ? "" : "^(" f[5] ")$"
        }
    }
    close(work "/table")
}
# A few of the names, for the message.
function some(list, n,   parts, k, i, out) {
    k = split(list, parts, " ")
    for (i = 1; i <= k && i <= n; i++) out = out " " parts[i]
    return out (k > n ? " ..." : "")
}
function holders(lib) {
    return given[lib] == "" ? "no row" : given[lib] " alone"
}
BEGIN {
    readtable()
    while ((getline text < (work "/defined")) > 0) {
        split(text, f, "\t")
        definer[f[1]] = definer[f[1]] "\t" f[2]
    }
    while ((getline folder < (work "/rows")) > 0) {
        if (!(folder in layer)) { printf "%s is built but is no row of %s\n", folder, table; continue }
        key = folder; gsub(/\//, "_", key)
        delete calledlib; delete boundlib; delete calledrow
        while ((getline symbol < (work "/" key ".undefined")) > 0) {
            # A call of a library the row links stays one where a row stands in for the function
            # (dlclose in the sanitizer build).
            linked = 0
            for (l = 1; l <= libs; l++) {
                lib = library[l]
                if (calls[lib] == "" || symbol !~ calls[lib]) continue
                if ((folder, lib) in links) linked = 1
                else calledlib[lib] = calledlib[lib] " " symbol
            }
            # The allocation functions belong to the C++ runtime, which lets a program replace
            # them (the entry of the page replaces the nothrow ones): calling them calls no row.
            if (linked || !(symbol in definer) || symbol ~ /^_Z(nw|na|dl|da)/) continue
            n = split(substr(definer[symbol], 2), owners, "\t")
            allowed = 0
            for (i = 1; i <= n; i++)
                if (owners[i] == folder || (folder, layer[owners[i]]) in uses || (folder, owners[i]) in shares)
                    allowed = 1
            if (!allowed) calledrow[owners[1]] = calledrow[owners[1]] " " symbol
        }
        while ((getline text < (work "/" key ".strings")) > 0)
            for (l = 1; l <= libs; l++) {
                lib = library[l]
                if (!((folder, lib) in links) && names[lib] != "" && text ~ names[lib])
                    boundlib[lib] = boundlib[lib] " " text
            }
        for (lib in calledlib)
            printf "%s calls %s, which %s gives to %s:%s\n", name[folder], lib, table, holders(lib), some(calledlib[lib], 4)
        for (lib in boundlib)
            printf "%s binds %s by name, which %s gives to %s:%s\n", name[folder], lib, table, holders(lib), some(boundlib[lib], 4)
        for (owner in calledrow)
            if (layer[owner] == layer[folder])
                printf "%s calls %s, a row of its own layer that not every build of it has:%s\n", name[folder], name[owner], some(calledrow[owner], 3)
            else
                printf "%s calls %s, which its uses in %s do not have:%s\n", name[folder], name[owner], table, some(calledrow[owner], 3)
    }
}')
if [ -n "$report" ]; then
    demangle <<<"$report"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "each library calls only what its row in $table lets it"
[ "$failures" -eq 0 ]
