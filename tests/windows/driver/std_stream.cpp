// std_stream: starts a program with its standard output or standard error
// on a file opened as a Windows shell that lets others write it may open it
// (shared for reading and writing), the other streams this driver's own.
// Exits with the program's status, or 125 when it cannot start it.
//   std_stream out|err FILE PROGRAM [ARGS...]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool out = argc >= 4 && std::strcmp(argv[1], "out") == 0;
    if (argc < 4 || (!out && std::strcmp(argv[1], "err") != 0)) {
        std::fprintf(stderr, "usage: std_stream out|err FILE PROGRAM [ARGS...]\n");
        return 125;
    }
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE file = CreateFileA(argv[2], GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &inherited, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "std_stream: cannot open %s (error %lu)\n", argv[2], GetLastError());
        return 125;
    }
    std::string line;
    for (int k = 3; k < argc; ++k)
        line += std::string(k > 3 ? " \"" : "\"") + argv[k] + "\"";
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = out ? file : GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = out ? GetStdHandle(STD_ERROR_HANDLE) : file;
    PROCESS_INFORMATION child;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                        &child)) {
        std::fprintf(stderr, "std_stream: cannot start %s (error %lu)\n", argv[3], GetLastError());
        return 125;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(file);
    return static_cast<int>(status);
}
