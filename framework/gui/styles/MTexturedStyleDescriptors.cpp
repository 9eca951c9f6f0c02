// The textured style's control descriptors: trackers and progress bars
// (loading, the geometry of track, value button and pointer, painting, and
// the ratio of a position), buttons, check boxes, scroll bars and tab sets.
#include "styles/MTexturedStyle.h"

#include "controls/MControlValue.h"
#include "controls/MScrollBar.h"
#include "controls/MTracker.h"
#include "drawer/MDrawer.h"
#include "styles/MTexturedStyleDetail.h"

#include <algorithm>
#include <cmath>

namespace MTexturedStyleDescriptors
{
using MTexturedStyleDetail::Byte;
using MTexturedStyleDetail::Integer;

// A value button is at least 60 standard units wide: its first image's
// minimal width and its normal painter's width.
void WidenValueButton(MTexturedStyle::ControlPainter& button, MTexturedStyle& style)
{
    // Only the normal painter is widened. The limit is applied in standard units and converted
    // afterwards, so it grows with the style's scale; a painter without images still gets its
    // width.
    MTexturedStyle::Painter& normal = button.painters[MTexturedStyle::ControlPainter::Normal];
    if (normal.images.GetCount() > 0)
        normal.images[0]->minW = style.ConvertStandardX(std::max(normal.images[0]->minW, 60));
    normal.width = style.ConvertStandardX(std::max(normal.width, 60));
}

// A ratio as painting uses it: within 0..1, NaN 0.
double HeldRatio(double ratio)
{
    // Both tests are written so that NaN fails the first one and yields 0. This matters because
    // the result is multiplied and cast to an integer, and casting NaN is undefined.
    return ratio > 0.0 ? (ratio < 1.0 ? ratio : 1.0) : 0.0;
}

// The pointer's length along the track widened with the track's thickness
// (its proportion kept); unchanged for a pointer without thickness.
int Widened(int thickness, int length, int pointerThickness)
{
    // This also keeps the division below from dividing by zero. The product is formed in 64 bits,
    // so large sizes do not overflow it.
    if (pointerThickness <= 0)
        return length;
    return static_cast<int>((thickness + static_cast<long long>(length) * thickness - 1) / pointerThickness);
}

// The tracker's own rectangle: its size, collapsed as the renderer paints
// it.
MRectT<int> OwnRect(MControl& control)
{
    // The second corner is inclusive: a control 100 wide gives x from 0 to 99.
    MVector2DT<int> const size = control.GetEffectiveSize();
    return MRectT<int>(0, 0, size.x - 1, size.y - 1);
}
// The part of client along the track (x, or y when vertical) that the
// thumbs leave free, the longest of those before, between and after them:
// where the value text goes, so that no thumb covers it. The whole client
// rectangle when no thumb lies in it or nothing is left.
MRectT<int> TextBesideThumbs(MRectT<int> const& client, MRectT<int> const* thumbs, int count, bool vertical)
{
    int const first = vertical ? client.y1 : client.x1;
    int const last = vertical ? client.y2 : client.x2;
    // The best part starts out empty, with its end one before its start, so any part of at least
    // one pixel beats it.
    int bestFrom = first, bestTo = first - 1, from = first;
    int order[2] = {0, 1};
    // The walk below moves in one direction only, so the thumbs must be taken in ascending order.
    // The caller's order depends on which values exist, not on position.
    if (count == 2 && (vertical ? thumbs[1].y1 < thumbs[0].y1 : thumbs[1].x1 < thumbs[0].x1))
        std::swap(order[0], order[1]);
    bool covered = false;
    auto const take = [&](int to)
    {
        // The comparison is strict, so of two equally long parts the earlier one wins. A thumb at
        // the very start offers an empty part, which is not taken.
        if (to - from > bestTo - bestFrom)
        {
            bestFrom = from;
            bestTo = to;
        }
    };
    for (int i = 0; i < count; ++i)
    {
        MRectT<int> const& t = thumbs[order[i]];
        int const a = vertical ? t.y1 : t.x1, b = vertical ? t.y2 : t.x2;
        if (b < first || a > last)
            continue;
        covered = true;
        // With a client from 0 to 99 and thumbs at 10..19 and 60..69, the parts offered are 0..9,
        // 20..59 and, after the loop, 70..99. The text goes to 20..59.
        take(std::min(a - 1, last));
        // The maximum matters when thumbs overlap: a second thumb ending before the first must not
        // move the start of the free part back.
        from = std::max(from, b + 1);
    }
    take(last);
    if (!covered || bestTo < bestFrom)
        return client;
    return vertical ? MRectT<int>(client.x1, bestFrom, client.x2, bestTo)
                    : MRectT<int>(bestFrom, client.y1, bestTo, client.y2);
}
} // namespace MTexturedStyleDescriptors

