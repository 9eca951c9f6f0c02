// What the textured style does for each control: its border, client area,
// sizes, inversion and background, all read from the control-type table and
// the painters Initialize loaded.
#include "content/MContent.h"
#include "controls/MCheckBox.h"
#include "controls/MControlValue.h"
#include "controls/MKnob.h"
#include "controls/MProgressBar.h"
#include "controls/MScrollBar.h"
#include "controls/MTracker.h"
#include "core/MControl.h"
#include "drawer/MDrawer.h"
#include "styles/MTexturedStyleCaptions.h"
#include "values/MValue.h"

#include <algorithm>

namespace MTexturedStyleSetup
{
using T = MControlType;

// Every index into ControlTypes built from a control's own type goes through this check, because
// that type is a plain integer and may lie outside the table.
bool ValidType(int type)
{
    return type >= 0 && type < T::Count;
}

bool Clicked(MControlState::Set state)
{
    return (state & MControlState::Pressed) != 0;
}

// The painting rectangle: the control's size, while collapsed its collapsed
// height and at least its collapsed width.
MRectT<int> PaintRect(MControl& control)
{
    // The corners are inclusive, hence the minus one: a 100 by 20 control gives (0, 0, 99, 19). A
    // zero width gives x2 = -1, which EmptyRect reports as empty.
    int w = control.Size.x;
    int h = control.Size.y;
    if (control.IsCollapsed())
    {
        w = std::max(control.Size.x, control.CollapsedSize.x);
        h = control.CollapsedSize.y;
    }
    return MRectT<int>(0, 0, w - 1, h - 1);
}

// With inclusive corners a rectangle whose x1 equals x2 is still one pixel wide, so only x2 below
// x1 (or y2 below y1) counts as empty.
bool EmptyRect(MRectT<int> const& r)
{
    return r.x2 < r.x1 || r.y2 < r.y1;
}

// The painter's height as descriptors read it: its width for a filmstrip.
int PainterHeight(MTexturedStyle::Painter const& painter)
{
    // A non-null valuePointer marks the filmstrip. Its frames are taken as square, so the width
    // stands in for the height of one frame.
    return painter.valuePointer != nullptr ? painter.width : painter.height;
}
} // namespace MTexturedStyleSetup

bool MTexturedStyle::IsInverted(MControl& control, MControlState::Set state)
{
    bool inverted = MBaseStyle::IsInverted(control, state);
    // The click flips the base style's answer instead of forcing it to true: a control that is
    // already inverted is drawn normally while pressed. The type check has to stay ahead of the
    // table access.
    if (MTexturedStyleSetup::Clicked(state) && MTexturedStyleSetup::ValidType(control.ControlType) &&
        ControlTypes[control.ControlType].invertClicked != 0)
        inverted = !inverted;
    return inverted;
}

// The unnamed char has no influence, so callers passing 0 and callers passing 1 get the same
// border. A type outside the table has no border.
MVector2DT<int> MTexturedStyle::GetBorderSize(MControlType::Enum type, char)
{
    if (!MTexturedStyleSetup::ValidType(type))
        return MVector2DT<int>(0, 0);
    return ControlTypes[type].border;
}

// Chooses the descriptor by the container the control sits in, so one knob can look different in
// an editor, a display or a plain control. Other containers fall back to the style's own Rotator
// or Knob. The result refers to a shared descriptor, not a copy, and the six container pointers
// must be set before this is called.
MTexturedStyle::RotatorDescriptor& MTexturedStyle::GetRotatorSkin(MControl& control)
{
    bool const rotator = control.ControlType == MControlType::Rotator;
    switch (control.GetContainerType())
    {
    case MControlType::Editor:
        return rotator ? *RotatorInEditorSkin : *KnobInEditorSkin;
    case MControlType::Display:
        return rotator ? *RotatorInDisplaySkin : *KnobInDisplaySkin;
    case MControlType::Control:
        return rotator ? *RotatorInControlSkin : *KnobInControlSkin;
    default:
        return rotator ? Rotator : Knob;
    }
}

MRectT<int> MTexturedStyle::GetKnobFaceRect(MKnob& knob)
{
    return GetRotatorSkin(knob).GetFaceRect(*this, knob);
}

