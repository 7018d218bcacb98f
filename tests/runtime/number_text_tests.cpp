// The numbers of the models' and blocks' messages: a double as the C
// library's "%g" writes it in the C locale, an integer as "%lld" / "%llu"
// write it, checked against the C library itself; then the same in a process
// whose C and C++ locales write a decimal comma and group thousands.
#include "../support/comma_locale.h"
#include "NumberText.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Quenrix::NumberText;

std::string PrintfG(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::vector<double> Doubles()
{
    std::vector<double> v = {0.0,
                             -0.0,
                             1.7,
                             -1.7,
                             1e-13,
                             1234567.0,
                             123456.0,
                             999999.5,
                             9999995.0,
                             0.0001,
                             0.00001,
                             0.994781,
                             -3.52183,
                             1e300,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             std::numeric_limits<double>::denorm_min(),
                             HUGE_VAL,
                             -HUGE_VAL,
                             std::nan(""),
                             -std::nan(""),
                             std::nan("12")};
    std::mt19937_64 rng(4242);
    for (int i = 0; i < 200000; ++i) {
        uint64_t bits = rng();
        if (i % 4 == 0) // near 1, where most numbers of the messages lie
            bits = (bits & 0x800fffffffffffffULL) | ((0x3f0ULL + rng() % 32) << 52);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        v.push_back(d);
    }
    return v;
}

TEST(NumberText, DoublesAsPrintfGInTheCLocale)
{
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    size_t differ = 0;
    for (double d : Doubles()) {
        const std::string want = PrintfG(d), got = NumberText(d).str();
        if (got != want && ++differ <= 10)
            ADD_FAILURE() << want << " written as " << got;
    }
    EXPECT_EQ(differ, 0u);
}

TEST(NumberText, IntegersAsPrintfInTheCLocale)
{
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    const long long signedOnes[] = {0, 1, -1, 9, 10, 999, 1000, -1000, 1234567, INT_MIN, INT_MAX, LLONG_MIN, LLONG_MAX};
    for (long long v : signedOnes) {
        char want[32];
        std::snprintf(want, sizeof want, "%lld", v);
        EXPECT_EQ(NumberText(v).str(), want);
        if (v >= INT_MIN && v <= INT_MAX) {
            EXPECT_EQ(NumberText(static_cast<int>(v)).str(), want);
        }
    }
    const unsigned long long unsignedOnes[] = {0, 1000, 4294967295ULL, ULLONG_MAX};
    for (unsigned long long v : unsignedOnes) {
        char want[32];
        std::snprintf(want, sizeof want, "%llu", v);
        EXPECT_EQ(NumberText(v).str(), want);
        EXPECT_EQ(NumberText(static_cast<size_t>(v)).str(), want);
    }
}

// A host's process in de_DE, C and C++ alike: its own streams and printf
// write "1,7" and "1.234.567", the messages' numbers stay as in the C locale.
TEST(NumberText, SameInAProcessThatWritesADecimalComma)
{
    const CommaLocale locale;
    ASSERT_TRUE(locale.ok()) << locale.error();
    ASSERT_EQ(setenv("LOCPATH", locale.dir().c_str(), 1), 0);
    std::vector<std::string> want;
    const std::vector<double> doubles = {1.7, -1234567.0, 1e-13, 0.994781, 1e300};
    for (double d : doubles)
        want.push_back(PrintfG(d));

    std::locale previous;
    try {
        previous = std::locale::global(std::locale(CommaLocale::kName));
    } catch (const std::exception& e) {
        FAIL() << "std::locale(\"" << CommaLocale::kName << "\"): " << e.what();
    }
    std::ostringstream plain;
    plain << 1.7 << ' ' << 1234567;
    EXPECT_EQ(plain.str(), "1,7 1.234.567");
    EXPECT_EQ(PrintfG(1.7), "1,7");

    for (size_t k = 0; k < doubles.size(); ++k)
        EXPECT_EQ(NumberText(doubles[k]).str(), want[k]);
    std::ostringstream os;
    os << NumberText(1.7) << ' ' << NumberText(1234567) << ' ' << NumberText(-1000LL);
    EXPECT_EQ(os.str(), "1.7 1234567 -1000");

    std::locale::global(previous);
    setlocale(LC_ALL, "C");
}

} // namespace
