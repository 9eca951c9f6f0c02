// The statics of the window registry: the GPU and display settings with
// their file "GPU.xml", the other switches the GUI core and the plug-in
// core read, the default style's factory and the styles shared by
// settings, and the piano's key table.
#include "core/MWindows.h"

#include "MPluginServices.h"
#include "core/MPianoKeys.h"
#include "core/MWindowsModule.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "runtime/MModule.h"
#include "saturation/MSaturation.h"
#include "styles/MBaseStyle.h"
#include "core/MStyle.h"
#include "styles/MTexturedStyle.h"
#include "text/MStringCompare.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// Null until the first MWindowsModule is constructed, and null again once the last one is
// destroyed.
MWindows* MWindows::Instance = nullptr;
MWindowSystem* MWindows::CreateDefaultWindowSystem()
{
    return MWindowSystemX11::Create();
}

namespace MWindowsSettings
{
// The default styles are textured styles.
struct TexturedStyleMaker final : MDefaultStyleMaker
{
    MStyle* Create() override { return new MTexturedStyle(); }
};

// The variable is never read; its initialiser does the work, installing the maker while the
// library's statics are initialised. Without it CreateDefaultStyle returns null unless another
// maker is installed.
[[maybe_unused]] MDefaultStyleMaker* const InstalledStyleMaker =
    MDefaultStyleMaker::Installed.Install(&MProcessService<TexturedStyleMaker>());
} // namespace MWindowsSettings

// The style comes back unregistered and not initialised. Callers register it before they load or
// initialise it, and turn a null into a NotImplemented exception.
MStyle* MWindows::CreateDefaultStyle()
{
    MDefaultStyleMaker* const maker = MDefaultStyleMaker::Installed.Get();
    return maker != nullptr ? maker->Create() : nullptr;
}

// The values here hold until LoadGPUSettings reads a file, and they are not all the load defaults
// passed in StoreGPUSettings: EnableGPU starts as 2, but a file without "Enable" sets it to 1.
std::int32_t MWindows::EnableGPU = 2;
bool MWindows::EnableHDPI = true;
std::int32_t MWindows::FPS = 40;
bool MWindows::EnablePluginKeyboardInput = false;
bool MWindows::PluginDisableOnSilence = true;
bool MWindows::CheckForUpdates = true;
bool MWindows::SaturationAntialiasing = true;
std::int32_t MWindows::SamplePreloadingLength = 1;
std::int32_t MWindows::SampleMaxMemory = 10000;
bool MWindows::SampleMinimizeSize = true;
std::int32_t MWindows::ParallelLoadingThreads = 4;
MStringT<60> MWindows::SampleRoot;
// Computed during static initialisation, and also the fallback in StoreSampleRoot. SampleRoot
// itself starts empty and gets this value only through a load.
MStringT<60> MWindows::SampleRootDefault =
    MPathFormat<0>::AppendPath(MFile::SystemPath::Get(MFile::SystemPath::Documents), MStringT<60>("Samples"));

std::int32_t MWindows::FlushMessagesEnabled = 1;
bool MWindows::EnableColorize = true;
bool MWindows::EnableColorizePanels = true;
bool MWindows::DefaultCollapsePluginToolbar = true;
bool MWindows::AllowWindowsBiggerThanScreen = false;
bool MWindows::EnableTabletMode = false;
std::int32_t MWindows::EnableDocumentation = 0;
MControl* MWindows::TheOnlyRelevantControl = nullptr;
bool MWindows::RightClickDefault = false;
bool MWindows::SilenceWhenBusy = false;
bool MWindows::EnableSecretFeatures = false;

MPianoKey PianoKeys[12] = {{9, 15, 0},  {19, 15, 1}, {27, 31, 0}, {37, 31, 1}, {46, 46, 0},  {55, 62, 0},
                           {65, 62, 1}, {73, 78, 0}, {83, 78, 1}, {91, 94, 0}, {101, 94, 1}, {110, 110, 0}};

