// The benchmarks run as a user runs them, in child processes: --help and -h
// get the usage, a bad value of any of their own options is refused with one
// line and status 2 before anything is measured or written, the scale
// benchmark measures only a program that reports as the checker does, and
// the reading benchmark makes the sizes asked and claims only the targets it
// measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "../support/child_result.h"
#include "bench_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef RX_GETWAVE_BENCH
#define RX_GETWAVE_BENCH ""
#endif

namespace {

namespace fs = std::filesystem;

using benchtest::BenchRun;
using benchtest::UnderFileSizeLimit;

// ---------------------------------------------------------------------------
// --help and -h: the usage on standard output, naming the program in its
// first line, status 0, nothing on standard error, nothing measured or
// written. The programs on Google Benchmark add the library's options.

struct Helped {
    const char* name;
    const char* path; // "" where it is not built
    bool library;     // on Google Benchmark
};

void PrintTo(const Helped& c, std::ostream* os) { *os << c.name; }

#ifdef AMIHOST_RUNS_BENCH
#define RUNS_BENCH_PATH AMIHOST_RUNS_BENCH
#else
#define RUNS_BENCH_PATH ""
#endif

const Helped kHelped[] = {
    {"Read", IBIS_READ_BENCH, false},      {"Number", IBIS_NUMBER_BENCH, false},
    {"Scale", IBIS_SCALE_BENCH, false},    {"Runs", RUNS_BENCH_PATH, false},
    {"Blocks", BLOCKS_BENCH, true},        {"Rows", IBIS_ROWS_BENCH, true},
    {"Checks", IBIS_CHECKS_BENCH, true},   {"GetWave", RX_GETWAVE_BENCH, true},
};

class BenchHelp : public BenchRun,
                  public ::testing::WithParamInterface<std::tuple<Helped, const char*>> {};

TEST_P(BenchHelp, UsageOnStandardOutput)
{
    const Helped& c = std::get<0>(GetParam());
    if (*c.path == '\0')
        GTEST_SKIP() << c.name << " is not built here";
    const Result r = Run(c.path, {std::get<1>(GetParam())});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.compare(0, 7, "usage: "), 0) << r.out;
    const std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_NE(first.find(fs::path(c.path).filename().string() + " "), std::string::npos) << first;
    EXPECT_EQ(r.out.find("--benchmark_filter") != std::string::npos, c.library) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Programs, BenchHelp,
                         ::testing::Combine(::testing::ValuesIn(kHelped),
                                            ::testing::Values("--help", "-h")),
                         [](const ::testing::TestParamInfo<std::tuple<Helped, const char*>>& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::strcmp(std::get<1>(i.param), "-h") == 0 ? "Short" : "Long");
                         });

// ---------------------------------------------------------------------------
// Bad values: status 2, exactly the one line on stderr, nothing on stdout and
// no file written.

enum class Bench { Scale, Read, Runs };

struct Refusal {
    const char* name;
    Bench bench;
    std::vector<std::string> args;
    const char* line; // all of stderr but its end of line; {dir} is the test's folder
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

std::string ProgramOf(Bench b)
{
    switch (b) {
    case Bench::Scale: return IBIS_SCALE_BENCH;
    case Bench::Read: return IBIS_READ_BENCH;
    case Bench::Runs: break;
    }
#ifdef AMIHOST_RUNS_BENCH
    return AMIHOST_RUNS_BENCH;
#else
    return "";
#endif
}

std::string Fill(std::string text, const fs::path& dir)
{
    const std::string key = "{dir}";
    for (size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), dir.string());
    return text;
}

#define SCALE_BAD(option, value, allowed)                                                      \
    "ibis_scale_bench: bad value for " option ": '" value "' (" allowed ")"
#define READ_BAD(value) "ibis_read_bench: bad value for MB: '" value "' (a whole number of MB from 1 to 1000)"
#define RUNS_BAD(option, value, allowed)                                                       \
    "amihost_runs_bench: bad value for " option ": '" value "' (" allowed ")"

