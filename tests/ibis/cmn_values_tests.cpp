// Number, column, R/L/C token, file and line services of cmn, against tables
// of inputs whose results follow from the number syntax and the line rules.
#include <gtest/gtest.h>

#include <errno.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../support/value_reference.h"
#include "cmn.h"
#include "errlog.h"
#include "log_capture.h"
#include "parse.h"

namespace {

struct ValueCase {
    const char* text;
    int result;
    double value;  // expected value; the sentinel when it must stay unchanged
};

const double kUnchanged = -12345.0;

template <size_t N>
void ExpectValues(const ValueCase (&cases)[N])
{
    for (const ValueCase& c : cases) {
        double v = kUnchanged;
        EXPECT_EQ(CMN_Get_Value(c.text, &v), c.result) << c.text;
        EXPECT_NEAR(v, c.value, fabs(c.value) * 1e-12) << c.text;
    }
}

TEST(CmnGetValue, ScaleLettersUnitsAndRejects)
{
    const ValueCase cases[] = {
        {"1.5m", 1, 1.5e-3},   {"2.2nH", 1, 2.2e-9},  {"3.3V", 1, 3.3},
        {"10M", 1, 10e6},      {"5m2", 2, 5e-3},       {"x", 0, kUnchanged},
        {"2.5 ", 0, kUnchanged}, {"2.5", 1, 2.5},      {"1k", 1, 1e3},
        {"4.7u", 1, 4.7e-6},   {"7p", 1, 7e-12},       {"1f", 1, 1e-15},
        {"2T", 1, 2e12},       {"3G", 1, 3e9},         {"-1.5e-3", 1, -1.5e-3},
        {"1.0Ohm", 1, 1.0},    {"1.0 Ohm", 0, kUnchanged}, {"NA", 0, kUnchanged},
        {"", 0, kUnchanged},   {"1.5mA2", 2, 1.5e-3},  {"8-", 0, kUnchanged},
    };
    ExpectValues(cases);
}

// A value that is not finite is no number: strtod's words for NaN and
// infinity, an overflow, and a finite number that its scale letter takes
// past the largest double.  The largest finite values still read.
TEST(CmnGetValue, NotFiniteIsNoNumber)
{
    const ValueCase cases[] = {
        {"nan", 0, kUnchanged},       {"-NaN", 0, kUnchanged},      {"nan(7)", 0, kUnchanged},
        {"inf", 0, kUnchanged},       {"-infinity", 0, kUnchanged}, {"INFINITY", 0, kUnchanged},
        {"1e999", 0, kUnchanged},     {"-1e999", 0, kUnchanged},    {"nanpF", 0, kUnchanged},
        {"infV", 0, kUnchanged},      {"1e999m", 0, kUnchanged},    {"1e300T", 0, kUnchanged},
        {"-2e305k", 0, kUnchanged},   {"1e300T2", 0, kUnchanged},   {"1e308", 1, 1e308},
        {"1e296T", 1, 1e308},         {"-1.7e305k", 1, -1.7e308},   {"1e-999", 1, 0.0},
    };
    ExpectValues(cases);
}

uint64_t Bits(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// Every reader of a value with a scale letter, against one expected result
// and value: CMN_Get_Value, CMN_Get_ValueOrNA, CMN_GetColValue (result 2 is
// its warning 1910, result 0 its error 1909), and the value of an R/L/C
// section token.  want is compared bit for bit (the sign of a zero too).
void ExpectEveryReader(LogCapture& log, const std::string& text, int result, double want)
{
    SCOPED_TRACE(text.size() > 100 ? text.substr(0, 100) + "... (" + std::to_string(text.size()) + ")" : text);
    double v = kUnchanged;
    ASSERT_EQ(CMN_Get_Value(text.c_str(), &v), result);
    EXPECT_EQ(Bits(v), Bits(result != 0 ? want : kUnchanged)) << v << " " << want;
    int na = -1;
    v = kUnchanged;
    EXPECT_EQ(CMN_Get_ValueOrNA(text.c_str(), &v, &na), result);
    EXPECT_EQ(na, 0);
    EXPECT_EQ(Bits(v), Bits(result != 0 ? want : kUnchanged));
    int state = -1;
    v = kUnchanged;
    EXPECT_EQ(CMN_GetColValue(text.c_str(), "Pullup", "I(typ)", &v, &state), result != 0 ? 1 : 0);
    EXPECT_EQ(state, result != 0 ? 1 : 0);
    EXPECT_EQ(Bits(v), Bits(result != 0 ? want : kUnchanged));
    const std::string message = log.Take();
    EXPECT_EQ(message.find("W1910"), result == 2 ? 0 : std::string::npos) << message;
    EXPECT_EQ(message.find("E1909"), result == 0 ? 0 : std::string::npos) << message;
    // A section token ends at a blank or '/': texts without them only.
    if (result != 0 && text.find_first_of(" \t/") == std::string::npos) {
        char* next = nullptr;
        v = kUnchanged;
        EXPECT_EQ(CMN_gettok(("C=" + text + " /").c_str(), &v, &next), 3);
        EXPECT_EQ(Bits(v), Bits(want));
        EXPECT_EQ(log.Take().find("E1922"), result == 2 ? 0 : std::string::npos);
    }
}

// A number with a scale letter is the double nearest its exact value: the
// same as strtod gives for the digits with the letter's power of ten written
// into the exponent by hand ("3.3p" is 3.3e-12, not 3.3 times 1e-12, which
// is one unit in the last place below it).  Every letter, signs, exponents
// of the number's own, long mantissas, ties that the scale's digits decide,
// values near the largest double and among the subnormals, units after the
// letter and digits after it (result 2).  Hexadecimal numbers are binary
// fractions, whose exact decimal is written out here (0x3p-2 is 0.75).
TEST(CmnGetValue, ScaledValueIsTheNearestDouble)
{
    const std::string tie = "1.00000000000000011102230246251565404236316680908203125"; // 1 + 2^-53
    const std::string tieThousand = "1000.00000000000011102230246251565404236316680908203125";
    // The point half way between the largest double and 2^1024, less a little.
    const std::string belowTop =
        "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330"
        "286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069"
        "855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497791.9999";
    const std::string thirds = std::string(900, '3');
    const struct {
        std::string text;
        int result;
        std::string exact; // for strtod; empty when there is no number
    } cases[] = {
        // The faults seen: each a unit in the last place off as a product.
        {"3.3p", 1, "3.3e-12"},
        {"0.7p", 1, "0.7e-12"},
        {"0.7pF", 1, "0.7e-12"},
        {"3.3pF", 1, "3.3e-12"},
        {"3.34p", 1, "3.34e-12"},
        {"8.35n", 1, "8.35e-9"},
        {"2.2nH", 1, "2.2e-9"},
        // Every letter.
        {"2.7T", 1, "2.7e12"},
        {"3.3G", 1, "3.3e9"},
        {"4.7M", 1, "4.7e6"},
        {"1.1k", 1, "1.1e3"},
        {"0.3m", 1, "0.3e-3"},
        {"4.7u", 1, "4.7e-6"},
        {"1.1n", 1, "1.1e-9"},
        {"0.1p", 1, "0.1e-12"},
        {"1.3f", 1, "1.3e-15"},
        // Signs and zeros.
        {"-3.3pF", 1, "-3.3e-12"},
        {"+0.7p", 1, "0.7e-12"},
        {"-0m", 1, "-0"},
        {"0.000k", 1, "0"},
        {" \t-.5u", 1, "-.5e-6"},
        // The number's own exponent.
        {"1.5e-3k", 1, "1.5e0"},
        {"2.5E+2m", 1, "2.5e-1"},
        {"33e-13T", 1, "33e-1"},
        {"7e-5u", 1, "7e-11"},
        // Long mantissas, and ties between two doubles that only the exact
        // value decides: 1 + 2^-53 goes to the even 1, a last digit past a
        // thousand zeros takes it up.
        {"3." + thirds + "p", 1, "3." + thirds + "e-12"},
        {"0." + std::string(300, '0') + "37u", 1, "37e-308"},
        {tieThousand + "m", 1, tie},
        {tieThousand + std::string(1000, '0') + "1m", 1, tie + std::string(1000, '0') + "1"},
        {"0.00" + tie.substr(0, 1) + tie.substr(2) + "k", 1, tie},
        // Near the largest double: past it is no number, also where the
        // scale takes a finite number there; an infinite number that the
        // scale brings back is a number.
        {"1e309m", 1, "1e306"},
        {"1.7976931348623157e311m", 1, "1.7976931348623157e308"},
        {"1.7976931348623158e305k", 1, "1.7976931348623158e308"},
        {belowTop.substr(0, 306) + "." + belowTop.substr(306, 3) + belowTop.substr(310) + "k", 1, belowTop},
        {"1.7976931348623159e296T", 0, ""},
        {"1e300T", 0, ""},
        {"-2e305k", 0, ""},
        {"1e999m", 0, ""},
        // Among the subnormals: the least one, half of it (a tie, to 0) and
        // just above, and a subnormal that a product of two doubles, one of
        // them 0, would lose.
        {"4.9406564584124654e-312p", 1, "4.9406564584124654e-324"},
        {"2.4703282292062327e-309f", 1, "2.4703282292062327e-324"},
        {"2.4703282292062328e-309f", 1, "2.4703282292062328e-324"},
        {"1e-330T", 1, "1e-318"},
        {"2.2250738585072011e-296p", 1, "2.2250738585072011e-308"},
        {"1e-400T", 1, "0"},
        // A unit after the letter, digits after it, a letter that is a unit.
        {"1.5mA", 1, "1.5e-3"},
        {"5m2", 2, "5e-3"},
        {"1.5mA2", 2, "1.5e-3"},
        {"1k5", 2, "1e3"},
        {"0.7p1F", 2, "0.7e-12"},
        {"3.3V", 1, "3.3"},
        {"3.3V2", 2, "3.3"},
        {"3.3 p", 0, ""},
        {"1e309V", 0, ""},
        {"infm", 0, ""},
        {"nanp", 0, ""},
        // Hexadecimal: "p" without digits is no exponent but pico; a scale
        // letter may follow the exponent, femto too.
        {"0x10p", 1, "16e-12"},
        {"0x10pF", 1, "16e-12"},
        {"0x1p+", 1, "1e-12"},
        {"0x1p0f", 1, "1e-15"},
        {"0x1.8p1M", 1, "3e6"},
        {"0xAk", 1, "10e3"},
        {"-0x1.4p3n", 1, "-10e-9"},
        {"0x3p-2u", 1, "0.75e-6"},
        {"0x1p-3m", 1, "0.125e-3"},
        {"0x.8T", 1, "0.5e12"},
        {"0x0p", 1, "0"},
        {"0x", 1, "0"},
        {"0x1p1023k", 0, ""},
    };
    LogCapture log;
    for (const auto& c : cases) {
        const double want = c.exact.empty() ? 0.0 : strtod(c.exact.c_str(), nullptr);
        ExpectEveryReader(log, c.text, c.result, want);
        // The reference of the generated cases below gives the same.
        double ref = kUnchanged;
        EXPECT_EQ(valuereference::Read(c.text, &ref), c.result) << c.text.substr(0, 60);
        if (c.result != 0) {
            EXPECT_EQ(Bits(ref), Bits(want)) << c.text.substr(0, 60);
        }
    }
}

// The hexadecimal digits of v, most significant first, at least one.
std::string Hex(unsigned __int128 v)
{
    std::string out;
    do {
        out.insert(out.begin(), "0123456789abcdef"[(unsigned)(v & 15)]);
        v >>= 4;
    } while (v != 0);
    return out;
}

// digits (hexadecimal) divided by d, by long division: the quotient's
// digits, and the remainder.
std::string DivideHex(const std::string& digits, uint64_t d, uint64_t* remainder)
{
    std::string q;
    uint64_t r = 0;
    for (char c : digits) {
        r = r * 16 + (uint64_t)(c <= '9' ? c - '0' : c - 'a' + 10);
        q += "0123456789abcdef"[r / d];
        r %= d;
    }
    *remainder = r;
    return q;
}

// A hexadecimal number with a scale letter right at, just below and just
// above a point half way between two doubles, M * 2^e (M odd), written in
// 16 to 200 digits: the lower double m * 2^(e+1), m = (M - 1) / 2, and the
// upper one are known without working the product out.  For k M G T
// (10^j = 5^j * 2^j) the digits are M * 16^L / 5^j, cut to an integer (just
// below: the tie is no integer unless 5^j divides M) and one more (just
// above); where 5^j divides M the tie itself goes to the even double.  For
// m u n p f the digits are M * 5^j * 16^L exactly, a tie, and that less or
// plus 1 in the last digit.  The halves run among the subnormals, 1, large
// and small numbers, and above the largest double (a number no more).
TEST(CmnGetValue, ScaledHexadecimalNearTies)
{
    static const char kLetters[] = "TGMkmunpf";
    static const int kPowers[] = {12, 9, 6, 3, -3, -6, -9, -12, -15};
    std::mt19937_64 rng(3903);
    struct Half {
        uint64_t m; // the lower double is m * 2^(e+1)
        int e;
    };
    std::vector<Half> halves = {
        {0, -1075}, {1, -1075}, {(1ULL << 52) - 1, -1075}, {1ULL << 52, -53}, {(1ULL << 53) - 1, 970},
        {(1ULL << 53) - 2, 970}, {(1ULL << 52) + 12345, -60}};
    for (int k = 0; k < 40; ++k)
        halves.push_back({(1ULL << 52) + rng() % (1ULL << 52), (int)(rng() % 2040) - 1074});
    for (int k = 0; k < 10; ++k) halves.push_back({rng() % (1ULL << 52), -1075});
    int cases = 0, ties = 0;
    LogCapture log;
    for (const Half& h : halves) {
        const uint64_t M = 2 * h.m + 1;
        const double lower = ldexp((double)h.m, h.e + 1);
        const double upper = ldexp((double)(h.m + 1), h.e + 1); // 2^1024 is infinite
        const double even = h.m % 2 == 0 ? lower : upper;
        for (int i = 0; i < 9; i++) {
            const int j = kPowers[i];
            uint64_t five = 1;
            for (int k = 0; k < (j < 0 ? -j : j); k++) five *= 5;
            const int L = 16 + (int)(rng() % 180);
            // The text is digits times 2^P times 10^j.
            struct Text {
                std::string digits;
                double want;
            };
            std::vector<Text> texts;
            long long P;
            if (j > 0) {
                // digits * 5^j * 2^(P + j) near M * 16^L * 2^(P + j): P + j = e - 4L.
                P = h.e - 4LL * L - j;
                uint64_t r;
                std::string q = DivideHex(Hex(M) + std::string(L, '0'), five, &r);
                if (r == 0) {
                    texts.push_back({q, even});
                    texts.push_back({q + ".01", upper});
                    ties++;
                } else {
                    texts.push_back({q, lower});
                    std::string up = q; // one more in the last digit
                    size_t k = up.size() - 1;
                    for (; up[k] == 'f'; k--) up[k] = '0';
                    up[k] = up[k] == '9' ? 'a' : (char)(up[k] + 1);
                    texts.push_back({up, upper});
                }
            } else {
                // digits / 5^-j * 2^(P + j): digits = M * 5^-j * 16^L, P + j = e - 4L.
                P = h.e - 4LL * L - j;
                const std::string exact = Hex((unsigned __int128)M * five) + std::string(L, '0');
                std::string less = Hex((unsigned __int128)M * five - 1) + std::string(L, 'f');
                texts.push_back({exact, even});
                texts.push_back({exact.substr(0, exact.size() - 1) + "1", upper});
                texts.push_back({less, lower});
                ties++;
            }
            for (const Text& t : texts) {
                const std::string text = "0x" + t.digits + "p" + std::to_string(P) + kLetters[i];
                const bool finite = isfinite(t.want);
                ExpectEveryReader(log, text, finite ? 1 : 0, t.want);
                ExpectEveryReader(log, "-" + text, finite ? 1 : 0, -t.want);
                double ref = kUnchanged;
                EXPECT_EQ(valuereference::Read(text, &ref), finite ? 1 : 0) << text;
                if (finite) {
                    EXPECT_EQ(Bits(ref), Bits(t.want)) << text;
                }
                cases++;
            }
        }
    }
    EXPECT_GE(ties, 250);
    EXPECT_GE(cases, 1000);
}

// Generated texts with a scale letter, and many more by their kinds
// (decimals of every length and exponent, exact ties, hexadecimals of up to
// 200 digits, scraps), against the reference: the value and the result.
TEST(CmnGetValue, ScaledTextsAsTheReference)
{
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    static const char kLetters[] = "TGMkmunpf";
    std::mt19937_64 rng(1910);
    size_t differ = 0, count = 0;
    for (int k = 0; k < 200000; ++k) {
        std::string text;
        const int kind = (int)(rng() % 4);
        if (kind == 0) { // a decimal
            const int digits = 1 + (int)(rng() % (rng() % 8 == 0 ? 900 : 20));
            for (int i = 0; i < digits; i++) text += (char)('0' + rng() % 10);
            if (rng() % 2) text.insert(rng() % (text.size() + 1), ".");
            if (rng() % 2) text += "e" + std::to_string((int)(rng() % 700) - 350);
        } else if (kind == 1) { // a double's own decimal, cut short
            uint64_t bits = rng() & 0x7fefffffffffffffULL;
            double v;
            memcpy(&v, &bits, sizeof v);
            char buf[64];
            snprintf(buf, sizeof buf, "%.*e", (int)(rng() % 20), v);
            text = buf;
        } else if (kind == 2) { // a hexadecimal
            text = "0x";
            const int digits = 1 + (int)(rng() % (rng() % 4 == 0 ? 200 : 18));
            for (int i = 0; i < digits; i++) text += "0123456789abcdef"[rng() % 16];
            if (rng() % 2) text.insert(2 + rng() % (digits + 1), ".");
            if (rng() % 3) text += "p" + std::to_string((int)(rng() % 2300) - 1150);
        } else { // scraps of number syntax
            const int n = (int)(rng() % 10);
            for (int i = 0; i < n; i++) text += "0123456789.eExXpP+-inaf"[rng() % 23];
        }
        if (rng() % 3 == 0) text.insert(0, rng() % 2 ? "-" : "+");
        text += kLetters[rng() % 9];
        switch (rng() % 6) {
        case 0: text += "F"; break;
        case 1: text += "2"; break;
        case 2: text += " "; break;
        default: break;
        }
        double want = kUnchanged, got = kUnchanged;
        const int wantResult = valuereference::Read(text, &want);
        const int gotResult = CMN_Get_Value(text.c_str(), &got);
        count++;
        if ((gotResult != wantResult || Bits(got) != Bits(want)) && ++differ <= 10)
            ADD_FAILURE() << "\"" << text.substr(0, 120) << "\": reader " << gotResult << " " << got
                          << ", reference " << wantResult << " " << want;
    }
    EXPECT_EQ(differ, 0u) << "of " << count << " texts";
}

TEST(CmnGetValue, ValueOrNA)
{
    double v = 3;
    int na = -1;
    EXPECT_EQ(CMN_Get_ValueOrNA("na", &v, &na), 1);
    EXPECT_EQ(na, 1);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(CMN_Get_ValueOrNA("2k", &v, &na), 1);
    EXPECT_EQ(na, 0);
    EXPECT_EQ(v, 2000.0);
}

TEST(CmnGetColValue, StatesAndMessages)
{
    LogCapture log;
    PARSE_SetPosition(nullptr, 7);
    double v = 5;
    int state = -1;
    EXPECT_EQ(CMN_GetColValue("na", "Pullup", "I(typ)", &v, &state), 1);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(CMN_GetColValue(nullptr, "Pullup", "I(typ)", &v, &state), 1);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(CMN_GetColValue("1.5m", "Pullup", "I(typ)", &v, &state), 1);
    EXPECT_EQ(state, 1);
    EXPECT_DOUBLE_EQ(v, 1.5e-3);
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(CMN_GetColValue("bad", "Pullup", "I(typ)", &v, &state), 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(log.Take(), "E1909 (line    7) - Invalid I(typ) Value (\"bad\")\n");
    EXPECT_EQ(CMN_GetColValue("5m2", "Pullup", "I(typ)", &v, &state), 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(log.Take(),
              "W1910 (line    7) - Suspicious I(typ) Pullup Value (\"5m2\"); Numeric in Scale\n");
    // A value that is not finite has the message of any text that is no
    // number, and leaves the value as it was.
    v = 5;
    EXPECT_EQ(CMN_GetColValue("inf", "Pullup", "I(typ)", &v, &state), 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(log.Take(), "E1909 (line    7) - Invalid I(typ) Value (\"inf\")\n");
}

TEST(CmnStrTo, WholeTrailingAndNothing)
{
    double d = 0;
    EXPECT_EQ(CMN_StrToDbl("1.25", &d), 1);
    EXPECT_EQ(d, 1.25);
    EXPECT_EQ(CMN_StrToDbl("1.25x", &d), 2);
    EXPECT_EQ(CMN_StrToDbl("x", &d), 0);
    unsigned u = 77;
    EXPECT_EQ(CMN_StrToUI("-3", &u), 0);
    EXPECT_EQ(u, 77u);
    EXPECT_EQ(CMN_StrToUI("42", &u), 1);
    EXPECT_EQ(u, 42u);
    EXPECT_EQ(CMN_StrToUI("42pins", &u), 2);
    // Only a leading '-' leaves the output alone; a text without digits
    // still stores what strtoul read from it, 0.
    u = 77;
    EXPECT_EQ(CMN_StrToUI("pins", &u), 0);
    EXPECT_EQ(u, 0u);
    d = 5;
    EXPECT_EQ(CMN_StrToDbl("x", &d), 0);
    EXPECT_EQ(d, 0.0);
    // Not finite: nothing read, and the 0 that strtod leaves then.
    for (const char* text : {"nan", "-inf", "infinity", "1e999", "-1e999x"}) {
        d = 5;
        EXPECT_EQ(CMN_StrToDbl(text, &d), 0) << text;
        EXPECT_EQ(d, 0.0) << text;
    }
}

// A count must fit in 32 bits on every platform: past 2^32 - 1 (which
// strtoul reads on a 64-bit platform, and wraps when stored) or past what
// strtoul holds at all, it is no number.
TEST(CmnStrTo, CountsThatDoNotFit)
{
    const struct {
        const char* text;
        int result;
        unsigned value;
    } cases[] = {
        {"4294967295", 1, 4294967295u},      {"+4294967295", 1, 4294967295u},
        {" 4294967295", 1, 4294967295u},     {"00000000004294967295", 1, 4294967295u},
        {"4294967295pins", 2, 4294967295u},  {"4294967296", 0, 0},
        {"4294967299", 0, 0},                {"4294967296pins", 0, 0},
        {"18446744073709551615", 0, 0},      {"18446744073709551616", 0, 0},
        {"99999999999999999999", 0, 0},      {"0", 1, 0},
    };
    for (const auto& c : cases) {
        unsigned u = 77;
        EXPECT_EQ(CMN_StrToUI(c.text, &u), c.result) << c.text;
        EXPECT_EQ(u, c.value) << c.text;
    }
}

// The number reader gives strtod's double and end, bit for bit, on the
// forms of the tables (its short way) and on the others.
TEST(CmnStrTo, SameNumbersAsStrtod)
{
    std::vector<std::string> texts = {
        "0", "-0", "+0", "-0.0", "0.", ".5", "-.5", "+.5e1", ".", "-", "+", "e5", "1e", "1e+",
        "1e-", "1.5e3x", "3.3V", "1.0/1n", "2.0nH", "0.000123", "000123.4500", "123456789012345",
        "1234567890123456", "12345678901234567890", "0.1", "0.2", "0.3", "9007199254740993",
        "1e22", "1e23", "1e-22", "1e-23", "4.9e-324", "1.7976931348623157e308", "1e309",
        "2.2250738585072011e-308", "0x1p3", "0X1A", "-0x10", "inf", "-Infinity", "nan",
        " 5", "\t5", "1e0400", "1e-0400", "7e0000000000000000000001", "1.23456789012345e-5",
        "123456789012345e-22", "123456789012345e22", "0.000000000000000000000001",
        "5.", "5.e2", "-3.3000", "1,5"};
    // Table numbers as the usual formats print them.
    unsigned seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    char buf[64];
    for (int i = 0; i < 20000; i++) {
        double m = (double)(next() % 1000000007u) / (1 + next() % 100000u);
        int e = (int)(next() % 60) - 30;
        double v = ((next() & 1) ? -m : m) * pow(10.0, e);
        static const char* const formats[] = {"%.3f", "%.6e", "%.15g", "%.17g", "%.4g", "%13.6e", "%.10f"};
        snprintf(buf, sizeof buf, formats[i % 7], v);
        const char* t = buf;
        while (*t == ' ') t++;
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        char* wantEnd = nullptr;
        char* gotEnd = nullptr;
        double want = strtod(text.c_str(), &wantEnd);
        double got = CMN_StrtodC(text.c_str(), &gotEnd);
        EXPECT_EQ(memcmp(&want, &got, sizeof want), 0) << text << ": " << want << " " << got;
        EXPECT_EQ(gotEnd - text.c_str(), wantEnd - text.c_str()) << text;
    }
}

TEST(CmnGettok, SectionLine)
{
    LogCapture log;
    const char* text = "Len=0.5 L=8.35n C=3.34p R=0.1 /";
    const int kinds[] = {1, 4, 3, 2, 5, 6};
    const double values[] = {0.5, 8.35e-9, 3.34e-12, 0.1};
    char* next = nullptr;
    const char* p = text;
    for (int i = 0; i < 6; i++) {
        double v = -1;
        int k = CMN_gettok(p, &v, &next);
        ASSERT_EQ(k, kinds[i]) << "token " << i;
        if (i < 4) {
            EXPECT_NEAR(v, values[i], values[i] * 1e-12);
        }
        p = next;
    }
    EXPECT_EQ(*p, '\0');
    EXPECT_EQ(log.Take(), "");
}

struct TokCase {
    const char* text;
    int kind;
    const char* message;  // numbered, without the line part
    const char* rest;     // text left at next
};

TEST(CmnGettok, Errors)
{
    const TokCase cases[] = {
        {"X=1", 0, "E1919 (line    3) - Unexpected token 'X' found in R/L/C section\n", "=1"},
        {"R 1 / C=1", 0, "E1921 (line    3) - Error parsing R/L/C section. Missing '='\n", " C=1"},
        {"R=", 6, "E1920 (line    3) - Premature end of R/L/C section\n", ""},
        {"R  ", 6, "E1920 (line    3) - Premature end of R/L/C section\n", ""},
        {"= 3", 0, "E1918 (line    3) - Unexpected '=' found\n", "3"},
        {"R=/", 2, "E1923 (line    3) - Numerical value expected\n", "/"},
        {"R=abc L=1", 2, "E1922 (line    3) - Illegal number found 'abc'\n", "L=1"},
        {"len=1", 0, "E1919 (line    3) - Unexpected token 'len' found in R/L/C section\n", "=1"},
        {"  \t", 6, "", ""},
    };
    LogCapture log;
    PARSE_SetPosition(nullptr, 3);
    for (const TokCase& c : cases) {
        double v = 9;
        char* next = nullptr;
        EXPECT_EQ(CMN_gettok(c.text, &v, &next), c.kind) << c.text;
        EXPECT_EQ(log.Take(), c.message) << c.text;
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next, c.rest) << c.text;
    }
}

// Files are made in a fresh directory that the test works in, so that the
// case conversions of the open only ever touch names that the test chose.
class CmnFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/cmnfiles_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(getcwd(old_, sizeof old_), old_);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        mkdir("d", 0755);
        // A bare name is looked for in the directory of the file opened
        // before it: no test starts in another test's directory.
        gsFilePath_ibs[0] = '\0';
    }
    void TearDown() override
    {
        (void)!chdir(old_);
        (void)system(("rm -rf '" + dir_ + "'").c_str());
    }
    static void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::string dir_;
    char old_[4096];
};

struct OpenCase {
    const char* path;
    int type;
    int result;
    const char* fileName;  // expected name when opened
    const char* message;
};

TEST_F(CmnFiles, OpenFileExtensionsDirectoriesAndCase)
{
    Write("d/part.ibs", "x\n");
    Write("d/a.ibs", "x\n");
    Write("d/beside.pkg", "x\n");
    Write("UPPER.IBS", "x\n");
    Write("d/board.ebd", "x\n");
    Write("d/m.ami", "x\n");
    const OpenCase cases[] = {
        {"d/part", FILE_IBS, 1, "part.ibs", ""},
        {"d/part.IBS", FILE_IBS, 1, "part.IBS", ""},
        {"d/part.txt", FILE_IBS, 0, nullptr, "E1900 - File Name Requires '.ibs' Extension.\n"},
        {"d/part.ibs", FILE_PKG, 0, nullptr, "E1903 - File Name Requires '.pkg' Extension.\n"},
        {"d/part.ibs", FILE_EBD, 0, nullptr, "E1902 - File Name Requires '.ebd' Extension.\n"},
        {"d/part.ibs", FILE_AMI, 0, nullptr, "E1924 - File Name Requires '.ami' Extension.\n"},
        {"d/board", FILE_EBD, 1, "board.ebd", ""},
        {"d/m", FILE_AMI, 1, "m.ami", ""},
        // A bare name is looked for beside the file opened before it.
        {"d/a.ibs", FILE_IBS, 1, "a.ibs", ""},
        {"beside.pkg", FILE_PKG, 1, "beside.pkg", ""},
        {"d/nothere.ibs", FILE_IBS, 0, nullptr, "E1905 - Unable To Open File 'd/nothere.ibs'\n"},
        // Exact, then lower case, then upper case.
        {"./upper.ibs", FILE_IBS, 1, "upper.ibs", ""},
    };
    LogCapture log;
    for (const OpenCase& c : cases) {
        FILE* fp = nullptr;
        char name[1025] = "";
        EXPECT_EQ(CMN_OpenFile(c.path, c.type, &fp, name), c.result) << c.path;
        EXPECT_EQ(log.Take(), c.message) << c.path;
        if (c.result) {
            ASSERT_NE(fp, nullptr) << c.path;
            EXPECT_STREQ(name, c.fileName) << c.path;
            fclose(fp);
        } else {
            EXPECT_EQ(fp, nullptr) << c.path;
        }
    }
    char dir[1025];
    EXPECT_STREQ(CMN_GetIbsPath(dir), "./");
    char base[] = "a/b/c.ibs";
    EXPECT_STREQ(CMN_getBasename(base), "c.ibs");
}

TEST_F(CmnFiles, OverlongPathsAreReported)
{
    LogCapture log;
    std::string deep(1030, 'q');
    for (int type : {FILE_IBS, FILE_PKG, FILE_EBD, FILE_AMI}) {
        std::string path = deep + "/x";
        FILE* fp = nullptr;
        char name[1025];
        EXPECT_EQ(CMN_OpenFile(path.c_str(), type, &fp, name), 0);
        EXPECT_EQ(fp, nullptr);
        EXPECT_EQ(log.Take(), "E1904 - Unable to assemble filename.\n") << type;
    }
    // A name that leaves no room for its extension.
    std::string longName(1022, 'n');
    FILE* fp = nullptr;
    char name[1025];
    EXPECT_EQ(CMN_OpenFile(longName.c_str(), FILE_IBS, &fp, name), 0);
    EXPECT_EQ(log.Take(), "E1901 - Unable to append filename extension.\n");
}

// A FIFO that this test holds open at both ends, so that an open for reading
// that waits for a writer returns at once instead of hanging the test.
class HeldFifo {
public:
    explicit HeldFifo(const char* path)
    {
        if (mkfifo(path, 0644) == 0) fd_ = open(path, O_RDWR | O_NONBLOCK);
    }
    ~HeldFifo()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool Made() const { return fd_ >= 0; }
    // Writes into the FIFO, and takes back what it holds.
    ssize_t Put(const std::string& text) { return write(fd_, text.data(), text.size()); }
    std::string Take()
    {
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) text.append(buf, (size_t)n);
        return text;
    }

private:
    int fd_ = -1;
};

// The status flags of this process's open descriptor of path, found among
// its descriptors by the file they lead to; -1 when none does.
int OpenFlagsOf(const char* path)
{
    struct stat want;
    if (stat(path, &want) != 0) return -1;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    int flags = -1;
    for (dirent* e; flags == -1 && (e = readdir(fds)) != nullptr;) {
        int fd = atoi(e->d_name);
        struct stat st;
        if (e->d_name[0] == '.' || fd == dirfd(fds) || fstat(fd, &st) != 0) continue;
        if (st.st_dev == want.st_dev && st.st_ino == want.st_ino) flags = fcntl(fd, F_GETFL);
    }
    closedir(fds);
    return flags;
}

TEST_F(CmnFiles, FopenRegularOpensOnlyRegularFiles)
{
    Write("d/r.txt", "abc");
    Write("d/e.txt", "");
    ASSERT_EQ(symlink("r.txt", "d/to_regular"), 0);
    ASSERT_EQ(symlink("nothing", "d/dangling"), 0);
    ASSERT_EQ(symlink(".", "d/to_folder"), 0);
    ASSERT_EQ(symlink("/dev/zero", "d/to_zero"), 0);
    HeldFifo fifo("d/fifo");
    ASSERT_TRUE(fifo.Made());
    ASSERT_EQ(symlink("fifo", "d/to_fifo"), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, "d/socket");
    ASSERT_EQ(bind(sock, (const sockaddr*)&addr, sizeof addr), 0);
    const struct {
        const char* path;
        const char* text;  // what a read gives; null: not opened
    } cases[] = {
        {"d/r.txt", "abc"},    {"d/e.txt", ""},          {"d/to_regular", "abc"},
        {"d/missing", nullptr}, {"d/dangling", nullptr}, {"d", nullptr},
        {"d/to_folder", nullptr}, {"d/fifo", nullptr},   {"d/to_fifo", nullptr},
        {"d/to_zero", nullptr}, {"/dev/null", nullptr},  {"d/socket", nullptr},
        // Regular and of size 0, but a read of it goes on for many GB.
        {"/proc/self/pagemap", ""},
    };
    for (const auto& c : cases) {
        FILE* fp = CMN_fopenRegular(c.path);
        if (c.text == nullptr) {
            EXPECT_EQ(fp, nullptr) << c.path;
            if (fp != nullptr) fclose(fp);
            continue;
        }
        ASSERT_NE(fp, nullptr) << c.path;
        char buf[8] = "";
        size_t n = fread(buf, 1, sizeof buf - 1, fp);
        EXPECT_EQ(std::string(buf, n), c.text) << c.path;
        // A blocking read again, as any other open file gives.
        int flags = OpenFlagsOf(c.path);
        EXPECT_NE(flags, -1) << c.path;
        EXPECT_EQ(flags & O_NONBLOCK, 0) << c.path;
        fclose(fp);
    }
    close(sock);
}

// A file is read no further than the size it had when it was opened, so a
// file that another process writes on without end still ends; a seek back
// to its start reads the same bytes again.
TEST_F(CmnFiles, FopenRegularReadsTheSizeAtOpen)
{
    Write("d/grows.txt", "abc\n");
    FILE* fp = CMN_fopenRegular("d/grows.txt");
    ASSERT_NE(fp, nullptr);
    std::ofstream("d/grows.txt", std::ios::binary | std::ios::app) << "more\n";
    char buf[64] = "";
    EXPECT_EQ(std::string(buf, fread(buf, 1, sizeof buf, fp)), "abc\n");
    EXPECT_NE(feof(fp), 0);
    ASSERT_EQ(fseek(fp, 0, SEEK_SET), 0);
    EXPECT_EQ(CMN_GetLine(buf, sizeof buf, fp), buf);
    EXPECT_STREQ(buf, "abc\n");
    EXPECT_EQ(CMN_GetLine(buf, sizeof buf, fp), nullptr);
    fclose(fp);
    // Opened again, the file has its new size.
    fp = CMN_fopenRegular("d/grows.txt");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(std::string(buf, fread(buf, 1, sizeof buf, fp)), "abc\nmore\n");
    fclose(fp);
}

// While asked, every case variant that CMN_OpenFile tries must be a regular
// file; a file opened otherwise (the one named on a command line) is opened
// as before.
TEST_F(CmnFiles, OpenFileTakesOnlyRegularFilesWhileAsked)
{
    // d/Q.ibs is missing, its lower-case form a device, its upper-case form
    // a FIFO; d/R.ibs has a regular lower-case form.
    ASSERT_EQ(symlink("/dev/zero", "d/q.ibs"), 0);
    ASSERT_EQ(mkdir("D", 0755), 0);
    HeldFifo fifo("D/Q.IBS");
    ASSERT_TRUE(fifo.Made());
    Write("d/r.ibs", "x\n");
    LogCapture log;
    FILE* fp = nullptr;
    char name[1025] = "";
    char dir[1025];

    EXPECT_EQ(CMN_RegularFilesOnly(1), 0);
    EXPECT_EQ(CMN_OpenFile("d/Q.ibs", FILE_IBS, &fp, name), 0);
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(log.Take(), "E1905 - Unable To Open File 'd/Q.ibs'\n");
    EXPECT_STREQ(CMN_GetIbsPath(dir), "d/");
    EXPECT_EQ(CMN_OpenFile("d/R.ibs", FILE_IBS, &fp, name), 1);
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    EXPECT_EQ(log.Take(), "");

    EXPECT_EQ(CMN_RegularFilesOnly(0), 1);
    fp = nullptr;
    EXPECT_EQ(CMN_OpenFile("d/Q.ibs", FILE_IBS, &fp, name), 1);
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    EXPECT_EQ(log.Take(), "");
}

TEST(CmnPaths, JoinDirTakesAbsoluteNamesAsTheyStand)
{
    const struct {
        const char* dir;
        const char* name;
        size_t size;
        int result;
        const char* joined;
    } cases[] = {
        {"dir/", "p.ami", 64, 1, "dir/p.ami"},
        {"dir", "p.ami", 64, 1, "dir/p.ami"},
        {"", "p.ami", 64, 1, "p.ami"},
        {"dir/", "sub/p.ami", 64, 1, "dir/sub/p.ami"},
        {"dir/", "/abs/p.ami", 64, 1, "/abs/p.ami"},
        {"/top/dir/", "/abs/p.ami", 64, 1, "/abs/p.ami"},
        {"", "/abs/p.ami", 64, 1, "/abs/p.ami"},
        // Only the absolute name need fit.
        {"a/very/long/folder/", "/abs/p.ami", 11, 1, "/abs/p.ami"},
        {"dir/", "/abs/p.ami", 10, 0, ""},
        // A drive letter is a name's own only on Windows.
        {"dir/", "C:p.ami", 64, 1, "dir/C:p.ami"},
    };
    for (const auto& c : cases) {
        char out[64] = "junk";
        EXPECT_EQ(CMN_JoinDir(c.dir, c.name, out, c.size), c.result) << c.dir << " " << c.name;
        EXPECT_STREQ(out, c.joined) << c.dir << " " << c.name;
    }
    EXPECT_EQ(CMN_IsAbsolutePath("/abs"), 1);
    EXPECT_EQ(CMN_IsAbsolutePath("rel/p"), 0);
    EXPECT_EQ(CMN_IsAbsolutePath(""), 0);
    EXPECT_EQ(CMN_IsAbsolutePath("C:\\abs"), 0);
}

struct LineCase {
    const char* what;
    std::string bytes;
    unsigned size;
    std::vector<std::string> lines;  // successive results until end of file
    std::string messages;
};

TEST_F(CmnFiles, GetLineCharacterRules)
{
    const LineCase cases[] = {
        {"overlong line", "abcdefghijklmnopqrst\nnext\n", 10, {"abcdefghi", "next\n"}, ""},
        {"tab kept", "a\tb\n", 100, {"a\tb\n"}, ""},
        {"control character", "a\x01" "b\n", 100, {"a b\n"},
         "E1917 (line    2) -\n    Found illegal control character (code 1).  Converting to space.\n"},
        {"NUL", std::string("a\0b\n", 4), 100, {"a b\n"},
         "E1917 (line    2) - Found illegal NUL character (code 0).  Converting to space.\n"},
        {"byte above 127", "\xff\n", 100, {" \n"},
         "E1917 (line    2) -\n    Found illegal non-7-bit ASCII character (code ff).  Converting to space.\n"},
        {"CR LF", "ab\r\ncd\r\n", 100, {"ab\n", "cd\n"}, ""},
        {"lone CR", "a\rb\n", 100, {"a b\n"},
         "E1917 (line    2) -\n    Found illegal control character (code d).  Converting to space.\n"},
        {"no final line end", "ab\ncd", 100, {"ab\n", "cd"}, ""},
        {"end-of-file mark", "ab\n\x1a", 100, {"ab\n", ""}, ""},
        {"end-of-file mark after text", "ab\x1a", 100, {"ab"}, ""},
        {"mark inside a line", "a\x1a" "b", 100, {"a b"},
         "E1917 (line    2) -\n    Found illegal control character (code 1a).  Converting to space.\n"},
        {"empty file", "", 100, {}, ""},
        {"no room for the blank", "abc\x01\n", 3, {"ab"},
         "E1917 (line    2) - Found illegal control character (code 1).\n"},
        {"LF without room", "ab\n", 3, {"ab"}, ""},
    };
    LogCapture log;
    PARSE_SetPosition(nullptr, 2);
    for (const LineCase& c : cases) {
        Write("lines.txt", c.bytes);
        FILE* fp = fopen("lines.txt", "rb");
        ASSERT_NE(fp, nullptr);
        std::vector<char> buf(c.size);
        for (const std::string& want : c.lines) {
            ASSERT_EQ(CMN_GetLine(buf.data(), c.size, fp), buf.data()) << c.what;
            EXPECT_EQ(std::string(buf.data()), want) << c.what;
        }
        EXPECT_EQ(CMN_GetLine(buf.data(), c.size, fp), nullptr) << c.what;
        EXPECT_EQ(log.Take(), c.messages) << c.what;
        fclose(fp);
    }
}

TEST_F(CmnFiles, GetLineArgumentsAndAnyCharacter)
{
    Write("x.txt", std::string("a\0\x01\n", 4));
    FILE* fp = fopen("x.txt", "rb");
    char buf[8];
    EXPECT_EQ(CMN_GetLine(buf, 0, fp), nullptr);
    EXPECT_EQ(CMN_GetLine(nullptr, 8, fp), nullptr);
    EXPECT_EQ(CMN_GetLine(buf, 8, nullptr), nullptr);
    EXPECT_EQ(CMN_GetLine(buf, 1, fp), buf);
    EXPECT_STREQ(buf, "");
    LogCapture log;
    EXPECT_EQ(CMN_AllowAnyCharacter(5), 1);
    ASSERT_EQ(CMN_GetLine(buf, 8, fp), buf);
    EXPECT_EQ(std::string(buf, 4), std::string("a\0\x01\n", 4));
    EXPECT_EQ(CMN_AllowAnyCharacter(0), 0);
    EXPECT_EQ(log.Take(), "");
    fclose(fp);
}

TEST_F(CmnFiles, GetInfiniteLineKeepsWholeLines)
{
    std::string big(200000, 'w');
    Write("inf.txt", big + "\r\n" + "x\x02y" + "\nlast");
    FILE* fp = fopen("inf.txt", "rb");
    LogCapture log;
    PARSE_SetPosition(nullptr, 1);
    unsigned len = 0;
    char* line = CMN_GetInfiniteLine(&len, fp);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(line), big + "\n");
    EXPECT_EQ(len, big.size() + 2);
    free(line);
    line = CMN_GetInfiniteLine(&len, fp);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "x y\n");
    free(line);
    line = CMN_GetInfiniteLine(&len, fp);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "last");
    EXPECT_EQ(len, 5u);
    free(line);
    EXPECT_EQ(CMN_GetInfiniteLine(&len, fp), nullptr);
    EXPECT_EQ(CMN_GetInfiniteLine(&len, nullptr), nullptr);
    EXPECT_EQ(log.Take(),
              "E1917 (line    1) -\n    Found illegal control character (code 2).  Converting to space.\n");
    fclose(fp);
}

