#pragma once

#include "controls/MControlContent.h"

// A filled colour area ("nobackground", passive, no tab stop), optionally
// with content on top (an empty one-line text by default). The owner sets
// the public fields after construction. The fill's alpha is the colour's
// scaled by FillOpacity and then by the alpha of the drawer's "shape"
// colour, which carries the control's state; never painted inverted.
class MColorBox : public MControlContent
{
public:
    // Bits of BoxFlags.
    enum Flag : unsigned char
    {
        LinkCursor = 1
    };

    MColorBox(MControl& parent, MStringT<60> const& id);
    ~MColorBox() override;

    // 1 x 1, or the content's size when it shows something.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    void Paint(MDrawer& drawer) override;
    // The "link" cursor with LinkCursor, else MControl's answer.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;

    // The fill's alpha: b = (opacity x (a + 1)) >> 8, then
    // ((b + 1) x shape) >> 8.
    static unsigned char FillAlpha(unsigned char opacity, unsigned char alpha, unsigned char shape);

    // The style's colour used while OwnColor is fully transparent.
    MStdColor::Enum StdColor = MStdColor::Shape;
    unsigned char FillOpacity = 255;
    MColor OwnColor = MColor(255, 255, 255, 0);
    int CornerRadius = 0;
    // The fill is the client rectangle shrunk by this on every side.
    int Inset = 0;
    unsigned char BoxFlags = 0;

private:
    bool ShowsContent();
};
