#pragma once

#include <cstdint>
#include <vector>

#include "custom/MCustomKnob.h"
#include "geometry/MRect.h"

// The skinned multi-state switch of the custom editor: a knob whose
// filmstrip frames are the states (or rounded rectangle segments), operated
// by clicks instead of drags. A click steps to the next state, steps by the
// half it hits ("arrows"), picks the state under the pointer, or picks the
// state of a clickable item area; a single-state switch toggles between
// the ratios 0 and 1. State i of n >= 2 is the ratio i / (n - 1). A press
// on a transparent pixel (below "minclickalpha") goes to the control
// below. Main thread.
class MCustomSwitch : public MCustomKnob
{
public:
    // A clickable area in design pixels and the state it picks.
    struct Item
    {
        double value = 0.0;
        MRectT<int> area;
    };

    MCustomSwitch(MControl& parent, MStringT<60> const& name, MValue* value, char ownsValue);
    ~MCustomSwitch() override;

    // The segments in rectangle mode (always false), else the knob's.
    bool PaintBackground(MDrawer& drawer) override;
    int Event(MSystemEventParams const& event) override;
    // -1 where the switch is not clickable (the control below decides);
    // "link" over an item (without items: everywhere), else the default.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // The knob's definition, then the switch's attributes and "item"
    // children; throws the missing-attribute error of an incomplete item.
    void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository) override;
    // Whether a point in control pixels hits the switch: the alpha of the
    // second frame's pixel under it is at least MinClickAlpha.
    bool IsClickable(MVector2DT<int> point);

    char RectangleMode = 0;
    MColor RectangleColor[2] = {MColor(255, 255, 255, 255), MColor(255, 255, 255, 255)};
    // The table of fields gives 1 here; a loaded definition gives 255.
    std::uint8_t RectangleFilled[2] = {1, 1};
    int RectangleRound = 0;
    int Spacing = 0;
    char ClickSwitch = 1;
    char Arrows = 0;
    char Vertical = 0;
    char ToggleOnPress = 1;
    char ToggleOnRelease = 0;
    std::uint8_t StateAlpha[2] = {255, 255};
    std::uint8_t MinClickAlpha = 0;
    std::vector<Item> Items;

private:
    // The ratio of a state of FrameCount, wrapped; then the change event.
    void SetState(int state);
    void Toggle();
    int CurrentState();
    // The press handed on to the next control under the pointer.
    int PassOn(MSystemEventParams const& event);
};
