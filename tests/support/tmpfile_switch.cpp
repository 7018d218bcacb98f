#include "tmpfile_switch.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {
TmpfileMode g_mode = TmpfileMode::Make;
int g_calls = 0;

FILE* s_Make(const char* how)
{
    const char* dir = getenv("TMPDIR");
    std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/tmpswXXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) return nullptr;
    unlink(name.c_str());
    FILE* file = fdopen(fd, how);
    if (file == nullptr) close(fd);
    return file;
}

FILE* s_Tmpfile()
{
    g_calls++;
    switch (g_mode) {
    case TmpfileMode::Refuse:
        errno = EMFILE;
        return nullptr;
    case TmpfileMode::Unwritable:
        return s_Make("rb");   // every write fails
    default:
        return s_Make("w+b");
    }
}
}  // namespace

void SetTmpfileMode(TmpfileMode mode)
{
    g_mode = mode;
    g_calls = 0;
}

int TmpfileCalls() { return g_calls; }

extern "C" FILE* tmpfile(void) { return s_Tmpfile(); }
#ifdef __GLIBC__
extern "C" FILE* tmpfile64(void) { return s_Tmpfile(); }
#endif
