// SPDX-License-Identifier: MIT
// The platform's one reporter of calls outside a contract: the window part, the device and D3DX
// say through it why such a call failed, on standard error, once per distinct text, so that a
// call made every frame does not flood the terminal. It needs nothing of the other parts.
#pragma once

#include <string>

void ReportOnce(const std::string &text);
