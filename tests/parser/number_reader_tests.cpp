// The locale-free number reader, blanks and value typing, against the C
// library in the C locale (the process's locale at start, which the tests
// check): the same double to the bit and the same end for every text, in a
// table of hard cases and in generated ones; then the same again in a thread
// whose locale writes numbers with a decimal comma.
#include "../support/comma_locale.h"
#include "../support/hex_reference.h"
#include "../support/number_texts.h"
#include "AmiParamParser.h"
#include "ami.h"
#include "cmn.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string Shown(const std::string& text)
{
    std::string out;
    for (unsigned char c : text.substr(0, 120)) {
        if (c >= 32 && c <= 126) {
            out += static_cast<char>(c);
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02x", c);
        out += code;
    }
    return text.size() > 120 ? out + "... (" + std::to_string(text.size()) + " characters)" : out;
}

// What strtod gives for the text where it runs now: the double's bits and
// the characters it read.
struct Read {
    uint64_t bits;
    long used;
};

Read ByStrtod(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return {Bits(v), static_cast<long>(end - text.c_str())};
}

Read ByReader(const std::string& text)
{
    char* end = nullptr;
    const double v = CMN_StrtodC(text.c_str(), &end);
    return {Bits(v), static_cast<long>(end - text.c_str())};
}

void ExpectAsStrtod(const std::vector<std::string>& texts)
{
    size_t differ = 0;
    for (const std::string& text : texts) {
        const Read want = ByStrtod(text), got = ByReader(text);
        if (want.bits == got.bits && want.used == got.used)
            continue;
        if (++differ <= 10)
            ADD_FAILURE() << "\"" << Shown(text) << "\": strtod " << std::hex << want.bits << std::dec << " reading "
                          << want.used << ", reader " << std::hex << got.bits << std::dec << " reading " << got.used;
    }
    EXPECT_EQ(differ, 0u) << "of " << texts.size() << " texts";
}

TEST(CmnStrtodC, HardCasesReadAsStrtodInTheCLocale)
{
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    ExpectAsStrtod(numbertexts::HardCases());
    // A few by hand, where strtod itself is the thing in doubt: 2^-1074, the
    // largest double, a tie to even at 2^53 + 1, a payload.
    EXPECT_EQ(ByReader("4.9406564584124654e-324").bits, 1u);
    EXPECT_EQ(ByReader("1.7976931348623157e308").bits, 0x7fefffffffffffffu);
    EXPECT_EQ(ByReader("9007199254740993").bits, Bits(9007199254740992.0));
    EXPECT_EQ(ByReader("-nan(0x12)").bits, 0xfff8000000000012u);
    EXPECT_EQ(ByReader("1e400").bits, Bits(HUGE_VAL));
    EXPECT_EQ(ByReader("-1e-400").bits, Bits(-0.0));
    EXPECT_EQ(ByReader("0x").used, 1);
    EXPECT_EQ(ByReader("1e+").used, 1);
    EXPECT_EQ(ByReader("  -").used, 0);
}

TEST(CmnStrtodC, GeneratedTextsReadAsStrtodInTheCLocale)
{
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    ExpectAsStrtod(numbertexts::Generated(300000, 20240501));
}

// Decimal digits of an unsigned integer, most significant first, times a
// small factor: enough to write a binary fraction out exactly.
std::string TimesSmall(const std::string& digits, unsigned factor)
{
    std::string out(digits.size(), '0');
    unsigned carry = 0;
    for (size_t k = digits.size(); k-- > 0;) {
        const unsigned t = static_cast<unsigned>(digits[k] - '0') * factor + carry;
        out[k] = static_cast<char>('0' + t % 10);
        carry = t / 10;
    }
    for (; carry != 0; carry /= 10)
        out.insert(out.begin(), static_cast<char>('0' + carry % 10));
    return out;
}

// The point half way between m * 2^e and (m + 1) * 2^e, exactly: its digits
// and the power of ten they are scaled by.
struct Decimal {
    std::string digits;
    int scale;
};

Decimal Midpoint(uint64_t m, int e)
{
    Decimal d{std::to_string(2 * m + 1), 0};
    for (int k = e - 1; k > 0; --k)
        d.digits = TimesSmall(d.digits, 2);
    for (int k = e - 1; k < 0; ++k) { // 2^-1 = 5 * 10^-1
        d.digits = TimesSmall(d.digits, 5);
        --d.scale;
    }
    return d;
}

// The digits less one in the last place (they are not all zero).
std::string LessOne(std::string digits)
{
    size_t k = digits.size() - 1;
    for (; digits[k] == '0'; --k)
        digits[k] = '9';
    --digits[k];
    return digits;
}

// A tie between two adjacent doubles, nudged by a digit past the 800th
// significant one: up (zeros, then a 1) must give the upper double, down
// (less one in the tie's last digit, then nines) the lower one, whichever of
// the two is even.  The binades run from the subnormals to the largest
// doubles; those from 2^55 to 2^75 have ties of at most 15 significant
// digits scaled by a power of ten within 22, which a short product of doubles
// would read as the bare tie.
TEST(CmnStrtodC, TiesBrokenPastTheKeptDigits)
{
    struct Pair {
        uint64_t m; // the lower double is m * 2^e, the upper (m + 1) * 2^e
        int e;
    };
    std::vector<Pair> pairs = {
        {7123823475346012u, 3},            // 56990587802768100 + tiny
        {0, -1074},                        // half the least subnormal
        {1, -1074},                        // subnormals
        {0x000fffffffffffffu, -1074},      // the largest subnormal and 2^-1022
        {0x0010000000000000u, -1074},      // the least normal
        {0x0010000000000000u, -52},        // 1 and the next
        {0x001fffffffffffffu, 971},        // the largest double and the one past it
        {0x001ffffffffffffeu, 971},
        {0x0018000000000000u, 0},          // integers near 2^53
        {0x0018000000000001u, -60},
    };
    // Ties written in at most 15 digits: 2m + 1 = j * 5^s, the tie j * 2^(e-1-s)
    // * 10^s, with s = e - 1.
    std::mt19937_64 rng(4711);
    uint64_t five = 25;
    for (int s = 2; s <= 22; ++s, five *= 5) {
        const uint64_t lo = ((1ULL << 53) + five - 1) / five, hi = ((1ULL << 54) - 1) / five;
        for (int k = 0; k < 2; ++k) {
            uint64_t j = lo + rng() % (hi - lo + 1);
            if (j % 2 == 0)
                j = j + 1 <= hi ? j + 1 : j - 1;
            pairs.push_back({(j * five - 1) / 2, s + 1});
        }
    }
    for (int k = 0; k < 40; ++k) // and anywhere
        pairs.push_back({(1ULL << 52) + rng() % (1ULL << 52), static_cast<int>(rng() % 2045) - 1074});

    size_t shortTies = 0;
    for (const Pair& p : pairs) {
        const double lower = std::ldexp(static_cast<double>(p.m), p.e);
        const double upper = std::ldexp(static_cast<double>(p.m + 1), p.e); // 2^1024 is infinite
        const Decimal tie = Midpoint(p.m, p.e);
        std::string trimmed = tie.digits;
        while (trimmed.back() == '0')
            trimmed.pop_back();
        const long scale = tie.scale + static_cast<long>(tie.digits.size() - trimmed.size());
        shortTies += trimmed.size() <= 15 && scale >= -22 && scale <= 22;
        const std::string exponent = "e" + std::to_string(tie.scale);
        const std::string up = tie.digits + "." + std::string(820, '0') + "1" + exponent;
        const std::string down = LessOne(tie.digits) + "." + std::string(820, '9') + exponent;
        const struct {
            std::string text;
            double want;
        } cases[] = {{up, upper}, {down, lower}, {"-" + up, -upper}, {"-" + down, -lower}};
        for (const auto& c : cases) {
            const Read got = ByReader(c.text);
            EXPECT_EQ(got.bits, Bits(c.want)) << std::hex << p.m << " * 2^" << std::dec << p.e << ": \""
                                              << Shown(c.text) << "\"";
            EXPECT_EQ(got.used, static_cast<long>(c.text.size())) << Shown(c.text);
        }
    }
    EXPECT_GE(shortTies, 40u);

    const std::string issue = "56990587802768100." + std::string(800, '0') + "1";
    EXPECT_EQ(ByReader(issue).bits, Bits(0x1.94f1467b0ca5dp+55));
}

// Hexadecimal subnormals that a C library misrounds, worked out by hand:
// 0x42b15090336ce6 * 2^-1077 is 0x8562a12066d9c.c * 2^-1074, and
// 0x3b206459c23dab * 2^-1076 is 0xec81916708f6a.c * 2^-1074; both are more
// than half way to the next subnormal up.  The exact reference the fuzz
// target compares with gives the same, and so do a few plainer cases.
TEST(CmnStrtodC, HexadecimalSubnormalsRoundUp)
{
    const struct {
        const char* text;
        uint64_t bits;
    } cases[] = {
        {"0x42b15090336ce6p-1077", 0x0008562a12066d9du},
        {"0x3b206459.c23dabp-1052", 0x000ec81916708f6bu},
        {"-0x42b15090336ce6p-1077", 0x8008562a12066d9du},
        {"0x42b15090336ce4p-1077", 0x0008562a12066d9cu}, // .8: a tie, to the even one
        {"0x42b15090336cecp-1077", 0x0008562a12066d9eu}, // .8 above an odd one: up
        {"0x1p-1075", 0},                                // half the least subnormal: to 0
        {"0x1.0000000000001p-1075", 1},
        {"0x1.fffffffffffff8p1023", 0x7ff0000000000000u},
        {"0x1.8p1", 0x4008000000000000u},
        {"0x.1p4", 0x3ff0000000000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ByReader(c.text).bits, c.bits) << c.text;
        EXPECT_EQ(ByReader(c.text).used, static_cast<long>(std::strlen(c.text))) << c.text;
        bool negative = false;
        const std::string text = c.text;
        const size_t start = hexreference::HexStart(text, &negative);
        ASSERT_NE(start, std::string::npos) << c.text;
        EXPECT_EQ(Bits(hexreference::HexValue(text, start, negative)), c.bits) << c.text;
    }
}

// Every hexadecimal text of the hard and generated cases, and many more
// near and below the least normal, against the exact reference.
TEST(CmnStrtodC, HexadecimalTextsAsTheExactReference)
{
    std::vector<std::string> texts = numbertexts::HardCases();
    const std::vector<std::string> more = numbertexts::Generated(300000, 99);
    texts.insert(texts.end(), more.begin(), more.end());
    std::mt19937_64 rng(1077);
    for (int k = 0; k < 100000; ++k) {
        char text[64];
        const uint64_t m = rng() >> (rng() % 64);
        std::snprintf(text, sizeof text, "0x%llx%sp%d", static_cast<unsigned long long>(m),
                      rng() % 2 ? "" : ".8", -1000 - static_cast<int>(rng() % 140));
        texts.push_back(text);
    }
    size_t hex = 0, differ = 0;
    for (const std::string& text : texts) {
        bool negative = false;
        const size_t start = hexreference::HexStart(text, &negative);
        if (start == std::string::npos)
            continue;
        ++hex;
        const uint64_t want = Bits(hexreference::HexValue(text, start, negative));
        if (ByReader(text).bits != want && ++differ <= 10)
            ADD_FAILURE() << "\"" << Shown(text) << "\": want " << std::hex << want;
    }
    EXPECT_EQ(differ, 0u) << "of " << hex << " hexadecimal texts";
    EXPECT_GT(hex, 120000u);
}

TEST(CmnStrtodC, EndMayBeNull)
{
    EXPECT_EQ(CMN_StrtodC("2.5e1x", nullptr), 25.0);
}

// The C library's blanks in the C locale, and only those, whatever the
// locale: never a byte above 127.
TEST(CmnBlanks, TheCLocaleBlanks)
{
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(CMN_IsWhitespace(c) != 0, std::isspace(c) != 0) << c;
    EXPECT_EQ(CMN_IsWhitespace(-1), 0);
    EXPECT_EQ(CMN_IsWhitespace(256 + ' '), 0);
    char text[] = " \t\n\v\f\r\xa0x";
    char* p = text;
    CMN_EatWhitespace(&p);
    EXPECT_EQ(p - text, 6);
}

// The type of a value as strtol (base 10) and strtod read it in the C
// locale: the whole text an integer, else the whole text a number, else a
// boolean word, else a string.
int TypeByTheCLibrary(const char* text)
{
    if (!*text)
        return VALUE_EMPTY;
    char* end = nullptr;
    (void)std::strtol(text, &end, 10);
    if (end != text && !*end)
        return VALUE_INTEGER;
    (void)std::strtod(text, &end);
    if (end != text && !*end)
        return VALUE_FLOAT;
    if (!std::strcmp(text, "True") || !std::strcmp(text, "False"))
        return VALUE_BOOLEAN;
    return VALUE_STRING;
}

const char* const kValueTexts[] = {
    "", "0", "-12", "+7", " 12", "\t-3", "\v4", "12 ", "\xa0" "12", "1.7", "1,7", "-1.7e-3", ".5", "+.5", ".",
    "-", "1e", "1e5", "0x1A", "0x", "0x1p-3", "inf", "-infinity", "nan", "nan(7)", "nan(", "1e999",
    "99999999999999999999", "-99999999999999999999", "True", "False", "true", "5V", "1.5.2", "\xc3\xa9"};

TEST(ValueTyping, AsStrtolAndStrtodInTheCLocale)
{
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    for (const char* text : kValueTexts)
        EXPECT_EQ(GetValueType(text), TypeByTheCLibrary(text)) << '"' << Shown(text) << '"';
}

// In a thread whose locale reads and writes a decimal comma (the C library
// there reads "1.7" as 1 and "1,7" as 1.7), the reader, the typing of
// values and the parameter lookup still read as the C locale does.
TEST(CommaLocaleThread, ReadsAsTheCLocale)
{
    const CommaLocale locale;
    ASSERT_TRUE(locale.ok()) << locale.error();
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    std::vector<std::string> texts = numbertexts::HardCases();
    const std::vector<std::string> more = numbertexts::Generated(20000, 77);
    texts.insert(texts.end(), more.begin(), more.end());
    std::vector<Read> want;
    for (const std::string& text : texts)
        want.push_back(ByStrtod(text));
    std::vector<int> types;
    for (const char* text : kValueTexts)
        types.push_back(TypeByTheCLibrary(text));

    ASSERT_EQ(setenv("LOCPATH", locale.dir().c_str(), 1), 0);
    const locale_t comma = newlocale(LC_ALL_MASK, CommaLocale::kName, static_cast<locale_t>(0));
    ASSERT_NE(comma, static_cast<locale_t>(0)) << "newlocale(" << CommaLocale::kName << ") with LOCPATH "
                                               << locale.dir();
    const locale_t before = uselocale(comma);
    EXPECT_STREQ(localeconv()->decimal_point, ",");
    EXPECT_EQ(std::strtod("1.7", nullptr), 1.0); // the C library follows the thread

    size_t differ = 0;
    for (size_t k = 0; k < texts.size(); ++k) {
        const Read got = ByReader(texts[k]);
        if ((got.bits != want[k].bits || got.used != want[k].used) && ++differ <= 10)
            ADD_FAILURE() << "\"" << Shown(texts[k]) << "\"";
    }
    EXPECT_EQ(differ, 0u) << "of " << texts.size() << " texts";
    for (size_t k = 0; k < types.size(); ++k)
        EXPECT_EQ(GetValueType(kValueTexts[k]), types[k]) << '"' << Shown(kValueTexts[k]) << '"';

    Quenrix::AMI::ParamParser parser("(usb3_tx (xvptx 1.7) (xtxlvl 110) (xcase True) (xcomma 1,7))");
    double d = 0.0;
    int i = 0;
    bool b = false;
    char* s = nullptr;
    EXPECT_TRUE(parser.GetValue(d, "usb3_tx.xvptx"));
    EXPECT_EQ(Bits(d), want[std::find(texts.begin(), texts.end(), "1.7") - texts.begin()].bits);
    EXPECT_TRUE(parser.GetValue(i, "usb3_tx.xtxlvl"));
    EXPECT_EQ(i, 110);
    EXPECT_TRUE(parser.GetValue(b, "usb3_tx.xcase"));
    EXPECT_TRUE(b);
    EXPECT_FALSE(parser.GetValue(d, "usb3_tx.xcomma"));
    EXPECT_TRUE(parser.GetValue(s, "usb3_tx.xcomma"));
    EXPECT_STREQ(s, "1,7");
    delete[] s;

    uselocale(before);
    freelocale(comma);
}

} // namespace
