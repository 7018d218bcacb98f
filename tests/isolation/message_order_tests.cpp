// A host that sends its standard output and standard error to one log, as
// channel simulators do, with its standard output fully buffered: what the
// host printed before a call stands before what the model writes to
// standard error in that call, and every line stays whole.
#include "model_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LogPath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/quenrix_order_" + std::to_string(getpid()) +
           "_" + name + ".log";
}

struct Case {
    const char* name;
    const char* library;
    bool receiver;
    const char* params;
    double bitTime;
    double sampleInterval;
};

// One host, in a child process: its lines on buffered standard output
// around each AMI call, both streams on one file. With unbuffered, every
// line reaches the file when the host prints it, so that run's log is the
// order of events itself.
void Host(const Case& c, bool buffered)
{
    if (setvbuf(stdout, nullptr, buffered ? _IOFBF : _IONBF, buffered ? 1 << 16 : 0) != 0)
        _exit(120);
    isolation::ModelLibrary lib(c.library, RTLD_LOCAL);
    if (!lib.Loaded())
        _exit(121);
    std::vector<double> impulse(256, 0.0);
    impulse[0] = 1.0;
    std::vector<char> params = rxtest::Text(c.params);
    void* handle = nullptr;
    char* msg = nullptr;
    std::printf("host: before AMI_Init\n");
    const long init = lib.init(impulse.data(), static_cast<long>(impulse.size()), 0,
                               c.sampleInterval, c.bitTime, params.data(), nullptr, &handle, &msg);
    std::printf("host: AMI_Init returned %ld\n", init);
    if (c.receiver && lib.getWave) {
        std::vector<double> wave(1024, 0.3), clocks(1024 + 2);
        std::printf("host: before AMI_GetWave\n");
        const long r = lib.getWave(wave.data(), 1024, clocks.data(), nullptr, handle);
        std::printf("host: AMI_GetWave returned %ld\n", r);
    }
    std::printf("host: before AMI_Close\n");
    const long closed = lib.close(handle);
    std::printf("host: AMI_Close returned %ld\n", closed);
    std::fflush(stdout);
    _exit(0);
}

// The log of one host run; stderrPipeClosed puts standard error on a pipe
// whose reader has gone instead.
std::string RunHost(const Case& c, bool buffered, bool stderrPipeClosed, int* status)
{
    const std::string path = LogPath(c.name);
    int pipeFds[2] = {-1, -1};
    if (stderrPipeClosed && pipe(pipeFds) != 0)
        return "";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0)
            _exit(122);
        if (stderrPipeClosed) {
            close(pipeFds[0]);
            signal(SIGPIPE, SIG_DFL);
            if (dup2(pipeFds[1], 2) < 0)
                _exit(123);
        } else if (dup2(fd, 2) < 0) {
            _exit(123);
        }
        Host(c, buffered);
    }
    if (stderrPipeClosed) {
        close(pipeFds[0]);
        close(pipeFds[1]);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    *status = wstatus;
    std::string log = ReadFile(path);
    std::remove(path.c_str());
    return log;
}

const Case kCases[] = {
    {"receiver", VESKARO_LIBRARY, true, "(usb3_rx)", 1e-10, 1e-10 / 32},
    {"receiver_settings", VESKARO_LIBRARY, true, "(usb3_rx (xrx_process -1) (xboost 0))", 1e-10,
     1e-10 / 32},
    // Refused at a time step where the CTLE is not finite: a failure text.
    {"receiver_refused", VESKARO_LIBRARY, true, "(usb3_rx)", 1e-160, 3.125e-162},
    {"transmitter", TOLVANE_LIBRARY, false, "(usb3_tx (xtxeq 15))", 2e-10, 2e-10 / 32},
    // Finite taps that overflow against the matrix: a failure on stderr.
    {"transmitter_refused", TOLVANE_LIBRARY, false, "(usb3_tx (xvptx 1e298) (xtx_boost_en 0))",
     2e-10, 2e-10 / 32},
};

TEST(MessageOrder, ModelTextStandsAfterTheHostsBufferedLines)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        const std::string inOrder = RunHost(c, false, false, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The model did write to standard error, between the host's lines.
        ASSERT_NE(inOrder.find("host: before AMI_Init\n"), std::string::npos);
        const size_t initLine = inOrder.find("host: AMI_Init returned ");
        ASSERT_NE(initLine, std::string::npos);
        const size_t before = inOrder.find("host: before AMI_Init\n") + 22;
        EXPECT_LT(before, initLine) << "nothing on standard error in AMI_Init:\n" << inOrder;

        const std::string buffered = RunHost(c, true, false, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(buffered, inOrder);
    }
}

// Standard error on a pipe that no one reads: the model's first message
// ends the host by the broken-pipe signal, and what the host printed before
// the call has been written by then.
TEST(MessageOrder, HostsLinesAreWrittenBeforeABrokenStandardErrorEndsIt)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        const std::string log = RunHost(c, true, true, &status);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGPIPE);
        EXPECT_EQ(log, "host: before AMI_Init\n");
    }
}

} // namespace