namespace MWindowsSettings
{
MStringT<60> GPUSettingsPath()
{
    return MModule::GetDataPath_File_User_RootLevel(MStringT<60>("GPU.xml"));
}

// One integer setting: saved unless it is the load default, loaded as the
// default when absent.
void StoreInteger(MXmlStore& store, char const* name, std::int32_t& value, std::int32_t loadDefault)
{
    MStringAndHashT<24> const key{MStringT<60>(name)};
    MXmlItem& item = store.GetItem();
    if (store.IsSaving())
    {
        // The default is removed and not merely skipped, because the item may hold attributes from
        // the existing file. With 60 stored for "FPS" and the value back at 40, a skipped write
        // would bring 60 back on the next load.
        if (value == loadDefault)
            item.DeleteAttribute(key);
        else
            item.SetAttribute(key, MVariant(value));
    }
    else
        value = item.HasAttribute(key) ? item.GetAttribute().GetInt32() : loadDefault;
}

// One switch, as an 8-bit integer.
template <class T>
void StoreSwitch(MXmlStore& store, char const* name, T& value, T loadDefault)
{
    MStringAndHashT<24> const key{MStringT<60>(name)};
    MXmlItem& item = store.GetItem();
    if (store.IsSaving())
    {
        // Compares truth values, so any nonzero value counts as on and is written as 1. T is bool
        // for most switches and char for MXmlItem::DisableMBX.
        if ((value != 0) == (loadDefault != 0))
            item.DeleteAttribute(key);
        else
            item.SetAttribute(key, MVariant(static_cast<signed char>(value != 0 ? 1 : 0)));
    }
    else if (item.HasAttribute(key))
        value = static_cast<T>(item.GetAttribute().GetInt8());
    else
        value = loadDefault;
}

// The samples folder. An empty one is no folder at all: it counts as the
// default, and stays empty (the absolute form of an empty path would be the
// file system's root).
void StoreSampleRoot(MXmlStore& store)
{
    MStringAndHashT<24> const key{MStringT<60>("SampleRoot")};
    MXmlItem& item = store.GetItem();
    MStringT<60>& root = MWindows::SampleRoot;
    if (store.IsSaving())
    {
        if (root.IsEmpty() || root == MWindows::SampleRootDefault)
            item.DeleteAttribute(key);
        else
            item.SetAttribute(key, MVariant(root));
    }
    else
        root = item.HasAttribute(key) ? item.GetAttribute().GetString() : MWindows::SampleRootDefault;
    // Runs in both directions, after the attribute has been written when saving, so a save also
    // leaves the corrected path in memory.
    if (!root.IsEmpty())
        root = MPathFormat<0>::GetCorrectPath(root);
    // Done when loading only: a stored folder that no longer exists is replaced by the default,
    // while a save keeps the folder as set.
    if (store.IsLoading() && !MFile::IsDirectory(root))
        root = MWindows::SampleRootDefault;
}

bool RightClickDefault()
{
    return MWindows::RightClickDefault;
}
bool PluginDisableOnSilence()
{
    return MWindows::PluginDisableOnSilence;
}
bool SilenceWhenBusy()
{
    return MWindows::SilenceWhenBusy;
}
bool SecretFeaturesEnabled()
{
    return MWindows::EnableSecretFeatures;
}

// The plug-in core reads the switches through its options (the silence
// switches on the audio thread: a plain read).
struct WindowSystemOptions final : MPluginWindowSystemOptions
{
    // The namespace qualifier is needed: inside the class the bare name finds this method, which
    // would then call itself without end.
    bool RightClickDefault() override { return MWindowsSettings::RightClickDefault(); }
    bool PluginDisableOnSilence() override { return MWindowsSettings::PluginDisableOnSilence(); }
    bool SilenceWhenBusy() override { return MWindowsSettings::SilenceWhenBusy(); }
    bool SecretFeaturesEnabled() override { return MWindowsSettings::SecretFeaturesEnabled(); }
};

[[maybe_unused]] MPluginWindowSystemOptions* const Installed =
    MPluginWindowSystemOptions::Installed.Install(&MProcessService<WindowSystemOptions>());
} // namespace MWindowsSettings

