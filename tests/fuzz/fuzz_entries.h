// SPDX-License-Identifier: MIT
// Entry points that take one input from outside, as a fuzzer or the corpus replay hands it over,
// run it through the program's own code and check what must hold for every input. A broken rule
// prints what broke and ends the process with abort(), which both the fuzzer and the replay report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using FuzzEntry = void (*)(const std::uint8_t *data, std::size_t size);

// The bytes of data/init.txt, read by LoadSettings in a scratch working directory of its own.
void FuzzSettingsFile(const std::uint8_t *data, std::size_t size);

// The bytes of a JPEG file, decoded as the texture loader decodes data/mars.JPG, with the whole
// mip chain built from it.
void FuzzJpegFile(const std::uint8_t *data, std::size_t size);

// A screenshot's width and height (4 bytes each, little-endian), then one byte for the surface's
// pitch and the surface's pixel bytes, repeated as needed: the BMP layout, headers and rows.
void FuzzBmpLayout(const std::uint8_t *data, std::size_t size);

// The entry of a target name (settings, jpeg, bmp), or null.
FuzzEntry FuzzFindEntry(const std::string &target);
