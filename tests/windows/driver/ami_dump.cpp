// ami_dump: drives a model library through a fixed set of scenarios and
// prints every result so that two builds can be compared exactly: return
// codes, message texts (escaped) and every number as the hex digits of its
// bit pattern. Built from the same source for Linux (dlopen) and Windows
// (LoadLibrary), through the host's loader.
//
//   ami_dump rx|tx LIBRARY [LOCALE]
//
// With LOCALE the host first sets the C runtime's locale to it, as a
// simulator may (it must write a decimal comma: "German" on Windows), and
// ends with a "locale" scenario: the locale after the runs, and on Windows
// how often the library called the runtime's setlocale, counted through its
// import table.
#include "model_library.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PrintBits(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    char text[17];
    // Fills the text from the right: each pass takes the lowest nibble and shifts it away. For
    // example, 1.0, whose bits are 0x3ff0000000000000, prints as "3ff0000000000000". The output
    // never depends on printf's float formatting or on the locale's decimal point.
    for (int k = 15; k >= 0; --k) {
        text[k] = "0123456789abcdef"[bits & 0xf];
        bits >>= 4;
    }
    text[16] = '\0';
    std::fputs(text, stdout);
}

// Prints the label, the count and then each value's bits. With n zero only "label 0" is printed,
// so an empty wave or clock still leaves a line in the dump.
void PrintNumbers(const char* label, const double* v, size_t n)
{
    std::printf("%s %zu", label, n);
    for (size_t k = 0; k < n; ++k) {
        std::fputc(' ', stdout);
        PrintBits(v[k]);
    }
    std::fputc('\n', stdout);
}

// Message texts go out on one line, with line breaks, backslashes and other
// control characters escaped.
void PrintText(const char* label, const char* text)
{
    std::printf("%s ", label);
    // A null pointer prints as a bare (null) without quotes, so it cannot be mistaken for any
    // quoted text.
    if (!text) {
        std::printf("(null)\n");
        return;
    }
    std::fputc('"', stdout);
    // Bytes are read as unsigned, so a byte above 126, such as 0xe4, prints as \xe4 rather than as
    // a negative number.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Backslashes are doubled, so a literal backslash in the text cannot be read as one of the
        // escapes written here.
        if (*p == '\\')
            std::fputs("\\\\", stdout);
        else if (*p == '\n')
            std::fputs("\\n", stdout);
        else if (*p < 32 || *p > 126)
            std::printf("\\x%02x", *p);
        else
            std::fputc(*p, stdout);
    }
    std::fputs("\"\n", stdout);
}

// A deterministic test waveform made with exact integer steps and a fixed
// first-order smoothing, so both builds feed the model the same samples:
// PRBS7 bits at 32 samples per bit, +-0.4 V, through y += (x - y) / 8.
std::vector<double> Waveform(size_t n, int samplesPerBit)
{
    std::vector<double> w(n);
    // The register keeps 7 bits because of the 0x7f mask. The seed is fixed, so every run and
    // every build draws the same bit sequence.
    uint32_t state = 0x5a;
    double level = 0.4, y = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // A new bit is drawn only at the start of each bit period; between those points level
        // holds its value.
        if (i % static_cast<size_t>(samplesPerBit) == 0) {
            // The feedback is bit 6 XOR bit 5, shifted in at the low end.
            const uint32_t bit = ((state >> 6) ^ (state >> 5)) & 1u;
            state = ((state << 1) | bit) & 0x7fu;
            level = bit ? 0.4 : -0.4;
        }
        // Multiplying by 0.125 is the exact power-of-two form of dividing by 8. For example, the
        // first sample after y = 0 with level 0.4 is 0.05.
        y += (level - y) * 0.125;
        w[i] = y;
    }
    return w;
}

// Describes one receive run: an init with the given parameters, sample interval and bit time, then
// AMI_GetWave calls that take consecutive stretches of one waveform.
struct RxScenario {
    const char* name;
    const char* params; // null: pass no parameter string
    double sampleInterval;
    double bitTime;
    // Sizes of zero or below are passed to the library as they are but take no samples from the
    // waveform.
    std::vector<long> calls; // wave sizes of the AMI_GetWave calls, in order
};

