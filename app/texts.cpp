// SPDX-License-Identifier: MIT
#include "app/texts.h"

#include "app/settings.h"

const LanguageTexts kLanguages[2] = {
    // English
    {
        {"Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", MB_ICONQUESTION},
        {
            {"Couldn't initialize Direct3D\nMake sure you have DirectX 8.1 or later installed.",
             "Error", MB_ICONERROR},
            {"Failed To Register The Window Class.", "ERROR", MB_ICONERROR},
            {"Window Creation Error.", "ERROR", MB_ICONEXCLAMATION},
            {"Error in GetAdapterDisplayMode.", "ERROR", MB_ICONEXCLAMATION},
            {"Couldn't create Direct3D device interface.", "Error", MB_ICONERROR},
            {"Couldn't initialize scene.", "ERROR", MB_ICONEXCLAMATION},
            {"Error: hWnd.", "ERROR", MB_ICONINFORMATION},
            {"Couldn't unregister window class", "ERROR", MB_ICONINFORMATION},
            {"Textura Nenajdena", "Error", 0},
        },
        {
            "Program: Tarvellion",
            "Programmer: Quorvane developers",
            "Controls:",
            "L - switch off lighting",
            "T - switch off texturing",
            "P - wire frame",
            "F12 - take screenshot",
            "H - help",
            "mouse, button on mouse - moving",
            "arrow, Page Up,Page Down - moving",
            "shift - slow moving",
            "R - reset camera",
        },
        {"OK", "Cancel", "Yes", "No"},
    },
    // Slovak
    {
        {"Cela obrazovka?", "Nastavenie obrazovky (pocas behu pomocou F4)", MB_ICONQUESTION},
        {
            {"Nemozem inicializovat DX8.1\nPravdepodobne DX8.1 nie je spravne nainstalovany",
             "Error", MB_ICONERROR},
            {"Chyba pri registracii triedy okna.", "ERROR", MB_ICONERROR},
            {"Chyba pri tvorbe okna.", "ERROR", MB_ICONEXCLAMATION},
            {"Error in GetAdapterDisplayMode.", "ERROR", MB_ICONEXCLAMATION},
            {"Nemozem vytvorit rozhranie pre kreslenie.\r\nPravdepodobne zariadenie nepodporuje "
             "pozadovane rozlisenie a rezim.\r\nCreat IDirect3DDevice8 fail.",
             "ERROR", MB_ICONEXCLAMATION},
            {"Chyba pri vytvarani sceny.", "ERROR", MB_ICONEXCLAMATION},
            {"Chyba: hWnd.", "ERROR", MB_ICONINFORMATION},
            {"Nejde odregistrovat okno.", "ERROR", MB_ICONINFORMATION},
            {"Textura Nenajdena", "Error", 0},
        },
        {
            "Program: Tarvellion",
            "Naprogramoval: Quorvane developers",
            "Pouzivane klavesy:",
            "L - vypne osvetlenie",
            "T - vypne texturovanie",
            "P - zmeni vypnovaci mod",
            "F12 - ulozi obrazovku do subora",
            "H - help",
            "mys, tlacitka na mysi - pohyb",
            "sipky, Page Up,Page Down - pohyb",
            "shift - pomaly alebo rychli pohyb",
            "R - reset kamery",
        },
        {"OK", "Cancel", "Yes", "No"},
    },
};

const LanguageTexts *g_languages = kLanguages;

const LanguageTexts &TextsOf(int row)
{
    return g_languages[row];
}

const LanguageTexts &Texts()
{
    return TextsOf(g_settings.english ? kEnglishRow : kSlovakRow);
}

int ShowMessageBox(HWND owner, const MessageText &shown, UINT buttons)
{
    SetMessageBoxLabels(&Texts().buttons);
    return MessageBoxA(owner, shown.text, shown.caption, buttons | shown.icon);
}
