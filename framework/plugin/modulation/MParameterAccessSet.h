#pragma once

#include "core/MAudioPlugin.h"
#include "core/MPresetBase.h"
#include "memory/MVirtualMemory.h"
#include "modulation/MParameterAccess.h"
#include "parameters/MParameterProxy.h"
#include "threads/MLock.h"

#include <array>
#include <memory>

class MLearnMenu;

// The list of links of a multiparameter, an LFO or the parameter lock (T is
// the link kind), with 8 rows of 3 proxies through which the host automates
// the ranges of the first 8 links: row r stands for the link at position r,
// columns "Value", "MaxValue" and "Range".
//
// Threads: the proxies forward on the audio thread while they hold lock;
// every change of the list (load, SetUndefined, destruction of links) is
// made by building or taking the list outside the lock and swapping it in
// under the lock, so that a waiting proxy waits only for the swap and no
// link is deleted while a proxy uses it. Structure changes (the proxies
// themselves, the list) run on the main thread.
template <class T>
class MAudioPlugin::MParameterAccessSetT : public MPresetBase
{
public:
    static constexpr int Rows = 8;
    static constexpr int Columns = 3;
    // The host number of the rows from the fifth on.
    static constexpr int HiddenRowHostNumber = 120000;

    // A proxy of one row and column.
    class MParameterAccessSetProxy : public MParameterProxy
    {
    public:
        ~MParameterAccessSetProxy() override;
        // The row's link's parameter of the column; none without a link.
        MParameter* GetProxy() const override;

        MParameterAccessSetT* set = nullptr;
        int row = 0;
        int column = 0;
    };
    using ProxyArray = std::array<std::array<MParameterAccessSetProxy, Columns>, Rows>;
    // The proxies' storage, its 24 parameters constructed when it is made:
    // its pages come at once.
    struct ProxyBlock : ProxyArray, MPrefaultedAllocation
    {
    };

    explicit MParameterAccessSetT(MAudioPlugin* plugin);
    explicit MParameterAccessSetT(MAudioPlugin& plugin) : MParameterAccessSetT(&plugin) {}
    ~MParameterAccessSetT() override;

    // Writes the links into the preset element after the owners' default
    // naming (MPresetBase::SavePreset; silent asks nothing); false when the
    // naming was cancelled.
    bool SavePreset(MXmlItem& preset, int index, MControl& parent, char silent, MStringT<60> const& name) override;
    // Under the plug-in's automation lock: empties the plug-in's rename
    // report and loads the links from the element; then shows the report.
    // False when loading failed (the links loaded so far stay; an
    // unexpected exception is reported as "LoadPreset").
    bool LoadPreset(MXmlItem& preset, MControl* parent) override;
    // Builds the proxies while ranges are published (or the automation
    // compatibility mode asks for them), deletes them otherwise; true when
    // the plug-in's parameter list must be rebuilt.
    virtual bool UpdateParameterSet();
    // With published ranges and proxies: keeps the wish for proxies only
    // while one of the root plug-in's controllers targets one of them.
    virtual void DetectAssignable();
    // Deletes every link.
    virtual void SetUndefined();
    // Under the lock: every link gets the plug-in, every "Value" the lock.
    virtual void PrepareParameters();
    // Menu entries of the owner's learn menu; none here.
    virtual void AddCustomMenuItems(MLearnMenu& menu, char flag);
    virtual void ProcessCustomMenuItems(long long id);
    // Under the lock: every link's target position.
    void UpdateParameterAssociation();
    // Deletes every link (nothing when the list is empty).
    void ClearParameters();
    // Whether a link of the set targets the parameter.
    bool IsAttachedTo(MParameter& parameter);
    // The link whose range, mode and ends the link at index uses: the first
    // link when it follows the first one, otherwise itself.
    T& GetRangeSource(int index)
    {
        T& link = *items[index];
        return index > 0 && link.useFirstRange ? *items[0] : link;
    }
    // The link at index maps u through its range source. Audio thread, the
    // caller holds the lock.
    double MapValue(int index, double u) { return items[index]->MapValue(u, GetRangeSource(index)); }

    // Saves or loads the links as "Parameter" children of the element.
    void StoreParameterList(MXmlStore& store);

    int GetCount() const { return items.GetCount(); }
    T& GetItem(int index) { return *items[index]; }
    // Appends a link (owned from now on) under the lock.
    void Add(T* link);
    MParameterAccessSetProxy* GetProxyParameter(int row, int column)
    {
        return proxies ? &(*proxies)[row][column] : nullptr;
    }
    MLock& GetLock() { return lock; }

    MAudioPlugin* plugin;
    // "ParameterRangesEnabled": the owner wants the proxies.
    char parameterRangesEnabled = 0;
    // What the multiparameter owner tells its items: its kind number and
    // the number of table values it uses.
    int multiParameterKind = 0;
    int tableValueCount = 129;

private:
    // Swaps the list with other under the lock, then prepares the links.
    void SwapIn(MList<T, 0>& other);

    MList<T, 0> items;
    std::unique_ptr<ProxyBlock> proxies;
    MLock lock;
};

extern template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MMultiParameterItem>;
extern template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MLFOParameter>;
extern template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MParamLockParameter>;
