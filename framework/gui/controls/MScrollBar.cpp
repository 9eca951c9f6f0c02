/*
 * Keeps a position inside an integer range and turns mouse, wheel and key input into new
 * positions. Mouse events and cursor queries go to the window style first, which may call back
 * into the default routines with its arrow-button length. Those routines compare the pointer with
 * LocatorStart and LocatorEnd, so CalculateLocatorPosition has to run after a change of range,
 * position or size before the next press is judged. Sums are made in 64 bits and brought back to
 * int by ClampPosition. Each input path compares the position before and after, and notifies the
 * owner only on a real change.
 */
#include "controls/MScrollBar.h"

#include "events/MSystemEventParams.h"
#include "core/MStyle.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <cmath>

namespace MScrollBarImpl
{
using EventType = MSystemEventParams;

// Orientation, ControlType and LayoutRatio have to change together: IsHorizontal reads ControlType
// alone, so setting just Orientation would not alter how the bar measures or scrolls.
void SetOrientation(MScrollBar& bar, bool horizontal)
{
    bar.Orientation = horizontal ? MOrientation::Horizontal : MOrientation::Vertical;
    bar.ControlType = horizontal ? MControlType::HScrollBar : MControlType::VScrollBar;
    bar.LayoutRatio = horizontal ? MVector2DT<int>(100, 0) : MVector2DT<int>(0, 100);
}

// Leaves the target untouched and returns false when the attribute is absent, so callers preload
// it with the value to keep.
bool ReadInt(MXmlItem& item, char const* name, int& into)
{
    if (!item.HasAttribute(MStringAndHashT<24>(MStringT<24>(name))))
        return false;
    into = item.GetAttribute().GetInt32();
    return true;
}

int Saturate(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
} // namespace MScrollBarImpl

MScrollBar::MScrollBar(MControl& parent, MStringT<60> const& id, MOrientation::Enum orientation, int minimum,
                       int maximum, int position, int pageSize, int increase)
    : MControl(parent, id), Orientation(orientation), PageSize(pageSize), Minimum(minimum), Maximum(maximum),
      Increase(increase)
{
    MScrollBarImpl::SetOrientation(*this, orientation == MOrientation::Horizontal);
    Set(ControlFlag::TabStop, false);
    Set(ControlFlag::UseParentHelp, true);
    Set(ControlFlag::HoverHighlight, true);
    // Clamped last because ClampPosition reads Minimum, Maximum and PageSize. The page itself is
    // stored as given here; SetAll is the place that limits it.
    ScrollPosition = ClampPosition(position);
}

MScrollBar::~MScrollBar() = default;

// The lower bound is applied second so that Minimum wins when the page is larger than the range.
// With 0 to 100 and page 10 the last position is 91; with 0 to 5 and page 10 it would be -4, and
// the second test lifts the result to 0.
int MScrollBar::ClampPosition(long long position) const
{
    long long const last = static_cast<long long>(Maximum) - PageSize + 1;
    if (position > last)
        position = last;
    if (position < Minimum)
        position = Minimum;
    return MScrollBarImpl::Saturate(position);
}

void MScrollBar::SetAll(int minimum, int maximum, int position, int pageSize, char notify)
{
    Minimum = minimum;
    Maximum = maximum;
    // A page of 500 over 0 to 100 is cut to 101, the number of values in the range. An inverted
    // range such as 10 to 5 gives -4 here, which the next line raises to 1.
    long long page = std::min<long long>(pageSize, static_cast<long long>(maximum) - minimum + 1);
    PageSize = MScrollBarImpl::Saturate(std::max<long long>(page, 1));
    // The new range and page must be stored before this call, since the position is clamped
    // against them.
    ScrollPosition = ClampPosition(position);
    // Over 0 to 100, a page of 100 still leaves positions 0 and 1 and enables the bar; a page of
    // 101 leaves only 0 and disables it.
    SetEnabled(static_cast<long long>(maximum) >= static_cast<long long>(minimum) + PageSize ? 1 : 0);
    Invalidate();
    // Runs even when nothing changed, unlike in SetPosition.
    if (notify != 0)
        ExecuteOnChangeImmediately();
}

void MScrollBar::SetPosition(int position, char notify)
{
    int const clamped = ClampPosition(position);
    // Comparing the clamped value means that a request beyond the end, made while already at the
    // end, neither repaints nor notifies. It also stops an owner that writes the same position
    // back from its handler from looping.
    if (clamped == ScrollPosition)
        return;
    ScrollPosition = clamped;
    Invalidate();
    if (notify != 0)
        ExecuteOnChangeImmediately();
}

void MScrollBar::LoadDefinition(MXmlItem& item)
{
    MControl::LoadDefinition(item);
    // A definition without the attribute makes the bar vertical, whatever orientation the
    // constructor was given.
    int vertical = 1;
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("vertical"))))
        vertical = item.GetAttribute().GetInt8();
    MScrollBarImpl::SetOrientation(*this, vertical == 0);
    MScrollBarImpl::ReadInt(item, "mmin", Minimum);
    MScrollBarImpl::ReadInt(item, "mmax", Maximum);
    MScrollBarImpl::ReadInt(item, "pagesize", PageSize);
    MScrollBarImpl::ReadInt(item, "increase", Increase);
    MScrollBarImpl::ReadInt(item, "position", ScrollPosition);
}

