// SPDX-License-Identifier: MIT
// The reference for screenshot speed: writes N new files of B bytes each with plain write calls,
// as fast as it can, so the program's captures per second can be set against the disk alone.
//
//   write_reference --files N --bytes B [--dir DIR]
//
// Prints "files N bytes B seconds S per_second R" and removes the files again.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool WriteAll(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    long files = 0, bytes = 0;
    std::string dir = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--bytes") == 0)
            bytes = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--dir") == 0)
            dir = argv[i + 1];
    }
    if (files < 1 || bytes < 1 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s --files N --bytes B [--dir DIR]\n", argv[0]);
        return 2;
    }

    // Not zeros: a file system may treat those specially.
    std::vector<unsigned char> data(static_cast<size_t>(bytes));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31 + 7);

    std::vector<std::string> names;
    for (long n = 0; n < files; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "/writeref%04ld.bin", n);
        names.push_back(dir + name);
    }

    auto start = std::chrono::steady_clock::now();
    for (const std::string &name : names) {
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || !WriteAll(fd, data.data(), data.size()) || close(fd) != 0) {
            std::fprintf(stderr, "write_reference: %s: %s\n", name.c_str(), std::strerror(errno));
            return 1;
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string &name : names)
        unlink(name.c_str());

    std::printf("files %ld bytes %ld seconds %.6f per_second %.2f\n", files, bytes, seconds,
                seconds > 0 ? files / seconds : 0.0);
    return 0;
}
