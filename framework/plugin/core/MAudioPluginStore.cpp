// The stored state of MAudioPlugin: the tree Store writes and reads, the
// preparation of a load, the guarded state entry with its locks and the
// updates after a load.

#include <cmath>

#include "MPluginServices.h"
#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "modulation/MController.h"
#include "modulation/MMultiParameter.h"
#include "modulation/MParamLock.h"
#include "modulators/MArp.h"
#include "modulators/MLFO.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{

MStringT<60> Numbered(char const* stem, int i)
{
    MStringT<60> name(stem);
    name << MStringT<60>(i);
    return name;
}

// The settings or the parameters of every multiparameter or LFO, one child
// each in the group element: saving writes the ones that are kept (saved),
// loading makes the ones without a child undefined.
template <class List, class Saved>
void StoreObjects(MXmlStore& group, List& list, char const* stem, bool settings, Saved saved)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        auto& object = *list[i];
        MStringT<60> const name = Numbered(stem, i);
        if (group.IsSaving())
        {
            if (!saved(object))
                continue;
            MXmlStore nested(group, name);
            settings ? object.StoreSettings(nested) : object.StoreParameters(nested);
        }
        else if (MXmlItem* child = group->GetExistingSubItem(name))
        {
            MXmlStore nested(group, *child);
            settings ? object.StoreSettings(nested) : object.StoreParameters(nested);
        }
        else
            object.SetUndefined();
    }
}

void StoreMultiParameterPart(MXmlStore& store, MList<MAudioPlugin::MMultiParameter, 0>& list, bool settings)
{
    if (list.GetCount() == 0)
        return;
    MStringT<60> const groupName("MultiParameters");
    {
        MXmlStore group(store, groupName);
        StoreObjects(group, list, "MultiParameter", settings,
                     [](MAudioPlugin::MMultiParameter const& m) { return m.IsDefined(); });
    }
    store.RemoveChildIfEmpty(groupName);
}

void StoreLFOPart(MXmlStore& store, MList<MAudioPlugin::MLFO, 0>& list, std::uint8_t& enabled, bool settings)
{
    if (list.GetCount() == 0)
        return;
    MStringT<60> const groupName("LFOs");
    {
        MXmlStore group(store, groupName);
        StoreObjects(group, list, "LFO", settings,
                     [](MAudioPlugin::MLFO const& lfo) { return lfo.HasEnabledParameterLink(); });
        char on = static_cast<char>(enabled);
        group.Store("Enabled", on, char(1));
        // Written only by a load: a save runs beside the blocks that read it.
        if (group.IsLoading())
            enabled = static_cast<std::uint8_t>(on != 0 ? 1 : 0);
    }
    store.RemoveChildIfEmpty(groupName);
}

// Lowers the automation-out counter once; a counter at or below 0 is set
// to 0.
void LowerAutomationOut(std::atomic<std::int32_t>& counter)
{
    if (counter.fetch_sub(1, std::memory_order_acq_rel) <= 0)
        counter.store(0, std::memory_order_release);
}

} // namespace

// ---------------------------------------------------------------------------
// the tree

void MAudioPlugin::StorePrepare(MXmlStore& store)
{
    if (store.IsSaving())
        return;
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->ClearParameters();
    for (int i = 0; i < lfos.GetCount(); ++i)
        lfos[i]->ClearParameters();
    if (!(store.IsPreset() && controllersDoNotLoadFromPresets))
        for (int i = 0; i < controllers.GetCount(); ++i)
            controllers[i]->SetUndefined();
    for (int i = 0; i < noteControllers.GetCount(); ++i)
        noteControllers[i]->SetUndefined();
}