void RunRx(amihost::ModelLibrary& lib)
{
    // 3.125 ps per sample and 100 ps per bit give 32 samples per bit, matching the 32 passed to
    // Waveform.
    const double ts = 3.125e-12, ui = 1e-10;
    // The sizes in several_calls add up to 1000+24+0+2048+1024 = 4096 with the same parameters as
    // one_call_same_input, so the two dumps can be compared. The bit time in rounded_spb gives
    // 31.6 samples per bit.
    const RxScenario scenarios[] = {
        {"defaults", "(usb3_rx)", ts, ui, {4096}},
        {"params_fast", "(usb3_rx (xrx_process 1) (xboost 3))", ts, ui, {4096}},
        {"params_slow", "(usb3_rx (xrx_process -1) (xboost 7))", ts, ui, {4096}},
        {"several_calls", "(usb3_rx (xrx_process 0) (xboost 5))", ts, ui, {1000, 24, 0, 2048, 1024}},
        {"one_call_same_input", "(usb3_rx (xrx_process 0) (xboost 5))", ts, ui, {4096}},
        {"rounded_spb", "(usb3_rx (xboost 2))", ts, ui * 31.6 / 32.0, {2048}},
        {"bad_process", "(usb3_rx (xrx_process 5) (xboost 2))", ts, ui, {1024}},
        {"malformed_params", "(usb3_rx (xboost", ts, ui, {512}},
        {"wrong_type", "(usb3_rx (xrx_process fast) (xboost \"5\"))", ts, ui, {512}},
        {"null_params", nullptr, ts, ui, {512}},
        {"zero_interval", "(usb3_rx)", 0.0, ui, {512}},
        {"tiny_bit_time", "(usb3_rx)", ts, 1e-13, {512}},
        {"negative_size", "(usb3_rx)", ts, ui, {-5, 256}},
        {"fractional_params", "(usb3_rx (xrx_process 1.0) (xboost 2.5))", ts, ui, {4096}},
    };
    for (const RxScenario& s : scenarios) {
        std::printf("== %s\n", s.name);
        // Copies the parameter text, with its terminating zero, into a writable buffer of its own
        // for the library.
        std::vector<char> params;
        if (s.params)
            params.assign(s.params, s.params + std::strlen(s.params) + 1);
        // Builds a 256-sample impulse with two nonzero taps scaled by 1/ts. The copy kept next
        // lets the dump report whether init wrote into it.
        std::vector<double> impulse(256, 0.0);
        impulse[0] = 1.0 / ts;
        impulse[1] = 0.25 / ts;
        const std::vector<double> impulseBefore = impulse;
        void* handle = nullptr;
        char* msg = nullptr;
        char* out = nullptr;
        const long r = lib.init(impulse.data(), static_cast<long>(impulse.size()), 0, s.sampleInterval,
                                s.bitTime, s.params ? params.data() : nullptr, &out, &handle, &msg);
        std::printf("init %ld handle %s impulse %s\n", r, handle ? "set" : "null",
                    impulse == impulseBefore ? "unchanged" : "changed");
        PrintText("msg", msg);

        // Only positive sizes count toward the waveform length; for example, {-5, 256} needs 256
        // samples.
        size_t total = 0;
        for (long n : s.calls)
            total += n > 0 ? static_cast<size_t>(n) : 0;
        std::vector<double> wave = Waveform(total, 32);
        size_t at = 0;
        for (long n : s.calls) {
            // The clock buffer holds n/16+8 entries, all set to the marker -2.0; for example, n =
            // 4096 gives 264 and any n of zero or below gives 8. Only the entries before the first
            // -2.0 are counted as written and printed.
            std::vector<double> clock(static_cast<size_t>(n > 0 ? n : 0) / 16 + 8, -2.0);
            // The call gets a pointer at offset at into the shared waveform. The wave printed
            // afterwards is that buffer's content after the call, so any change the library made
            // shows up.
            const long g = lib.getWave(wave.data() + at, n, clock.data(), &out, handle);
            size_t used = 0;
            while (used < clock.size() && clock[used] != -2.0)
                ++used;
            std::printf("getwave %ld result %ld\n", n, g);
            const size_t len = n > 0 ? static_cast<size_t>(n) : 0;
            PrintNumbers("wave", wave.data() + at, len);
            PrintNumbers("clock", clock.data(), used);
            at += len;
        }
        // The pointer init returned is read again after the calls, so the dump shows any change to
        // that text.
        PrintText("msg_after", msg);
        // Close runs only when init produced a handle; otherwise -1 is printed in its place.
        std::printf("close %ld\n", handle ? lib.close(handle) : -1L);
    }
    // Closing a null handle is tried once after all the scenarios.
    std::printf("== close_null\nclose %ld\n", lib.close(nullptr));
}

