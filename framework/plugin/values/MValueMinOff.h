#pragma once

#include "text/MString.h"

// End-text adaptors: each derives from a value kind V and shows an "off"
// text at one end of the range instead of V's text (within 1e-10). Only the
// shown text changes: the stored number at that end is the minimum or the
// maximum, parsing is V's, and the owning module gives that end its meaning.
// The off text belongs to the value object. One thread at a time.

// "Off" at the minimum.
template <class V>
class MValueMinOffT : public V
{
public:
    using V::V;

    MStringT<60> GetText_() const override
    {
        if (static_cast<double>(this->GetValue()) <= static_cast<double>(this->GetMinimum()) + 1e-10)
            return offText;
        return V::GetText_();
    }
    MStringT<60> GetRatioText(double ratio) const override { return ratio > 1e-10 ? V::GetRatioText(ratio) : offText; }

    MStringT<60> const& GetOffText() const { return offText; }
    void SetOffText(MStringT<60> const& text) { offText = text; }

protected:
    MStringT<60> offText{"Off"};
};

// "Off" at the maximum.
template <class V>
class MValueMaxOffT : public V
{
public:
    using V::V;

    MStringT<60> GetText_() const override
    {
        if (static_cast<double>(this->GetMaximum()) <= static_cast<double>(this->GetValue()) + 1e-10)
            return offText;
        return V::GetText_();
    }
    MStringT<60> GetRatioText(double ratio) const override
    {
        return ratio + 1e-10 >= 1.0 ? offText : V::GetRatioText(ratio);
    }

    MStringT<60> const& GetOffText() const { return offText; }
    void SetOffText(MStringT<60> const& text) { offText = text; }

protected:
    MStringT<60> offText{"Off"};
};

// "Auto" at the minimum of the range 0..1.
template <class V>
class MValueMinAutoT : public MValueMinOffT<V>
{
public:
    explicit MValueMinAutoT(typename V::Storage const& storage) : MValueMinOffT<V>(storage, 0, 1)
    {
        this->offText = "Auto";
    }
};
