// locale_host: a host that sets a locale writing numbers with a decimal comma
// (de_DE.UTF-8) in one of the ways a simulator does, then drives the two
// model libraries, loaded with dlopen and looked up by name, and writes what
// they gave: return codes, message texts, every number as the hex digits of
// its bits (or, for the long receiver wave, a hash of them), the host's own
// locale afterwards and how often the models touched a locale, while being
// loaded (the first line) and in their calls.
//
//   locale_host MODE TX_LIBRARY RX_LIBRARY
//
// MODE: c          nothing set (the reference run)
//       setlocale  setlocale(LC_ALL, ""), the locale from the environment
//       global     std::locale::global(std::locale("de_DE.UTF-8"))
//       uselocale  uselocale(newlocale(...)) in the thread that calls the models
//       threads    two threads at once, one in de_DE (uselocale), one in the
//                  process's C locale
//       threads-global  the process in de_DE (std::locale::global), one thread
//                  of it back in C (uselocale)
// Exit status 0, or 3 when the locale cannot be set or does not write a comma,
// 2 on a usage error or a library that does not load.
#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- the C library's locale functions, counted per thread ----------------
// The program exports these (it is linked with -rdynamic), so they stand in
// for the C library's everywhere in the process, the model libraries' own
// C++ runtime included; each forwards to the C library's.
thread_local long t_localeCalls = 0;

template <class Fn>
Fn Real(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

char* setlocale(int category, const char* name) noexcept
{
    ++t_localeCalls;
    static const auto real = Real<char* (*)(int, const char*)>("setlocale");
    return real(category, name);
}

locale_t uselocale(locale_t l) noexcept
{
    ++t_localeCalls;
    static const auto real = Real<locale_t (*)(locale_t)>("uselocale");
    return real(l);
}

locale_t __uselocale(locale_t l)
{
    ++t_localeCalls;
    static const auto real = Real<locale_t (*)(locale_t)>("__uselocale");
    return real(l);
}

locale_t newlocale(int mask, const char* name, locale_t base) noexcept
{
    ++t_localeCalls;
    static const auto real = Real<locale_t (*)(int, const char*, locale_t)>("newlocale");
    return real(mask, name, base);
}

locale_t __newlocale(int mask, const char* name, locale_t base)
{
    ++t_localeCalls;
    static const auto real = Real<locale_t (*)(int, const char*, locale_t)>("__newlocale");
    return real(mask, name, base);
}

locale_t duplocale(locale_t l) noexcept
{
    ++t_localeCalls;
    static const auto real = Real<locale_t (*)(locale_t)>("duplocale");
    return real(l);
}

locale_t __duplocale(locale_t l)
{
    ++t_localeCalls;
    static const auto real = Real<locale_t (*)(locale_t)>("__duplocale");
    return real(l);
}

void freelocale(locale_t l) noexcept
{
    ++t_localeCalls;
    static const auto real = Real<void (*)(locale_t)>("freelocale");
    real(l);
}

void __freelocale(locale_t l)
{
    ++t_localeCalls;
    static const auto real = Real<void (*)(locale_t)>("__freelocale");
    real(l);
}

} // extern "C"

namespace {

using InitFn = long (*)(double*, long, long, double, double, char*, char**, void**, char**);
using GetWaveFn = long (*)(double*, long, double*, char**, void*);
using CloseFn = long (*)(void*);

struct Library {
    InitFn init = nullptr;
    GetWaveFn getWave = nullptr;
    CloseFn close = nullptr;
};

const char* const kCommaLocale = "de_DE.UTF-8";

std::string Hex(uint64_t bits)
{
    char text[17];
    for (int k = 15; k >= 0; --k, bits >>= 4)
        text[k] = "0123456789abcdef"[bits & 0xf];
    return std::string(text, 16);
}

std::string Hex(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return Hex(bits);
}

// FNV-1a over the bits of the values.
std::string Digest(const double* v, size_t n)
{
    uint64_t h = 1469598103934665603ULL;
    for (size_t k = 0; k < n; ++k) {
        unsigned char bytes[sizeof(double)];
        std::memcpy(bytes, v + k, sizeof bytes);
        for (unsigned char b : bytes)
            h = (h ^ b) * 1099511628211ULL;
    }
    return Hex(h);
}

// A message text on one line, its line breaks and other control characters
// escaped.
std::string Escaped(const char* text)
{
    if (!text)
        return "(null)";
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\\')
            out += "\\\\";
        else if (*p == '\n')
            out += "\\n";
        else if (*p < 32 || *p > 126) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", *p);
            out += code;
        } else
            out += static_cast<char>(*p);
    }
    return out + "\"";
}