// Describes one transmit run. The impulse matrix has aggressors+1 columns of rows entries each.
struct TxScenario {
    const char* name;
    const char* params;
    double sampleInterval;
    double bitTime;
    long rows;
    long aggressors;
};

void RunTx(amihost::ModelLibrary& lib)
{
    // Gives 32 samples per 200 ps bit.
    const double ts = 2e-10 / 32;
    const TxScenario scenarios[] = {
        {"defaults", "(usb3_tx)", ts, 2e-10, 256, 0},
        {"params", "(usb3_tx (xtx_process 1) (xvptx 1.0) (xtx_boost_en 1) (xtx_boost_lvl 1.1) "
                   "(xtxlvl 110) (xtxeq 12))", ts, 2e-10, 256, 0},
        {"no_boost", "(usb3_tx (xtx_process -1) (xtx_boost_en 0) (xtxlvl 127) (xtxeq 0))", ts, 2e-10,
         192, 0},
        {"aggressors", "(usb3_tx (xtx_process 2))", ts, 2e-10, 128, 2},
        {"no_columns", "(usb3_tx)", ts, 2e-10, 64, -1},
        {"legs_from_process", "(usb3_tx (xtx_process 100) (xtxlvl 105) (xtxeq 21))", ts, 2e-10, 128, 0},
        {"legs_few", "(usb3_tx (xtx_process 3) (xtxlvl 127) (xtxeq 10))", ts, 2e-10, 128, 0},
        {"legs_negative", "(usb3_tx (xtx_process -5))", ts, 2e-10, 64, 0},
        {"process_minus2", "(usb3_tx (xtx_process -2))", ts, 2e-10, 128, 0},
        {"no_switching_legs", "(usb3_tx (xtxlvl -1))", ts, 2e-10, 64, 0},
        {"deemphasis_too_deep", "(usb3_tx (xtxeq 64))", ts, 2e-10, 64, 0},
        {"malformed_params", "(usb3_tx (xtxeq 3", ts, 2e-10, 64, 0},
        {"zero_interval", "(usb3_tx)", 0.0, 2e-10, 64, 0},
        {"negative_rows", "(usb3_tx)", ts, 2e-10, -4, 0},
        {"fractional_params", "(usb3_tx (xtx_process 1) (xvptx 1.7) (xtx_boost_en 1) (xtx_boost_lvl 1.05) "
                              "(xtxlvl 110) (xtxeq 12))", ts, 2e-10, 256, 1},
        {"not_finite_params", "(usb3_tx (xvptx nan) (xtx_boost_lvl -inf))", ts, 2e-10, 64, 0},
        // 0xA0 is a blank in Windows-1252's locales, never in the C locale.
        {"byte_a0_is_no_blank", "(usb3_tx (xtxlvl\xa0" "120) (xtxeq 10))", ts, 2e-10, 64, 0},
    };
    for (const TxScenario& s : scenarios) {
        std::printf("== %s\n", s.name);
        std::vector<char> params(s.params, s.params + std::strlen(s.params) + 1);
        // A negative aggressor count still builds one column, and a row count of zero or below
        // builds an empty matrix. In both cases init receives the original s.rows and s.aggressors
        // unchanged.
        const size_t cols = static_cast<size_t>(s.aggressors >= 0 ? s.aggressors + 1 : 1);
        const size_t rows = static_cast<size_t>(s.rows > 0 ? s.rows : 0);
        std::vector<double> impulse(rows * cols, 0.0);
        // The matrix is column-major: column c has 1/ts at row c and -0.5/ts 40 rows later. For
        // example, with 128 rows and 2 aggressors, column 2 has taps at rows 2 and 42.
        for (size_t c = 0; c < cols; ++c)
            for (size_t i = 0; i < rows; ++i)
                impulse[c * rows + i] = i == c ? 1.0 / ts : (i == c + 40 ? -0.5 / ts : 0.0);
        void* handle = nullptr;
        char* msg = nullptr;
        char* out = nullptr;
        const long r = lib.init(impulse.data(), s.rows, s.aggressors, s.sampleInterval, s.bitTime,
                                params.data(), &out, &handle, &msg);
        std::printf("init %ld handle %s\n", r, handle ? "set" : "null");
        PrintText("msg", msg);
        // The matrix is printed after init, so whatever init wrote into it appears in the dump.
        PrintNumbers("impulse", impulse.data(), impulse.size());
        std::printf("close %ld\n", handle ? lib.close(handle) : -1L);
    }
}

