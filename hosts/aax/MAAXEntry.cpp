/*
 * Presents the plug-in to an AAX host: describes it, creates its instances and editors, and passes
 * audio callbacks on. GetEffectDescriptions starts the description, which builds a plug-in to
 * learn its buses and channels, caches the answer and derives a component for each supported
 * channel layout. The host later comes back through the procedures registered there. Each instance
 * is an adapter that owns its plug-in, and the audio callback finds it through the private data of
 * the context. The information cache is shared by the whole process and guarded by a mutex.
 */
#include "aax/MAAXEntry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "MPluginCreateParams.h"
#include "aax/MAAXGUI.h"
#include "core/MAudioPlugin.h"
#include "files/MFile.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"

namespace
{
constexpr char const* ProductName = "Driftchamber";
constexpr char const* ProductCategory = "Reverb";
constexpr std::uint32_t ReverbCategory = 8;
// The same number as MVersionInt, written out separately; the two have to change together.
constexpr std::uint32_t PackageVersion = 0x20100;
// Also the base of the native type IDs, so changing it changes the ID of each layout.
constexpr AAX_CTypeID VendorCode = AAX_FourCharCode("TRVL");
constexpr AAX_CTypeID ProductCode = AAX_FourCharCode("DrCb");
// Base of the AudioSuite type IDs. Layout offsets run from 0 to 35 on both bases, so the bases
// have to lie at least 36 apart to keep the IDs distinct.
constexpr AAX_CTypeID SecondTypeBase = 0x32353F2B;

// Properties of a component's process procedure.
enum : AAX_CTypeID
{
    PropertyManufacturerID = 11,
    PropertyProductID = 12,
    PropertyPlugInID_Native = 13,
    PropertyPlugInID_AudioSuite = 14,
    PropertyCanBypass = 60,
    PropertyInputStemFormat = 51,
    PropertyOutputStemFormat = 52,
    PropertyUsesClientGUI = 304,
    PropertySupportsSaveRestore = 308,
};

MStringT<60> TextOf(char const* text)
{
    // A null text becomes an empty one, so callers can pass on a host's pointer unchecked.
    MStringT<60> out;
    out << (text != nullptr ? text : "");
    return out;
}

std::mutex& InformationLock()
{
    // Created on first use, which the language makes thread-safe and independent of the order of
    // static initialisers.
    static std::mutex lock;
    return lock;
}

// Access the map only while holding InformationLock.
std::map<std::string, MAAXPluginInformation>& Informations()
{
    static std::map<std::string, MAAXPluginInformation> known;
    return known;
}

// The entries' guard: anything thrown below them answers 0x8000FFFF.
template <typename Body>
AAX_Result Entry(Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (...)
    {
        return AAX_ENTRY_FAILED;
    }
}
} // namespace

AAX_EStemFormat MAAXStemFormat(int channels)
{
    static AAX_EStemFormat const formats[] = {AAX_eStemFormat_None, 0x00000001u, 0x00010002u, 0x00020003u, 0x00040004u,
                                              0x00050005u,          0x00060006u, 0x000B0007u, 0x000C0008u};
    // The channel count is the index; counts outside 0 to 8 answer None, as 0 does.
    return channels >= 0 && channels <= 8 ? formats[channels] : AAX_eStemFormat_None;
}

