// Per-sample cost of the blocks on the receiver's road: a three-section
// s-domain filter, the VCO and the tanh block, each once at its default
// settings (no samples per bit to vary); and of the transmitter's two-tap
// FFE at 16, 4,096 and 65,536 samples per bit, the only block run at more
// than one length. Each iteration is one Run. After the table, the FFE's time
// per sample at each length against its time at 16, from the same run: the
// figure that compares from machine to machine, where the times do not.
#include "BlindFFE.h"
#include "SDomainIIR.h"
#include "Trig.h"
#include "VCO.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench_gbench.h"

using namespace Quenrix;

namespace {

// A small table of input samples, so the compiler cannot fold the input.
std::vector<double> Inputs()
{
    std::vector<double> v(1024);
    for (size_t n = 0; n < v.size(); ++n)
        v[n] = 0.8 * std::sin(0.013 * n) + 0.1 * std::cos(0.37 * n);
    return v;
}

// Runs the block once per iteration on the table's inputs, scaled.
template <class Block>
void TimeRuns(benchmark::State& state, Block& block, double& in, const double& out, double scale)
{
    const std::vector<double> x = Inputs();
    size_t n = 0;
    for (auto _ : state) {
        in = scale * x[n++ & 1023];
        block.Run();
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SDomainIIR_ThreeSections(benchmark::State& state)
{
    SDomainIIR f; // the default fifth-order filter: three sections
    double in = 0.0, out = 0.0;
    f.m_dInput.SetBuffer(&in, 1, 1, 0);
    f.m_dOutput[0].SetBuffer(&out, 1, 1, 0);
    if (!f.Initialize() || f.m_iNumBiquads != 3) {
        state.SkipWithError("filter did not initialise with three sections");
        return;
    }
    TimeRuns(state, f, in, out, 1.0);
}
BENCHMARK(BM_SDomainIIR_ThreeSections);

void BM_VCO(benchmark::State& state)
{
    VCO vco;
    double vin = 0.0, vout = 0.0, voutq = 0.0;
    int clock = 0, clockq = 0;
    vco.vin.SetBuffer(&vin, 1, 1, 0);
    vco.vout.SetBuffer(&vout, 1, 1, 0);
    vco.clock.SetBuffer(&clock, 1, 1, 0);
    vco.voutq.SetBuffer(&voutq, 1, 1, 0);
    vco.clockq.SetBuffer(&clockq, 1, 1, 0);
    vco.Initialize();
    const std::vector<double> x = Inputs();
    size_t n = 0;
    for (auto _ : state) {
        vin = 1e6 * x[n++ & 1023];
        vco.Run();
        benchmark::DoNotOptimize(vout);
        benchmark::DoNotOptimize(clock);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VCO);

void BM_TrigTanh(benchmark::State& state)
{
    TrigTanh t;
    double in = 0.0, out = 0.0;
    t.m_dInput.SetBuffer(&in, 1, 1, 0);
    t.m_dOutput.SetBuffer(&out, 1, 1, 0);
    TimeRuns(state, t, in, out, 3.0);
}
BENCHMARK(BM_TrigTanh);

// Two taps, a bit apart: the argument is the samples per bit, so the delay
// line is twice as long. The time per sample should not grow with it.
void BM_BlindFFE_TwoTaps(benchmark::State& state)
{
    BlindFFE f;
    double in = 0.0, out = 0.0;
    f.input.SetBuffer(&in, 1, 1, 0);
    f.output.SetBuffer(&out, 1, 1, 0);
    const double taps[] = {0.828984375, -0.165796875};
    f.Coefficients.Resize(1, 2);
    f.Coefficients.CopyFrom(taps, 2);
    f.SamplesPerBit = static_cast<int>(state.range(0));
    if (!f.Initialize()) {
        state.SkipWithError("FFE did not initialise");
        return;
    }
    TimeRuns(state, f, in, out, 1.0);
}
BENCHMARK(BM_BlindFFE_TwoTaps)->Arg(16)->Arg(4096)->Arg(65536);

// The FFE's CPU time per sample at each length, in the order run.
std::vector<std::pair<std::string, double>> g_ffe;

void KeepFfe(const std::vector<benchmark::BenchmarkReporter::Run>& runs)
{
    static const std::string kFfe = "BM_BlindFFE_TwoTaps/";
    for (const benchmark::BenchmarkReporter::Run& r : runs) {
        const std::string name = r.benchmark_name();
        if (r.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration && !r.error_occurred &&
            name.compare(0, kFfe.size(), kFfe) == 0 && r.iterations > 0)
            g_ffe.emplace_back(name.substr(kFfe.size()), r.GetAdjustedCPUTime());
    }
}

// After the table, the FFE's lengths against the first one, where two ran.
void PrintFfeRatios()
{
    if (g_ffe.size() < 2 || !(g_ffe[0].second > 0.0))
        return;
    std::printf("FFE time per sample against %s samples per bit:", g_ffe[0].first.c_str());
    for (size_t k = 1; k < g_ffe.size(); ++k)
        std::printf(" %s: %.2f", g_ffe[k].first.c_str(), g_ffe[k].second / g_ffe[0].second);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    bench::Extras extras;
    extras.runs = KeepFfe;
    extras.after = PrintFfeRatios;
    return bench::RunBenchmarks(
        "blocks_bench",
        "The CPU time per Run of the receiver's blocks (a three-section s-domain\n"
        "filter, the VCO, the tanh block) and of the transmitter's two-tap FFE at 16,\n"
        "4,096 and 65,536 samples per bit; after the table, the FFE's time per sample\n"
        "at each length against its time at 16, near 1 where the cost does not grow\n"
        "with the length.\n",
        argc, argv, extras);
}
