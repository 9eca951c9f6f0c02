/*
 * Builds one fixed product out of the modular grid by reading its embedded definition and default
 * settings at set stages. The constructor fills customPluginData from the definition, and the
 * later stages read their counts, switches and lists from it, so it must exist first.
 * Initialisation loads the default settings into the grid and then reapplies what that load
 * overwrites. Saved state passes through StoreProduct, which both saves and loads: Store runs it
 * in full, while LoadStateBesideBlocks has it read the state without applying the values and then
 * hands them to the running blocks itself. The two share the slot values and the selected slot in
 * customPluginData.
 */
#include "custom/MCustomPlugin.h"

#include "MPluginServices.h"
#include "core/MAudioPluginInterface.h"
#include "core/MCustomPluginData.h"
#include "core/MPluginShared.h"
#include "core/MWindowsModule.h"
#include "modular/MModularSubPlugin.h"
#include "modulation/MMultiParameter.h"
#include "modulation/MParamLock.h"
#include "plugin/MCustomEditor.h"
#include "plugin/MPluginGuiInstaller.h"
#include "threads/MLock.h"
#include "resources/MCustomPluginBitmaps.h"
#include "resources/MCustomPluginDefinition.h"
#include "resources/MCustomPluginSettings.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <cstring>

namespace
{

// The keys up to latencyreporting are looked up with GetDefinitionInt on the definition itself; id
// and presets are attributes of its storemodule children.
constexpr MStringKey MultiKey("multi");
constexpr MStringKey ModKey("mod");
constexpr MStringKey MidiKey("midi");
constexpr MStringKey SideChainKey("sidechain");
constexpr MStringKey ResetOnPresetKey("resetonpreset");
constexpr MStringKey SmartInterpolationKey("smartinterpolation");
constexpr MStringKey LatencyReportingKey("latencyreporting");
constexpr MStringKey IdKey("id");
constexpr MStringKey PresetsKey("presets");

bool SameName(MStringT<60> const& a, char const* b)
{
    // The length limit is the largest int, so names are compared to their end and a shared
    // beginning is not enough.
    return MStringT<60>::CompareStrings(a, 0, MStringT<60>(b), 0, 0x7FFFFFFF) == 0;
}

// One "ignoremultiparameters" item: an optional "-", then the digits up to
// the first other character (none: 0). Blanks around the item are skipped.
int ReadItem(MStringT<60> const& text, int start, int end)
{
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    bool negative = false;
    if (start < end && text[start] == u'-')
    {
        negative = true;
        ++start;
    }
    // Growth stops once the value has nine digits, so the result fits an int however long the item
    // is. For example, 1234567890 gives 123456789: the tenth digit is dropped.
    long long value = 0;
    for (int i = start; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value < 100000000 ? value * 10 + (text[i] - u'0') : value;
    return static_cast<int>(negative ? -value : value);
}

// The embedded default settings are the same bytes for every instance:
// inflated and read once per process (a failure is thrown again on the next
// call), then only read, so instances on any thread copy the same tree.
MXmlItem const& DefaultSettingsTree()
{
    // A local static is initialised under the language's own guard: threads that arrive during the
    // first load wait for it and then see the finished tree.
    static MXmlItem const tree = []
    {
        MXmlItem root;
        MCustomPluginSettings::Load(root);
        return root;
    }();
    return tree;
}

} // namespace

// The order matters: the custom data must exist before the definition is loaded into it, and the
// definition must be loaded before the module switches are read from it.
MCustomPlugin::MCustomPlugin(MPluginCreateParams& params) : MXXX1Plugin(params)
{
    InitializePluginID("Driftchamber", "");
    delete customPluginData;
    // The pointer is null between the delete and the new, so an allocation that throws leaves no
    // pointer to freed memory behind.
    customPluginData = nullptr;
    customPluginData = new MCustomPluginData();
    CustomUpdateSelectedBValues();
    MCustomPluginDefinition::Load(*customPluginData);
    // Modules made later read these switches when they set up.
    GetShared().moduleFeatures.Load(*customPluginData);
}

MCustomPlugin::~MCustomPlugin() = default;

void MCustomPlugin::InitializePluginFeatures()
{
    // The base goes first; the values set below then replace whatever it chose for the same
    // fields.
    MAudioPluginModular::InitializePluginFeatures();
    minimumChannelCount = 1;
    defaultChannelCount = 2;
    multiParametersExportedOnly = true;
    multiParametersToHost = true;
    if (MModule* owner = GetModule())
        owner->SetSoftwareName(name2);

    MCustomPluginData const& data = *customPluginData;
    multiParameterCount = data.GetDefinitionInt(MultiKey, 0);
    lfoCount = data.GetDefinitionInt(ModKey, 0);
    controllerCount = data.GetDefinitionInt(MidiKey, 0);
    multiParametersToHost = true;
    resetOnPreset = data.GetDefinitionInt(ResetOnPresetKey, 0) != 0;
    // Any nonzero sidechain value gives two input buses, the main one and the side chain; zero
    // gives one.
    int const buses = data.GetDefinitionInt(SideChainKey, 0) != 0 ? 2 : 1;
    inputBusCount = buses;
    inputBusesInUse = buses;
    InitializeCustomPlugin();
    // The default settings replace these with their own block sizes when
    // they are loaded at initialisation.
    int const blockSize = data.GetDefinitionInt(SmartInterpolationKey, 32);
    GetShared().maxLFOBlockSize = blockSize;
    GetShared().maxLFOBlockSizeOffline = blockSize;
}

// The ignore list addresses multiparameters by number, so it can only be applied after the base
// has finished the features.
void MCustomPlugin::FinalizePluginFeatures()
{
    MXXXPlugin::FinalizePluginFeatures();
    ApplyIgnoredMultiParameters();
}

// Runs twice in an instance's life, from FinalizePluginFeatures and again from InitializePlugin.
// Without an ignoremultiparameters element it changes nothing. An error thrown part way leaves the
// items before it already applied.
void MCustomPlugin::ApplyIgnoredMultiParameters()
{
    MXmlItem* ignore = customPluginData->GetExistingSubItem(MStringT<60>("ignoremultiparameters"));
    if (ignore == nullptr)
        return;
    // Each one starts as storable again, so the outcome for this flag depends on the list alone
    // and not on what was loaded before.
    int const count = multiParameters.GetCount();
    for (int i = 0; i < count; ++i)
        multiParameters[i]->storable = 1;
    MStringT<60> const text = ignore->GetValue().GetString();
    int start = 0;
    // The index runs one past the last character so that the end of the text closes the final item
    // as a comma would. With "3,5" the comma at 1 yields item 3 and the end at 3 yields item 5,
    // which clear entries 2 and 4.
    for (int i = 0; i <= text.GetLength(); ++i)
    {
        if (i < text.GetLength() && text[i] != u',')
            continue;
        int const item = ReadItem(text, start, i);
        // An empty item reads as 0 and is refused here, so an empty element, a doubled comma or a
        // trailing comma throws. Negative items are refused the same way.
        if (item < 1 || item > count)
            throw MException("Incorrect ignore multiparameters settings.");
        multiParameters[item - 1]->storable = 0;
        multiParameters[item - 1]->storableInPresets = 0;
        start = i + 1;
    }
}

void MCustomPlugin::PostProcessParameters()
{
    MAudioPlugin::PostProcessParameters();
    int const published = customPluginData->GetPublicMulti();
    // The flag is written for both outcomes, so one set earlier is also cleared. With 3 published
    // out of 8, entries 0 to 2 are shown and 3 to 7 hidden.
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->GetParameter().SetFlag(MParameter::FlagShownToHost, i < published);
}

void MCustomPlugin::MakeStyleDefaults(MXmlItem const& definition, MXmlItem& defaults)
{
    defaults.SetName(MStringT<60>("D"));
    for (int i = 0; i < 4; ++i)
    {
        MStringT<60> const colour = MStringFormatter("color{0}").arg(i);
        // GetAttribute below takes no key: it returns the attribute this HasAttribute call found,
        // so no other lookup on the definition may come between them. A missing colour is skipped
        // and sets no default.
        if (!definition.HasAttribute(MStringAndHashT<24>(colour)))
            continue;
        MStringT<60> const text = definition.GetAttribute().GetString();
        MStringT<60> const main = MStringFormatter("MainColor{0}").arg(i);
        defaults.SetAttribute(MStringAndHashT<24>(main), MVariant(text));
    }
}

bool MCustomPlugin::InitializeMWindows()
{
    MPluginGuiInstaller::Install();
    // The cast gives null both when there is no module and when the module has no GUI part, so one
    // test covers both.
    auto* const module = dynamic_cast<MWindowsModule*>(GetModule());
    if (module == nullptr || customPluginData == nullptr)
        return false;
    try
    {
        MXmlItem defaults;
        MakeStyleDefaults(*customPluginData, defaults);
        module->InitMWindows(&defaults, nullptr, nullptr);
        return true;
    }
    catch (MException const&)
    {
        MPluginShowMessage(MStringT<60>("Could not load the required resources. The software hasn't been installed "
                                        "correctly. Please reinstall the software and contact our support if that "
                                        "doesn't help."));
        return false;
    }
}

MControl* MCustomPlugin::CreatePluginWindowObject(MControl& parent, MStringT<60> const& name)
{
    // The images are registered before the editor is built from the definition.
    LoadCustomPluginBitmaps();
    auto* const editor = new MCustomEditor(parent, name, *this);
    try
    {
        // Until this returns, the editor belongs to this method, so both handlers delete it before
        // passing the same exception on. Only an MException carries a message to log.
        editor->Load(nullptr);
    }
    catch (MException const& failure)
    {
        // The host is opening its window: the reason goes to the error log,
        // and window creation answers false.
        MPluginLogError(failure.GetMessage());
        delete editor;
        throw;
    }
    catch (...)
    {
        delete editor;
        throw;
    }
    return editor;
}

void MCustomPlugin::InitializePlugin()
{
    // The framework's own initialisation stays outside the held section; the steps inside build on
    // it.
    MAudioPlugin::InitializePlugin();
    RunHoldingInitialisation(
        [&]
        {
            LoadDefaultSettings();
            // The default settings store every multiparameter's "Storable" and
            // "StorableInPresets": the definition's list is applied again, or
            // it would have no effect.
            ApplyIgnoredMultiParameters();
            // Loading links moves no target: without this the modules would
            // play their own defaults until a control is first touched.
            ApplyMultiParameters();
            // Comes after the default settings, so whatever they did to the bypass does not last.
            SetBypass(false);
            MCustomPluginData const& data = *customPluginData;
            latencyReporting =
                static_cast<std::uint8_t>(data.GetDefinitionInt(LatencyReportingKey, latencyReporting) != 0 ? 1 : 0);
            // Comes last because each entry is looked up by id among the modules that the default
            // settings placed.
            LoadStoredModules();
        });
}

void MCustomPlugin::LoadDefaultSettings()
{
    // A copy of its own: loading may mark and cache in the tree it reads.
    MXmlItem settings(DefaultSettingsTree());
    MXmlStore store(settings, false);
    // The base's Store is named explicitly: the virtual call would reach this class's Store, which
    // reads the product state and not the grid's arrangement.
    MAudioPluginModular::Store(store);
}

void MCustomPlugin::LoadStoredModules()
{
    MCustomPluginData& data = *customPluginData;
    // Emptied first, so a repeated call does not list a module twice.
    data.storedModules.Clear();
    for (MXmlItem* child = data.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!SameName(child->GetName(), "storemodule"))
            continue;
        MStringT<60> const id = child->GetExistingAttribute(IdKey).GetString();
        auto* entry = new MCustomStoreModule();
        // The entry joins the list before the lookup below, which throws for an unknown id; the
        // list then still holds it and it is not lost.
        data.storedModules.Add(entry);
        entry->identifier = id;
        // Borrowed from the grid's module, so the entry is usable only while that module exists.
        entry->plugin = &GetPluginByID(id).GetPlugin();
        // An entry without a presets attribute counts as 1; with one, 0 gives 0 and any other
        // number gives 1.
        entry->storeInPresets = static_cast<std::uint8_t>(
            child->HasAttribute(PresetsKey) ? (child->GetAttribute().GetInt32() != 0 ? 1 : 0) : 1);
    }
}

