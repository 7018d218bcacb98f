// Speed and memory of the IBIS reader at scale.  Generates realistic IBIS 5.0
// files of 5, 20 and 50 MB, each within 5% of the size asked (one component
// of 2,000 pins with its pin mapping, model selectors, several hundred models
// with their I-V tables, ramps, waveforms, model specs and receiver
// thresholds, submodels, and a package model with a 2,000-pin banded
// matrix), then, for each, in a child process of its own:
//   - a plain loop that reads the file's lines and converts every number on
//     them with strtod (the floor: what any reader must do);
//   - the whole read-and-check pass (INIT, PARSE, TEST, FINI);
// and prints MB/s of both, their ratio, the heap the pass holds once the file
// is read, and the peak memory of the pass, against the targets. The usage
// (kUsage) says what the exit status tells.
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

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
    "usage: ibis_read_bench [--keep] [--timeout S] [MB ...]\n"
    "Generates IBIS 5.0 files of the sizes given (default 5 20 50; each a whole\n"
    "number of MB from 1 to 1000, the file made within 5% of it) and measures on\n"
    "each, in a child process, the whole read-and-check pass against a plain\n"
    "strtod loop: MB/s, their ratio, the heap the read holds and the peak memory,\n"
    "against the targets.\n"
    "  --keep       keep the files (each row names its file)\n"
    "  --timeout S  end a size whose loop or pass takes more than S seconds\n"
    "               (default 60)\n"
    "  -h, --help   this text\n"
    "The linear and held-heap targets compare the largest size with the\n"
    "smallest: with one size, or sizes all alike, they are not measured, never\n"
    "met.\n"
    "Exit status: 0 when every size was measured, whatever the figures (met, NOT\n"
    "MET or not measured: they are for reading); 1 when a size's measurement\n"
    "failed (its row says how); 2 for a bad command line, or a file or the table\n"
    "that cannot be written or read (one line on stderr says which, and why).\n";

// The largest file it writes, in MB: the file, and the reader's copy of it,
// must fit the disk and the memory of an ordinary machine.
const long kMostMB = 1000;

const int kPins = 2000;
const int kRows = 100;
const int kModelsPerSelector = 4;

using bench::Now;

// Counts what it writes, so that the size of a file can be known before it
// is made. A write to the file that fails stops the benchmark: a file cut
// short would be measured as another.
struct Writer {
    bench::NewFile* file = nullptr;  // the generated file; null: only counted
    size_t n = 0;
    void operator()(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list ap;
        va_start(ap, fmt);
        int k = file != nullptr ? vfprintf(file->stream(), fmt, ap) : vsnprintf(nullptr, 0, fmt, ap);
        va_end(ap);
        if (k > 0) n += (size_t)k;
        if (file != nullptr && file->Failed()) bench::Stop("cannot write " + file->Error());
    }
};

// The buffer of every model: resistive pullup and pulldown transistors and
// diode-like clamps, by corner (typ, min, max: the slow corner has the weaker
// transistors and the lower supply), so that its waveforms, ramps and tables
// agree as a checker expects of a real file.
const double kVcc[3] = {3.3, 3.135, 3.465};
const double kDrive[3] = {1.0, 1.1, 0.9};  // resistance factor by corner
const double kClampOhms = 5.0;

struct Buffer {
    double rpu, rpd;  // typical on-resistances
};

// Current into the pin of each table, at its own voltage column (the pullup
// and POWER clamp tables are referenced to the supply).
double Current(const Buffer& b, int table, int corner, double v)
{
    switch (table) {
    case 0: return v / (b.rpd * kDrive[corner]);      // Pulldown
    case 1: return -v / (b.rpu * kDrive[corner]);     // Pullup, v = Vcc - Vpin
    case 2: return v < 0 ? v / kClampOhms : 0.0;       // GND Clamp
    default: return v < 0 ? -v / kClampOhms : 0.0;     // POWER Clamp, v = Vcc - Vpin
    }
}

void IvTable(Writer& w, const Buffer& b, int table)
{
    static const char* const names[] = {"Pulldown", "Pullup", "GND Clamp", "POWER Clamp"};
    w("[%s]\n| voltage   I(typ)         I(min)         I(max)\n", names[table]);
    for (int i = 0; i < kRows; i++) {
        double v = -kVcc[0] + 3.0 * kVcc[0] * i / (kRows - 1);
        w("%9.4fV  %13.6eA  %13.6eA  %13.6eA\n", v, Current(b, table, 0, v),
          Current(b, table, 1, v), Current(b, table, 2, v));
    }
}

