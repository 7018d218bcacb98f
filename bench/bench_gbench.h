// The main of the benchmarks built on Google Benchmark. The library's own
// ends with status 0 whatever became of the table, of the file of
// --benchmark_out or of a --benchmark_filter that matched no case, answers a
// value it does not take with its help and status 0, and its --help names
// only its own options. Here:
//   - --help and -h print the program's usage, then the library's options,
//     on standard output, with status 0;
//   - an option the library does not know, or a value it does not take, is
//     refused on standard error with status 2;
//   - the table (and the list of --benchmark_list_tests) is the library's
//     display for the command line (--benchmark_format; colours per
//     --benchmark_color, by default only where standard output is a
//     terminal), written through the checked standard output of
//     bench_session.h and looked at after each report;
//   - the file of --benchmark_out is written through a checked stream: one
//     that cannot be made or written whole stops the program with one line
//     naming it and the system's reason, and status 2;
//   - a --benchmark_filter that matches no case (or is no regular
//     expression) ends, after the library's line, with status 2.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench_args.h"
#include "bench_session.h"

// The library keeps its flags in exported variables, which Initialize sets
// from the command line and the environment (BENCHMARK_OUT, ...): the name
// and format of the out file are read there, so that they are the ones the
// library would have used.
namespace benchmark {
extern std::string FLAGS_benchmark_out;
extern std::string FLAGS_benchmark_out_format;
} // namespace benchmark

namespace bench {

// What a program adds to the library's table.
struct Extras {
    std::function<void()> before; // once, before the first case runs (never for a list)
    std::function<void(const std::vector<benchmark::BenchmarkReporter::Run>&)> runs; // each report
    std::function<void()> after; // once, after the table of the cases run
};

// Hands each report to the display, with the program's extras, then checks
// that the table was written.
class CheckedTable : public benchmark::BenchmarkReporter {
public:
    CheckedTable(benchmark::BenchmarkReporter& display, const Extras& extras)
        : m_display(display), m_extras(extras)
    {
    }

    bool ReportContext(const Context& context) override
    {
        if (m_extras.before)
            m_extras.before();
        const bool go = m_display.ReportContext(context);
        FlushTable();
        return go;
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        m_display.ReportRuns(runs);
        if (m_extras.runs)
            m_extras.runs(runs);
        FlushTable();
    }
    void Finalize() override
    {
        m_display.Finalize();
        if (m_extras.after)
            m_extras.after();
        FlushTable();
    }

private:
    benchmark::BenchmarkReporter& m_display;
    const Extras& m_extras;
};

// An output stream's bytes handed on to a C stream.
class CStreamBuf : public std::streambuf {
public:
    explicit CStreamBuf(std::FILE* stream) : m_stream(stream) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        return std::fputc(traits_type::to_char_type(c), m_stream) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* bytes, std::streamsize n) override
    {
        return static_cast<std::streamsize>(
            std::fwrite(bytes, 1, static_cast<size_t>(n), m_stream));
    }
    int sync() override { return std::fflush(m_stream) == 0 ? 0 : -1; }

private:
    std::FILE* m_stream;
};

// The file of --benchmark_out: the library's reporter for the format named,
// its output and error streams on the file as the library sets them, every
// write checked. It is made before the cases run (emptied when it is there,
// as the library does), looked at after each report and closed at the end;
// one that fails stops the program.
class OutFile : public benchmark::BenchmarkReporter {
public:
    OutFile(const std::string& path, const std::string& format) : m_file(path, true)
    {
        if (m_file.stream() == nullptr)
            Stop("cannot write " + m_file.Error());
        m_buf = std::make_unique<CStreamBuf>(m_file.stream());
        m_out = std::make_unique<std::ostream>(m_buf.get());
        if (format == "console") {
            m_inner = std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
        } else if (format == "csv") {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            m_inner = std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
        } else {
            m_inner = std::make_unique<benchmark::JSONReporter>();
        }
        m_inner->SetOutputStream(m_out.get());
        m_inner->SetErrorStream(m_out.get());
    }

    bool ReportContext(const Context& context) override
    {
        const bool go = m_inner->ReportContext(context);
        Check();
        return go;
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        m_inner->ReportRuns(runs);
        Check();
    }
    void Finalize() override
    {
        m_inner->Finalize();
        Check();
    }

    // After the last report: all of it reached the file, or the program stops.
    void Close()
    {
        m_out->flush();
        const std::string error = m_file.Close();
        if (!error.empty())
            Stop("cannot write " + error);
    }

private:
    void Check()
    {
        m_out->flush();
        if (m_file.Failed())
            Stop("cannot write " + m_file.Error());
    }

    NewFile m_file;
    std::unique_ptr<CStreamBuf> m_buf;
    std::unique_ptr<std::ostream> m_out;
    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
};

inline const char*& LibraryProgram()
{
    static const char* name = "benchmark";
    return name;
}

// Initialize calls this for a value it does not take (of --benchmark_format,
// --benchmark_out_format, --benchmark_color, --benchmark_time_unit, or
// --help=...), where it would print its help and end with status 0.
inline void BadLibraryValue()
{
    std::fprintf(stderr, "%s: bad value for one of the library's --benchmark_ options (see --help)\n",
                 LibraryProgram());
    std::exit(2);
}

// Runs the registered benchmarks; about says, in lines, what the program
// measures. The exit status.
inline int RunBenchmarks(const char* program, const char* about, int argc, char** argv,
                         const Extras& extras = {})
{
    for (int i = 1; i < argc; ++i)
        if (AsksForHelp(argv[i])) {
            Start(program);
            std::printf(
                "usage: %s [--benchmark_... options]\n%s"
                "Exit status: 0 when the cases chosen ran and the table (and the file of\n"
                "--benchmark_out) was written whole; 2 for an option or a value the library\n"
                "does not take, a --benchmark_filter that matches no case, or a table or\n"
                "file that cannot be written (one line on stderr says which, and why).\n"
                "Colours only where standard output is a terminal, unless --benchmark_color\n"
                "says otherwise. Google Benchmark's options:\n",
                program, about);
            benchmark::PrintDefaultHelp();
            return Done(0);
        }
    LibraryProgram() = program;
    benchmark::Initialize(&argc, argv, BadLibraryValue);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Made before standard output is checked: the library looks at whether
    // that stream is a terminal for its colours.
    benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
    Start(program);
    std::unique_ptr<OutFile> out;
    if (!benchmark::FLAGS_benchmark_out.empty())
        out = std::make_unique<OutFile>(benchmark::FLAGS_benchmark_out,
                                        benchmark::FLAGS_benchmark_out_format);
    CheckedTable table(*display, extras);
    const size_t cases = benchmark::RunSpecifiedBenchmarks(&table, out.get());
    benchmark::Shutdown();
    if (out)
        out->Close();
    // The library has said why on standard error.
    return Done(cases == 0 ? 2 : 0);
}

} // namespace bench
