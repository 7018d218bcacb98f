// The number reader's wide arithmetic: the table of powers of five, checked
// entry by entry against big-integer products (no division, so not the way
// the table is made), and the 64x64-bit product from 32-bit halves against
// the compiler's 128-bit integer.  Then texts of 16 to 25 digits, which the
// product decides, against strtod.
#include "cmn.h"
#include "cmn_pow5.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// An unsigned integer, least significant 32-bit word first.
struct Big {
    std::vector<uint32_t> w;

    static Big Of128(uint64_t hi, uint64_t lo)
    {
        Big b;
        b.w = {static_cast<uint32_t>(lo), static_cast<uint32_t>(lo >> 32), static_cast<uint32_t>(hi),
               static_cast<uint32_t>(hi >> 32)};
        b.Trim();
        return b;
    }
    static Big PowerOfTwo(int n)
    {
        Big b;
        b.w.assign(n / 32 + 1, 0);
        b.w[n / 32] = 1u << (n % 32);
        return b;
    }
    static Big PowerOfFive(int n)
    {
        Big b;
        b.w = {1};
        for (int k = 0; k < n; ++k)
            b = b * Big{{5}};
        return b;
    }
    void Trim()
    {
        while (!w.empty() && w.back() == 0)
            w.pop_back();
    }
    int Bits() const
    {
        if (w.empty())
            return 0;
        int n = 32 * static_cast<int>(w.size() - 1);
        for (uint32_t top = w.back(); top != 0; top >>= 1)
            ++n;
        return n;
    }
    Big operator*(const Big& o) const
    {
        Big r;
        r.w.assign(w.size() + o.w.size() + 1, 0);
        for (size_t i = 0; i < w.size(); ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < o.w.size(); ++j) {
                const uint64_t t = static_cast<uint64_t>(w[i]) * o.w[j] + r.w[i + j] + carry;
                r.w[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            for (size_t k = i + o.w.size(); carry != 0; ++k) {
                const uint64_t t = static_cast<uint64_t>(r.w[k]) + carry;
                r.w[k] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
        }
        r.Trim();
        return r;
    }
    Big Shifted(int n) const // * 2^n
    {
        return *this * PowerOfTwo(n);
    }
    bool operator<(const Big& o) const
    {
        if (w.size() != o.w.size())
            return w.size() < o.w.size();
        for (size_t i = w.size(); i-- > 0;)
            if (w[i] != o.w[i])
                return w[i] < o.w[i];
        return false;
    }
    bool operator<=(const Big& o) const { return !(o < *this); }
};

// Each entry T has its leading bit set and is the power of five's leading
// 128 bits: for q >= 0, T * 2^s <= 5^q < (T + 1) * 2^s for the shift s that
// makes it so (T * 2^s = 5^q exactly where 5^q has at most 128 bits); for
// -27 <= q < 0, one more than the truncated reciprocal, (T - 1) * 5^-q <= 2^B
// < T * 5^-q; below that the truncated reciprocal, T * 5^-q < 2^B < (T + 1)
// * 5^-q.
TEST(PowersOfFive, EachEntryIsItsPowersLeadingBits)
{
    ASSERT_EQ(CMN_POW5_MIN, -342);
    ASSERT_EQ(CMN_POW5_MAX, 308);
    const Big one = Big::Of128(0, 1);
    for (int q = CMN_POW5_MIN; q <= CMN_POW5_MAX; ++q) {
        const uint64_t hi = kCmnPow5[q - CMN_POW5_MIN][0], lo = kCmnPow5[q - CMN_POW5_MIN][1];
        ASSERT_NE(hi >> 63, 0u) << q;
        const Big t = Big::Of128(hi, lo);
        Big tPlus = Big::Of128(hi + (lo == UINT64_MAX), lo + 1);
        if (hi == UINT64_MAX && lo == UINT64_MAX)
            tPlus = Big::PowerOfTwo(128);
        if (q >= 0) {
            const Big p = Big::PowerOfFive(q);
            if (p.Bits() <= 128) {
                EXPECT_FALSE(t < p.Shifted(128 - p.Bits()) || p.Shifted(128 - p.Bits()) < t) << q;
            } else {
                const int s = p.Bits() - 128;
                EXPECT_TRUE(t.Shifted(s) <= p && p < tPlus.Shifted(s)) << q;
            }
        } else {
            const Big p = Big::PowerOfFive(-q);
            const Big tp = t * p;
            // The power of two just above T * 5^-q (which is odd times T: no
            // power of two itself).
            const Big two = Big::PowerOfTwo(tp.Bits());
            if (q >= -27) {
                const Big below = Big::PowerOfTwo(tp.Bits() - 1);
                const Big tMinus = Big::Of128(hi - (lo == 0), lo - 1);
                EXPECT_TRUE(tMinus * p <= below && below < tp) << q;
            } else {
                EXPECT_TRUE(tp < two && two < tPlus * p) << q;
            }
        }
    }
}

// Spot values by hand: 5^0 = 2^127 * 2^-127, 5^1 = 0b101 << 125, 5^27 =
// 0x6765c793fa10079d (64 bits), 5^-1 = 0.2 = 0xcccc...cccd * 2^-130 rounded
// up.
TEST(PowersOfFive, SpotValues)
{
    const auto at = [](int q) { return kCmnPow5[q - CMN_POW5_MIN]; };
    EXPECT_EQ(at(0)[0], 0x8000000000000000u);
    EXPECT_EQ(at(0)[1], 0u);
    EXPECT_EQ(at(1)[0], 0xa000000000000000u);
    EXPECT_EQ(at(27)[0], 0x6765c793fa10079du << 1);
    EXPECT_EQ(at(27)[1], 0u);
    EXPECT_EQ(at(-1)[0], 0xccccccccccccccccu);
    EXPECT_EQ(at(-1)[1], 0xcccccccccccccccdu);
}

// The product from 32-bit halves, against the compiler's own wide integer,
// on the edges and on random operands of every width.
TEST(WideProduct, HalvesAsTheCompilersWideInteger)
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    std::vector<std::pair<uint64_t, uint64_t>> cases = {
        {0, 0}, {UINT64_MAX, UINT64_MAX}, {UINT64_MAX, 1}, {0xffffffffu, 0xffffffffu},
        {0x100000000u, 0xffffffffu}, {0xffffffff00000000u, 0xffffffff00000000u}, {1ULL << 63, 2},
    };
    std::mt19937_64 rng(64128);
    for (int k = 0; k < 1000000; ++k)
        cases.push_back({rng() >> (rng() % 64), rng() >> (rng() % 64)});
    size_t differ = 0;
    for (const auto& c : cases) {
        uint64_t hi = 0, lo = 0;
        CMN_Mul64Wide(c.first, c.second, &hi, &lo);
        const Wide want = static_cast<Wide>(c.first) * c.second;
        if ((hi != static_cast<uint64_t>(want >> 64) || lo != static_cast<uint64_t>(want)) && ++differ <= 5)
            ADD_FAILURE() << std::hex << c.first << " * " << c.second;
    }
    EXPECT_EQ(differ, 0u);
#else
    GTEST_SKIP() << "no 128-bit integer here";
#endif
}

// Doubles written with 16 to 19 significant digits, their shortest
// round-trip spellings and 25-digit ones, and random digits of those lengths
// anywhere in range: the double strtod reads, to the bit.
TEST(WideProduct, FullPrecisionTextsReadAsStrtod)
{
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    std::mt19937_64 rng(1719);
    size_t count = 0, differ = 0;
    const auto check = [&](const char* text) {
        ++count;
        char *wantEnd = nullptr, *gotEnd = nullptr;
        const double want = std::strtod(text, &wantEnd), got = CMN_StrtodC(text, &gotEnd);
        if ((std::memcmp(&want, &got, sizeof want) != 0 || wantEnd != gotEnd) && ++differ <= 10)
            ADD_FAILURE() << text;
    };
    char text[128];
    for (int k = 0; k < 200000; ++k) {
        const uint64_t bits = rng() % 0x7ff0000000000000u;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        for (int digits : {16, 17, 18, 19, 20, 25}) {
            std::snprintf(text, sizeof text, "%.*e", digits - 1, v);
            check(text);
        }
        std::snprintf(text, sizeof text, "%.17g", -v);
        check(text);
        std::string d;
        const int n = 16 + static_cast<int>(rng() % 10);
        for (int i = 0; i < n; ++i)
            d += static_cast<char>('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10));
        std::snprintf(text, sizeof text, "%s.%se%d", d.substr(0, 1).c_str(), d.substr(1).c_str(),
                      static_cast<int>(rng() % 660) - 345);
        check(text);
    }
    EXPECT_EQ(differ, 0u) << "of " << count << " texts";
}

} // namespace
