/* Preloaded into a checker run (LD_PRELOAD): makes one kind of system call
 * fail with a given errno for one file or folder, as a failing disk, a
 * machine out of memory or a file system that refuses a name would.
 *
 *   IBIS_FAULT_CALL    open, read, fstat, opendir, readdir or fstatat
 *   IBIS_FAULT_NAME    the file or folder: a path that is this text, or ends
 *                      in '/' and this text (trailing separators aside)
 *   IBIS_FAULT_ERRNO   the errno, as a number
 *   IBIS_FAULT_AFTER   read: the bytes of the file read before the failure;
 *                      readdir: the entries listed before it (default 0)
 *
 * Without IBIS_FAULT_CALL every call goes through untouched. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static const char* s_Env(const char* name)
{
    const char* v = getenv(name);
    return v != NULL ? v : "";
}

static int s_Call(const char* call) { return strcmp(s_Env("IBIS_FAULT_CALL"), call) == 0; }

static int s_Error(void) { return atoi(s_Env("IBIS_FAULT_ERRNO")); }

static long s_After(void) { return atol(s_Env("IBIS_FAULT_AFTER")); }

static int s_Matches(const char* path)
{
    const char* name = s_Env("IBIS_FAULT_NAME");
    if (path == NULL || name[0] == '\0') return 0;
    size_t len = strlen(path), n = strlen(name);
    while (len > 1 && path[len - 1] == '/') len--;
    if (len == n) return strncmp(path, name, n) == 0;
    return len > n && path[len - n - 1] == '/' && strncmp(path + len - n, name, n) == 0;
}

/* The path that an open descriptor stands for. */
static int s_FdMatches(int fd)
{
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return s_Matches(path);
}

#define NEXT(type, name) ((type)dlsym(RTLD_NEXT, name))

static int s_Open(const char* symbol, int dirfd, const char* path, int flags, mode_t mode)
{
    if (s_Call("open") && s_Matches(path)) {
        errno = s_Error();
        return -1;
    }
    if (dirfd == -1) return NEXT(int (*)(const char*, int, ...), symbol)(path, flags, mode);
    return NEXT(int (*)(int, const char*, int, ...), symbol)(dirfd, path, flags, mode);
}

static mode_t s_Mode(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = s_Mode(flags, ap);
    va_end(ap);
    return s_Open("open", -1, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = s_Mode(flags, ap);
    va_end(ap);
    return s_Open("open64", -1, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = s_Mode(flags, ap);
    va_end(ap);
    return s_Open("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = s_Mode(flags, ap);
    va_end(ap);
    return s_Open("openat64", dirfd, path, flags, mode);
}

/* A read gives the file's bytes up to the failure's offset, then fails. */
ssize_t read(int fd, void* buf, size_t count)
{
    ssize_t (*next)(int, void*, size_t) = NEXT(ssize_t (*)(int, void*, size_t), "read");
    if (!s_Call("read") || count == 0 || !s_FdMatches(fd)) return next(fd, buf, count);
    off_t at = lseek(fd, 0, SEEK_CUR), after = (off_t)s_After();
    if (at >= after) {
        errno = s_Error();
        return -1;
    }
    if ((off_t)count > after - at) count = (size_t)(after - at);
    return next(fd, buf, count);
}

int fstat(int fd, struct stat* st)
{
    if (s_Call("fstat") && s_FdMatches(fd)) {
        errno = s_Error();
        return -1;
    }
    return NEXT(int (*)(int, struct stat*), "fstat")(fd, st);
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags)
{
    if (s_Call("fstatat") && s_Matches(path)) {
        errno = s_Error();
        return -1;
    }
    return NEXT(int (*)(int, const char*, struct stat*, int), "fstatat")(dirfd, path, st, flags);
}

/* The folder being listed, and the entries it has given. */
static DIR* s_folder;
static long s_listed;

DIR* opendir(const char* path)
{
    if (s_Call("opendir") && s_Matches(path)) {
        errno = s_Error();
        return NULL;
    }
    DIR* d = NEXT(DIR* (*)(const char*), "opendir")(path);
    if (d != NULL && s_Call("readdir") && s_Matches(path)) {
        s_folder = d;
        s_listed = 0;
    }
    return d;
}

int closedir(DIR* d)
{
    if (d == s_folder) s_folder = NULL;
    return NEXT(int (*)(DIR*), "closedir")(d);
}

static struct dirent* s_Readdir(const char* symbol, DIR* d)
{
    if (d != NULL && d == s_folder && s_listed++ >= s_After()) {
        errno = s_Error();
        return NULL;
    }
    return NEXT(struct dirent* (*)(DIR*), symbol)(d);
}

struct dirent* readdir(DIR* d) { return s_Readdir("readdir", d); }

struct dirent64* readdir64(DIR* d) { return (struct dirent64*)s_Readdir("readdir64", d); }
