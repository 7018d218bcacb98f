// Wall time per sample of the built host program, run as a user runs it, in
// a child process whose output is read for the sizes it reports:
//   chained:          amihost --tx TX --model RX --samples-per-bit N --bits B
//                             --impulse-bits I
//                     (the transmitter shapes the impulse matrix, the host
//                     makes the waveform from it, the receiver filters it);
//                     per sample of the waveform
//   transmitter alone: amihost --model TX --samples-per-bit N --impulse-bits I
//                     (impulse-only: all its work is on the impulse matrix in
//                     AMI_Init); per row of the matrix
// The two runs of a pair make the same number of samples (B x N chained,
// with the same impulse rows I x N; I x N alone), so that a fixed cost of a
// run weighs alike in both and the two figures compare. Only options a run
// reads are passed: the host refuses the others. The rows are the ones the
// host prints ("impulse response: R rows"); the waveform's samples are
// counted as the host counts them, ceil(B x bit time / sample interval), and
// checked against the AMI_GetWave calls it prints.
// Each case is run --runs times (default 20), the two of a pair in turn;
// the best and the slowest run are printed, and for each pair the best cost
// per sample of its longer run against that of its shorter one: the times
// depend on the machine, that ratio should not (it stays near 1 where the
// cost does not grow with the samples per bit). A transmitter run takes some
// 30 ms, where a few runs leave the ratio to the machine's load; 20 hold it
// within a tenth of 1, a loaded machine included. The usage (kUsage) says
// what the exit status tells.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_args.h"
#include "bench_session.h"