void MScrollBar::PrepareGenerateDoc() {}

// The position is saved as "pos", while a definition calls it "position". Increase and the
// orientation are not written, so they stay as constructed or defined.
char MScrollBar::SaveState(MXmlItem& item)
{
    char const result = MControl::SaveState(item);
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("mmin")), MVariant(Minimum));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("mmax")), MVariant(Maximum));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("pos")), MVariant(ScrollPosition));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("pagesize")), MVariant(PageSize));
    return result;
}

void MScrollBar::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    // Locals start from the current state, so absent attributes keep their values. Going through
    // SetAll clamps the position against the loaded range instead of the old one.
    int minimum = Minimum, maximum = Maximum, position = ScrollPosition, page = PageSize;
    MScrollBarImpl::ReadInt(item, "mmin", minimum);
    MScrollBarImpl::ReadInt(item, "mmax", maximum);
    MScrollBarImpl::ReadInt(item, "pos", position);
    MScrollBarImpl::ReadInt(item, "pagesize", page);
    SetAll(minimum, maximum, position, page, 0);
}

int MScrollBar::GetLength() const
{
    if (IsHorizontal())
        return IsCollapsed() ? std::max(Size.x, CollapsedSize.x) : Size.x;
    return IsCollapsed() ? CollapsedSize.y : Size.y;
}

int MScrollBar::Along(MVector2DT<int> const& local) const
{
    int const length = GetLength();
    // The inner max keeps the upper bound from dropping below 0 on a bar of no length, as
    // std::clamp needs ordered bounds. A pointer dragged past either end reads as the end pixel.
    return std::clamp(IsHorizontal() ? local.x : local.y, 0, std::max(0, length - 1));
}

// Works in fractions of the range first, then in pixels of the track. For 0 to 99, page 10,
// position 45, length 133 and arrows of 16, the track is 100, the fractions are 0.45 and 0.55, and
// the locator runs from 61 to 71.
void MScrollBar::CalculateLocatorPosition(int arrowSize, int minimalSize)
{
    // These starting values make the locator fill the track when the range is inverted.
    double s = 0.0;
    double e = 1.0;
    if (Maximum >= Minimum)
    {
        double const n = static_cast<double>(Maximum) - Minimum + 1.0;
        // The fractions can leave 0 to 1 because the constructor and LoadDefinition may store a
        // page wider than the range, and LoadDefinition a position outside it.
        auto ratio = [](double x)
        {
            return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
        };
        s = ratio((static_cast<double>(ScrollPosition) - Minimum) / n);
        e = ratio((static_cast<double>(ScrollPosition) - Minimum + PageSize) / n);
    }
    // The extra 1 is there because both locator ends are inclusive pixels: a fraction of 1 lands
    // on the last pixel before the second arrow button.
    double const track = static_cast<double>(GetLength()) - 2.0 * arrowSize - 1.0;
    s *= track;
    e *= track;
    // Grows a short locator evenly about its centre, then shifts it back inside. In the example
    // above, a minimum of 21 turns 45 to 55 into 40 to 60; at position 0 it turns 0 to 10 into -5
    // to 15, which is shifted to 0 to 20.
    if (e - s + 1.0 < minimalSize)
    {
        double const d = (minimalSize - (e - s + 1.0)) / 2.0;
        s -= d;
        e += d;
        if (s < 0.0)
        {
            e -= s;
            s = 0.0;
        }
        if (e > track)
        {
            // When the track is shorter than the minimum, the max stops the start at 0 and the
            // locator just fills the track.
            s = std::max(0.0, s - (e - track));
            e = track;
        }
    }
    // The default rounding mode rounds ties to the even neighbour.
    LocatorStart = MScrollBarImpl::Saturate(static_cast<long long>(std::nearbyint(arrowSize + s)));
    LocatorEnd = MScrollBarImpl::Saturate(static_cast<long long>(std::nearbyint(arrowSize + e)));
}

