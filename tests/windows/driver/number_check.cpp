// number_check: the models' number reader and writer against this platform's
// C library in the C locale: CMN_StrtodC against strtod on decimal texts
// (hexadecimal texts and NaN payloads are left out: the C libraries of the
// two platforms read those differently), NumberText against "%g" on doubles
// that are not NaN (whose spelling the platforms differ in). And the IBIS
// value reader on numbers with a scale letter: the same decimal texts with a
// letter after them, against strtod of the text with the letter's power of
// ten written into the exponent, and hexadecimal ones against their exact
// value, worked out bit by bit. Built from the same sources for Linux and
// Windows, and run under Wine.
//
//   number_check COUNT
//
// Prints one line for the scaled values, one for the reader and one for the
// writer, with the first differences before them; exit status 0 when nothing
// differs, 1 otherwise.
#include "../../support/number_texts.h"
#include "../../support/value_reference.h"
#include "NumberText.h"
#include "cmn.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// A decimal number after the blanks and the sign. (Where there is no number
// the two C libraries give zeros of different signs.)
bool Decimal(const std::string& text)
{
    size_t k = text.find_first_not_of(" \t\n\v\f\r");
    if (k == std::string::npos)
        return false;
    if (text[k] == '+' || text[k] == '-')
        ++k;
    if (k < text.size() && text[k] == '.')
        ++k;
    const char c = k < text.size() ? text[k] : '\0';
    const bool hex = c == '0' && k + 1 < text.size() && (text[k + 1] == 'x' || text[k + 1] == 'X');
    return !hex && c >= '0' && c <= '9';
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (count <= 0 || std::strcmp(std::setlocale(LC_ALL, nullptr), "C") != 0) {
        std::fprintf(stderr, "usage: number_check COUNT (in the C locale)\n");
        return 2;
    }
    std::vector<std::string> texts = numbertexts::HardCases();
    const std::vector<std::string> more = numbertexts::Generated(static_cast<size_t>(count), 1234);
    texts.insert(texts.end(), more.begin(), more.end());
    long decimals = 0, misread = 0;
    for (const std::string& text : texts) {
        if (!Decimal(text))
            continue;
        ++decimals;
        char *wantEnd = nullptr, *gotEnd = nullptr;
        const double want = std::strtod(text.c_str(), &wantEnd);
        const double got = CMN_StrtodC(text.c_str(), &gotEnd);
        if (std::memcmp(&want, &got, sizeof want) == 0 && wantEnd == gotEnd)
            continue;
        if (++misread <= 10)
            std::printf("read otherwise: %.80s (%zu characters): %.17g reading %ld, strtod %.17g reading %ld\n",
                        text.c_str(), text.size(), got, static_cast<long>(gotEnd - text.c_str()), want,
                        static_cast<long>(wantEnd - text.c_str()));
    }
    // Scaled values: each decimal text with a letter, sometimes a unit or a
    // digit after it; hexadecimal numbers of up to 120 digits.
    static const char kLetters[] = "TGMkmunpf";
    static const int kPowers[] = {12, 9, 6, 3, -3, -6, -9, -12, -15};
    std::mt19937_64 scaleRng(1910);
    long scaled = 0, misscaled = 0;
    for (size_t k = 0; k < texts.size() + static_cast<size_t>(count) / 10; ++k) {
        const int letter = static_cast<int>(scaleRng() % 9);
        std::string text;
        double want = 0.0;
        int wantResult = 0;
        if (k < texts.size()) {
            if (!Decimal(texts[k]))
                continue;
            text = texts[k] + kLetters[letter] + (scaleRng() % 3 == 0 ? "F" : scaleRng() % 2 ? "2" : "");
            wantResult = valuereference::Read(text, &want);
        } else {
            const bool negative = scaleRng() % 2 != 0;
            text = negative ? "-0x" : "0x";
            const int digits = 1 + static_cast<int>(scaleRng() % (scaleRng() % 4 == 0 ? 120 : 18));
            for (int d = 0; d < digits; ++d)
                text += "0123456789abcdef"[scaleRng() % 16];
            if (scaleRng() % 2)
                text.insert(text.size() - scaleRng() % (digits + 1), ".");
            text += "p" + std::to_string(static_cast<int>(scaleRng() % 2300) - 1150) + kLetters[letter];
            want = hexreference::HexValueScaled(text, negative ? 3 : 2, negative, kPowers[letter]);
            wantResult = std::isfinite(want) ? 1 : 0;
            if (!wantResult)
                want = 0.0;
        }
        ++scaled;
        double got = 0.0;
        const int gotResult = CMN_Get_Value(text.c_str(), &got);
        if (gotResult == wantResult && std::memcmp(&want, &got, sizeof want) == 0)
            continue;
        if (++misscaled <= 10)
            std::printf("scaled otherwise: %.80s (%zu characters): %.17g result %d, reference %.17g result %d\n",
                        text.c_str(), text.size(), got, gotResult, want, wantResult);
    }

    std::mt19937_64 rng(99);
    long written = 0, miswritten = 0;
    for (long i = 0; i < count; ++i) {
        uint64_t bits = rng();
        if (i % 4 == 0)
            bits = (bits & 0x800fffffffffffffULL) | ((0x3f0ULL + rng() % 32) << 52);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isnan(d))
            continue;
        ++written;
        char want[64];
        std::snprintf(want, sizeof want, "%g", d);
        const std::string got = Quenrix::NumberText(d).str();
        if (got != want && ++miswritten <= 10)
            std::printf("written otherwise: %s, %%g %s\n", got.c_str(), want);
    }
    std::printf("scaled: %ld texts with a scale letter, %ld read otherwise than the reference\n", scaled,
                misscaled);
    std::printf("reader: %ld decimal texts, %ld read otherwise than strtod\n", decimals, misread);
    std::printf("writer: %ld doubles, %ld written otherwise than %%g\n", written, miswritten);
    std::fflush(stdout);
    return misscaled == 0 && misread == 0 && miswritten == 0 ? 0 : 1;
}