// A stream whose reads give the bytes of a text up to failAt, then fail
// with error, as a disk that fails part way through a file.
struct FailingText {
    std::string bytes;
    size_t failAt;
    int error;
    size_t pos;
};

ssize_t FailingRead(void* cookie, char* buf, size_t size)
{
    FailingText* t = (FailingText*)cookie;
    if (t->pos >= t->failAt) {
        errno = t->error;
        return -1;
    }
    size_t n = std::min(size, std::min(t->failAt, t->bytes.size()) - t->pos);
    memcpy(buf, t->bytes.data() + t->pos, n);
    t->pos += n;
    return (ssize_t)n;
}

FILE* OpenFailing(FailingText* t)
{
    cookie_io_functions_t io = {FailingRead, nullptr, nullptr, nullptr};
    return fopencookie(t, "r", io);
}

struct CutCase {
    const char* what;
    std::string bytes;
    size_t failAt;
    int error;
    std::vector<std::string> lines;  // the whole lines before the failure
};

// A read that fails ends the text there: the line it cut is not given as a
// line of the file (nor its last character judged), and the failure's errno
// is kept for the reader to stop with.
TEST_F(CmnFiles, LineReadersDropTheLineAFailedReadCut)
{
    const CutCase cases[] = {
        {"inside a line", "ab\ncd\n", 4, EIO, {"ab\n"}},
        {"at a line's start", "ab\ncd\n", 3, EIO, {"ab\n"}},
        {"at the first byte", "ab\n", 0, ENOMEM, {}},
        {"between CR and LF", "ab\r\ncd\n", 3, EIO, {}},
        {"inside a line without its end", "ab\ncd", 5, EIO, {"ab\n"}},
    };
    LogCapture log;
    PARSE_SetPosition(nullptr, 2);
    for (const CutCase& c : cases) {
        for (int infinite = 0; infinite < 2; infinite++) {
            FailingText t{c.bytes, c.failAt, c.error, 0};
            FILE* fp = OpenFailing(&t);
            ASSERT_NE(fp, nullptr);
            char buf[100];
            for (const std::string& want : c.lines) {
                std::string got;
                if (infinite) {
                    unsigned len = 0;
                    char* line = CMN_GetInfiniteLine(&len, fp);
                    ASSERT_NE(line, nullptr) << c.what;
                    got = line;
                    free(line);
                } else {
                    ASSERT_EQ(CMN_GetLine(buf, sizeof buf, fp), buf) << c.what;
                    got = buf;
                }
                EXPECT_EQ(got, want) << c.what;
            }
            EXPECT_EQ(CMN_ReadError(fp), 0) << c.what;
            if (infinite) {
                unsigned len = 0;
                EXPECT_EQ(CMN_GetInfiniteLine(&len, fp), nullptr) << c.what;
            } else {
                EXPECT_EQ(CMN_GetLine(buf, sizeof buf, fp), nullptr) << c.what;
            }
            EXPECT_EQ(CMN_ReadError(fp), c.error) << c.what;
            EXPECT_EQ(log.Take(), "") << c.what;
            fclose(fp);
        }
    }
}

