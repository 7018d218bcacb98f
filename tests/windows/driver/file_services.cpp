// file_services: exercises the parser library's file services where the
// platforms differ (directory separator, base name, binary-mode opening,
// absolute names, what counts as a regular file) and prints what they did,
// one "name: value" line each.
//   file_services WORKDIR   (WORKDIR must exist and be writable)
#include "cmn.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Show(const char* name, const char* value)
{
    std::printf("%s: [%s]\n", name, value ? value : "(null)");
}

bool WriteFile(const std::string& path, const char* bytes, size_t n)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: file_services WORKDIR\n");
        return 2;
    }
#ifdef _WIN32
    const char sep = '\\';
#else
    const char sep = '/';
#endif
    const std::string dir = std::string(argv[1]) + sep;

    char a[] = "models\\rx\\Veskaro.ibs";
    Show("basename_backslash", CMN_getBasename(a));
    char b[] = "models/rx/Veskaro.ibs";
    Show("basename_slash", CMN_getBasename(b));
    char c[] = "no_directory.v2.pkg";
    Show("basename_plain", CMN_getBasename(c));

    // A ^Z that is not the last byte: a binary read passes over it, a text
    // read would stop there. A CR LF pair ends the line.
    const char bytes[] = "[IBIS Ver] 4.2\r\nab\x1a" "cd\r\nlast\r\n";
    if (!WriteFile(dir + "part.ibs", bytes, sizeof bytes - 1)) {
        std::fprintf(stderr, "file_services: cannot write in %s\n", argv[1]);
        return 2;
    }
    FILE* raw = CMN_fopen((dir + "part.ibs").c_str(), "r");
    std::string rawText;
    if (raw) {
        for (int ch; (ch = std::fgetc(raw)) != EOF;)
            rawText += ch == '\r' ? std::string("<CR>") : ch == '\n' ? std::string("<LF>")
                       : ch == 26 ? std::string("<SUB>") : std::string(1, static_cast<char>(ch));
        std::fclose(raw);
    }
    Show("fopen_bytes", raw ? rawText.c_str() : nullptr);

    FILE* fp = nullptr;
    char fileName[1025] = "";
    const int opened = CMN_OpenFile((dir + "part").c_str(), FILE_IBS, &fp, fileName);
    std::printf("open_result: [%d]\n", opened);
    Show("open_name", fileName);
    char path[1025] = "";
    const std::string got = CMN_GetIbsPath(path);
    Show("open_dir_matches", got == dir ? "yes" : got.c_str());
    if (fp) {
        char line[121];
        int n = 0;
        while (CMN_GetLine(line, sizeof line, fp)) {
            std::string shown;
            for (const char* p = line; *p; ++p)
                shown += *p == '\n' ? std::string("<LF>") : std::string(1, *p);
            std::printf("line%d: [%s]\n", ++n, shown.c_str());
        }
        std::fclose(fp);
    }
    // Names joined to the folder of the file that names them, unless they
    // are absolute.
    const struct {
        const char* field;
        const char* dir;
        const char* name;
    } joins[] = {
        {"join_drive_backslash", "models\\", "C:\\abs\\p.ami"},
        {"join_drive_slash", "models\\", "D:/abs/p.ami"},
        {"join_drive_relative", "models\\", "e:p.ami"},
        {"join_root_backslash", "models\\", "\\abs\\p.ami"},
        {"join_root_slash", "models\\", "/abs/p.ami"},
        {"join_relative", "models\\", "sub\\p.ami"},
        {"join_to_drive", "e:", "p.ami"},
    };
    for (const auto& j : joins) {
        char joined[64];
        Show(j.field, CMN_JoinDir(j.dir, j.name, joined, sizeof joined) ? joined : "(too long)");
    }
    // Of a drive-relative name the drive is the folder.
    gsFilePath_ibs[0] = '\0';
    FILE* none = nullptr;
    CMN_OpenFile("q:none", FILE_IBS, &none, fileName);
    if (none)
        std::fclose(none);
    Show("open_drive_dir", CMN_GetIbsPath(path));
    CMN_strncpy(gsFilePath_ibs, dir.c_str(), 1024);

    // Only a regular file opens, in binary mode as every other.
    FILE* regular = CMN_fopenRegular((dir + "part.ibs").c_str());
    std::string regularText;
    if (regular) {
        for (int ch; (ch = std::fgetc(regular)) != EOF;)
            regularText += ch == '\r' ? std::string("<CR>") : ch == '\n' ? std::string("<LF>")
                           : ch == 26 ? std::string("<SUB>") : std::string(1, static_cast<char>(ch));
        std::fclose(regular);
    }
    Show("regular_file", regular ? regularText.c_str() : nullptr);
#ifdef _WIN32
    const char* device = "NUL";
#else
    const char* device = "/dev/null";
#endif
    const struct {
        const char* field;
        std::string path;
    } refused[] = {{"regular_device", device}, {"regular_folder", argv[1]}};
    for (const auto& r : refused) {
        FILE* f = CMN_fopenRegular(r.path.c_str());
        Show(r.field, f ? "opened" : "refused");
        if (f)
            std::fclose(f);
    }

    // A bare name is looked for beside the file opened before it.
    FILE* again = nullptr;
    const int reopened = CMN_OpenFile("part.ibs", FILE_IBS, &again, fileName);
    std::printf("reopen_bare_name: [%d]\n", reopened);
    if (again)
        std::fclose(again);
    std::fflush(stdout);
    return 0;
}
