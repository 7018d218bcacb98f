/*
 * Replaces tmpfile, and tmpfile64 under glibc, with one whose behaviour SetTmpfileMode chooses.
 * Make and Unwritable open an unlinked mkstemp file through fdopen. Watched, Fills and ReadFails
 * wrap that file in a fopencookie stream whose callbacks share one Watched record. Those callbacks
 * keep their own position and read and write at it with pread and pwrite. g_most records the
 * furthest a write reached, and g_open counts cookie streams until s_Close.
 */
#include "tmpfile_switch.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
TmpfileMode g_mode = TmpfileMode::Make;
size_t g_bytes = 0;
int g_calls = 0;
int g_open = 0;
size_t g_most = 0;

int s_MakeFd()
{
    const char* dir = getenv("TMPDIR");
    std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/tmpswXXXXXX";
    int fd = mkstemp(&name[0]);
    // Unlinking at once leaves the file nameless, so it disappears when its descriptor closes.
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

// A real unnamed file behind a stream whose writes and reads the mode may
// fail, with its size watched.
struct Watched {
    int fd;
    // pread and pwrite leave the descriptor's offset alone, so the stream's position lives only
    // here.
    off64_t pos;
    TmpfileMode mode;
    size_t bytes;   // Fills: the size it cannot grow past; ReadFails: bytes left to read
};

ssize_t s_Read(void* cookie, char* buf, size_t size)
{
    Watched* w = static_cast<Watched*>(cookie);
    if (w->mode == TmpfileMode::ReadFails) {
        if (w->bytes == 0) {
            errno = EIO;
            return -1;
        }
        // Reads are clipped to what is left: with bytes 10, a 4096-byte read returns 10 and the
        // next one fails with EIO.
        if (size > w->bytes) size = w->bytes;
    }
    ssize_t n = pread(w->fd, buf, size, w->pos);
    if (n > 0) {
        w->pos += n;
        if (w->mode == TmpfileMode::ReadFails) w->bytes -= (size_t)n;
    }
    return n;
}

ssize_t s_WriteTo(void* cookie, const char* buf, size_t size)
{
    Watched* w = static_cast<Watched*>(cookie);
    if (w->mode == TmpfileMode::Fills) {
        // As a disk that fills: what fits is written, then nothing more.
        if ((size_t)w->pos >= w->bytes) {
            errno = ENOSPC;
            return -1;
        }
        // A write is cut short at the limit: with bytes 100 and pos 90, a 30-byte write stores 10
        // and the next one fails with ENOSPC.
        if (size > w->bytes - (size_t)w->pos) size = w->bytes - (size_t)w->pos;
    }
    ssize_t n = pwrite(w->fd, buf, size, w->pos);
    if (n > 0) {
        w->pos += n;
        if ((size_t)w->pos > g_most) g_most = (size_t)w->pos;
    }
    return n;
}

int s_Seek(void* cookie, off64_t* offset, int whence)
{
    Watched* w = static_cast<Watched*>(cookie);
    off64_t base = w->pos;
    if (whence == SEEK_SET) {
        base = 0;
    } else if (whence == SEEK_END) {
        struct stat st;
        // SEEK_END measures from the file's actual size on disk.
        if (fstat(w->fd, &st) != 0) return -1;
        base = st.st_size;
    }
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    w->pos = base + *offset;
    *offset = w->pos;
    return 0;
}

int s_Close(void* cookie)
{
    Watched* w = static_cast<Watched*>(cookie);
    int r = close(w->fd);
    delete w;
    g_open--;
    return r;
}

FILE* s_Tmpfile()
{
    g_calls++;
    if (g_mode == TmpfileMode::Refuse) {
        errno = EMFILE;
        return nullptr;
    }
    int fd = s_MakeFd();
    if (fd < 0) return nullptr;
    if (g_mode == TmpfileMode::Make || g_mode == TmpfileMode::Unwritable) {
        // "rb": every write fails.
        FILE* file = fdopen(fd, g_mode == TmpfileMode::Make ? "w+b" : "rb");
        if (file == nullptr) close(fd);
        return file;
    }
    // The limit is copied when the file is made, so a later SetTmpfileMode leaves this file's
    // limit as it was.
    Watched* w = new Watched{fd, 0, g_mode, g_bytes};
    cookie_io_functions_t io = {s_Read, s_WriteTo, s_Seek, s_Close};
    FILE* file = fopencookie(w, "w+", io);
    if (file == nullptr) {
        close(fd);
        delete w;
        return nullptr;
    }
    g_open++;
    return file;
}
}  // namespace

void SetTmpfileMode(TmpfileMode mode, size_t bytes)
{
    g_mode = mode;
    g_bytes = bytes;
    // g_open is not reset, so files still open from earlier modes stay counted.
    g_calls = 0;
    g_most = 0;
}

int TmpfileCalls() { return g_calls; }
int TmpfilesOpen() { return g_open; }
size_t TmpfileMostBytes() { return g_most; }

extern "C" FILE* tmpfile(void) { return s_Tmpfile(); }
#ifdef __GLIBC__
extern "C" FILE* tmpfile64(void) { return s_Tmpfile(); }
#endif
