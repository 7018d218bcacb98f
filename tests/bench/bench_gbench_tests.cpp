// The four benchmarks on Google Benchmark run as a user runs them: a value or
// an option the library does not take, and a filter that matches no case,
// end with a line and status 2, never 0; the file of --benchmark_out is
// written whole or the program stops with one line naming it and the
// system's reason; colours go to a terminal only, unless --benchmark_color
// says otherwise.
#include "bench_run.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#ifndef RX_GETWAVE_BENCH
#define RX_GETWAVE_BENCH ""
#endif

namespace {

using benchtest::BenchRun;
using benchtest::UnderFileSizeLimit;
namespace fs = std::filesystem;

struct Program {
    const char* name;
    const char* path;  // "" where it is not built
    const char* quick; // a filter that runs one short case
};

void PrintTo(const Program& c, std::ostream* os) { *os << c.name; }

const Program kPrograms[] = {
    {"Blocks", BLOCKS_BENCH, "BM_TrigTanh"},
    {"Rows", IBIS_ROWS_BENCH, "BM_CurveTable/10000"},
    {"Checks", IBIS_CHECKS_BENCH, "BM_SumOfTwoTables/0"},
    {"GetWave", RX_GETWAVE_BENCH, "BM_FlatLoop/1024"},
};

std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

// The last line of text, with its end of line.
std::string LastLine(const std::string& text)
{
    if (text.empty())
        return "";
    const size_t start = text.rfind('\n', text.size() - 2);
    return start == std::string::npos ? text : text.substr(start + 1);
}

// The arguments that run the program's quick case once, briefly.
std::vector<std::string> Quick(const Program& p, std::vector<std::string> more = {})
{
    std::vector<std::string> args = {std::string("--benchmark_filter=") + p.quick,
                                     "--benchmark_min_time=0.01"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

template <class Case>
struct BothNames {
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Program, Case>>& i) const
    {
        return std::string(std::get<0>(i.param).name) + std::get<1>(i.param).name;
    }
};

// ---------------------------------------------------------------------------
// Refused: nothing on standard output, one line on standard error, status 2.

struct Refusal {
    const char* name;
    const char* arg;
    bool unknown; // the library's own line for a flag it does not know, else ours
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

const Refusal kRefusals[] = {
    {"Format", "--benchmark_format=xml", false},
    {"OutFormat", "--benchmark_out_format=yaml", false},
    {"EmptyColour", "--benchmark_color=", false},
    {"TimeUnit", "--benchmark_time_unit=year", false},
    {"UnknownFlag", "--benchmark_nothing=1", true},
    {"Word", "extra", true},
};

class GbenchRefuses : public BenchRun,
                      public ::testing::WithParamInterface<std::tuple<Program, Refusal>> {};

TEST_P(GbenchRefuses, OneLineAndStatus2)
{
    const Program& p = std::get<0>(GetParam());
    const Refusal& c = std::get<1>(GetParam());
    if (*p.path == '\0')
        GTEST_SKIP() << p.name << " is not built here";
    const Result r = Run(p.path, {c.arg});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    if (c.unknown)
        EXPECT_EQ(r.err, std::string(p.path) + ": error: unrecognized command-line flag: " + c.arg + "\n");
    else
        EXPECT_EQ(r.err, BaseName(p.path) +
                             ": bad value for one of the library's --benchmark_ options (see --help)\n");
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Values, GbenchRefuses,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kRefusals)),
                         BothNames<Refusal>());

// ---------------------------------------------------------------------------
// A filter that matches no case: the library's line, no table, status 2,
// whether the cases were to be run or listed.

struct NoMatch {
    const char* name;
    std::vector<std::string> args;
    const char* line; // the start of stderr's one line
};

void PrintTo(const NoMatch& c, std::ostream* os) { *os << c.name; }

const NoMatch kNoMatches[] = {
    {"Run", {"--benchmark_filter=NoSuchCase"},
     "Failed to match any benchmarks against regex: NoSuchCase\n"},
    {"List", {"--benchmark_filter=NoSuchCase", "--benchmark_list_tests=true"},
     "Failed to match any benchmarks against regex: NoSuchCase\n"},
    {"NoExpression", {"--benchmark_filter=["}, "Could not compile benchmark re: "},
};

class GbenchFilter : public BenchRun,
                     public ::testing::WithParamInterface<std::tuple<Program, NoMatch>> {};

TEST_P(GbenchFilter, MatchingNothingIsNoSuccess)
{
    const Program& p = std::get<0>(GetParam());
    const NoMatch& c = std::get<1>(GetParam());
    if (*p.path == '\0')
        GTEST_SKIP() << p.name << " is not built here";
    const Result r = Run(p.path, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.compare(0, std::strlen(c.line), c.line), 0) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Filters, GbenchFilter,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kNoMatches)),
                         BothNames<NoMatch>());

// ---------------------------------------------------------------------------
// The file of --benchmark_out: one that cannot be made or written whole
// stops the program with one line naming it and the system's reason, and
// status 2. Three repetitions make some 3 KB of JSON, past a file size limit
// of 2 blocks (of 512 bytes or 1 KB); standard output goes to the null
// device, out of the limit's way.

struct OutFault {
    const char* name;
    const char* file;  // {dir} is the test's folder
    bool limit;        // under a file size limit of 2 blocks
    const char* reason;
};

void PrintTo(const OutFault& c, std::ostream* os) { *os << c.name; }

const OutFault kOutFaults[] = {
    {"FullDevice", "/dev/full", false, "No space left on device"},
    {"FileSizeLimit", "{dir}/out.json", true, "File too large"},
    {"AbsentFolder", "{dir}/absent/out.json", false, "No such file or directory"},
    {"AFolder", "{dir}", false, "Is a directory"},
};

