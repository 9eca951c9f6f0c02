// Multiparameters on the audio path and in texts:
// - 28 slewing multiparameters with 4 links each, one before-audio pass per
//   32-sample sub-block, against writing the same 112 target values
//   directly (SetParameterEdited, then SetParameterProcessing) in the same
//   run; the counter "vs_direct" is the pass's time over the direct writes'.
// - the interpolated bank-name text against the plain percent text of the
//   same ratios; the counter "vs_percent" is the ratio of their times.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "events/MRealTimeScope.h"
#include "modulation/MMultiParameter.h"
#include "parameters/MParameterDouble.h"
#include "text/MLocale.h"
#include "values/MValuePercents.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMultiParameterBenchFile
{

namespace
{

constexpr int Multis = 28;
constexpr int LinksEach = 4;
constexpr int Block = 32;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

class MultiBenchPlugin : public MAudioPlugin
{
public:
    MultiBenchPlugin() : MAudioPlugin(Params())
    {
        targets.resize(Multis * LinksEach);
        for (int i = 0; i < Multis * LinksEach; ++i)
        {
            MStringT<60> id("T");
            id << MStringT<60>(i);
            targets[i] = std::make_unique<MParameterDoubleT<MValuePercents, double>>();
            targets[i]->SetD(this, id, id, "");
            AddParameter(*targets[i], "");
        }
        CreateMultiParameters(Multis);
        sampleRate = 48000.0;
        for (int m = 0; m < Multis; ++m)
        {
            MMultiParameter& multi = *multiParameters[m];
            for (int l = 0; l < LinksEach; ++l)
            {
                auto* link = new MMultiParameterItem(this);
                MStringT<60> id("T");
                id << MStringT<60>(m * LinksEach + l);
                link->targetID = id;
                link->UpdateParameterAssociation();
                multi.Add(link);
            }
            multi.speed.SetParameterEdited(1.0);
            multi.speed.SetParameterProcessing(1.0);
        }
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    std::vector<std::unique_ptr<MParameterDoubleT<MValuePercents, double>>> targets;
};

template <class F>
double Seconds(F&& f, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MultiParameterPass(benchmark::State& state)
{
    MultiBenchPlugin plugin;
    MRealTimeScope realTime;
    // Each pass sweeps toward the far end, so every link writes every time.
    auto pass = [&](int i)
    {
        for (int m = 0; m < Multis; ++m)
        {
            MAudioPlugin::MMultiParameter& multi = *plugin.multiParameters[m];
            double const host = (i / 1000) & 1 ? 0.0 : 1.0;
            multi.GetParameter().SetBoth(host);
            multi.ProcessBeforeAudioProcessing(Block);
        }
    };
    int i = 0;
    for (auto _ : state)
        pass(i++);
    int const rounds = 20000;
    double const ours = Seconds(pass, rounds);
    double const direct = Seconds(
        [&](int k)
        {
            double const v = (k & 1023) / 1024.0;
            for (auto& target : plugin.targets)
                if (target->SetParameterEdited(v))
                    target->SetParameterProcessing(v);
        },
        rounds);
    state.counters["vs_direct"] = ours / direct;
}
BENCHMARK(MultiParameterPass);

void InterpolatedBankText(benchmark::State& state)
{
    MultiBenchPlugin plugin;
    MAudioPlugin::MMultiParameter& multi = *plugin.multiParameters[0];
    multi.mode = MMultiParameterMode::Banks;
    multi.valueMode = MMultiParameterValueMode::ByBankNameInterpolated;
    multi.SetBankCount(4);
    char const* const names[4] = {"100 Hz", "300 Hz", "1000 Hz", "5000 Hz"};
    for (int k = 0; k < 4; ++k)
        multi.bankNames[k] = names[k];
    auto text = [&](int i)
    {
        benchmark::DoNotOptimize(multi.GetRatioText((i & 1023) / 1023.0));
    };
    int i = 0;
    for (auto _ : state)
        text(i++);
    int const rounds = 100000;
    double const ours = Seconds(text, rounds);
    double const percent =
        Seconds([&](int k) { benchmark::DoNotOptimize(Locale.PercentsToString((k & 1023) / 1023.0)); }, rounds);
    state.counters["vs_percent"] = ours / percent;
}
BENCHMARK(InterpolatedBankText);

} // namespace

} // namespace MMultiParameterBenchFile
