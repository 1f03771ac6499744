# SPDX-License-Identifier: MIT
# Self cost (the first event, Ir) per object and function of one callgrind output file.
# Prints "COST<TAB>OBJECT<TAB>FUNCTION" lines and one "COST<TAB>*<TAB>TOTAL" line.
# The cost line after a calls= line is the callee's inclusive cost and belongs to no one here.
function name(text, table,    id, rest) {
    if (text !~ /^\(/)
        return text
    id = text
    sub(/\).*/, "", id)
    rest = text
    sub(/^\([0-9]+\) ?/, "", rest)
    if (rest != "")
        table[id] = rest
    return table[id]
}
/^ob=/ { object = name(substr($0, 4), objects); next }
/^cob=/ { name(substr($0, 5), objects); next }
/^fn=/ { function_ = name(substr($0, 4), functions); owner = object; next }
/^cfn=/ { name(substr($0, 5), functions); next }
/^calls=/ { skip = 1; next }
/^[0-9+*-]/ {
    if (skip) { skip = 0; next }
    self[owner "\t" function_] += $2
    total += $2
    next
}
END {
    for (key in self)
        printf "%d\t%s\n", self[key], key
    printf "%d\t*\tTOTAL\n", total
}