// The transmitter with fractional settings on a main column and one aggressor.
std::string RunTransmitter(const Library& tx, long& calls)
{
    const double ts = 3.125e-12, ui = 1e-10;
    const long rows = 256;
    std::vector<double> matrix(2 * rows, 0.0);
    matrix[0] = 1.0 / ts;
    matrix[40] = -0.5 / ts;
    matrix[rows + 1] = 0.25 / ts;
    char params[] = "(usb3_tx (xtx_process 1) (xvptx 1.7) (xtx_boost_en 1) (xtx_boost_lvl 1.05) "
                    "(xtxlvl 110) (xtxeq 12))";
    void* handle = nullptr;
    char* msg = nullptr;
    char* out = nullptr;
    const long before = t_localeCalls;
    const long init = tx.init(matrix.data(), rows, 1, ts, ui, params, &out, &handle, &msg);
    std::string report = "tx init " + std::to_string(init) + "\ntx msg " + Escaped(msg) + "\ntx impulse";
    for (double v : matrix)
        report += " " + Hex(v);
    const long close = handle ? tx.close(handle) : -1;
    calls += t_localeCalls - before;
    return report + "\ntx close " + std::to_string(close) + "\n";
}

// Maximal-length PRBS-7 bits (x^7 + x^6 + 1) at 32 samples per bit, +-0.4 V,
// through a first-order channel y += (x - y) / 8: exact steps, so every run
// feeds the receiver the same samples.
std::vector<double> Prbs7Wave(size_t bits, int samplesPerBit)
{
    std::vector<double> wave(bits * static_cast<size_t>(samplesPerBit));
    unsigned state = 0x7f;
    double level = 0.0, y = 0.0;
    for (size_t i = 0; i < wave.size(); ++i) {
        if (i % static_cast<size_t>(samplesPerBit) == 0) {
            const unsigned b = ((state >> 6) ^ (state >> 5)) & 1u;
            state = ((state << 1) | b) & 0x7fu;
            level = b ? 0.4 : -0.4;
        }
        y += (level - y) * 0.125;
        wave[i] = y;
    }
    return wave;
}

// The receiver on 3,000 bits of PRBS-7, in blocks of 4,096 samples.
std::string RunReceiver(const Library& rx, long& calls)
{
    const double ts = 3.125e-12, ui = 1e-10;
    std::vector<double> impulse(256, 0.0);
    impulse[0] = 1.0 / ts;
    char params[] = "(usb3_rx (xrx_process -1.0) (xboost 3.0))";
    void* handle = nullptr;
    char* msg = nullptr;
    char* out = nullptr;
    std::vector<double> wave = Prbs7Wave(3000, 32);
    const long before = t_localeCalls;
    const long init = rx.init(impulse.data(), static_cast<long>(impulse.size()), 0, ts, ui, params,
                              &out, &handle, &msg);
    std::string report = "rx init " + std::to_string(init) + "\nrx msg " + Escaped(msg) + "\nrx getwave";
    std::vector<double> clocks;
    const size_t block = 4096;
    for (size_t at = 0; at < wave.size(); at += block) {
        const size_t n = std::min(block, wave.size() - at);
        std::vector<double> times(n / 32 + 8, -2.0);
        const long r = rx.getWave(wave.data() + at, static_cast<long>(n), times.data(), &out, handle);
        report += " " + std::to_string(r);
        for (double t : times) {
            if (t < 0.0)
                break;
            clocks.push_back(t);
        }
    }
    report += "\nrx msg_after " + Escaped(msg);
    const long close = handle ? rx.close(handle) : -1;
    calls += t_localeCalls - before;

    double energy = 0.0;
    for (double v : wave)
        energy += v * v;
    report += "\nrx energy " + Hex(energy);
    report += "\nrx wave " + std::to_string(wave.size()) + " " + Digest(wave.data(), wave.size());
    report += "\nrx clocks " + std::to_string(clocks.size()) + " " + Digest(clocks.data(), clocks.size());
    if (!clocks.empty())
        report += " first " + Hex(clocks.front()) + " last " + Hex(clocks.back());
    return report + "\nrx close " + std::to_string(close) + "\n";
}

// What the calling thread's locale writes for 1.5, and its decimal point: the
// proof that the locale is in force where the models run. (nl_langinfo, as
// localeconv fills one buffer for all threads.)
std::string LocaleSeen()
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    const char point = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    return std::string("printf ") + text + " radix " + nl_langinfo(RADIXCHAR) + " stream " + point;
}

struct LocaleState {
    std::string c, cxx;
    locale_t thread;
};

LocaleState Now()
{
    return {setlocale(LC_ALL, nullptr), std::locale().name(), uselocale(static_cast<locale_t>(0))};
}

// One thread's run: the locale it runs in, the models' output, what became of
// its locale.
std::string Run(const Library& tx, const Library& rx, const char* name)
{
    const LocaleState before = Now();
    std::string report = std::string("run ") + name + "\nlocale " + LocaleSeen() + "\n";
    long calls = 0;
    report += RunTransmitter(tx, calls);
    report += RunReceiver(rx, calls);
    const LocaleState after = Now();
    report += "afterwards: C locale " + (after.c == before.c ? "unchanged" : "changed to " + after.c) + ", C++ " +
              (after.cxx == before.cxx ? "unchanged" : "changed to " + after.cxx) + ", thread " +
              (after.thread == before.thread ? "unchanged" : "changed") + "\n";
    report += "calls of locale functions by the models " + std::to_string(calls) + "\n";
    return report;
}