// Works in two stages: a special placement for value buttons and rotators, or else the base
// style's layout, and then a shift of both rectangles by the type's content offset. The shift
// comes last so that it applies to either kind of placement.
void MTexturedStyle::SetupControlClientArea(MControl& control, MRectT<int>& client, MRectT<int>& inner)
{
    namespace S = MTexturedStyleSetup;
    using T = MControlType;
    int const type = control.ControlType;
    bool placed = false;
    auto* const valueControl = dynamic_cast<MControlValue*>(&control);
    bool const valueButton = valueControl != nullptr && valueControl->ValueButton;
    if (type == T::Tracker && Tracker.enableValueButton != 0 && valueButton)
        if (auto* tracker = dynamic_cast<MTracker*>(&control))
        {
            MRectT<int> const area = GetTrackerButtonArea(*tracker);
            // An empty button area leaves placed false, so the base style lays the control out as
            // if it had no value button.
            if (!S::EmptyRect(area))
            {
                client = inner = area;
                placed = true;
            }
        }
    if (type == T::VTracker && VTracker.enableValueButton != 0 && valueButton)
        if (auto* tracker = dynamic_cast<MVTracker*>(&control))
        {
            MRectT<int> const area = GetVTrackerButtonArea(*tracker);
            if (!S::EmptyRect(area))
            {
                client = inner = area;
                placed = true;
            }
        }
    if (type == T::Rotator || type == T::Knob)
    {
        client = inner = (type == T::Rotator ? Rotator : Knob).GetClientRect(*this, control);
        placed = true;
    }
    if (!placed)
        MBaseStyle::SetupControlClientArea(control, client, inner);
    // From here on the type indexes ControlTypes. An unknown type keeps the unshifted rectangles
    // set above.
    if (!S::ValidType(type))
        return;
    MVector2DT<int> offset = ControlTypes[type].contentOffset;
    // A pressed button moves its content on top of the ordinary offset: with contentOffset (1, 0)
    // and a content move of (1, 1) the total is (2, 1). The release is undone by the next layout,
    // since the offset is computed afresh from the state each time.
    if ((type == T::Button || type == T::CaptionButton) && S::Clicked(control.GetControlState()))
    {
        ButtonDescriptor const& d = type == T::Button ? Button : CaptionButton;
        offset = MVector2DT<int>(offset.x + d.contentMoveX, offset.y + d.contentMoveY);
    }
    // Both corners move by the same amount, so the sizes do not change and client and inner keep
    // their relative position.
    for (MRectT<int>* r : {&client, &inner})
        *r = MRectT<int>(r->x1 + offset.x, r->y1 + offset.y, r->x2 + offset.x, r->y2 + offset.y);
}

MVector2DT<int> MTexturedStyle::GetCollapsedControlSize(MControl& control)
{
    auto const type = static_cast<MControlType::Enum>(control.ControlType);
    CaptionDescriptor const* const d = GetCaptionDescriptor(type, static_cast<MCaptionType::Enum>(control.CaptionType));
    MVector2DT<int> const border = GetBorderSize(type, 1);
    // Without a caption descriptor only the upper and lower borders remain: a border of 3 gives a
    // height of 6 and a width of 0.
    if (d == nullptr)
        return MVector2DT<int>(0, 2 * border.y);
    // A background that runs under the caption adds nothing to the height; otherwise one border is
    // added. With a caption of 20 and a border of 3 the results are 20 and 23.
    int const height = d->captionHeight + (d->backgroundUnderCaption != 0 ? 0 : border.y);
    int width = 0;
    // The caption's panel is found through the control's tag set. A control that has no caption
    // instance yet, or an instance without a panel, reports width 0.
    auto* const instance =
        dynamic_cast<ControlCaptionInstance*>(control.GetTagSet().Get(ControlCaptionInstance::CaptionTag));
    if (instance != nullptr && instance->panel != nullptr)
    {
        // MinimalSize is read only after this call has brought it up to date.
        instance->panel->DetectMinimalSize();
        width = instance->panel->MinimalSize.x;
    }
    return MVector2DT<int>(width, height);
}

