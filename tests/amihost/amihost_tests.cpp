// amihost run as a user runs it: the built program in a child process,
// started in a chosen folder, its standard output, standard error and exit
// status read back.
#include <gtest/gtest.h>

#include "../support/child_result.h"
#include "../support/woven_lines.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define AMIHOST_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMIHOST_TESTS_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test program: the files a user would point
// the host at, and the children's output.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "amihost_tests_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_dir = pattern;
        std::ofstream(m_dir / "notes.txt")
            << "# Notes\n\nA text file, long enough to be taken for a library's header by a "
               "loader that reads one before it looks at what it read.\n";
        fs::create_directory(m_dir / "folder.so");
        // Names a loader would wait on or read without end: a FIFO, a link
        // to it, a link to a device.
        if (mkfifo((m_dir / "fifo.so").c_str(), 0644) != 0)
            std::abort();
        fs::create_symlink("fifo.so", m_dir / "fifo_link.so");
        fs::create_symlink("/dev/zero", m_dir / "zero.so");
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    const fs::path& dir() const { return m_dir; }

private:
    fs::path m_dir;
};

const Scratch& TheScratch()
{
    static const Scratch scratch;
    return scratch;
}

// Copies of the two libraries, and other names for the receiver's: a
// symbolic link, a hard link and a folder to spell it through; a file that
// is there already, a link to a file not made yet, a folder that takes no
// files; a model that needs a library of its own beside it (and a hard link
// to that library). Made the first time a case asks for it.
const fs::path& Copies()
{
    static const fs::path dir = [] {
        const fs::path d = TheScratch().dir() / "copies";
        fs::create_directory(d);
        fs::copy_file(VESKARO_LIBRARY, d / "rx.so");
        fs::copy_file(TOLVANE_LIBRARY, d / "tx.so");
        fs::create_symlink("rx.so", d / "link.so");
        fs::create_hard_link(d / "rx.so", d / "hard.so");
        fs::create_directory(d / "sub");
        std::ofstream(d / "w.csv") << "kept\n";
        fs::create_symlink("missing/y.csv", d / "dangling.csv");
        fs::create_directory(d / "locked");
        fs::permissions(d / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        fs::copy_file(NEEDING_LIBRARY, d / "needing.so");
        fs::copy_file(NEEDED_LIBRARY, d / fs::path(NEEDED_LIBRARY).filename());
        fs::create_hard_link(d / fs::path(NEEDED_LIBRARY).filename(), d / "needed_hard.so");
        return d;
    }();
    return dir;
}

// What a folder holds, to the byte count and the time of the last change:
// a run that is refused must leave it as it was.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(e.path(), dir).string();
        if (name == "stdout.txt" || name == "stderr.txt")
            continue; // the host's own output, made by the test
        std::ostringstream what;
        if (e.is_symlink())
            what << "-> " << fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            what << e.file_size() << " bytes, changed "
                 << e.last_write_time().time_since_epoch().count();
        else
            what << "folder";
        files[name] = what.str();
    }
    return files;
}

// The size and last change of every file a command line names that is there
// already, wherever it is (the running host program, say).
std::map<std::string, std::string> NamedFiles(const fs::path& dir,
                                              const std::vector<std::string>& args)
{
    std::map<std::string, std::string> files;
    for (const std::string& a : args) {
        std::error_code ec;
        const fs::path p = fs::path(a).is_absolute() ? fs::path(a) : dir / a;
        if (fs::is_regular_file(p, ec))
            files[a] = std::to_string(fs::file_size(p, ec)) + " bytes, changed " +
                       std::to_string(fs::last_write_time(p, ec).time_since_epoch().count());
    }
    return files;
}

// A number that is not finite, as printf writes it.
bool HasNotFinite(const std::string& text)
{
    static const std::regex word("\\b(nan|inf)\\b", std::regex::icase);
    return std::regex_search(text, word);
}

// Where the child's standard output goes: a file the test reads back, the
// same file kept and added to (as the shell's >> opens it), the full device
// (every write fails: no space), nowhere (closed), the null device, or a
// pipe the test reads as the child writes.
// Combined: standard error on the same file as standard output, one log.
enum class Stdout { File, Appended, Full, Closed, Null, Pipe, Combined };

// Everything that comes through fd until its last writer closes it.
std::string ReadAll(int fd)
{
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(chunk, static_cast<size_t>(n));
    }
}

// Runs amihost with args in dir; with a limit, the child's address space is
// capped at that many MiB; with seconds, a child that has not ended by then
// is stopped by the alarm signal (status 128 + SIGALRM).
Result RunHost(const fs::path& dir, const std::vector<std::string>& args, long limitMib = 0,
               Stdout stdoutTo = Stdout::File, unsigned seconds = 0)
{
    const fs::path out = TheScratch().dir() / "stdout.txt";
    const fs::path err = TheScratch().dir() / "stderr.txt";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(AMIHOST));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int piped[2] = {-1, -1};
    if (stdoutTo == Stdout::Pipe && pipe(piped) != 0)
        return Result();
    const pid_t pid = fork();
    if (pid == 0) {
        // The file is made empty whatever the child writes to, unless it is
        // added to.
        const int file = open(out.c_str(),
                              O_WRONLY | O_CREAT | (stdoutTo == Stdout::Appended ? O_APPEND : O_TRUNC),
                              0644);
        const int o = stdoutTo == Stdout::Full   ? open("/dev/full", O_WRONLY)
                      : stdoutTo == Stdout::Null ? open("/dev/null", O_WRONLY)
                      : stdoutTo == Stdout::Pipe ? piped[1]
                                                 : file;
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(stdoutTo == Stdout::Combined ? o : e, 2) < 0 ||
            chdir(dir.c_str()) != 0)
            _exit(126);
        // No descriptor beyond the three: a closed standard output is then
        // the lowest free one, the one the host's first file would take.
        close(file);
        if (o != file)
            close(o);
        close(e);
        if (piped[0] >= 0)
            close(piped[0]);
        if (stdoutTo == Stdout::Closed)
            close(1);
        if (limitMib > 0) {
            const rlimit limit = {static_cast<rlim_t>(limitMib) << 20,
                                  static_cast<rlim_t>(limitMib) << 20};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(126);
        }
        // The alarm outlives the exec.
        if (seconds > 0)
            alarm(seconds);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result r;
    if (piped[0] >= 0) {
        close(piped[1]);
        if (pid > 0)
            r.out = ReadAll(piped[0]);
        close(piped[0]);
    }
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid)
        return r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (stdoutTo != Stdout::Pipe)
        r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

// The library paths a case names, and the folders it may run in.
std::string Expand(const std::string& arg)
{
    if (arg == "{rx}")
        return VESKARO_LIBRARY;
    if (arg == "{tx}")
        return TOLVANE_LIBRARY;
    if (arg == "{noinit}")
        return NO_INIT_LIBRARY;
    if (arg == "{nonfinite}")
        return NONFINITE_LIBRARY;
    if (arg == "{amihost}")
        return AMIHOST;
    return arg;
}

enum class Where { Scratch, ReceiverFolder, TransmitterFolder, Copies };

fs::path Folder(Where where)
{
    switch (where) {
    case Where::Copies: return Copies();
    case Where::ReceiverFolder: return fs::path(VESKARO_LIBRARY).parent_path();
    case Where::TransmitterFolder: return fs::path(TOLVANE_LIBRARY).parent_path();
    case Where::Scratch: break;
    }
    return TheScratch().dir();
}

enum class Outcome {
    Ran,     // the models ran (to whatever end)
    Refused, // no model was run: stdout empty, one line on stderr, no file changed
    Usage,   // the usage on stdout, nothing on stderr
    Ended,   // a model returned a value that is not finite: the host's one line on
             // stderr, and no such value in its report or its files
};

struct Case {
    const char* name;
    Where where;
    std::vector<std::string> args;
    int status;
    Outcome outcome;
    std::vector<std::string> err; // what stderr holds
    std::vector<std::string> out; // what stdout holds
    long limitMib = 0;            // the child's address space, when capped
    bool unlessRoot = false;      // a permission the superuser is never refused
};

// The summary the host printed before it streamed its run, for the default
// run (amihost --model Veskaro_x64.so, nothing else given).
const char* const kDefaultSummary =
    "AMI_GetWave: 625 calls of up to 1024 samples, 0 failed\n"
    "clock times: 20000 found (15000 after the first 5000 bits)\n"
    "clock spacing: mean 1e-10 s = 1.000000 bit times (data unit interval 1.000000 bit times), "
    "-0.0 ppm from the data rate\n"
    "               min 9.687e-11 s, max 1.031e-10 s, rms deviation 8.91e-13 s (0.009 UI)\n"
    "clock phase against the transmitted bit grid: mean 0.350 UI, spread 0.012 UI\n";