bool Open(const char* path, Library& lib)
{
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        std::fprintf(stderr, "locale_host: %s\n", dlerror());
        return false;
    }
    lib.init = reinterpret_cast<InitFn>(dlsym(h, "AMI_Init"));
    lib.getWave = reinterpret_cast<GetWaveFn>(dlsym(h, "AMI_GetWave"));
    lib.close = reinterpret_cast<CloseFn>(dlsym(h, "AMI_Close"));
    return lib.init && lib.close;
}

locale_t CommaLocale()
{
    return newlocale(LC_ALL_MASK, kCommaLocale, static_cast<locale_t>(0));
}

// The calling thread in a locale of its own while this lives.
class ThreadLocale {
public:
    explicit ThreadLocale(locale_t l) : m_locale(l) { uselocale(l); }
    ~ThreadLocale()
    {
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(m_locale);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t m_locale;
};

// Stops the run when the locale asked for is not in force: a run in the C
// locale would prove nothing.
bool Commas(const char* where)
{
    if (nl_langinfo(RADIXCHAR)[0] == ',')
        return true;
    std::fprintf(stderr, "locale_host: %s: the locale does not write a decimal comma (%s)\n", where,
                 LocaleSeen().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: locale_host c|setlocale|global|uselocale|threads|threads-global "
                             "TX_LIBRARY RX_LIBRARY\n");
        return 2;
    }
    const std::string mode = argv[1];
    Library tx, rx;
    // Loading runs each library's start-up, its C++ runtime's included.
    const long beforeTx = t_localeCalls;
    if (!Open(argv[2], tx))
        return 2;
    const long beforeRx = t_localeCalls;
    if (!Open(argv[3], rx) || !rx.getWave)
        return 2;
    const std::string loading = "loading: calls of locale functions by tx " + std::to_string(beforeRx - beforeTx) +
                                ", by rx " + std::to_string(t_localeCalls - beforeRx) + "\n";

    std::string report;
    if (mode == "c") {
        report = Run(tx, rx, "main");
    } else if (mode == "setlocale") {
        if (!setlocale(LC_ALL, "")) {
            std::fprintf(stderr, "locale_host: setlocale(LC_ALL, \"\") failed (LC_ALL=%s, LOCPATH=%s)\n",
                         getenv("LC_ALL") ? getenv("LC_ALL") : "", getenv("LOCPATH") ? getenv("LOCPATH") : "");
            return 3;
        }
        if (!Commas("setlocale"))
            return 3;
        report = Run(tx, rx, "main");
    } else if (mode == "global" || mode == "threads-global") {
        try {
            std::locale::global(std::locale(kCommaLocale));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "locale_host: std::locale(\"%s\"): %s (LOCPATH=%s)\n", kCommaLocale, e.what(),
                         getenv("LOCPATH") ? getenv("LOCPATH") : "");
            return 3;
        }
        if (!Commas("std::locale::global"))
            return 3;
        if (mode == "global") {
            report = Run(tx, rx, "main");
        }
    } else if (mode == "uselocale" || mode == "threads") {
        // Made here, so that a locale that cannot be made stops the run.
        locale_t probe = CommaLocale();
        if (!probe) {
            std::fprintf(stderr, "locale_host: newlocale(\"%s\") failed (LOCPATH=%s)\n", kCommaLocale,
                         getenv("LOCPATH") ? getenv("LOCPATH") : "");
            return 3;
        }
        freelocale(probe);
        if (mode == "uselocale") {
            const ThreadLocale in(CommaLocale());
            if (!Commas("uselocale"))
                return 3;
            report = Run(tx, rx, "main");
        }
    } else {
        std::fprintf(stderr, "locale_host: unknown mode %s\n", mode.c_str());
        return 2;
    }

    if (mode == "threads" || mode == "threads-global") {
        // Both threads start their runs together, each in its own locale.
        std::atomic<int> ready(0);
        std::string reports[2];
        bool ok[2] = {false, false};
        auto body = [&](int k) {
            const bool comma = k == 0;
            std::unique_ptr<ThreadLocale> in;
            if (mode == "threads" && comma)
                in.reset(new ThreadLocale(CommaLocale()));
            if (mode == "threads-global" && !comma)
                in.reset(new ThreadLocale(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))));
            ok[k] = comma ? Commas("thread") : nl_langinfo(RADIXCHAR)[0] == '.';
            ++ready;
            while (ready.load() < 2) {
            }
            for (int round = 0; round < 3; ++round)
                reports[k] += Run(tx, rx, comma ? "de_DE" : "C");
        };
        std::thread a(body, 0), b(body, 1);
        a.join();
        b.join();
        if (!ok[0] || !ok[1])
            return 3;
        report = reports[0] + reports[1];
    }
    report = loading + report;
    std::fputs(report.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
