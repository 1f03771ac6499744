// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <string>

// The rate reaches the text as the 32-bit float the scene keeps, widened to double; rounding
// looks at that value, so 9.9995f (just above 9.9995) rounds up.
TEST(FormatRate, FourSignificantDigitsByTheTextRule)
{
    const struct {
        float rate;
        const char *text;
    } cases[] = {
        {60.0f, "60."},     {59.94f, "59.94"},     {143.9f, "143.9"},        {200.0f, "200."},
        {1000.0f, "1000"},  {1234.5f, "1235"},     {12345.0f, "1.235e+004"}, {0.5f, "0.5"},
        {0.05f, "5.e-002"}, {0.0f, "0."},          {9.9995f, "10."},         {99.995f, "100."},
        {999.95f, "1000."}, {9999.5f, "10000"},    {0.099995f, "1.e-001"},   {1e-5f, "1.e-005"},
        {1e9f, "1.e+009"},  {33.333332f, "33.33"},
    };
    for (const auto &c : cases) {
        char text[100] = "unwritten";
        FormatRate(c.rate, text);
        EXPECT_EQ(std::string(text), c.text) << "rate " << c.rate;
    }
}
