// SPDX-License-Identifier: MIT
// The desktop host's reading of QUORVANE_GL: which GL it makes contexts of, and what it says of a
// value it does not know.
#include "platform/host/host_internal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GlChoice, QuorvaneGlNamesOneOrBothAndWarnsOfAnythingElse)
{
    const struct {
        const char *value;
        HostGlChoice choice;
        const char *complaint; // the start of it; null: none
    } cases[] = {
        {nullptr, HostGlChoice::Either, nullptr},
        {"", HostGlChoice::Either, nullptr},
        {"auto", HostGlChoice::Either, nullptr},
        {"gl", HostGlChoice::Gl33, nullptr},
        {"ES", HostGlChoice::Es30, nullptr},
        {"gles", HostGlChoice::Either, "QUORVANE_GL=gles is none of gl, es and auto"},
        // Control characters are not passed to the terminal.
        {"\x1b]0;x\a", HostGlChoice::Either, "QUORVANE_GL=?]0;x? is none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        std::string complaint = "stale";
        EXPECT_EQ(HostGlChoiceOf(c.value, &complaint), c.choice);
        if (c.complaint)
            EXPECT_EQ(complaint.rfind(c.complaint, 0), 0u) << complaint;
        else
            EXPECT_EQ(complaint, "");
    }
}

} // namespace