struct VerCase {
    std::string bytes;
    int version;
    unsigned long lines;
};

TEST_F(CmnFiles, IbisVersionProbe)
{
    const VerCase cases[] = {
        {"| c\n[IBIS Ver] 4.2\n[File Name] v.ibs\n", 4, 2},
        {"[Component] x\n[IBIS Ver] 4.2\n", 0, 1},
        {"   [ibis_ver]   5.0\n", 5, 1},
        {"[IBIS Ver] 7.1\n", 0, 1},
        {"[IBIS Ver]1.1\n", 1, 1},
        {"[IBIS Ver]\n", 0, 1},
        {"no bracket line\nat all\n", 0, 2},
        {"|\x01 before\n[IBIS Ver] 3.2\n", 3, 2},
    };
    LogCapture log;
    for (const VerCase& c : cases) {
        Write("v.ibs", c.bytes);
        unsigned long n = 10;
        EXPECT_EQ(CMN_getIbisVer("v.ibs", &n, FILE_IBS), c.version) << c.bytes;
        EXPECT_EQ(n, 10 + c.lines) << c.bytes;
    }
    // The probe leaves character messages to the read that follows.
    EXPECT_EQ(log.Take(), "");
    unsigned long n = 0;
    EXPECT_EQ(CMN_getIbisVer("absent.ibs", &n, FILE_IBS), 0);
    EXPECT_EQ(log.Take(), "E1905 - Unable To Open File 'absent.ibs'\n");
}

