// The double a hexadecimal text stands for, worked out exactly: a
// hexadecimal mantissa is a binary fraction, so its bits are kept whole (any
// number of them) and rounded once, half to even, to the double's width. The
// C library is no reference here: some of them misround subnormals. The same
// with a power of ten, as a scale letter after the number gives it: the bits
// are multiplied or divided by 5 one step at a time, bit by bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace hexreference {

inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where the hexadecimal number of text begins: after the blanks, the sign and
// "0x", at a digit or a point and a digit; npos when text holds none there.
inline size_t HexStart(const std::string& text, bool* negative)
{
    size_t k = text.find_first_not_of(" \t\n\v\f\r");
    if (k == std::string::npos)
        return std::string::npos;
    *negative = text[k] == '-';
    if (text[k] == '+' || text[k] == '-')
        ++k;
    if (text.compare(k, 2, "0x") != 0 && text.compare(k, 2, "0X") != 0)
        return std::string::npos;
    k += 2;
    const size_t d = k < text.size() && text[k] == '.' ? k + 1 : k;
    return d < text.size() && HexDigit(text[d]) >= 0 ? k : std::string::npos;
}

// bits (most significant first) times 5, as 4 times them plus them.
inline void TimesFive(std::vector<int>& bits)
{
    std::vector<int> out(bits.size() + 3, 0); // 5x < 8x
    int carry = 0;
    for (size_t i = 0; i < out.size(); ++i) { // from the least significant bit
        const int x = i < bits.size() ? bits[bits.size() - 1 - i] : 0;
        const int x4 = i >= 2 && i - 2 < bits.size() ? bits[bits.size() - 1 - (i - 2)] : 0;
        const int sum = x + x4 + carry;
        out[out.size() - 1 - i] = sum & 1;
        carry = sum >> 1;
    }
    bits = out;
}

// bits (most significant first) divided by 5, by long division in base 2;
// true when a remainder is left.
inline bool DivideByFive(std::vector<int>& bits)
{
    int r = 0;
    for (int& b : bits) {
        r = 2 * r + b;
        b = r >= 5;
        r -= 5 * b;
    }
    return r != 0;
}

// The value of the hexadecimal number at text[start] (as HexStart found it),
// digits, point and an optional binary exponent ("p", a sign, decimal
// digits), times 10^power, correctly rounded.
inline double HexValueScaled(const std::string& text, size_t start, bool negative, int power)
{
    std::vector<int> bits; // most significant first
    long long scale = 0;   // the value is bits * 2^scale
    bool point = false;
    size_t k = start;
    for (; k < text.size(); ++k) {
        if (text[k] == '.' && !point) {
            point = true;
            continue;
        }
        const int d = HexDigit(text[k]);
        if (d < 0)
            break;
        for (int b = 3; b >= 0; --b)
            bits.push_back((d >> b) & 1);
        if (point)
            scale -= 4;
    }
    if (k < text.size() && (text[k] == 'p' || text[k] == 'P')) {
        size_t e = k + 1;
        const bool minus = e < text.size() && text[e] == '-';
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
            long long p = 0;
            for (; e < text.size() && text[e] >= '0' && text[e] <= '9'; ++e)
                if (p < 1000000000LL) // far past any double either way
                    p = p * 10 + (text[e] - '0');
            scale += minus ? -p : p;
        }
    }
    // 10^power = 5^power * 2^power.
    scale += power;
    for (int k = 0; k < power; ++k)
        TimesFive(bits);
    if (power < 0) {
        // 120 bits more below the point: a quotient of a number that is not 0
        // by 5^15 (below 2^35) still has 85 bits and more. A remainder is
        // one more bit below all of them, which only breaks a tie.
        bits.insert(bits.end(), 120, 0);
        scale -= 120;
        bool rest = false;
        for (int k = 0; k < -power; ++k)
            rest |= DivideByFive(bits);
        if (rest) {
            bits.push_back(1);
            --scale;
        }
    }
    size_t first = 0;
    while (first < bits.size() && bits[first] == 0)
        ++first;
    const double zero = negative ? -0.0 : 0.0;
    if (first == bits.size())
        return zero;
    // The leading bit stands for 2^top; the double keeps bits down to 2^low.
    const long long top = scale + static_cast<long long>(bits.size() - 1 - first);
    if (top > 1023)
        return negative ? -HUGE_VAL : HUGE_VAL;
    const long long low = top - 52 > -1074 ? top - 52 : -1074;
    uint64_t q = 0;
    int half = 0, below = 0;
    for (size_t i = first; i < bits.size(); ++i) {
        const long long place = scale + static_cast<long long>(bits.size() - 1 - i);
        if (place >= low)
            q = q << 1 | static_cast<uint64_t>(bits[i]);
        else if (place == low - 1)
            half = bits[i];
        else
            below |= bits[i];
    }
    if (half && (below || (q & 1)))
        ++q;
    // q's last bit stands for 2^low, or for the text's last bit where that
    // lies higher.  q has at most 53 bits and that place is at least -1074:
    // the product is exact, or past the largest double and infinite.
    const long long last = scale > low ? scale : low;
    const double v = std::ldexp(static_cast<double>(q), static_cast<int>(last));
    return negative ? -v : v;
}

inline double HexValue(const std::string& text, size_t start, bool negative)
{
    return HexValueScaled(text, start, negative, 0);
}

} // namespace hexreference
