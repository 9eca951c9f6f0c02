/*
 * Owns the links of one owner and offers the ranges of the first eight to the host through a fixed
 * block of proxies. A proxy finds its link by row at each call, so the list can change without the
 * proxies being rebuilt. Whole-list changes go through SwapIn, which exchanges the lists under the
 * lock, prepares the new links and deletes the old ones after releasing it; Add appends in place.
 * LoadPreset reaches SwapIn through StoreParameterList.
 */
#include "modulation/MParameterAccessSet.h"

#include "core/MAudioPluginBase.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

#include <utility>

// ---------------------------------------------------------------------------
// the proxies

template <class T>
MAudioPlugin::MParameterAccessSetT<T>::MParameterAccessSetProxy::~MParameterAccessSetProxy() = default;

template <class T>
MParameter* MAudioPlugin::MParameterAccessSetT<T>::MParameterAccessSetProxy::GetProxy() const
{
    // Called with the set's lock held (the proxy protocol takes it).
    if (set == nullptr || row >= set->items.GetCount())
        return nullptr;
    // The reference is good only while the caller holds the lock, since a swap may delete the link
    // afterwards.
    T& link = *set->items[row];
    switch (column)
    {
    case 0:
        return &link.value;
    case 1:
        return &link.maxValue;
    case 2:
        return &link.range;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// the set

template <class T>
MAudioPlugin::MParameterAccessSetT<T>::MParameterAccessSetT(MAudioPlugin* plugin_) : plugin(plugin_)
{
    // In a constructor the virtual call runs this class's own version. The ranges flag is still 0
    // here, so proxies are made at this point only when the compatibility mode asks for them.
    UpdateParameterSet();
}

template <class T>
MAudioPlugin::MParameterAccessSetT<T>::~MParameterAccessSetT()
{
    // The proxies point at this set and its lock, so they go first; the links follow while the
    // lock still exists.
    proxies.reset();
    MList<T, 0> none;
    SwapIn(none);
}

template <class T>
bool MAudioPlugin::MParameterAccessSetT<T>::UpdateParameterSet()
{
    // The result reports a change, not a state: the call that makes or deletes the proxies returns
    // true, and a repeated call with the same settings returns false.
    bool const wanted = parameterRangesEnabled || MAudioPluginBase::AutomationCompatibilityMode > 0;
    if (!wanted)
    {
        if (!proxies)
            return false;
        proxies.reset();
        return true;
    }
    if (proxies)
        return false;
    // Built in place without zeroing the 24 parameters first: every member
    // has its initial value from the constructors (a plug-in's
    // multiparameters each make a set of proxies).
    std::unique_ptr<ProxyBlock> made(new ProxyBlock);
    // "Parameter <row> <column>", rows from 1: the same literal texts for
    // every set.
    static_assert(Rows == 8 && Columns == 3, "a name for every proxy");
    static char const* const proxyNames[Rows][Columns] = {
        {"Parameter 1 Value", "Parameter 1 MaxValue", "Parameter 1 Range"},
        {"Parameter 2 Value", "Parameter 2 MaxValue", "Parameter 2 Range"},
        {"Parameter 3 Value", "Parameter 3 MaxValue", "Parameter 3 Range"},
        {"Parameter 4 Value", "Parameter 4 MaxValue", "Parameter 4 Range"},
        {"Parameter 5 Value", "Parameter 5 MaxValue", "Parameter 5 Range"},
        {"Parameter 6 Value", "Parameter 6 MaxValue", "Parameter 6 Range"},
        {"Parameter 7 Value", "Parameter 7 MaxValue", "Parameter 7 Range"},
        {"Parameter 8 Value", "Parameter 8 MaxValue", "Parameter 8 Range"},
    };
    for (int r = 0; r < Rows; ++r)
    {
        for (int c = 0; c < Columns; ++c)
        {
            MParameterAccessSetProxy& proxy = (*made)[r][c];
            proxy.SetName(MStringT<60>(proxyNames[r][c]));
            proxy.SetProxyLock(&lock);
            proxy.set = this;
            proxy.row = r;
            proxy.column = c;
            // Rows count from 0, so this takes rows 5 to 8: their 12 proxies share one host number
            // and are not shown to the host.
            if (r >= 4)
            {
                proxy.SetHostNumber(HiddenRowHostNumber);
                proxy.SetFlag(MParameter::FlagShownToHost, false);
            }
        }
    }
    // The block is handed over only when every proxy has its name, lock and place, so a failure on
    // the way leaves the set without proxies.
    proxies = std::move(made);
    return true;
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::DetectAssignable()
{
    if (!parameterRangesEnabled || !proxies)
        return;
    // The flag is cleared first and set again at the first attached proxy. The proxies themselves
    // stay until UpdateParameterSet runs and acts on the flag.
    parameterRangesEnabled = 0;
    if (plugin == nullptr)
        return;
    MAudioPlugin* const root = &plugin->GetRootPlugin();
    for (auto& row : *proxies)
        for (MParameterAccessSetProxy& proxy : row)
            if (root->IsParameterAttached(proxy))
            {
                parameterRangesEnabled = 1;
                return;
            }
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::AddCustomMenuItems(MLearnMenu&, char)
{
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::ProcessCustomMenuItems(long long)
{
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::ClearParameters()
{
    // Unlike SetUndefined this is not virtual, so it removes the links without whatever an owner's
    // override adds to that reset.
    if (items.GetCount() == 0)
        return;
    MList<T, 0> none;
    SwapIn(none);
}

template <class T>
bool MAudioPlugin::MParameterAccessSetT<T>::IsAttachedTo(MParameter& parameter)
{
    MLockerT<1> locker(lock);
    // A link without a target yields a null pointer, which never equals the address of a
    // parameter.
    for (int i = 0; i < items.GetCount(); ++i)
        if (items[i]->GetTarget() == &parameter)
            return true;
    return false;
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::SwapIn(MList<T, 0>& other)
{
    {
        MLockerT<1> locker(lock);
        // After the three moves, other holds the former links, so the caller's list ends up
        // carrying what has to be deleted.
        MList<T, 0> previous(std::move(items));
        items = std::move(other);
        other = std::move(previous);
        // The new links need their plug-in and lock before a proxy can reach them, so this stays
        // inside the locked block. PrepareParameters takes the same lock again, which therefore
        // has to allow nested locking by one thread.
        PrepareParameters();
    }
    // The links that went out are deleted outside the lock.
    other.Clear();
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::SetUndefined()
{
    MList<T, 0> none;
    SwapIn(none);
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::PrepareParameters()
{
    MLockerT<1> locker(lock);
    for (int i = 0; i < items.GetCount(); ++i)
    {
        items[i]->SetPlugin(plugin);
        items[i]->value.SetProxyLock(&lock);
    }
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::UpdateParameterAssociation()
{
    MLockerT<1> locker(lock);
    for (int i = 0; i < items.GetCount(); ++i)
        items[i]->UpdateParameterAssociation();
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::Add(T* link)
{
    MLockerT<1> locker(lock);
    // The link is visible in the list before it is prepared, but the lock keeps proxies away until
    // both calls below are done. Its target position is not worked out here.
    items.Add(link);
    link->SetPlugin(plugin);
    link->value.SetProxyLock(&lock);
}

template <class T>
void MAudioPlugin::MParameterAccessSetT<T>::StoreParameterList(MXmlStore& store)
{
    if (store.IsSaving())
    {
        store.StoreListWithParamForConstructor(items, "Parameter", 0, plugin, this);
        return;
    }
    // The new list is built outside the lock and swapped in; on a failure
    // the links loaded so far are swapped in before the error goes on.
    MList<T, 0> loaded;
    try
    {
        store.StoreListWithParamForConstructor(loaded, "Parameter", 0, plugin, this);
    }
    catch (...)
    {
        // The former links are replaced on a failure too: the set then holds the part that was
        // loaded, not its old content.
        SwapIn(loaded);
        throw;
    }
    SwapIn(loaded);
}

template <class T>
bool MAudioPlugin::MParameterAccessSetT<T>::SavePreset(MXmlItem& preset, int index, MControl& parent, char silent,
                                                       MStringT<60> const& name)
{
    // The naming first; a cancelled one writes nothing.
    if (!MPresetBase::SavePreset(preset, index, parent, silent, name))
        return false;
    // The second argument gives the direction, true for saving and false for loading;
    // StoreParameterList then follows the store's IsSaving.
    MXmlStore store(preset, true);
    StoreParameterList(store);
    return true;
}

template <class T>
bool MAudioPlugin::MParameterAccessSetT<T>::LoadPreset(MXmlItem& preset, MControl*)
{
    // The inner block ends before the report is displayed, so the automation lock is not held
    // meanwhile. Inside it the automation lock is taken before the set's own lock in SwapIn; code
    // that needs both must keep this order or risk a deadlock.
    bool loaded = false;
    {
        MLockerT<1> locker(plugin != nullptr ? &plugin->GetAutomationLock() : nullptr);
        if (plugin != nullptr)
            plugin->GetShared().mappingLog.InitializeEmptyString();
        // An MException only makes the result false, while any other exception is reported as
        // well; neither leaves this function.
        try
        {
            MXmlStore store(preset, false);
            StoreParameterList(store);
            loaded = true;
        }
        catch (MException const&)
        {
        }
        catch (...)
        {
            MReportUnexpectedException("LoadPreset");
        }
    }
    // The rename report is shown whether or not the load went through.
    if (plugin != nullptr)
        plugin->DisplayMappingChanges(1, nullptr);
    return loaded;
}

// The member definitions are visible only in this source, so each link kind needs a line here and
// its extern counterpart in the header; a new kind without this line would fail to link.
template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MMultiParameterItem>;
template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MLFOParameter>;
template class MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MParamLockParameter>;