// The reader opens a file only when it is a regular file once links are
// followed, whoever names it: a FIFO that holds a whole file and has a
// writer, a link to a device and a folder read as a missing file, and
// nothing is taken from the FIFO.  A read that waits or never ends is
// stopped by the alarm, which ends the test program.
TEST_F(CmnFiles, ParseOpensOnlyRegularFiles)
{
    const std::string text = "[IBIS Ver] 5.0\n[File Name] f.ibs\n[File Rev] 1\n[End]\n";
    HeldFifo ibs("d/f.ibs"), ami("d/f.ami");
    ASSERT_TRUE(ibs.Made() && ami.Made());
    ASSERT_EQ(ibs.Put(text), (ssize_t)text.size());
    ASSERT_EQ(ami.Put("(f)\n"), 4);
    ASSERT_EQ(symlink("/dev/zero", "d/zero.ibs"), 0);
    ASSERT_EQ(mkdir("d/dir.ibs", 0755), 0);
    ASSERT_EQ(mkdir("d/dir.ami", 0755), 0);
    const struct {
        const char* path;
        int type;
    } cases[] = {{"d/f.ibs", FILE_IBS}, {"d/f.ami", FILE_AMI}, {"d/zero.ibs", FILE_IBS},
                 {"d/dir.ibs", FILE_IBS}, {"d/dir.ami", FILE_AMI}, {"d/absent.ibs", FILE_IBS}};
    LogCapture log;
    PARSE_SuppressBanners(1);
    alarm(60);
    for (const auto& c : cases) {
        std::string expected = std::string("E1905 - Unable To Open File '") + c.path + "'\n";
        if (c.type != FILE_AMI)
            expected += std::string("E0900 - Could not determine Version for file ") + c.path + "\n";
        EXPECT_EQ(PARSE(c.path, c.type), 0) << c.path;
        EXPECT_EQ(log.Take(), expected) << c.path;
    }
    alarm(0);
    PARSE_SuppressBanners(0);
    EXPECT_EQ(ibs.Take(), text);
    EXPECT_EQ(ami.Take(), "(f)\n");
}

}  // namespace
