#pragma once

#include "controls/MControlValue.h"

// A knob (control type knob; a rotator is the same control of type
// rotator): it draws nothing itself, the style paints it whole from a knob
// skin (MTexturedStyle::RotatorDescriptor), with its name (Label) and its
// value text. So far as much as the skins read; turning by mouse and keys
// is not built yet. The value-text option is on. Main thread.
class MKnob : public MControlValue
{
public:
    MKnob(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue);
    ~MKnob() override;

    // The knob's name as content.
    virtual MContent GetLabelContent() { return Label; }
    MContent& GetLabelContentRef() { return Label; }
    // Nothing: the style paints knobs.
    void Paint(MDrawer& drawer) override;
    // The style of the knob's window answers (MStyle::
    // GetKnobMinimalClientAreaSize); (0, 0) without a style.
    void GetMinimalClientAreaSize(int& width, int& height) override;

    MContent Label;
};
