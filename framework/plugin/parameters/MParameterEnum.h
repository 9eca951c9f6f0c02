#pragma once

#include "parameters/MParameter.h"

// A parameter that chooses one entry of an enumeration E (a struct with a
// Names table of E::Count texts); the value is the entry's index. Stepped.
// Main thread; host automation may set it on the audio thread.
template <class E>
class MParameterEnumT : public MParameterWithGUI
{
public:
    MParameterEnumT() { SetFlag(FlagStepped, true); }

    void SetE(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id, MStringT<4> const& help_,
              int defaultIndex)
    {
        Initialize(plugin, name_, id, help_);
        SetFlag(FlagStepped, true);
        defaultValue = Clamp(defaultIndex);
        index = defaultValue;
    }

    int GetParameterType() override { return TypeEnumeration; }
    double GetParameterEdited() override { return E::Count > 1 ? double(index) / (E::Count - 1) : 0.0; }
    double GetParameterDefaultValue() override { return E::Count > 1 ? double(defaultValue) / (E::Count - 1) : 0.0; }
    bool SetParameterEdited(double ratio) override
    {
        int const next = Clamp(int(ratio * (E::Count - 1) + 0.5));
        if (next == index)
            return false;
        index = next;
        QueueChange();
        return true;
    }

    int GetIndex() const { return index; }
    // Sets the index as an edit: the value-change event is queued when the
    // index changed.
    void SetIndex(int i) { SetParameterEdited(E::Count > 1 ? double(Clamp(i)) / (E::Count - 1) : 0.0); }

private:
    static int Clamp(int i) { return i < 0 ? 0 : (i >= E::Count ? E::Count - 1 : i); }

    int index = 0;
    int defaultValue = 0;
};
