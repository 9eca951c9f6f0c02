#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "utility/MRatioPlugin.h"
#include "xml/MXmlStore.h"

// What the ratio modules' tests share: a module as the grid makes it,
// initialised for a channel count, with the grid's channel layout (each bus
// channelSlots channels apart), and its stored state as text.
namespace RatioTest
{

using namespace DynamicsModuleTest;

// Owns a module made by a factory (or given), initialised and processing
// channels channels at 48 kHz with two channel slots per bus.
template <class T>
struct Module : Configured
{
    explicit Module(MAudioPlugin& made, int channels = 2) : plugin(static_cast<T&>(made))
    {
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = channels;
        plugin.processingChannels = channels;
        plugin.channelSlots = channels < 2 ? 2 : channels;
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }
    T& plugin;
};

// Buffers of two buses, channel c of bus b at index b * slots + c.
struct Buses
{
    Buses(int slots, int samples) : channels(2 * slots, samples), slots(slots) {}
    float** Get() { return channels.Get(); }
    std::vector<float>& At(int bus, int c) { return channels[bus * slots + c]; }
    void Fill(int bus, int c, float v) { std::fill(At(bus, c).begin(), At(bus, c).end(), v); }

    Channels channels;
    int slots;
};

inline std::string State(MAudioPlugin& plugin)
{
    MXmlItem state(MStringT<60>("S"));
    MXmlStore store(state, true);
    plugin.Store(store);
    return XmlText(state);
}

inline void Load(MAudioPlugin& plugin, std::string const& attributes)
{
    MXmlItem state(MStringT<60>("S"));
    std::string const text = "<S " + attributes + "/>";
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    stream.Seek(0, MStream::FromStart);
    state.Load(stream);
    MXmlStore store(state, false);
    plugin.Store(store);
}

} // namespace RatioTest