// --- Trackers ---------------------------------------------------------------------

void MTexturedStyle::TrackerDescriptor::Clear()
{
    // Only the painters are emptied. The numbers and switches are overwritten by Load, except
    // vertical, which the style sets itself.
    track.Clear();
    selector.Clear();
    valueButton.Clear();
    pointer.Clear();
}

void MTexturedStyle::TrackerDescriptor::Load(MXmlItem& element, MTexturedStyle& style)
{
    using namespace MTexturedStyleDescriptors;
    track.Load(*element.GetSubItem(MStringT<60>("image")), style, 0);
    selector.Load(*element.GetSubItem(MStringT<60>("selector")), style, 0);
    selectorOverlay = Integer(element, MStringKey("selectoroverlay"), 0);
    borderSize = Integer(element, MStringKey("bordersize"), 0);
    valueBorderSize = Integer(element, MStringKey("valuebordersize"), 0);
    enableValueButton = Byte(element, MStringKey("enablevaluebutton"), 0);
    // The section is read only when the switch is on; otherwise the button stays as Clear left it
    // and is not used for geometry.
    if (enableValueButton)
    {
        valueButton.Load(*element.GetSubItem(MStringT<60>("valuebutton")), style, 0);
        WidenValueButton(valueButton, style);
    }
    enablePointer = Byte(element, MStringKey("enablepointer"), 0);
    if (enablePointer)
    {
        // These two keep their former values when the pointer is off, so they may be read only
        // after enablePointer has been tested, as the geometry and Paint do.
        resizePointerX = Integer(element, MStringKey("resizepointerx"), 1);
        resizePointerY = Integer(element, MStringKey("resizepointery"), 1);
        pointer.Load(*element.GetSubItem(MStringT<60>("pointer")), style, 0);
    }
}

