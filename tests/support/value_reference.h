// What the IBIS value reader must make of a text, worked out another way: the
// number as strtod reads it in the C locale; a scale letter right after it
// (T G M k m u n p f) multiplies it by its power of ten, any other letter is
// a unit, anything else makes the text no number; a digit anywhere after the
// letter gives 2 ("numeric in scale"). A value that is not finite is no
// number. The scaled value is the double nearest the exact one: a decimal
// number is handed to strtod again with the power of ten added to its
// exponent ("3.3p" as "3.3e-12"), a hexadecimal one is worked out bit by bit
// (hex_reference.h). Run in the C locale.
#pragma once

#include "hex_reference.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace valuereference {

// The power of ten of a scale letter; false when c is none.
inline bool ScalePower(char c, int* power)
{
    static const char kLetters[] = "TGMkmunpf";
    static const int kPowers[] = {12, 9, 6, 3, -3, -6, -9, -12, -15};
    const char* at = c != '\0' ? std::strchr(kLetters, c) : nullptr;
    if (at == nullptr)
        return false;
    *power = kPowers[at - kLetters];
    return true;
}

// The decimal number text[begin, end) (as strtod read it) times 10^power, as
// a text for strtod: its mantissa, then "e" and its exponent plus power. An
// exponent past 10^9 counts as 10^9: no text in memory has digits enough to
// bring such a number back among the doubles.
inline std::string ScaledDecimal(const std::string& text, size_t begin, size_t end, int power)
{
    size_t marker = text.find_first_of("eE", begin);
    if (marker >= end)
        marker = end;
    long long exponent = 0;
    if (marker < end) {
        size_t k = marker + 1;
        const bool minus = text[k] == '-';
        if (text[k] == '+' || text[k] == '-')
            ++k;
        for (; k < end; ++k)
            if (exponent < 1000000000LL)
                exponent = exponent * 10 + (text[k] - '0');
        if (minus)
            exponent = -exponent;
    }
    return text.substr(begin, marker - begin) + "e" + std::to_string(exponent + power);
}

// The value reader's result for text (0 no number, 1 a number, 2 a number
// with a digit after its scale) and, unless 0, the value.
inline int Read(const std::string& whole, double* value)
{
    const std::string text(whole.c_str()); // as far as a C string goes
    const char* s = text.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end == s)
        return 0;
    const size_t at = static_cast<size_t>(end - s);
    int power = 0;
    const bool scaled = ScalePower(*end, &power);
    bool negative = false;
    const size_t hex = hexreference::HexStart(text, &negative);
    const size_t begin = text.find_first_not_of(" \t\n\v\f\r");
    const size_t first = begin + (text[begin] == '+' || text[begin] == '-');
    if (hex != std::string::npos)
        v = hexreference::HexValueScaled(text, hex, negative, power);
    else if (scaled && (std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.'))
        v = std::strtod(ScaledDecimal(text, begin, at, power).c_str(), nullptr); // not "inf" or "nan"
    if (!std::isfinite(v))
        return 0;
    if (*end != '\0' && !scaled && !std::isalpha(static_cast<unsigned char>(*end)))
        return 0;
    *value = v;
    if (*end == '\0')
        return 1;
    for (const char* p = end + 1; *p; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            return 2;
    return 1;
}

} // namespace valuereference