const Case kCases[] = {
    // Loading: a bare name is the file in the current folder.
    {"BareNameInTheLibraryFolder", Where::ReceiverFolder,
     {"--model", "Veskaro_x64.so", "--bits", "200"}, 0, Outcome::Ran, {},
     {"model: Veskaro_x64.so (AMI_GetWave present)\n", "AMI_Close returned 1\n"}},
    {"TextFileIsNoLibrary", Where::Scratch, {"--model", "notes.txt"},
     2, Outcome::Refused, {"amihost: cannot load notes.txt: invalid ELF header\n"}, {}},
    {"MissingFile", Where::Scratch, {"--model", "absent.so"},
     2, Outcome::Refused, {"amihost: cannot load absent.so: No such file or directory\n"}, {}},
    {"Folder", Where::Scratch, {"--model", "folder.so"},
     2, Outcome::Refused, {"amihost: cannot load folder.so: Is a directory\n"}, {}},
    {"LibraryWithoutAmiInit", Where::Scratch, {"--model", "{noinit}"},
     2, Outcome::Refused, {"amihost_no_init_model.so: ", "no AMI_Init\n"}, {}},
    {"MissingTransmitter", Where::Scratch, {"--model", "{rx}", "--tx", "absent.so"},
     2, Outcome::Refused, {"amihost: cannot load absent.so: No such file or directory\n"}, {}},
    // A library that is no regular file once links are followed is refused
    // without being waited on or read.
    {"Fifo", Where::Scratch, {"--model", "fifo.so"},
     2, Outcome::Refused, {"amihost: cannot load fifo.so: not a regular file\n"}, {}},
    {"LinkToFifo", Where::Scratch, {"--model", "fifo_link.so"},
     2, Outcome::Refused, {"amihost: cannot load fifo_link.so: not a regular file\n"}, {}},
    {"LinkToDevice", Where::Scratch, {"--model", "zero.so"},
     2, Outcome::Refused, {"amihost: cannot load zero.so: not a regular file\n"}, {}},
    // Both libraries are looked at before either is loaded: the receiver,
    // which loads first, exports no AMI_Init, so a refusal that names the
    // transmitter shows that nothing was loaded.
    {"TransmitterFifoBeforeAnythingLoads", Where::Scratch,
     {"--model", "{noinit}", "--tx", "fifo.so"},
     2, Outcome::Refused, {"amihost: cannot load fifo.so: not a regular file\n"}, {}},
    {"TransmitterLinkToFifo", Where::Scratch, {"--model", "{rx}", "--tx", "fifo_link.so"},
     2, Outcome::Refused, {"amihost: cannot load fifo_link.so: not a regular file\n"}, {}},
    {"TransmitterFolderBeforeAnythingLoads", Where::Scratch,
     {"--model", "{noinit}", "--tx", "folder.so"},
     2, Outcome::Refused, {"amihost: cannot load folder.so: Is a directory\n"}, {}},
    {"TransmitterMissingBeforeAnythingLoads", Where::Scratch,
     {"--model", "{noinit}", "--tx", "absent.so"},
     2, Outcome::Refused, {"amihost: cannot load absent.so: No such file or directory\n"}, {}},
    // A link to a regular library loads it.
    {"LinkToTheLibrary", Where::Copies, {"--model", "link.so", "--bits", "200"}, 0, Outcome::Ran,
     {}, {"model: link.so (AMI_GetWave present)\n", "AMI_Close returned 1\n"}},

    // Values refused before anything is loaded.
    {"BitTimeZero", Where::Scratch, {"--model", "{rx}", "--bit-time", "0"},
     2, Outcome::Refused,
     {"amihost: bad value for --bit-time: '0' (a number of seconds from 1e-15 to 1)\n"}, {}},
    {"BitTimeInfinite", Where::Scratch, {"--model", "{rx}", "--bit-time", "inf"},
     2, Outcome::Refused, {"--bit-time: 'inf' (a number of seconds from 1e-15 to 1)"}, {}},
    {"BitTimeNan", Where::Scratch, {"--model", "{rx}", "--bit-time", "nan"},
     2, Outcome::Refused, {"--bit-time: 'nan' (a number of seconds from 1e-15 to 1)"}, {}},
    {"BitTimeNegative", Where::Scratch, {"--model", "{rx}", "--bit-time", "-1e-10"},
     2, Outcome::Refused, {"--bit-time: '-1e-10' (a number of seconds from 1e-15 to 1)"}, {}},
    {"BitTimeNotANumber", Where::Scratch, {"--model", "{rx}", "--bit-time", "12abc"},
     2, Outcome::Refused, {"--bit-time: '12abc' (a number of seconds from 1e-15 to 1)"}, {}},
    {"SampleIntervalZero", Where::Scratch, {"--model", "{rx}", "--sample-interval", "0"},
     2, Outcome::Refused, {"--sample-interval: '0' (a number of seconds from 1e-21 to 1 and"}, {}},
    {"SampleIntervalNegative", Where::Scratch, {"--model", "{rx}", "--sample-interval", "-1e-12"},
     2, Outcome::Refused, {"--sample-interval: '-1e-12' (a number of seconds from 1e-21 to 1 and"}, {}},
    {"SampleIntervalAboveTheBitTime", Where::Scratch,
     {"--model", "{rx}", "--sample-interval", "2e-10"},
     2, Outcome::Refused, {"--sample-interval: '2e-10'", "to the bit time 1e-10 s)"}, {}},
    // Bit times beyond every serial link, where the arithmetic would lose
    // its precision or give NaN: the receiver's filter does below 1e-155 s.
    {"BitTimeWhereTheFilterGivesNan", Where::Scratch, {"--model", "{rx}", "--bit-time", "1e-160"},
     2, Outcome::Refused,
     {"amihost: bad value for --bit-time: '1e-160' (a number of seconds from 1e-15 to 1)\n"}, {}},
    {"BitTimeJustBelowTheRange", Where::Scratch, {"--model", "{rx}", "--bit-time", "9.9e-16"},
     2, Outcome::Refused, {"--bit-time: '9.9e-16' (a number of seconds from 1e-15 to 1)"}, {}},
    {"BitTimeAboveTheRange", Where::Scratch, {"--model", "{rx}", "--bit-time", "1.01"},
     2, Outcome::Refused, {"--bit-time: '1.01' (a number of seconds from 1e-15 to 1)"}, {}},
    {"SampleIntervalBelowTheRange", Where::Scratch,
     {"--model", "{rx}", "--bit-time", "1e-15", "--sample-interval", "9.9e-22"},
     2, Outcome::Refused,
     {"amihost: bad value for --sample-interval: '9.9e-22' (a number of seconds from 1e-21 to 1 "
      "and from the bit time / 1e6 to the bit time)\n"}, {}},
    {"SampleIntervalAboveTheRange", Where::Scratch,
     {"--model", "{rx}", "--sample-interval", "1.5"},
     2, Outcome::Refused, {"--sample-interval: '1.5' (a number of seconds from 1e-21 to 1"}, {}},
    {"SamplesPerBitZero", Where::Scratch, {"--model", "{rx}", "--samples-per-bit", "0"},
     2, Outcome::Refused, {"--samples-per-bit: '0' (a whole number from 1 to 1000000)"}, {}},
    {"BitsZero", Where::Scratch, {"--model", "{rx}", "--bits", "0"},
     2, Outcome::Refused, {"--bits: '0' (a whole number of bits, at least 1)"}, {}},
    {"BlockZero", Where::Scratch, {"--model", "{rx}", "--block", "0"},
     2, Outcome::Refused, {"--block: '0' (a whole number of samples, at least 1)"}, {}},
    {"ImpulseBitsZero", Where::Scratch, {"--model", "{rx}", "--impulse-bits", "0"},
     2, Outcome::Refused, {"--impulse-bits: '0' (a whole number of bits, at least 1)"}, {}},
    // 2^63 samples do not fit a 64-bit long: at 32 samples per bit that is
    // 2^63 / 32 = 288230376151711744 bits, give or take the rounding of the
    // sample count.
    {"BitsBeyondTheSampleCount", Where::Scratch,
     {"--model", "{rx}", "--bits", "9000000000000000000"},
     2, Outcome::Refused, {"--bits: '9000000000000000000' (at most 2882303761517117"}, {}},
    {"SeventeenAggressors", Where::Scratch, {"--model", "{rx}", "--aggressors", "17"},
     2, Outcome::Refused, {"--aggressors: '17' (a whole number from 0 to 16)"}, {}},
    {"NegativeAggressors", Where::Scratch, {"--model", "{rx}", "--aggressors", "-1"},
     2, Outcome::Refused, {"--aggressors: '-1' (a whole number from 0 to 16)"}, {}},
    {"PrbsEight", Where::Scratch, {"--model", "{rx}", "--prbs", "8"},
     2, Outcome::Refused, {"--prbs: '8' (7, 9, 15, 23 or 31)"}, {}},
    // A window too short for the last aggressor, the channel that many bits
    // late, is refused before either model runs and before any file is
    // made: at 16 bits (512 rows) aggressor 16 would start past the end,
    // aggressors 3 and 2 of two bits (64 rows) and aggressor 1 of one bit
    // would start at or past it too. The smallest windows are worked out in
    // AmihostImpulseWindow below.
    {"ImpulseWindowCutsTheLastOfSixteenAggressors", Where::Scratch,
     {"--tx", "{tx}", "--model", "{rx}", "--aggressors", "16", "--impulse-csv", "i.csv"},
     2, Outcome::Refused,
     {"amihost: bad value for --impulse-bits: '16' (at least 21 bits with 16 aggressors at this "
      "--channel-tau and sample interval: a shorter window cuts aggressor 16's column, the "
      "channel 16 bits late)\n"}, {}},
    {"ImpulseWindowEmptiesTwoAggressors", Where::Scratch,
     {"--model", "{rx}", "--aggressors", "3", "--impulse-bits", "2", "--impulse-csv", "f.csv"},
     2, Outcome::Refused,
     {"amihost: bad value for --impulse-bits: '2' (at least 8 bits with 3 aggressors at this "
      "--channel-tau and sample interval: a shorter window cuts aggressor 3's column, the "
      "channel 3 bits late)\n"}, {}},
    {"ImpulseWindowEmptiesTheOnlyAggressor", Where::Scratch,
     {"--model", "{rx}", "--aggressors", "1", "--impulse-bits", "1", "--impulse-csv", "f.csv"},
     2, Outcome::Refused,
     {"amihost: bad value for --impulse-bits: '1' (at least 6 bits with 1 aggressor at this "
      "--channel-tau and sample interval: a shorter window cuts aggressor 1's column, the "
      "channel 1 bit late)\n"}, {}},
    // A channel so slow that no impulse matrix the host can make holds it.
    {"ImpulseWindowNoneHoldsTheChannel", Where::Scratch,
     {"--model", "{tx}", "--aggressors", "1", "--channel-tau", "1e300"},
     2, Outcome::Refused,
     {"amihost: bad value for --impulse-bits: '16' (no number of bits fits: at this "
      "--channel-tau and sample interval, aggressor 1's column, the channel 1 bit late, needs "
      "more bits than the impulse matrix holds, at most "}, {}},

    // Outputs, checked before anything is loaded: the library a run loads,
    // whichever way its name is spelled, another output, a file that cannot
    // be made.
    {"WaveCsvIsTheModel", Where::Copies, {"--model", "rx.so", "--wave-csv", "rx.so"},
     2, Outcome::Refused,
     {"amihost: --wave-csv rx.so names the library file of --model rx.so: an output must not "
      "overwrite a library\n"}, {}},
    {"ClockCsvIsTheModelThroughASymbolicLink", Where::Copies,
     {"--model", "rx.so", "--clock-csv", "link.so"},
     2, Outcome::Refused, {"--clock-csv link.so names the library file of --model rx.so"}, {}},
    {"ImpulseCsvIsTheModelThroughAHardLink", Where::Copies,
     {"--model", "rx.so", "--impulse-csv", "hard.so"},
     2, Outcome::Refused, {"--impulse-csv hard.so names the library file of --model rx.so"}, {}},
    {"ModelNamedThroughAFolder", Where::Copies,
     {"--model", "link.so", "--wave-csv", "sub/../rx.so"},
     2, Outcome::Refused, {"--wave-csv sub/../rx.so names the library file of --model link.so"},
     {}},
    {"ImpulseCsvIsTheTransmitter", Where::Copies,
     {"--model", "rx.so", "--tx", "tx.so", "--impulse-csv", "./tx.so"},
     2, Outcome::Refused, {"--impulse-csv ./tx.so names the library file of --tx tx.so"}, {}},
    {"TwoOutputsOneNewFile", Where::Copies,
     {"--model", "rx.so", "--wave-csv", "a.csv", "--clock-csv", "./a.csv"},
     2, Outcome::Refused,
     {"amihost: --wave-csv a.csv and --clock-csv ./a.csv name one file: each output needs a file "
      "of its own\n"}, {}},
    {"TwoOutputsOneFileThere", Where::Copies,
     {"--model", "rx.so", "--impulse-csv", "sub/../w.csv", "--wave-csv", "w.csv"},
     2, Outcome::Refused, {"--wave-csv w.csv and --impulse-csv sub/../w.csv name one file"}, {}},
    {"OutputInAMissingFolder", Where::Copies,
     {"--model", "rx.so", "--wave-csv", "absent/wave.csv"},
     2, Outcome::Refused,
     {"amihost: cannot write absent/wave.csv (--wave-csv): No such file or directory\n"}, {}},
    {"OutputIsAFolder", Where::Copies, {"--model", "rx.so", "--clock-csv", "sub"},
     2, Outcome::Refused, {"amihost: cannot write sub (--clock-csv): Is a directory\n"}, {}},
    {"OutputThroughALinkToAMissingFolder", Where::Copies,
     {"--model", "rx.so", "--clock-csv", "dangling.csv"},
     2, Outcome::Refused,
     {"amihost: cannot write dangling.csv (--clock-csv): No such file or directory\n"}, {}},
    {"OutputInAFolderThatTakesNoFiles", Where::Copies,
     {"--model", "rx.so", "--impulse-csv", "locked/impulse.csv"},
     2, Outcome::Refused,
     {"amihost: cannot write locked/impulse.csv (--impulse-csv): Permission denied\n"}, {}, 0,
     true},
    // A running program cannot be opened for writing: found before anything
    // runs, as the opening would find it, and the program is left as it is.
    {"OutputIsTheRunningHost", Where::Scratch, {"--model", "{rx}", "--clock-csv", "{amihost}"},
     2, Outcome::Refused, {"amihost: cannot write ", "amihost (--clock-csv): Text file busy\n"},
     {}},
    // After loading: a file the loader mapped with the model (a library it
    // needs, found through its run path), however it is named.
    {"OutputIsALibraryTheModelNeeds", Where::Copies,
     {"--model", "needing.so", "--wave-csv", "libquenrix_needed.so"},
     2, Outcome::Refused,
     {"amihost: --wave-csv libquenrix_needed.so is ",
      "/copies/libquenrix_needed.so, a file the process has loaded: an output must not "
      "overwrite it\n"}, {}},
    {"OutputIsALibraryTheModelNeedsThroughAHardLink", Where::Copies,
     {"--model", "needing.so", "--impulse-csv", "needed_hard.so"},
     2, Outcome::Refused,
     {"amihost: --impulse-csv needed_hard.so is ", "libquenrix_needed.so, a file the process"},
     {}},
    {"ModelThatNeedsALibraryRuns", Where::Copies, {"--model", "needing.so", "--bits", "100"},
     0, Outcome::Ran, {}, {"stand-in that needs a library", "AMI_Close returned 1\n"}},
    {"OutputThereWhenAnotherOptionIsRefused", Where::Copies,
     {"--model", "rx.so", "--wave-csv", "w.csv", "--xtalk", "2"},
     2, Outcome::Refused, {"--xtalk: '2' (a number from -1 to 1)"}, {}},

    // Settings the run could not act on.
    {"TransmitterParametersWithoutATransmitter", Where::Scratch,
     {"--model", "{rx}", "--tx-params", "(usb3_tx (xtxeq 20))"},
     2, Outcome::Refused,
     {"amihost: --tx-params given without --tx: there is no transmitter to take it\n"}, {}},
    {"WaveCsvFromAModelWithoutGetWave", Where::Copies,
     {"--model", "tx.so", "--wave-csv", "w.csv"},
     2, Outcome::Refused,
     {"amihost: --wave-csv needs a model with AMI_GetWave: tx.so has none, so nothing would be "
      "written to w.csv\n"}, {}},
    {"ClockCsvFromAModelWithoutGetWave", Where::Copies,
     {"--model", "tx.so", "--impulse-csv", "impulse.csv", "--clock-csv", "clock.csv"},
     2, Outcome::Refused, {"amihost: --clock-csv needs a model with AMI_GetWave: tx.so has none"},
     {}},
    // Options the run would not read: refused, naming the option, whatever
    // else is given.
    {"XtalkWithoutAggressors", Where::Scratch, {"--model", "{rx}", "--xtalk", "0.1"},
     2, Outcome::Refused,
     {"amihost: --xtalk given without aggressors (--aggressors is 0): there is no aggressor "
      "column for it to couple\n"}, {}},
    {"XtalkWithNoAggressors", Where::Scratch,
     {"--model", "{rx}", "--aggressors", "0", "--xtalk", "0.1"},
     2, Outcome::Refused, {"amihost: --xtalk given without aggressors"}, {}},
    {"SamplesPerBitWithASampleInterval", Where::Scratch,
     {"--model", "{rx}", "--sample-interval", "1e-11", "--samples-per-bit", "10"},
     2, Outcome::Refused,
     {"amihost: --samples-per-bit given with --sample-interval, which sets the samples per bit "
      "itself: give one of the two\n"}, {}},
    {"BitsForAModelWithoutGetWave", Where::Copies, {"--model", "tx.so", "--bits", "100"},
     2, Outcome::Refused,
     {"amihost: --bits needs a model with AMI_GetWave: tx.so has none, so no waveform is sent "
      "and --bits would not be read\n"}, {}},
    {"BlockForAModelWithoutGetWave", Where::Copies, {"--model", "tx.so", "--block", "64"},
     2, Outcome::Refused, {"amihost: --block needs a model with AMI_GetWave: tx.so has none"}, {}},
    {"PrbsForAModelWithoutGetWave", Where::Copies, {"--model", "tx.so", "--prbs", "9"},
     2, Outcome::Refused, {"amihost: --prbs needs a model with AMI_GetWave"}, {}},
    {"AmplitudeForAModelWithoutGetWave", Where::Copies, {"--model", "tx.so", "--amplitude", "1"},
     2, Outcome::Refused, {"amihost: --amplitude needs a model with AMI_GetWave"}, {}},
    {"DataPpmForAModelWithoutGetWave", Where::Copies, {"--model", "tx.so", "--data-ppm", "10"},
     2, Outcome::Refused, {"amihost: --data-ppm needs a model with AMI_GetWave"}, {}},
    {"SettleBitsForAModelWithoutGetWave", Where::Copies,
     {"--model", "tx.so", "--aggressors", "1", "--settle-bits", "10", "--impulse-csv", "w.csv"},
     2, Outcome::Refused, {"amihost: --settle-bits needs a model with AMI_GetWave"}, {}},
    {"AmplitudeAboveTenVolts", Where::Scratch, {"--model", "{rx}", "--amplitude", "10.001"},
     2, Outcome::Refused,
     {"amihost: bad value for --amplitude: '10.001' (a number of volts from -10 to 10)\n"}, {}},
    {"AmplitudeNearTheLargestDouble", Where::Scratch,
     {"--model", "{rx}", "--amplitude", "-1.7e308"},
     2, Outcome::Refused, {"--amplitude: '-1.7e308' (a number of volts from -10 to 10)"}, {}},

    // A subnormal value (below the smallest normal double, 2.2e-308) is a
    // finite number in range, taken as any tiny value is, and one below half
    // the least subnormal (2.5e-324) is read as 0, as any decimal is read as
    // the nearest double; negative or too large, it is refused.
    {"ChannelTauSubnormal", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--channel-tau", "1e-320"},
     0, Outcome::Ran, {}, {"AMI_Close returned 1\n"}},
    {"ChannelTauLeastSubnormal", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--channel-tau", "4.9406564584124654e-324"},
     0, Outcome::Ran, {}, {"AMI_Close returned 1\n"}},
    {"XtalkSubnormal", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--aggressors", "2", "--xtalk", "-1e-320"},
     0, Outcome::Ran, {}, {"waveform built from the impulse matrix (3 columns)\n",
                           "AMI_Close returned 1\n"}},
    {"DataPpmSubnormal", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--data-ppm", "2.5e-310"},
     0, Outcome::Ran, {}, {"AMI_Close returned 1\n"}},
    {"AmplitudeSubnormal", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--amplitude", "-1e-320"},
     0, Outcome::Ran, {}, {"AMI_Close returned 1\n"}},
    {"ChannelTauNegativeSubnormal", Where::Scratch, {"--model", "{rx}", "--channel-tau", "-1e-320"},
     2, Outcome::Refused,
     {"amihost: bad value for --channel-tau: '-1e-320' (a finite number of unit intervals, 0 "
      "or more)\n"}, {}},
    {"ChannelTauBeyondTheLargestDouble", Where::Scratch,
     {"--model", "{rx}", "--channel-tau", "1e309"},
     2, Outcome::Refused, {"--channel-tau: '1e309' (a finite number of unit intervals"}, {}},
    {"AmplitudeBelowTheLeastSubnormal", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--amplitude", "1e-400"},
     0, Outcome::Ran, {}, {"AMI_Close returned 1\n"}},
    {"ChannelTauBelowTheLeastSubnormal", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--channel-tau", "1e-400"},
     0, Outcome::Ran, {}, {"AMI_Close returned 1\n"}},
    {"BitTimeBelowTheLeastSubnormal", Where::Scratch, {"--model", "{rx}", "--bit-time", "1e-400"},
     2, Outcome::Refused, {"--bit-time: '1e-400'"}, {}},

    // The command line's words.
    {"UnknownOptionLast", Where::Scratch, {"--model", "{rx}", "--frobnicate"},
     2, Outcome::Refused,
     {"amihost: unknown option '--frobnicate' (amihost --help lists the options)\n"}, {}},
    {"UnknownOptionInTheMiddle", Where::Scratch,
     {"--model", "{rx}", "--frobnicate", "--bits", "10"},
     2, Outcome::Refused, {"amihost: unknown option '--frobnicate'"}, {}},
    {"StrayWord", Where::Scratch, {"--model", "{rx}", "stray"},
     2, Outcome::Refused, {"'stray'", "amihost --help lists the options"}, {}},
    {"MissingValue", Where::Scratch, {"--model", "{rx}", "--bits"},
     2, Outcome::Refused,
     {"amihost: --bits needs a value (a whole number of bits, at least 1)\n"}, {}},
    {"NoModel", Where::Scratch, {"--bits", "100"},
     2, Outcome::Refused, {"no --model given"}, {}},
    {"HelpWinsOverAFault", Where::Scratch, {"--bits", "0", "--help"},
     0, Outcome::Usage, {},
     {"usage: amihost --model LIBRARY", "--bit-time S", "exit status:\n",
      "  --bits, --block, --prbs, --amplitude, --data-ppm, --settle-bits, --wave-csv, "
      "--clock-csv\n     only with a --model that has AMI_GetWave;\n",
      "  1  a model call returned other than 1", "a model returned a value that is not finite",
      "  2  a bad command line (an option the run would not read among them)"}},

    // Runs.
    {"DefaultRunSummary", Where::Scratch, {"--model", "{rx}"},
     0, Outcome::Ran, {}, {kDefaultSummary}},
    {"TransmitterByBareNameWithOneAggressor", Where::TransmitterFolder,
     {"--tx", "Tolvane_x64.so", "--model", "{rx}", "--aggressors", "1", "--bits", "200"},
     0, Outcome::Ran, {},
     {"transmitter: Tolvane_x64.so (AMI_GetWave absent", "(512 rows, 1 aggressor)\n",
      "waveform built from the transmitter-shaped impulse matrix (2 columns)\n"}},
    {"EmptyParameterString", Where::Scratch, {"--model", "{rx}", "--bits", "200", "--params", ""},
     0, Outcome::Ran, {},
     {"unable to initialize the parameter xboost", "AMI_Close returned 1\n"}},
    // A device that takes no byte: the run is made, the file is not, and
    // the system's reason is given, whether the first write fails part way
    // through or (a file smaller than a stream's buffer) only at the close.
    {"WriteThatFailsPartWay", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--wave-csv", "/dev/full"},
     1, Outcome::Ran,
     {std::string("amihost: cannot write /dev/full: ") + std::strerror(ENOSPC) + "\n"},
     {"clock phase against", "AMI_Close returned 1\n"}},
    {"WriteThatFailsAtTheClose", Where::Scratch,
     {"--model", "{rx}", "--bits", "50", "--clock-csv", "/dev/full"},
     1, Outcome::Ran,
     {std::string("amihost: cannot write /dev/full: ") + std::strerror(ENOSPC) + "\n"},
     {"clock phase against", "AMI_Close returned 1\n"}},
    // A device is no file another output or a library could be.
    {"TwoOutputsToTheNullDevice", Where::Scratch,
     {"--model", "{rx}", "--bits", "200", "--wave-csv", "/dev/null", "--clock-csv", "/dev/null"},
     0, Outcome::Ran, {}, {"waveform written to /dev/null\n", "clock times written to /dev/null\n"}},
    // The edges of the ranges of the bit time and the sample interval run,
    // the interval exactly a millionth of the bit time among them.
    {"ShortestBitTimeAtAMillionSamplesPerBit", Where::Scratch,
     {"--model", "{rx}", "--bit-time", "1e-15", "--sample-interval", "1e-21", "--bits", "2",
      "--impulse-bits", "1"},
     0, Outcome::Ran, {}, {"AMI_Close returned 1\n"}},
    {"LongestBitTimeAtOneSamplePerBit", Where::Scratch,
     {"--model", "{rx}", "--bit-time", "1", "--samples-per-bit", "1", "--bits", "500"},
     0, Outcome::Ran, {}, {"AMI_Close returned 1\n"}},

    // A value that is not finite, returned by a model, ends the run: named
    // by the call and its first such value (512 rows: 16 bits at 32
    // samples; 1024 samples a call, 32 bits and as many clock times).
    {"MatrixNotFiniteAfterInit", Where::Scratch,
     {"--model", "{nonfinite}", "--params", "(nonfinite (init 5))", "--wave-csv", "w.csv"},
     1, Outcome::Ended,
     {"amihost: AMI_Init returned an impulse matrix that is not finite: column 0 (main), row 5, "
      "is nan\n"}, {"AMI_Close returned 1\n"}},
    {"TransmitterMatrixNotFinite", Where::Scratch,
     {"--tx", "{nonfinite}", "--tx-params", "(nonfinite (init 600))", "--aggressors", "1",
      "--model", "{rx}", "--impulse-csv", "i.csv"},
     1, Outcome::Ended,
     {"amihost: the transmitter's AMI_Init returned an impulse matrix that is not finite: "
      "column 1 (aggressor 1), row 88, is nan\n"}, {"transmitter AMI_Close returned 1\n"}},
    {"WaveformNotFinite", Where::Scratch,
     {"--model", "{nonfinite}", "--params", "(nonfinite (wave 3000))", "--wave-csv", "w.csv",
      "--clock-csv", "c.csv"},
     1, Outcome::Ended,
     {"amihost: AMI_GetWave call 3 returned a waveform that is not finite: sample 3000 of the "
      "run (952 of the call) is inf\n"}, {"AMI_Close returned 1\n"}},
    {"ClockTimeNan", Where::Scratch,
     {"--model", "{nonfinite}", "--params", "(nonfinite (clock 40))", "--clock-csv", "c.csv"},
     1, Outcome::Ended,
     {"amihost: AMI_GetWave call 2 returned a clock time that is not finite: clock time 8 of "
      "the call is nan\n"}, {}},
    // Not the end of the list, though it is negative.
    {"ClockTimeMinusInfinity", Where::Scratch,
     {"--model", "{nonfinite}", "--params", "(nonfinite (clock 0) (minus 1))"},
     1, Outcome::Ended,
     {"amihost: AMI_GetWave call 1 returned a clock time that is not finite: clock time 0 of "
      "the call is -inf\n"}, {}},

    // 10^8 bits of impulse response at 32 samples a bit: 25.6 GB of matrix.
    {"ImpulseMatrixBeyondMemory", Where::Scratch,
     {"--model", "{rx}", "--impulse-bits", "100000000"},
     1, Outcome::Ran, {"amihost: out of memory"}, {"model: "}, 256},
};

