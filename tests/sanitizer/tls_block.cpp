// SPDX-License-Identifier: MIT
// A library with a thread-local block of its own, which glibc allocates with malloc on first use
// in a thread, as it does for LLVM's inside Mesa.
#include "tls_block.h"

namespace {
thread_local char g_block[kTlsBlockSize];
}

extern "C" char *TouchTlsBlock()
{
    g_block[0] = 1;
    return g_block;
}