void MScrollBar::UserChanged()
{
    Invalidate();
    ExecuteOnChangeImmediately();
}

// A press on the locator starts a drag, which lasts until a release; other presses step once. Each
// move computes the position afresh from the pointer and DragOffset, so rounding does not build up
// over a drag.
int MScrollBar::DefaultProcessScrollBarMouseEvent(int arrowSize, MSystemEventParams const& event)
{
    // Remembered because GetCursor is called without an arrow length.
    ArrowSize = arrowSize;
    int const c = Along({event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y});
    int const length = GetLength();
    int const before = ScrollPosition;
    if (LocatorPressed != 0)
    {
        if (event.type == MSystemEventParams::MouseMove && DragOffset >= 0)
        {
            // A bar no longer than its two buttons has no track to drag on.
            long long const track = static_cast<long long>(length) - 2LL * arrowSize;
            if (track > 0)
            {
                long long const range = static_cast<long long>(Maximum) - Minimum + 1;
                // The distance of the locator's start from the start of the track. With arrows of
                // 16, a grab 5 pixels into the locator and the pointer at 71, this is 50; on a
                // track of 100 pixels over 0 to 999 that gives position 500.
                long long const pixels = static_cast<long long>(c) - arrowSize - DragOffset;
                // pixels * range stays far inside 64 bits for 32-bit ranges;
                // the division truncates towards zero.
                ScrollPosition = ClampPosition(static_cast<long long>(Minimum) + pixels * range / track);
            }
        }
        else if (event.type == MSystemEventParams::LeftRelease)
        {
            DragOffset = -1;
            LocatorPressed = 0;
        }
        else if (event.type == MSystemEventParams::LeftPress)
        {
            // A press while the locator still counts as held grabs it anew. Left of or above
            // LocatorStart the offset is negative, and moves are then ignored until the next press
            // or release.
            DragOffset = c - LocatorStart;
            LocatorPressed = 1;
        }
    }
    else if (event.type == MSystemEventParams::LeftPress)
    {
        // The buttons are tested before the locator, so where they overlap on a very short bar the
        // button wins.
        if (c < arrowSize)
            ScrollPosition = ClampPosition(static_cast<long long>(ScrollPosition) - Increase);
        else if (c > length - arrowSize)
            ScrollPosition = ClampPosition(static_cast<long long>(ScrollPosition) + Increase);
        else if (c >= LocatorStart && c <= LocatorEnd)
        {
            DragOffset = c - LocatorStart;
            LocatorPressed = 1;
        }
        else
        {
            DragOffset = -1;
            long long const step = c < LocatorStart ? -static_cast<long long>(PageSize) : PageSize;
            ScrollPosition = ClampPosition(static_cast<long long>(ScrollPosition) + step);
        }
    }
    else
        return 0;
    // One test for all branches above: steps stopped at an end of the range are taken but not
    // reported to the owner.
    if (ScrollPosition != before)
        UserChanged();
    return 1;
}

// Tests the areas in the same order as the press handling, so the cursor shows what a press would
// do. The held locator comes first, so the cursor stays the same when a drag strays over a button.
int MScrollBar::DefaultCursorId(int arrowSize, int along) const
{
    if (LocatorPressed != 0)
        return MStdCursor::Move;
    if (along < arrowSize || along > GetLength() - arrowSize)
        return MStdCursor::Link;
    if (along >= LocatorStart && along <= LocatorEnd)
        return MStdCursor::Move;
    return MStdCursor::Arrow;
}

