// The model libraries in a host whose locale writes numbers with a decimal
// comma: locale_host sets de_DE.UTF-8 in each of the ways a simulator does
// and drives both libraries (dlopen, functions looked up by name); every run
// must give what the run in the C locale gives, bit for bit, with the same
// messages and banners, and leave the host's locale as it was. The locale is
// made for the test (CommaLocale), so a machine without it still runs these.
#include "../support/comma_locale.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct HostRun {
    int status = -1;
    std::string out, err;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs locale_host in MODE with the given variables added to the environment.
HostRun RunHost(const std::string& mode, const std::vector<std::string>& vars)
{
    char scratch[] = "/tmp/locale_host_XXXXXX";
    HostRun r;
    if (!mkdtemp(scratch))
        return r;
    const fs::path out = fs::path(scratch) / "out.txt", err = fs::path(scratch) / "err.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& v : vars)
            replaced |= entry.compare(0, v.find('=') + 1, v, 0, v.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), vars.begin(), vars.end());
    std::vector<char*> envp, argv;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string args[] = {LOCALE_HOST, mode, TOLVANE_LIBRARY, VESKARO_LIBRARY};
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid)
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return r;
}

// One run of the models as the host reports it: its "run" line (which
// thread), its "locale" line (what the locale writes there) and the rest.
struct ModelRun {
    std::string name, locale, body;
};

const char* const kLoading = "loading: ";

std::vector<ModelRun> Runs(const std::string& report)
{
    std::vector<ModelRun> runs;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("run ", 0) == 0)
            runs.push_back({line.substr(4), "", ""});
        else if (runs.empty() && line.rfind(kLoading, 0) == 0)
            continue;
        else if (runs.empty())
            return {};
        else if (line.rfind("locale ", 0) == 0)
            runs.back().locale = line;
        else
            runs.back().body += line + "\n";
    }
    return runs;
}

