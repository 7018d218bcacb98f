// The model libraries when memory runs out: this host refuses, in turn,
// every allocation a run of each model makes and all after it (its own
// malloc, which the libraries' allocations reach). Whatever the point, the
// AMI call ends in order, never by a signal or an exception into the host;
// an AMI_Init that fails says in its message that memory ran out and leaves
// the host's matrix as it was; an AMI_GetWave that fails says so too; a call
// that succeeds gives exactly what it gives with memory to spare, never a
// run on default settings in place of the host's. The same holds in a thread
// that the host starts once memory is gone, whose first call into a library
// finds none.
#include "model_library.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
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
std::atomic<bool> g_failOnce{false}; // only that one, the rest given

bool Refused()
{
    const long n = g_allocations.fetch_add(1, std::memory_order_relaxed);
    const long from = g_failFrom.load(std::memory_order_relaxed);
    return from >= 0 && (g_failOnce.load(std::memory_order_relaxed) ? n == from : n >= from);
}

// From here on every allocation is refused, and counted as asked for.
void RefuseFromNow()
{
    g_failOnce.store(false);
    g_failFrom.store(g_allocations.load());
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

// The texts that say memory ran out in AMI_Init.
const char kRxNoMemory[] = "The IBIS-AMI model, usb3_rx, cannot initialize: out of memory. ";
const char kTxStopped[] = "The IBIS-AMI model, usb3_tx, stopped: out of memory. ";
const char kTxNoContainer[] = "The IBIS-AMI model, usb3_tx, cannot start: out of memory. ";
const char kRxNoClockMemory[] =
    "The IBIS-AMI model, usb3_rx, has no memory for the clock times of AMI_GetWave. ";

const long kRows = 64;
const long kMaxAggressors = 16;

// What one run of a model gave, written by the child into a fixed block:
// no allocation after the point where memory runs out.
struct Result {
    long made = 0; // allocations of the run
    long init = -1;
    long getWave = -2; // -2: not called
    char initMsg[65536] = {};
    char waveMsg[4096] = {};
    bool matrixAsGiven = false;
    double matrix[(kMaxAggressors + 1) * kRows] = {};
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

// A column of its own for each aggressor, none of them zero, so that a
// column filtered and one left as given tell apart.
void GivenMatrix(double* m, long aggressors)
{
    for (long j = 0; j <= aggressors; ++j)
        for (long i = 0; i < kRows; ++i)
            m[j * kRows + i] = std::ldexp(1.0, -static_cast<int>(i % 5)) * static_cast<double>(j + 1);
}

void Wave(double* w, size_t n, size_t from)
{
    for (size_t i = 0; i < n; ++i)
        w[i] = ((from + i) / 32) % 2 ? 0.4 : -0.4;
}

struct Case {
    const char* what;
    const char* path;
    bool rx;
    long aggressors;
    std::string params;
    long onlyFrom; // -1: every allocation in turn
    bool once;     // that allocation alone refused, not all after it
};

// AMI_Init on the case's matrix and settings, then, for a receiver,
// AMI_GetWave on one block; then AMI_Close.
void RunModel(const ModelLibrary& lib, const Case& k, long failFrom, Result* r)
{
    GivenMatrix(r->matrix, k.aggressors);
    static double given[(kMaxAggressors + 1) * kRows];
    std::memcpy(given, r->matrix, sizeof given);
    static char params[8192];
    std::strncpy(params, k.params.c_str(), sizeof params - 1);
    Wave(r->wave, 256, 0);
    void* handle = nullptr;
    char* msg = nullptr;
    const long start = g_allocations.load();
    g_failOnce.store(k.once);
    if (failFrom >= 0)
        g_failFrom.store(start + failFrom);
    r->init = lib.init(r->matrix, kRows, k.aggressors, 1e-10 / 32, 1e-10, params, nullptr, &handle,
                       &msg);
    Copy(r->initMsg, sizeof r->initMsg, msg);
    r->matrixAsGiven = std::memcmp(r->matrix, given, sizeof given) == 0;
    if (k.rx && lib.getWave) {
        r->getWave = lib.getWave(r->wave, 256, r->clocks, nullptr, handle);
        Copy(r->waveMsg, sizeof r->waveMsg, handle ? msg : nullptr);
    }
    lib.close(handle);
    g_failFrom.store(-1);
    g_failOnce.store(false);
    r->made = g_allocations.load() - start;
}

// body(r) in a child process, its standard error in *err; false when the
// child did not end in order.
template <class R, class Body>
bool RunInChild(Body body, R* r, std::string* err)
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
        static R mine;
        body(&mine);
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

bool Says(const char* text, const char* words) { return std::strstr(text, words) != nullptr; }

// A parameter string of some 6,000 characters: the six settings among many
// branches and leaves the model does not read.
std::string LongParameters()
{
    std::string s = "(usb3_tx";
    for (int i = 0; s.size() < 6000; ++i)
        s += " (unread_" + std::to_string(i) + " (depth " + std::to_string(i) + ") (note \"" +
             std::string(static_cast<size_t>(i % 40), 'x') + "\"))";
    s += " (xtx_process 1) (xvptx 1.0) (xtx_boost_en 0) (xtx_boost_lvl 1.1) (xtxlvl 110)"
         " (xtxeq 15))";
    return s;
}

TEST(ModelMemory, EveryAllocationRefusedEndsInOrder)
{
    const std::string rxParams = "(usb3_rx (xboost 3) (xrx_process 1))";
    const std::string txParams = "(usb3_tx (xtxeq 15) (xvptx 1.0))";
    const Case cases[] = {
        {"receiver", VESKARO_LIBRARY, true, 0, rxParams, -1, false},
        {"receiver, 4 aggressors", VESKARO_LIBRARY, true, 4, rxParams, -1, false},
        // Memory that is back for the next allocation: the failure must
        // still be told as memory, not as the step that failed.
        {"receiver, one allocation refused", VESKARO_LIBRARY, true, 0, rxParams, -1, true},
        {"transmitter", TOLVANE_LIBRARY, false, 0, txParams, -1, false},
        {"transmitter, 1 aggressor", TOLVANE_LIBRARY, false, 1, txParams, -1, false},
        // The banners outgrow the message's first room.
        {"transmitter, 9 aggressors", TOLVANE_LIBRARY, false, 9, txParams, -1, false},
        {"transmitter, 16 aggressors", TOLVANE_LIBRARY, false, 16, txParams, -1, false},
        {"transmitter, a long parameter string, 9 aggressors", TOLVANE_LIBRARY, false, 9,
         LongParameters(), -1, false},
        // Column 0 shaped, column 1 not yet, when the refusals start.
        {"transmitter, 1 aggressor, from the 67th", TOLVANE_LIBRARY, false, 1, txParams, 67, false},
        {"transmitter, 1 aggressor, one allocation refused", TOLVANE_LIBRARY, false, 1, txParams,
         -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ModelLibrary lib(k.path, RTLD_LOCAL);
        ASSERT_TRUE(lib.Loaded()) << lib.Error();
        // One run here first: the loader gives the library's thread-local
        // data its memory at the first use in a thread, and aborts when it
        // cannot, whatever the library does. The children inherit it.
        static Result warm;
        RunModel(lib, k, -1, &warm);
        static Result full;
        std::string err;
        ASSERT_TRUE(RunInChild([&](Result* r) { RunModel(lib, k, -1, r); }, &full, &err));
        ASSERT_EQ(full.init, 1) << full.initMsg;
        if (k.rx) {
            ASSERT_EQ(full.getWave, 1);
        }
        if (full.made == 0)
            GTEST_SKIP() << "the library's allocations do not reach this program's malloc";
        const long first = k.onlyFrom >= 0 ? k.onlyFrom : 0;
        const long last = k.onlyFrom >= 0 ? k.onlyFrom + 1 : full.made;
        for (long n = first; n < last; ++n) {
            SCOPED_TRACE(std::string(k.once ? "allocation " : "allocations from ") +
                         std::to_string(n) + " (counted from 0) of " + std::to_string(full.made) +
                         " refused");
            static Result r;
            ASSERT_TRUE(RunInChild([&](Result* out) { RunModel(lib, k, n, out); }, &r, &err))
                << "the run did not end in order";
            if (r.init != 1) {
                EXPECT_EQ(r.init, 0);
                if (k.rx)
                    EXPECT_TRUE(Says(r.initMsg, kRxNoMemory)) << r.initMsg << "\n" << err;
                else
                    EXPECT_TRUE(Says(r.initMsg, kTxStopped) || std::strcmp(r.initMsg, kTxNoContainer) == 0)
                        << r.initMsg << "\n" << err;
                EXPECT_TRUE(r.matrixAsGiven);
            } else {
                // Ran: the host's settings, the same text and numbers.
                EXPECT_STREQ(r.initMsg, full.initMsg);
                EXPECT_EQ(std::memcmp(r.matrix, full.matrix, sizeof r.matrix), 0);
            }
            if (!k.rx || r.init != 1)
                continue;
            if (r.getWave != 1) {
                EXPECT_EQ(r.getWave, 0);
                EXPECT_TRUE(Says(r.waveMsg, kRxNoClockMemory)) << r.waveMsg;
                EXPECT_EQ(r.clocks[0], -1.0);
            } else {
                EXPECT_EQ(std::memcmp(r.wave, full.wave, sizeof r.wave), 0);
                EXPECT_EQ(std::memcmp(r.clocks, full.clocks, sizeof r.clocks), 0);
            }
        }
    }
}

// One AMI_GetWave call's outcome.
struct Block {
    long result = -2;
    double wave[512] = {};
    double clocks[512 + 2] = {};
    char msg[1024] = {};
};

// The receiver set up and run on one thread, then called from a second
// thread that the host starts once memory is gone.
struct ThreadRun {
    long init = -1;
    Block first;      // the first thread's block, 256 samples
    Block same;       // the second thread's first call: 256 samples again
    Block smaller;    // then 128
    long asked = -1;  // allocations those two asked for
    Block larger;     // then 512: more clock times than the store holds
    Block after;      // then 256 again
    long close = -2;
};

struct SecondThread {
    const ModelLibrary* lib;
    void* handle;
    char** msg;
    bool refuse;
    ThreadRun* run;
};

void RunBlock(const SecondThread& t, Block* b, long n, size_t from)
{
    Wave(b->wave, static_cast<size_t>(n), from);
    b->result = t.lib->getWave(b->wave, n, b->clocks, nullptr, t.handle);
    Copy(b->msg, sizeof b->msg, *t.msg);
}

void* SecondThreadBody(void* arg)
{
    const SecondThread& t = *static_cast<SecondThread*>(arg);
    if (t.refuse)
        RefuseFromNow();
    const long before = g_allocations.load();
    RunBlock(t, &t.run->same, 256, 256);
    RunBlock(t, &t.run->smaller, 128, 512);
    t.run->asked = g_allocations.load() - before;
    // Refused for its clock times, the block runs nothing: the next one
    // carries on where the last one that ran ended.
    if (t.refuse)
        RunBlock(t, &t.run->larger, 512, 640);
    RunBlock(t, &t.run->after, 256, 640);
    t.run->close = t.lib->close(t.handle);
    g_failFrom.store(-1);
    return nullptr;
}

void RunTwoThreads(const ModelLibrary& lib, bool refuse, ThreadRun* run)
{
    char params[] = "(usb3_rx (xboost 3) (xrx_process 1))";
    double matrix[kRows] = {1.0};
    void* handle = nullptr;
    char* msg = nullptr;
    run->init = lib.init(matrix, kRows, 0, 1e-10 / 32, 1e-10, params, nullptr, &handle, &msg);
    SecondThread t{&lib, handle, &msg, refuse, run};
    RunBlock(t, &run->first, 256, 0);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, SecondThreadBody, &t) != 0)
        _exit(5);
    pthread_join(thread, nullptr);
}

void ExpectSameBlock(const Block& got, const Block& want, long n)
{
    EXPECT_EQ(got.result, 1) << got.msg;
    EXPECT_EQ(std::memcmp(got.wave, want.wave, sizeof(double) * static_cast<size_t>(n)), 0);
    EXPECT_EQ(std::memcmp(got.clocks, want.clocks, sizeof got.clocks), 0);
}

TEST(ModelMemory, ReceiverInAThreadStartedWithoutMemory)
{
    ModelLibrary lib(VESKARO_LIBRARY, RTLD_LOCAL);
    ASSERT_TRUE(lib.Loaded() && lib.getWave) << lib.Error();
    static ThreadRun spare, refused;
    std::string err;
    ASSERT_TRUE(RunInChild([&](ThreadRun* r) { RunTwoThreads(lib, false, r); }, &spare, &err));
    ASSERT_EQ(spare.init, 1);
    ASSERT_EQ(spare.first.result, 1);
    ASSERT_TRUE(RunInChild([&](ThreadRun* r) { RunTwoThreads(lib, true, r); }, &refused, &err))
        << "the run did not end in order\n" << err;

    // Blocks no larger than the last one need no memory at all, in any
    // thread, and so run as they do with memory to spare.
    EXPECT_EQ(spare.asked, 0);
    EXPECT_EQ(refused.asked, 0);
    ExpectSameBlock(refused.same, spare.same, 256);
    ExpectSameBlock(refused.smaller, spare.smaller, 128);
    // A larger one is refused with the reason and runs nothing.
    EXPECT_EQ(refused.larger.result, 0);
    EXPECT_TRUE(Says(refused.larger.msg, kRxNoClockMemory)) << refused.larger.msg;
    EXPECT_EQ(refused.larger.clocks[0], -1.0);
    ExpectSameBlock(refused.after, spare.after, 256);
    EXPECT_EQ(refused.close, 1);
}

// AMI_Init as the first call of a thread that finds no memory, and AMI_Close
// as the first call of such a thread on a handle made elsewhere.
struct FirstCalls {
    long init = -1;
    char initMsg[1024] = {};
    bool handleNull = false;
    bool matrixAsGiven = false;
    long close = -2;
};

struct FirstCallThread {
    const ModelLibrary* lib;
    const char* params;
    void* madeHere; // a handle made by the first thread, closed by this one
    FirstCalls* out;
};

void* FirstCallBody(void* arg)
{
    const FirstCallThread& t = *static_cast<FirstCallThread*>(arg);
    RefuseFromNow();
    double matrix[2 * kRows];
    GivenMatrix(matrix, 1);
    double given[2 * kRows];
    std::memcpy(given, matrix, sizeof given);
    char params[64];
    std::strcpy(params, t.params);
    void* handle = &handle;
    char* msg = nullptr;
    t.out->init = t.lib->init(matrix, kRows, 1, 1e-10 / 32, 1e-10, params, nullptr, &handle, &msg);
    Copy(t.out->initMsg, sizeof t.out->initMsg, msg);
    t.out->handleNull = handle == nullptr;
    t.out->matrixAsGiven = std::memcmp(matrix, given, sizeof given) == 0;
    t.out->close = t.lib->close(t.madeHere);
    g_failFrom.store(-1);
    return nullptr;
}

void RunFirstCalls(const ModelLibrary& lib, const char* params, FirstCalls* out)
{
    double matrix[2 * kRows];
    GivenMatrix(matrix, 1);
    char text[64];
    std::strcpy(text, params);
    void* handle = nullptr;
    char* msg = nullptr;
    lib.init(matrix, kRows, 1, 1e-10 / 32, 1e-10, text, nullptr, &handle, &msg);
    FirstCallThread t{&lib, params, handle, out};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, FirstCallBody, &t) != 0)
        _exit(5);
    pthread_join(thread, nullptr);
}

TEST(ModelMemory, FirstCallsOfAThreadStartedWithoutMemory)
{
    struct Model {
        const char* path;
        const char* params;
        const char* noMemory;
    } models[] = {{VESKARO_LIBRARY, "(usb3_rx (xboost 3))", kRxNoMemory},
                  {TOLVANE_LIBRARY, "(usb3_tx (xtxeq 15))", kTxNoContainer}};
    for (const Model& m : models) {
        SCOPED_TRACE(m.path);
        ModelLibrary lib(m.path, RTLD_LOCAL);
        ASSERT_TRUE(lib.Loaded()) << lib.Error();
        static FirstCalls r;
        std::string err;
        ASSERT_TRUE(RunInChild([&](FirstCalls* out) { RunFirstCalls(lib, m.params, out); }, &r, &err))
            << "the run did not end in order\n" << err;
        EXPECT_EQ(r.init, 0);
        EXPECT_STREQ(r.initMsg, m.noMemory);
        EXPECT_TRUE(r.handleNull);
        EXPECT_TRUE(r.matrixAsGiven);
        EXPECT_EQ(r.close, 1);
    }
}

} // namespace
