// Whether one log holds two streams woven together a whole line at a time:
// what a program and the libraries it loads wrote to standard output and
// standard error, both sent to one file.
#pragma once

#include <string>
#include <vector>

namespace support {

// The lines of text, each with its newline (the last one without, if the
// text ends without one).
inline std::vector<std::string> LinesWithEnds(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// True when log is the lines of out and of err, each in its own order, with
// no line cut or changed.
inline bool WovenLineByLine(const std::string& log, const std::string& out, const std::string& err)
{
    const std::vector<std::string> l = LinesWithEnds(log), o = LinesWithEnds(out),
                                   e = LinesWithEnds(err);
    if (l.size() != o.size() + e.size())
        return false;
    // reach[i][j]: the first i + j lines of the log can be o[0, i) and e[0, j).
    std::vector<std::vector<char>> reach(o.size() + 1, std::vector<char>(e.size() + 1, 0));
    reach[0][0] = 1;
    for (size_t i = 0; i <= o.size(); ++i)
        for (size_t j = 0; j <= e.size(); ++j) {
            if (!reach[i][j] || i + j == l.size())
                continue;
            if (i < o.size() && l[i + j] == o[i])
                reach[i + 1][j] = 1;
            if (j < e.size() && l[i + j] == e[j])
                reach[i][j + 1] = 1;
        }
    return reach[o.size()][e.size()] != 0;
}

} // namespace support
