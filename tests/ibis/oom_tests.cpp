// The checker when memory runs out: a file of 100,000 pins checked under
// address-space limits too small for it.  Whatever the limit, the run ends
// in order, never by a signal: either the reader's own message and a failed
// verdict (status 1), or one line on standard error and status 2.  Each run
// is a child whose limit is set between fork and exec, so the test program
// itself is never limited.  Not built under the sanitizers, whose shadow
// memory does not fit under such limits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "checker_run.h"

namespace {

struct LimitedRun {
    bool signalled = false;
    int code = -1; // exit status, or the signal's number when signalled
    std::string out, err;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the checker on file in dir with its address space limited to kb
// kilobytes (0: no limit).
LimitedRun RunLimited(const std::string& dir, const char* file, long kb)
{
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    LimitedRun r;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(121);
        if (kb > 0) {
            const struct rlimit lim = {(rlim_t)kb * 1024, (rlim_t)kb * 1024};
            if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(122);
        }
        execl(IBISLINT, IBISLINT, "-n", "-c", "-q", file, (char*)nullptr);
        _exit(123);
    }
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) != pid) return r;
    r.signalled = WIFSIGNALED(st);
    r.code = r.signalled ? WTERMSIG(st) : WEXITSTATUS(st);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// Pin names of at most five characters: "P" and the number in base 36.
std::string PinName(long i)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    do {
        s.insert(s.begin(), digits[i % 36]);
        i /= 36;
    } while (i > 0);
    return "P" + s;
}

// A clean file: one component of n pins, all of one input model.
std::string PinsFile(long n)
{
    std::string f = "[IBIS Ver] 5.0\n[File Name] pins.ibs\n[File Rev] 1.0\n"
                    "[Date] 10 December 2026\n[Source] oom test\n"
                    "[Component] chip\n[Manufacturer] Nobody Semiconductors\n[Package]\n"
                    "| variable typ min max\nR_pkg 0.2 0.1 0.3\nL_pkg 3.0nH 2.0nH 4.0nH\n"
                    "C_pkg 0.6pF 0.5pF 0.7pF\n"
                    "[Pin] signal_name model_name R_pin L_pin C_pin\n";
    for (long i = 0; i < n; i++) {
        const std::string p = PinName(i);
        f += p + " s_" + p + " in 0.2 3.1nH 0.6pF\n";
    }
    f += "[Model] in\nModel_type Input\nC_comp 1p NA NA\nVinl = 0.8\nVinh = 2.0\n"
         "[Voltage Range] 3.3 NA NA\n"
         "[GND Clamp]\n-3.3 -0.1 NA NA\n0 0 NA NA\n3.3 0 NA NA\n"
         "[POWER Clamp]\n-3.3 0.1 NA NA\n0 0 NA NA\n3.3 0 NA NA\n[End]\n";
    return f;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class CheckerMemory : public CheckerTempDir {};
class CheckerOutOfMemory : public CheckerTempDir, public ::testing::WithParamInterface<long> {};

// Without a limit the file passes: what the limits do to it is memory alone.
TEST_F(CheckerMemory, PinsFilePassesWithoutALimit)
{
    Write("pins.ibs", PinsFile(100000));
    const LimitedRun r = RunLimited(dir_, "pins.ibs", 0);
    ASSERT_FALSE(r.signalled);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Errors  : 0\n\nFile Passed\n");
    EXPECT_EQ(r.err, "");
}

TEST_P(CheckerOutOfMemory, EndsInOrder)
{
    Write("pins.ibs", PinsFile(100000));
    const LimitedRun r = RunLimited(dir_, "pins.ibs", GetParam());
    ASSERT_FALSE(r.signalled) << "killed by signal " << r.code << "; stderr: " << r.err;
    if (r.code == 1) {
        // The reader said what it could not allocate, and the file failed.
        EXPECT_TRUE(r.out.find("Unable to allocate") != std::string::npos ||
                    r.out.find("Memory allocation failed") != std::string::npos)
            << r.out.substr(0, 2000);
        EXPECT_TRUE(EndsWith(r.out, "\nFile Failed\n")) << r.out.substr(0, 2000);
        EXPECT_EQ(r.err, "");
    } else {
        // Stopped: no verdict, one line that says why.
        EXPECT_EQ(r.code, 2) << "stderr: " << r.err;
        EXPECT_EQ(r.err, "ibislint: out of memory\n");
        EXPECT_EQ(r.out.find("File Passed"), std::string::npos);
        EXPECT_EQ(r.out.find("File Failed"), std::string::npos);
    }
}

// From about the least a program of the C++ library can start in to about
// what the whole check needs, in kilobytes.
INSTANTIATE_TEST_SUITE_P(Limits, CheckerOutOfMemory,
                         ::testing::Values(10000L, 12000L, 14000L, 16000L, 20000L, 25000L,
                                           30000L, 35000L),
                         [](const ::testing::TestParamInfo<long>& i) {
                             return std::to_string(i.param) + "kB";
                         });

} // namespace