const Refusal kRefusals[] = {
    // ibis_scale_bench
    {"ScaleSmallMissing", Bench::Scale, {"--small"}, "ibis_scale_bench: --small needs a value"},
    {"ScaleSmallZero", Bench::Scale, {"--small", "0"},
     SCALE_BAD("--small", "0", "a whole number of items, at least 1")},
    {"ScaleSmallNegative", Bench::Scale, {"--small", "-5"},
     SCALE_BAD("--small", "-5", "a whole number of items, at least 1")},
    {"ScaleSmallOutOfRange", Bench::Scale, {"--small", "99999999999999999999"},
     SCALE_BAD("--small", "99999999999999999999", "a whole number of items, at least 1")},
    {"ScaleSmallTimesFactorTooLarge", Bench::Scale,
     {"--small", "4611686018427387904", "--factor", "2"},
     "ibis_scale_bench: --small 4611686018427387904 times --factor 2 is too large"},
    {"ScaleFamilyWithoutTheConstruct", Bench::Scale, {"--family", "pins", "--only", "comp_many"},
     "ibis_scale_bench: no construct of --only is in --family 'pins' (see --list)"},
    {"ScaleFactorOne", Bench::Scale, {"--factor", "1"},
     SCALE_BAD("--factor", "1", "a whole number, at least 2")},
    {"ScaleFactorFraction", Bench::Scale, {"--factor", "2.5"},
     SCALE_BAD("--factor", "2.5", "a whole number, at least 2")},
    {"ScaleTimeoutZero", Bench::Scale, {"--timeout", "0"},
     SCALE_BAD("--timeout", "0", "a number of seconds above 0")},
    {"ScaleTimeoutInfinite", Bench::Scale, {"--timeout", "inf"},
     SCALE_BAD("--timeout", "inf", "a number of seconds above 0")},
    {"ScaleTimeoutOutOfRange", Bench::Scale, {"--timeout", "1e999"},
     SCALE_BAD("--timeout", "1e999", "a number of seconds above 0")},
    {"ScaleSlowNegative", Bench::Scale, {"--slow", "-1"},
     SCALE_BAD("--slow", "-1", "a number of seconds above 0")},
    {"ScaleSlowTrailing", Bench::Scale, {"--slow", "5s"},
     SCALE_BAD("--slow", "5s", "a number of seconds above 0")},
    {"ScaleMemcapZero", Bench::Scale, {"--memcap", "0"},
     SCALE_BAD("--memcap", "0", "a whole number of MB, at least 1")},
    {"ScaleMemcapWord", Bench::Scale, {"--memcap", "lots"},
     SCALE_BAD("--memcap", "lots", "a whole number of MB, at least 1")},
    {"ScaleShowNegative", Bench::Scale, {"--show", "-1"},
     SCALE_BAD("--show", "-1", "a whole number of lines, at least 0")},
    {"ScaleShowMissing", Bench::Scale, {"--codes", "--show"},
     "ibis_scale_bench: --show needs a value"},
    {"ScaleKeepEmpty", Bench::Scale, {"--keep", ""}, SCALE_BAD("--keep", "", "a folder name")},
    {"ScaleOnlyEmpty", Bench::Scale, {"--only", ","},
     SCALE_BAD("--only", ",", "construct names, see --list")},
    {"ScaleCheckerEmpty", Bench::Scale, {"--ibislint", ""},
     SCALE_BAD("--ibislint", "", "the checker program")},
    {"ScaleCheckerFolder", Bench::Scale, {"--only", "pins", "--ibislint", "{dir}"},
     "ibis_scale_bench: cannot run '{dir}'"},
    {"ScaleCheckerNotExecutable", Bench::Scale, {"--only", "pins", "--ibislint", "{dir}/plain"},
     "ibis_scale_bench: cannot run '{dir}/plain'"},
    {"ScaleCheckerAbsent", Bench::Scale, {"--only", "pins", "--ibislint", "{dir}/absent"},
     "ibis_scale_bench: cannot run '{dir}/absent'"},
    // A --keep that is no folder, before anything is written or measured.
    {"ScaleKeepAFile", Bench::Scale, {"--only", "pins", "--small", "1", "--keep", "{dir}/plain"},
     "{dir}/plain: Not a directory"},
    {"ScaleKeepInAFile", Bench::Scale,
     {"--only", "pins", "--small", "1", "--keep", "{dir}/plain/kept"},
     "{dir}/plain/kept: Not a directory"},
    {"ScaleKeepADanglingLink", Bench::Scale,
     {"--only", "pins", "--small", "1", "--keep", "{dir}/dangling"},
     "{dir}/dangling: No such file or directory"},
    // ibis_read_bench: sizes in MB
    {"ReadZero", Bench::Read, {"0"}, READ_BAD("0")},
    {"ReadWord", Bench::Read, {"5", "x"}, READ_BAD("x")},
    {"ReadNegative", Bench::Read, {"-3"}, READ_BAD("-3")},
    {"ReadTrailing", Bench::Read, {"--keep", "12abc"}, READ_BAD("12abc")},
    {"ReadTooLarge", Bench::Read, {"1001"}, READ_BAD("1001")},
    {"ReadOutOfRange", Bench::Read, {"99999999999999999999"}, READ_BAD("99999999999999999999")},
    {"ReadEmpty", Bench::Read, {""}, READ_BAD("")},
    {"ReadUnknownOption", Bench::Read, {"--size", "5"},
     "ibis_read_bench: unknown option '--size'"},
    // amihost_runs_bench
    {"RunsZero", Bench::Runs, {"--runs", "0"},
     RUNS_BAD("--runs", "0", "a whole number of runs, at least 1")},
    {"RunsWord", Bench::Runs, {"--runs", "x"},
     RUNS_BAD("--runs", "x", "a whole number of runs, at least 1")},
    {"RunsNegative", Bench::Runs, {"--runs", "-3"},
     RUNS_BAD("--runs", "-3", "a whole number of runs, at least 1")},
    {"RunsTrailing", Bench::Runs, {"--runs", "3x"},
     RUNS_BAD("--runs", "3x", "a whole number of runs, at least 1")},
    {"RunsOutOfRange", Bench::Runs, {"--runs", "99999999999999999999"},
     RUNS_BAD("--runs", "99999999999999999999", "a whole number of runs, at least 1")},
    {"RunsSpaced", Bench::Runs, {"--runs", " 3"},
     RUNS_BAD("--runs", " 3", "a whole number of runs, at least 1")},
    {"RunsHostEmpty", Bench::Runs, {"--amihost", ""},
     RUNS_BAD("--amihost", "", "the host program")},
    {"RunsReceiverEmpty", Bench::Runs, {"--rx", ""},
     RUNS_BAD("--rx", "", "a model library file")},
    {"RunsTransmitterEmpty", Bench::Runs, {"--runs", "1", "--tx", ""},
     RUNS_BAD("--tx", "", "a model library file")},
};

