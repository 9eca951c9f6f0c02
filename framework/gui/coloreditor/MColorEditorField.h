#pragma once

#include <cstdint>

#include "bitmap/MBitmap.h"
#include "core/MControl.h"

class MDrawer;
class MSystemEventParams;

// The colour editor's HSV picture: a 256 x 256 field of two HSV components
// and beside it a 24 x 256 strip of the third (StripMode: 0 hue, 1
// saturation, 2 value). The field shows, x left to right and y bottom to
// top: saturation and value (strip mode 0, the strip the hues at full
// saturation and value), hue and value (1), hue and saturation (2). A left
// press or drag on the field sets its two components, on the strip (x 264
// and beyond) the strip's component; each fires the change event. Control
// type "nobackground" (no border, so the pictures start at the control's
// origin), no tab stop. Main thread.
class MColorEditorField : public MControl
{
public:
    MColorEditorField(MControl& parent, MStringT<60> const& id);
    ~MColorEditorField() override;

    // 312 x 256 pixels: field 256, gap 16, strip 24, margin 16.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    void Paint(MDrawer& drawer) override;
    int Event(MSystemEventParams const& event) override;

    // Redraw the strip and the field from the members; both mark their
    // bitmap modified.
    void FillSelectorBitmap();
    void FillFieldBitmap();

    // The component the strip shows, and the field's two (x, y) components,
    // as references to the members for the current strip mode.
    std::uint8_t& StripComponent();
    std::uint8_t& FieldXComponent();
    std::uint8_t& FieldYComponent();

    // The strip's left edge and the ticks' columns, from the control's left.
    static constexpr int StripLeft = 272;
    static constexpr int FieldLimit = 263;

    std::uint8_t Hue = 0;
    std::uint8_t Saturation = 128;
    std::uint8_t Value = 128;
    int StripMode = 0;
    MBitmap FieldBitmap;
    MBitmap StripBitmap;
};
