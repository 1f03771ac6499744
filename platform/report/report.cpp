// SPDX-License-Identifier: MIT
#include "platform/report/report_export.h"

#include <cstdio>
#include <set>

void ReportOnce(const std::string &text)
{
    static std::set<std::string> said;
    if (said.insert(text).second)
        std::fprintf(stderr, "quorvane: %s\n", text.c_str());
}
