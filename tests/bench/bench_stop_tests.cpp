// How the benchmarks stop: a table that cannot be written, a disk that
// fills, a signal, a reader that goes, a child that crashes or never ends,
// a name already there. Whatever the stop, one line says why (or the signal
// ends the benchmark as it ends any program), nothing is left in TMPDIR, no
// child runs on, and nothing outside the benchmark's folder is written.
#include "bench_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchtest::BenchRun;
using benchtest::UnderFileSizeLimit;
namespace fs = std::filesystem;

#ifndef AMIHOST_RUNS_BENCH
#define AMIHOST_RUNS_BENCH ""
#endif
#ifndef RX_GETWAVE_BENCH
#define RX_GETWAVE_BENCH ""
#endif

std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

// text with the characters a regular expression gives a meaning escaped.
std::string Literal(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// Whether the process pid has ended: gone, or a zombie that no longer runs
// (waiting for a parent that is not the test to reap it). Waits up to 2 s.
bool Ended(pid_t pid)
{
    for (int i = 0; i < 200; ++i) {
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t paren = text.rfind(") ");
        if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The pid a stand-in wrote to path, waiting up to 10 s for it; 0 if none.
pid_t WaitForPid(const fs::path& path)
{
    for (int i = 0; i < 1000; ++i) {
        std::ifstream in(path);
        long pid = 0;
        if (in >> pid && pid > 0)
            return static_cast<pid_t>(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// The name of a case made of one row of each of two tables.
struct BothNames {
    template <class A, class B>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<A, B>>& i) const
    {
        return std::string(std::get<0>(i.param).name) + std::get<1>(i.param).name;
    }
};

// The checker's report of a file with nothing to say, as its totals end it.
const char kCleanReport[] = "printf 'Errors  : 0\\n\\nFile Passed\\n'\n";

// ---------------------------------------------------------------------------
// A table that cannot be written: every benchmark, to a full device and with
// standard output closed, ends with one line naming standard output and the
// system's reason, and exit status 2, its folder removed: its table, or its
// usage. The programs on Google Benchmark only list their cases.

struct Program {
    const char* name;
    const char* path; // "" where it is not built
    std::vector<std::string> args;
};

void PrintTo(const Program& c, std::ostream* os) { *os << c.name; }

const Program kPrograms[] = {
    {"Read", IBIS_READ_BENCH, {"1"}},
    {"Number", IBIS_NUMBER_BENCH, {"--mb", "1"}},
    {"ScaleList", IBIS_SCALE_BENCH, {"--list"}},
    {"ScaleRun", IBIS_SCALE_BENCH, {"--only", "pins", "--small", "1", "--factor", "2"}},
    {"Runs", AMIHOST_RUNS_BENCH, {"--runs", "1"}},
    {"Blocks", BLOCKS_BENCH, {"--benchmark_list_tests=true"}},
    {"Rows", IBIS_ROWS_BENCH, {"--benchmark_list_tests=true"}},
    {"Checks", IBIS_CHECKS_BENCH, {"--benchmark_list_tests=true"}},
    // A list loads no library, whose banners would come before the line.
    {"GetWave", RX_GETWAVE_BENCH, {"--benchmark_list_tests=true"}},
    // The usage goes the same way as a table.
    {"ReadHelp", IBIS_READ_BENCH, {"--help"}},
    {"RunsHelp", AMIHOST_RUNS_BENCH, {"-h"}},
    {"BlocksHelp", BLOCKS_BENCH, {"--help"}},
    {"GetWaveHelp", RX_GETWAVE_BENCH, {"-h"}},
};

struct Fault {
    const char* name;
    bool closed; // standard output closed, else /dev/full
    const char* reason;
};

void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

const Fault kFaults[] = {
    {"FullDevice", false, "No space left on device"},
    {"Closed", true, "Bad file descriptor"},
};

class BenchOutputFault : public BenchRun,
                         public ::testing::WithParamInterface<std::tuple<Program, Fault>> {};

TEST_P(BenchOutputFault, StopsWithOneLine)
{
    const Program& p = std::get<0>(GetParam());
    const Fault& f = std::get<1>(GetParam());
    if (*p.path == '\0')
        GTEST_SKIP() << p.name << " is not built here";
    if (f.closed)
        m_closeOut = true;
    else if (access("/dev/full", W_OK) == 0)
        m_out = "/dev/full";
    else
        GTEST_SKIP() << "no /dev/full here";
    const Result r = Run(p.path, p.args);
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string line =
        BaseName(p.path) + ": stopped: cannot write the standard output: " + f.reason + "\n";
    EXPECT_EQ(r.err, line);
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Outputs, BenchOutputFault,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kFaults)),
                         BothNames());

// ---------------------------------------------------------------------------
// A full disk: the benchmarks that write files stop at the first write that
// fails, with one line naming the file and the system's reason, and exit
// status 2; nothing is measured and nothing is left. Under a shell's file
// size limit with SIGXFSZ at its default, and on an 8 KB file system where
// the machine lets a test make one.

struct Writer {
    const char* name;
    const char* path;
    std::vector<std::string> args;
    const char* folder; // the stem of its folder
    const char* file;   // its first file, as a regular expression
};

void PrintTo(const Writer& c, std::ostream* os) { *os << c.name; }

const Writer kWriters[] = {
    {"Read", IBIS_READ_BENCH, {"1"}, "ibis_read", R"(ibis_scale_[0-9]+_1\.ibs)"},
    {"Number", IBIS_NUMBER_BENCH, {"--mb", "1"}, "ibis_number", R"(ibis_number_[0-9]+_17\.ibs)"},
};

struct Disk {
    const char* name;
    bool tmpfs; // an 8 KB file system, else a file size limit of 20 blocks
    const char* reason;
};

void PrintTo(const Disk& c, std::ostream* os) { *os << c.name; }

const Disk kDisks[] = {
    {"FileSizeLimit", false, "File too large"},
    {"FullFileSystem", true, "No space left on device"},
};

class BenchFullDisk : public BenchRun,
                      public ::testing::WithParamInterface<std::tuple<Writer, Disk>> {};

TEST_P(BenchFullDisk, StopsAtTheFirstFailedWrite)
{
    const Writer& w = std::get<0>(GetParam());
    const Disk& d = std::get<1>(GetParam());
    const fs::path disk = m_dir / "disk";
    fs::create_directory(disk);
    m_tmpdir = disk;
    const fs::path listing = m_dir / "listing.txt";
    Result r;
    if (!d.tmpfs) {
        r = Run("sh", UnderFileSizeLimit(w.path, w.args));
        std::ofstream list(listing);
        for (const auto& e : fs::recursive_directory_iterator(disk))
            list << e.path().lexically_relative(disk).string() << "\n";
    } else {
        const std::string why = WhyNoSmallDisk(disk);
        if (!why.empty())
            GTEST_SKIP() << "no file system can be made here: " << why;
        // Mounted in a namespace of its own over the folder TMPDIR names;
        // what it holds afterwards is listed there.
        std::vector<std::string> args = {
            "-rm", "sh", "-c",
            "mount -t tmpfs -o size=8k none \"$0\" || exit 125\n\"$@\"\nstatus=$?\n"
            "(cd \"$0\" && find . -mindepth 1) > \"" + listing.string() + "\"\nexit $status\n",
            disk.string(), w.path};
        args.insert(args.end(), w.args.begin(), w.args.end());
        r = Run("unshare", args);
        if (r.status == 125)
            GTEST_SKIP() << "no file system can be made here: " << r.err.substr(0, 200);
    }
    EXPECT_EQ(r.status, 2) << r.err;
    const std::regex line(Literal(BaseName(w.path) + ": stopped: cannot write " + disk.string() + "/" +
                                  w.folder + "_") +
                          "[A-Za-z0-9]{6}/" + w.file + Literal(": " + std::string(d.reason)) + "\n");
    EXPECT_TRUE(std::regex_match(r.err, line)) << r.err;
    EXPECT_EQ(r.out.find("Targets"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Checker on"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(listing), "");
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Disks, BenchFullDisk,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::ValuesIn(kDisks)),
                         BothNames());

// ---------------------------------------------------------------------------
// The benchmarks that run children, each with a stand-in for its child.

enum class Runner { Scale, Runs };

void PrintTo(Runner b, std::ostream* os) { *os << (b == Runner::Scale ? "Scale" : "Runs"); }

std::string PathOf(Runner b) { return b == Runner::Scale ? IBIS_SCALE_BENCH : AMIHOST_RUNS_BENCH; }

// The command line that runs the stand-in at path, at the smallest sizes.
std::vector<std::string> ArgsFor(Runner b, const std::string& standIn)
{
    if (b == Runner::Scale)
        return {"--only", "pins", "--small", "1", "--factor", "2", "--ibislint", standIn};
    return {"--runs", "1", "--amihost", standIn};
}

// A stop signal in the middle of a run: the child and what it started are
// ended, the folder removed, and the signal ends the benchmark.
struct Stop {
    const char* name;
    Runner runner;
    int signal;
};

void PrintTo(const Stop& c, std::ostream* os) { *os << c.name; }

const Stop kStops[] = {
    {"ScaleInt", Runner::Scale, SIGINT},   {"ScaleTerm", Runner::Scale, SIGTERM},
    {"ScaleHup", Runner::Scale, SIGHUP},   {"RunsInt", Runner::Runs, SIGINT},
    {"RunsTerm", Runner::Runs, SIGTERM},
};

class BenchStopSignal : public BenchRun, public ::testing::WithParamInterface<Stop> {};

TEST_P(BenchStopSignal, EndsItsChildrenAndLeavesNothing)
{
    const Stop& c = GetParam();
    if (PathOf(c.runner).empty())
        GTEST_SKIP() << "amihost_runs_bench is not built here";
    // A child that starts another and waits for it.
    const std::string d = m_dir.string();
    const std::string standIn = Script(
        "child", "sleep 30 &\necho $! > '" + d + "/g.tmp' && mv '" + d + "/g.tmp' '" + d +
                     "/grandchild.pid'\necho $$ > '" + d + "/c.tmp' && mv '" + d + "/c.tmp' '" + d +
                     "/child.pid'\nwait\n");
    const pid_t bench = Launch(PathOf(c.runner), ArgsFor(c.runner, standIn));
    const pid_t child = WaitForPid(m_dir / "child.pid");
    const pid_t grandchild = WaitForPid(m_dir / "grandchild.pid");
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    kill(bench, c.signal);
    const Result r = Finish(bench);
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(Ended(child));
    EXPECT_TRUE(Ended(grandchild));
    EXPECT_TRUE(LeftNothing());
    kill(child, SIGKILL);
    kill(grandchild, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Signals, BenchStopSignal, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<Stop>& i) { return i.param.name; });

// A reader that goes after the first line (| head -1): the next row cannot
// be written, which stops the benchmark with its line and status 2, its
// folder removed. The stand-in waits until the reader has gone.
class BenchEarlyClose : public BenchRun, public ::testing::WithParamInterface<Runner> {};

TEST_P(BenchEarlyClose, StopsWithOneLine)
{
    const Runner b = GetParam();
    if (PathOf(b).empty())
        GTEST_SKIP() << "amihost_runs_bench is not built here";
    const std::string standIn =
        Script("child", "while [ ! -e '" + m_dir.string() + "/go' ]; do sleep 0.02; done\n" +
                            std::string(kCleanReport));
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const pid_t bench = Launch(PathOf(b), ArgsFor(b, standIn), fds[1]);
    close(fds[1]);
    // The first line, waited for at most 10 s: a benchmark that holds its
    // table back until the stand-in has run would wait for ever.
    std::string first;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        first += c;
    close(fds[0]);
    std::ofstream(m_dir / "go") << "";
    const Result r = Finish(bench);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, BaseName(PathOf(b)) + ": stopped: cannot write the standard output: Broken pipe\n");
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Benches, BenchEarlyClose, ::testing::Values(Runner::Scale, Runner::Runs),
                         ::testing::PrintToStringParamName());

// How a host run ended is in its row: its exit status with what the host
// said, the signal that killed it by name, or the time limit it passed, at
// which it was ended. Each of the four cases fails alike; the exit status
// is 1.
struct ChildEnd {
    const char* name;
    const char* body; // the stand-in's
    std::vector<std::string> options;
    const char* failure;   // after "the run failed: "
    const char* complaint; // the lines of the host's that follow
};

void PrintTo(const ChildEnd& c, std::ostream* os) { *os << c.name; }

const ChildEnd kEnds[] = {
    {"Exits", "echo 'amihost: no model here' >&2\nexit 3\n", {}, "exited with status 3",
     "  amihost: no model here\n"},
    {"Crashes", "kill -SEGV $$\n", {}, "killed by SIGSEGV", ""},
    {"Aborts", "kill -ABRT $$\n", {}, "killed by SIGABRT", ""},
    {"NeverEnds", "echo $$ > \"$0.pid\"\nexec sleep 30\n", {"--timeout", "0.3"},
     "it did not end within 0.3 s", ""},
};

class RunsBenchChildEnd : public BenchRun, public ::testing::WithParamInterface<ChildEnd> {};

TEST_P(RunsBenchChildEnd, NamedInItsRow)
{
    const ChildEnd& c = GetParam();
    if (PathOf(Runner::Runs).empty())
        GTEST_SKIP() << "amihost_runs_bench is not built here";
    const std::string standIn = Script("host", c.body);
    std::vector<std::string> args = ArgsFor(Runner::Runs, standIn);
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto start = std::chrono::steady_clock::now();
    const Result r = Run(AMIHOST_RUNS_BENCH, args);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* row : {"chained              1024", "chained             16384",
                            "transmitter alone    4096", "transmitter alone   65536"}) {
        const std::string line =
            std::string(row) + ": the run failed: " + c.failure + "\n" + c.complaint;
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
    }
    if (fs::exists(standIn + ".pid")) {
        // Ended at the limit: four runs of 0.3 s, not of 30.
        EXPECT_LT(seconds, 10.0);
        EXPECT_TRUE(Ended(WaitForPid(standIn + ".pid")));
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, RunsBenchChildEnd, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<ChildEnd>& i) { return i.param.name; });

// A name already there where the scale benchmark makes a folder, planted by
// the stand-in in the benchmark's own folder while it checks the small
// size, or left by an earlier run in a --keep folder: it stops the
// benchmark, with one line naming the folder, and nothing is written
// through it. What the link names stays as it was.
struct Planted {
    const char* name;
    const char* plant; // the stand-in's shell words at N = 1, "" for none
    bool keep;         // the files go to --keep DIR, whose pins_1 is there already
    const char* folder;
};

void PrintTo(const Planted& c, std::ostream* os) { *os << c.name; }

const Planted kPlanted[] = {
    {"LinkToAFolder", "[ -L ../pins_2 ] || ln -s \"$OUT\" ../pins_2", false, "pins_2"},
    {"FolderWithALinkedFile", "mkdir ../pins_2 && ln -s \"$OUT/kept.txt\" ../pins_2/pins.ibs",
     false, "pins_2"},
    {"KeptByAnEarlierRun", "", true, "pins_1"},
};

class ScaleBenchPlantedName : public BenchRun, public ::testing::WithParamInterface<Planted> {};

TEST_P(ScaleBenchPlantedName, IsNeverWrittenThrough)
{
    const Planted& c = GetParam();
    const fs::path outside = m_dir / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "kept.txt") << "not the benchmark's\n";
    const std::string standIn =
        Script("checker", "OUT='" + outside.string() + "'\ncase \"$PWD\" in */pins_1) " + c.plant +
                              " 2>/dev/null ;; esac\n" + kCleanReport);
    std::vector<std::string> args = ArgsFor(Runner::Scale, standIn);
    const fs::path kept = m_dir / "kept";
    if (c.keep) {
        fs::create_directories(kept / "pins_1");
        std::ofstream(kept / "pins_1" / "pins.ibs") << "an earlier run's\n";
        args.insert(args.end(), {"--keep", kept.string()});
    }
    const Result r = Run(IBIS_SCALE_BENCH, args);
    EXPECT_EQ(r.status, 2);
    const std::string root =
        c.keep ? Literal(kept.string()) : Literal((m_dir / "tmp").string()) + "/ibis_scale_[A-Za-z0-9]{6}";
    const std::regex line(Literal("ibis_scale_bench: stopped: cannot make the folder ") + root + "/" +
                          c.folder + Literal(": File exists") + "\n");
    EXPECT_TRUE(std::regex_match(r.err, line)) << r.err;
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(outside))
        left.push_back(e.path().lexically_relative(outside).string());
    EXPECT_EQ(left, std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(ReadFile(outside / "kept.txt"), "not the benchmark's\n");
    if (c.keep) {
        EXPECT_EQ(ReadFile(kept / "pins_1" / "pins.ibs"), "an earlier run's\n");
    }
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Names, ScaleBenchPlantedName, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<Planted>& i) { return i.param.name; });

