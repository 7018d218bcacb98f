// Texts for comparing a reader of numbers with the C library's strtod: hard
// cases of syntax and rounding, and generated ones. Shared by the reader's
// tests and the Windows check of the same reader.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace numbertexts {

// Texts that test the edges of the syntax and of rounding.
inline std::vector<std::string> HardCases()
{
    std::vector<std::string> t = {
        // Signs, points and exponents that are not read whole.
        "0", "-0", "+0", "-0.0", "0.", ".5", "-.5", "+.5", "+.5e1", ".", "-", "+", "-.", "e5", "1e", "1e+", "1e-",
        "1E5", "1e+05", "1.5e3x", "5.", "5.e2", "..5", "-.e1", "+-1", "1e+-5", "1.5.2", "1,5", "3.3V", "12 ",
        // White space: the six blanks of the C locale, and bytes that are
        // blanks in no C locale.
        " 5", "\t5", "\n5", "\v5", "\f5", "\r5", " \t\n\v\f\r-7.25", "\xa0" "5", "\x85" "5", "\xc2\xa0" "5",
        // Words, any case; "infinity" whole or "inf" alone.
        "inf", "-Infinity", "INFINITY", "infin", "infinityx", "InFiNiTy", "in", "nan", "-nan", "NaN", "NAN",
        "nanx", "na",
        // NaN payloads: the characters in parentheses read whole by strtoull
        // in base 0 go into the mantissa; an unclosed one reads "nan" only.
        "nan()", "nan(123)", "nan(0x123)", "nan(0X7ff)", "nan(0123)", "nan(089)", "nan(0x)", "nan(0xg)", "nan(abc)",
        "nan(_)", "nan(", "nan(12", "nan(1 2)", "nan(18446744073709551615)", "nan(18446744073709551616)",
        "nan(0xffffffffffffffffff)", "-nan(4)", "nan(0x8000000000000)", "nan(0x7ffffffffffff)",
        // Hexadecimal: "0x" alone reads "0"; a "p" without digits is not read.
        "0x", "0X", "-0x", "0x.", "0x.p1", "0xp1", "0x0p1", "0x0.", "0x0.p", "0x1p", "0x1p+", "0x1P-2", "0x1.8p1",
        "0X1A", "-0x10", "0xg", "0x.8", "-0x1.fffffffffffffp1023", "0x1.fffffffffffff8p1023", "0x1p1024",
        "0x1p-1022", "0x1p-1074", "0x1p-1075", "0x1.0000000000001p-1075", "0x3p-1076", "0x.8p-1073",
        "0x123456789abcdef123p0", "0x1.00000000000008p0", "0x1.000000000000080000001p0", "0x1.00000000000018p0",
        "0x1.00000000000017ffffffffffp0", "0x0000000000000000000000001p0", "0x1p99999999999999999999",
        "0x1p-99999999999999999999", "0x0p99999999999999999999",
        // Exponents far past any double, with and without a mantissa.
        "1e0400", "1e-0400", "7e0000000000000000000001", "0e99999999999999999999", "1e99999999999999999999",
        "1e-99999999999999999999", "0.0000000000000000000000000000000000001e37",
        "00000000000000000000000000000000000001",
        // The least subnormal, half of it (a tie that goes to 0) and just
        // above half.
        "4.9406564584124654e-324", "4.9e-324", "5e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
        "2.4703282292062327208828439643411068618252990130716238221279284125033775364e-324",
        "2.4703282292062327208828439643411068618252990130716238221279284125033775363e-324",
        // The normal boundary and the largest double; past the tie above
        // it the value is infinite.
        "2.2250738585072011e-308", "2.2250738585072012e-308", "2.2250738585072014e-308",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e308", "1e309",
        "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330"
        "286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069"
        "855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497791.9999",
        "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330"
        "286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069"
        "855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792",
        // Ties between two doubles, and one digit beyond them.
        "9007199254740993", "9007199254740993.0000000000000000000000000000000000000000000000000000000000001",
        "9007199254740995", "9007199254740994.9999999999999999999", "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203126",
        "1.00000000000000011102230246251565404236316680908203124", "0.1", "0.2", "0.3", "1e22", "1e23",
        "8.988465674311580536566680e307", "123456789012345678901234567890", "1.7", "-1.7e-308",
    };
    // A mantissa of a thousand digits: the tie 1 + 2^-53 written out, then
    // zeros, then a last digit that decides it.
    const std::string tie = "1.00000000000000011102230246251565404236316680908203125";
    t.push_back(tie + std::string(1000, '0'));
    t.push_back(tie + std::string(1000, '0') + "1");
    t.push_back(std::string(400, '0') + "1." + std::string(1200, '9') + "e-10");
    t.push_back("0." + std::string(330, '0') + "1e10");
    return t;
}

