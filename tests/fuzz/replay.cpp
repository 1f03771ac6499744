// SPDX-License-Identifier: MIT
// Runs every file of the given folders (or the given files) through one fuzz target's entry, as
// the fuzzer ran them: the seed corpus and the reproducers of faults found, in the normal builds.
//   quorvane_fuzz_replay TARGET PATH...
#include "fuzz_entries.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const FuzzEntry entry = argc >= 3 ? FuzzFindEntry(argv[1]) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "usage: %s settings|jpeg|bmp PATH...\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        if (std::filesystem::is_directory(argv[i], error)) {
            for (const auto &item : std::filesystem::directory_iterator(argv[i]))
                if (item.is_regular_file())
                    inputs.push_back(item.path());
        } else if (std::filesystem::is_regular_file(argv[i], error)) {
            inputs.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "%s: no such file or folder: %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no inputs in the paths given\n", argv[0]);
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    // Read first: the settings target works in a scratch directory of its own.
    std::vector<std::vector<std::uint8_t>> contents;
    for (const auto &path : inputs) {
        std::ifstream file(path, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>());
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::fprintf(stderr, "%s\n", inputs[i].c_str());
        entry(contents[i].data(), contents[i].size());
    }
    std::printf("%s: %zu inputs replayed\n", argv[1], inputs.size());
    return 0;
}