// The pin voltage with the pullup (high) or the pulldown on, loaded by r to
// vfix; within the rails, where the clamps carry nothing.
double Level(const Buffer& b, int corner, bool high, double r, double vfix)
{
    double rt = (high ? b.rpu : b.rpd) * kDrive[corner];
    double vt = high ? kVcc[corner] : 0.0;
    return (vfix / r + vt / rt) / (1 / r + 1 / rt);
}

// The share of an edge done at fraction x of its time.
double Edge(double x) { return x * x * (3 - 2 * x); }
const double kEdgeTime = 5e-9;

void Waveform(Writer& w, const Buffer& b, bool rising, bool toSupply)
{
    double vfix[3];
    for (int c = 0; c < 3; c++) vfix[c] = toSupply ? kVcc[c] : 0.0;
    w("[%s Waveform]\nR_fixture = 50\nV_fixture = %.3f\nV_fixture_min = %.3f\n"
      "V_fixture_max = %.3f\n",
      rising ? "Rising" : "Falling", vfix[0], vfix[1], vfix[2]);
    w("| time        V(typ)       V(min)       V(max)\n");
    for (int i = 0; i < kRows; i++) {
        double x = (double)i / (kRows - 1);
        w("%10.4fns", kEdgeTime * x * 1e9);
        for (int c = 0; c < 3; c++) {
            double from = Level(b, c, !rising, 50, vfix[c]), to = Level(b, c, rising, 50, vfix[c]);
            w("  %11.6fV", from + (to - from) * Edge(x));
        }
        w("\n");
    }
}

void Model(Writer& w, int m, int submodels)
{
    Buffer b{18.0 + m % 7, 16.0 + m % 5};
    w("[Model] mdl%d\nModel_type I/O\nPolarity Non-Inverting\nEnable Active-High\n", m);
    w("Vinl = 0.8\nVinh = 2.0\nVmeas = 1.65\nCref = 0\nRref = 50\nVref = 0\n");
    w("C_comp %.2fpF %.2fpF %.2fpF\n", 3.0 + m % 7 * 0.1, 2.5 + m % 7 * 0.1, 3.5 + m % 7 * 0.1);
    w("[Model Spec]\n| subparameter  typ    min    max\n");
    w("Vinh  2.0  1.9  2.1\nVinl  0.8  0.7  0.9\nVmeas 1.65 1.6 1.7\nCref 0 0 0\n"
      "Rref 50 50 50\nVref 0 0 0\n");
    w("[Receiver Thresholds]\nVth = 1.4\nVth_min = 1.35\nVth_max = 1.45\nVinh_ac = 2.1\n"
      "Vinl_ac = 0.7\nVinh_dc = 2.0\nVinl_dc = 0.8\nTslew_ac = 1n\nThreshold_sensitivity = 0.5\n"
      "Reference_supply Pullup_ref\n");
    // A bus hold on every eighth model, the holds taken in turn so that each
    // is used whatever their count (there are fewer than one per eight
    // models).
    if (submodels > 0 && m % 8 == 0) {
        w("[Add Submodel]\n| name   mode\nhold%d  All\n", m / 8 % submodels);
    }
    w("[Temperature Range] 50 0 100\n[Pullup Reference] %.3f %.3f %.3f\n"
      "[Pulldown Reference] 0 0 0\n[POWER Clamp Reference] %.3f %.3f %.3f\n"
      "[GND Clamp Reference] 0 0 0\n",
      kVcc[0], kVcc[1], kVcc[2], kVcc[0], kVcc[1], kVcc[2]);
    for (int table = 0; table < 4; table++) IvTable(w, b, table);
    // 20% to 80% of the swing into 50 Ohms to ground (rising) or to the
    // supply (falling), and the time the edge takes for it.
    double x20 = 0.2871, x80 = 0.7129;  // Edge(x) = 0.2 and 0.8
    w("[Ramp]\n| variable  typ        min        max\ndV/dt_r");
    for (int c = 0; c < 3; c++)
        w("  %.4f/%.4fn", 0.6 * (Level(b, c, true, 50, 0) - Level(b, c, false, 50, 0)),
          (x80 - x20) * kEdgeTime * 1e9);
    w("\ndV/dt_f");
    for (int c = 0; c < 3; c++)
        w("  %.4f/%.4fn", 0.6 * (Level(b, c, true, 50, kVcc[c]) - Level(b, c, false, 50, kVcc[c])),
          (x80 - x20) * kEdgeTime * 1e9);
    w("\nR_load = 50\n");
    Waveform(w, b, true, false);
    Waveform(w, b, true, true);
    Waveform(w, b, false, false);
    Waveform(w, b, false, true);
}

