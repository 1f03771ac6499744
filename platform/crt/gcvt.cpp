// SPDX-License-Identifier: MIT
#include "platform/crt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Drops the zeros that end the fraction (before an exponent, if any); the point stays.
void CrtTrimFraction(char *text)
{
    char *point = std::strchr(text, '.');
    if (!point)
        return;
    char *exponent = std::strchr(point, 'e');
    char *end = exponent ? exponent : text + std::strlen(text);
    char *last = end;
    while (last > point + 1 && last[-1] == '0')
        --last;
    std::memmove(last, end, std::strlen(end) + 1);
}

} // namespace

char *_gcvt(double value, int digits, char *buffer)
{
    if (digits < 1)
        digits = 1;
    if (digits > 17)
        digits = 17;
    char *out = buffer;
    if (std::isnan(value)) {
        std::strcpy(buffer, "nan");
        return buffer;
    }
    if (std::signbit(value) && value != 0.0)
        *out++ = '-';
    value = std::fabs(value);
    if (std::isinf(value)) {
        std::strcpy(out, "inf");
        return buffer;
    }

    // glibc prints the exact binary value, so 40 digits decide halves without double rounding.
    char exact[64];
    int exponent = -1;
    char mantissa[20] = {0};
    bool carry = false;
    if (value != 0.0) {
        std::snprintf(exact, sizeof exact, "%.40e", value);
        exponent = std::atoi(std::strchr(exact, 'e') + 1);
        char all[48];
        int n = 0;
        for (const char *p = exact; *p != 'e'; ++p)
            if (*p != '.')
                all[n++] = *p;
        std::memcpy(mantissa, all, digits);
        if (all[digits] >= '5') {
            int i = digits - 1;
            while (i >= 0 && mantissa[i] == '9')
                mantissa[i--] = '0';
            if (i >= 0) {
                ++mantissa[i];
            } else {
                carry = true; // 9.99..5 became 10.00..0: one more digit before the point
                std::memmove(mantissa + 1, mantissa, digits);
                mantissa[0] = '1';
            }
        }
    } else {
        std::memset(mantissa, '0', digits);
    }
    int count = digits + (carry ? 1 : 0);

    if (exponent >= -1 && exponent <= digits - 1) {
        int decimals = digits - 1 - exponent;
        int whole = count - decimals;
        if (whole <= 0) {
            *out++ = '0';
        } else {
            std::memcpy(out, mantissa, whole);
            out += whole;
        }
        if (decimals > 0) {
            *out++ = '.';
            int skip = whole < 0 ? -whole : 0;
            for (int i = 0; i < skip; ++i)
                *out++ = '0';
            int start = whole > 0 ? whole : 0;
            std::memcpy(out, mantissa + start, count - start);
            out += count - start;
        }
        *out = '\0';
    } else {
        if (carry)
            ++exponent;
        *out++ = mantissa[0];
        *out++ = '.';
        std::memcpy(out, mantissa + 1, digits - 1);
        out += digits - 1;
        std::sprintf(out, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    CrtTrimFraction(buffer);
    return buffer;
}
