// Loads arbitrary bytes as a plug-in state: any stored form the tree reader
// accepts, inflating to a bounded size, then the guarded state load with
// every settings group. Nothing may crash, hang or leak; errors end as
// exceptions of the tree reader.
#include <cstddef>
#include <cstdint>

#include "FuzzPluginParams.h"
#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{

class FuzzPlugin : public MAudioPlugin
{
public:
    FuzzPlugin() : MAudioPlugin(FuzzPluginParams())
    {
        lfoCount = 2;
        defaultChannelCount = 4;
        synchronizePhaseAvailable = true;
        parallelizationAvailable = true;
        mpeMainControllers = true;
        InitializePlugin();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static FuzzPlugin plugin;
    MMemoryStream stream;
    stream.Write(data, static_cast<long long>(size));
    stream.Seek(0, MStream::FromStart);
    MXmlItem root;
    try
    {
        MAudioPlugin::LoadStateTree(root, stream);
    }
    catch (MException const&)
    {
        return 0;
    }
    // The first byte also chooses a preset load and the compact state.
    root.SetPresetMark(size > 0 && (data[0] & 1) != 0);
    plugin.multiParametersOnlyState = size > 0 && (data[0] & 2) != 0;
    MXmlStore store(root, false);
    plugin.PerformStoreAndUpdate(store, true, true);
    return 0;
}
