// Standard output carries the programs' report, and amihost's CSV files what
// its run made: an output that could not be written whole (a full disk, a
// closed descriptor) must never end as a success, and is named with the
// system's reason.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(__GLIBC__) && defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#include <iostream>
#define CLI_REPORT_RECORDS_WRITES 1
#endif

namespace cli {

// Where an output's stream writes, and why the first write to it failed.
struct WriteRecord {
    int fd = -1;
    int reason = 0; // 0 while no write has failed
};

#ifdef CLI_REPORT_RECORDS_WRITES
// Every write of a stream's buffer, wherever it is flushed from (a full
// buffer in the middle of a run, a message on std::cerr, which flushes
// std::cout first, the close): the first failure keeps its errno, which the
// C library drops with the buffer and later calls would overwrite before
// the end.
inline ssize_t RecordedWrite(void* cookie, const char* bytes, size_t size)
{
    WriteRecord& record = *static_cast<WriteRecord*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(record.fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (record.reason == 0)
                record.reason = n < 0 ? errno : EIO;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// A file system may say only at the close that what it took cannot be kept.
inline int RecordedClose(void* cookie)
{
    WriteRecord& record = *static_cast<WriteRecord*>(cookie);
    const int fd = record.fd;
    record.fd = -1;
    if (close(fd) == 0)
        return 0;
    if (record.reason == 0)
        record.reason = errno;
    return -1;
}
#endif

// A stream over record.fd, which it takes over (its fclose closes the
// descriptor); where the C library allows, it keeps in record why its first
// write failed. Null, with errno set and the descriptor still open, when it
// cannot be made.
inline std::FILE* RecordingStream(WriteRecord& record)
{
#ifdef CLI_REPORT_RECORDS_WRITES
    const cookie_io_functions_t io = {nullptr, RecordedWrite, nullptr, RecordedClose};
    std::FILE* stream = fopencookie(&record, "w", io);
    // Buffered as the C library buffers its own: by line on a terminal,
    // else in blocks.
    if (stream != nullptr)
        std::setvbuf(stream, nullptr, isatty(record.fd) ? _IOLBF : _IOFBF, BUFSIZ);
    return stream;
#elif defined(_WIN32)
    return _fdopen(record.fd, "w");
#else
    return fdopen(record.fd, "w");
#endif
}

// Straight after writes to a stream of RecordingStream: where its writes
// are not recorded as they happen, a failure among them (the stream's error
// flag) keeps the errno that the failed write left, before later calls
// overwrite it or the stream drops it with the buffer.
inline void KeepWriteFailure(std::FILE* stream, WriteRecord& record)
{
#ifdef CLI_REPORT_RECORDS_WRITES
    (void)stream;
    (void)record;
#else
    if (record.reason == 0 && std::ferror(stream))
        record.reason = errno != 0 ? errno : EIO;
#endif
}

// Flushes stream, keeping in record the reason of its first failure. False
// once a write has failed.
inline bool FlushRecorded(std::FILE* stream, WriteRecord& record)
{
    errno = 0;
    if (std::fflush(stream) != 0 && record.reason == 0)
        record.reason = errno != 0 ? errno : EIO;
    // Where writes are not recorded, a buffer that failed as it filled was
    // dropped with its errno, and the flush above may not fail again (some C
    // libraries leave the failure to the error flag): a failure known, its
    // reason lost.
    if (std::ferror(stream) && record.reason == 0)
        record.reason = EIO;
    return record.reason == 0;
}

// Flushes and closes a stream of RecordingStream: 0 when everything written
// to it reached its file, else why not.
inline int CloseRecorded(std::FILE* stream, WriteRecord& record)
{
    FlushRecorded(stream, record);
    errno = 0;
    if (std::fclose(stream) != 0 && record.reason == 0)
        record.reason = errno != 0 ? errno : EIO;
    return record.reason;
}

struct ReportState {
    bool closedAtStart = false; // standard output was closed when the program started
    WriteRecord out = {1, 0};   // standard output's descriptor, and its first failure
};

inline ReportState& Report()
{
    static ReportState state;
    return state;
}

// First thing in main: descriptors 0, 1 and 2 that are closed are opened on
// the null device, so that no file the program opens later takes the place
// of standard output and receives the report; a closed standard output is
// remembered and reported at the end. (Windows keeps the three apart from
// the files a program opens; a write to a missing one fails and is found.)
// Then standard output writes through a stream that records why a write
// failed, where the C library allows one.
inline void StartReport()
{
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == STDOUT_FILENO)
            Report().closedAtStart = true;
        // The lowest free descriptor: this one, as those below it are open.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
#endif
#ifdef CLI_REPORT_RECORDS_WRITES
    std::FILE* recorded = RecordingStream(Report().out);
    if (recorded == nullptr)
        return;
    std::fflush(stdout);
    stdout = recorded;
    // std::cout, and std::cerr's flush of it before each message, go the
    // same way, so the two streams keep their order in one file. Never
    // closed or freed: std::cout flushes through it up to the very end.
    std::cout.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(recorded));
#endif
}

// Flushes standard output, keeping the reason of its first failure. False
// once a write has failed.
inline bool FlushReport()
{
    ReportState& s = Report();
    return FlushRecorded(stdout, s.out) && !s.closedAtStart;
}

// Flushes standard output: 0 while all written to it reached it, else why
// not (a standard output closed at the start is a bad descriptor).
inline int ReportFailure()
{
    if (FlushReport())
        return 0;
    const ReportState& s = Report();
    return s.closedAtStart ? EBADF : s.out.reason;
}

// After the last write: true when the whole report reached standard output;
// otherwise one line on standard error names standard output and the reason.
inline bool ReportWritten(const char* program)
{
    const int reason = ReportFailure();
    if (reason == 0)
        return true;
    std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(reason));
    return false;
}

} // namespace cli
