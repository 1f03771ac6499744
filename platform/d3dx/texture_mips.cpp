// SPDX-License-Identifier: MIT
#include "texture_mips.h"

#include <algorithm>

namespace {

// The source pixels [first, last] that destination pixel i of a halved axis covers.
void DxSpan(int i, int sourceSize, int targetSize, int *first, int *last)
{
    *first = std::min(2 * i, sourceSize - 1);
    *last = std::min(2 * i + 1, sourceSize - 1);
    if (i == targetSize - 1 && sourceSize > 1 && sourceSize % 2 == 1)
        *last = sourceSize - 1;
}

GlTextureLevel DxHalve(const GlTextureLevel &source)
{
    GlTextureLevel target;
    target.width = std::max(1, source.width / 2);
    target.height = std::max(1, source.height / 2);
    target.rgb.resize(static_cast<std::size_t>(target.width) * target.height * 3);
    // The columns each target pixel covers, worked out once a level: the loops below then only
    // add bytes, which is what a once-run texture load in the page's wasm can afford.
    std::vector<int> first(static_cast<std::size_t>(target.width));
    std::vector<int> last(first.size());
    for (int x = 0; x < target.width; ++x)
        DxSpan(x, source.width, target.width, &first[x], &last[x]);
    const std::size_t stride = static_cast<std::size_t>(source.width) * 3;
    std::uint8_t *out = target.rgb.data();
    for (int y = 0; y < target.height; ++y) {
        int y0 = 0, y1 = 0;
        DxSpan(y, source.height, target.height, &y0, &y1);
        const int rows = y1 - y0 + 1;
        const std::uint8_t *top = source.rgb.data() + static_cast<std::size_t>(y0) * stride;
        for (int x = 0; x < target.width; ++x) {
            const int bytes = (last[x] - first[x] + 1) * 3;
            const unsigned count = static_cast<unsigned>(rows * bytes / 3);
            unsigned sum[3] = {0, 0, 0};
            const std::uint8_t *row = top + static_cast<std::size_t>(first[x]) * 3;
            for (int r = 0; r < rows; ++r, row += stride) {
                for (int i = 0; i < bytes; i += 3) {
                    sum[0] += row[i];
                    sum[1] += row[i + 1];
                    sum[2] += row[i + 2];
                }
            }
            for (unsigned channel : sum)
                *out++ = static_cast<std::uint8_t>((channel + count / 2) / count);
        }
    }
    return target;
}

} // namespace

int DxFullMipCount(int width, int height)
{
    int count = 1;
    for (int size = std::max(width, height); size > 1; size /= 2)
        ++count;
    return count;
}

void DxBuildMipChain(std::vector<GlTextureLevel> *levels, int count)
{
    while (static_cast<int>(levels->size()) < count)
        levels->push_back(DxHalve(levels->back()));
}
