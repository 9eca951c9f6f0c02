// The VST2 entry points of the module: VSTPluginMain, which hosts look up,
// and the instance factory behind it.

#include "vst2/MVST2Entry.h"

#include "core/MAudioPlugin.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "vst2/MAudioPluginVSTAdapter.h"

extern "C" MVST2_EXPORT Vst2::MAudioPluginVSTAdapter*
MVST2DispatchCreateInstance(char const* name, char const* category, std::int32_t code, Vst2::HostCallback audioMaster)
{
    MAudioPlugin* plugin = nullptr;
    Vst2::MAudioPluginVSTAdapter::PluginBound = false;
    try
    {
        MStringT<60> productName;
        productName << (name != nullptr ? name : "");
        MStringT<60> productCategory;
        productCategory << (category != nullptr ? category : "");
        MDLLEXPORTENTER(productName);
        MPluginCreateParams params(productName, productCategory);
        plugin = MAudioPlugin::CreatePlugin(params);
        if (plugin == nullptr)
            return nullptr;
        // VST2 instances stay stereo per bus unless surround or ambisonics
        // is on; changed before any other thread can see the plug-in.
        plugin->moreThanTwoChannelsPerBus = false;
        auto* adapter = new Vst2::MAudioPluginVSTAdapter(audioMaster, *plugin, code);
        if (adapter->IsConstructionFailed())
        {
            // Its message was shown; a half-built instance never reaches the host.
            delete adapter;
            return nullptr;
        }
        return adapter;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("VST Plugin main");
    }
    if (plugin != nullptr && !Vst2::MAudioPluginVSTAdapter::PluginBound)
    {
        try
        {
            delete plugin;
        }
        catch (...)
        {
        }
    }
    return nullptr;
}

extern "C" MVST2_EXPORT Vst2::AEffect* VSTPluginMain(Vst2::HostCallback audioMaster)
{
    if (audioMaster == nullptr || audioMaster(nullptr, Vst2::Host::Version, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    Vst2::MAudioPluginVSTAdapter* adapter =
        MVST2DispatchCreateInstance("Driftchamber", "Reverb", MVST2ProductCode, audioMaster);
    return adapter != nullptr ? adapter->getAeffect() : nullptr;
}