bool MScrollBar::DefaultGetScrollBarCursor(int arrowSize, MVector2DT<int> const& position, MCursor** cursor)
{
    // Stored before the early return, so the length is known even when no cursor object is handed
    // out.
    ArrowSize = arrowSize;
    MStyle* const style = GetWindowStyle();
    if (style == nullptr || cursor == nullptr)
        return false;
    *cursor = &style->GetCursor(MStdCursor::Enum(DefaultCursorId(arrowSize, Along(position))), this, GetControlState());
    return true;
}

int MScrollBar::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    // The style hands the cursor object back and learns the arrow length;
    // the id names the same cursor.
    if (MStyle* const style = GetWindowStyle())
        style->GetScrollBarCursor(*this, position, cursor);
    // While ArrowSize is still 0 no point counts as an arrow button, because Along stays within 0
    // to length - 1.
    return DefaultCursorId(ArrowSize, Along(position));
}

int MScrollBar::Event(MSystemEventParams const& event)
{
    int const before = ScrollPosition;
    switch (event.type)
    {
    case MSystemEventParams::MouseMove:
        // A move matters only during a press or a drag; plain hovering goes to the base class.
        if (!Has(ControlFlag::LeftPressed) && LocatorPressed == 0)
            return MControl::Event(event);
        [[fallthrough]];
    case MSystemEventParams::LeftPress:
    case MSystemEventParams::LeftRelease:
        if (MStyle* const style = GetWindowStyle())
            style->ProcessScrollBarMouseEvent(*this, event);
        // Returns without reaching the comparison at the end, since the default mouse routine has
        // already notified the owner and a second OnChange would follow.
        return 1;
    case MSystemEventParams::Wheel:
    {
        // One wheel notch is 120. Larger turns count in proportion, smaller ones as a full notch
        // in their direction: with Increase 3, a turn of 180 gives 4.5, rounded to 4, and a turn
        // of 40 gives 3.
        double x = std::abs(event.wheel) >= 120 ? event.wheel / 120.0 : (event.wheel > 0) - (event.wheel < 0);
        long long const step = static_cast<long long>(std::nearbyint(x * Increase));
        // A positive turn moves a vertical bar towards Minimum and a horizontal one towards
        // Maximum.
        ScrollPosition = ClampPosition(static_cast<long long>(ScrollPosition) + (IsHorizontal() ? step : -step));
        break;
    }
    case MSystemEventParams::KeyDown:
        switch (event.key)
        {
        case MSystemEventParams::KeyHome:
            ScrollPosition = ClampPosition(Minimum);
            break;
        case MSystemEventParams::KeyEnd:
            // Clamping Maximum yields the start of the last page, for example 91 for 0 to 100 with
            // page 10.
            ScrollPosition = ClampPosition(Maximum);
            break;
        case MSystemEventParams::KeyPageUp:
            ScrollPosition = ClampPosition(static_cast<long long>(ScrollPosition) - PageSize);
            break;
        case MSystemEventParams::KeyPageDown:
            ScrollPosition = ClampPosition(static_cast<long long>(ScrollPosition) + PageSize);
            break;
        // Left and Up go towards the minimum, Right and Down towards the
        // maximum, on both orientations.
        case MSystemEventParams::KeyArrowLeft:
        case MSystemEventParams::KeyArrowUp:
            ScrollPosition = ClampPosition(static_cast<long long>(ScrollPosition) - Increase);
            break;
        case MSystemEventParams::KeyArrowRight:
        case MSystemEventParams::KeyArrowDown:
            ScrollPosition = ClampPosition(static_cast<long long>(ScrollPosition) + Increase);
            break;
        default:
            return MControl::Event(event);
        }
        break;
    // Takes the releases of the keys handled in KeyDown, so the base class does not see a release
    // without its press. The two lists must stay in step.
    case MSystemEventParams::KeyUp:
        switch (event.key)
        {
        case MSystemEventParams::KeyHome:
        case MSystemEventParams::KeyEnd:
        case MSystemEventParams::KeyPageUp:
        case MSystemEventParams::KeyPageDown:
        case MSystemEventParams::KeyArrowLeft:
        case MSystemEventParams::KeyArrowRight:
        case MSystemEventParams::KeyArrowUp:
        case MSystemEventParams::KeyArrowDown:
            return 1;
        default:
            return MControl::Event(event);
        }
    default:
        return MControl::Event(event);
    }
    if (ScrollPosition != before)
        UserChanged();
    return 1;
}
