// Misuse of the font is told on standard error once per kind, so a loop does not flood the log.
#pragma once

void DxReportOnce(const char *message);
