#pragma once

#include "values/MTypeStorage.h"
#include "values/MValue.h"

// The value of an enumeration E (an enumeration wrapper with Enum, Count,
// Names and ParseString): an index 0..N-1 whose text is the name at that
// index, whose ratio is index / (N - 1) and whose available values are the
// N names in table order. Texts are read through E::ParseString, so a text
// that names no value (or an empty one) gives E's fallback, and the default
// of a new value is that fallback while its index starts at 0. An
// enumeration that shows other texts than its names (E::Texts, as the
// cursors do for their two unnamed values) is shown and read by those.
//
// Every write through a setter sets the change mark, also when the index
// stays the same, and so does EnsureRange when it moves the index; whoever
// watches the value clears it. Indexes from outside (a bound variable,
// SetAvailableValue) are limited to 0..N-1 before a name is read. Texts
// refer to the static names and are never copied. One thread at a time
// (the GUI thread); no lock.
//
// MValueEnumBase is the type-free body; MValueEnumT only hands it E's
// table.
class MValueEnumBase : public MValue
{
public:
    using Storage = MTypeStorage<int, int>;

    // What an enumeration gives its values: the N texts they show (entry i
    // for value i), N, and its text reading.
    struct Table
    {
        char const* const* texts;
        int count;
        int (*parse)(MStringT<60> const& text);
    };

    MValueEnumBase(Table const& table, Storage const& storage);

    bool SetDefault() override;
    bool IsDefault() const override;
    // "default" sets default and index, "value" the index (and the default
    // when there is no "default"), then EnsureRange.
    void LoadDefinition(MXmlItem& element) override;
    MStringT<60> GetText_() const override;
    // Stores what the enumeration reads from text; no EnsureRange.
    bool SetText_(MStringT<60> const& text) override;
    void EnsureRange() override;
    // Moves by delta indexes; the shift is not used.
    bool UpDown(int delta, int shift) override;
    // Moves by max(1, |amount| / 4) indexes in the direction of amount.
    bool Increase(int amount) override;
    double GetRatio() const override;
    // The index nearest to ratio * N - 0.5 (halves to even), limited to
    // 0..N-1.
    bool SetRatio(double ratio) override;
    MStringT<60> GetRatioText(double ratio) const override;
    double ParseRatioText(MStringT<60> const& text) const override;
    int GetAvailableValueCount() override;
    // The name at index (limited to 0..N-1) as plain text, without an icon.
    MContent GetAvailableValueContent(int index) override;
    // Stores index limited to 0..N-1; no EnsureRange.
    bool SetAvailableValue(int index) override;

    int GetIndex() const { return *index; }
    int* GetVariable() const { return index; }
    // Points the value at an outside index (which must outlive it).
    void BindVariable(int* outside) { index = outside != nullptr ? outside : &ownIndex; }
    int GetDefault() const { return defaultIndex; }
    void SetDefaultIndex(int value) { defaultIndex = value; }
    int GetCount() const { return table->count; }
    // The text of value i, limited to 0..N-1.
    MStringT<60> TextOf(int i) const;
    bool IsChangeMarked() const { return changeMark != 0; }
    void ClearChangeMark() { changeMark = 0; }

protected:
    int Limited(long long i) const;
    int IndexOfRatio(double ratio) const;
    // Sets the change mark and writes i; no range.
    void StoreIndex(int i)
    {
        changeMark = 1;
        *index = i;
    }
    // Stores i (held in int), then EnsureRange; true when the index changed.
    bool Move(long long i);

    Table const* table;
    int* index;
    int ownIndex;
    int defaultIndex;
    char changeMark = 1;
};

template <class E>
class MValueEnumT : public MValueEnumBase
{
public:
    // A new value holds index 0 (or the bound variable's index); its
    // default is E's fallback.
    explicit MValueEnumT(Storage const& storage = Storage(0)) : MValueEnumBase(GetTable(), storage) {}

    static Table const& GetTable()
    {
        static Table const table{Texts(), static_cast<int>(E::Count), &Parse};
        return table;
    }

private:
    static char const* const* Texts()
    {
        if constexpr (requires { E::Texts; })
            return E::Texts;
        else
            return E::Names;
    }
    static int Parse(MStringT<60> const& text) { return static_cast<int>(E::ParseString(text)); }
};