class BenchRefuses : public BenchRun, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BenchRefuses, OneLineAndStatus2)
{
    const Refusal& c = GetParam();
    const std::string program = ProgramOf(c.bench);
    if (program.empty())
        GTEST_SKIP() << "amihost_runs_bench is not built here";
    std::ofstream(m_dir / "plain") << "#!/bin/sh\n";
    fs::create_symlink(m_dir / "nowhere", m_dir / "dangling");
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(Fill(a, m_dir));
    const Result r = Run(program, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, Fill(c.line, m_dir) + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Values, BenchRefuses, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return i.param.name; });

#ifdef AMIHOST_RUNS_BENCH
// A host program that cannot be run stops the runs benchmark with one line
// naming it and the system's reason, and status 2: found before the runs
// where a look at the file tells, else when its exec fails.
struct CannotRun {
    const char* name;
    const char* program; // {dir} is the test's folder
    const char* reason;
    bool beforeTheRuns; // nothing on stdout: stopped before the table's head
};

void PrintTo(const CannotRun& c, std::ostream* os) { *os << c.name; }

const CannotRun kCannotRun[] = {
    {"Absent", "{dir}/absent", "No such file or directory", true},
    {"InAnAbsentFolder", "{dir}/absent/amihost", "No such file or directory", true},
    {"NotExecutable", "{dir}/plain", "Permission denied", true},
    {"AFolder", "{dir}", "Is a directory", true},
    {"ADevice", "/dev/null", "not a regular file", true},
    // Executable, but no program the system can start: only exec tells.
    {"NotAProgram", "{dir}/garbage", "Exec format error", false},
    {"ScriptWithoutItsInterpreter", "{dir}/orphan", "No such file or directory", false},
};

class RunsBenchCannotRun : public BenchRun, public ::testing::WithParamInterface<CannotRun> {};

TEST_P(RunsBenchCannotRun, StopsWithOneLine)
{
    const CannotRun& c = GetParam();
    Script("plain", "exit 0\n", 0644);
    std::ofstream(m_dir / "garbage") << "not a program\n";
    chmod((m_dir / "garbage").c_str(), 0755);
    std::ofstream(m_dir / "orphan") << "#!" << (m_dir / "absent" / "sh").string() << "\n";
    chmod((m_dir / "orphan").c_str(), 0755);
    const std::string program = Fill(c.program, m_dir);
    const Result r = Run(AMIHOST_RUNS_BENCH, {"--runs", "1", "--amihost", program});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "amihost_runs_bench: stopped: cannot run " + program + ": " + c.reason + "\n");
    if (c.beforeTheRuns) {
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.out.find("run failed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ns/sample\n") == std::string::npos, c.beforeTheRuns) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, RunsBenchCannotRun, ::testing::ValuesIn(kCannotRun),
                         [](const ::testing::TestParamInfo<CannotRun>& i) { return i.param.name; });

