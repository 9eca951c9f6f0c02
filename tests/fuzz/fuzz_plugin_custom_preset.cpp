// Fuzz target: the custom preset files of a definition-driven plug-in, as
// users exchange them. Any bytes become the file of the current main preset
// and are read the way the preset window reads it (CustomLoadPreset: the
// multiparameters' values and links, the stored modules, the other preset
// identifiers' entries with their folders and names), then the same
// document is loaded for a second preset identifier. Every outcome is a
// loaded preset or an MException; names the file gives never lead outside
// the presets folder, and what loaded saves again. The presets live in a
// scratch home of the process's own, removed when it ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzInput.h"
#include "FuzzPluginParams.h"
#include "core/MAudioPlugin.h"
#include "core/MCustomPluginData.h"
#include "modulation/MMultiParameter.h"
#include "parameters/MParameterDouble.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "text/MString.h"
#include "threads/MLock.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"

namespace
{

// A module on the grid that the presets store: one parameter.
class Module : public MAudioPlugin
{
public:
    Module() : MAudioPlugin(FuzzPluginParams()) { frequency.SetD(this, "ModFreq", "", ""); }
    MParameterDoubleT<MValuePercents> frequency;
};

// Four multiparameters, three public, two further preset identifiers and
// two stored modules (one left out of product presets).
class PresetPlugin : public MAudioPlugin
{
public:
    PresetPlugin() : MAudioPlugin(FuzzPluginParams())
    {
        mix.SetD(this, "Mix", "", "");
        customPluginData = new MAudioPlugin::MCustomPluginData();
        MMemoryStream definition;
        const char text[] = "<plugin multi=\"4\" publicmulti=\"3\" name=\"Driftchamber\">"
                            "<presetid name=\"Room\">1, 3</presetid><presetid name=\"Tail\">2</presetid></plugin>";
        definition.Write(text, sizeof text - 1);
        definition.Seek(0, MStream::FromStart);
        customPluginData->LoadXML(definition);
        for (int i = 0; i < 4; ++i)
        {
            auto* multi = new MMultiParameter(*this);
            multi->index = i;
            multiParameters.Add(multi);
        }
        InitializeCustomPlugin();
        customPluginData->storedModules.Add(new MCustomStoreModule{MStringT<60>("Kept"), &kept, 1});
        customPluginData->storedModules.Add(new MCustomStoreModule{MStringT<60>("Left"), &left, 0});
    }
    MParameterDoubleT<MValuePercents> mix;
    Module kept, left;
};

MLock EventLock;

// The scratch home, made once: documents and machine-wide data below it.
std::string Home()
{
    static const std::string home = []
    {
        char pattern[] = "/tmp/drift-fuzz-presets-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr)
            std::abort();
        static const std::string base(made);
        // Gone with the process (libFuzzer ends with exit).
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(base, ignored);
            });
        setenv("HOME", base.c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (base + "/Documents").c_str(), 1);
        setenv("XDG_DATA_DIRS", (base + "/share").c_str(), 1);
        return base;
    }();
    return home;
}

std::string Text(const MStringT<60>& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out.push_back(static_cast<char>(s[i]));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MEventSynchronizer::AttachEventLock(&EventLock);
    const std::string home = Home();
    // An object of this function, destroyed at exit before the library's
    // globals give the element and attribute pools' blocks back (see the
    // LFO target).
    static PresetPlugin presetPlugin;
    PresetPlugin* const plugin = &presetPlugin;
    MAudioPlugin::MCustomPluginData& custom = *plugin->customPluginData;

    // The input as the current main preset "Fuzz" in the user's folder.
    custom.presetFolders[0][0] = MStringT<60>();
    plugin->GetCustomPresetName(MStringT<60>("")) = MStringT<60>("Fuzz");
    const std::string file =
        Text(plugin->GetCustomPresetFileName(MStringT<60>(), MStringT<60>("Fuzz"), MStringT<60>("")));
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
    try
    {
        plugin->CustomLoadPreset(MStringT<60>(""));
    }
    catch (MException const&)
    {
    }
    // The other identifiers' presets the file named stay inside the
    // presets folder.
    for (int i = 1; i < custom.presetIDs.GetCount(); ++i)
    {
        std::string named;
        try
        {
            named = Text(plugin->GetCustomPresetFileName(custom.presetFolders[0][i], custom.presetNames[0][i],
                                                         custom.presetIDs[i]));
        }
        catch (MException const&)
        {
            continue; // refused: fine
        }
        if (named.compare(0, home.size() + 1, home + "/") != 0)
            std::abort();
    }

    // The same document for a second identifier, then saved again.
    FuzzInput::Input input(data, size);
    MXmlItem document;
    try
    {
        document.Load(input.stream);
    }
    catch (MException const&)
    {
        return 0;
    }
    document.SetPresetMark(true);
    try
    {
        plugin->CustomLoadPreset(document, MStringT<60>("Room"));
    }
    catch (MException const&)
    {
        return 0;
    }
    MXmlItem saved("preset");
    saved.SetPresetMark(true);
    plugin->CustomSavePreset(saved, MStringT<60>(""));
    MMemoryStream written;
    saved.SaveXML(written, 0, 0);
    return 0;
}
