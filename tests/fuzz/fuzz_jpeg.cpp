// SPDX-License-Identifier: MIT
// libFuzzer's entry for the jpeg target.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzJpegFile(data, size);
    return 0;
}
