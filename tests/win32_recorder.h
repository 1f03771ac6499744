// SPDX-License-Identifier: MIT
// A fixture for the window part's tests: a window class whose procedure records every message it
// receives, in order, and passes it on to DefWindowProcA unless told to drop it (the screen-saver
// commands, as the program's own procedure does, or everything).
#pragma once

#include "platform/host/host_export.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <vector>

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline bool operator==(const Received &a, const Received &b)
{
    return a.window == b.window && a.message == b.message && a.wParam == b.wParam &&
           a.lParam == b.lParam;
}

inline std::ostream &operator<<(std::ostream &out, const Received &r)
{
    return out << "{msg 0x" << std::hex << r.message << " w 0x" << r.wParam << " l 0x" << r.lParam
               << std::dec << "}";
}

class WindowTest : public ::testing::Test {
  protected:
    static constexpr const char *kClass = "QvTestWindow";

    void SetUp() override
    {
        SeamEnable();
        Log().clear();
        DropScreenSaver() = true;
        PassToDefault() = true;
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowTest::Procedure;
        wc.hInstance = Instance();
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }

    void TearDown() override
    {
        for (HWND w : m_made)
            if (IsWindow(w))
                DestroyWindow(w);
        EXPECT_TRUE(UnregisterClassA(kClass, Instance()));
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // The cursor's display counter back at 0, and the keys a test left down gone with the
        // host, as they would be with the process.
        for (int counter = ShowCursor(TRUE); counter != 0;)
            counter = ShowCursor(counter < 0 ? TRUE : FALSE);
        HostShutdown();
    }

    static HINSTANCE Instance()
    {
        static int module;
        return reinterpret_cast<HINSTANCE>(&module);
    }

    // A hidden window whose client area is width x height.
    HWND Make(int width = 320, int height = 200, DWORD style = WS_OVERLAPPEDWINDOW)
    {
        RECT outer = {0, 0, width, height};
        EXPECT_TRUE(AdjustWindowRect(&outer, style, FALSE));
        HWND w = CreateWindowExA(0, kClass, "Test window", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                 outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                 nullptr, Instance(), nullptr);
        EXPECT_NE(w, nullptr);
        m_made.push_back(w);
        return w;
    }

    // Takes and dispatches every queued message, past the one empty report that a key's release
    // right after its press waits for; returns what the procedure received meanwhile.
    std::vector<Received> Pump()
    {
        Log().clear();
        MSG msg;
        for (int empty = 0; empty < 2;) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&msg);
                empty = 0;
            } else {
                ++empty;
            }
        }
        return Log();
    }

    static std::vector<Received> &Log()
    {
        static std::vector<Received> log;
        return log;
    }

    static bool &DropScreenSaver()
    {
        static bool drop = true;
        return drop;
    }

    static bool &PassToDefault()
    {
        static bool pass = true;
        return pass;
    }

    static LRESULT CALLBACK Procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Log().push_back({w, message, wParam, lParam});
        if (message == WM_SYSCOMMAND && (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) &&
            DropScreenSaver())
            return 0;
        if (!PassToDefault())
            return 0;
        return DefWindowProcA(w, message, wParam, lParam);
    }

    std::vector<HWND> m_made;
};
