// The VST 3 adapter's own cost, as ratios against the plug-in work it wraps:
// creating and initialising an instance against constructing the plug-in,
// state out and in against SaveSettings and LoadSettings on the same
// plug-in, and a block through process (with 0, 10 or 100 parameter points)
// against the interface's ProcessAudio handed the same points directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "data/MBuffer.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "AudioBenchSupport.h"
#include "MHostTestPlugin.h"
#include "MVST3HostObjects.h"
#include "vst3/MAudioPluginVST3Adapter.h"

using namespace Steinberg;

namespace
{
// Returns the total wall time of all rounds, not the mean, so two results can be divided only when
// both used the same number of rounds.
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
    // The static's initialiser runs once per process, so every benchmark can call this first,
    // before it creates an instance, and later calls do nothing.
    static bool const done = []
    {
        setenv("HOME", "/tmp", 1);
        return true;
    }();
    (void)done;
}

// The caller owns the one reference this returns and gives it back through Release. The host must
// outlive the adapter, which is initialised with its address.
MAudioPluginVST3Adapter* CreateInitialised(Vst::HostApplication& host)
{
    FUnknown* made = MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb");
    // The adapter inherits FUnknown through more than one interface, so a direct downcast would be
    // ambiguous. Going through IAudioProcessor picks one path, the same one Release uses for its
    // release call.
    auto* adapter = static_cast<MAudioPluginVST3Adapter*>(static_cast<Vst::IAudioProcessor*>(made));
    static_cast<Vst::IComponent*>(adapter)->initialize(&host);
    return adapter;
}

// Undoes CreateInitialised in reverse: terminate first, then the reference is dropped. The pointer
// must not be used afterwards.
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
    // A round includes terminate and release, just as the plug-in's round below includes its
    // destruction, so both sides time a whole lifetime.
    double const adapter = Seconds([&] { Release(CreateInitialised(host)); }, rounds);
    double const plugin = Seconds(
        [&]
        {
            // The parameters are built inside the round and count towards the plug-in's time.
            MPluginCreateParams params(MStringT<60>("Driftchamber"), MStringT<60>("Reverb"));
            std::unique_ptr<MAudioPlugin> made(MAudioPlugin::CreatePlugin(params));
            benchmark::DoNotOptimize(made.get());
        },
        rounds);
    // Here the adapter's time is divided by the plug-in's, the opposite way round from
    // BM_VST3Process: 3 ms against 2 ms gives 1.5, and higher means more overhead. A zero
    // reference time reports 0 rather than dividing by it.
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
        // Writing leaves the position at the end of the stream, so it is rewound; setState would
        // otherwise start reading after the saved bytes.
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
            // LoadSettings is fed an MBuffer, so the written bytes are taken out of the stream
            // before they are loaded.
            MBuffer bytes = blob.GetMBufferAndDetach();
            adapter->LoadSettings(bytes);
        },
        rounds);
    state.counters["vs_save_load_settings"] = direct > 0 ? throughHost / direct : 0.0;
    Release(adapter);
}
BENCHMARK(StateOutAndIn)->Unit(benchmark::kMicrosecond);

// The counter is ProcessAudio's time over process's: 1.0 means the adapter
// adds nothing. The points fall on two parameters, spread over the block.
void BM_VST3Process(benchmark::State& state)
{
    PrivateHome();
    constexpr int Frames = 256;
    int const pointCount = static_cast<int>(state.range(0));
    Vst::HostApplication host;
    MAudioPluginVST3Adapter* adapter = CreateInitialised(host);
    Vst::ProcessSetup setup = {Vst::kRealtime, Vst::kSample32, Frames, 48000.0};
    // VST 3 wants the processing setup given while the component is inactive, then setActive, then
    // setProcessing, so these calls keep that order.
    adapter->setupProcessing(setup);
    static_cast<Vst::IComponent*>(adapter)->setActive(true);
    adapter->setProcessing(true);
    MAudioPlugin* plugin = adapter->GetPlugin();

    MVST3ProcessBuffers buffers;
    // Two stereo input buses and one stereo output bus, each channel 256 samples long.
    buffers.Prepare({2, 2}, {2}, Frames);
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Frames; ++i)
                buffers.Input(b, c)[i] = 0.1f;
    struct Point
    {
        Vst::ParamID id;
        int32 offset;
        double value;
    };
    std::vector<Point> points;
    // Points alternate between parameters 0 and 5, and each pair shares an offset. With 10 points
    // the offsets are 0, 51, 102, 153 and 204; with 100 the last is 49 * 256 / 50 = 250, so all
    // stay inside the block and rise within each queue. Values run from 0 to 6/7. With no points
    // the loop body, and its division by (0 + 1) / 2 = 0, is not reached.
    for (int p = 0; p < pointCount; ++p)
        points.push_back(
            {static_cast<Vst::ParamID>(p % 2 == 0 ? 0 : 5), (p / 2) * Frames / ((pointCount + 1) / 2), (p % 7) / 7.0});
    Vst::ProcessData data;
    buffers.Bind(data, Frames);
    MVST3ParameterChanges changes;
    if (pointCount > 0)
    {
        // The calls need somewhere to write an index; it is reused for queues and points and its
        // value is not read.
        int32 index = 0;
        Vst::IParamValueQueue* even = changes.addParameterData(0, index);
        Vst::IParamValueQueue* odd = changes.addParameterData(5, index);
        for (Point const& p : points)
            (p.id == 0 ? even : odd)->addPoint(p.offset, p.value, index);
        // The data keeps just the address of changes, and every block is handed the same points
        // again.
        data.inputParameterChanges = &changes;
    }

    // The same bus-major slots the adapter lays out.
    int const slots = plugin->channelSlots;
    // Slots are grouped by bus: with 2 slots, bus 0 takes entries 0 and 1 and bus 1 takes 2 and 3.
    // Slots beyond the second channel stay null, and the check against slots keeps a narrower bus
    // from spilling into the next one.
    std::vector<float*> in(static_cast<std::size_t>(2 * slots), nullptr);
    std::vector<float*> out(static_cast<std::size_t>(slots), nullptr);
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2 && c < slots; ++c)
            in[static_cast<std::size_t>(b * slots + c)] = buffers.Input(b, c);
    for (int c = 0; c < 2 && c < slots; ++c)
        out[static_cast<std::size_t>(c)] = buffers.Output(0, c);

    auto adapterBlock = [&]
    {
        adapter->process(data);
    };
    // Hands over the points one by one before the audio, in list order, so the two parameters
    // interleave here, while the adapter gets them as two separate queues.
    auto interfaceBlock = [&]
    {
        for (Point const& p : points)
            plugin->ProcessHostAutomationRequest(p.offset, static_cast<int>(p.id), p.value);
        adapter->ProcessAudio(in.data(), out.data(), Frames);
    };
    for (auto _ : state)
        adapterBlock();
    AudioBench::ReportRatio(state, "ProcessAudio/process", adapterBlock, interfaceBlock, 200);
    // The component is deactivated before Release terminates it.
    static_cast<Vst::IComponent*>(adapter)->setActive(false);
    Release(adapter);
}
BENCHMARK(BM_VST3Process)->Arg(0)->Arg(10)->Arg(100);
} // namespace
