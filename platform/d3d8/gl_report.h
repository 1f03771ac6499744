// SPDX-License-Identifier: MIT
// Refusing a call: the message goes to the platform's one reporter (ReportOnce, once per
// distinct text on standard error), the result back to the caller.
#pragma once

#include "platform/d3d8.h"

#include <string>

// Reports message once and hands back result, for `return GlRefuse(...)`.
HRESULT GlRefuse(HRESULT result, const std::string &message);
