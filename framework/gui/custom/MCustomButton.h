#pragma once

#include "custom/MCustomKnob.h"
#include "events/MEvent.h"

// A skinned push button: a knob without value, skinned and sized like one,
// whose left press and release raise its click event instead of dragging.
// The owner clears SquareFrames, so a plain strip has two frames (up and
// pressed). With a Text it paints its state images and the text instead.
// Main thread.
class MCustomButton : public MCustomKnob
{
public:
    MCustomButton(MControl& parent, MStringT<60> const& name);
    ~MCustomButton() override;

    bool PaintBackground(MDrawer& drawer) override;
    // A left press is consumed; a left release clicks at the position in
    // the control. Everything else goes to MControl::Event: no drag, no
    // wheel.
    int Event(MSystemEventParams const& event) override;
    // "link" everywhere.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // The knob's definition; with an image, "height" (default half the
    // largest variant's height) is the frame and control height.
    void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository) override;
    // Raises ClickEvent through the global event processor, under the
    // event lock; nothing without handlers.
    virtual void Click(MVector2DT<int> position);

    std::int8_t StateImageCorner = 0;
    MBitmapSet OffImages;
    MBitmapSet OnImages;
    MStringT<60> Text;
    MStringT<60> TextOn;
    MColor ColorOn = MColor(255, 255, 255, 255);
    double ImageScale = 1.0;
    MEvent<MOnClickParams, MHandlerNoAdditionals> ClickEvent;
};
