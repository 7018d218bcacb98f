// The model libraries when memory runs out: this host refuses, in turn,
// every allocation a run of each model makes and all after it (its own
// malloc, which the libraries' allocations reach). Whatever the point, the
// AMI call ends in order, never by a signal or an exception into the host;
// a call that fails says "memory" in its message (or, for a block, on
// standard error) and leaves the host's data as it was; a call that succeeds gives exactly what it gives with memory
// to spare, never a run on default settings in place of the host's.
#include "model_library.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
}

namespace {

std::atomic<long> g_allocations{0};
std::atomic<long> g_failFrom{-1};

bool Refused()
{
    const long n = g_allocations.fetch_add(1, std::memory_order_relaxed);
    const long from = g_failFrom.load(std::memory_order_relaxed);
    return from >= 0 && n >= from;
}

} // namespace

extern "C" void* malloc(size_t size)
{
    return Refused() ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    return Refused() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    return Refused() ? nullptr : __libc_realloc(p, size);
}

namespace {

using isolation::ModelLibrary;

// What one run of a model gave, written by the child into a fixed block:
// no allocation after the point where memory runs out.
struct Result {
    long made = 0; // allocations of the run
    long init = -1;
    long getWave = -2; // -2: not called
    char initMsg[4096] = {};
    char waveMsg[4096] = {};
    bool matrixAsGiven = false;
    double matrix[64] = {};
    double wave[256] = {};
    double clocks[256 + 2] = {};
};

void Copy(char* to, size_t room, const char* text)
{
    if (text == nullptr) {
        std::strcpy(to, "(null)");
        return;
    }
    std::strncpy(to, text, room - 1);
}

// AMI_Init on a small matrix with settings that differ from the defaults,
// then, for a receiver, AMI_GetWave on one block; then AMI_Close.
void RunModel(const ModelLibrary& lib, bool rx, long failFrom, Result* r)
{
    static const double given[64] = {1.0, 0.5, 0.25, 0.125};
    std::memcpy(r->matrix, given, sizeof given);
    char params[64];
    std::strcpy(params, rx ? "(usb3_rx (xboost 3) (xrx_process 1))"
                           : "(usb3_tx (xtxeq 15) (xvptx 1.0))");
    for (size_t i = 0; i < 256; ++i)
        r->wave[i] = (i / 32) % 2 ? 0.4 : -0.4;
    void* handle = nullptr;
    char* msg = nullptr;
    const long start = g_allocations.load();
    if (failFrom >= 0)
        g_failFrom.store(start + failFrom);
    r->init = lib.init(r->matrix, 64, 0, 1e-10 / 32, 1e-10, params, nullptr, &handle, &msg);
    Copy(r->initMsg, sizeof r->initMsg, msg);
    r->matrixAsGiven = std::memcmp(r->matrix, given, sizeof given) == 0;
    if (rx && lib.getWave) {
        r->getWave = lib.getWave(r->wave, 256, r->clocks, nullptr, handle);
        Copy(r->waveMsg, sizeof r->waveMsg, handle ? msg : nullptr);
    }
    lib.close(handle);
    g_failFrom.store(-1);
    r->made = g_allocations.load() - start;
}

// The run in a child process, its standard error in *err; false when the
// child did not end in order.
bool RunInChild(const ModelLibrary& lib, bool rx, long failFrom, Result* r, std::string* err)
{
    int fds[2], errFds[2];
    if (pipe(fds) != 0)
        return false;
    if (pipe(errFds) != 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        close(errFds[0]);
        if (dup2(errFds[1], 2) < 0)
            _exit(4);
        static Result mine;
        RunModel(lib, rx, failFrom, &mine);
        const char* p = reinterpret_cast<const char*>(&mine);
        size_t left = sizeof mine;
        while (left > 0) {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0)
                _exit(3);
            p += n;
            left -= static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    close(errFds[1]);
    char* p = reinterpret_cast<char*>(r);
    size_t got = 0;
    while (got < sizeof *r) {
        const ssize_t n = read(fds[0], p + got, sizeof *r - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    err->clear();
    char chunk[4096];
    for (ssize_t n; (n = read(errFds[0], chunk, sizeof chunk)) > 0;)
        err->append(chunk, static_cast<size_t>(n));
    close(errFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == sizeof *r && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Says(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

TEST(ModelMemory, EveryAllocationRefusedEndsInOrder)
{
    struct Model {
        const char* path;
        bool rx;
    } models[] = {{VESKARO_LIBRARY, true}, {TOLVANE_LIBRARY, false}};
    for (const Model& m : models) {
        SCOPED_TRACE(m.path);
        ModelLibrary lib(m.path, RTLD_LOCAL);
        ASSERT_TRUE(lib.Loaded()) << lib.Error();
        // One run here first: the loader gives the library's thread-local
        // data its memory at the first use in a thread, and aborts when it
        // cannot, whatever the library does. The children inherit it.
        static Result warm;
        RunModel(lib, m.rx, -1, &warm);
        static Result full;
        std::string err;
        ASSERT_TRUE(RunInChild(lib, m.rx, -1, &full, &err));
        ASSERT_EQ(full.init, 1) << full.initMsg;
        if (m.rx) {
            ASSERT_EQ(full.getWave, 1);
        }
        if (full.made == 0)
            GTEST_SKIP() << "the library's allocations do not reach this program's malloc";
        for (long n = 0; n < full.made; ++n) {
            SCOPED_TRACE("allocations refused from the " + std::to_string(n) + "th of " +
                         std::to_string(full.made));
            static Result r;
            ASSERT_TRUE(RunInChild(lib, m.rx, n, &r, &err)) << "the run did not end in order";
            if (r.init != 1) {
                // In the message, or where a block reports (standard error).
                EXPECT_EQ(r.init, 0);
                EXPECT_TRUE(Says(r.initMsg, "memory") || Says(err.c_str(), "memory"))
                    << r.initMsg << "\n" << err;
                EXPECT_TRUE(r.matrixAsGiven);
            } else {
                // Ran: the host's settings, the same text and numbers.
                EXPECT_STREQ(r.initMsg, full.initMsg);
                EXPECT_EQ(std::memcmp(r.matrix, full.matrix, sizeof r.matrix), 0);
            }
            if (!m.rx || r.init != 1)
                continue;
            if (r.getWave != 1) {
                EXPECT_EQ(r.getWave, 0);
                EXPECT_TRUE(Says(r.waveMsg, "memory")) << r.waveMsg;
                EXPECT_EQ(r.clocks[0], -1.0);
            } else {
                EXPECT_EQ(std::memcmp(r.wave, full.wave, sizeof r.wave), 0);
                EXPECT_EQ(std::memcmp(r.clocks, full.clocks, sizeof r.clocks), 0);
            }
        }
    }
}

} // namespace
