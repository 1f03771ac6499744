// SPDX-License-Identifier: MIT
#include "platform/crt.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a path that is not a plain file names, for the message.
const char *CrtKindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a plain file";
}

// The open(2) flags of a stream mode: r, w or a, then any of +, b, t and (after w) x.
bool CrtModeFlags(const char *mode, int *flags)
{
    if (mode[0] == '\0')
        return false;
    bool plus = false;
    bool exclusive = false;
    for (const char *c = mode + 1; *c; ++c) {
        if (*c == '+')
            plus = true;
        else if (*c == 'x' && mode[0] == 'w')
            exclusive = true;
        else if (*c != 'b' && *c != 't')
            return false;
    }
    const int access = plus ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    switch (mode[0]) {
    case 'r':
        *flags = access;
        return true;
    case 'w':
        *flags = access | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
        return true;
    case 'a':
        *flags = access | O_CREAT | O_APPEND;
        return true;
    default:
        return false;
    }
}

} // namespace

errno_t fopen_s(std::FILE **file, const char *name, const char *mode)
{
    if (!file)
        return EINVAL;
    *file = nullptr;
    int flags = 0;
    if (!name || !mode || !CrtModeFlags(mode, &flags))
        return errno = EINVAL;
    // Non-blocking, so that a FIFO without a writer (or a device) cannot hold the open; the
    // descriptor blocks again once it is known to be a plain file.
    const int fd = open(name, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat status;
    // A directory or a FIFO without a reader may already fail the open for writing.
    const bool known = fd >= 0 ? fstat(fd, &status) == 0 : stat(name, &status) == 0;
    if (known && !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            close(fd);
        std::fprintf(stderr, "quorvane: %s is %s, not a plain file: not opened\n", name,
                     CrtKindOf(status.st_mode));
        return errno = EACCES;
    }
    if (fd < 0 || !known) {
        const int error = errno;
        if (fd >= 0)
            close(fd);
        // A file that is missing, or taken for an exclusive create, is the caller's to handle;
        // one that is there and cannot be opened (no permission, too many links) is told.
        if (error != ENOENT && error != EEXIST)
            std::fprintf(stderr, "quorvane: %s cannot be opened (%s): not opened\n", name,
                         std::strerror(error));
        return errno = error;
    }
    std::FILE *stream = nullptr;
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
        char streamMode[4] = {mode[0], 0, 0, 0};
        if (std::strchr(mode, '+'))
            streamMode[1] = '+';
        stream = fdopen(fd, streamMode);
    }
    if (!stream) {
        const int error = errno;
        close(fd);
        return errno = error;
    }
    *file = stream;
    return 0;
}
