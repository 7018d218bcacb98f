// Numbers in the texts that the blocks and the models write, the same in any
// host's process: a double as "%g" writes it in the C locale (six significant
// digits, a stream's default), an integer in plain decimal. A stream or printf
// would follow the host's locale (a decimal comma, grouped thousands), and the
// stream of MinGW's C++ runtime switches the whole process's C locale to "C"
// and back to write a double, under the feet of the host's other threads;
// std::to_chars reads no locale and changes nothing.
//
//     os << "bit time " << Quenrix::NumberText(bit_time);
#pragma once

#include <charconv>
#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>

namespace Quenrix {

class NumberText {
public:
    explicit NumberText(double v);

    template <class Int, typename std::enable_if<std::is_integral<Int>::value && !std::is_same<Int, bool>::value &&
                                                     !std::is_same<Int, char>::value,
                                                 int>::type = 0>
    explicit NumberText(Int v)
    {
        m_iSize = static_cast<std::size_t>(std::to_chars(m_sText, m_sText + sizeof m_sText, v).ptr - m_sText);
    }

    const char* data() const { return m_sText; }
    std::size_t size() const { return m_iSize; }
    std::string str() const { return std::string(m_sText, m_iSize); }

private:
    char m_sText[32]; // the longest: "-9223372036854775808", "-2.22507e-308"
    std::size_t m_iSize;
};

inline std::ostream& operator<<(std::ostream& os, const NumberText& text)
{
    return os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace Quenrix
