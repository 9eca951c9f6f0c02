// A cascade of ten biquads over 512 stereo samples: the sections one after
// the other (the scalar reference, direct form in double) against the same
// cascade fused into five fourth-order blocks by
// MFilter::InitializeFilterOrder4Optimization, and the cost of the designs.
#include "filters/MFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AudioBenchSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MFilterBenchFile
{

namespace
{
constexpr int Sections = 10;
constexpr int Block = 512;

// Holds one cascade in two forms, ten second-order sections and five fourth-order blocks, each
// with its own state. The channel buffers are shared and filtered in place, so each pass works on
// the output of the one before.
struct Cascade
{
    MFilter sections[Sections];
    MFilterState states[2][Sections];
    MFilterOrder4State fused[2][Sections / 2];
    MFilterOrder4* blocks[Sections / 2] = {};
    std::vector<float> channels[2];

    Cascade()
    {
        // Low-pass and peak sections alternate, from 500 Hz up to 14 kHz, which stays below half
        // the sample rate.
        for (int k = 0; k < Sections; ++k)
            sections[k].Initialize(k % 2 ? MFilterType::Peak : MFilterType::LowPass, 3.0, 500.0 + 1500.0 * k, 48000.0,
                                   0.7 + 0.1 * k);
        // The fusing call takes two states, but only the coefficients are wanted here. RunFused
        // keeps its history in the fused array instead.
        MFilterState scratch[2];
        // Sections must be even, since each step also takes section k + 1. For k = 4, sections 4
        // and 5 become block 2.
        for (int k = 0; k < Sections; k += 2)
            blocks[k / 2] = sections[k].InitializeFilterOrder4Optimization(sections[k + 1], scratch[0], scratch[1]);
        for (std::vector<float>& c : channels)
        {
            c.resize(Block);
            for (int i = 0; i < Block; ++i)
                c[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.01 * i));
        }
    }

    // Runs one section over the whole block before the next, with the state held in locals and
    // written back at the end so the next call continues from it.
    void RunSections()
    {
        for (int c = 0; c < 2; ++c)
        {
            float* x = channels[c].data();
            for (int k = 0; k < Sections; ++k)
            {
                const MFilter& f = sections[k];
                MFilterState& s = states[c][k];
                double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
                for (int i = 0; i < Block; ++i)
                {
                    const double v = x[i];
                    // The feedback terms are added, so f1 and f2 already carry their sign.
                    const double y = f.b0 * v + f.b1 * x1 + f.b2 * x2 + f.f1 * y1 + f.f2 * y2;
                    // The older value moves first; the other way round both would end up holding
                    // the newest sample.
                    x2 = x1;
                    x1 = v;
                    y2 = y1;
                    y1 = y;
                    x[i] = static_cast<float>(y);
                }
                // The braces fill by position, and this order interleaves outputs and inputs,
                // unlike the locals above.
                s = {y1, x1, y2, x2};
            }
        }
    }

    void RunFused()
    {
        for (int c = 0; c < 2; ++c)
        {
            float* x = channels[c].data();
            for (int k = 0; k < Sections / 2; ++k)
            {
                const MFilterOrder4& b = *blocks[k];
                MFilterOrder4State& s = fused[c][k];
                double x1 = s.x1, x2 = s.x2, x3 = s.x3, x4 = s.x4, y1 = s.y1, y2 = s.y2, y3 = s.y3, y4 = s.y4;
                for (int i = 0; i < Block; ++i)
                {
                    const double v = x[i];
                    // Nine products replace the ten of two separate sections, and the result is
                    // rounded to float once instead of twice. The two forms can therefore differ
                    // in the last bits.
                    const double y = b.b0 * v + b.b1 * x1 + b.b2 * x2 + b.b3 * x3 + b.b4 * x4 + b.a1 * y1 + b.a2 * y2 +
                                     b.a3 * y3 + b.a4 * y4;
                    x4 = x3, x3 = x2, x2 = x1, x1 = v;
                    y4 = y3, y3 = y2, y2 = y1, y1 = y;
                    x[i] = static_cast<float>(y);
                }
                // Here all the inputs come first and then the outputs, unlike the second-order
                // state.
                s = {x1, x2, x3, x4, y1, y2, y3, y4};
            }
        }
    }
};

void CascadeSectionByScalarSection(benchmark::State& state)
{
    Cascade cascade;
    for (auto _ : state)
    {
        cascade.RunSections();
        benchmark::DoNotOptimize(cascade.channels[0].data());
    }
    // Counts samples, 1024 per pass, not section-samples.
    state.SetItemsProcessed(state.iterations() * 2 * Block);
}
BENCHMARK(CascadeSectionByScalarSection);

void CascadeFusedFourthOrder(benchmark::State& state)
{
    Cascade cascade;
    for (auto _ : state)
    {
        cascade.RunFused();
        benchmark::DoNotOptimize(cascade.channels[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Block);
    AudioBench::ReportRatio(
        state, "vs_scalar_sections", [&] { cascade.RunFused(); }, [&] { cascade.RunSections(); }, 200);
}
BENCHMARK(CascadeFusedFourthOrder);

// A full design against the gain-only redesign the dynamic equaliser runs
// per sample.
void PeakRedesignByMultiplier(benchmark::State& state)
{
    MFilter f;
    f.Initialize(MFilterType::Peak, 6.0, 1000.0, 48000.0, 1.0);
    double a = 1.0;
    for (auto _ : state)
    {
        // Climbs by 0.01 percent a step and returns to 1 after passing 2, about 6900 steps later,
        // so consecutive redesigns get different multipliers.
        a = a > 2.0 ? 1.0 : a * 1.0001;
        f.InitializeWithMultiplier(a);
        benchmark::DoNotOptimize(f.b0);
    }
    double gain = 0.0;
    // Both sides nudge their argument on every call, so neither repeats the design it has just
    // made.
    AudioBench::ReportRatio(
        state, "vs_full_design", [&] { f.InitializeWithMultiplier(a += 1e-6); },
        [&] { f.Initialize(MFilterType::Peak, gain += 1e-6, 1000.0, 48000.0, 1.0); }, 100000);
}
BENCHMARK(PeakRedesignByMultiplier);
} // namespace

} // namespace MFilterBenchFile
