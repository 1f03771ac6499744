#include "gl_report.h"

#include "platform/win32/win_host.h"

HRESULT GlRefuse(HRESULT result, const std::string &message)
{
    WinReportOnce(message);
    return result;
}
