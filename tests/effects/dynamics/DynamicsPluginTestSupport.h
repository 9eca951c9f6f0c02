#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "dynamics/MDynamicsMBPlugin.h"
#include "dynamics/MDynamicsPlugin.h"
#include "xml/MXmlStore.h"

// What the dynamics module's tests share: the module as the grid makes it
// (with a module object, so that its engine has the side-chain equalizer),
// set up for a rate and a channel count, blocks of main input and side
// chain, and the stored state as text.
namespace DynamicsPluginTest
{

using DynamicsModuleTest::Channels;
using DynamicsModuleTest::Configured;
using DynamicsModuleTest::MoveValue;
using DynamicsModuleTest::SetValue;

using DynamicsModuleTest::ParamsWithModule;
using DynamicsModuleTest::QuietAdapter;

struct Module : Configured
{
    explicit Module(bool full = false, double rate = 48000.0, int channels = 2)
        : plugin(static_cast<MDynamicsPlugin&>(full ? MDynamicsPluginInterface(ParamsWithModule())
                                                    : MDynamicsPluginBasicInterface(ParamsWithModule())))
    {
        plugin.InitializePlugin();
        Prepare(rate, channels);
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }

    void Prepare(double rate, int channels) { DynamicsModuleTest::PrepareModule(plugin, rate, channels); }

    // A change as the framework serves it outside a block.
    void Change() { plugin.AnyChangeNotify(); }

    // Blocks of main input (and side chain, after the module's channel
    // slots) through the block routine, in pieces of block samples; the
    // output channels.
    std::vector<std::vector<float>> Render(std::vector<std::vector<float>> const& main,
                                           std::vector<std::vector<float>> const* side = nullptr, int block = 256)
    {
        int const channels = static_cast<int>(main.size());
        int const slots = plugin.channelSlots;
        int const samples = static_cast<int>(main[0].size());
        Channels in(2 * slots, block);
        Channels out(channels, block);
        std::vector<std::vector<float>> y(static_cast<std::size_t>(channels));
        for (int at = 0; at < samples; at += block)
        {
            int const n = std::min(block, samples - at);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    in[c][i] = main[c][at + i];
                    in[slots + c][i] = side != nullptr ? (*side)[c][at + i] : 0.0f;
                }
            plugin.ProcessBasicPlugin(in.Get(), out.Get(), n);
            for (int c = 0; c < channels; ++c)
                y[c].insert(y[c].end(), out[c].begin(), out[c].begin() + n);
        }
        return y;
    }

    MDynamicsPlugin& plugin;
};

// A sine of a level in dB on every channel.
inline std::vector<std::vector<float>> Sine(int channels, int samples, double decibels, double hertz = 1000.0,
                                            double rate = 48000.0)
{
    double const amplitude = std::pow(10.0, decibels / 20.0);
    std::vector<std::vector<float>> x(static_cast<std::size_t>(channels), std::vector<float>(samples));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            x[c][i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hertz * i / rate));
    return x;
}

// The peak of samples [from, to) in dB.
inline double PeakDb(std::vector<float> const& x, int from, int to)
{
    double peak = 0.0;
    for (int i = from; i < to; ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
    return 20.0 * std::log10(std::max(peak, 1e-30));
}

inline void SetSwitch(MParameterBool& parameter, bool on)
{
    parameter.SetParameterEdited(on ? 1.0 : 0.0);
}

inline void SetSection(MParameterGroup& group, bool on)
{
    group.SetParameterEdited(on ? 1.0 : 0.0);
}

inline std::string State(MAudioPlugin& plugin)
{
    return DynamicsModuleTest::StoredState(plugin);
}

// Loads a hand-built stored form: the attributes and children of the root.
inline void Load(MAudioPlugin& plugin, std::string const& inside)
{
    MXmlItem state(MStringT<60>("S"));
    std::string const text = "<S " + inside;
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    stream.Seek(0, MStream::FromStart);
    state.Load(stream);
    MXmlStore store(state, false);
    plugin.Store(store);
}

} // namespace DynamicsPluginTest
