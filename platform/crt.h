// The C runtime calls Quorvane takes from the Windows C library and Linux lacks.
//
// Supports: _strlwr (ASCII A-Z only, in place) and _gcvt (significant-digit formatting with the
// Windows text rule: fixed notation for exponents -1..digits-1, otherwise d.ddde+XXX, trailing
// zeros after the point dropped, the point kept).
// Does NOT support: locales, wide strings.
#pragma once

#include <cstddef>

char *_strlwr(char *text);

// Writes value with `digits` significant digits into buffer (which must hold digits + 9 chars) and
// returns buffer.
char *_gcvt(double value, int digits, char *buffer);
