// SPDX-License-Identifier: MIT
// fopen_s: a stream on a plain file in each mode, and at once a failure for anything else.
#include "platform/crt.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace {

TEST(FopenS, OpensPlainFilesInEachMode)
{
    ScratchDir dir(false);
    std::ofstream("plain.txt") << "old";
    const struct {
        const char *mode;
        errno_t result;
        const char *after; // the file's bytes once the stream has written "new" and closed
    } cases[] = {
        {"rb", 0, "old"},       {"r+b", 0, "new"},     {"wb", 0, "new"},    {"ab", 0, "oldnew"},
        {"wbx", EEXIST, "old"}, {"rt", 0, "old"},      {"", EINVAL, "old"}, {"q", EINVAL, "old"},
        {"rz", EINVAL, "old"},  {"rx", EINVAL, "old"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        std::ofstream("plain.txt", std::ios::trunc) << "old";
        std::FILE *file = reinterpret_cast<std::FILE *>(1);
        ASSERT_EQ(fopen_s(&file, "plain.txt", c.mode), c.result);
        if (c.result != 0) {
            EXPECT_EQ(file, nullptr);
        } else {
            ASSERT_NE(file, nullptr);
            std::fputs("new", file);
            std::fclose(file);
        }
        std::string bytes;
        std::getline(std::ifstream("plain.txt"), bytes);
        EXPECT_EQ(bytes, c.after);
    }
    std::FILE *file = nullptr;
    EXPECT_EQ(fopen_s(&file, "missing.txt", "rb"), ENOENT);
    EXPECT_EQ(fopen_s(&file, "made.txt", "wbx"), 0);
    std::fclose(file);
    EXPECT_EQ(fopen_s(nullptr, "plain.txt", "rb"), EINVAL);
    EXPECT_EQ(fopen_s(&file, nullptr, "rb"), EINVAL);
}

TEST(FopenS, RefusesWhatIsNotAPlainFileAtOnce)
{
    ScratchDir dir(false);
    for (NotAPlainFile kind :
         {NotAPlainFile::Directory, NotAPlainFile::Device, NotAPlainFile::Fifo}) {
        SCOPED_TRACE(NotAPlainFileName(kind));
        MakeNotAPlainFile(dir.Path() + "/other", kind);
        for (const char *mode : {"rb", "r+b", "ab"}) {
            std::FILE *file = reinterpret_cast<std::FILE *>(1);
            testing::internal::CaptureStderr();
            EXPECT_EQ(fopen_s(&file, "other", mode), EACCES) << mode;
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(file, nullptr);
            EXPECT_NE(said.find("quorvane: other is a"), std::string::npos) << said;
        }
    }
}

} // namespace
