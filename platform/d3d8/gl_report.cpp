#include "gl_report.h"

#include "platform/report/report.h"

HRESULT GlRefuse(HRESULT result, const std::string &message)
{
    ReportOnce(message);
    return result;
}
