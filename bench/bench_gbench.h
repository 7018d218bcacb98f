// The main of the benchmarks built on Google Benchmark: the library's own
// would end with status 0 whatever became of the table. Here the table (and
// the list of --benchmark_list_tests) goes through the checked standard
// output of bench_session.h, looked at after each report, so that one that
// cannot be written stops the program with one line and status 2.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench_session.h"

namespace bench {

// Hands each report to the reporter given, then checks that it was written.
class CheckedReporter : public benchmark::BenchmarkReporter {
public:
    explicit CheckedReporter(benchmark::BenchmarkReporter& inner) : m_inner(inner) {}

    bool ReportContext(const Context& context) override
    {
        const bool go = m_inner.ReportContext(context);
        FlushTable();
        return go;
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        m_inner.ReportRuns(runs);
        FlushTable();
    }
    void Finalize() override
    {
        m_inner.Finalize();
        FlushTable();
    }

private:
    benchmark::BenchmarkReporter& m_inner;
};

// Runs the registered benchmarks with display as the reporter (null: the
// one --benchmark_format names), before() and after() around them; the exit
// status.
inline int RunBenchmarks(const char* program, int argc, char** argv,
                         benchmark::BenchmarkReporter* display = nullptr,
                         const std::function<void()>& before = {},
                         const std::function<void()>& after = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Made before standard output is checked: the library looks at whether
    // that stream is a terminal for its colours.
    if (display == nullptr)
        display = benchmark::CreateDefaultDisplayReporter();
    Start(program);
    if (before)
        before();
    CheckedReporter checked(*display);
    benchmark::RunSpecifiedBenchmarks(&checked);
    if (after)
        after();
    benchmark::Shutdown();
    return Done(0);
}

} // namespace bench
