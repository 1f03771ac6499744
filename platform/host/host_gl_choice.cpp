// SPDX-License-Identifier: MIT
// Which GL the desktop host makes contexts of. OpenGL 3.3 core comes first: it is what most
// drivers do best. OpenGL ES 3.0 stands in where a driver offers no 3.3 core context (a
// Raspberry Pi's V3D, Panfrost, older Intel chips), and QUORVANE_GL forces either, for tests and
// for drivers whose ES is the better of the two.
#include "platform/host/host_internal.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

HostGlChoice HostGlChoiceOf(const char *value, std::string *complaint)
{
    complaint->clear();
    if (!value || !*value || strcasecmp(value, "auto") == 0)
        return HostGlChoice::Either;
    if (strcasecmp(value, "gl") == 0)
        return HostGlChoice::Gl33;
    if (strcasecmp(value, "es") == 0)
        return HostGlChoice::Es30;
    // Shown as far as it is plain printable text, so that the warning cannot steer a terminal.
    std::string shown;
    for (const char *c = value; *c && shown.size() < 40; ++c)
        shown += (*c >= ' ' && *c <= '~') ? *c : '?';
    if (std::strlen(value) > shown.size())
        shown += "...";
    *complaint = "QUORVANE_GL=" + shown +
                 " is none of gl, es and auto: trying OpenGL 3.3 core, then OpenGL ES 3.0";
    return HostGlChoice::Either;
}

const char *HostGlChoiceNeeds(HostGlChoice choice)
{
    switch (choice) {
    case HostGlChoice::Gl33:
        return "OpenGL 3.3";
    case HostGlChoice::Es30:
        return "OpenGL ES 3.0";
    case HostGlChoice::Either:
        break;
    }
    return "OpenGL 3.3 or OpenGL ES 3.0";
}
