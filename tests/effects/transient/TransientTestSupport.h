#pragma once

#include <memory>
#include <string>

#include "effects/dynamics/DynamicsModuleTestSupport.h"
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
    void Prepare(double rate, int channels)
    {
        plugin.sampleRate = rate;
        plugin.dspChannels = channels;
        plugin.processingChannels = channels;
        plugin.SetupBasicPlugin();
        plugin.AnyChangeNotify();
        plugin.TakeUpdateNeeded();
    }

    MAudioPlugin bandParent;
    MTransientPlugin& plugin;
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
