#include "gl_report.h"

#include <cstdio>
#include <set>

void GlReportOnce(const std::string &message)
{
    static std::set<std::string> reported;
    if (reported.insert(message).second)
        std::fprintf(stderr, "quorvane: %s\n", message.c_str());
}

HRESULT GlRefuse(HRESULT result, const std::string &message)
{
    GlReportOnce(message);
    return result;
}