// ---- description ---------------------------------------------------------------------------------

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    if (collection == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
    if (descriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // Throws when the plug-in cannot be built. Nothing has been added to the collection by then.
    GetPlugInDescription(descriptor);
    collection->AddEffect(ProductName, descriptor);
    collection->SetManufacturerName(MCompany);
    collection->AddPackageName(ProductName);
    collection->SetPackageVersion(PackageVersion);
    return AAX_SUCCESS;
}

void GetPlugInDescription(AAX_IEffectDescriptor* descriptor)
{
    MAAXPluginInformation info;
    MAAXDispatchGetPluginInformationImplementation(ProductName, ProductCategory, info);
    descriptor->AddName(ProductName);
    descriptor->AddCategory(ReverbCategory);
    descriptor->AddProcPtr(reinterpret_cast<void*>(&MAAXCreateInstance), kAAX_ProcPtrID_Create_EffectParameters);
    descriptor->AddProcPtr(reinterpret_cast<void*>(&MAAXCreateGUI), kAAX_ProcPtrID_Create_EffectGUI);
    for (int out = 1; out <= 8; ++out)
    {
        // Each output count reserves out consecutive offsets, described or not.
        int const start = out * (out - 1) / 2;
        // The start depends on the output count alone, so a layout keeps its type ID when the
        // channel limits change.
        if (out < info.minChannels || out > info.maxChannels)
            continue;
        // One or two outputs accept each input count up to their own; larger layouts need equal
        // counts. The offsets are 0 for 1 in 1 out, 1 for 1 in 2 out, 2 for 2 in 2 out, and 3 + 2
        // = 5 for 3 in 3 out.
        if (out <= 2)
        {
            for (int in = 1; in <= out && in <= info.maxChannels; ++in)
                DescribeAlgorithmComponent(descriptor, info, in, out, start + in - 1, false);
        }
        else
            DescribeAlgorithmComponent(descriptor, info, out, out, start + out - 1, false);
    }
}

void DescribeAlgorithmComponent(AAX_IEffectDescriptor* descriptor, MAAXPluginInformation const& info, int inputChannels,
                                int outputChannels, int idOffset, bool)
{
    AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
    // Only this layout is left out; the caller goes on with the others.
    if (component == nullptr)
        return;
    // AAX uses a field index as the position of a pointer in the context structure, so the
    // MAAXField values must agree with the layout of MAAXContext that the process callback reads.
    component->AddAudioIn(MAAXFieldInputs);
    // Bus 1 is the main input, so a side chain needs a second bus.
    if (info.inputBusCount >= 2)
        component->AddSideChainIn(MAAXFieldSideChainIndex);
    component->AddAudioOut(MAAXFieldOutputs);
    // Bus 1 is the main output added above. Three output buses therefore give the stems "Output 2"
    // and "Output 3".
    for (int k = 2; k <= info.outputBusCount; ++k)
    {
        std::string const name = "Output " + std::to_string(k);
        component->AddAuxOutputStem(0, AAX_eStemFormat_Stereo, name.c_str());
    }
    component->AddAudioBufferLength(MAAXFieldBufferLength);
    component->AddDataInPort(MAAXFieldBypassPacket, 4, 1);
    // Eight bytes hold one 64-bit pointer: the adapter's address, read back in
    // MAAXProcessCallback.
    component->AddPrivateData(MAAXFieldPrivateData, 8, 0);
    if (info.receivesMIDI)
        component->AddMIDINode(MAAXFieldMidiInput, AAX_eMIDINodeType_LocalInput, ProductName, 0xFFFF);
    if (info.sendsMIDI)
        component->AddMIDINode(MAAXFieldMidiOutput, AAX_eMIDINodeType_LocalOutput, "Driftchamber Out", 0xFFFF);
    AAX_IPropertyMap* properties = component->NewPropertyMap();
    if (properties != nullptr)
    {
        auto const offset = static_cast<AAX_CTypeID>(idOffset);
        properties->AddProperty(PropertyManufacturerID, static_cast<AAX_CPropertyValue>(VendorCode));
        properties->AddProperty(PropertyProductID, static_cast<AAX_CPropertyValue>(ProductCode));
        properties->AddProperty(PropertyCanBypass, 1);
        properties->AddProperty(PropertyInputStemFormat,
                                static_cast<AAX_CPropertyValue>(MAAXStemFormat(inputChannels)));
        properties->AddProperty(PropertyOutputStemFormat,
                                static_cast<AAX_CPropertyValue>(MAAXStemFormat(outputChannels)));
        // Both IDs take the same offset: 3 in 3 out gets VendorCode + 5 and SecondTypeBase + 5. A
        // host tells component types apart by these IDs, and saved sessions refer to them, so the
        // numbering must stay stable.
        properties->AddProperty(PropertyPlugInID_Native, static_cast<AAX_CPropertyValue>(VendorCode + offset));
        properties->AddProperty(PropertyPlugInID_AudioSuite, static_cast<AAX_CPropertyValue>(SecondTypeBase + offset));
        properties->AddProperty(PropertyUsesClientGUI, 1);
        properties->AddProperty(PropertySupportsSaveRestore, 1);
    }
    component->AddProcessProc_Native(&MAAXProcessCallback, properties, nullptr, nullptr, nullptr);
    descriptor->AddComponent(component);
}

// ---- information and creation ---------------------------------------------------------------------

void MAAXDispatchGetPluginInformationImplementation(char const* name, char const* category, MAAXPluginInformation& info)
{
    // The newline keeps pairs apart that would otherwise join to the same key, such as "ab" with
    // "c" and "a" with "bc".
    std::string const key = std::string(name != nullptr ? name : "") + '\n' + (category != nullptr ? category : "");
    {
        // Held for the lookup alone. The block ends before the build, so the slow construction
        // does not run under this lock.
        std::lock_guard<std::mutex> hold(InformationLock());
        auto known = Informations().find(key);
        if (known != Informations().end())
        {
            info = known->second;
            return;
        }
    }
    // Building a plug-in is costly (the product loads its whole patch): once
    // per process and name.
    MStringT<60> const productName = TextOf(name);
    // Enters the module first, because the module object has to exist before a plug-in of it is
    // created.
    MDLLEXPORTENTER(productName);
    MPluginCreateParams params(productName, TextOf(category));
    std::unique_ptr<MAudioPlugin> plugin(MAudioPlugin::CreatePlugin(params));
    // Throwing here leaves the cache without an entry, so a later request tries the build again.
    if (plugin == nullptr)
        throw MException(MStringT<60>("The plug-in could not be created."), MException::InvalidArgument);
    plugin->InitializePlugin();
    // Collected locally, so that info and the cache change only after the tear-down has succeeded
    // as well.
    MAAXPluginInformation gathered;
    gathered.inputBusCount = plugin->inputBusCount;
    gathered.outputBusCount = plugin->outputBusCount;
    gathered.minChannels = plugin->minimumChannelCount;
    // The default count serves as the upper limit: with a minimum of 1 and a default of 2, only
    // the mono and stereo layouts are described.
    gathered.maxChannels = plugin->defaultChannelCount;
    gathered.receivesMIDI = plugin->receivesMIDI;
    gathered.sendsMIDI = plugin->sendsMIDI;
    plugin->DestroyPlugin();
    plugin.reset();
    info = gathered;
    std::lock_guard<std::mutex> hold(InformationLock());
    Informations()[key] = gathered;
}

// Empties the cache, so the next query builds a plug-in again. Information already copied out is
// unaffected.
void MAAXForgetPluginInformation()
{
    std::lock_guard<std::mutex> hold(InformationLock());
    Informations().clear();
}

MAudioPluginAAXAdapter* MAAXDispatchCreateImplementation(char const* name, char const* category)
{
    // Declared outside the try block so that the code after the handlers can delete a plug-in that
    // no adapter has taken over. Null means there is nothing left to free.
    MAudioPlugin* plugin = nullptr;
    try
    {
        MStringT<60> const productName = TextOf(name);
        MDLLEXPORTENTER(productName);
        MPluginCreateParams params(productName, TextOf(category));
        plugin = MAudioPlugin::CreatePlugin(params);
        if (plugin == nullptr)
            return nullptr;
        // The pointer is cleared only once the constructor has returned; if it throws, plugin is
        // still set and is deleted at the end.
        auto* adapter = new MAudioPluginAAXAdapter(*plugin);
        plugin = nullptr; // bound: the adapter owns it
        // The adapter can also signal failure by a flag instead of an exception. Deleting it then
        // disposes of the plug-in it owns.
        if (adapter->IsConstructionFailed())
        {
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
        // Only unexpected types are reported here, since MCreatePluginGuarded has already shown
        // the user an MException thrown by the product's constructor.
        MReportUnexpectedException("AAX Plugin main");
    }
    delete plugin;
    return nullptr;
}

// The create procedure registered with the host takes no arguments, so the product's name and
// category are supplied here.
AAX_CEffectParameters* MAAXCreateInstance()
{
    return MAAXDispatchCreateImplementation(ProductName, ProductCategory);
}

void* MAAXCreateGUI()
{
    return MAAXDispatchCreateGUI(ProductName);
}

// ---- exports ------------------------------------------------------------------------------------------

MAAX_EXPORT AAX_Result ACFRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** definition)
{
    // Runs inside Entry because an exception must not leave an exported function and unwind into
    // the host; the same holds for the entries below.
    return Entry([&] { return AAXRegisterPlugin(host, definition); });
}

MAAX_EXPORT AAX_Result ACFRegisterComponent(IACFUnknown* host, std::uint32_t index,
                                            IACFComponentDefinition** definition)
{
    return Entry([&] { return AAXRegisterComponent(host, index, definition); });
}

MAAX_EXPORT AAX_Result ACFGetClassFactory(IACFUnknown* host, void const* classID, void const* interfaceID,
                                          void** factory)
{
    return Entry([&] { return AAXGetClassFactory(host, classID, interfaceID, factory); });
}

MAAX_EXPORT AAX_Result ACFCanUnloadNow(IACFUnknown* host)
{
    return Entry([&] { return AAXCanUnloadNow(host); });
}

MAAX_EXPORT AAX_Result ACFStartup(IACFUnknown* host)
{
    return Entry([&] { return AAXStartup(host); });
}

MAAX_EXPORT AAX_Result ACFShutdown(IACFUnknown* host)
{
    return Entry([&] { return AAXShutdown(host); });
}

MAAX_EXPORT AAX_Result ACFGetSDKVersion(std::uint64_t* version)
{
    return Entry([&] { return AAXGetSDKVersion(version); });
}

MAAX_EXPORT AAX_CEffectParameters* MAAXDispatchCreateInstance(char const* name, char const* category)
{
    return MAAXDispatchCreateImplementation(name, category);
}

MAAX_EXPORT void* MAAXDispatchCreateGUI(char const* name)
{
    try
    {
        MDLLEXPORTENTER(TextOf(name));
        // Converted to the base class before it becomes void*, because the host reads the pointer
        // as AAX_CEffectGUI* and a base may lie at another address than the whole object.
        return static_cast<AAX_CEffectGUI*>(new MAAXGUI);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAAXGUI::Create");
    }
    return nullptr;
}

MAAX_EXPORT void MAAXDispatchGetPluginInformation(char const* name, char const* category, MAAXPluginInformation& info)
{
    MAAXDispatchGetPluginInformationImplementation(name, category, info);
}

MAAX_EXPORT void MAAXProcessCallback(void* const instancesBegin[], void const* instancesEnd)
{
    try
    {
        // The end pointer lies one past the last context and arrives untyped, hence the cast. A
        // null begin ends the loop at once.
        for (void* const* at = instancesBegin; at != nullptr && at < static_cast<void* const*>(instancesEnd); ++at)
        {
            auto const* context = static_cast<MAAXContext const*>(*at);
            // Skips just this context; the remaining instances are still processed.
            if (context == nullptr || context->privateData == nullptr)
                continue;
            MAudioPluginAAXAdapter* adapter = nullptr;
            // The private data holds the adapter's address, not the adapter. Copying the bytes
            // avoids assumptions about the block's type and alignment.
            std::memcpy(&adapter, context->privateData, sizeof adapter);
            if (adapter != nullptr)
                adapter->Process(*context);
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAAXAdapter::MAAXProcessCallback");
    }
}
