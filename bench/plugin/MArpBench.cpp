// The arpeggiator on the audio path: a held four-note chord played in
// 1/64 triplets at 120 bpm (the chord row on every step), one Process call per 32-sample sub-block,
// against decoding the MIDI messages it played through a plain MIDI
// processor in the same run; the counter "vs_decode" is the sequencer's
// time over the decoder's for the same stretch of audio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "events/MRealTimeScope.h"
#include "midi/MMIDIProcessor.h"
#include "modulators/MArp.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MArpBenchFile
{

namespace
{

constexpr int Block = 32;
constexpr int Blocks = 4096;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

struct Message
{
    int offset;
    char bytes[4];
};

class ArpBenchPlugin : public MAudioPlugin
{
public:
    ArpBenchPlugin() : MAudioPlugin(Params())
    {
        sampleRate = 48000.0;
        midiState.tempo = 120.0;
        midiState.position = 0.0;
        sent.reserve(1 << 16);
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
    void GenerateMIDIEvent(int offset, char* message) override
    {
        if (recording)
            sent.push_back({offset, {message[0], message[1], message[2], message[3]}});
    }

    bool recording = false;
    std::vector<Message> sent;
};

template <class F>
double Seconds(F&& f)
{
    auto const start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ArpChordSubBlocks(benchmark::State& state)
{
    ArpBenchPlugin plugin;
    MAudioPlugin::MArp arp(plugin);
    arp.enabled.SetParameterEdited(1.0);
    arp.rate.SetIndex(9);
    // The chord row in every column: all four notes on every step.
    MAudioPlugin::MArp::MBank& bank = *arp.GetBank(1);
    for (int c = 0; c < MAudioPlugin::MArp::Columns; ++c)
    {
        bank.matrix[18 * MAudioPlugin::MArp::Columns + c] = 0;
        bank.matrix[24 * MAudioPlugin::MArp::Columns + c] = 1;
    }
    MMIDINoteParams note;
    note.kind = MMIDINoteParams::NoteOn;
    note.velocity = 1.0;
    for (int key : {60, 64, 67, 71})
    {
        note.note = static_cast<std::uint8_t>(key);
        arp.ProcessNotePerform(note, 1);
    }
    MRealTimeScope realTime;
    auto run = [&]
    {
        for (int b = 0; b < Blocks; ++b)
            arp.Process(Block);
    };
    for (auto _ : state)
        run();
    plugin.recording = true;
    double const ours = Seconds(run);
    plugin.recording = false;
    MMIDIProcessor decoder;
    double const decode = Seconds(
        [&]
        {
            for (Message& m : plugin.sent)
                benchmark::DoNotOptimize(decoder.ProcessMIDIEvent(m.offset, m.bytes));
        });
    state.counters["messages"] = static_cast<double>(plugin.sent.size());
    state.counters["vs_decode"] = decode > 0.0 ? ours / decode : 0.0;
}
BENCHMARK(ArpChordSubBlocks);

} // namespace

} // namespace MArpBenchFile
