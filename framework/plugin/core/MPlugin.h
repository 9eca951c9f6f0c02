#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "MPluginCreateParams.h"
#include "containers/MList.h"
#include "containers/MTagSet.h"
#include "core/MPluginShared.h"
#include "core/MPresetBase.h"
#include "events/MEvent.h"
#include "text/MString.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

class MAttribute;
class MModule;
class MParameterWithGUI;
class MStringBase;
class MVariant;
class MXmlItem;
class MXmlStore;

// The walk of one loading element's attributes beside the parameter list. A
// saved state holds the parameters' values in the list's order, so the
// attribute after the last one found is tried first, its name compared with
// the parameter's key unit by unit ("A" to "Z" folded) without the key being
// built and hashed. It gives only what the element's lookup by name gives,
// the first attribute of that name: the next attribute is taken only when
// none passed before it can have the same name (a filter of the passed
// names' hashes tells), and for anything else the caller looks its key up by
// name and reports what it found, so that the walk follows. A change to the
// element's attribute chain (count, first or last) ends the walk.
class MStoredAttributeCursor
{
public:
    explicit MStoredAttributeCursor(MXmlItem const& item);

    bool IsFor(MXmlItem const& item) const { return &item == element; }
    // The next attribute when its name is prefix followed by identifier and
    // it is the first of that name; null otherwise (the caller looks up).
    MAttribute* TakeNext(char const* prefix, int prefixLength, MStringBase const& identifier);
    // The value a lookup by name found: the walk moves past its attribute
    // when that attribute is among the next few.
    void Found(MVariant const& value);

private:
    bool Unchanged() const;
    void Pass(MAttribute& attribute);
    bool MayHavePassed(std::uint32_t hash) const;

    MXmlItem const* element;
    MAttribute* next = nullptr;
    MAttribute* first = nullptr;
    MAttribute* last = nullptr;
    int count = 0;
    // Two bits per passed name's hash, in a table of at least 16 bits per
    // attribute.
    std::vector<std::uint64_t> passed;
    std::uint32_t mask = 0;
    int shift = 0;
};

// The first link of the plug-in chain: a preset owner with a list of
// parameters, the record it shares with its sub-plugins, three of its four
// locks, its names and its creation parameters. Abstract (LoadUpdate and
// LoadUpdateGUI are pure); only MAudioPlugin's derived classes are created.
// Built, initialised and destroyed on the main thread; the locks order every
// other thread's access, the any-change request may be raised on the audio
// thread.
class MPlugin : public MPresetBase
{
public:
    // Bits of the plug-in flag word.
    enum PluginFlag : std::uint16_t
    {
        FlagSharesHostLocks = 1u << 6,
        FlagSubPlugin = 1u << 7
    };

    explicit MPlugin(MPluginCreateParams& params);
    MPlugin(MPlugin const&) = delete;
    MPlugin& operator=(MPlugin const&) = delete;
    ~MPlugin() override;

    virtual void InitializePlugin();
    // Releases the parameter list (the pointers only).
    virtual void DestroyPlugin();
    // Sets or clears the any-change request flag (a processing change marks
    // the plug-in for an update) of every parameter in the list.
    void SetAnyChangeNotifyToAll(char on);
    virtual void AnyChangeNotify();
    // The parameter part of the settings: the marker of the current
    // parameter names, then every stored parameter of the list in order.
    virtual void Store(MXmlStore& store);
    virtual void StoreCustomPluginBaseSettings(MXmlStore& store);
    virtual void LoadUpdate() = 0;
    virtual void LoadUpdateGUI() = 0;
    virtual void StorePluginSettings(MXmlStore& store);
    // Saves or loads one group on its own (a group preset): the marker of
    // the current parameter names, then the group parameter and the
    // parameters after it up to the next tab or section-starting group that
    // is not nested (editor flag 3). Each is stored in group mode when the
    // group and the parameter both have the group-storage flag. False when
    // the group is not in the list.
    virtual bool StoreGroup(MParameterWithGUI& group, MXmlStore& store);
    // Whether a parameter after a group ends the group's preset.
    static bool EndsGroupPreset(MParameterWithGUI& parameter);
    virtual MStringT<60> GetCurrentPresetName() const;
    virtual MStringT<60> GetPluginNameVisual();
    virtual void InvalidateEditor();
    virtual void InitializeEditor();