void MTexturedStyle::TrackerDescriptor::GetValuePositionRange(MControl& control, MRectT<int>& rect,
                                                              MVector2DT<int>& pointerSize,
                                                              MRectT<int>& valueButtonRect, int& start, int& end,
                                                              char withValueButton)
{
    using namespace MTexturedStyleDescriptors;
    // An empty rectangle stands for no value button, and Paint tests for it. On return rect is the
    // track alone, and start and end are the positions of the ratios 0 and 1.
    valueButtonRect = MRectT<int>(0, 0, -1, -1);
    if (withValueButton && enableValueButton)
    {
        MVector2DT<int> const button = MTexturedStyleDetail::PainterSize(valueButton);
        if (!vertical)
        {
            // The button is given up when it would leave too little track: one of 60 needs a width
            // of at least 78. In a rect from 0 to 199 it takes 139..199 and the track keeps
            // 0..138.
            if (button.x * 1.3 <= rect.GetWidth())
            {
                valueButtonRect = rect;
                valueButtonRect.x1 = rect.x2 - button.x;
                rect.x2 = rect.x2 - button.x - 1;
            }
        }
        else
        {
            MStyle* const windowStyle = control.GetWindowStyle();
            // The least height is 16 standard units at the scale of the control's window, or plain
            // 16 when it has no window style.
            int const least = windowStyle != nullptr ? windowStyle->ConvertStandardY(16) : 16;
            int const h = std::max(least, button.y);
            valueButtonRect = rect;
            valueButtonRect.y1 = rect.y2 - h;
            rect.y2 = rect.y2 - h - 1;
        }
    }
    if (!vertical)
    {
        rect.x1 += borderSize;
        rect.x2 -= borderSize;
        start = rect.x1;
        end = rect.x2;
    }
    else
    {
        rect.y1 += borderSize;
        rect.y2 -= borderSize;
        // An upright tracker counts from the bottom, so start is the larger coordinate. This is
        // why the insets below are subtracted from start and added to end here.
        start = rect.y2;
        end = rect.y1;
    }
    pointerSize = MVector2DT<int>(0, 0);
    if (enablePointer)
    {
        pointerSize = MTexturedStyleDetail::PainterSize(pointer);
        MVector2DT<int> const own = pointerSize;
        if (!vertical)
        {
            int const thickness = rect.GetHeight();
            // The pointer is only ever enlarged: one already as thick as the track, or thicker,
            // keeps its size. Its length follows only when the other axis may be resized as well.
            if (resizePointerY && own.y < thickness)
            {
                if (resizePointerX)
                    pointerSize.x = Widened(thickness, own.x, own.y);
                pointerSize.y = thickness;
            }
            // Half a pointer is taken off at each end so that a thumb centred on the extreme value
            // stays on the track. With a rect from 0 to 138 and a pointer 10 long, start is 5 and
            // end 133.
            start += pointerSize.x / 2;
            end -= pointerSize.x / 2;
        }
        else
        {
            int const thickness = rect.GetWidth();
            if (resizePointerX && own.x < thickness)
            {
                if (resizePointerY)
                    pointerSize.y = Widened(thickness, own.y, own.x);
                pointerSize.x = thickness;
            }
            start -= pointerSize.y / 2;
            end += pointerSize.y / 2;
        }
    }
    if (!vertical)
    {
        // Unlike borderSize, this moves only the positions of the values and leaves the track's
        // rectangle as it is.
        start += valueBorderSize;
        end -= valueBorderSize;
    }
    else
    {
        start -= valueBorderSize;
        end += valueBorderSize;
    }
}

