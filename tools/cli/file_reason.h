// Why a file named on a command line cannot be read, in the system's words.
// The readers behind the programs (the IBIS reader, the library loader) say
// only that a file would not open, or nothing useful for a folder.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {

// The reason given for a name that is there but is no regular file once
// links are followed (a FIFO, a device, a socket).
inline const char* NotRegularFile() { return "not a regular file"; }

// The reason path cannot be opened for reading ("No such file or
// directory", "Is a directory", "Permission denied", "not a regular file"),
// or nullptr when it can. Only a regular file is opened, and without
// waiting: the open of a FIFO would wait for a writer, and a device may
// answer an open.
inline const char* WhyUnreadable(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode))
        return NotRegularFile();
#ifdef _WIN32
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return std::strerror(errno);
    std::fclose(f);
    return nullptr;
#else
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    // The name may have been given to another file since it was looked at.
    struct stat opened;
    const int statError = fstat(fd, &opened) == 0 ? 0 : errno;
    close(fd);
    if (statError != 0)
        return std::strerror(statError);
    if (S_ISREG(opened.st_mode))
        return nullptr;
    return S_ISDIR(opened.st_mode) ? std::strerror(EISDIR) : NotRegularFile();
#endif
}

} // namespace cli