std::string Field(const std::string& body, const std::string& key)
{
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

double FromHex(const std::string& hex)
{
    const uint64_t bits = std::stoull(hex.substr(0, 16), nullptr, 16);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

const HostRun& Reference()
{
    static const HostRun run = RunHost("c", {});
    return run;
}

const char* const kUnchanged = "C locale unchanged, C++ unchanged, thread unchanged";

// What the host's first line says of loading the two libraries.
std::string Loading(const std::string& report)
{
    const std::string first = report.substr(0, report.find('\n'));
    return first.rfind(kLoading, 0) == 0 ? first.substr(std::strlen(kLoading)) : "(no loading line) " + first;
}

// Loading a library starts its own C++ runtime, which builds its "C" locale
// with newlocale and a switch of the loading thread to it and back at the
// first stream or std::locale; the libraries make none, so none of that runs,
// neither in dlopen nor in the first AMI call.
const char* const kNoLocaleCallsLoading = "calls of locale functions by tx 0, by rx 0";

// The C locale run reads every fractional setting and its numbers are those
// worked out here. Transmitter, process 1: 48 legs; xtxlvl 110 switches
// off 2 * trunc((127 - 110) * 48 / 2 / 128) = 6, so 42 switch; the boost
// level 1.05 is below vptx 1.7, so the swing is 1.7 * 0.9825 * 42 / 48 =
// 1.46147 V; xtxeq 12 gives 0.5 * trunc(2 * 42 * 12 / 128 + 0.5) = 4
// de-emphasis legs, 20 log10((42 - 8) / 42) = -1.83541 dB.
TEST(LocaleHost, TheCLocaleRunReadsEveryFractionalSetting)
{
    const HostRun& r = Reference();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ModelRun> runs = Runs(r.out);
    ASSERT_EQ(runs.size(), 1u) << r.out;
    const std::string& body = runs[0].body;
    EXPECT_EQ(runs[0].locale, "locale printf 1.5 radix . stream .");

    EXPECT_EQ(Field(body, "tx init"), "1");
    const std::string banner =
        "\\nUSB3 Tx, Version: 20170823\\n\\nTx settings:  xtx_process = 1, BitRate (Gbps) = 10, vptx = 1.7, "
        "xtx_boost_en = 1, xtx_boost_lvl = 1.05, xtxlvl = 110, xtxeq = 12 :\\nxtx_vswing = 1.46147, "
        "xtx_deemph_dB = -1.83541\\n";
    // Column 0 writes one banner, column 1 two more.
    EXPECT_EQ(Field(body, "tx msg"), "\"" + banner + banner + banner + "\"");

    EXPECT_EQ(Field(body, "rx init"), "1");
    EXPECT_EQ(Field(body, "rx msg"), "\"\\nUSB3 Rx, Version: 20170113\\nRx settings:  xrx_process = -1, xboost = 3 :\\n\"");
    EXPECT_EQ(Field(body, "rx getwave"), "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"); // 96,000 samples
    // The equalised signal keeps its power: at most the tanh stage's limit
    // (1 / alpha)^2 = (1 / 3.993)^2 = 0.0627 per sample, and far above
    // nothing (2.2e-41 in all where the tables were misread).
    const double energy = FromHex(Field(body, "rx energy"));
    EXPECT_GT(energy / 96000, 0.01) << energy;
    EXPECT_LT(energy / 96000, 0.0628) << energy;
    // One clock time per bit.
    const std::string clocks = Field(body, "rx clocks");
    EXPECT_EQ(clocks.substr(0, 5), "3000 ") << clocks;

    EXPECT_EQ(Field(body, "afterwards:"), kUnchanged);
    EXPECT_EQ(Loading(r.out), kNoLocaleCallsLoading);
    EXPECT_EQ(Field(body, "calls of locale functions by the models"), "0");
    // The banners the models write on standard error: the transmitter's for
    // each of its two columns, the receiver's.
    const std::string txBanner = "\nUSB3 Tx, Version: 20170823\n\nTx settings:  xtx_process = 1, BitRate (Gbps) = 10, "
                                 "vptx = 1.7, xtx_boost_en = 1, xtx_boost_lvl = 1.05, xtxlvl = 110, xtxeq = 12 :\n"
                                 "xtx_vswing = 1.46147, xtx_deemph_dB = -1.83541\n\n";
    EXPECT_EQ(r.err, txBanner + txBanner + "USB3 Rx, Version: 20170113\nRx settings:  xrx_process = -1, "
                                                      "xboost = 3 :\n\n");
}

struct Mode {
    const char* name;
    bool fromEnvironment; // the host's locale comes from LC_ALL
};

// Names the way in the test's report instead of dumping its bytes.
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

class CommaLocaleHost : public ::testing::TestWithParam<Mode> {};

// Set by setlocale(LC_ALL, "") from the environment, by
// std::locale::global, or by uselocale in the calling thread: the same
// output, bit for bit, the same texts on standard error, and the host's
// locale back as it was, with no locale function called by the models.
TEST_P(CommaLocaleHost, GetsTheCLocaleRun)
{
    const CommaLocale locale;
    ASSERT_TRUE(locale.ok()) << locale.error();
    std::vector<std::string> vars = {"LOCPATH=" + locale.dir().string()};
    if (GetParam().fromEnvironment)
        vars.push_back(std::string("LC_ALL=") + CommaLocale::kName);
    const HostRun r = RunHost(GetParam().name, vars);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ModelRun> runs = Runs(r.out), reference = Runs(Reference().out);
    ASSERT_EQ(runs.size(), 1u) << r.out;
    ASSERT_EQ(reference.size(), 1u) << Reference().out;
    EXPECT_NE(runs[0].locale.find("printf 1,5 radix ,"), std::string::npos) << runs[0].locale;
    EXPECT_EQ(Loading(r.out), kNoLocaleCallsLoading);
    EXPECT_EQ(runs[0].body, reference[0].body);
    EXPECT_EQ(r.err, Reference().err);
}

INSTANTIATE_TEST_SUITE_P(Ways, CommaLocaleHost,
                         ::testing::Values(Mode{"setlocale", true}, Mode{"global", false}, Mode{"uselocale", false}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return std::string(info.param.name == std::string("setlocale") ? "Setlocale"
                                                : info.param.name == std::string("global") ? "LocaleGlobal"
                                                                                           : "Uselocale");
                         });

class TwoLocalesAtOnce : public ::testing::TestWithParam<const char*> {};

// Two threads of one host run both models at the same time, one in de_DE,
// one in the C locale (the process in C and one thread in de_DE, or the
// process in de_DE and one thread in C): each of the three runs of each
// thread gives the C locale run.
TEST_P(TwoLocalesAtOnce, EachThreadGetsTheCLocaleRun)
{
    const CommaLocale locale;
    ASSERT_TRUE(locale.ok()) << locale.error();
    const HostRun r = RunHost(GetParam(), {"LOCPATH=" + locale.dir().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ModelRun> runs = Runs(r.out), reference = Runs(Reference().out);
    ASSERT_EQ(runs.size(), 6u) << r.out;
    ASSERT_EQ(reference.size(), 1u);
    EXPECT_EQ(Loading(r.out), kNoLocaleCallsLoading);
    for (size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE("run " + std::to_string(k) + " in " + runs[k].name);
        EXPECT_EQ(runs[k].name, k < 3 ? "de_DE" : "C");
        EXPECT_NE(runs[k].locale.find(k < 3 ? "printf 1,5 radix ," : "printf 1.5 radix ."), std::string::npos) << runs[k].locale;
        EXPECT_EQ(runs[k].body, reference[0].body);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, TwoLocalesAtOnce, ::testing::Values("threads", "threads-global"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "threads" ? std::string("ProcessInC")
                                                                         : std::string("ProcessInDeDE");
                         });

} // namespace