char MTexturedStyle::TrackerDescriptor::Paint(MControl& control, MDrawer& drawer, double first, double second,
                                              MRectT<int> rect, MControlState::Set state, char withValueButton)
{
    using MTexturedStyleDetail::Intersect;
    // The clip rectangle is narrowed several times below. Each part is cut against this original
    // one, which is set again before the thumbs and the text are drawn.
    MRectT<int> const clip = drawer.GetClipRect();
    MVector2DT<int> pointerSize;
    MRectT<int> button;
    int start = 0, end = 0;
    // rect is a copy of the caller's and is shrunk here to the track, so everything below works
    // without the value button's area.
    GetValuePositionRange(control, rect, pointerSize, button, start, end, withValueButton);
    if (!button.IsEmpty())
        valueButton.Paint(control, drawer, button, state, 1);

    int const span = end - start - 1;
    auto const position = [start, span](double ratio)
    {
        // In a horizontal track with start 5 and end 133 the span is 127, and a ratio of 0.5 gives
        // 5 + 63 = 68. In an upright one the span is negative, so a larger ratio lies further up.
        return start + static_cast<int>(span * MTexturedStyleDescriptors::HeldRatio(ratio));
    };
    int low, high;
    if (!vertical)
    {
        // A missing end runs to the edge of the track and not to start or end, so the selected
        // part begins at the track's edge even when a pointer or border insets the positions.
        low = first != NoValue ? position(first) : rect.x1;
        high = second != NoValue ? position(second) : rect.x2;
    }
    else
    {
        // In pixels low is always the upper end of the part, so for an upright track the first
        // ratio, counted from the bottom, gives high.
        high = first != NoValue ? position(first) : rect.y2;
        low = second != NoValue ? position(second) : rect.y1;
    }

    // A pointer that does not stretch across the track leaves the track at
    // its own thickness, centred.
    if (enablePointer && resizePointerY == 0)
    {
        MVector2DT<int> const own = MTexturedStyleDetail::PainterSize(track);
        if (!vertical)
        {
            // Example: a rect from 0 to 19 with a track 8 thick gives (0 + 19 - 8 + 1) / 2 = 6, so
            // it becomes 6..13 with six pixels free on either side.
            rect.y1 = (rect.y1 + rect.y2 - own.y + 1) / 2;
            rect.y2 = rect.y1 + own.y - 1;
        }
        else
        {
            rect.x1 = (rect.x1 + rect.x2 - own.x + 1) / 2;
            rect.x2 = rect.x1 + own.x - 1;
        }
    }

    auto const paintClipped = [&](ControlPainter& painter, MRectT<int> const& area)
    {
        MRectT<int> const cut = Intersect(clip, area);
        if (cut.IsEmpty())
            return;
        drawer.SetClipRect(cut);
        // The painter gets the whole track rectangle and only the clip is narrowed. Track and
        // selector thus keep their full shape and meet at the value, instead of being squeezed
        // into their parts.
        painter.Paint(control, drawer, rect, state, 1);
    };
    // Larger than any control, yet far enough from the integer limits that its negative can be
    // formed as well.
    int const wide = 1 << 30;
    if (selectorOverlay != 0)
        track.Paint(control, drawer, rect, state, 1);
    else if (!vertical)
    {
        // Without an overlay the track is left out from low to high, so nothing of it shows
        // through a translucent selector. The parts end at low - 1 and begin again at high + 1,
        // because the rectangles are inclusive.
        paintClipped(track, MRectT<int>(-wide, -wide, low - 1, wide));
        paintClipped(track, MRectT<int>(high + 1, -wide, wide, wide));
    }
    else
    {
        paintClipped(track, MRectT<int>(-wide, high + 1, wide, wide));
        paintClipped(track, MRectT<int>(-wide, -wide, wide, low - 1));
    }
    if (!vertical)
        paintClipped(selector, MRectT<int>(low, -wide, high, wide));
    else
        paintClipped(selector, MRectT<int>(-wide, low, wide, high));
    drawer.SetClipRect(clip);

    // The result tells whether the control's own painting is still to be done: 1 here, where it
    // has not been called, and 0 at the end, where it has.
    if (!enablePointer || control.ControlType == MControlType::ProgressBar)
        return 1;
    auto* const values = dynamic_cast<MControlValue*>(&control);
    // Thumbs depend on which values the control has, not on the ratios passed in. A control that
    // is no MControlValue gets none, and its text then keeps the whole client rectangle.
    bool const hasFirst = values != nullptr && values->Value != nullptr;
    bool const hasSecond = values != nullptr && values->MaxValue != nullptr;
    MVector2DT<int> const p = pointerSize;
    MRectT<int> thumbs[2];
    int count = 0;
    if (!vertical)
    {
        int const y1 = (rect.y1 + rect.y2 - p.y + 1) / 2;
        // The thumb of Value sits at the end given by the second ratio, that of MaxValue at the
        // end given by the first. A thumb 9 long at 50 covers 46..54.
        if (hasFirst)
            thumbs[count++] = MRectT<int>(high - p.x / 2, y1, high - p.x / 2 + p.x - 1, y1 + p.y - 1);
        if (hasSecond)
            thumbs[count++] = MRectT<int>(low - p.x / 2, y1, low - p.x / 2 + p.x - 1, y1 + p.y - 1);
    }
    else
    {
        int const x1 = (rect.x1 + rect.x2 - p.x + 1) / 2;
        if (hasFirst)
            thumbs[count++] = MRectT<int>(x1, low - p.y / 2, x1 + p.x - 1, low - p.y / 2 + p.y - 1);
        if (hasSecond)
            thumbs[count++] = MRectT<int>(x1, high - p.y / 2, x1 + p.x - 1, high - p.y / 2 + p.y - 1);
    }
    // The control's own painting (the value text) beside the thumbs, which
    // are drawn over it.
    MRectT<int> const client = control.ClientRect;
    control.ClientRect = MTexturedStyleDescriptors::TextBesideThumbs(client, thumbs, count, vertical != 0);
    struct Restore
    {
        // Puts the client rectangle back if the control's painting throws; otherwise the control
        // would keep the narrowed one. On the normal way it is already restored before the thumbs
        // are drawn.
        MControl& control;
        MRectT<int> client;
        ~Restore() { control.ClientRect = client; }
    } const restore{control, client};
    control.Paint(drawer);
    control.ClientRect = client;
    for (int i = 0; i < count; ++i)
        pointer.Paint(control, drawer, thumbs[i], state, 1);
    return 0;
}

