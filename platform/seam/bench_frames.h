// Measurement hooks for bench/run, inert unless the environment asks for them (read once):
//   QUORVANE_BENCH_FRAMES=N  after N presented frames, post WM_CLOSE to the window (the normal
//                            shutdown follows) and print "frames N seconds S fps F" on stderr,
//                            S from the first to the last of those presents.
//   QUORVANE_BENCH_TRACE=1   print "bench phase NAME MS" for each named step and
//                            "bench present MS frame K gap G" for the first present and for the
//                            first one after a named step or on a new window; MS counts from
//                            QUORVANE_BENCH_T0 (seconds since the epoch, as bash's $EPOCHREALTIME)
//                            or else from the first hook call, G from the previous present.
#pragma once

#include "win32.h"

// The device calls this after each Present that showed a frame in window.
void BenchNotePresent(HWND window);

// Marks the end of a named start-up step ("device", "font", "texture" ...).
void BenchPhase(const char *name);
