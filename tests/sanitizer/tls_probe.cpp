// SPDX-License-Identifier: MIT
// Places a dynamic thread-local block at a chosen offset into a page and ends, so that the leak
// check at exit scans it: with the runtime's broken header guess, a block 16 bytes past a page
// boundary makes the check fault. The heap is padded with blocks of the same size class until the
// next one lands there, so the fault shows without depending on luck.
//   tls_probe LIBRARY [OFFSET] [--leak]   --leak also loses one allocation, which must be reported
#include "tls_block.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {
constexpr std::uintptr_t kPage = 4096;
constexpr std::size_t kMaxPads = 1 << 16;
// Kept reachable to the end: a static array, since destructors run before the leak check.
void *g_pads[kMaxPads];
std::size_t g_padCount;
void *volatile g_lost;

std::uintptr_t PageOffset(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p) & (kPage - 1);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tls_probe LIBRARY [OFFSET] [--leak]\n");
        return 2;
    }
    std::uintptr_t offset = argc > 2 && argv[2][0] != '-' ? std::strtoul(argv[2], nullptr, 0) : 16;
    bool leak = std::strcmp(argv[argc - 1], "--leak") == 0;

    void *library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "tls_probe: %s\n", dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<char *(*)()>(dlsym(library, "TouchTlsBlock"));
    if (touch == nullptr) {
        std::fprintf(stderr, "tls_probe: %s has no TouchTlsBlock\n", argv[1]);
        return 2;
    }

    // Loaded first, so that what the loader allocates (its path among it) cannot fall between the
    // pads and the block; glibc allocates the block only when a thread first touches it.
    auto pad = [] {
        char *p = static_cast<char *>(std::malloc(kTlsBlockSize));
        g_pads[g_padCount++] = p;
        return p;
    };
    char *first = pad();
    char *last = pad();
    std::intptr_t stride = last - first;
    while (PageOffset(last + stride) != offset && g_padCount < kMaxPads)
        last = pad();

    char *block = touch();
    if (PageOffset(block) != offset) {
        // The probe proves nothing unless the block lands where it was aimed.
        std::fprintf(stderr, "tls_probe: block at page offset %lu, aimed at %lu\n",
                     static_cast<unsigned long>(PageOffset(block)),
                     static_cast<unsigned long>(offset));
        return 3;
    }
    if (leak) {
        g_lost = std::malloc(64);
        g_lost = nullptr;
    }
    std::printf("thread-local block at page offset %lu after %zu pads\n",
                static_cast<unsigned long>(offset), g_padCount);
    return 0;
}