double MTexturedStyle::GetTrackerRatio(MTracker& tracker, int position)
{
    MRectT<int> rect = MTexturedStyleDescriptors::OwnRect(tracker);
    MVector2DT<int> pointerSize;
    MRectT<int> button;
    int start = 0, end = 0;
    // The range comes from the same computation that Paint uses, with the tracker's own
    // ValueButton setting, so a position is measured against the track as drawn. Changing the
    // geometry in one place only would move the thumb away from the mouse.
    Tracker.GetValuePositionRange(tracker, rect, pointerSize, button, start, end, tracker.ValueButton);
    // A range without length has no ratio but its start.
    if (end == start)
        return 0.0;
    // Positions beyond either end are held at 0 or 1. With start 5 and end 133, position 69 gives
    // 64 / 128 = 0.5; the doubles prevent an integer division.
    return MTexturedStyleDescriptors::HeldRatio((double(position) - start) / (double(end) - start));
}

MRectT<int> MTexturedStyle::GetTrackerButtonArea(MTracker& tracker)
{
    MRectT<int> rect = MTexturedStyleDescriptors::OwnRect(tracker);
    MVector2DT<int> pointerSize;
    MRectT<int> button;
    int start = 0, end = 0;
    Tracker.GetValuePositionRange(tracker, rect, pointerSize, button, start, end, tracker.ValueButton);
    // Empty when the tracker shows no button or is too narrow for one.
    return button;
}

MRectT<int> MTexturedStyle::GetVTrackerButtonArea(MVTracker& tracker)
{
    MRectT<int> rect = MTexturedStyleDescriptors::OwnRect(tracker);
    MVector2DT<int> pointerSize;
    MRectT<int> button;
    int start = 0, end = 0;
    VTracker.GetValuePositionRange(tracker, rect, pointerSize, button, start, end, tracker.ValueButton);
    return button;
}

// --- Buttons, check boxes, scroll bars and tab sets --------------------------------

void MTexturedStyle::ButtonDescriptor::Clear()
{
    image.Clear();
}

void MTexturedStyle::ButtonDescriptor::Load(MXmlItem& element, MTexturedStyle& style)
{
    image.Load(*element.GetSubItem(MStringT<60>("image")), style, 0);
    contentMoveX = MTexturedStyleDetail::Integer(element, MStringKey("contentmovex"), 0);
    contentMoveY = MTexturedStyleDetail::Integer(element, MStringKey("contentmovey"), 0);
}

void MTexturedStyle::CheckBoxDescriptor::Clear()
{
    box.Clear();
    on.Clear();
    off.Clear();
    grayed.Clear();
}

void MTexturedStyle::CheckBoxDescriptor::Load(MXmlItem& element, MTexturedStyle& style, MControlType::Enum)
{
    // The control type is not used: radio buttons and check boxes are read in the same way and
    // differ only in the section passed in.
    box.Load(*element.GetSubItem(MStringT<60>("image")), style, 0);
    on.Load(*element.GetSubItem(MStringT<60>("on")), style, 1);
    off.Load(*element.GetSubItem(MStringT<60>("off")), style, 1);
    grayed.Load(*element.GetSubItem(MStringT<60>("grayed")), style, 1);
    // BuildControlTypeTable adds this space to the mark's width to find where the text starts.
    contentSpace = MTexturedStyleDetail::Integer(element, MStringKey("contentspace"), 2);
}

