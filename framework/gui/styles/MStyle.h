#pragma once

#include "color/MColor.h"
#include "containers/MVector2D.h"
#include "drawer/MStyleEnums.h"

class MAlphaMask;
class MBitmap;
class MControl;
class MFont;

// The look of every control: its standard icons, bitmaps, fonts, colours
// and metrics, and the scaling of standard sizes. Each look question is
// answered for a control (null for none) in a control state; the
// style-aware drawers (MDrawerUsingStyle) forward their style slots here.
// The resources returned by reference are kept by the style and stay valid
// while it lives. Used on the GUI thread.
class MStyle
{
public:
    MStyle() = default;
    MStyle(MStyle const&) = delete;
    MStyle& operator=(MStyle const&) = delete;
    virtual ~MStyle();

    virtual MAlphaMask& GetIcon(MStdIcon::Enum icon, MControl* control, MControlState::Set state) = 0;
    virtual MBitmap& GetBitmap(MStdBitmap::Enum bitmap, MControl* control, MControlState::Set state) = 0;
    virtual MFont& GetFont(MStdFont::Enum font, MControl* control, MControlState::Set state) = 0;
    virtual MColor GetColor(MStdColor::Enum color, MControl* control, MControlState::Set state) = 0;
    // The colour adjusted for the control and its state.
    virtual MColor AdjustColor(MColor color, MControl* control, MControlState::Set state) = 0;
    // A metric of the style, the same for every control and state.
    virtual int GetMetrics(MStyleMetrics::Enum metric) = 0;
    // A length given for the standard look in the style's current size;
    // the plain style returns it unchanged.
    virtual int ConvertStandardX(int x);
    virtual int ConvertStandardY(int y);

    // The style to paint the window with; the plain style is itself.
    virtual MStyle& GetStyleForWindow(MControl& window);
    // Prepares and releases the style's resources for a control; nothing
    // in the plain style.
    virtual void InitControl(MControl& control);
    virtual void DestroyControl(MControl& control);
    // The control's size while collapsed; (0, 0) in the plain style.
    virtual MVector2DT<int> GetCollapsedControlSize(MControl& control);
    // Recomputes the window's minimal size after a panel collapsed;
    // nothing in the plain style.
    virtual void SetMinimalSizeAfterCollapse(MControl& window);
    // The opacity of the text shadow for the control; the plain style's is
    // 255.
    virtual unsigned char GetTextShadowAlpha(MControl& control);
};