// Generated texts: decimals of every length and exponent, exact ties between
// two doubles with and without a last digit beyond them, hexadecimals, and
// scraps of number syntax.
inline std::vector<std::string> Generated(size_t count, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::vector<std::string> texts;
    const char* const blanks[] = {"", "", " ", "\t", "\n  "};
    const char* const scraps = "0123456789.eExXpP+-infatyINFATY() _";
    for (size_t i = 0; i < count; ++i) {
        std::string s = blanks[rng() % 5];
        if (rng() % 3 == 0)
            s += rng() % 2 ? "-" : "+";
        const int kind = static_cast<int>(rng() % 10);
        if (kind < 6) {
            static const int lengths[] = {15, 19, 40, 900, 20, 17};
            const int digits = 1 + static_cast<int>(rng() % lengths[kind]);
            std::string d;
            for (int k = 0; k < digits; ++k)
                d += static_cast<char>('0' + rng() % 10);
            if (rng() % 4 == 0)
                d = std::string(rng() % 30, '0') + d;
            if (rng() % 2)
                d.insert(rng() % (d.size() + 1), ".");
            s += d;
            const int range = static_cast<int>(rng() % 4);
            if (range != 3) {
                const int e = range == 0   ? static_cast<int>(rng() % 50) - 25
                              : range == 1 ? static_cast<int>(rng() % 700) - 350
                                           : static_cast<int>(rng() % 1400) - 1000;
                s += rng() % 2 ? "e" : "E";
                if (e >= 0 && rng() % 2)
                    s += "+";
                s += std::to_string(e);
            }
        } else if (kind == 6) {
            // A double's own decimal, cut to 0 to 24 digits.
            uint64_t bits = rng() & 0x7fefffffffffffffULL;
            double v;
            std::memcpy(&v, &bits, sizeof v);
            char text[64];
            std::snprintf(text, sizeof text, "%.*e", static_cast<int>(rng() % 25), v);
            s += text;
        } else if (kind == 7) {
            s += "0x";
            const int digits = static_cast<int>(rng() % 25);
            for (int k = 0; k < digits; ++k)
                s += "0123456789abcdefABCDEF"[rng() % 22];
            if (rng() % 2)
                s.insert(s.size() - rng() % (digits + 1), ".");
            if (rng() % 2)
                s += "p" + std::to_string(static_cast<int>(rng() % 2200) - 1100);
        } else if (kind == 8) {
            const int n = static_cast<int>(rng() % 12);
            for (int k = 0; k < n; ++k)
                s += scraps[rng() % std::strlen(scraps)];
        } else {
            // The point half way between a double and the next, exact (as
            // the C library prints an 80-bit long double), then as it is,
            // with a digit beyond it, just below it, or far beyond it.
            uint64_t bits = rng() % 4 == 0 ? rng() % 0x0020000000000000ULL : rng() % 0x7fefffffffffffffULL;
            double v;
            std::memcpy(&v, &bits, sizeof v);
            const long double mid = (static_cast<long double>(v) + std::nextafter(v, INFINITY)) / 2;
            std::vector<char> text(1200);
            std::snprintf(text.data(), text.size(), "%.*Le", 800, mid);
            std::string t = text.data();
            const size_t e = t.find('e');
            std::string mantissa = t.substr(0, e);
            while (mantissa.size() > 2 && mantissa.back() == '0')
                mantissa.pop_back();
            switch (rng() % 4) {
            case 1:
                mantissa += "000000000001";
                break;
            case 2: { // the last digit one less
                size_t k = mantissa.size() - 1;
                while (mantissa[k] == '0')
                    mantissa[k--] = '9';
                if (mantissa[k] != '.')
                    --mantissa[k];
                break;
            }
            case 3:
                mantissa += std::string(rng() % 900, '0') + "1";
                break;
            }
            s += mantissa + t.substr(e);
        }
        if (rng() % 5 == 0)
            s += "xyz";
        texts.push_back(s);
    }
    return texts;
}

} // namespace numbertexts