namespace {

const char kProgram[] = "amihost_runs_bench";

// After "usage: " and the program's name as it was run; its first line is
// the whole answer to an option without its value.
const char kUsage[] =
    " [--runs N] [--amihost PATH] [--rx LIBRARY] [--tx LIBRARY] [--timeout S]\n"
    "Wall time per sample of the host program, run as a user runs it: chained\n"
    "(transmitter, the host's waveform, receiver) at 1,024 and 16,384 samples per\n"
    "bit, and the transmitter alone at 4,096 and 65,536; the best and the slowest\n"
    "of the runs, and for each pair the cost per sample of its longer run against\n"
    "that of its shorter one (near 1 where the cost does not grow with the\n"
    "samples per bit).\n"
    "  --runs N       runs of each case, at least 1 (default 20)\n"
    "  --amihost PATH the host program (default the one built beside it)\n"
    "  --rx LIBRARY   the receiver's library, --tx LIBRARY the transmitter's\n"
    "  --timeout S    end a run that takes more than S seconds (default 60)\n"
    "  -h, --help     this text\n"
    "Exit status: 0 when every run ended well, whatever the figures (they are for\n"
    "reading); 1 when a run failed (its row says how); 2 for a bad command line,\n"
    "a host program that cannot be run, or a table that cannot be written (one\n"
    "line on stderr says which, and why).\n";

struct Case {
    const char* name;
    bool chained;
    long samplesPerBit;
    long bits;        // sent, for the chained run
    long impulseBits; // the impulse matrix is impulseBits x samplesPerBit rows
};

// 4,194,304 samples chained with 131,072 impulse rows; 524,288 rows alone.
// No matrix is longer than 128 bits: past some 210 bits the host's channel
// (0.3 UI) falls below the smallest normal double, where its pow per row
// slows, a cost of the length in bits and not of the samples per bit.
const Case kCases[] = {
    {"chained", true, 1024, 4096, 128},
    {"chained", true, 16384, 256, 8},
    {"transmitter alone", false, 4096, 0, 128},
    {"transmitter alone", false, 65536, 0, 8},
};

// The host's bit time when none is given.
const double kBitTime = 1e-10;

// The samples the host sends for this case: its own arithmetic, at the
// default bit time and no data rate offset.
long WaveformSamples(const Case& c)
{
    const double ts = kBitTime / static_cast<double>(c.samplesPerBit);
    const double dataUi = kBitTime / (1.0 + 0.0 * 1e-6);
    return static_cast<long>(std::ceil(static_cast<double>(c.bits) * dataUi / ts));
}

struct Outcome {
    double seconds = -1; // negative: it could not be started or did not end with 0
    std::string output;  // standard output and standard error together
    int execError = 0;   // the errno of an exec that failed, 0 when it ran
    std::string failure; // why it did not end with 0, when it ran
};

std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// One run of the program, timed by the wall clock from the fork to the end
// of the child; ended when it takes more than limit seconds.
Outcome Run(const std::vector<std::string>& args, double limit)
{
    Outcome out;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    // The child writes the errno of a failed exec to the second pipe; a
    // successful exec closes it unwritten.
    int execFds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        out.failure = std::string("cannot start it: ") + std::strerror(errno);
        return out;
    }
    if (pipe2(execFds, O_CLOEXEC) != 0) {
        out.failure = std::string("cannot start it: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return out;
    }
    const double start = bench::Now();
    const pid_t pid = bench::Spawn([&] {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        execv(argv[0], argv.data());
        const int e = errno;
        while (write(execFds[1], &e, sizeof e) < 0 && errno == EINTR) {
        }
        _exit(127);
    });
    const int spawnError = errno;
    close(fds[1]);
    close(execFds[1]);
    if (pid < 0) {
        close(fds[0]);
        close(execFds[0]);
        out.failure = std::string("cannot start it: ") + std::strerror(spawnError);
        return out;
    }
    const bench::ChildEnd end =
        bench::Await(pid, fds[0], limit, [&out](const char* bytes, size_t size) {
            out.output.append(bytes, size);
            return false;
        });
    close(fds[0]);
    // The child has ended: its end of the pipe is closed, the read returns.
    int e = 0;
    ssize_t got;
    while ((got = read(execFds[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    close(execFds[0]);
    if (got == static_cast<ssize_t>(sizeof e)) {
        out.execError = e != 0 ? e : EIO;
        return out;
    }
    if (end.timedOut)
        out.failure = "it did not end within " + SecondsText(limit) + " s";
    else if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0)
        out.seconds = end.endedAt - start;
    else
        out.failure = bench::EndText(end.status);
    return out;
}

// The numbers of the first line of the output that matches format (two
// %ld at most); false if there is none.
bool Find(const std::string& output, const char* format, long* a, long* b = nullptr)
{
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(at, end - at);
        long x = 0, y = 0;
        const int want = b ? 2 : 1;
        if (std::sscanf(line.c_str(), format, &x, &y) == want) {
            *a = x;
            if (b)
                *b = y;
            return true;
        }
        at = end + 1;
    }
    return false;
}

// What the host says went wrong: its lines that start with "amihost:".
std::string Complaint(const std::string& output)
{
    std::string text;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        if (output.compare(at, 8, "amihost:") == 0)
            text += "  " + output.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return text;
}

// The samples one run made, from its output: the impulse rows alone, the
// waveform's samples chained. 0 and a reason if the output does not say.
long SamplesMade(const Case& c, const std::string& output, long* rows, std::string* why)
{
    if (!Find(output, "impulse response: %ld rows", rows)) {
        *why = "no \"impulse response: N rows\" line in the host's output";
        return 0;
    }
    if (!c.chained)
        return *rows;
    long calls = 0, block = 0;
    if (!Find(output, "AMI_GetWave: %ld calls of up to %ld samples", &calls, &block)) {
        *why = "no \"AMI_GetWave: N calls\" line in the host's output";
        return 0;
    }
    const long samples = WaveformSamples(c);
    if (!(samples > (calls - 1) * block && samples <= calls * block)) {
        char text[160];
        std::snprintf(text, sizeof text, "%ld samples do not fill %ld calls of up to %ld", samples,
                      calls, block);
        *why = text;
        return 0;
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Start(kProgram);
    long runs = 20;
    double limit = 60;
    std::string amihost = AMIHOST, rx = VESKARO_LIBRARY, tx = TOLVANE_LIBRARY;
    const std::string usage = std::string("usage: ") + argv[0] + kUsage;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (bench::AsksForHelp(argv[i]))
            return bench::Help(usage);
        if (word != "--runs" && word != "--amihost" && word != "--rx" && word != "--tx" &&
            word != "--timeout") {
            std::fprintf(stderr, "%s: unknown option '%s'\n", kProgram, word.c_str());
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s\n", usage.substr(0, usage.find('\n')).c_str());
            return 2;
        }
        const char* value = argv[++i];
        if (word == "--runs")
            runs = bench::WholeValue(kProgram, word, value, 1, LONG_MAX,
                                     "a whole number of runs, at least 1");
        else if (word == "--amihost")
            amihost = bench::WordValue(kProgram, word, value, "the host program");
        else if (word == "--rx")
            rx = bench::WordValue(kProgram, word, value, "a model library file");
        else if (word == "--tx")
            tx = bench::WordValue(kProgram, word, value, "a model library file");
        else
            limit = bench::PositiveValue(kProgram, word, value, "a number of seconds above 0");
    }

    // A program that cannot be run would only fail every run.
    const std::string why = bench::WhyCannotRun(amihost);
    if (!why.empty())
        bench::Stop("cannot run " + amihost + ": " + why);

    std::printf("%s, best and slowest of %ld run%s\n", amihost.c_str(), runs, runs == 1 ? "" : "s");
    std::printf("samples: of the waveform chained, rows of the impulse matrix alone\n");
    std::printf("%-18s %6s %5s %8s %9s %9s %8s %9s %8s\n", "case", "spb", "bits", "imp bits",
                "imp rows", "samples", "best s", "slowest s", "ns/sample");
    bench::FlushTable();
    // The runs of the two cases of a pair take turns, so that a stretch of
    // load on the machine slows both alike and leaves their ratio as it was.
    struct Measured {
        std::vector<std::string> args;
        double best = 0, slowest = 0;
        long rows = 0, samples = 0;
        std::string why; // set when it failed: no more runs
    };
    std::vector<Measured> measured(sizeof kCases / sizeof kCases[0]);
    for (size_t k = 0; k < measured.size(); ++k) {
        const Case& c = kCases[k];
        std::vector<std::string>& args = measured[k].args;
        args = {amihost};
        if (c.chained)
            args.insert(args.end(), {"--tx", tx, "--model", rx, "--bits", std::to_string(c.bits)});
        else
            args.insert(args.end(), {"--model", tx});
        args.insert(args.end(), {"--samples-per-bit", std::to_string(c.samplesPerBit),
                                 "--impulse-bits", std::to_string(c.impulseBits)});
    }
    int status = 0;
    // The best ns per sample of each case, 0 where it failed.
    std::vector<double> perSample(measured.size(), 0.0);
    for (size_t pair = 0; pair < measured.size(); pair += 2) {
        const size_t end = std::min(pair + 2, measured.size());
        for (long r = 0; r < runs; ++r)
            for (size_t k = pair; k < end; ++k) {
                Measured& m = measured[k];
                if (!m.why.empty())
                    continue;
                const Outcome run = Run(m.args, limit);
                if (run.execError != 0)
                    bench::Stop("cannot run " + amihost + ": " + std::strerror(run.execError));
                if (run.seconds < 0) {
                    m.why = "the run failed: " + run.failure + "\n" + Complaint(run.output);
                    continue;
                }
                if (r == 0) {
                    m.samples = SamplesMade(kCases[k], run.output, &m.rows, &m.why);
                    if (m.samples <= 0)
                        continue;
                }
                m.best = r == 0 ? run.seconds : std::min(m.best, run.seconds);
                m.slowest = std::max(m.slowest, run.seconds);
            }
        for (size_t k = pair; k < end; ++k) {
            const Case& c = kCases[k];
            const Measured& m = measured[k];
            if (!m.why.empty()) {
                std::printf("%-18s %6ld: %s%s", c.name, c.samplesPerBit, m.why.c_str(),
                            m.why.back() == '\n' ? "" : "\n");
                status = 1;
                continue;
            }
            perSample[k] = m.best / static_cast<double>(m.samples) * 1e9;
            std::printf("%-18s %6ld %5s %8ld %9ld %9ld %8.3f %9.3f %9.2f\n", c.name,
                        c.samplesPerBit, c.chained ? std::to_string(c.bits).c_str() : "-",
                        c.impulseBits, m.rows, m.samples, m.best, m.slowest, perSample[k]);
        }
        bench::FlushTable();
    }
    for (size_t k = 0; k + 1 < perSample.size(); k += 2)
        if (perSample[k] > 0.0 && perSample[k + 1] > 0.0)
            std::printf("%s: cost per sample at %ld against %ld samples per bit: %.2f\n",
                        kCases[k].name, kCases[k + 1].samplesPerBit, kCases[k].samplesPerBit,
                        perSample[k + 1] / perSample[k]);
    return bench::Done(status);
}