    // Sets the identifier and every name from it, and the category text.
    void InitializePluginID(MStringT<60> id, MStringT<60> category);
    // Whether the creation name contains "MKettle" (letter case ignored).
    bool IsMKettle() const;

    // The parameter list: every parameter declared with this plug-in as
    // owner appends itself; store and load walk it in order.
    void AddToParameterList(MParameterWithGUI& parameter) { parameters.Add(&parameter); }
    int GetParameterListCount() const { return parameters.GetCount(); }
    MParameterWithGUI& GetParameterListItem(int index) const { return *parameters[index]; }
    // The walk of the element the parameter list is loading from, or null
    // (another element, or no load running).
    MStoredAttributeCursor* GetStoredAttributeCursor(MXmlItem const& item) const
    {
        return storedAttributeCursor != nullptr && storedAttributeCursor->IsFor(item) ? storedAttributeCursor : nullptr;
    }

    // The any-change request (flag 9): set from any thread, taken by the
    // next block or set-up.
    void SetUpdateNeeded() noexcept { anyChangeRequested.store(true, std::memory_order_relaxed); }
    // A plain read first: every block of every module asks, and the exchange
    // is a locked write that waits for the block's stores to drain. A
    // request raised after the read is taken by the next block, as one
    // raised after the exchange would be.
    // In line: every module of a grid asks on every block, and the usual
    // answer (nothing asked) is one load.
    [[gnu::always_inline]] bool TakeUpdateNeeded() noexcept
    {
        return anyChangeRequested.load(std::memory_order_relaxed) &&
               anyChangeRequested.exchange(false, std::memory_order_relaxed);
    }
    bool IsUpdateNeeded() const noexcept { return anyChangeRequested.load(std::memory_order_relaxed); }
    void OnRequestAnyChangeNotify(MOnNotifyParams& params);

    bool HasPluginFlag(std::uint16_t flag) const { return (pluginFlags & flag) != 0; }
    void SetPluginFlag(std::uint16_t flag, bool on)
    {
        pluginFlags = static_cast<std::uint16_t>(on ? (pluginFlags | flag) : (pluginFlags & ~flag));
    }
    bool IsSubPlugin() const { return HasPluginFlag(FlagSubPlugin); }

    // The locks by their class: a block enters both without asking their
    // objects for the class first.
    MLock& GetAutomationLock() { return *automationLock; }
    MLock& GetProcessingLock() { return *processingLock; }
    // Whether the calling thread holds the processing lock (so no block of
    // this plug-in runs until it lets go).
    bool HoldsProcessingLock() const { return processingLock->IsOwnedByCurrentThread(); }
    MLock& GetGUISynchronizer() { return guiSynchronizer; }

    MPluginShared& GetShared() { return *shared; }
    MPluginShared& GetOwnShared() { return ownShared; }
    // Points the plug-in at the record it shares (its parent's, for a
    // sub-plugin); null goes back to its own.
    void SetShared(MPluginShared* record) { shared = record != nullptr ? record : &ownShared; }

    MModule* GetModule() const { return module; }
    MStringT<60> const& GetName() const { return name; }
    MStringT<60> const& GetCategory() const { return category; }
    MStringT<60> const& GetPluginID() const { return pluginID; }
    MStringT<60> const& GetPluginCategory() const { return pluginCategory; }
    MPluginCreateParams GetCreateParams() const { return MPluginCreateParams(module, name, category); }

protected:
    MPointerList<MParameterWithGUI, 0> parameters;
    std::uint16_t pluginFlags = 0;
    std::atomic<bool> anyChangeRequested{false};

private:
    MPluginShared ownShared;
    std::unique_ptr<MLock> automationLock;

protected:
    MLock guiSynchronizer;

private:
    std::unique_ptr<MLock> processingLock;
    MPluginShared* shared = nullptr;
    MStoredAttributeCursor* storedAttributeCursor = nullptr;

protected:
    MModule* module = nullptr;
    MStringT<60> name;
    MStringT<60> category;

public:
    MTagSet<8> tags;
    // Queued once by every default set-up.
    MEvent<MOnNotifyParams> pluginEvent;
    MStringT<60> visualName;
    MStringT<60> name2;
    MStringT<60> name3;
    MStringT<60> name4;

protected:
    MStringT<60> pluginID;
    MStringT<60> pluginCategory;
};
