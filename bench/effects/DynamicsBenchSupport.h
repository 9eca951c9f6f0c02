#pragma once

// What the dynamics family's module benchmarks share: the core's
// configuration without the user's file, the grid's creation record with a
// module object, stereo buffers, a bare engine with what a module built and
// a multiband module's work by hand (its crossover, a bare engine per band
// and the sum), the reference its block is measured against.

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "MPluginCreateParams.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "dynamics/MDynamicsProcessorAdvanced.h"
#include "multiband/MAudioPluginMB.h"
#include "runtime/MModule.h"

namespace DynamicsBench
{
constexpr int Channels = 2;

inline void Configure()
{
    // No configuration file of the user's is read for the benchmark.
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
}

// The grid's creation record with a module object (the engine then has its
// side-chain equalizer, as in the product).
inline MPluginCreateParams& Params()
{
    static MModule module;
    static MPluginCreateParams params(&module, "Driftchamber", "Reverb");
    return params;
}

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

inline std::vector<float*> Pointers(std::vector<std::vector<float>>& channels)
{
    std::vector<float*> p;
    for (auto& c : channels)
        p.push_back(c.data());
    return p;
}

// A multiband module initialised for stereo at a rate and a block, with its
// default bands behind the "Analog" crossover, processing silence too (the
// caller sets its bands, then runs Setup).
inline void InitializeMultiband(MAudioPluginMB& module, int bands, double rate, int block)
{
    module.InitializePlugin();
    module.interfaceSampleRate = rate;
    module.fullChannels = Channels;
    module.maxBlockSize = block;
    module.disableOnSilence = 0;
    module.CreateDefaultBands(bands, 0);
    module.crossoverType.SetIndex(MAudioPluginMB::MCrossoverType::Analog);
}

// A bare stereo engine: the caller sets the values a module applies with its
// record (its look-ahead among them), then Build takes the record.
struct BareEngine
{
    void Build(MDynamicsProcessor::Settings settings, double rate, int block)
    {
        int const lookAhead = engine.lookAhead;
        engine.Reset(rate);
        MDynamicsProcessor::Capacity capacity;
        capacity.block = block;
        capacity.lookAhead = lookAhead;
        for (auto& s : states)
        {
            engine.PrepareState(s, capacity);
            engine.ResetState(s);
        }
        engine.Initialize(settings);
        for (auto& s : states)
        {
            engine.InitializeState(s);
            pointers.push_back(&s);
        }
    }
    void Process(float** in, float** out, int n) { engine.ProcessChannels(in, out, in, n, Channels, pointers.data()); }

    MDynamicsProcessorAdvanced engine;
    MDynamicsProcessorAdvanced::State states[Channels];
    std::vector<MDynamicsProcessorAdvanced::State*> pointers;
};

// A multiband module's work by hand: the crossover design at its edges and
// analog mode splitting each channel into its bands, the band's engine (one
// per band, the caller's) on each band, and the sum.
class BandsByHand
{
public:
    BandsByHand(MAudioPluginMB const& module, int bands, double rate, int block)
        : bands(bands), block(block), states(Channels),
          band(Channels, std::vector<float>(static_cast<std::size_t>(block), 0.0f)),
          processed(Channels, std::vector<float>(static_cast<std::size_t>(block), 0.0f)), bandIn(Pointers(band)),
          bandOut(Pointers(processed))
    {
        std::vector<double> edges(static_cast<std::size_t>(bands - 1));
        for (int j = 0; j + 1 < bands; ++j)
            edges[static_cast<std::size_t>(j)] =
                std::pow(10.0, module.bandLimits[static_cast<std::size_t>(j)]->GetProcessingValue());
        crossover.Initialize(bands, edges.data(), rate,
                             static_cast<MCrossoverGeneralizedType::Enum>(module.crossoverAnalogMode.GetIndex()));
        for (auto& s : states)
            crossover.Reserve(s, block);
    }

    void Process(float* const* in, float* const* out)
    {
        for (int c = 0; c < Channels; ++c)
            std::memset(out[c], 0, sizeof(float) * static_cast<std::size_t>(block));
        for (int b = 0; b < bands; ++b)
        {
            for (int c = 0; c < Channels; ++c)
                crossover.ProcessOptimized<float>(states[static_cast<std::size_t>(c)], b, in[c], bandIn[c], block);
            engines[static_cast<std::size_t>(b)]->Process(bandIn.data(), bandOut.data(), block);
            for (int c = 0; c < Channels; ++c)
                for (int i = 0; i < block; ++i)
                    out[c][i] += bandOut[c][i];
        }
    }

    std::vector<std::unique_ptr<BareEngine>> engines;

private:
    int bands;
    int block;
    MCrossoverGeneralized crossover;
    std::vector<MCrossoverGeneralized::StateOptimized<float>> states;
    std::vector<std::vector<float>> band;
    std::vector<std::vector<float>> processed;
    std::vector<float*> bandIn;
    std::vector<float*> bandOut;
};

} // namespace DynamicsBench
