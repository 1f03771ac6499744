// SPDX-License-Identifier: MIT
// The C runtime calls Quorvane takes from the Windows C library and Linux lacks.
//
// Supports: _strlwr (ASCII A-Z only, in place), _gcvt (significant-digit formatting with the
// Windows text rule: fixed notation for exponents -1..digits-1, otherwise d.ddde+XXX, trailing
// zeros after the point dropped, the point kept) and fopen_s (a stream on a plain file only).
// Does NOT support: locales, wide strings, fopen_s's ccs= encodings and Windows' sharing modes.
#pragma once

#include <cstddef>
#include <cstdio>

typedef int errno_t;

char *_strlwr(char *text);

// Writes value with `digits` significant digits into buffer (which must hold digits + 9 chars) and
// returns buffer.
char *_gcvt(double value, int digits, char *buffer);

// Opens a stream on name as fopen would with mode (r, w or a, then any of +, b, t, and x after w)
// and returns 0 with *file set, or an errno value with *file null. A path that names anything but
// a plain file (a directory, which Windows refuses with EACCES too, a FIFO, a socket, a device)
// fails with EACCES at once, and standard error says what it names: nothing then waits for a
// writer that never comes or reads without end.
errno_t fopen_s(std::FILE **file, const char *name, const char *mode);
