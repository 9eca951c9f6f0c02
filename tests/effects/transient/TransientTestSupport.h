#pragma once

#include <memory>
#include <string>

#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "transient/MTransientMBPlugin.h"
#include "transient/MTransientPlugin.h"
#include "xml/MXmlStore.h"

// What the transient shaper's tests share: the module as the grid makes it
// or as a band of the multiband shaper (its parent's identifier is all a band
// knows of it), prepared for a sample rate and a channel count.
namespace TransientTest
{

using DynamicsModuleTest::Configured;
using DynamicsModuleTest::GridParams;

struct Module : Configured
{
    enum class Kind
    {
        Basic,
        Full,
        Band
    };

    explicit Module(Kind kind = Kind::Basic, double rate = 48000.0, int channels = 2)
        : bandParent(GridParams()),
          plugin(static_cast<MTransientPlugin&>(kind == Kind::Full ? MTransientPluginInterface(GridParams())
                                                                   : MTransientPluginBasicInterface(GridParams())))
    {
        bandParent.InitializePluginID("MTransientMB", "Dynamics");
        if (kind == Kind::Band)
        {
            plugin.parent = &bandParent;
            plugin.SetPluginFlag(MPlugin::FlagSubPlugin, true);
        }
        plugin.InitializePlugin();
        Prepare(rate, channels);
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }

    // The core's set-up steps of the module: SetupBasicPlugin, then
    // AnyChangeNotify.
    void Prepare(double rate, int channels) { DynamicsModuleTest::PrepareModule(plugin, rate, channels); }

    MAudioPlugin bandParent;
    MTransientPlugin& plugin;
};

// The multiband transient shaper as its plain factory makes it, with a band
// count and a crossover type, set up for stereo at a rate the way a host
// prepares a plug-in of its own; blocks run through Full_Process with two
// buses of channelSlots channels each (main input, side chain).
struct Multiband : Configured
{
    explicit Multiband(int bands = 1, int type = MAudioPluginMB::MCrossoverType::Analog, int block = 256,
                       double rate = 48000.0)
        : plugin(static_cast<MTransientMBPlugin&>(MTransientMBPluginInterface(GridParams())))
    {
        plugin.InitializePlugin();
        plugin.interfaceSampleRate = rate;
        plugin.fullChannels = 2;
        plugin.maxBlockSize = block;
        plugin.disableOnSilence = 0;
        if (bands != plugin.activeBandCount)
            plugin.CreateDefaultBands(bands, 0);
        plugin.crossoverType.SetIndex(type);
        plugin.Setup();
    }
    ~Multiband()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }
    MTransientPlugin& Band(int i) { return static_cast<MTransientPlugin&>(plugin.GetBandPlugin(i)); }

    MTransientMBPlugin& plugin;
};

// Sets an on/off parameter as an edit does.
inline void SetSwitch(MParameterBool& parameter, bool on)
{
    parameter.SetParameterEdited(on ? 1.0 : 0.0);
}

inline std::string State(MAudioPlugin& plugin)
{
    MXmlItem state(MStringT<60>("S"));
    MXmlStore store(state, true);
    plugin.Store(store);
    return DynamicsModuleTest::XmlText(state);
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

} // namespace TransientTest