void MCustomPlugin::StoreCustomPluginBaseSettings(MXmlStore& store)
{
    MAudioPluginModular::Store(store);
    // Loading an arrangement restores links without moving their targets, as in InitializePlugin,
    // so the targets are set here. A save needs none of this.
    if (store.IsLoading())
        ApplyMultiParameters();
}

void MCustomPlugin::Store(MXmlStore& store)
{
    MCatchAll("CustomPlugin::Store", [&] { StoreProduct(store, false); });
}

bool MCustomPlugin::LoadStateBesideBlocks(MXmlStore& store)
{
    MCustomPluginData& data = *customPluginData;
    if (!store.IsLoading() || parent != nullptr || !IsRunningBlocks() || data.storedModules.GetCount() > 0 ||
        (paramLock != nullptr && paramLock->enabled != 0))
        return false;
    // Bypass and oversampling are read ahead into locals, so each early return leaves the plug-in
    // unchanged for the full load that follows. StoreProduct reads the same two keys again later.
    char bypassed = bypass.IsOn() ? 1 : 0;
    store.Store("Bypass", bypassed, char(0));
    int exponent = data.oversampling.GetValue();
    store.Store("Oversampling", exponent, 0);
    // A new oversampling factor sets the whole chain up again.
    if (exponent != data.oversampling.GetValue())
        return false;
    int const bypassIndex = GetParameterIndex(bypass);
    bool const bypassChanges = (bypassed != 0) != bypass.IsOn();
    if (bypassChanges && bypassIndex < 0)
        return false;

    bool loaded = false;
    MLockerT<1> access(GetParameterAccessSynchronizer());
    MCatchAll("CustomPlugin::LoadStateBesideBlocks",
              [&]
              {
                  StoreProduct(store, true);
                  // The selected slot's values, as the full load would set
                  // them: the storable ones that are no randomising trigger.
                  auto const& values = data.slotValues[data.selectedSlot != 0 ? 1 : 0];
                  int const published = data.GetPublicMulti();
                  MStaticList<std::int32_t, 0> indices;
                  MStaticList<double, 0> targets;
                  // The shortest of the three counts ends the loop, so neither list is read past
                  // its end.
                  for (int i = 0; i < published && i < multiParameters.GetCount() && i < values.GetCount(); ++i)
                  {
                      MMultiParameter& multi = *multiParameters[i];
                      int const index = GetParameterIndex(multi.GetParameter());
                      if (!multi.IsLoadedFromValues(false) || index < 0)
                          continue;
                      // The two lists grow in step: entry n of targets belongs to the parameter at
                      // entry n of indices. The bypass joins them below, so all changes go over in
                      // one call.
                      indices.Add(index);
                      targets.Add(values[i]);
                  }
                  if (bypassChanges)
                  {
                      indices.Add(bypassIndex);
                      targets.Add(bypassed != 0 ? 1.0 : 0.0);
                  }
                  LoadValuesBesideBlocks(indices.GetData(), targets.GetData(), indices.GetCount());
                  ResetUndo();
                  // Set as the last step, so a load cut short by an exception answers false.
                  loaded = true;
              });
    // Released before the host is told, so that its reading of the values does not happen under
    // this lock.
    access.Release();
    // The host reads the values again.
    if (loaded && hostInterface != nullptr)
        hostInterface->NotifyPresetChanged();
    return loaded;
}