// A missing value gets the usage line.
TEST_F(BenchRun, RunsWithoutItsValueGetsTheUsageLine)
{
    const Result r = Run(AMIHOST_RUNS_BENCH, {"--runs"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "usage: " AMIHOST_RUNS_BENCH
                     " [--runs N] [--amihost PATH] [--rx LIBRARY] [--tx LIBRARY] [--timeout S]\n");
    EXPECT_EQ(r.out, "");
}
#endif

// ---------------------------------------------------------------------------
// ibis_scale_bench against programs in the checker's place, on one construct
// at the smallest sizes.

// The checker's report of a file with nothing to say, as its totals end it.
const char kCleanReport[] = "printf 'Errors  : 0\\n\\nFile Passed\\n'\n";

struct Stand {
    const char* name;
    const char* script;  // the stand-in's body, or nullptr for another program
    const char* program; // that program ({dir} is the test's folder)
    std::vector<std::string> options;
    int status;
    const char* err;  // what stderr holds (all of it, with {checker} for the program)
    const char* flags; // the row's flags but T and S, when it has a row
};

void PrintTo(const Stand& c, std::ostream* os) { *os << c.name; }

const Stand kStands[] = {
    // Programs that are not the checker stop the benchmark at their first run.
    {"True", nullptr, "/bin/true", {}, 2,
     "ibis_scale_bench: stopped: '/bin/true' is not the checker: on pins at N = 1 it exited "
     "with status 0 and wrote no totals (\"Errors  :\" ... \"File Passed\" or \"File Failed\")\n",
     nullptr},
    {"False", nullptr, "/bin/false", {}, 2,
     "ibis_scale_bench: stopped: '/bin/false' is not the checker: on pins at N = 1 it exited "
     "with status 1 and wrote no totals (\"Errors  :\" ... \"File Passed\" or \"File Failed\")\n",
     nullptr},
    {"TotalsCutShort", "printf 'Errors  : 0\\n'\nexit 1\n", nullptr, {}, 2,
     "ibis_scale_bench: stopped: '{checker}' is not the checker: on pins at N = 1 it exited "
     "with status 1 and wrote no totals (\"Errors  :\" ... \"File Passed\" or \"File Failed\")\n",
     nullptr},
    {"OtherStatus", "printf 'Errors  : 0\\n\\nFile Passed\\n'\nexit 3\n", nullptr, {}, 2,
     "ibis_scale_bench: stopped: '{checker}' is not the checker, or could not start: on pins at "
     "N = 1 it exited with status 3 (the checker's are 0 and 1)\n",
     nullptr},
    // A good first size and a bad second one stop it too.
    {"BadAtTheLargeSize",
     "case \"$PWD\" in */pins_2) exit 0 ;; esac\nprintf 'Errors  : 0\\n\\nFile Passed\\n'\n",
     nullptr, {}, 2,
     "ibis_scale_bench: stopped: '{checker}' is not the checker: on pins at N = 2 it exited "
     "with status 0 and wrote no totals (\"Errors  :\" ... \"File Passed\" or \"File Failed\")\n",
     nullptr},
    // A checker that a memory cap kills before it starts, as the kernel does
    // when the cap leaves no room to load it: it checks a file of one pin
    // without the cap, and not under it.
    {"KilledBeforeItStartsUnderTheCap",
     "lim=$(ulimit -v)\n"
     "if [ \"$lim\" != unlimited ] && [ \"$lim\" -le 204800 ]; then kill -SEGV $$; fi\n"
     "exec '" IBISLINT "' \"$@\"\n",
     nullptr, {"--memcap", "100"}, 2,
     "ibis_scale_bench: stopped: '{checker}' could not start under --memcap 100: on pins at N = 1 "
     "it was killed by signal 11 (Segmentation fault); it checks a file of one pin without the "
     "cap but not under it\n",
     nullptr},
    // The checker's own faults are flags of its row, and the run goes on.
    {"Reports", kCleanReport, nullptr, {}, 0, "", ""},
    {"ReportsFailed", "printf 'E0905 one\\n\\nErrors  : 1\\n\\nFile Failed\\n'\nexit 1\n",
     nullptr, {}, 0, "", ""},
    {"Crashes", "printf 'E0905 one\\n'\nkill -SEGV $$\n", nullptr, {}, 0, "", "K"},
    // One that starts under the cap and is killed on a larger file: the K
    // of a checker past its memory, or of a crash.
    {"KilledAtTheLargeSizeOnly",
     "case \"$PWD\" in */pins_2) kill -SEGV $$ ;; esac\nexec '" IBISLINT "' \"$@\"\n", nullptr,
     {"--memcap", "100"}, 0, "", "K"},
    {"Hangs", "exec sleep 30\n", nullptr, {"--timeout", "0.2"}, 0, "", "X"},
    {"TheBuiltChecker", nullptr, IBISLINT, {}, 0, "", ""},
    // 2^44 + 1 MB: shifted to bytes in 64 bits it would wrap to a 1 MB cap.
    {"CapBeyondTheLimit", nullptr, IBISLINT, {"--memcap", "17592186044417"}, 0, "", ""},
};

class ScaleBenchChecker : public BenchRun, public ::testing::WithParamInterface<Stand> {};

// The flags at the end of the construct's row but the wall-clock ones (T and
// S, which come and go with the machine's load), or "none" without a row.
std::string RowFlags(const std::string& out)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 5, "pins ") == 0) {
            const size_t bar = line.rfind("| ");
            if (bar == std::string::npos)
                return "?";
            std::string flags;
            for (char f : line.substr(bar + 2))
                if (f != 'T' && f != 'S')
                    flags += f;
            return flags;
        }
    return "none";
}

