// Reporting a refused call: once per distinct message on standard error, so a fault is seen
// without flooding the terminal from a per-frame call.
#pragma once

#include "platform/d3d8.h"

#include <string>

void GlReportOnce(const std::string &message);

// Reports message once and hands back result, for `return GlRefuse(...)`.
HRESULT GlRefuse(HRESULT result, const std::string &message);
