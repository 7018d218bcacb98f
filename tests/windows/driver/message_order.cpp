// message_order: a host that writes its lines with stdio around each AMI
// call, its standard output with a full buffer or with none, so that a run
// with both streams in one log shows where a model's messages on standard
// error fall among the host's lines. Windows only: the Linux libraries are
// tested so in tests/isolation.
//
//   message_order LIBRARY buffered|unbuffered
#include "model_library.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One fputs of the line with its end, not printf and not a separate
// fputc: under Wine both write the buffer out at once, where a host's stdio
// keeps the text in the stream's buffer.
void Line(const std::string& text)
{
    std::fputs((text + "\n").c_str(), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool buffered = argc == 3 && std::strcmp(argv[2], "buffered") == 0;
    if (argc != 3 || (!buffered && std::strcmp(argv[2], "unbuffered") != 0)) {
        std::fprintf(stderr, "usage: message_order LIBRARY buffered|unbuffered\n");
        return 2;
    }
    if (std::setvbuf(stdout, nullptr, buffered ? _IOFBF : _IONBF, buffered ? 1 << 16 : 0) != 0) {
        std::fprintf(stderr, "message_order: standard output cannot be %s\n", argv[2]);
        return 2;
    }
    amihost::ModelLibrary lib;
    if (!lib.Open(argv[1])) {
        std::fprintf(stderr, "message_order: %s\n", lib.error().c_str());
        return 2;
    }
    const bool rx = lib.getWave != nullptr;
    std::vector<char> params(rx ? "(usb3_rx)" : "(usb3_tx)", rx ? "(usb3_rx)" + 10 : "(usb3_tx)" + 10);
    std::vector<double> impulse(256, 0.0);
    impulse[0] = 1.0;
    void* handle = nullptr;
    char* msg = nullptr;
    Line("host: before AMI_Init");
    const long init = lib.init(impulse.data(), static_cast<long>(impulse.size()), 0, 1e-10 / 32,
                               1e-10, params.data(), nullptr, &handle, &msg);
    Line(init == 1 ? "host: AMI_Init returned 1" : "host: AMI_Init failed");
    if (rx) {
        std::vector<double> wave(1024, 0.3), clocks(1024 + 2);
        Line("host: before AMI_GetWave");
        const long r = lib.getWave(wave.data(), 1024, clocks.data(), nullptr, handle);
        Line(r == 1 ? "host: AMI_GetWave returned 1" : "host: AMI_GetWave failed");
    }
    Line("host: before AMI_Close");
    const long closed = lib.close(handle);
    Line(closed == 1 ? "host: AMI_Close returned 1" : "host: AMI_Close failed");
    Line("end");
    std::fflush(stdout);
    return 0;
}