// Gives the outer size needed for a wanted client size. Rotators and scroll bars are computed
// entirely here, while the others start from the base style's answer, which a progress bar then
// raises to the size of its track.
MVector2DT<int> MTexturedStyle::ClientAreaSizeToSize(MControl& control, MVector2DT<int> client, int variant)
{
    namespace S = MTexturedStyleSetup;
    using T = MControlType;
    int const type = control.ControlType;
    if (type == T::Rotator || type == T::Knob)
    {
        RotatorDescriptor const& skin = type == T::Rotator ? Rotator : Knob;
        MVector2DT<int> const border = GetBorderSize(static_cast<T::Enum>(type), 0);
        int const x = ConvertStandardX(border.x);
        int const y = ConvertStandardY(border.y);
        Painter const& face = skin.face.painters[ControlPainter::Normal];
        // Kept when the normal face has no image, so the size then follows the client area and the
        // border.
        int side = ConvertStandardY(0);
        if (face.images.GetCount() > 0)
        {
            Painter::Image const& image = *face.images[0];
            // For a filmstrip the bitmap's height covers more than one frame, so the width is
            // taken as the side of the face.
            int const extent = face.valuePointer != nullptr ? image.bitmap.Width : image.bitmap.Height;
            // Oversampled bitmaps hold more pixels than they show: 128 pixels with oversampling 2
            // count as 64 before the conversion. The lower limit of 1 prevents a division by zero.
            side = ConvertStandardY(extent / std::max(1, image.oversampling));
        }
        // With a value button the face stands beside the client area and the widths add up;
        // without one they share the space and the larger wins. For a client width of 40, a border
        // of 2 and a side of 32 that is 76 against 44. The height is the larger of the two in both
        // cases.
        int const width = skin.enableValueButton != 0 ? client.x + 2 * x + side : std::max(client.x + 2 * x, side);
        return MVector2DT<int>(width, std::max(client.y + 2 * y, side));
    }
    if (type == T::HScrollBar || type == T::VScrollBar)
    {
        ScrollBarDescriptor const& d = type == T::HScrollBar ? HScrollBar : VScrollBar;
        Painter const& bar = d.bar.painters[ControlPainter::Normal];
        // The bar's image, the configured bar size and the client each set a minimum per axis; no
        // border is added.
        return MVector2DT<int>(std::max({bar.width, d.barSize, client.x}),
                               std::max({S::PainterHeight(bar), d.barSize, client.y}));
    }
    MVector2DT<int> size = MBaseStyle::ClientAreaSizeToSize(control, client, variant);
    if (type == T::ProgressBar)
    {
        Painter const& track = ProgressBar.track.painters[ControlPainter::Normal];
        size = MVector2DT<int>(std::max(size.x, track.width), std::max(size.y, S::PainterHeight(track)));
    }
    return size;
}

void MTexturedStyle::PreparePainting(MControl& control)
{
    SetupControlInversion(control);
}

// Decides the control's inversion before it is painted. False is returned both when the flag is
// left alone and when it is copied from the parent; otherwise the result comes from the chosen
// painter.
bool MTexturedStyle::SetupControlInversion(MControl& control)
{
    using CF = MControl::ControlFlag;
    if (control.Has(CF::KeepInversion))
        return false;
    int const type = control.ControlType;
    ControlPainter* painter = nullptr;
    // Rotators and knobs take the painter of their value button from the skin of their container,
    // not the one in the type table.
    if (type == MControlType::Rotator || type == MControlType::Knob)
        painter = &GetRotatorSkin(control).valueButton;
    else if (MTexturedStyleSetup::ValidType(type))
        painter = ControlTypes[type].painter;
    if (painter == nullptr)
    {
        // A control without a painter shows its parent's surface, so it takes over the parent's
        // flag. The parent's inversion therefore has to be settled first. Without a parent the
        // flag is cleared.
        control.Set(CF::Inverted, control.Parent != nullptr && control.Parent->Has(CF::Inverted));
        return false;
    }
    return painter->ChoosePainter(control.GetControlState()).SetupInversion(control);
}

