#pragma once

#include "drawer/MDrawer.h"
#include "drawer/MDrawerToMBitmap.h"

class MControl;
class MStyle;

// A drawer that answers the style slots of MDrawer (icons, bitmaps, fonts,
// colours, colour adjustment, metrics, standard-size conversion, the
// control state) from Style for Control in ControlState, and keeps its
// base's drawing slots: over MDrawer it is a view that hands its drawing to
// a parent drawer with its origin added (the painting pass makes one per
// control over the window's drawer); over MDrawerToMBitmap it paints into
// a bitmap (measuring or rendering content into a bitmap of its own). The
// two instances, MDrawerUsingStyle<MDrawer> and
// MDrawerUsingStyle<MDrawerToMBitmap>, are made in MDrawerUsingStyle.cpp.
//
// Each style slot is one call on Style with its argument, Control and
// ControlState (GetMetrics and the conversions with the argument alone);
// the style's result and its exceptions pass unchanged. GetFont with
// MStdFont::ControlFont asks for the control's own font (MControl::Font),
// or for font Normal with a null control when there is none. The control
// state is the drawer's own: SetControlState changes what every later
// question hands to the style.
//
// The creator fills the base's fields and these three; Style must be set
// before a style slot is asked. Nothing is owned: the control, the style
// (and the bitmap or the parent) outlive the drawer, whose destruction
// releases nothing. One painting thread at a time.
template <class Base>
class MDrawerUsingStyle : public Base
{
public:
    using Base::Base;
    ~MDrawerUsingStyle() override;

    MAlphaMask& GetIcon(MStdIcon::Enum icon) override;
    MBitmap& GetBitmap(MStdBitmap::Enum bitmap) override;
    MFont& GetFont(MStdFont::Enum font) override;
    MColor GetColor(MStdColor::Enum color) override;
    MColor AdjustColor(MColor color) override;
    int GetMetrics(MStyleMetrics::Enum metric) override;
    int ConvertStandardX(int x) override;
    int ConvertStandardY(int y) override;
    MControlState::Set GetControlState() const override;
    void SetControlState(MControlState::Set state) override;

    // The control painted for; may be null.
    MControl* Control = nullptr;
    // The state handed to the style with every question.
    MControlState::Set ControlState = 0;
    // The style that answers; never null while the drawer is asked.
    MStyle* Style = nullptr;
};

extern template class MDrawerUsingStyle<MDrawer>;
extern template class MDrawerUsingStyle<MDrawerToMBitmap>;
