#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "support/plugin/ModuleTestHelpers.h"
#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "runtime/MModule.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// What the dynamics family's module tests share: the plug-in core's
// process-wide configuration as a fresh process without a configuration
// file leaves it (so that no test reads the user's data folder), channel
// buffers, a quiet host adapter, parameter setters and the stored state as
// text.
namespace DynamicsModuleTest
{

inline void Configure()
{
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
        MAudioPlugin::ConfirmationEnabled = 1;
        MAudioPlugin::DefaultColorsByType = 1;
        MAudioPlugin::AllowStyleChangeToFit = 1;
    }
}

// Configures the core before a member plug-in is constructed.
struct Configured
{
    Configured() { Configure(); }
};

// The creation parameters a grid hands to every module it makes.
inline MPluginCreateParams& GridParams()
{
    static MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    return params;
}

// The creation record of a grid whose product has a module object (so that
// the dynamics engine has its side-chain equalizer).
inline MPluginCreateParams& ParamsWithModule()
{
    static MModule module;
    static MPluginCreateParams params(&module, "Driftchamber", "Reverb");
    return params;
}

// The core's set-up steps for a rate and a channel count: SetupBasicPlugin,
// then AnyChangeNotify, the update it asks for taken.
inline void PrepareModule(MAudioPlugin& plugin, double rate, int channels)
{
    plugin.sampleRate = rate;
    plugin.dspChannels = channels;
    plugin.processingChannels = channels;
    plugin.SetupBasicPlugin();
    plugin.AnyChangeNotify();
    plugin.TakeUpdateNeeded();
}

// A host adapter that asks nothing of a host.
class QuietAdapter : public MAudioPluginInterface
{
public:
    void StartAutomation(int) override {}
    void PerformAutomation(int, double) override {}
    void FinishAutomation(int) override {}
    void GenerateMIDIEvent(int, char*) override {}

    // Binds a module as the registry makes it (the adapter owns it from then
    // on), processing silence too, set up for 48 kHz stereo in blocks of up
    // to maxBlock samples.
    void Adopt(MAudioPlugin& plugin, int maxBlock)
    {
        plugin.disableOnSilence = 0;
        SetPlugin(plugin, MStringT<60>("VST3"));
        InterfaceInitialized();
        SetSampleRate(48000.0);
        SetChannels(2, 2);
        SetMaxBlockSize(maxBlock);
        SetOffline(0);
        Setup(0);
    }

    // Stereo blocks of 256 samples through the adapter, the signal on both
    // main channels of inputs input channels (the rest, a side chain, silent);
    // the left output.
    std::vector<float> RenderLeft(std::vector<float> const& x, int inputs = 2)
    {
        std::vector<float> y;
        std::vector<std::vector<float>> in(static_cast<std::size_t>(inputs), std::vector<float>(256));
        std::vector<std::vector<float>> out(2, std::vector<float>(256));
        std::vector<float*> inPointers;
        for (auto& channel : in)
            inPointers.push_back(channel.data());
        float* outputs[] = {out[0].data(), out[1].data()};
        for (std::size_t at = 0; at + 256 <= x.size(); at += 256)
        {
            for (int c = 0; c < 2; ++c)
                std::copy(x.begin() + static_cast<long>(at), x.begin() + static_cast<long>(at + 256), in[c].begin());
            ProcessAudio(inPointers.data(), outputs, 256);
            y.insert(y.end(), out[0].begin(), out[0].end());
        }
        return y;
    }
};

using ModuleTestHelpers::Channels;
using ModuleTestHelpers::MoveValue;
using ModuleTestHelpers::SetValue;

// An element as its minimal text form, without the XML declaration.
inline std::string XmlText(MXmlItem const& item)
{
    MMemoryStream stream;
    item.SaveXML(stream, 0, 1);
    std::string text(static_cast<std::size_t>(stream.GetSize()), '\0');
    stream.Seek(0, MStream::FromStart);
    stream.Read(text.data(), static_cast<long long>(text.size()));
    if (text.rfind("<?", 0) == 0)
        text.erase(0, text.find("?>") + 2);
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
        text.erase(text.begin());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The stored state as text.
inline std::string StoredState(MAudioPlugin& plugin)
{
    MXmlItem state(MStringT<60>("S"));
    MXmlStore store(state, true);
    plugin.Store(store);
    return XmlText(state);
}

} // namespace DynamicsModuleTest