void MTexturedStyle::ScrollBarDescriptor::Clear()
{
    bar.Clear();
    locator.Clear();
    darkBar.Clear();
    darkLocator.Clear();
}

void MTexturedStyle::ScrollBarDescriptor::Load(MXmlItem& element, MTexturedStyle& style)
{
    bar.Load(*element.GetSubItem(MStringT<60>("image")), style, 1);
    locator.Load(*element.GetSubItem(MStringT<60>("locator")), style, 1);
    // Without dark forms the dark look is the normal one.
    if (MXmlItem* const dark = element.GetExistingSubItem(MStringT<60>("imagedark")))
        darkBar.Load(*dark, style, 1);
    else
        darkBar = bar;
    if (MXmlItem* const dark = element.GetExistingSubItem(MStringT<60>("locatordark")))
        darkLocator.Load(*dark, style, 1);
    else
        darkLocator = locator;
    int const arrow = MTexturedStyleDetail::Integer(element, MStringKey("arrowsize"), 16);
    // One number from the style file serves both axes, each converted with its own scale. The
    // bar's orientation later decides which of the two counts.
    arrowSize = MVector2DT<int>(style.ConvertStandardX(arrow), style.ConvertStandardY(arrow));
    MVector2DT<int> const own = MTexturedStyleDetail::ImageSize(locator);
    // The locator is at least 16 standard units in each direction, however small its image, so it
    // can still be grasped when the scrolled content is long.
    locatorMinimalSize =
        MVector2DT<int>(style.ConvertStandardX(std::max(own.x, 16)), style.ConvertStandardY(std::max(own.y, 16)));
    barSize = style.ConvertStandardX(MTexturedStyleDetail::Integer(element, MStringKey("scrollbarsize"), 12));
}

void MTexturedStyle::TabSetDescriptor::Clear()
{
    image.Clear();
    item.Clear();
    selectedItem.Clear();
}

void MTexturedStyle::TabSetDescriptor::Load(MXmlItem& element, MTexturedStyle& style)
{
    image.Load(*element.GetSubItem(MStringT<60>("image")), style, 0);
    item.Load(*element.GetSubItem(MStringT<60>("item")), style, 0);
    selectedItem.Load(*element.GetSubItem(MStringT<60>("selecteditem")), style, 0);
}

int MTexturedStyle::ProcessScrollBarMouseEvent(MScrollBar& scrollBar, MSystemEventParams const& event)
{
    // The arrow's length is taken along the bar: x for a horizontal bar, y for any other.
    // GetScrollBarCursor chooses in the same way, so the cursor and the mouse handling agree on
    // where the arrows end.
    int const arrow =
        scrollBar.ControlType == MControlType::HScrollBar ? HScrollBar.arrowSize.x : VScrollBar.arrowSize.y;
    return scrollBar.DefaultProcessScrollBarMouseEvent(arrow, event);
}

bool MTexturedStyle::GetScrollBarCursor(MScrollBar& scrollBar, MVector2DT<int> const& position, MCursor** cursor)
{
    int const arrow =
        scrollBar.ControlType == MControlType::HScrollBar ? HScrollBar.arrowSize.x : VScrollBar.arrowSize.y;
    return scrollBar.DefaultGetScrollBarCursor(arrow, position, cursor);
}

// --- Control painters ----------------------------------------------------------------

void MTexturedStyle::ControlPainter::Clear()
{
    for (Painter& painter : painters)
    {
        painter.images.Clear();
        // The flag is reset together with the images, so a state that the next style file leaves
        // out does not count as defined by the previous one.
        painter.isDefined = 0;
    }
    borderX = borderY = 0;
    contentOffsetX = contentOffsetY = 0;
    defLayoutBorderX = defLayoutBorderY = 0;
    invertClicked = 0;
}