class GbenchOutFault : public BenchRun,
                       public ::testing::WithParamInterface<std::tuple<Program, OutFault>> {};

TEST_P(GbenchOutFault, StopsWithOneLine)
{
    const Program& p = std::get<0>(GetParam());
    const OutFault& c = std::get<1>(GetParam());
    if (*p.path == '\0')
        GTEST_SKIP() << p.name << " is not built here";
    if (std::strcmp(c.file, "/dev/full") == 0 && access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    std::string file = c.file;
    if (file.compare(0, 5, "{dir}") == 0)
        file = m_dir.string() + file.substr(5);
    m_out = "/dev/null";
    const std::vector<std::string> args =
        Quick(p, {"--benchmark_repetitions=3", "--benchmark_out=" + file});
    const Result r = c.limit ? Run("sh", UnderFileSizeLimit(p.path, args, 2)) : Run(p.path, args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(LastLine(r.err),
              BaseName(p.path) + ": stopped: cannot write " + file + ": " + c.reason + "\n")
        << r.err;
    EXPECT_TRUE(LeftNothing());
}

INSTANTIATE_TEST_SUITE_P(Files, GbenchOutFault,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kOutFaults)),
                         BothNames<OutFault>());

// Written whole, in each of the library's formats, over a file there
// already: what the library's own reporter of that format writes, to the
// end.
struct OutFormat {
    const char* name;
    const char* format;
    const char* start;
    const char* end;
};

void PrintTo(const OutFormat& c, std::ostream* os) { *os << c.name; }

const OutFormat kOutFormats[] = {
    {"Json", "json", "{\n  \"context\": {\n", "\n  ]\n}\n"},
    // The context first (the date), then the table.
    {"Console", "console", "", "\n"},
    {"Csv", "csv", "", "\n"},
};

class GbenchOutWhole : public BenchRun,
                       public ::testing::WithParamInterface<std::tuple<Program, OutFormat>> {};

TEST_P(GbenchOutWhole, HoldsEveryCase)
{
    const Program& p = std::get<0>(GetParam());
    const OutFormat& c = std::get<1>(GetParam());
    if (*p.path == '\0')
        GTEST_SKIP() << p.name << " is not built here";
    const fs::path file = m_dir / "out";
    std::ofstream(file) << std::string(100000, '\x01');
    const Result r = Run(p.path, Quick(p, {"--benchmark_repetitions=2", "--benchmark_out=" + file.string(),
                                           std::string("--benchmark_out_format=") + c.format}));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.compare(0, std::strlen(c.start), c.start), 0) << text;
    EXPECT_TRUE(text.size() >= std::strlen(c.end) &&
                text.compare(text.size() - std::strlen(c.end), std::strlen(c.end), c.end) == 0)
        << text;
    EXPECT_EQ(text.find('\x01'), std::string::npos) << "not emptied first";
    // Two repetitions and their aggregates.
    for (const char* row : {"", "_mean", "_median", "_stddev", "_cv"}) {
        const std::string name = std::string(p.quick) + row;
        EXPECT_NE(text.find(name), std::string::npos) << name << " in\n" << text;
    }
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Formats, GbenchOutWhole,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kOutFormats)),
                         BothNames<OutFormat>());

// ---------------------------------------------------------------------------
// Colours: on a terminal by default, never in a file or a pipe, and as
// --benchmark_color says where it is given. The terminal is a
// pseudo-terminal with TERM=xterm, read once the program has ended (its few
// hundred bytes fit the terminal's buffer).

struct Colour {
    const char* name;
    bool terminal;
    const char* flag; // nullptr for none
    bool escapes;
};

void PrintTo(const Colour& c, std::ostream* os) { *os << c.name; }

const Colour kColours[] = {
    {"File", false, nullptr, false},
    {"FileAsked", false, "--benchmark_color=true", true},
    {"FileRefused", false, "--benchmark_color=false", false},
    {"Terminal", true, nullptr, true},
    {"TerminalRefused", true, "--benchmark_color=false", false},
};

class GbenchColour : public BenchRun,
                     public ::testing::WithParamInterface<std::tuple<Program, Colour>> {};

TEST_P(GbenchColour, OnlyWhereAsked)
{
    const Program& p = std::get<0>(GetParam());
    const Colour& c = std::get<1>(GetParam());
    if (*p.path == '\0')
        GTEST_SKIP() << p.name << " is not built here";
    std::vector<std::string> more;
    if (c.flag != nullptr)
        more.push_back(c.flag);
    Result r;
    if (!c.terminal) {
        r = Run(p.path, Quick(p, more));
    } else {
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave, 0);
        const char* term = std::getenv("TERM");
        const std::string saved = term != nullptr ? term : "";
        setenv("TERM", "xterm", 1);
        const pid_t pid = Launch(p.path, Quick(p, more), slave);
        if (term != nullptr)
            setenv("TERM", saved.c_str(), 1);
        else
            unsetenv("TERM");
        close(slave);
        r = Finish(pid);
        // The terminal's buffer, read until it is empty.
        r.out.clear();
        char buf[4096];
        pollfd poller{master, POLLIN, 0};
        while (poll(&poller, 1, 0) == 1) {
            const ssize_t got = read(master, buf, sizeof buf);
            if (got <= 0)
                break;
            r.out.append(buf, static_cast<size_t>(got));
        }
        close(master);
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(p.quick), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b') != std::string::npos, c.escapes) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Outputs, GbenchColour,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kColours)),
                         BothNames<Colour>());

} // namespace