TEST_P(ScaleBenchChecker, MeasuresOnlyTheChecker)
{
    const Stand& c = GetParam();
    const std::string checker = c.script ? Script("checker", c.script) : Fill(c.program, m_dir);
    std::vector<std::string> args = {"--only", "pins", "--small", "1", "--factor", "2",
                                     "--ibislint", checker};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Run(IBIS_SCALE_BENCH, args);
    EXPECT_EQ(r.status, c.status);
    std::string err = c.err;
    for (size_t at; (at = err.find("{checker}")) != std::string::npos;)
        err.replace(at, 9, checker);
    EXPECT_EQ(r.err, err);
    if (c.flags == nullptr) {
        EXPECT_EQ(RowFlags(r.out), "none");
        EXPECT_EQ(r.out.find("constructs flagged"), std::string::npos);
    } else {
        EXPECT_EQ(RowFlags(r.out), c.flags);
        EXPECT_NE(r.out.find(" of 1 constructs flagged"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(m_dir / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(Stands, ScaleBenchChecker, ::testing::ValuesIn(kStands),
                         [](const ::testing::TestParamInfo<Stand>& i) { return i.param.name; });

// The built checker under caps too small to load it stops the benchmark at
// its first run, whichever way the loading fails on this machine: the
// loader exits with 127, or the kernel kills it.
TEST_F(BenchRun, ScaleCheckerThatCannotStartUnderTheCap)
{
    const std::string stop = "ibis_scale_bench: stopped: '" IBISLINT "' ";
    for (const char* cap : {"1", "2", "3", "4", "5"}) {
        const Result r = Run(IBIS_SCALE_BENCH, {"--only", "pins", "--small", "1", "--factor", "2",
                                                "--ibislint", IBISLINT, "--memcap", cap});
        EXPECT_EQ(r.status, 2) << cap;
        const std::string loader = stop + "is not the checker, or could not start: on pins at "
                                          "N = 1 it exited with status 127 (the checker's are 0 "
                                          "and 1)\n";
        const std::string killed = stop + "could not start under --memcap " + cap +
                                   ": on pins at N = 1 it was killed by signal ";
        const std::string killedEnd =
            "); it checks a file of one pin without the cap but not under it\n";
        const bool byKill = r.err.compare(0, killed.size(), killed) == 0 &&
                            r.err.size() > killed.size() + killedEnd.size() &&
                            r.err.compare(r.err.size() - killedEnd.size(), killedEnd.size(),
                                          killedEnd) == 0 &&
                            r.err.find('\n') == r.err.size() - 1;
        EXPECT_TRUE(r.err == loader || byKill) << cap << ": " << r.err;
        EXPECT_EQ(RowFlags(r.out), "none") << cap;
        EXPECT_EQ(r.out.find("constructs flagged"), std::string::npos) << cap;
        EXPECT_TRUE(fs::is_empty(m_dir / "tmp")) << cap;
    }
}

// The checker's runs start with SIGXFSZ as the benchmark was given it, though
// the benchmark ignores it for its own writes: a stand-in that writes past a
// limit of its own reports as the checker only when the signal killed that
// write, and exits with 3 when the write failed and went on.
struct GivenXfsz {
    const char* name;
    bool ignored; // the benchmark starts with SIGXFSZ ignored
    int status;
    const char* err;
};

void PrintTo(const GivenXfsz& c, std::ostream* os) { *os << c.name; }

const GivenXfsz kGivenXfsz[] = {
    {"Default", false, 0, ""},
    {"Ignored", true, 2,
     "ibis_scale_bench: stopped: '{checker}' is not the checker, or could not start: on pins at "
     "N = 1 it exited with status 3 (the checker's are 0 and 1)\n"},
};

class ScaleBenchGivenXfsz : public BenchRun, public ::testing::WithParamInterface<GivenXfsz> {};

TEST_P(ScaleBenchGivenXfsz, ReachesTheChecker)
{
    const GivenXfsz& c = GetParam();
    const std::string checker = Script("checker", "ulimit -f 1 || exit 4\n"
                                                  "head -c 100000 /dev/zero > big\n"
                                                  "[ $? -gt 128 ] || exit 3\n" +
                                                      std::string(kCleanReport));
    m_ignoreXfsz = c.ignored;
    const Result r = Run(IBIS_SCALE_BENCH, {"--only", "pins", "--small", "1", "--factor", "2",
                                            "--ibislint", checker});
    EXPECT_EQ(r.status, c.status);
    std::string err = c.err;
    for (size_t at; (at = err.find("{checker}")) != std::string::npos;)
        err.replace(at, 9, checker);
    EXPECT_EQ(r.err, err);
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Dispositions, ScaleBenchGivenXfsz, ::testing::ValuesIn(kGivenXfsz),
                         [](const ::testing::TestParamInfo<GivenXfsz>& i) { return i.param.name; });

// Its files go and its folder is removed whatever the name of the folder
// that holds them, a shell's quotes and expansions among its characters:
// after a whole run and after a stop.
TEST_F(BenchRun, ScaleLeavesNothingInAFolderOfAnyName)
{
    m_tmpdir = m_dir / "it's a \"$(touch made)\" `touch made` * ; '";
    fs::create_directory(m_tmpdir);
    const std::vector<std::string> args = {"--only", "pins", "--small", "3000", "--factor", "2"};
    Result r = Run(IBIS_SCALE_BENCH, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_empty(m_tmpdir));
    r = Run("sh", UnderFileSizeLimit(IBIS_SCALE_BENCH, args));
    EXPECT_EQ(r.status, 2);
    const std::string stop = "ibis_scale_bench: stopped: cannot write " + m_tmpdir.string() + "/";
    EXPECT_EQ(r.err.compare(0, stop.size(), stop), 0) << r.err;
    EXPECT_TRUE(fs::is_empty(m_tmpdir));
    EXPECT_TRUE(fs::is_empty(m_dir / "work"));
}

// A table that cannot be written whole to standard output is no result: it
// stops the benchmark with one line and status 2, its folder removed. The
// files of these constructs at 1 and 2 items are below 1 KB and the table of
// them, with what the checker said, above 2 KB, so that only the output
// meets a limit of 2 blocks, of 512 bytes or of 1 KB.
struct OutputFault {
    const char* name;
    bool limit;       // under a file size limit of 2 blocks, else to /dev/full
    const char* reason;
};

void PrintTo(const OutputFault& c, std::ostream* os) { *os << c.name; }

const OutputFault kOutputFaults[] = {
    {"FileSizeLimit", true, "File too large"},
    {"FullDevice", false, "No space left on device"},
};

class ScaleBenchOutputFault : public BenchRun, public ::testing::WithParamInterface<OutputFault> {};

TEST_P(ScaleBenchOutputFault, StopsWithOneLine)
{
    const OutputFault& c = GetParam();
    const std::vector<std::string> args = {
        "--only", "pins,pins_dup,pins_undef_model,pins_undef_many,pins_selector,pins_models,pins_supply",
        "--small", "1", "--factor", "2", "--show", "20"};
    Result r;
    if (c.limit) {
        r = Run("sh", UnderFileSizeLimit(IBIS_SCALE_BENCH, args, 2));
        EXPECT_GE(r.out.size(), 1024u);
        EXPECT_LE(r.out.size(), 2048u);
    } else {
        if (access("/dev/full", W_OK) != 0)
            GTEST_SKIP() << "no /dev/full here";
        m_out = "/dev/full";
        r = Run(IBIS_SCALE_BENCH, args);
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("ibis_scale_bench: stopped: cannot write the standard output: ") +
                         c.reason + "\n");
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Outputs, ScaleBenchOutputFault, ::testing::ValuesIn(kOutputFaults),
                         [](const ::testing::TestParamInfo<OutputFault>& i) {
                             return i.param.name;
                         });

// A checker named by a relative path runs although each run starts in the
// folder of its file, and the benchmark names it as it was given.
struct RelativeChecker {
    const char* name;
    const char* folder; // where the benchmark starts, below the test's folder; "" for the checker's
    const char* path;   // the --ibislint given
};

void PrintTo(const RelativeChecker& c, std::ostream* os) { *os << c.name; }

const RelativeChecker kRelativeCheckers[] = {
    {"NameInTheFolder", "work", "ibislint_copy"},
    {"DotSlash", "work", "./ibislint_copy"},
    {"Subfolder", "work", "bin/ibislint_copy"},
    {"Parent", "work/bin", "../ibislint_copy"},
    {"DotSlashInTheCheckersFolder", "", "./ibislint"},
};

class ScaleBenchRelativeChecker : public BenchRun,
                                  public ::testing::WithParamInterface<RelativeChecker> {};

TEST_P(ScaleBenchRelativeChecker, Runs)
{
    const RelativeChecker& c = GetParam();
    fs::create_directory(m_dir / "work" / "bin");
    fs::copy_file(IBISLINT, m_dir / "work" / "ibislint_copy");
    fs::copy_file(IBISLINT, m_dir / "work" / "bin" / "ibislint_copy");
    m_cwd = *c.folder ? m_dir / c.folder : fs::path(IBISLINT).parent_path();
    const Result r = Run(IBIS_SCALE_BENCH,
                         {"--only", "pins", "--small", "1", "--factor", "2", "--ibislint", c.path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.compare(0, std::string("IBIS checker at scale: ").size() + strlen(c.path) + 11,
                            std::string("IBIS checker at scale: ") + c.path + " -n -c -q, "),
              0)
        << r.out;
    EXPECT_EQ(RowFlags(r.out), "");
    EXPECT_NE(r.out.find(" of 1 constructs flagged"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(m_dir / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ScaleBenchRelativeChecker, ::testing::ValuesIn(kRelativeCheckers),
                         [](const ::testing::TestParamInfo<RelativeChecker>& i) {
                             return i.param.name;
                         });

// A generated file that cannot be written whole stops the benchmark with one
// line naming the file and the system's reason, before the checker is run on
// what was written.  The full disk is a 32 KB file system made for the test
// where the machine lets a test make one (a tmpfs in a namespace of its
// own), and always a limit on the size of the files the benchmark writes,
// set by a shell's ulimit with SIGXFSZ at its default, as a user's shell
// leaves it.
struct FullDisk {
    const char* name;
    bool keep; // the files go to --keep DIR on the full disk, else TMPDIR is on it
};

void PrintTo(const FullDisk& c, std::ostream* os) { *os << c.name; }

const FullDisk kFullDisks[] = {{"Keep", true}, {"Tmpdir", false}};

class ScaleBenchFullDisk : public BenchRun, public ::testing::WithParamInterface<FullDisk> {
protected:
    // Runs the benchmark on pins of 3,000 rows (some 130 KB) with the files
    // on the full disk, full; through a tmpfs when mounted, else under a
    // file size limit, and then writes what the disk holds afterwards to
    // listing.txt.
    Result RunOnFullDisk(const fs::path& disk, bool tmpfs)
    {
        std::vector<std::string> args = {"--only", "pins", "--small", "3000", "--factor", "2"};
        if (GetParam().keep)
            args.insert(args.end(), {"--keep", (disk / "kept").string()});
        else
            m_tmpdir = disk;
        const std::string listing = (m_dir / "listing.txt").string();
        if (!tmpfs) {
            const Result r = Run("sh", UnderFileSizeLimit(IBIS_SCALE_BENCH, args));
            std::vector<std::string> names;
            for (const auto& e : fs::recursive_directory_iterator(disk))
                names.push_back(fs::relative(e.path(), disk).string());
            std::sort(names.begin(), names.end());
            std::ofstream list(listing);
            for (const std::string& n : names)
                list << n << "\n";
            return r;
        }
        std::vector<std::string> wrapped = {
            "-rm", "sh", "-c",
            "mount -t tmpfs -o size=32k none \"$1\" || exit 125\nshift\n\"$@\"\nstatus=$?\n"
            "(cd \"$0\" && find . -mindepth 1 | sed 's,^\\./,,' | LC_ALL=C sort) > \"" + listing + "\"\n"
            "exit $status\n",
            disk.string(), disk.string(), IBIS_SCALE_BENCH};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        return Run("unshare", wrapped);
    }

    void Expect(const Result& r, const fs::path& disk, const std::string& reason)
    {
        EXPECT_EQ(r.status, 2) << r.err;
        // The line names the file in its folder: kept/pins_3000 or
        // ibis_scale_XXXXXX/pins_3000.
        const std::string head = "ibis_scale_bench: stopped: cannot write " + disk.string() + "/";
        const std::string tail = "/pins_3000/pins.ibs: " + reason + "\n";
        EXPECT_EQ(r.err.compare(0, head.size(), head), 0) << r.err;
        ASSERT_GT(r.err.size(), head.size() + tail.size()) << r.err;
        EXPECT_EQ(r.err.compare(r.err.size() - tail.size(), tail.size(), tail), 0) << r.err;
        const std::string folder = r.err.substr(head.size(), r.err.size() - head.size() - tail.size());
        if (GetParam().keep)
            EXPECT_EQ(folder, "kept");
        else
            EXPECT_EQ(folder.compare(0, 11, "ibis_scale_"), 0) << folder;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(RowFlags(r.out), "none");
        EXPECT_EQ(r.out.find("constructs flagged"), std::string::npos);
        EXPECT_EQ(r.out.find("files kept in"), std::string::npos);
        // What the benchmark made is left only where it was asked to keep it.
        const std::string left = ReadFile(m_dir / "listing.txt");
        if (GetParam().keep)
            EXPECT_EQ(left, "kept\nkept/pins_3000\nkept/pins_3000/pins.ibs\n");
        else
            EXPECT_EQ(left, "");
    }
};

TEST_P(ScaleBenchFullDisk, StopsWithOneLine)
{
    // A limit on the size of each file written.
    const fs::path limited = m_dir / "limited";
    fs::create_directory(limited);
    Expect(RunOnFullDisk(limited, false), limited, "File too large");

    // A full file system, where one can be made.
    const fs::path disk = m_dir / "disk";
    fs::create_directory(disk);
    const std::string why = WhyNoSmallDisk(disk);
    if (!why.empty()) {
        std::cout << "[   NOTE   ] no file system can be made here (" << why
                  << "): the full disk was the file size limit only\n";
        RecordProperty("full_disk", "file size limit only");
        return;
    }
    RecordProperty("full_disk", "file size limit and a 32 KB tmpfs");
    Expect(RunOnFullDisk(disk, true), disk, "No space left on device");
}

INSTANTIATE_TEST_SUITE_P(Disks, ScaleBenchFullDisk, ::testing::ValuesIn(kFullDisks),
                         [](const ::testing::TestParamInfo<FullDisk>& i) { return i.param.name; });

// ---------------------------------------------------------------------------
// ibis_read_bench: the file made is the size asked, within 5%, and a target
// that compares the largest size with the smallest is met or not only where
// two sizes were measured.

// The target lines of the table, by their start.
std::vector<std::string> TargetLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out.substr(std::min(out.size(), out.find("\nTargets:\n"))));
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 2, "  ") == 0)
            lines.push_back(line);
    return lines;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Claims {
    const char* name;
    std::vector<std::string> sizes;
    bool compared; // the linear and held-heap targets measured
};

void PrintTo(const Claims& c, std::ostream* os) { *os << c.name; }

const Claims kClaims[] = {
    {"OneSize", {"1"}, false},
    {"OneSizeTwice", {"2", "2"}, false},
    {"TwoSizes", {"2", "1"}, true},
};

class ReadBenchClaims : public BenchRun, public ::testing::WithParamInterface<Claims> {};

TEST_P(ReadBenchClaims, OnlyWhatWasMeasured)
{
    const Claims& c = GetParam();
    const Result r = Run(IBIS_READ_BENCH, c.sizes);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> targets = TargetLines(r.out);
    ASSERT_EQ(targets.size(), 5u) << r.out;
    for (const std::string& line : targets) {
        const bool comparing = line.find("largest") != std::string::npos;
        if (comparing && !c.compared) {
            EXPECT_TRUE(EndsWith(line, " not measured: needs two sizes")) << line;
            EXPECT_EQ(line.find("met"), std::string::npos) << line;
        } else {
            EXPECT_TRUE(EndsWith(line, "  met") || EndsWith(line, "  NOT MET")) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadBenchClaims, ::testing::ValuesIn(kClaims),
                         [](const ::testing::TestParamInfo<Claims>& i) { return i.param.name; });

TEST_F(BenchRun, ReadBenchMakesTheSizesAsked)
{
    const std::vector<long> sizes = {1, 2, 13};
    std::vector<std::string> args = {"--keep"};
    for (long mb : sizes)
        args.push_back(std::to_string(mb));
    const Result r = Run(IBIS_READ_BENCH, args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<fs::path> kept;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 6, "(kept ") == 0 && line.back() == ')')
            kept.push_back(line.substr(6, line.size() - 7));
    ASSERT_EQ(kept.size(), sizes.size()) << r.out;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const double asked = static_cast<double>(sizes[k] << 20);
        const double made = static_cast<double>(fs::file_size(kept[k]));
        EXPECT_NEAR(made / asked, 1.0, 0.05) << kept[k] << ": " << made << " bytes for " << sizes[k]
                                             << " MB";
    }
}

} // namespace