void Submodel(Writer& w, int s)
{
    w("[Submodel] hold%d\nSubmodel_type Bus_hold\n[Submodel Spec]\n"
      "V_trigger_r  2.0  1.9  2.1\nV_trigger_f  1.0  0.9  1.1\n",
      s);
    w("[Pulldown]\n");
    for (int i = 0; i < kRows; i++) {
        double v = -kVcc[0] + 3.0 * kVcc[0] * i / (kRows - 1);
        w("%9.4fV  %13.6eA  %13.6eA  %13.6eA\n", v, v / 3e4, v / 3.3e4, v / 2.7e4);
    }
    w("[Ramp]\ndV/dt_r  1.0/1n  NA  NA\ndV/dt_f  1.0/1n  NA  NA\n");
}

void PackageMatrix(Writer& w, const char* name, const char* unit, double diag, double off)
{
    w("[%s Matrix] Banded_matrix\n[Bandwidth] 2\n", name);
    for (int p = 1; p <= kPins; p++) {
        w("[Row] %d\n%.4g%s", p, diag * (1 + p % 5 * 0.01), unit);
        for (int b = 1; b <= 2 && p + b <= kPins; b++) w(" %.4g%s", off / b, unit);
        w("\n");
    }
}

// The text of a file named base with the given models: every model is in
// a selector (the last one may hold fewer), and pins name selectors and
// models.
void Generate(Writer& w, const char* base, int models)
{
    w("[IBIS Ver] 5.0\n[File Name] %s\n[File Rev] 1.0\n[Date] 10 December 2026\n", base);
    w("[Source] Generated for the reader's speed and memory benchmark.\n"
      "[Notes] Every model is an I/O buffer of a 3.3 V family.\n"
      "[Disclaimer] Not a real part.\n[Copyright] None.\n");
    w("[Component] SCALE%d\n[Manufacturer] Nobody Semiconductors\n", kPins);
    w("[Package]\n| variable typ     min     max\nR_pkg    0.2     0.1     0.3\n"
      "L_pkg    3.0nH   2.0nH   4.0nH\nC_pkg    0.6pF   0.5pF   0.7pF\n");

    int selectors = (models + kModelsPerSelector - 1) / kModelsPerSelector;
    int submodels = models / 100 + 1;

    w("[Pin] signal_name   model_name   R_pin   L_pin    C_pin\n");
    int next = 0;
    for (int p = 1; p <= kPins; p++) {
        if (p % 10 == 1)
            w("%-6d VDD%-10d POWER        0.05    0.5nH    0.2pF\n", p, p);
        else if (p % 10 == 2)
            w("%-6d GND%-10d GND          0.05    0.5nH    0.2pF\n", p, p);
        else if (p % 2 == 0 && selectors > 0)
            w("%-6d D%-12d sel%-9d 0.2     3.1nH    0.6pF\n", p, p, p % selectors);
        else
            w("%-6d D%-12d mdl%-9d 0.2     3.1nH    0.6pF\n", p, p, next++ % models);
    }
    w("[Package Model] PKG%d\n", kPins);
    w("[Pin Mapping] pulldown_ref   pullup_ref   gnd_clamp_ref   power_clamp_ref\n");
    for (int p = 1; p <= kPins; p++) {
        if (p % 10 == 1)
            w("%-6d NC     VDD\n", p);
        else if (p % 10 == 2)
            w("%-6d GND    NC\n", p);
        else
            w("%-6d GND    VDD    GND    VDD\n", p);
    }
    for (int s = 0; s < selectors; s++) {
        w("[Model Selector] sel%d\n", s);
        for (int k = 0; k < kModelsPerSelector && s * kModelsPerSelector + k < models; k++)
            w("mdl%-8d drive strength %d of selector %d\n", s * kModelsPerSelector + k, k, s);
    }
    for (int m = 0; m < models; m++) Model(w, m, submodels);
    for (int s = 0; s < submodels; s++) Submodel(w, s);

    w("[Define Package Model] PKG%d\n[Manufacturer] Nobody Semiconductors\n"
      "[OEM] Nobody Packaging\n[Description] %d-pin ball grid array\n"
      "[Number Of Pins] %d\n[Pin Numbers]\n",
      kPins, kPins, kPins);
    for (int p = 1; p <= kPins; p++) w("%d\n", p);
    w("[Model Data]\n");
    PackageMatrix(w, "Resistance", "", 0.2, 0.01);
    PackageMatrix(w, "Inductance", "nH", 3.0, 0.5);
    PackageMatrix(w, "Capacitance", "pF", 0.6, -0.05);
    w("[End Model Data]\n[End Package Model]\n[End]\n");
}

