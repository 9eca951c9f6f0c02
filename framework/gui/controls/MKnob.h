#pragma once

#include "controls/MControlValueVerticalDragging.h"

// A knob (control type knob): it draws nothing itself, the style paints it
// whole from a knob skin (MTexturedStyle::RotatorDescriptor), with its label
// and its value text. It is edited by the drag model; a click right of the
// knob's square (on the label and value text) edits as text. The
// value-text option is on. Main thread.
class MKnob : public MControlValueVerticalDragging
{
public:
    MKnob(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue);
    ~MKnob() override;

    // The value part's definition, then "label": the knob's label content.
    void LoadDefinition(MXmlItem& item) override;
    // The style of the knob's window answers (MStyle::
    // GetKnobMinimalClientAreaSize); (0, 0) without a style.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    int DetectResizability() override { return 1; }
    // Nothing: the style paints knobs.
    void Paint(MDrawer& drawer) override;
    void GetHelpInfo(MXmlItem& item) override;
    // A new handle on the label content.
    MContent GetLabelContent() override { return Label; }
    // Inside the client rectangle and outside the face square that the
    // window's style paints (MStyle::GetKnobFaceRect); without a style
    // right of the square of the control's height (the collapsed height
    // while collapsed).
    bool IsTextArea(MVector2DT<int> const& point) override;
    virtual MContent& GetLabelContentRef() { return Label; }

    // Shares content as the label (InitContent sees it), then makes it the
    // knob's own, single line and centred both ways (text flags 25), and
    // invalidates the knob; under ContentLock.
    void SetLabelContent(MContent const& content);

    MContent Label;
};

// The knob the definition loader makes for "rotator": control type
// rotator, the "large1" font; otherwise the knob.
class MRotator : public MKnob
{
public:
    MRotator(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue);
    ~MRotator() override;
};

// A small value field edited by the drag model (control type value), its
// value bar on, its text at the style's value-button opacity and colour
// mix, painted at opacity 180.
class MValueButton : public MControlValueVerticalDragging
{
public:
    MValueButton(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue);
    ~MValueButton() override;

    int DetectResizability() override { return 1; }
    void GetHelpInfo(MXmlItem& item) override;
};
