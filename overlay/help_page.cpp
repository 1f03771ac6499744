// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "app/texts.h"
#include "app/window_proc.h"

namespace {

// Where each row of the help page's texts (app/texts.h) starts, in character cells.
struct HelpCell {
    std::int32_t row;
    std::int32_t column;
};

const HelpCell kHelpCells[kHelpRowCount] = {
    {3, 21},  {4, 13},  {6, 15},  {7, 20},  {8, 20},  {9, 20},
    {10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}, {15, 20},
};

} // namespace

void Scene::DrawOverlay()
{
    m_font->PrintAt(0, 0, m_rateText);
    if (!g_keys[kKeyH])
        return;
    const LanguageTexts &texts = Texts();
    for (int i = 0; i < kHelpRowCount; ++i)
        m_font->PrintAt(kHelpCells[i].column, kHelpCells[i].row, texts.help[i]);
}
