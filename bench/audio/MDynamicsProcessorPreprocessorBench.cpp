// The side-chain preprocessor with every stage on over a 512-sample block,
// against the same filter sections run directly through the kernels (the
// reference: what its stages cost without the preprocessor around them).
#include "dynamics/MDynamicsProcessorPreprocessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AudioBenchSupport.h"
#include "kernels/MFilterRunners.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicsProcessorPreprocessorBenchFile
{

namespace
{
constexpr int Block = 512;

struct Rig
{
    MDynamicsProcessorPreprocessor preprocessor;
    MDynamicsProcessorPreprocessor::State state;
    // Filter memory for RunDirect alone. Both paths share the preprocessor's coefficients, but
    // with a shared state each would continue from the other's history.
    MDynamicsProcessorPreprocessor::State direct;
    std::vector<float> in = std::vector<float>(Block);
    std::vector<float> out = std::vector<float>(Block);
    std::vector<float> scratch = std::vector<float>(Block);

    Rig()
    {
        MDynamicsProcessorPreprocessor& p = preprocessor;
        p.sideChainEnabled = true;
        p.minimumFrequency = 60.0;
        p.maximumFrequency = 8000.0;
        p.gain = 0.5;
        p.psychoAcousticPrefiltering = true;
        p.kWeighting = true;
        p.threePhaseFiltering = true;
        p.Reset(48000.0);
        p.ResetState(state);
        p.ResetState(direct);
        // At 48 kHz the two sines lie near 76 Hz and 2.3 kHz, both between the 60 Hz and 8 kHz
        // limits set above.
        for (int i = 0; i < Block; ++i)
            in[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.01 * i) + 0.3 * std::sin(0.3 * i));
    }

    void RunPreprocessor() { preprocessor.ProcessSamples(state, in.data(), out.data(), Block, 1); }

    // Repeats the stages by hand. The first cascade reads the input and writes the output buffer;
    // the later ones work in place there, so the input stays intact for the next run.
    void RunDirect()
    {
        MDynamicsProcessorPreprocessor& p = preprocessor;
        float* y = out.data();
        MFilterMultiProcessSamplesPtr(p.psychoAcousticFilters, direct.psychoAcoustic, 4, in.data(), y, Block, 0);
        MFilterMultiProcessSamplesPtr(p.kWeightingFilters, direct.kWeighting, 2, y, y, Block, 0);
        MFilterProcessSamplesFloatPtr(p.lowPass, direct.lowPass, y, y, Block);
        MFilterProcessSamplesFloatPtr(p.highPass, direct.highPass, y, y, Block);
        float* b = scratch.data();
        // The shifter turns one signal into a pair, one half replacing y and the other going to
        // the scratch buffer. The loop below needs both halves at once.
        p.phaseShifter.Process(direct.phaseShifter, y, y, b, Block);
        // Averages the magnitudes of the pair along four axes 45 degrees apart, which depends
        // little on phase. For y = 1, b = 0 the sum is 1 + 0 + 0.707 + 0.707 = 2.414, and the two
        // factors bring it to about 0.427. The last factor repeats the gain of 0.5 set in the
        // constructor as a literal, so the two must change together.
        for (int i = 0; i < Block; ++i)
            y[i] = (std::fabs(y[i]) + std::fabs(b[i]) + std::fabs((y[i] + b[i]) * 0.70710677f) +
                    std::fabs((y[i] - b[i]) * 0.70710677f)) *
                   0.35355339f * 0.5f;
    }
};

void PreprocessorEveryStage(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
    {
        rig.RunPreprocessor();
        benchmark::DoNotOptimize(rig.out.data());
    }
    state.SetItemsProcessed(state.iterations() * Block);
    AudioBench::ReportRatio(
        state, "vs_direct_sections", [&] { rig.RunPreprocessor(); }, [&] { rig.RunDirect(); }, 200);
}
BENCHMARK(PreprocessorEveryStage);
} // namespace

} // namespace MDynamicsProcessorPreprocessorBenchFile
