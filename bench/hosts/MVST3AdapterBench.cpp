// The VST 3 adapter's own cost, as ratios against the plug-in work it wraps:
// creating and initialising an instance against constructing the plug-in,
// and state out and in against SaveSettings and LoadSettings on the same
// plug-in.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "data/MBuffer.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "streams/MStream.h"
#include "MHostTestPlugin.h"
#include "vst3/MAudioPluginVST3Adapter.h"

using namespace Steinberg;

namespace
{
template <class F>
double Seconds(F round, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the benchmarks out of the user's folders.
void PrivateHome()
{
    static bool const done = []
    {
        setenv("HOME", "/tmp", 1);
        return true;
    }();
    (void)done;
}

MAudioPluginVST3Adapter* CreateInitialised(Vst::HostApplication& host)
{
    FUnknown* made = MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb");
    auto* adapter = static_cast<MAudioPluginVST3Adapter*>(static_cast<Vst::IAudioProcessor*>(made));
    static_cast<Vst::IComponent*>(adapter)->initialize(&host);
    return adapter;
}

void Release(MAudioPluginVST3Adapter* adapter)
{
    static_cast<Vst::IComponent*>(adapter)->terminate();
    static_cast<Vst::IAudioProcessor*>(adapter)->release();
}

void CreateAndInitialize(benchmark::State& state)
{
    PrivateHome();
    Vst::HostApplication host;
    // One instance stays alive so that the module is not rebuilt each round.
    MAudioPluginVST3Adapter* keeper = CreateInitialised(host);
    for (auto _ : state)
        Release(CreateInitialised(host));
    constexpr int rounds = 50;
    double const adapter = Seconds([&] { Release(CreateInitialised(host)); }, rounds);
    double const plugin = Seconds(
        [&]
        {
            MPluginCreateParams params(MStringT<60>("Driftchamber"), MStringT<60>("Reverb"));
            std::unique_ptr<MAudioPlugin> made(MAudioPlugin::CreatePlugin(params));
            benchmark::DoNotOptimize(made.get());
        },
        rounds);
    state.counters["vs_plugin_construction"] = plugin > 0 ? adapter / plugin : 0.0;
    Release(keeper);
}
BENCHMARK(CreateAndInitialize)->Unit(benchmark::kMicrosecond);

void StateOutAndIn(benchmark::State& state)
{
    PrivateHome();
    Vst::HostApplication host;
    MAudioPluginVST3Adapter* adapter = CreateInitialised(host);
    Vst::IComponent& component = *adapter;
    auto outAndIn = [&]
    {
        MemoryStream stream;
        component.getState(&stream);
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        component.setState(&stream);
    };
    for (auto _ : state)
        outAndIn();
    constexpr int rounds = 100;
    double const throughHost = Seconds(outAndIn, rounds);
    double const direct = Seconds(
        [&]
        {
            MMemoryStream blob;
            adapter->SaveSettings(blob);
            MBuffer bytes = blob.GetMBufferAndDetach();
            adapter->LoadSettings(bytes);
        },
        rounds);
    state.counters["vs_save_load_settings"] = direct > 0 ? throughHost / direct : 0.0;
    Release(adapter);
}
BENCHMARK(StateOutAndIn)->Unit(benchmark::kMicrosecond);
} // namespace