// Names the case in the test's report instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AmihostCommandLine : public testing::TestWithParam<Case> {};

// Far beyond what any case takes, even under the sanitizers on a loaded
// machine: only a run that waits for ever reaches it.
const unsigned kHangSeconds = 300;

TEST_P(AmihostCommandLine, EndsAsExpected)
{
    const Case& c = GetParam();
    if (c.unlessRoot && geteuid() == 0)
        GTEST_SKIP() << "the superuser may write in any folder";
#ifdef AMIHOST_TESTS_SANITIZED
    if (c.limitMib > 0)
        GTEST_SKIP() << "the sanitizer reserves far more address space than the cap";
#endif
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(Expand(a));
    const fs::path dir = Folder(c.where);
    // The build's folders are not the test's to list.
    const bool own = c.where == Where::Scratch || c.where == Where::Copies;
    const auto before = own ? Snapshot(dir) : std::map<std::string, std::string>();
    const auto named = NamedFiles(dir, args);
    const Result r = RunHost(dir, args, c.limitMib, Stdout::File, kHangSeconds);
    EXPECT_NE(r.status, 128 + SIGALRM) << "the run did not end";
    SCOPED_TRACE("stdout:\n" + r.out + "stderr:\n" + r.err);
    EXPECT_EQ(r.status, c.status);
    for (const std::string& text : c.err)
        EXPECT_NE(r.err.find(text), std::string::npos) << "stderr lacks: " << text;
    for (const std::string& text : c.out)
        EXPECT_NE(r.out.find(text), std::string::npos) << "stdout lacks: " << text;
    switch (c.outcome) {
    case Outcome::Refused:
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not exactly one line";
        if (own) {
            EXPECT_EQ(Snapshot(dir), before) << "a refused run changed a file";
        }
        EXPECT_EQ(NamedFiles(dir, args), named) << "a refused run changed a file it names";
        break;
    case Outcome::Ended:
        EXPECT_TRUE(r.out.rfind("model: ", 0) == 0 || r.out.rfind("transmitter: ", 0) == 0);
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not exactly one line";
        EXPECT_FALSE(HasNotFinite(r.out)) << "the report holds a value that is not finite";
        for (size_t k = 0; k + 1 < args.size(); ++k) {
            if (args[k].size() > 4 && args[k].compare(args[k].size() - 4, 4, "-csv") == 0) {
                EXPECT_FALSE(HasNotFinite(ReadFile(dir / args[k + 1]))) << args[k + 1];
            }
        }
        break;
    case Outcome::Usage:
        EXPECT_EQ(r.err, "");
        break;
    case Outcome::Ran:
        EXPECT_TRUE(r.out.rfind("model: ", 0) == 0 || r.out.rfind("transmitter: ", 0) == 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AmihostCommandLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A folder on a file system mounted read-only, from the mount table, with a
// file in it if it holds one; empty where there is none.
std::pair<fs::path, fs::path> ReadOnlyFolder()
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // id, parent, device, root, mount point, options, ...
        std::istringstream fields(line);
        std::string skip, point, options;
        fields >> skip >> skip >> skip >> skip >> point >> options;
        std::error_code ec;
        if ((options.rfind("ro,", 0) != 0 && options != "ro") || !fs::is_directory(point, ec))
            continue;
        fs::path file;
        for (const fs::directory_entry& e : fs::directory_iterator(point, ec))
            if (e.is_regular_file(ec)) {
                file = e.path();
                break;
            }
        return {point, file};
    }
    return {};
}

// An output on a read-only file system is found before anything runs, as
// the opening would find it: a new file in a folder there, and a file that
// is there already, which is left as it was.
TEST(AmihostOutputs, ReadOnlyFileSystemIsFoundBeforeTheRun)
{
    const auto [folder, file] = ReadOnlyFolder();
    if (folder.empty())
        GTEST_SKIP() << "no file system is mounted read-only here";
    std::vector<fs::path> outputs = {folder / "amihost_wave.csv"};
    if (!file.empty())
        outputs.push_back(file);
    for (const fs::path& out : outputs) {
        SCOPED_TRACE(out.string());
        const auto before = NamedFiles(TheScratch().dir(), {out.string()});
        const Result r = RunHost(TheScratch().dir(), {"--model", VESKARO_LIBRARY, "--wave-csv",
                                                      out.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "amihost: cannot write " + out.string() +
                             " (--wave-csv): Read-only file system\n");
        EXPECT_EQ(NamedFiles(TheScratch().dir(), {out.string()}), before);
    }
}

size_t LineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// The run is made and written block by block: what reaches the model and the
// files must not depend on where the blocks end, whether the waveform comes
// from the single-pole channel or from the impulse matrix (whose convolution
// reaches back across blocks: the responses last some 260 samples here).
TEST(AmihostBlocks, WaveformAndClockDoNotDependOnTheBlock)
{
    for (const char* aggressors : {"0", "2"}) {
        SCOPED_TRACE(std::string("aggressors ") + aggressors);
        std::string wave[2], clock[2];
        const char* blocks[2] = {"97", "100000"};
        for (int k = 0; k < 2; ++k) {
            const Result r = RunHost(TheScratch().dir(),
                                     {"--model", VESKARO_LIBRARY, "--bits", "256", "--aggressors",
                                      aggressors, "--block", blocks[k], "--wave-csv", "wave.csv",
                                      "--clock-csv", "clock.csv"});
            ASSERT_EQ(r.status, 0) << r.err;
            wave[k] = ReadFile(TheScratch().dir() / "wave.csv");
            clock[k] = ReadFile(TheScratch().dir() / "clock.csv");
        }
        // 256 bits at 32 samples a bit (powers of two: the sample count
        // takes no rounding), under a heading.
        ASSERT_EQ(LineCount(wave[0]), 1u + 256 * 32);
        EXPECT_EQ(wave[0].rfind("sample,time,input,output\n", 0), 0u);
        const size_t lastRow = wave[0].rfind('\n', wave[0].size() - 2) + 1;
        EXPECT_EQ(wave[0].compare(lastRow, 5, "8191,"), 0);
        EXPECT_TRUE(wave[0] == wave[1]) << "the waveform file differs with the block";
        EXPECT_GT(LineCount(clock[0]), 200u);
        EXPECT_TRUE(clock[0] == clock[1]) << "the clock file differs with the block";
    }
}

// The impulse window and the aggressors: aggressor k is the channel k bits
// late, so the window must hold the last one's delay and then as much of the
// channel as leaves out at most a millionth of its DC gain. The single pole
// leaves exp(-n / (tau spb)) of it past n samples, so it needs
// ln(1e6) tau spb = 13.8155 tau spb samples; with no channel, its one sample.
// The windows below are worked out by hand from that.
struct WindowCase {
    const char* name;
    std::vector<std::string> args; // besides --model and --impulse-bits
    long aggressors;
    long smallest; // the fewest bits that hold the last aggressor
};

const WindowCase kWindowCases[] = {
    // 32 samples a bit, tau 0.3 UI: 13.8155 x 0.3 x 32 = 132.6 samples.
    // 16 x 32 + 132.6 = 644.6 rows: 21 bits (672); 20 bits keep 640 - 512 = 128.
    {"SixteenAggressors", {"--aggressors", "16"}, 16, 21},
    // 3 x 32 + 132.6 = 228.6: 8 bits (256); 7 bits keep 224 - 96 = 128.
    {"ThreeAggressors", {"--aggressors", "3"}, 3, 8},
    // 32 + 132.6 = 164.6: 6 bits (192); 5 bits keep 160 - 32 = 128.
    {"OneAggressor", {"--aggressors", "1"}, 1, 6},
    // tau 0.6: 265.3 samples; 512 + 265.3 = 777.3: 25 bits (800); 24 keep 256.
    {"SlowerChannel", {"--aggressors", "16", "--channel-tau", "0.6"}, 16, 25},
    // No channel: 512 + 1 = 513 rows: 17 bits; 16 bits keep nothing.
    {"NoChannel", {"--aggressors", "16", "--channel-tau", "0"}, 16, 17},
    // 31.25 samples a bit, rows ceil(31.25 x bits), the aggressor 31 samples
    // late (the samples per bit rounded); 13.8155 x 0.3 x 31.25 = 129.5
    // samples: 160.5 rows: 6 bits (188 rows); 5 bits (157) keep 126.
    {"FractionalSamplesPerBit", {"--aggressors", "1", "--sample-interval", "3.2e-12"}, 1, 6},
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class AmihostImpulseWindow : public testing::TestWithParam<WindowCase> {};

// The smallest window the refusal names runs, and holds the last aggressor
// whole (its DC gain xtalk / k = 0.05 / k); one bit less is refused, naming
// it, before the model runs.
TEST_P(AmihostImpulseWindow, SmallestNamedRunsAndOneBitLessIsRefused)
{
    const WindowCase& c = GetParam();
    const auto run = [&](long bits) {
        std::vector<std::string> args = {"--model", TOLVANE_LIBRARY, "--impulse-bits",
                                         std::to_string(bits)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        return RunHost(TheScratch().dir(), args);
    };
    const std::string k = std::to_string(c.aggressors);
    const std::string plural = c.aggressors == 1 ? "" : "s";
    const Result refused = run(c.smallest - 1);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "amihost: bad value for --impulse-bits: '" +
                               std::to_string(c.smallest - 1) + "' (at least " +
                               std::to_string(c.smallest) + " bits with " + k + " aggressor" +
                               plural + " at this --channel-tau and sample interval: a shorter "
                               "window cuts aggressor " + k + "'s column, the channel " + k +
                               " bit" + plural + " late)\n");

    const Result ran = run(c.smallest);
    ASSERT_EQ(ran.status, 0) << ran.err;
    char gain[64];
    std::snprintf(gain, sizeof gain, "(aggressor %ld): DC gain %.6f -> ", c.aggressors,
                  0.05 / c.aggressors);
    EXPECT_NE(ran.out.find(gain), std::string::npos) << gain << "\n" << ran.out;
}

INSTANTIATE_TEST_SUITE_P(Lengths, AmihostImpulseWindow, testing::ValuesIn(kWindowCases),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

// The impulse CSV's columns, each the sum of its values times the sample
// interval: its DC gain.
std::vector<double> ColumnGains(const std::string& csv, double ts, std::vector<long>* firstRow)
{
    std::istringstream lines(csv);
    std::string line, field;
    std::getline(lines, line); // the heading
    std::vector<double> gains;
    for (long row = 0; std::getline(lines, line); ++row) {
        std::istringstream fields(line);
        for (size_t col = 0; std::getline(fields, field, ','); ++col) {
            if (col < 2)
                continue; // sample, time
            const double v = std::strtod(field.c_str(), nullptr);
            if (gains.size() <= col - 2) {
                gains.resize(col - 1, 0.0);
                firstRow->resize(col - 1, -1);
            }
            gains[col - 2] += v * ts;
            if (v != 0 && (*firstRow)[col - 2] < 0)
                (*firstRow)[col - 2] = row;
        }
    }
    return gains;
}

// Four aggressors at the default window run as before: each column is the
// channel k bits (32 k rows) late, with its DC gain xtalk / k cut only by
// the tail past the window's 512 rows, (1 - a)^(512 - 32 k) of it, where
// 1 - a = exp(-1 / (0.3 x 32)); and with no channel, exactly xtalk / k.
TEST(AmihostImpulseWindowRuns, FourAggressorsKeepTheirCrosstalk)
{
    const double ts = 1e-10 / 32;
    for (const char* tau : {"0.3", "0"}) {
        SCOPED_TRACE(std::string("--channel-tau ") + tau);
        const fs::path dir = TheScratch().dir();
        const Result r = RunHost(dir, {"--model", VESKARO_LIBRARY, "--bits", "100", "--aggressors",
                                       "4", "--channel-tau", tau, "--impulse-csv", "impulse.csv"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<long> first;
        const std::vector<double> gains = ColumnGains(ReadFile(dir / "impulse.csv"), ts, &first);
        ASSERT_EQ(gains.size(), 10u); // before and after, main and four aggressors
        for (long k = 0; k <= 4; ++k) {
            SCOPED_TRACE("column " + std::to_string(k));
            const double coupling = k == 0 ? 1.0 : 0.05 / k;
            const double kept = std::string(tau) == "0"
                                    ? 1.0
                                    : 1.0 - std::exp(-(512.0 - 32.0 * k) / (0.3 * 32));
            for (int after = 0; after < 2; ++after) {
                EXPECT_NEAR(gains[2 * k + after], coupling * kept, 1e-9 * coupling);
                EXPECT_NEAR(gains[2 * k + after], coupling, 1e-6 * coupling);
                EXPECT_EQ(first[2 * k + after], 32 * k);
            }
        }
    }
}

// Every field after a file's heading, read as a number: how many there are
// and how many of them are not finite (or not numbers at all).
std::pair<size_t, size_t> CountValues(const std::string& csv)
{
    size_t values = 0, bad = 0;
    std::istringstream lines(csv);
    std::string line, field;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        while (std::getline(fields, field, ',')) {
            char* end = nullptr;
            const double v = std::strtod(field.c_str(), &end);
            ++values;
            bad += field.empty() || *end != '\0' || !std::isfinite(v);
        }
    }
    return {values, bad};
}

// The largest swing the host takes, through the transmitter, the main path
// and sixteen aggressors all coupled at full strength: the sum of the paths
// is some 4.4 times the swing (1 + 1/2 + ... + 1/16 for the aggressors), far
// from overflowing, and every value written is a finite number. 21 bits of
// impulse response hold the sixteenth aggressor (AmihostImpulseWindow).
TEST(AmihostLimits, LargestSwingWithEveryAggressorGivesFiniteFiles)
{
    for (const char* amplitude : {"10", "-10"}) {
        SCOPED_TRACE(std::string("amplitude ") + amplitude);
        const fs::path dir = TheScratch().dir();
        const Result r = RunHost(dir, {"--tx", TOLVANE_LIBRARY, "--model", VESKARO_LIBRARY,
                                       "--amplitude", amplitude, "--aggressors", "16",
                                       "--impulse-bits", "21", "--xtalk",
                                       "1", "--bits", "400", "--wave-csv", "wave.csv",
                                       "--clock-csv", "clock.csv", "--impulse-csv", "impulse.csv"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("nan"), std::string::npos) << "in the clock statistics";
        for (const char* name : {"wave.csv", "clock.csv", "impulse.csv"}) {
            const auto [values, bad] = CountValues(ReadFile(dir / name));
            EXPECT_GT(values, 100u) << name;
            EXPECT_EQ(bad, 0u) << name;
        }
    }
}

// A channel time constant far below a sample (a subnormal number of unit
// intervals) is a channel that settles within each sample: the waveform
// handed to the model holds the NRZ levels themselves, +-0.5 V.
TEST(AmihostLimits, SubnormalChannelTauPassesTheLevels)
{
    const fs::path dir = TheScratch().dir();
    const Result r = RunHost(dir, {"--model", VESKARO_LIBRARY, "--bits", "200", "--channel-tau",
                                   "1e-320", "--wave-csv", "wave.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(ReadFile(dir / "wave.csv"));
    std::string line;
    std::getline(lines, line);
    ASSERT_EQ(line, "sample,time,input,output");
    std::map<std::string, size_t> levels;
    size_t rows = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string input;
        for (int k = 0; k < 3; ++k)
            std::getline(fields, input, ',');
        ++levels[input];
        ++rows;
    }
    EXPECT_EQ(rows, 200u * 32);
    EXPECT_EQ(levels.size(), 2u);
    EXPECT_GT(levels["5.000000000e-01"], 1000u);
    EXPECT_GT(levels["-5.000000000e-01"], 1000u);
}

// How many times text holds word.
size_t Occurrences(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// Both streams in one log, as simulators keep them, the host's standard
// output buffered as a file's is: each model's banner stands after the
// host's line that goes before the model's AMI_Init, the host's own
// complaint after the report it follows, and no line is cut.
TEST(AmihostReport, MessagesStandAfterTheHostsLinesInOneLog)
{
    struct Run {
        const char* name;
        std::vector<std::string> args;
        int status;
        // Each host line and the message on standard error that must come
        // after it.
        std::vector<std::pair<std::string, std::string>> after;
    };
    const Run runs[] = {
        {"chained",
         {"--tx", TOLVANE_LIBRARY, "--model", VESKARO_LIBRARY, "--bits", "200"},
         0,
         {{"bit time ", "USB3 Tx, Version"}, {"transmitter AMI_Close returned 1", "USB3 Rx, Version"}}},
        {"chained with aggressors past a buffer's size",
         {"--tx", TOLVANE_LIBRARY, "--model", VESKARO_LIBRARY, "--aggressors", "16",
          "--impulse-bits", "21", "--xtalk", "0.3", "--bits", "3000", "--tx-params",
          "(usb3_tx (xtxeq 15))"},
         0,
         {{"bit time ", "USB3 Tx, Version"}, {"transmitter AMI_Close returned 1", "USB3 Rx, Version"}}},
        {"receiver", {"--model", VESKARO_LIBRARY, "--bits", "200"}, 0, {{"bit time ", "USB3 Rx, Version"}}},
        {"transmitter", {"--model", TOLVANE_LIBRARY}, 0, {{"bit time ", "USB3 Tx, Version"}}},
        {"a CSV the disk cannot take",
         {"--model", VESKARO_LIBRARY, "--bits", "200", "--wave-csv", "/dev/full"},
         1,
         {{"bit time ", "USB3 Rx, Version"}, {"clock phase ", "amihost: cannot write /dev/full"}}},
    };
    const fs::path dir = TheScratch().dir() / "one_log";
    fs::create_directories(dir);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        if (run.status != 0 && !fs::exists("/dev/full"))
            continue;
        const Result apart = RunHost(dir, run.args);
        ASSERT_EQ(apart.status, run.status) << apart.err;
        const Result one = RunHost(dir, run.args, 0, Stdout::Combined);
        ASSERT_EQ(one.status, run.status);
        EXPECT_TRUE(support::WovenLineByLine(one.out, apart.out, apart.err)) << one.out;
        for (const auto& pair : run.after) {
            const size_t line = one.out.find(pair.first);
            const size_t message = one.out.find(pair.second);
            ASSERT_NE(line, std::string::npos) << pair.first;
            ASSERT_NE(message, std::string::npos) << pair.second;
            EXPECT_LT(line, message) << pair.second << " stands before " << pair.first << ":\n"
                                     << one.out;
        }
    }
}

// A report that cannot be written is no success: on every way a run ends
// with a report, standard output on the full device or closed makes the
// exit status 1, with one line naming standard output and the system's
// reason. The CSVs are made as in a run whose report is written: a closed
// standard output is not taken over by a CSV, nor a CSV by the report.
TEST(AmihostReport, StandardOutputThatCannotBeWrittenIsNoSuccess)
{
    struct Run {
        const char* name;
        std::vector<std::string> args;
        int status; // with standard output written
    };
    const std::vector<std::string> csvs = {"wave.csv", "clock.csv", "impulse.csv"};
    const Run runs[] = {
        {"receiver", {"--model", VESKARO_LIBRARY, "--bits", "200"}, 0},
        {"transmitter alone", {"--model", TOLVANE_LIBRARY}, 0},
        {"chained with three CSVs",
         {"--tx", TOLVANE_LIBRARY, "--model", VESKARO_LIBRARY, "--aggressors", "1", "--bits",
          "200", "--wave-csv", "wave.csv", "--clock-csv", "clock.csv", "--impulse-csv",
          "impulse.csv"},
         0},
        // A run that fails already stays failed, and says why twice.
        {"a model that returns NaN",
         {"--model", NONFINITE_LIBRARY, "--params", "(nonfinite (wave 3000))"}, 1},
        {"help", {"--help"}, 0},
    };
    const struct {
        Stdout to;
        const char* line;
    } ways[] = {{Stdout::Full, "amihost: standard output: No space left on device\n"},
                {Stdout::Closed, "amihost: standard output: Bad file descriptor\n"}};
    const fs::path dir = TheScratch().dir() / "report";
    fs::create_directories(dir);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        for (const std::string& csv : csvs)
            fs::remove(dir / csv);
        const Result written = RunHost(dir, run.args);
        ASSERT_EQ(written.status, run.status) << written.err;
        EXPECT_EQ(Occurrences(written.err, "standard output"), 0u) << written.err;
        std::map<std::string, std::string> made;
        for (const std::string& csv : csvs)
            if (fs::exists(dir / csv))
                made[csv] = ReadFile(dir / csv);
        for (const auto& way : ways) {
            SCOPED_TRACE(way.line);
            if (way.to == Stdout::Full && !fs::exists("/dev/full"))
                continue;
            for (const std::string& csv : csvs)
                fs::remove(dir / csv);
            const Result r = RunHost(dir, run.args, 0, way.to);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            ASSERT_GE(r.err.size(), std::string(way.line).size());
            EXPECT_EQ(r.err.substr(r.err.size() - std::string(way.line).size()), way.line)
                << r.err;
            EXPECT_EQ(Occurrences(r.err, "standard output"), 1u) << r.err;
            for (const std::string& csv : csvs) {
                if (made.count(csv) == 0) {
                    EXPECT_FALSE(fs::exists(dir / csv)) << csv;
                    continue;
                }
                // Byte for byte: a CSV that took stdout's place would hold
                // the report's lines too.
                EXPECT_TRUE(ReadFile(dir / csv) == made[csv]) << csv << " differs";
            }
        }
    }
}

// An output that is the file standard output or standard error writes to,
// however it is named, would write over the report or the models' messages
// from its own offset: refused as two outputs on one file are, before any
// model runs (no banner on stderr), and neither stream's file takes more
// than the refusal's one line.
TEST(AmihostOutputs, OutputThatIsAStandardStreamsFileIsRefused)
{
    const fs::path dir = TheScratch().dir() / "streams";
    fs::create_directories(dir);
    // The two files RunHost sends the streams to, and other names for them.
    const fs::path out = TheScratch().dir() / "stdout.txt";
    const fs::path err = TheScratch().dir() / "stderr.txt";
    for (const fs::path& f : {out, err})
        std::ofstream(f, std::ios::app).flush();
    fs::create_symlink("../stdout.txt", dir / "out_link.txt");
    fs::create_hard_link(out, dir / "out_hard.txt");
    fs::create_symlink(err, dir / "err_link.txt");
    fs::create_hard_link(err, dir / "err_hard.txt");
    struct Case {
        const char* option;
        const char* path;
        Stdout to;
        const char* stream;
    };
    const Case cases[] = {
        {"--clock-csv", "/dev/stdout", Stdout::File, "standard output"},
        {"--wave-csv", "/proc/self/fd/1", Stdout::File, "standard output"},
        {"--impulse-csv", "/dev/fd/1", Stdout::File, "standard output"},
        {"--clock-csv", "out_link.txt", Stdout::File, "standard output"},
        {"--wave-csv", "out_hard.txt", Stdout::File, "standard output"},
        {"--impulse-csv", "../stdout.txt", Stdout::File, "standard output"},
        {"--clock-csv", "/dev/stdout", Stdout::Appended, "standard output"},
        {"--wave-csv", "out_link.txt", Stdout::Appended, "standard output"},
        {"--wave-csv", "/dev/stderr", Stdout::File, "standard error"},
        {"--clock-csv", "/proc/self/fd/2", Stdout::File, "standard error"},
        {"--impulse-csv", "err_link.txt", Stdout::File, "standard error"},
        {"--wave-csv", "err_hard.txt", Stdout::File, "standard error"},
        // Standard output on the null device takes no part; standard error
        // is still a file.
        {"--clock-csv", "/dev/stderr", Stdout::Null, "standard error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.path +
                     (c.to == Stdout::Appended ? " (>>)" : c.to == Stdout::Null ? " (null)" : ""));
        const std::string kept = c.to == Stdout::Appended ? "kept\n" : "";
        std::ofstream(out, std::ios::trunc) << kept;
        const Result r = RunHost(dir, {"--model", VESKARO_LIBRARY, "--bits", "200", c.option,
                                       c.path}, 0, c.to);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out == kept) << r.out.size() << " bytes on standard output";
        EXPECT_EQ(r.err, "amihost: " + std::string(c.stream) + " and " + c.option + " " + c.path +
                             " name one file: each output needs a file of its own\n");
    }
    fs::remove_all(dir);
}

// Standard output that is no file, a pipe or the null device, takes a CSV
// as it did: a run with --clock-csv /dev/stdout ends as one with a file, and
// through a pipe every row arrives, in one piece, beside the whole report.
TEST(AmihostOutputs, StandardOutputThatIsNoFileTakesACsv)
{
    const fs::path dir = TheScratch().dir() / "unfiled";
    fs::create_directories(dir);
    const auto run = [&](const char* csv, Stdout to) {
        return RunHost(dir, {"--model", VESKARO_LIBRARY, "--bits", "2000", "--clock-csv", csv}, 0,
                       to);
    };
    const Result file = run("clock.csv", Stdout::File);
    ASSERT_EQ(file.status, 0) << file.err;
    const std::string rows = ReadFile(dir / "clock.csv");
    // 2000 bits give some 2000 clock times: far more than a stream's buffer.
    ASSERT_GT(LineCount(rows), 1500u);
    ASSERT_GT(rows.size(), 32u * 1024);
    std::string report = file.out;
    const std::string written = "clock times written to clock.csv\n";
    ASSERT_NE(report.find(written), std::string::npos);
    report.replace(report.find(written), written.size(), "clock times written to /dev/stdout\n");

    const Result piped = run("/dev/stdout", Stdout::Pipe);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, file.err);
    const size_t at = piped.out.find(rows);
    ASSERT_NE(at, std::string::npos) << "the rows did not all arrive in one piece";
    std::string rest = piped.out;
    rest.erase(at, rows.size());
    EXPECT_EQ(rest, report);

    const Result null = run("/dev/stdout", Stdout::Null);
    EXPECT_EQ(null.status, 0);
    EXPECT_EQ(null.err, file.err);
}

// An output the system refuses to make, though the permission bits let the
// superuser write in its folder (a pseudo file system), ends the run before
// any model runs: exit 2, one line with the system's reason, an empty
// standard output; a new output beside it is not left behind and one that
// was there is left as it was, to its bytes and its change times.
TEST(AmihostOutputs, OutputTheSystemRefusesEndsTheRunBeforeAnyModel)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "not run as root: an ordinary user is refused these folders by their "
                        "permission bits, before anything is opened";
    const fs::path dir = TheScratch().dir() / "refused";
    fs::create_directories(dir);
    const std::string options[] = {"--wave-csv", "--clock-csv", "--impulse-csv"};
    for (const char* bad : {"/sys/x.csv", "/proc/x.csv"}) {
        // The system's own answer to making the file.
        errno = 0;
        const int fd = open(bad, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            close(fd);
            unlink(bad);
            ADD_FAILURE() << bad << " could be made here";
            continue;
        }
        const std::string reason = std::strerror(errno);
        for (size_t k = 0; k < 3; ++k) {
            // The other two outputs: a new one, then one that is there.
            const std::string& fresh = options[(k + 1) % 3];
            const std::string& kept = options[(k + 2) % 3];
            SCOPED_TRACE(std::string(bad) + " as " + options[k] + ", " + fresh + " new, " + kept +
                         " there");
            fs::remove(dir / "fresh.csv");
            std::ofstream(dir / "kept.csv") << "kept\n";
            struct stat before {};
            ASSERT_EQ(stat((dir / "kept.csv").c_str(), &before), 0);
            // Change times tell a touch apart.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const Result r = RunHost(dir, {"--model", VESKARO_LIBRARY, "--bits", "100",
                                           options[k], bad, fresh, "fresh.csv", kept, "kept.csv"});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "amihost: cannot write " + std::string(bad) + " (" + options[k] +
                                 "): " + reason + "\n");
            EXPECT_FALSE(fs::exists(dir / "fresh.csv")) << "a file the run made was left behind";
            EXPECT_TRUE(ReadFile(dir / "kept.csv") == "kept\n") << "kept.csv was written";
            struct stat after {};
            ASSERT_EQ(stat((dir / "kept.csv").c_str(), &after), 0);
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
            EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        }
    }
}

