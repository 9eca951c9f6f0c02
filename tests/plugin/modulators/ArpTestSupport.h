#pragma once

#include "MPluginCreateParams.h"
#include "kernel/events/MEventTestSupport.h"
#include "modulators/MArp.h"
#include "modulators/MLFO.h"
#include "kernel/text/MStringTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ArpTest
{

// The shared text helper, also under this namespace's name.
using ::Text;

inline MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Arp", "Tests");
    return params;
}

// One MIDI message the plug-in sent to the host, at an absolute sample.
struct Sent
{
    long long sample;
    int status;
    int key;
    int velocity;
    bool operator==(Sent const&) const = default;
};

// A plug-in at 48 kHz that records what it sends to the host and counts
// the clearings of its note bookkeeping.
class ArpPlugin : public MAudioPlugin
{
public:
    ArpPlugin() : MAudioPlugin(Params())
    {
        sampleRate = 48000.0;
        midiState.tempo = 120.0;
        midiState.position = 0.0;
        midiState.sampleRate = 48000.0;
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
    void GenerateMIDIEvent(int offset, char* message) override
    {
        sent.push_back({blockStart + offset, static_cast<std::uint8_t>(message[0]),
                        static_cast<std::uint8_t>(message[1]), static_cast<std::uint8_t>(message[2])});
    }
    void ProcessPanic() override
    {
        ++panics;
        MAudioPlugin::ProcessPanic();
    }

    std::vector<Sent> sent;
    long long blockStart = 0;
    int panics = 0;
};

// An LFO that counts the phase resets it receives.
class CountingLFO : public MAudioPlugin::MLFO
{
public:
    explicit CountingLFO(MAudioPlugin& plugin) : MLFO(plugin) {}
    void MIDIReset() override { ++resets; }
    int resets = 0;
};

} // namespace ArpTest
