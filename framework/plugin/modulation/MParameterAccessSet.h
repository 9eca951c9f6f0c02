#pragma once

#include "core/MAudioPlugin.h"
#include "core/MPresetBase.h"
#include "modulation/MParameterAccess.h"
#include "parameters/MParameterProxy.h"
#include "threads/MLock.h"

#include <array>
#include <memory>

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

    explicit MParameterAccessSetT(MAudioPlugin* plugin);
    ~MParameterAccessSetT() override;

    // Builds the proxies while ranges are published (or the automation
    // compatibility mode asks for them), deletes them otherwise.
    virtual void UpdateParameterSet();
    // Deletes every link.
    virtual void SetUndefined();
    // Under the lock: every link gets the plug-in, every "Value" the lock.
    virtual void PrepareParameters();
    // Under the lock: every link's target position.
    void UpdateParameterAssociation();

    // Saves or loads the links as "Parameter" children of the element.
    void StoreParameterList(MXmlStore& store);

    bool SavePreset(MXmlItem& preset, int index, MControl& parent, char askName, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& preset, MControl* parent) override;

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
    bool rangesEnabled = true;
    // What the multiparameter owner tells its items: its kind number and
    // the number of table values it uses.
    int multiParameterKind = 0;
    int tableValueCount = 129;

private:
    // Swaps the list with other under the lock, then prepares the links.
    void SwapIn(MList<T, 0>& other);

    MList<T, 0> items;
    std::unique_ptr<ProxyArray> proxies;
    MLock lock;
};

extern template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MMultiParameterItem>;
extern template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MLFOParameter>;
extern template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MParamLockParameter>;
