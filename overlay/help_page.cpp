// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "app/settings.h"
#include "app/window_proc.h"

namespace {

struct HelpRow {
    std::int32_t row;
    std::int32_t column;
    const char *english;
    const char *slovak;
};

const HelpRow kHelpRows[] = {
    {3, 21, "Program: Tarvellion", "Program: Tarvellion"},
    {4, 13, "Programmer: Quorvane developers", "Naprogramoval: Quorvane developers"},
    {6, 15, "Controls:", "Pouzivane klavesy:"},
    {7, 20, "L - switch off lighting", "L - vypne osvetlenie"},
    {8, 20, "T - switch off texturing", "T - vypne texturovanie"},
    {9, 20, "P - wire frame", "P - zmeni vypnovaci mod"},
    {10, 20, "F12 - take screenshot", "F12 - ulozi obrazovku do subora"},
    {11, 20, "H - help", "H - help"},
    {12, 20, "mouse, button on mouse - moving", "mys, tlacitka na mysi - pohyb"},
    {13, 20, "arrow, Page Up,Page Down - moving", "sipky, Page Up,Page Down - pohyb"},
    {14, 20, "shift - slow moving", "shift - pomaly alebo rychli pohyb"},
    {15, 20, "R - reset camera", "R - reset kamery"},
};

} // namespace

void Scene::DrawOverlay()
{
    m_font->PrintAt(0, 0, m_rateText);
    if (!g_keys[kKeyH])
        return;
    bool english = g_settings.english != 0;
    for (const HelpRow &line : kHelpRows)
        m_font->PrintAt(line.column, line.row, english ? line.english : line.slovak);
}
