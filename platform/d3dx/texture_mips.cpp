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
    for (int y = 0; y < target.height; ++y) {
        int y0 = 0, y1 = 0;
        DxSpan(y, source.height, target.height, &y0, &y1);
        for (int x = 0; x < target.width; ++x) {
            int x0 = 0, x1 = 0;
            DxSpan(x, source.width, target.width, &x0, &x1);
            const unsigned count = static_cast<unsigned>((x1 - x0 + 1) * (y1 - y0 + 1));
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int sy = y0; sy <= y1; ++sy) {
                    for (int sx = x0; sx <= x1; ++sx)
                        sum +=
                            source.rgb[(static_cast<std::size_t>(sy) * source.width + sx) * 3 + c];
                }
                target.rgb[(static_cast<std::size_t>(y) * target.width + x) * 3 + c] =
                    static_cast<std::uint8_t>((sum + count / 2) / count);
            }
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