// Trackers and progress bars return what their descriptor's Paint reports. Every other type
// returns true, including those without a case of their own.
bool MTexturedStyle::PaintBackground(MControl& control, MDrawer& drawer)
{
    namespace S = MTexturedStyleSetup;
    using T = MControlType;
    MControlState::Set const state = control.GetControlState();
    MRectT<int> const r = S::PaintRect(control);
    CaptionPainterSet& set = *CaptionPainters;
    switch (control.ControlType)
    {
    case T::Window:
    {
        set.Window.Paint(control, drawer, *this, r, state);
        if (!control.IsTopLevel() || !control.Has(MControl::WindowFlag::SizeGrip) || !control.IsResizable(0))
            break;
        // The grip: a black triangle in the lower right corner, sized by
        // the window's outline and border.
        int const line = set.Window.painters[ControlPainter::Normal].lineWidth;
        // The grip's inset from the edge: line widths 0 and 1 give 2, a line width of 3 gives 4,
        // so the triangle stays clear of the outline.
        int const a = line >= 2 ? line + 1 : 2;
        MVector2DT<int> const border = ControlTypes[T::Window].border;
        // The far corners lie 1.5 times the smaller border from the edge, but at least 4 beyond
        // the inset, so thin borders still leave a visible grip. A 200 by 100 window with line
        // width 1 and border (10, 8) has a = 2 and e = 12, and its corners are (187, 97), (197,
        // 97) and (197, 87).
        int const e = std::max(a + 4, 15 * std::min(border.x, border.y) / 10);
        int const w = r.x2 + 1;
        int const h = r.y2 + 1;
        drawer.FillTriangle(MVector2DT<int>(w - 1 - e, h - 1 - a), MVector2DT<int>(w - 1 - a, h - 1 - a),
                            MVector2DT<int>(w - 1 - a, h - 1 - e), MColor(0, 0, 0, 255), MColorOp::AlphaBlend);
        break;
    }
    case T::Panel:
        set.Panel.Paint(control, drawer, *this, r, state);
        break;
    case T::Control:
        set.Control.Paint(control, drawer, *this, r, state);
        break;
    case T::Edit:
        set.Edit.Paint(control, drawer, *this, r, state);
        break;
    case T::Menu:
        set.Menu.Paint(control, drawer, *this, r, state);
        break;
    case T::Display:
        set.DisplayPainter->Paint(control, drawer, *this, r, state);
        break;
    case T::Editor:
        set.EditorPainter->Paint(control, drawer, *this, r, state);
        break;
    case T::Button:
        Button.image.Paint(control, drawer, r, state, 1);
        break;
    case T::CaptionButton:
        CaptionButton.image.Paint(control, drawer, r, state, 1);
        break;
    case T::Switcher:
    case T::Value:
        ValuePainter->Paint(control, drawer, r, state, 1);
        break;
    case T::Selector:
        SelectorPainter->Paint(control, drawer, r, state, 1);
        break;
    case T::TabSet:
        TabSet.image.Paint(control, drawer, r, state, 1);
        break;
    case T::MenuBar:
        MenuBar.image.Paint(control, drawer, r, state, 1);
        break;
    case T::CheckBox:
        PaintCheckBoxBackground(control, drawer, r, state);
        break;
    case T::Tracker:
    case T::VTracker:
    {
        // With both Value and MaxValue, first and second carry the two ratios. With Value alone
        // its ratio goes into second and first stays NoValue, so the order of the two arguments
        // matters to Paint.
        double first = NoValue;
        double second = NoValue;
        bool withButton = false;
        if (auto* value = dynamic_cast<MControlValue*>(&control))
        {
            withButton = value->ValueButton;
            if (value->Value != nullptr && value->MaxValue != nullptr)
            {
                first = value->Value->GetRatioVisual();
                second = value->MaxValue->GetRatioVisual();
            }
            else if (value->Value != nullptr)
                second = value->Value->GetRatioVisual();
        }
        TrackerDescriptor& d = control.ControlType == T::Tracker ? Tracker : VTracker;
        return d.Paint(control, drawer, first, second, r, state, withButton) != 0;
    }
    case T::ProgressBar:
    {
        auto* const bar = dynamic_cast<MProgressBar*>(&control);
        // A control of this type that is not an MProgressBar is painted with ratio 0.
        double const ratio = bar != nullptr ? bar->GetRatio(bar->Value) : 0.0;
        return ProgressBar.Paint(control, drawer, 0.0, ratio, r, state, 0) != 0;
    }
    case T::Rotator:
    case T::Knob:
        if (auto* knob = dynamic_cast<MKnob*>(&control))
            GetRotatorSkin(control).Paint(*this, drawer, *knob, 0, state);
        break;
    case T::HScrollBar:
    case T::VScrollBar:
    {
        bool const horizontal = control.ControlType == T::HScrollBar;
        ScrollBarDescriptor& d = horizontal ? HScrollBar : VScrollBar;
        // The dark images are chosen when the brightest channel of the parent's shape colour is
        // below 128: (127, 60, 0) is dark, (0, 0, 128) is not. Without a parent the light ones are
        // used.
        bool dark = false;
        if (control.Parent != nullptr)
        {
            MColor const shape = control.Parent->GetColor(MStdColor::Shape);
            dark = std::max({shape.R, shape.G, shape.B}) < 128;
        }
        (dark ? d.darkBar : d.bar).Paint(control, drawer, r, state, 1);
        auto* const scrollBar = dynamic_cast<MScrollBar*>(&control);
        if (scrollBar == nullptr)
            break;
        // LocatorStart and LocatorEnd are read just below, so the position has to be calculated
        // first, with the arrow and minimal locator sizes along the bar's direction.
        scrollBar->CalculateLocatorPosition(horizontal ? d.arrowSize.x : d.arrowSize.y,
                                            horizontal ? d.locatorMinimalSize.x : d.locatorMinimalSize.y);
        MRectT<int> const locator = horizontal ? MRectT<int>(scrollBar->LocatorStart, 0, scrollBar->LocatorEnd, r.y2)
                                               : MRectT<int>(0, scrollBar->LocatorStart, r.x2, scrollBar->LocatorEnd);
        (dark ? d.darkLocator : d.locator).Paint(control, drawer, locator, state, 1);
        break;
    }
    default:
        break;
    }
    return true;
}