// One list serves loading and saving, so names and defaults cannot drift apart between the two. A
// new setting belongs here, with the default that a file lacking it should give.
void MWindows::StoreGPUSettings(MXmlStore& store)
{
    using namespace MWindowsSettings;
    StoreInteger(store, "Enable", EnableGPU, 1);
    StoreSwitch(store, "HDPI", EnableHDPI, true);
    StoreInteger(store, "FPS", FPS, 40);
    StoreSwitch(store, "EnablePluginKeyboardInput", EnablePluginKeyboardInput, true);
    StoreSwitch(store, "PluginDisableOnSilence", PluginDisableOnSilence, true);
    StoreSwitch(store, "CheckForUpdates", CheckForUpdates, true);
    StoreSwitch(store, "SaturationAntialiasing", SaturationAntialiasing, true);
    StoreInteger(store, "SamplePreloadingLength", SamplePreloadingLength, 1);
    StoreInteger(store, "SampleMaxMemory", SampleMaxMemory, 4000);
    StoreSwitch(store, "SampleMinimizeSize", SampleMinimizeSize, true);
    // Value and default share one template type, so the default must be a char like the switch; a
    // plain 0 or false would not compile.
    StoreSwitch(store, "DisableMBX", MXmlItem::DisableMBX, char(0));
    StoreInteger(store, "ParallelLoadingThreads", ParallelLoadingThreads, 4);
    StoreSampleRoot(store);
    // Copies the switch to the flag held by MSaturation, after loads and saves alike. Relaxed
    // order is enough for the flag itself but publishes no other data with it.
    MSaturation::SaturationAntialiasing.store(SaturationAntialiasing ? 1 : 0, std::memory_order_relaxed);
}

void MWindows::LoadGPUSettings()
{
    try
    {
        MXmlItem item;
        // Throws before any setting is touched when the file cannot be read, so the statics then
        // keep their present values and do not take the load defaults.
        item.Load(MWindowsSettings::GPUSettingsPath());
        MXmlStore store(item, false);
        StoreGPUSettings(store);
    }
    catch (MException const&)
    {
    }
}

void MWindows::StoreGPUSettings()
{
    MStringT<60> const path = MWindowsSettings::GPUSettingsPath();
    MXmlItem item(MStringT<60>("GPU"));
    try
    {
        // Starting from the existing file preserves attributes that the settings list does not
        // know. The copy happens after a successful load, so a failed one leaves the fresh "GPU"
        // item.
        MXmlItem existing;
        existing.Load(path);
        item = existing;
    }
    catch (MException const&)
    {
    }
    MXmlStore store(item, true);
    StoreGPUSettings(store);
    item.SaveXML(path, 0);
    // Reached only when the write succeeds; an exception from SaveXML goes to the caller and skips
    // the restart.
    Start(GetTimerPeriod());
}

MStyle* MWindows::GetStyleBySettings(MWindowsModule& module, MXmlItem& settings)
{
    // The colour scheme is read from its store before the lock is taken, so
    // that the comparisons under the lock do no I/O.
    MXmlItem resolved(settings);
    MBaseStyle::ResolveColorScheme(resolved);
    // Held to the end, so that search and registration are one step: two modules asking for the
    // same configuration at once cannot both miss and each make a style.
    MLockerT<1> lock(MGlobalsInstance.guiLock, true);
    for (int i = 0; i < Styles.GetCount(); ++i)
        if (Styles[i]->IsSameConfiguration(resolved))
        {
            MStyle* const shared = Styles[i];
            // Adds the caller's reference, to be given back with ReleaseStyle. A shared style is
            // not initialised again for this module.
            RegisterStyle(*shared);
            return shared;
        }
    MStyle* const style = CreateDefaultStyle();
    if (style == nullptr)
        throw MException(MStringT<60>("Service \"create the default style\" is not implemented."),
                         MException::NotImplemented);
    // Registered before it is loaded, so the failure path can dispose of it through ReleaseStyle
    // like any other style.
    RegisterStyle(*style);
    try
    {
        style->LoadConfiguration(settings);
        style->Initialize(module);
    }
    catch (MException const&)
    {
        ReleaseStyle(*style);
        throw;
    }
    return style;
}