// Each setting starts from its current value, goes through the store, and is applied only on a
// load. With besideBlocks set, steps that would act on the running chain are left out and the
// caller takes care of them.
void MCustomPlugin::StoreProduct(MXmlStore& store, bool besideBlocks)
{
    MCustomPluginData& data = *customPluginData;
    bool const loading = store.IsLoading();

    char bypassed = bypass.IsOn() ? 1 : 0;
    store.Store("Bypass", bypassed, char(0));
    // Beside blocks the value is only read: the caller has already compared it and sends a change
    // along with the other targets.
    if (loading && !besideBlocks)
        SetBypass(bypassed);

    int exponent = data.oversampling.GetValue();
    store.Store("Oversampling", exponent, 0);
    if (loading && !besideBlocks)
    {
        data.oversampling.SetValue(exponent);
        CustomUpdateOversampling(false);
    }

    char slot = static_cast<char>(data.selectedSlot);
    store.Store("AB", slot, char(0));
    if (loading)
    {
        // Any nonzero slot becomes 1, which keeps selectedSlot valid as an index into the two
        // slots.
        data.selectedSlot = slot != 0 ? 1 : 0;
        CustomUpdateSelectedBValues();
    }

    if (resizableEditor)
    {
        static MStringAndHashT<24> const sizeKey("EditorSize2");
        if (!loading)
        {
            MStringT<60> size =
                MStringFormatter("{0.6},{1.6}").arg(pendingWindowWidth).arg(pendingWindowHeight).GetString();
            store.Store(sizeKey, size);
        }
        else if (store->HasAttribute(sizeKey))
        {
            MStringT<60> const text = store->GetAttribute().GetString();
            int width = 0;
            int height = 0;
            MStringScanner comma(MStringT<60>("{0},{1}"), text);
            comma.arg(width).arg(height);
            // A text that does not give two fields around a comma, such as 800;600, is read again
            // with a semicolon. Both numbers are zeroed first, so nothing half read remains.
            if (comma.GetFieldsReached() < 2)
            {
                width = 0;
                height = 0;
                MStringScanner(MStringT<60>("{0};{1}"), text).arg(width).arg(height);
            }
            pendingWindowWidth = width;
            pendingWindowHeight = height;
        }
    }

    int const ids = data.presetIDs.GetCount();
    for (int k = 0; k < ids; ++k)
    {
        // The first id's keys carry no suffix. With a second id of X, slot A uses PresetNameA for
        // k = 0 and PresetNameAX for k = 1.
        MStringT<60> const suffix = k == 0 ? MStringT<60>() : data.presetIDs[k];
        char const* const slots[2] = {"A", "B"};
        for (int s = 0; s < 2 && data.IsEnablePresetFolders(); ++s)
        {
            MStringT<60> key("PresetFolder");
            key << MStringT<60>(slots[s]) << suffix;
            // A list with no entry for this id is passed over, on a load as well, so loading never
            // lengthens it.
            if (data.presetFolders[s].GetCount() <= k)
                continue;
            store.Store(MStringAndHashT<24>(key), data.presetFolders[s][k], MStringT<60>());
        }
        for (int s = 0; s < 2; ++s)
        {
            MStringT<60> key("PresetName");
            key << MStringT<60>(slots[s]) << suffix;
            if (data.presetNames[s].GetCount() <= k)
                continue;
            store.Store(MStringAndHashT<24>(key), data.presetNames[s][k], MStringT<60>());
        }
    }

    // Nothing is lost beside blocks: that path is refused as soon as the definition lists a stored
    // module.
    if (!besideBlocks)
        CustomStoreModules(store);

    // Until the user compares for the first time, the other slot follows
    // the current one: a save copies it there and leaves it following, so
    // the saved state does not depend on when the host first saved.
    bool const otherSlotFollows = !loading && data.otherSlotInitialized == 0;
    // The live values are copied into the slots before the arrays below are written, or the save
    // would hold old ones.
    if (!loading)
        CustomCopyMultiToAB();
    LoadArray(store, MStringT<60>("a"), 0);
    LoadArray(store, MStringT<60>("b"), 1);
    if (loading)
        // Slot lists and preset names from outside are fitted and checked
        // before they are applied.
        CustomFitLoadedState();
    if (loading && !besideBlocks)
    {
        CustomCopyABToMulti(false);
        // The values set one by one left chained targets and the controls
        // that are not stored where they were: settle them all.
        ApplyMultiParameters();
    }
    // A load ends at 1, because both slots came from the state. A save keeps what it found: 0
    // stays 0 and 1 stays 1.
    data.otherSlotInitialized = otherSlotFollows ? 0 : 1;
}

void MCustomPlugin::LoadArray(MXmlStore& store, MStringT<60> name, int slot)
{
    MCustomPluginData& data = *customPluginData;
    auto& values = data.slotValues[slot != 0 ? 1 : 0];
    int const published = data.GetPublicMulti();
    // The list only grows here, so the published count never exceeds it and the loop at the end
    // stays in range.
    if (values.GetCount() < published)
        values.SetCountZeroIfChanged(published);
    MXmlItem& element = *store->GetSubItem(name);
    int const bytes = values.GetCount() * static_cast<int>(sizeof(double));
    if (store.IsSaving())
    {
        element.SetValue(values.GetData(), bytes, 1);
        return;
    }
    int const read = bytes > 0 ? element.GetValue(values.GetData(), bytes, 1, 2) : 0;
    // A value cut off in the middle counts as missing. With 10 published values, 80 bytes are
    // expected; if 52 arrive, 6 are complete and entries 6 to 9 take their defaults.
    int const complete = read / static_cast<int>(sizeof(double));
    for (int i = complete; i < published && i < multiParameters.GetCount(); ++i)
        values[i] = multiParameters[i]->defaultValue;
}