// ---------------------------------------------------------------------------
// Descriptors that run out, under a shell's ulimit -n from the fewest with
// which the program starts to enough for a whole run: each limit stops the
// benchmark with one line and status 2 where a file, the null device or a
// child's pipe cannot be had (a file that cannot be read named with the
// system's reason), or leaves a row that says how a size's child could not
// start, with status 1; never a crash, never a row without figures passed
// for a whole run, never its folder left behind. Somewhere on the way the
// measuring child of ibis_read_bench cannot read its file.

struct Limited {
    const char* name;
    const char* path;
    std::vector<std::string> args;
    const char* whole;  // in the output of a whole run
    const char* reads;  // a stop at some limit, as a regular expression; nullptr for none
};

void PrintTo(const Limited& c, std::ostream* os) { *os << c.name; }

const Limited kLimited[] = {
    {"Read", IBIS_READ_BENCH, {"1"}, "\nTargets:\n",
     R"(ibis_read_bench: stopped: cannot read .*/ibis_read_[A-Za-z0-9]{6}/ibis_scale_[0-9]+_1\.ibs: Too many open files\n)"},
    {"Scale", IBIS_SCALE_BENCH, {"--only", "pins", "--small", "1", "--factor", "2"},
     " of 1 constructs flagged", "ibis_scale_bench: stopped: cannot start the checker: Too many open files\n"},
};