// The fewest models a file has.
const int kFewestModels = 8;
// A model's figures repeat after this many models (they follow the model's
// number modulo 7, 5 and 8), and so do its bytes.
const int kModelCycle = 7 * 5 * 8;

// The models that make a file named base of target bytes. The text grows
// with the models at a rate that holds over any whole cycle of them (the
// selectors and submodels that come with them included), so the bytes of
// two counted texts, a cycle apart, place the size asked. A model is some
// 4% of the smallest file, so the nearest count is within 2% of it.
int ModelsFor(const char* base, size_t target)
{
    Writer fewest;
    Generate(fewest, base, kFewestModels);
    // The same for every file, whatever its name: counted once.
    static const double perModel = [&] {
        Writer more;
        Generate(more, base, kFewestModels + kModelCycle);
        return (double)(more.n - fewest.n) / kModelCycle;
    }();
    const double extra = ((double)target - (double)fewest.n) / perModel;
    return extra > 0 ? kFewestModels + (int)(extra + 0.5) : kFewestModels;
}

// Writes a file of megabytes MB at path; returns its size.
size_t MakeFile(const std::string& path, int megabytes)
{
    const char* base = strrchr(path.c_str(), '/') + 1;
    const int models = ModelsFor(base, (size_t)megabytes << 20);
    bench::NewFile file(path);
    if (file.Failed()) bench::Stop("cannot write " + file.Error());
    Writer w{&file};
    Generate(w, base, models);
    const std::string error = file.Close();
    if (!error.empty()) bench::Stop("cannot write " + error);
    return w.n;
}

// A file that the child could not open or read, for a reason of the
// machine's (no descriptor left, an I/O error, a file gone): no figure can
// be had.
struct Unmeasurable {
    std::string text;
};

[[noreturn]] void CannotRead(const char* path, int error)
{
    throw Unmeasurable{std::string("cannot read ") + path + ": " + strerror(error)};
}

long KbOf(const char* field)
{
    const char* status = "/proc/self/status";
    FILE* f = fopen(status, "r");
    if (f == nullptr) CannotRead(status, errno);
    char line[256];
    long kb = 0;
    size_t n = strlen(field);
    while (fgets(line, sizeof line, f) != nullptr)
        if (strncmp(line, field, n) == 0) kb = atol(line + n);
    const int error = ferror(f) ? errno : 0;
    fclose(f);
    if (error != 0) CannotRead(status, error);
    return kb;
}

// The floor: every line read, every blank-separated field converted.
double PlainLoop(const char* path, double* sum)
{
    double t0 = Now();
    FILE* f = fopen(path, "rb");
    if (f == nullptr) CannotRead(path, errno);
    char line[4096];
    double s = 0;
    while (fgets(line, sizeof line, f) != nullptr) {
        char* p = line;
        for (;;) {
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
            if (*p == '\0') break;
            char* end;
            double v = strtod(p, &end);
            if (end != p) s += v;
            p = end;
            while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') p++;
        }
    }
    const int error = ferror(f) ? errno : 0;
    fclose(f);
    if (error != 0) CannotRead(path, error);
    *sum = s;
    return Now() - t0;
}

struct Figures {
    double passSeconds;
    double loopSeconds;
    double storedMB;  // heap in use once the file is read
    double peakMB;    // peak resident memory above the program's own
    unsigned long errors, warnings;
};

// In the child: tells the benchmark that a loop or a pass has ended, which
// starts its time limit again.
int g_progress = -1;
void Progress()
{
    const char done = '.';
    while (write(g_progress, &done, 1) < 0 && errno == EINTR) {
    }
}

// One pass over the file, timed; the heap the reader holds is sampled
// between the read and the checks.
double Pass(const char* path, size_t* stored)
{
    double t0 = Now();
    INIT();
    PARSE(path, FILE_IBS);
    if (stored != nullptr) *stored = mallinfo2().uordblks;
    TEST(FILE_IBS, 0);
    FINI();
    return Now() - t0;
}