// The three CSVs of a run, each with the words its line in the report uses.
struct CsvOutput {
    const char* option;
    const char* name;
    const char* what;
};
const CsvOutput kCsvOutputs[] = {{"--wave-csv", "wave.csv", "waveform"},
                                 {"--clock-csv", "clock.csv", "clock times"},
                                 {"--impulse-csv", "impulse.csv", "impulse response"}};

// A chained run that writes the three CSVs, each far larger than a stream's
// buffer and than the small file system below.
std::vector<std::string> ChainedRun()
{
    return {"--tx", TOLVANE_LIBRARY, "--model", VESKARO_LIBRARY, "--aggressors", "1", "--bits",
            "2000"};
}

// Each CSV in turn written where the disk cannot hold it (at gives its path,
// as the command line names it), the other two in dir: the run ends with
// exit status 1 and, after what the models wrote to stderr, one line that
// names the file and the system's reason for a full disk; its report is the
// one of a run whose files were all written, less the line that says the
// file was written; the other two files are written whole. What the disk
// took of the file is the start of it, left in place.
void ExpectCsvTheDiskCannotHold(const fs::path& dir,
                                const std::function<std::string(const char* name)>& at,
                                size_t diskBytes)
{
    std::vector<std::string> args = ChainedRun();
    for (const CsvOutput& csv : kCsvOutputs) {
        fs::remove(dir / csv.name);
        args.insert(args.end(), {csv.option, csv.name});
    }
    const Result whole = RunHost(dir, args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::map<std::string, std::string> made;
    for (const CsvOutput& csv : kCsvOutputs) {
        made[csv.name] = ReadFile(dir / csv.name);
        // Larger than the disk and than a stream's buffer: the first write
        // that fails is one in the middle of the run, whose errno the C
        // library drops with the buffer.
        ASSERT_GT(made[csv.name].size(), std::max<size_t>(diskBytes, 32 * 1024)) << csv.name;
        ASSERT_NE(whole.out.find(std::string(csv.what) + " written to " + csv.name + "\n"),
                  std::string::npos);
    }
    const std::string reason = std::strerror(ENOSPC);
    for (const CsvOutput& full : kCsvOutputs) {
        const std::string path = at(full.name);
        SCOPED_TRACE(std::string(full.option) + " " + path);
        args = ChainedRun();
        for (const CsvOutput& csv : kCsvOutputs) {
            fs::remove(dir / csv.name);
            args.insert(args.end(), {csv.option, &csv == &full ? path : csv.name});
        }
        const Result r = RunHost(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, whole.err + "amihost: cannot write " + path + ": " + reason + "\n");
        std::string out = whole.out;
        const std::string written = std::string(full.what) + " written to " + full.name + "\n";
        out.erase(out.find(written), written.size());
        EXPECT_EQ(r.out, out);
        for (const CsvOutput& csv : kCsvOutputs)
            if (&csv != &full) {
                EXPECT_TRUE(ReadFile(dir / csv.name) == made[csv.name]) << csv.name << " differs";
            }
        if (diskBytes == 0)
            continue; // a device keeps nothing
        const std::string kept = ReadFile(dir / path);
        EXPECT_GT(kept.size(), 0u);
        EXPECT_LE(kept.size(), diskBytes);
        EXPECT_TRUE(made[full.name].compare(0, kept.size(), kept) == 0)
            << "what the disk took is not the start of the file";
        fs::remove(dir / path);
    }
}

// The full device takes no byte: every write fails for want of space.
TEST(AmihostOutputs, CsvOnTheFullDeviceNamesTheReason)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const fs::path dir = TheScratch().dir() / "device";
    fs::create_directories(dir);
    ExpectCsvTheDiskCannotHold(dir, [](const char*) { return std::string("/dev/full"); }, 0);
}

