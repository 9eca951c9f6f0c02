// Loads arbitrary bytes as a text XML arrangement into a grid host with
// nested grid types in its registry: placement, module elements, banks,
// the older forms and nested grids. Nothing may crash, hang or leak; a
// document the reader refuses ends as its exception, every other problem
// ends in the load report.
#include <cstddef>
#include <cstdint>

#include "FuzzPluginParams.h"
#include "modular/MXXXPlugin.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static MXXXPlugin& grid = []() -> MXXXPlugin&
    {
        auto* made = new MXXXPlugin(FuzzPluginParams(), 1, 6);
        made->InitializePlugin();
        made->interfaceSampleRate = 48000.0;
        made->Setup();
        return *made;
    }();
    MMemoryStream stream;
    stream.Write(data, static_cast<long long>(size));
    stream.Seek(0, MStream::FromStart);
    MXmlItem root;
    try
    {
        root.LoadXML(stream);
    }
    catch (MException const&)
    {
        return 0;
    }
    try
    {
        MXmlStore store(root, false);
        grid.Store(store);
        MXmlItem saved(MStringT<60>("Settings"));
        MXmlStore again(saved, true);
        grid.Store(again);
    }
    catch (MException const&)
    {
    }
    return 0;
}