class BenchDescriptors : public BenchRun, public ::testing::WithParamInterface<Limited> {};

TEST_P(BenchDescriptors, StopOrSayWhy)
{
    const Limited& c = GetParam();
    bool stoppedThere = false, whole = false;
    for (int n = 4; n <= 64 && !whole; ++n) {
        std::vector<std::string> args = {"-c", "ulimit -n " + std::to_string(n) +
                                                   " || exit 125\nexec \"$0\" \"$@\"\n",
                                         c.path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Run("sh", args);
        ASSERT_NE(r.status, 125) << "no ulimit -n here";
        SCOPED_TRACE("ulimit -n " + std::to_string(n) + "\n" + r.out + r.err);
        EXPECT_TRUE(LeftNothing());
        if (r.status == 127 && r.out.empty())
            continue; // too few for the loader
        if (r.status == 2) {
            const std::string head = BaseName(c.path) + ": stopped: ";
            EXPECT_EQ(r.err.compare(0, head.size(), head), 0);
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
            stoppedThere |= c.reads != nullptr && std::regex_match(r.err, std::regex(c.reads));
            continue;
        }
        if (r.status == 1 && std::string(c.name) == "Read") {
            EXPECT_EQ(r.err, "");
            EXPECT_NE(r.out.find("measurement failed: cannot start it: Too many open files"),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(c.whole), std::string::npos);
        EXPECT_EQ(r.out.find(" -/-"), std::string::npos);
        whole = true;
    }
    EXPECT_TRUE(whole);
    EXPECT_TRUE(stoppedThere);
}

INSTANTIATE_TEST_SUITE_P(Limits, BenchDescriptors, ::testing::ValuesIn(kLimited),
                         [](const ::testing::TestParamInfo<Limited>& i) { return i.param.name; });

} // namespace