void MAudioPlugin::Store(MXmlStore& store)
{
    MPlugin::Store(store);
    StorePrepare(store);
    bool const loading = store.IsLoading();
    if (!basic)
    {
        int version = 131328;
        if (loading)
        {
            version = 0;
            store.Store("Version", version);
            GetShared().settingsVersion = version;
        }
        else
            store.Store("Version", version);
    }
    if (!store.IsPreset())
        StoreGlobal(store);
    if (!basic)
    {
        MCatchAll("MAudioPlugin::StoreMultiParameters settings",
                  [&] { StoreMultiParameterPart(store, multiParameters, true); });
        MCatchAll("MAudioPlugin::StoreLFO settings", [&] { StoreLFOPart(store, lfos, lfosEnabled, true); });
        if (loading)
        {
            UpdateSubsystemsAfterLoadingBeforeUpdateParameterSet();
            MOnNotifyParams record(nullptr, nullptr, static_cast<long long>(reinterpret_cast<std::intptr_t>(this)));
            if (UpdateParameterSet())
                parameterSetChangeEvent.ExecuteImmediately(record);
            MAudioPluginBase::InitializeParameters(false);
            parameterSetChangeAfterEvent.ExecuteImmediately(record);
        }
        MCatchAll("MAudioPlugin::StoreMultiParameters parameters",
                  [&] { StoreMultiParameterPart(store, multiParameters, false); });
        MCatchAll("MAudioPlugin::StoreLFO parameters", [&] { StoreLFOPart(store, lfos, lfosEnabled, false); });
        StoreControllers(store);
        MCatchAll("MAudioPlugin::StoreArp",
                  [&]
                  {
                      if (arpeggiator == nullptr)
                          return;
                      MStringT<60> const name("Arp");
                      {
                          MXmlStore nested(store, name);
                          arpeggiator->Store(nested, true);
                      }
                      store.RemoveChildIfEmpty(name);
                  });
        MCatchAll("MAudioPlugin::StoreParamLock",
                  [&]
                  {
                      if (paramLock == nullptr)
                          return;
                      // The lock survives preset changes.
                      if (loading && store.IsPreset())
                      {
                          paramLock->UpdateParameterAssociation();
                          return;
                      }
                      MStringT<60> const name("ParamLock");
                      {
                          MXmlStore nested(store, name);
                          paramLock->Store(nested);
                      }
                      store.RemoveChildIfEmpty(name);
                  });
    }
    StoreAdvancedSettings(store);
    if (loading)
    {
        SetBaseFlag(BaseFlagFlushRequested, true);
        Setup();
    }
}

void MAudioPlugin::StorePluginSettings(MXmlStore& store)
{
    if (multiParametersOnlyState)
        StoreMultiParameters(store, true);
    else
        Store(store);
}

namespace
{
// An 8-bit switch under a key, written when it differs from the default.
// Saving leaves the switch untouched: the audio thread reads it while a
// host saves.
void StoreNamedSwitch(MXmlStore& store, char const* key, std::uint8_t& value, char defaultValue)
{
    char v = static_cast<char>(value);
    store.Store(MStringAndHashT<24>(MStringT<60>(key)), v, defaultValue);
    if (store.IsLoading())
        value = static_cast<std::uint8_t>(v);
}
} // namespace

