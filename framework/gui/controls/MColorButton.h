#pragma once

#include "color/MColor.h"
#include "controls/MButton.h"
#include "values/MTypeStorage.h"

class MDrawer;
class MXmlItem;

// A push button showing a colour swatch instead of a text; the owner handles
// OnClick and reads the colour. The colour storage stays bound to a caller's
// variable, or holds its own value (opaque white when given none). The
// swatch shows the colour's red, green and blue at the opacity of the
// style's "shape" colour: a colour's own alpha is never shown. Main thread.
class MColorButton : public MButton
{
public:
    MColorButton(MControl& parent, MStringT<60> const& id, MTypeStorage<MColor, MColor const&> color);
    ~MColorButton() override;

    // MButton's, then "color" when present (six digits give alpha 255).
    void LoadDefinition(MXmlItem& item) override;
    // 32 x 16 standard units.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // The outline 4 pixels inside the client area in "shape", the swatch
    // one pixel further in.
    void Paint(MDrawer& drawer) override;
    // MControl's state, then "color" (eight lower-case digits).
    char SaveState(MXmlItem& item) override;
    // MControl's state, then "color" (the current colour without it); no
    // change event.
    void LoadState(MXmlItem& item) override;

    MColor GetColor() const { return *ColorVariable; }
    // Writes the colour and repaints when it changed; true then. No change
    // event.
    bool SetColor(MColor color);

    // A colour's text form as the controls store and show it: RRGGBBAA in
    // lower-case hexadecimal digits.
    static MStringT<60> ColorText(MColor color);

    MColor OwnColor = MColor(255, 255, 255, 255);
    MColor* ColorVariable = &OwnColor;
};
