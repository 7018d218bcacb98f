// What a program run as a child process left: how it ended and what it wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct Result {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out, err;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