// A file system of a few pages mounted over a folder, in a mount namespace
// of this test's process alone, so that nothing stays mounted wherever the
// test ends; going, it unmounts it and returns to the namespace the process
// began in. why() says why there is none.
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& dir, size_t bytes)
    {
        if (geteuid() != 0) {
            m_why = "not run as root: mounting a file system needs the superuser";
            return;
        }
        m_home = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        m_cwd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_home < 0 || m_cwd < 0) {
            m_why = std::string("cannot open this process's mount namespace or folder: ") +
                    std::strerror(errno);
            return;
        }
        if (unshare(CLONE_NEWNS) != 0) {
            m_why = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        m_unshared = true;
        // Nothing mounted here may reach the namespace the process began in.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_why = std::string("mounts not made private: ") + std::strerror(errno);
            return;
        }
        fs::create_directories(dir);
        const std::string size = "size=" + std::to_string(bytes);
        if (mount("amihost_tests", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0) {
            m_why = std::string("a tmpfs cannot be mounted: ") + std::strerror(errno);
            return;
        }
        m_dir = dir;
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem()
    {
        if (!m_dir.empty() && umount2(m_dir.c_str(), 0) != 0)
            ADD_FAILURE() << "cannot unmount " << m_dir << ": " << std::strerror(errno);
        // Joining a namespace moves the process to its root folder.
        if (m_unshared && (setns(m_home, CLONE_NEWNS) != 0 || fchdir(m_cwd) != 0))
            ADD_FAILURE() << "cannot return to the mount namespace: " << std::strerror(errno);
        for (const int fd : {m_home, m_cwd})
            if (fd >= 0)
                close(fd);
    }
    const std::string& why() const { return m_why; }

private:
    fs::path m_dir;
    std::string m_why;
    int m_home = -1, m_cwd = -1;
    bool m_unshared = false;
};

// A disk that fills part way through the file, as a real one does.
TEST(AmihostOutputs, CsvOnAFullFileSystemNamesTheReason)
{
    const fs::path dir = TheScratch().dir() / "small";
    fs::create_directories(dir);
    const size_t bytes = 16 * 1024;
    const SmallFileSystem disk(dir / "full", bytes);
    if (!disk.why().empty())
        GTEST_SKIP() << "no small file system to fill: " << disk.why();
    ExpectCsvTheDiskCannotHold(
        dir, [](const char* name) { return "full/" + std::string(name); }, bytes);
}

} // namespace
