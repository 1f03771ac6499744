// SPDX-License-Identifier: MIT
// The program's icon picture: a small rust-red planet lit from the upper left, with two darker
// bands and a pale polar cap, transparent outside its disc.
#include "win_internal.h"

#include <algorithm>
#include <cmath>

namespace {

struct PlanetColour {
    float r, g, b;
};

constexpr PlanetColour kRust = {193.0f, 68.0f, 14.0f};
constexpr PlanetColour kCap = {236.0f, 214.0f, 196.0f};
constexpr float kBandShade = 0.7f;
constexpr float kAmbient = 0.22f;

PlanetColour SurfaceAt(float latitude)
{
    if (latitude < -0.84f)
        return kCap;
    bool band = (latitude > -0.38f && latitude < -0.2f) || (latitude > 0.16f && latitude < 0.36f);
    float k = band ? kBandShade : 1.0f;
    return {kRust.r * k, kRust.g * k, kRust.b * k};
}

std::uint32_t Channel(float value)
{
    return static_cast<std::uint32_t>(std::min(255.0f, std::max(0.0f, value + 0.5f)));
}

} // namespace

std::vector<std::uint32_t> WinDrawPlanet(int size)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, 0);
    const float centre = size * 0.5f;
    const float radius = size * 0.5f - 0.5f;
    const float light[3] = {-0.5f, -0.6f, 0.62f};
    const float lightLength =
        std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - centre;
            float dy = y + 0.5f - centre;
            float distance = std::sqrt(dx * dx + dy * dy);
            float coverage = std::min(1.0f, std::max(0.0f, radius + 0.5f - distance));
            if (coverage <= 0.0f)
                continue;
            float u = dx / radius;
            float v = dy / radius;
            float z = std::sqrt(std::max(0.0f, 1.0f - u * u - v * v));
            float lit = (u * light[0] + v * light[1] + z * light[2]) / lightLength;
            float shade = kAmbient + (1.0f - kAmbient) * std::max(0.0f, lit);
            PlanetColour c = SurfaceAt(v);
            pixels[static_cast<std::size_t>(y) * size + x] =
                (Channel(coverage * 255.0f) << 24) | (Channel(c.r * shade) << 16) |
                (Channel(c.g * shade) << 8) | Channel(c.b * shade);
        }
    }
    return pixels;
}
