#pragma once

#include <cstdint>

#include "bitmap/MBitmapRepository.h"
#include "controls/MControlValue.h"
#include "custom/MCustomControlWithFont.h"

// The skinned value selector of the custom editor: the value's text in the
// skinned font over an optional colour and nine-part background, with two
// optional arrow triangles. A click in the middle opens the value's choice
// grid, a click on an arrow zone steps the value, and with "clickswitch"
// every click steps through the choices; the wheel and the up and down keys
// step too. Lengths of the definition are design pixels, drawn times
// ScalePair. Main thread.
class MCustomMenu : public MControlValue, public MCustomControlWithFont
{
public:
    MCustomMenu(MControl& parent, MStringT<60> const& name, MValue* value, char ownsValue);
    ~MCustomMenu() override;

    // Colour, background, text and arrows; always false.
    bool PaintBackground(MDrawer& drawer) override;
    int Event(MSystemEventParams const& event) override;
    // "link" over an arrow zone, else "arrow".
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // Reads the menu from its "control" element, its images through the
    // repository; without an image "size" is required.
    virtual void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    MBitmapSet Image;
    MBitmapSet ImageDisabled;
    int ArrowZoneWidth = 0;
    int ArrowZoneHeight = 0;
    MVector2DT<double> ScalePair{1.0, 1.0};
    MColor BackgroundColor = MColor(0, 0, 0, 0);
    MVector2DT<int> Corner;
    MVector2DT<int> ContentCorner;
    double Resize = 1.0;
    std::uint8_t BitmapAlpha = 255;
    char ShowArrows = 0;
    char ClickSwitch = 0;
    char HideCategory = 0;
    MColor ArrowColor = MColor(255, 255, 255, 255);
    MColor ArrowFillColor = MColor(255, 255, 255, 255);
    int ArrowInset = 0;
    int ArrowWidth = 0;
    int ArrowHalfHeight = 0;

private:
    // The choice step (+1 or -1 of the available values, wrapping); then
    // the change event.
    void StepChoice(int step);
    // UpDown by delta, refreshed and notified when it changed.
    void Step(int delta);
    // Whether Enter opens the choice grid.
    bool OffersSet() const;
};