void MAudioPlugin::StoreControllers(MXmlStore& store)
{
    try
    {
        StoreNamedSwitch(store, "NoteControllersEnabled", noteControllersEnabled, 0);
        // A preset leaves the links alone when they are kept from presets:
        // only their targets are looked up again.
        bool const keepLinks = store.IsLoading() && store.IsPreset() && controllersDoNotLoadFromPresets;
        if (keepLinks)
            for (int i = 0; i < controllers.GetCount(); ++i)
                controllers[i]->UpdateParameterAssociation();
        else
        {
            StoreNamedSwitch(store, "ControllersEnabled", controllersEnabled, 1);
            if (controllers.GetCount() > 0)
            {
                MStringT<60> const name("Controllers");
                {
                    MXmlStore nested(store, name);
                    nested.StoreArrayIfDefined(controllers, "Controller", 0);
                    StoreNamedSwitch(nested, "DoNotLoadFromPresets", controllersDoNotLoadFromPresets, 0);
                    StoreNamedSwitch(nested, "SingleChannel", controllersSingleChannel, 1);
                }
                store.RemoveChildIfEmpty(name);
            }
        }
        if (noteControllers.GetCount() > 0)
        {
            MStringT<60> const name("NoteControllers");
            {
                MXmlStore nested(store, name);
                nested.StoreArrayIfDefined(noteControllers, "NoteController", 0);
            }
            store.RemoveChildIfEmpty(name);
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPlugin::StoreControllers");
    }
}

// ---------------------------------------------------------------------------
// the guarded entry

void MAudioPlugin::PerformStoreAndUpdate(MXmlStore& store, char resetUndo, char updateAfterLoad)
{
    bool const loading = store.IsLoading();
    MAudioPlugin& top = GetRootPlugin();
    // Saving reads the registry and the modulation objects, which a load or
    // a parameter-set rebuild on another thread replaces: both directions
    // hold the top-most plug-in's parameter-access synchronizer from the
    // start, so that the mapping log and the switches are one operation's
    // alone. Only a load takes the processing and automation locks, so
    // saving never holds up the audio thread.
    MLockerT<1> access(top.GetParameterAccessSynchronizer());
    // Nested stores (a host storing its sub-plugins) run inside the
    // outermost one, which collects and shows the mapping log.
    bool nested = false;
    for (MAudioPlugin* p = parent; p != nullptr; p = p->parent)
        nested = nested || p->storing;
    if (!nested)
        GetShared().mappingLog.InitializeEmptyString();
    if (loading && !editorPopupsStayOnLoad)
        CloseEditorPopups();
    bool const wasStoring = storing;
    storing = true;

    bool const sharesLocks = HasPluginFlag(FlagSharesHostLocks);
    MAudioPlugin& lockOwner = sharesLocks ? top : *this;
    MLockerT<1> processing(loading ? &lockOwner.GetProcessingLock() : nullptr);
    MLockerT<1> automationLock(loading ? &lockOwner.GetAutomationLock() : nullptr);
    bool wasInitialising = false;
    if (loading)
    {
        if (top.mappingChangeNesting == 0)
            top.mappingChangeMessages.Clear(false, true);
        ++top.mappingChangeNesting;
        wasInitialising = HasBaseFlag(BaseFlagInitialising);
        SetBaseFlag(BaseFlagInitialising, true);
    }

    // A failing save must not hand a partial state on as a whole one: its
    // failure is raised again once every lock is free. A failing load keeps
    // what it loaded (its groups report their own failures).
    MStringT<60> saveFailure;
    bool const stored = MCatchAll("StoreLock",
                                  [&]
                                  {
                                      automationOut.fetch_add(1, std::memory_order_acq_rel);
                                      bool undoSuspended = false;
                                      auto finish = [&]
                                      {
                                          if (undoSuspended)
                                              top.undoEnabled = 1;
                                          if (paramLock != nullptr)
                                              paramLock->ProcessAfter();
                                          if (&top != this && top.paramLock != nullptr)
                                              top.paramLock->ProcessAfter();
                                          LowerAutomationOut(automationOut);
                                          if (loading)
                                          {
                                              SetBaseFlag(BaseFlagInitialising, wasInitialising);
                                              if (!wasInitialising)
                                                  MAudioPluginBase::InitializeParameters(true);
                                          }
                                      };
                                      try
                                      {
                                          if (paramLock != nullptr)
                                              paramLock->ProcessBefore();
                                          if (&top != this && top.paramLock != nullptr)
                                              top.paramLock->ProcessBefore();
                                          if (!resetUndo && loading && top.undoEnabled)
                                          {
                                              top.UndoStoreSettings(false);
                                              top.undoEnabled = 0;
                                              undoSuspended = true;
                                          }
                                          SetUpdateNeeded();
                                          StorePluginSettings(store);
                                          if (loading)
                                              ClearMIDI();
                                          if (resetUndo && loading)
                                              ResetUndo();
                                          if (updateAfterLoad && loading && top.initialized && !nested)
                                          {
                                              LoadUpdate();
                                              LoadUpdateGUI();
                                          }
                                      }
                                      catch (MException const& e)
                                      {
                                          saveFailure = e.GetMessage();
                                          MCatchAll("StoreLock", finish);
                                          throw;
                                      }
                                      catch (...)
                                      {
                                          MCatchAll("StoreLock", finish);
                                          throw;
                                      }
                                      finish();
                                  });

    automationLock.Release();
    processing.Release();
    if (loading)
        --top.mappingChangeNesting;
    storing = wasStoring;
    MStringT<60> log;
    if (!nested)
    {
        log = GetShared().mappingLog;
        GetShared().mappingLog.InitializeEmptyString();
    }
    access.Release();
    if (!nested)
    {
        // Identifiers that no longer exist are told now that the locks are
        // free, rather than in a message box while the load holds them.
        bool const missing = log.SearchCST(MStringT<60>("Parameter doesn't exist: "), 0) >= 0;
        ShowMappingLog(missing ? 1 : 0, log);
    }
    if (!stored && !loading)
        throw MException(saveFailure.IsEmpty() ? MStringT<60>("The settings could not be saved.") : saveFailure);
}

bool MAudioPlugin::LoadStateBesideBlocks(MXmlStore&)
{
    return false;
}

void MAudioPlugin::StoreAndUpdateSubPlugin(MXmlStore& store)
{
    MXmlItem* const root = store->GetRoot();
    bool const mark = root->HasPresetMark();
    root->SetPresetMark(false);
    try
    {
        PerformStoreAndUpdate(store, true, true);
    }
    catch (...)
    {
        root->SetPresetMark(mark);
        throw;
    }
    root->SetPresetMark(mark);
}

// ---------------------------------------------------------------------------
// after a load

void MAudioPlugin::LoadUpdate()
{
    if (!GetRootPlugin().initialized)
        return;
    Setup();
    setupGUIEvent.ExecutePendingEvent();
    // The host hears the latency (even when unchanged) and every value.
    if (hostInterface != nullptr)
        hostInterface->latencyReportRequest.store(2, std::memory_order_release);
    SendAllAutomation();
    for (int i = 0; i < automation.GetCount(); ++i)
        automation[i].SetLastSent(automation[i].parameter->GetParameterEdited());
}

void MAudioPlugin::LoadUpdateGUI()
{
    if ((pluginWindow != nullptr || systemWindow != nullptr) && GetShared().windowDisplayed && pendingWindowResize)
    {
        ActualisePluginWindowSize(false);
        pendingWindowResize = 0;
    }
}

void MAudioPlugin::ActualisePluginWindowSize(char keepLarger)
{
    if (pluginWindow == nullptr || pendingWindowWidth <= 0 || pendingWindowHeight <= 0)
        return;
    MPluginControlServices::WindowGeometry geometry;
    MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
    if (controls == nullptr || !controls->GetWindowGeometry(*pluginWindow, geometry))
        return;
    // The stored size is the window's size divided by the zoom, to the
    // nearest pixel: multiplied back it may land a pixel off the size it came
    // from (zooms above 1), and the window would ask its host for a size
    // again each time. A window whose size gives the stored one keeps it.
    auto const zoomed = [&](std::int32_t stored, int current)
    {
        if (geometry.zoom > 0.0 && std::nearbyint(current / geometry.zoom) == double(stored))
            return current;
        return static_cast<int>(std::lround(stored * geometry.zoom));
    };
    int width = zoomed(pendingWindowWidth, geometry.clientWidth);
    int height = zoomed(pendingWindowHeight, geometry.clientHeight);
    if (keepLarger)
    {
        width = width > geometry.clientWidth ? width : geometry.clientWidth;
        height = height > geometry.clientHeight ? height : geometry.clientHeight;
    }
    int const screenWidth = geometry.screenRight - geometry.screenLeft + 1;
    int const screenHeight = geometry.screenBottom - geometry.screenTop + 1;
    width = width < screenWidth ? width : screenWidth;
    height = height < screenHeight ? height : screenHeight;
    controls->SetRequestedClientSize(*pluginWindow, width, height);
    pendingWindowResize = 0;
}

MStringT<60> MAudioPlugin::GetIDUpToRootPlugin()
{
    if (parent == nullptr)
        return name2;
    MStringT<60> path = parent->GetIDUpToRootPlugin();
    path << " - " << name2;
    return path;
}

// ---------------------------------------------------------------------------
// reading a stored tree

namespace
{

// The two bytes of a zlib header: deflate, and a check that divides by 31.
bool LooksCompressed(unsigned char const* head)
{
    return (head[0] & 0x0F) == 8 && ((head[0] << 8) | head[1]) % 31 == 0;
}

void LoadStateTreeAt(MXmlItem& item, MMemoryStream& blob, long long maxInflated, int depth)
{
    long long const start = blob.GetPosition();
    unsigned char head[2] = {0, 0};
    long long const got = blob.Read(head, 2);
    blob.Seek(start, MStream::FromStart);
    if (got == 2 && LooksCompressed(head))
    {
        MMemoryStream inflated;
        bool complete = false;
        bool tooLarge = false;
        try
        {
            MZLibStream zlib;
            zlib.Reset(&blob, 0, 100);
            unsigned char chunk[16384];
            long long total = 0;
            for (long long n; (n = zlib.Read(chunk, sizeof chunk)) > 0;)
            {
                total += n;
                // A small blob must not become an unbounded tree.
                if (total > maxInflated)
                {
                    tooLarge = true;
                    throw MException(MStringT<60>("The settings are too large."), MException::InvalidArgument);
                }
                inflated.Write(chunk, n);
            }
            complete = true;
        }
        catch (MException const&)
        {
            // Not zlib after all: read as it stands.
            if (tooLarge)
                throw;
        }
        if (complete)
        {
            inflated.Seek(0, MStream::FromStart);
            item.Load(inflated);
            return;
        }
        blob.Seek(start, MStream::FromStart);
    }
    if (got >= 1 && head[0] == '$' && depth < 4)
    {
        char dollar = 0;
        blob.Read(&dollar, 1);
        MStringT<60> const line = blob.ReadLine();
        MMemoryStream decoded;
        decoded.WriteBinarizedBASE64String(line, 0);
        decoded.Seek(0, MStream::FromStart);
        LoadStateTreeAt(item, decoded, maxInflated, depth + 1);
        return;
    }
    item.Load(blob);
}

} // namespace

void MAudioPlugin::LoadStateTree(MXmlItem& item, MMemoryStream& blob, long long maxInflated)
{
    LoadStateTreeAt(item, blob, maxInflated, 0);
}
