// The texts the blocks and the models put together for their messages and
// banners, built without a stream. Every stream takes the C++ runtime's
// locale, and the first use of that locale in a process makes the runtime
// build its "C" locale: on Linux a newlocale and a switch of the calling
// thread to that locale and back, in whichever host thread is first. The
// libraries carry their own C++ runtime, so that would fall on the host's
// dlopen or on its first AMI call; with no stream in the libraries it never
// happens.
//
//     Quenrix::MessageText why;
//     why << "bit time " << Quenrix::NumberText(bit_time) << ". ";
//     text += why.str();
#pragma once

#include "NumberText.h"

#include <cstring>
#include <string>

namespace Quenrix {

// Adds line to text only where text's room already holds it: no
// allocation, so that a model can still say that memory ran out. A line
// without room is left out.
inline void AppendWithinCapacity(std::string& text, const char* line)
{
    const size_t n = std::strlen(line);
    if (text.size() + n <= text.capacity())
        text.append(line, n);
}

// A line put together in a fixed buffer, for a call that may allocate
// nothing; what does not fit is left out.
template <size_t N>
class FixedText {
public:
    FixedText& operator<<(const char* text)
    {
        if (text)
            Add(text, std::strlen(text));
        return *this;
    }
    FixedText& operator<<(const NumberText& number)
    {
        Add(number.data(), number.size());
        return *this;
    }
    const char* c_str() const { return m_sText; }

private:
    void Add(const char* text, size_t n)
    {
        const size_t room = N - 1 - m_iSize;
        if (n > room)
            n = room;
        std::memcpy(m_sText + m_iSize, text, n);
        m_iSize += n;
        m_sText[m_iSize] = '\0';
    }

    char m_sText[N] = {};
    size_t m_iSize = 0;
};

class MessageText {
public:
    // A null text adds nothing.
    MessageText& operator<<(const char* text)
    {
        if (text)
            m_sText += text;
        return *this;
    }
    MessageText& operator<<(const std::string& text)
    {
        m_sText += text;
        return *this;
    }
    MessageText& operator<<(const NumberText& number)
    {
        m_sText.append(number.data(), number.size());
        return *this;
    }

    const std::string& str() const { return m_sText; }

private:
    std::string m_sText;
};

} // namespace Quenrix
