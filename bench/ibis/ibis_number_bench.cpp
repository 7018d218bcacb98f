// Speed of the number reader at full precision.
//   - CMN_StrtodC against the C library's strtod on the same texts (a million
//     doubles written with 6, 15, 16, 17 and 25 significant digits), the best
//     of several runs taken in turn: nanoseconds per number and their ratio
//     (target: at most 1.0);
//   - the whole read-and-check pass (INIT, PARSE, TEST, FINI) over a file of
//     I-V tables written with "%.17g", against the same file with each
//     number written with 15 digits and padded with zeros to the same bytes:
//     seconds and their ratio (target: at most 1.25).
// The two files are written first, into a folder made new and removed at
// every stop. The usage (kUsage) says what the exit status tells.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "bench_args.h"
#include "bench_session.h"
#include "cmn.h"
#include "errlog.h"
#include "ibis.h"
#include "parse.h"

namespace {

const char kUsage[] =
    "usage: ibis_number_bench [--mb N]\n"
    "The number reader against the C library's strtod on the same million texts\n"
    "at 6, 15, 16, 17 and 25 significant digits (ns per number; target: ratio at\n"
    "most 1.0), and the whole read-and-check pass over a file of I-V tables\n"
    "written with %.17g against the same file with 15 digits padded with zeros to\n"
    "the same bytes (target: ratio at most 1.25).\n"
    "  --mb N      the files' size, a whole number of MB from 1 to 1000 (default 10)\n"
    "  -h, --help  this text\n"
    "Exit status: 0 whatever the figures (they are for reading); 2 for a bad\n"
    "command line, or a file or the table that cannot be written or read (one\n"
    "line on stderr says which, and why).\n";

using bench::Now;

// A value as an I-V table holds one: a few volts or amperes, down to
// microamperes, either sign.
double Value(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    static const double kScale[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1.0};
    double v = mantissa(rng) * kScale[rng() % 7];
    return rng() % 2 ? -v : v;
}

// Seconds for one read of every text, and a sum of the values so that the
// reads are not left out.
double TimeReads(double (*read)(const char*, char**), const std::vector<std::string>& texts, double* sum)
{
    double t0 = Now(), s = 0;
    for (const std::string& t : texts) s += read(t.c_str(), nullptr);
    *sum += s;
    return Now() - t0;
}

volatile double g_sink; // where the sums go, so that no read is left out

double ByStrtod(const char* text, char** end) { return strtod(text, end); }

void CompareReaders()
{
    printf("Number reader against strtod, the same texts, best of 7 runs taken in turn\n");
    printf("%7s %12s %12s %9s\n", "digits", "reader ns", "strtod ns", "ratio");
    bench::FlushTable();
    const int kCount = 1000000;
    for (int digits : {6, 15, 16, 17, 25}) {
        std::mt19937_64 rng(digits);
        std::vector<std::string> texts;
        texts.reserve(kCount);
        char text[64];
        for (int i = 0; i < kCount; i++) {
            snprintf(text, sizeof text, "%.*e", digits - 1, Value(rng));
            texts.push_back(text);
        }
        double sum = 0, reader = 1e30, library = 1e30;
        for (int run = 0; run < 7; run++) {
            double t = TimeReads(CMN_StrtodC, texts, &sum);
            if (t < reader) reader = t;
            t = TimeReads(ByStrtod, texts, &sum);
            if (t < library) library = t;
        }
        g_sink = sum;
        printf("%7d %12.1f %12.1f %9.2f\n", digits, reader / kCount * 1e9, library / kCount * 1e9,
               reader / library);
        bench::FlushTable();
    }
    printf("(target: ratio at most 1.0)\n\n");
    bench::FlushTable();
}

// The same value in the same bytes twice: "%.17g", and its 15 digits with
// zeros after them.  False where the two cannot be made alike.
bool Spellings(double v, std::string* full, std::string* padded)
{
    char a[64], b[64];
    snprintf(a, sizeof a, "%.17g", v);
    snprintf(b, sizeof b, "%.15g", v);
    std::string s17 = a, s15 = b;
    if (s15.find('.') == std::string::npos) return false;
    size_t e = s15.find('e');
    if ((e == std::string::npos) != (s17.find('e') == std::string::npos)) return false;
    if (e == std::string::npos) e = s15.size();
    if (s15.size() > s17.size()) return false;
    s15.insert(e, s17.size() - s15.size(), '0');
    *full = s17;
    *padded = s15;
    return true;
}

// A file that cannot be written whole stops the benchmark: one cut short
// would be measured as another.
void Check(const bench::NewFile& file)
{
    if (file.Failed()) bench::Stop("cannot write " + file.Error());
}

// Writes the two files: one component, its package and pin, and models whose
// pulldown and pullup tables have 100 rows each of a voltage and three
// currents.
size_t MakeFiles(const std::string& fullPath, const std::string& paddedPath, long mb)
{
    bench::NewFile fullFile(fullPath);
    Check(fullFile);
    bench::NewFile paddedFile(paddedPath);
    Check(paddedFile);
    FILE* f = fullFile.stream();
    FILE* g = paddedFile.stream();
    const char* head = "[IBIS Ver] 5.0\n[File Name] %s\n[File Rev] 1.0\n[Component] chip\n"
                       "[Manufacturer] nobody\n[Package]\nR_pkg 0.2 0.1 0.3\nL_pkg 2nH 1nH 3nH\n"
                       "C_pkg 1pF 0.5pF 1.5pF\n[Pin] signal_name model_name R_pin L_pin C_pin\n"
                       "1 out m0 0.1 1nH 0.5pF\n2 gnd GND NA NA NA\n";
    const char* slash = strrchr(fullPath.c_str(), '/');
    fprintf(f, head, slash ? slash + 1 : fullPath.c_str());
    slash = strrchr(paddedPath.c_str(), '/');
    fprintf(g, head, slash ? slash + 1 : paddedPath.c_str());
    std::mt19937_64 rng(2021);
    std::uniform_real_distribution<double> jitter(0.0, 1e-4);
    size_t bytes = 0;
    for (int model = 0; bytes < (size_t)mb << 20; model++) {
        std::string text = "[Model] m" + std::to_string(model) +
                           "\nModel_type Output\nC_comp 2pF 1pF 3pF\n[Voltage Range] 3.3V 3.0V 3.6V\n";
        std::string full = text, padded = text;
        for (const char* table : {"[Pulldown]\n", "[Pullup]\n"}) {
            full += table;
            padded += table;
            for (int row = 0; row < 100; row++) {
                double cells[4];
                cells[0] = -3.3 + row * 0.1 + jitter(rng);
                double current = cells[0] / (40.0 + jitter(rng) * 1e5);
                cells[1] = current;
                cells[2] = current * (0.9 + jitter(rng));
                cells[3] = current * (1.1 + jitter(rng));
                for (int c = 0; c < 4; c++) {
                    std::string a, b;
                    while (!Spellings(cells[c], &a, &b)) cells[c] = nextafter(cells[c], 10.0);
                    full += (c ? " " : "") + a;
                    padded += (c ? " " : "") + b;
                }
                full += "\n";
                padded += "\n";
            }
        }
        fputs(full.c_str(), f);
        Check(fullFile);
        fputs(padded.c_str(), g);
        Check(paddedFile);
        bytes += full.size();
    }
    fputs("[End]\n", f);
    fputs("[End]\n", g);
    for (bench::NewFile* file : {&fullFile, &paddedFile}) {
        const std::string error = file->Close();
        if (!error.empty()) bench::Stop("cannot write " + error);
    }
    return bytes;
}

double Pass(const char* path, unsigned long* messages)
{
    double t0 = Now();
    unsigned long before = gulError_cnt + gulWarn_cnt;
    // The reader reports a file it cannot open and goes on; one it cannot
    // open, list or read for a failure of the machine (no descriptor left,
    // an I/O error) says nothing of the file, and no figure of the pass
    // would mean anything.
    try {
        INIT();
        PARSE(path, FILE_IBS);
        TEST(FILE_IBS, 0);
        FINI();
    } catch (const CMN_SystemFailure& e) {
        bench::Stop("cannot read " + e.path + ": " + strerror(e.error));
    }
    *messages = gulError_cnt + gulWarn_cnt - before;
    return Now() - t0;
}

struct Files {
    std::string full, padded;
    size_t bytes;
};

// In a folder made new, so that no file there already is written through.
Files WriteFiles(long mb)
{
    const std::string dir = bench::MakeTempFolder("ibis_number");
    std::string stem = dir + "/ibis_number_" + std::to_string(getpid());
    Files files{stem + "_17.ibs", stem + "_15.ibs", 0};
    files.bytes = MakeFiles(files.full, files.padded, mb);
    return files;
}

void CompareFiles(const Files& files)
{
    const std::string& fullPath = files.full;
    const std::string& paddedPath = files.padded;
    const size_t bytes = files.bytes;
    FILE* sink = fopen("/dev/null", "w");
    if (sink == nullptr) bench::Stop(std::string("cannot open /dev/null: ") + strerror(errno));
    ERRLOG_SetOutputFile(sink);
    PARSE_SuppressBanners(1);
    double full = 1e30, padded = 1e30;
    unsigned long fullMessages = 0, paddedMessages = 0;
    for (int run = 0; run < 5; run++) {
        double t = Pass(paddedPath.c_str(), &paddedMessages);
        if (t < padded) padded = t;
        t = Pass(fullPath.c_str(), &fullMessages);
        if (t < full) full = t;
    }
    ERRLOG_SetOutputFile(nullptr);
    fclose(sink);
    printf("Checker on %.1f MB of I-V tables, best of 5 runs taken in turn\n", (double)bytes / (1 << 20));
    printf("%-22s %9s %9s\n", "numbers", "pass s", "messages");
    printf("%-22s %9.3f %9lu\n", "15 digits, padded", padded, paddedMessages);
    printf("%-22s %9.3f %9lu\n", "%.17g", full, fullMessages);
    printf("ratio %.2f (target: at most 1.25)\n", full / padded);
    bench::FlushTable();
}

} // namespace

int main(int argc, char** argv)
{
    bench::Start("ibis_number_bench");
    long mb = 10;
    for (int i = 1; i < argc; i++) {
        if (bench::AsksForHelp(argv[i])) {
            return bench::Help(kUsage);
        } else if (strcmp(argv[i], "--mb") == 0) {
            const char* value = i + 1 < argc ? argv[++i] : "";
            mb = bench::WholeValue("ibis_number_bench", "--mb", value, 1, 1000,
                                   "a whole number of MB from 1 to 1000");
        } else {
            fprintf(stderr, "ibis_number_bench: unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    // Written first, so that a disk too small for them stops the benchmark
    // before it measures anything.
    const Files files = WriteFiles(mb);
    CompareReaders();
    CompareFiles(files);
    return bench::Done(0);
}
