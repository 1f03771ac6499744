// SPDX-License-Identifier: MIT
#include "gl_report.h"

#include "platform/report/report_export.h"

HRESULT GlRefuse(HRESULT result, const std::string &message)
{
    ReportOnce(message);
    return result;
}