#ifdef _WIN32
// The library's calls of the runtime's setlocale, through its import table.
long g_setlocaleCalls = 0;
// Holds the address the import slot had before the redirect; CountedSetlocale forwards each call
// to it.
char*(__cdecl* g_setlocale)(int, const char*) = nullptr;

// Has setlocale's signature and calling convention so the import slot can point here. It counts
// the call and then forwards it, so the library still gets the runtime's own result.
char* __cdecl CountedSetlocale(int category, const char* name)
{
    ++g_setlocaleCalls;
    return g_setlocale(category, name);
}

// Points the module's import of function from dll at replacement; false
// when it imports no such function.
bool Redirect(HMODULE module, const char* dll, const char* function, void* replacement, void** original)
{
    // Walks the PE headers from the module base. The DOS header's e_lfanew locates the NT headers,
    // whose import directory gives the RVA of the descriptor array; every RVA is added to base.
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_NT_HEADERS* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return false;
    // The descriptor array ends at the entry whose Name is zero.
    for (const IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
        // DLL names are compared without regard to case.
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0)
            continue;
        // Names come from OriginalFirstThunk, or from FirstThunk when that is zero. The slots are
        // the entries of FirstThunk, the table calls go through and the one this function
        // overwrites.
        const IMAGE_THUNK_DATA* names =
            reinterpret_cast<const IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name to compare, so it is skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0)
                continue;
            DWORD old = 0;
            // Makes only this one pointer writable, and restores the old protection afterwards.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old))
                return false;
            *original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return true;
        }
    }
    // Also reached when the DLL is imported but this function is not.
    return false;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // The argc test comes first, so argv[1] is read only when it exists.
    if ((argc != 3 && argc != 4) || (std::strcmp(argv[1], "rx") != 0 && std::strcmp(argv[1], "tx") != 0)) {
        std::fprintf(stderr, "usage: ami_dump rx|tx LIBRARY [LOCALE]\n");
        return 2;
    }
    const char* locale = argc == 4 ? argv[3] : nullptr;
    std::string localeSet;
    if (locale) {
        // The locale is set before the library is opened. It is rejected unless its decimal point
        // is a comma.
        const char* set = std::setlocale(LC_ALL, locale);
        if (!set || std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
            std::fprintf(stderr, "ami_dump: the locale %s %s\n", locale,
                         set ? "does not write a decimal comma" : "cannot be set");
            return 2;
        }
        // The returned name is copied at once, since a later setlocale call may overwrite the text
        // it points to.
        localeSet = set;
    }
    amihost::ModelLibrary lib;
    if (!lib.Open(argv[2])) {
        std::fprintf(stderr, "ami_dump: %s\n", lib.error().c_str());
        return 2;
    }
    const bool rx = std::strcmp(argv[1], "rx") == 0;
    // An rx run requires AMI_GetWave to be exported, and a tx run requires it to be absent.
    if (rx != (lib.getWave != nullptr)) {
        std::fprintf(stderr, "ami_dump: %s %s AMI_GetWave\n", argv[2], rx ? "lacks" : "exports");
        return 2;
    }
#ifdef _WIN32
    HMODULE module = nullptr;
    // Finds the module that contains lib.init without adding a reference to it. Counting is set up
    // only when a locale is given, and only the msvcrt.dll import is looked for; if it is not
    // found the program exits with 2.
    if (locale && (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                       reinterpret_cast<LPCSTR>(lib.init), &module) ||
                   !Redirect(module, "msvcrt.dll", "setlocale", reinterpret_cast<void*>(&CountedSetlocale),
                             reinterpret_cast<void**>(&g_setlocale)))) {
        std::fprintf(stderr, "ami_dump: %s: its import of setlocale cannot be counted\n", argv[2]);
        return 2;
    }
#endif
    if (rx)
        RunRx(lib);
    else
        RunTx(lib);
    if (locale) {
        // Passing null queries the locale without changing it.
        const char* now = std::setlocale(LC_ALL, nullptr);
        // Compares the current locale with the name recorded right after the first setlocale call.
        std::printf("== locale\nlocale %s %s, decimal point %s\n", locale,
                    localeSet == now ? "unchanged" : ("changed to " + std::string(now)).c_str(),
                    std::localeconv()->decimal_point);
#ifdef _WIN32
        std::printf("setlocale calls by the library %ld\n", g_setlocaleCalls);
#endif
    }
    // For rx, RunRx has already printed a close_null section, so rx output ends with a second one.
    std::printf("== close_null\nclose %ld\n", lib.close(nullptr));
    std::fflush(stdout);
    return 0;
}
