#include "font_report.h"

#include <cstdio>
#include <set>
#include <string>

void DxReportOnce(const char *message)
{
    static std::set<std::string> reported;
    if (reported.insert(message).second)
        std::fprintf(stderr, "quorvane: %s\n", message);
}
