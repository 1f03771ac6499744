// SPDX-License-Identifier: MIT
// The benchmark hook for bench/run, installed by BenchInstall() only when the environment asks
// for it (read once, at that call):
//   QUORVANE_BENCH_FRAMES=N  after N presented frames, post WM_CLOSE to the window (the normal
//                            shutdown follows) and print "frames N seconds S fps F" on stderr,
//                            S from the first to the last of those presents.
//   QUORVANE_BENCH_TRACE=1   print "bench phase NAME MS" for each named step and
//                            "bench present MS frame K gap G" for the first present and for the
//                            first one after a named step or on a new window; MS counts from
//                            QUORVANE_BENCH_T0 (seconds since the epoch, as bash's $EPOCHREALTIME)
//                            or else from the hook's first trace line, G from the previous present.
#pragma once

// Installs the hook into the platform's hooks when QUORVANE_BENCH_FRAMES or QUORVANE_BENCH_TRACE
// asks for it; the process entry calls this before WinMain.
void BenchInstall();
