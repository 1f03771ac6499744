// SPDX-License-Identifier: MIT
#include "platform/crt.h"

char *_strlwr(char *text)
{
    for (char *p = text; *p; ++p) {
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
    }
    return text;
}
