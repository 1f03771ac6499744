// SPDX-License-Identifier: MIT
// The desktop host's binder of libraries reached by name: a table binds whole or not at all, and
// says which library lacks what. The C library stands in for the X libraries, which a test
// process on SDL's offscreen driver need not have loaded.
#include "platform/host/host_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct BindCase {
    const char *name;
    const char *soname;
    const char *secondName; // bound after strlen
    HostLoad load;
    const char *missing; // empty where the table binds whole
};

void PrintTo(const BindCase &c, std::ostream *out)
{
    *out << c.name;
}

class Binder : public ::testing::TestWithParam<BindCase> {};

TEST_P(Binder, BindsTheWholeTableOrNoneOfIt)
{
    const BindCase &c = GetParam();
    HostLibrary library;
    std::size_t (*length)(const char *) = nullptr;
    pid_t (*process)() = nullptr;
    const bool bound =
        library.Bind(c.soname, {{length, "strlen"}, {process, c.secondName}}, c.load);
    EXPECT_EQ(library.Missing(), c.missing);
    if (*c.missing == '\0') {
        ASSERT_TRUE(bound);
        ASSERT_NE(length, nullptr);
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(length("four"), 4u);
        EXPECT_EQ(process(), getpid());
    } else {
        EXPECT_FALSE(bound);
        EXPECT_EQ(length, nullptr) << "a function of a table that did not bind whole stays bound";
        EXPECT_EQ(process, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Binder,
    ::testing::Values(BindCase{"loaded", "libc.so.6", "getpid", HostLoad::kLoaded, ""},
                      BindCase{"for_good", "libc.so.6", "getpid", HostLoad::kForGood, ""},
                      BindCase{"lacks_a_function", "libc.so.6", "QvNoSuchFunction",
                               HostLoad::kLoaded, "libc.so.6 has no QvNoSuchFunction"},
                      BindCase{"not_loaded", "libqv-not-there.so.1", "getpid", HostLoad::kLoaded,
                               "libqv-not-there.so.1 is not loaded"},
                      BindCase{"cannot_load", "libqv-not-there.so.1", "getpid", HostLoad::kForGood,
                               "libqv-not-there.so.1 cannot be loaded"}),
    [](const ::testing::TestParamInfo<BindCase> &info) { return std::string(info.param.name); });

// A library bound again after a failure binds afresh: the earlier text does not stay.
TEST(Binder, BindsAgainAfterAFailure)
{
    HostLibrary library;
    std::size_t (*length)(const char *) = nullptr;
    EXPECT_FALSE(library.Bind("libqv-not-there.so.1", {{length, "strlen"}}));
    EXPECT_TRUE(library.Bind("libc.so.6", {{length, "strlen"}}));
    EXPECT_TRUE(library.Missing().empty());
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("ab"), 2u);
}

} // namespace
