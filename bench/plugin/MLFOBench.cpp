// One LFO sub-block (32 samples at 48 kHz, 8 targets, "Random" mode with
// its smooth curve) against the reference a caller would write without it:
// a scalar loop of std::sin over the 32 samples and 8 direct edited-then-
// processing writes of the last value. The counter "vs_sin_loop" is the
// reference's time over the LFO's (above 1: the LFO is faster).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "modulation/MParameterAccess.h"
#include "modulators/MLFO.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

namespace
{

constexpr int Block = 32;
constexpr int Targets = 8;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "LFOBench", "Bench");
    return params;
}

class BenchPlugin : public MAudioPlugin
{
public:
    BenchPlugin() : MAudioPlugin(Params())
    {
        sampleRate = 48000.0;
        ids.reserve(Targets);
        for (int i = 0; i < Targets; ++i)
        {
            ids.push_back("T" + std::to_string(i));
            auto p = std::make_unique<MParameterDoubleT<MValuePercents, double>>();
            p->value.SetMinimum(0.0);
            p->value.SetMaximum(1.0);
            p->value.OnRangeChanged();
            p->SetD(this, MStringT<4>(ids.back().c_str()), MStringT<4>(ids.back().c_str()), MStringT<4>());
            AddParameter(*p, MStringT<60>());
            parameters.push_back(std::move(p));
        }
        CreateLFOs(1);
        MLFO& lfo = *lfos[0];
        for (int i = 0; i < Targets; ++i)
        {
            auto* link = new MLFOParameter(this);
            link->targetID = MStringT<60>(ids[i].c_str());
            link->UpdateParameterAssociation();
            link->fullRange = 0;
            lfo.Add(link);
        }
        lfo.mode = MLFOMode::Random;
        lfo.Initialize();
        lfo.enabled.SetParameterEdited(1.0);
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    std::vector<std::string> ids;
    std::vector<std::unique_ptr<MParameterDoubleT<MValuePercents, double>>> parameters;
};

template <class Body>
double Seconds(Body&& body, int rounds)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round)
    {
        auto const start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            body();
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / rounds);
    }
    return best;
}

void BM_LFOSubBlock(benchmark::State& state)
{
    BenchPlugin plugin;
    MAudioPlugin::MLFO& lfo = *plugin.lfos[0];
    for (auto _ : state)
        lfo.Process(nullptr, Block, 1);
    double phase = 0.0;
    double const step = 1.0 / 48000.0;
    auto reference = [&]
    {
        double v = 0.0;
        for (int i = 0; i < Block; ++i)
        {
            v = std::sin(6.283185307179586 * phase);
            phase += step;
        }
        for (int t = 0; t < Targets; ++t)
        {
            double const r = 0.5 + 0.25 * v;
            if (plugin.parameters[t]->SetParameterEdited(r))
                plugin.parameters[t]->SetParameterProcessing(r);
        }
        benchmark::DoNotOptimize(v);
    };
    double const lfoTime = Seconds([&] { lfo.Process(nullptr, Block, 1); }, 2000);
    double const referenceTime = Seconds(reference, 2000);
    state.counters["vs_sin_loop"] = referenceTime / lfoTime;
}
BENCHMARK(BM_LFOSubBlock);

} // namespace