Figures Measure(const char* path)
{
    Figures fig{};
    // The reader's messages go nowhere; without a sink they would go into
    // the table.
    FILE* sink = fopen("/dev/null", "w");
    if (sink == nullptr) throw Unmeasurable{std::string("cannot open /dev/null: ") + strerror(errno)};
    ERRLOG_SetOutputFile(sink);
    PARSE_SuppressBanners(1);
    double sum = 0;
    PlainLoop(path, &sum);  // brings the file into the cache
    Progress();
    fig.loopSeconds = PlainLoop(path, &sum);
    Progress();
    size_t before = mallinfo2().uordblks, stored = 0;
    long baseKb = KbOf("VmRSS:");
    unsigned long e0 = gulError_cnt, w0 = gulWarn_cnt;
    fig.passSeconds = Pass(path, &stored);
    Progress();
    fig.errors = gulError_cnt - e0;
    fig.warnings = gulWarn_cnt - w0;
    fig.peakMB = (KbOf("VmHWM:") - baseKb) / 1024.0;
    fig.storedMB = (double)(stored - before) / (1 << 20);
    // The best of a few runs of each, taken in turn, so that a machine busy
    // with other work disturbs both alike.
    int runs = fig.passSeconds > 0.6 ? 4 : 7;
    for (int i = 0; i < runs; i++) {
        double t = PlainLoop(path, &sum);
        if (t < fig.loopSeconds) fig.loopSeconds = t;
        Progress();
        t = Pass(path, nullptr);
        if (t < fig.passSeconds) fig.passSeconds = t;
        Progress();
    }
    ERRLOG_SetOutputFile(nullptr);
    fclose(sink);
    return fig;
}

// Each size in a child of its own, so that its peak memory is its own. The
// child writes a byte for each loop and pass it ends, then its figures; it
// is ended when a loop or a pass takes more than limit seconds. "" when the
// figures came, else how the child ended; a child that could not measure for
// a reason of the machine's (a file it could not read, memory) says why in
// *stop instead, which stops the benchmark.
std::string MeasureInChild(const char* path, double limit, Figures* fig, std::string* stop)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::string("cannot start it: ") + strerror(errno);
    pid_t pid = bench::Spawn([&] {
        g_progress = fds[1];
        std::string why;
        try {
            Figures f = Measure(path);
            ssize_t k = write(fds[1], &f, sizeof f);
            _exit(k == (ssize_t)sizeof f ? 0 : 1);
        } catch (const Unmeasurable& e) {
            why = e.text;
        } catch (const CMN_SystemFailure& e) {
            why = "cannot read " + e.path + ": " + strerror(e.error);
        } catch (...) {
            why = bench::CaughtReason();
        }
        // After a '!', which no progress byte is.
        const std::string said = "!" + why;
        ssize_t k = write(fds[1], said.data(), said.size());
        _exit(k == (ssize_t)said.size() ? 2 : 1);
    });
    const int spawnError = errno;
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return std::string("cannot start it: ") + strerror(spawnError);
    }
    std::string said;
    const bench::ChildEnd end = bench::Await(pid, fds[0], limit, [&said](const char* bytes, size_t n) {
        said.append(bytes, n);
        return true;
    });
    close(fds[0]);
    if (end.timedOut) {
        char text[96];
        snprintf(text, sizeof text, "a loop or a pass took more than %g s, and it was ended", limit);
        return text;
    }
    const size_t mark = said.find('!');
    if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == 2 && mark != std::string::npos) {
        *stop = said.substr(mark + 1);
        return bench::EndText(end.status);
    }
    if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0 || said.size() < sizeof *fig)
        return bench::EndText(end.status);
    memcpy(fig, said.data() + said.size() - sizeof *fig, sizeof *fig);
    return "";
}

