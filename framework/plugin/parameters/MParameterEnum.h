#pragma once

#include "parameters/MParameter.h"
#include "values/MValueList.h"

#include <cstdint>

class MXmlStore;

// A parameter that chooses one item of a fixed list of named choices. L is
// the list value (MValueStaticStringList): the index of the chosen item (its
// own or an outside int of the module), the item count, the default index
// and the table of names. The owner sets the table and the count before SetE;
// a count below the table's length leaves the last names unoffered. The
// index the editor and the host set is the index the signal code reads.
// Stored by the item's name, so that tables may grow. Main thread; host
// automation may set it on the audio thread, which takes no lock and
// allocates nothing.
template <class L>
class MParameterEnumBaseT : public MParameterWithGUI
{
public:
    // Bits of enumFlags.
    enum : std::uint8_t
    {
        EnumStoreByName = 1u << 0
    };

    explicit MParameterEnumBaseT(typename L::Storage const& storage = typename L::Storage(0),
                                 char const* const* names = nullptr, int count = 0);
    ~MParameterEnumBaseT() override;

    // Declares the parameter (Initialize); sets the stepped flag, makes the
    // default the current index (then limited to the list), records the
    // default index as given and sets the store-by-name flag.
    void SetE(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<4> const& help,
              int defaultIndex);

    int GetParameterType() override { return TypeEnumeration; }
    MValue* GetValue() override { return &value; }
    int GetParameterValueCount() override { return value.GetItemCount(); }
    // k / (n - 1) for the index limited to the list; 0 for fewer than two items.
    double GetParameterEdited() override;
    double GetParameterProcessing() override { return GetParameterEdited(); }
    double GetParameterDefaultValue() override;
    // The item nearest(n r - 0.5) (ties to even) limited to the list; an
    // unchanged index returns false and queues nothing.
    bool SetParameterEdited(double ratio) override;
    void EnsureRange() override { value.EnsureRange(); }
    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    // The ratio of the first offered item named text (case and diacritics
    // ignored); 0 when none is.
    double ParseParameterValueText(MStringT<60> const& text) override;
    // By name (the "#" name, or the old "parameter" + identifier + "Enum"),
    // or by index as a 32-bit integer; a name no longer offered loads the
    // first item.
    void Store(MXmlStore& store, char trimmed) override;

    // The index of the first of the offered items named text, or -1.
    int ParseEName(MStringT<60> const& text) const;

    int GetIndex() const { return value.GetIndex(); }
    // Sets the index as an edit: OnChange is queued when it changed.
    void SetIndex(int index);
    void SetNames(char const* const* names, int count) { value.SetNames(names, count); }
    bool IsStoredByName() const { return (enumFlags & EnumStoreByName) != 0; }
    void SetStoredByName(bool on)
    {
        enumFlags = static_cast<std::uint8_t>(on ? (enumFlags | EnumStoreByName) : (enumFlags & ~EnumStoreByName));
    }

    // Ahead of the value: it fills the room after the editor's small fields.
    std::uint8_t enumFlags = 0;
    L value;

private:
    double RatioOf(int k) const;
    int Limited(long long k) const;
    void Write(int k) { *value.GetVariable() = k; }
};

extern template class MParameterEnumBaseT<MValueStaticStringList>;

// An enumeration parameter over an enumeration type E: a struct with a
// Names table of E::Count texts in value order, so that the index is the
// enumeration's value. The owner may lower the count before SetE.
template <class E>
class MParameterEnumT : public MParameterEnumBaseT<MValueStaticStringList>
{
public:
    explicit MParameterEnumT(MValueStaticStringList::Storage const& storage = MValueStaticStringList::Storage(0))
        : MParameterEnumBaseT<MValueStaticStringList>(storage, E::Names, E::Count)
    {
    }
};

// An enumeration parameter over any other static table of names.
class MParameterStringList : public MParameterEnumBaseT<MValueStaticStringList>
{
public:
    using MParameterEnumBaseT<MValueStaticStringList>::MParameterEnumBaseT;
};