void MTexturedStyle::PaintCheckBoxBackground(MControl& control, MDrawer& drawer, MRectT<int> const& r,
                                             MControlState::Set state)
{
    auto* const box = dynamic_cast<MCheckBox*>(&control);
    // Membership in a group is enough to make a box look like a radio button, even without the
    // RadioButton flag.
    bool const radio = box != nullptr && (box->Group != nullptr || box->RadioButton);
    CheckBoxDescriptor& q = radio ? RadioButton : CheckBox;
    q.box.Paint(control, drawer, r, state, 1);
    int const widthOn = CheckBox.on.painters[ControlPainter::Normal].width;
    int const bx = q.box.borderX;
    // A caller's char may hold any value: paint an unknown state as off.
    int value = box != nullptr ? box->GetCheck() : 0;
    if (value < 0 || value > 2)
        value = 0;
    // An image supplied for the current state replaces the style's mark, while the box beneath it
    // is already painted. A missing or empty image falls through to the mark.
    MContent const* const own = box != nullptr ? box->GetImage(value) : nullptr;
    if (own != nullptr && !own->IsEmpty())
    {
        int w = 0;
        int h = 0;
        own->GetSize(drawer, w, h);
        own->Paint(drawer, MRectT<int>(bx, 0, bx + std::max(widthOn, w), r.y2));
        return;
    }
    // State 2 is grayed, 0 is off, and 1 is the only value left for on after the range check.
    ControlPainter& mark = value == 2 ? q.grayed : value == 0 ? q.off : q.on;
    Painter const& normal = mark.painters[ControlPainter::Normal];
    int const pw = normal.width;
    int const ph = MTexturedStyleSetup::PainterHeight(normal);
    // Centres the mark in a column of widthOn pixels that starts at bx, rounding half pixels to
    // the right. With widthOn 16, bx 3 and a mark 12 wide this is (4 + 6 + 1) / 2 = 5; a mark 13
    // wide also starts at 5.
    int const left = (widthOn - pw + 2 * bx + 1) / 2;
    // r.y2 + 1 is the full height: a height of 20 and a mark 12 high give 4.
    int const top = (r.y2 + 1 - ph) / 2;
    mark.Paint(control, drawer, MRectT<int>(left, top, left + pw - 1, top + ph - 1), state, 0);
}