// A target's line: the figure and whether it was met, or why it was not
// measured.
void Target(const char* what, const char* figure, bool met, const char* notMeasured = nullptr)
{
    if (notMeasured != nullptr)
        printf("  %s not measured: %s\n", what, notMeasured);
    else
        printf("  %s %s  %s\n", what, figure, met ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Start("ibis_read_bench");
    std::vector<int> sizes;
    bool keep = false;
    double limit = 60;
    for (int i = 1; i < argc; i++)
        if (bench::AsksForHelp(argv[i])) {
            return bench::Help(kUsage);
        } else if (strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else if (strcmp(argv[i], "--timeout") == 0) {
            limit = bench::PositiveValue("ibis_read_bench", "--timeout", i + 1 < argc ? argv[++i] : "",
                                         "a number of seconds above 0");
        } else if (strncmp(argv[i], "--", 2) == 0) {
            fprintf(stderr, "ibis_read_bench: unknown option '%s'\n", argv[i]);
            return 2;
        } else {
            const std::string allowed = "a whole number of MB from 1 to " + std::to_string(kMostMB);
            sizes.push_back(
                (int)bench::WholeValue("ibis_read_bench", "MB", argv[i], 1, kMostMB, allowed.c_str()));
        }
    if (sizes.empty()) sizes = {5, 20, 50};

    printf("IBIS reader at scale: whole read-and-check pass against a plain strtod loop\n");
    printf("%6s %8s %8s %9s %9s %9s %7s %9s %9s %8s %8s\n", "MB", "pass s", "pass MB/s",
           "loop MB/s", "ratio", "stored MB", "per MB", "peak MB", "per MB", "errors", "warnings");
    bench::FlushTable();
    // Made new, so that no file there already is written through; removed
    // at every stop unless kept.
    const std::string dir = bench::MakeTempFolder("ibis_read", keep);
    std::vector<double> rates, peaks, ratios, stores;
    std::vector<int> measured;  // the sizes asked, of the rows above
    bool complete = true;
    for (int mb : sizes) {
        std::string path =
            dir + "/ibis_scale_" + std::to_string(getpid()) + "_" + std::to_string(mb) + ".ibs";
        size_t bytes = MakeFile(path, mb);
        double size = (double)bytes / (1 << 20);
        Figures fig;
        std::string stop;
        const std::string failure = MeasureInChild(path.c_str(), limit, &fig, &stop);
        if (keep)
            printf("(kept %s)\n", path.c_str());
        else
            unlink(path.c_str());
        if (!stop.empty()) bench::Stop(stop);
        if (!failure.empty()) {
            printf("%6.1f  measurement failed: %s\n", size, failure.c_str());
            bench::FlushTable();
            complete = false;
            continue;
        }
        double rate = size / fig.passSeconds, loopRate = size / fig.loopSeconds;
        double ratio = fig.passSeconds / fig.loopSeconds;
        printf("%6.1f %8.3f %8.1f %9.1f %9.2f %9.1f %7.2f %9.1f %9.2f %8lu %8lu\n", size,
               fig.passSeconds, rate, loopRate, ratio, fig.storedMB, fig.storedMB / size,
               fig.peakMB, fig.peakMB / size, fig.errors, fig.warnings);
        bench::FlushTable();
        rates.push_back(rate);
        ratios.push_back(ratio);
        peaks.push_back(fig.peakMB / fig.storedMB);
        stores.push_back(fig.storedMB / size);
        measured.push_back(mb);
    }
    if (!complete || rates.empty()) return bench::Done(complete ? 0 : 1);

    double minRate = rates[0], maxRatio = 0, maxPeak = 0;
    size_t smallest = 0, largest = 0;
    for (size_t i = 0; i < rates.size(); i++) {
        if (rates[i] < minRate) minRate = rates[i];
        if (ratios[i] > maxRatio) maxRatio = ratios[i];
        if (peaks[i] > maxPeak) maxPeak = peaks[i];
        if (measured[i] < measured[smallest]) smallest = i;
        if (measured[i] > measured[largest]) largest = i;
    }
    // Growth is seen only between two sizes: one size compared with itself
    // would pass for linear whatever the reader does.
    const char* oneSize = measured[largest] > measured[smallest] ? nullptr : "needs two sizes";
    double linear = rates[largest] / rates[smallest];
    double storeSpread = stores[largest] / stores[smallest];
    char figure[64];
    printf("\nTargets:\n");
    snprintf(figure, sizeof figure, "%.1f MB/s", minRate);
    Target("pass speed >= 50 MB/s at every size:                ", figure, minRate >= 50);
    snprintf(figure, sizeof figure, "%.2f", linear);
    Target("linear: MB/s at the largest size within 20% of the smallest:", figure,
           linear >= 0.8 && linear <= 1.25, oneSize);
    snprintf(figure, sizeof figure, "%.2f times", maxRatio);
    Target("pass within 4 times the plain strtod loop:            ", figure, maxRatio <= 4);
    snprintf(figure, sizeof figure, "%.2f times", maxPeak);
    Target("peak memory within 1.5 times the heap the read holds: ", figure, maxPeak <= 1.5);
    snprintf(figure, sizeof figure, "%.2f", storeSpread);
    Target("held heap proportional to the file (per MB, largest/smallest):", figure,
           storeSpread >= 0.8 && storeSpread <= 1.25, oneSize);
    return bench::Done(0);
}
