#include "NumberText.h"

#include <cmath>
#include <cstring>

namespace Quenrix {

NumberText::NumberText(double v)
{
    // What each platform's printf has always written for a NaN: glibc keeps
    // its sign, MinGW's drops it.
    if (std::isnan(v)) {
#ifdef _WIN32
        const char* text = "nan";
#else
        const char* text = std::signbit(v) ? "-nan" : "nan";
#endif
        m_iSize = std::strlen(text);
        std::memcpy(m_sText, text, m_iSize);
        return;
    }
    m_iSize = static_cast<std::size_t>(
        std::to_chars(m_sText, m_sText + sizeof m_sText, v, std::chars_format::general, 6).ptr - m_sText);
}

} // namespace Quenrix
