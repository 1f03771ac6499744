// SPDX-License-Identifier: MIT
// libFuzzer's entry for the settings target.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzSettingsFile(data, size);
    return 0;
}
