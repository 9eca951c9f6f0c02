/*
 * Maps a visible window (Position, PageSize) inside Minimum .. Maximum onto a scroll bar and up to
 * four buttons. Zooming, button clicks, scrolling and loading write raw values into those fields
 * and then call Actualise, which clamps them, redraws the bar and enables the buttons. The way
 * back runs from the bar's change event through OnScroll, which turns the thumb into Position and
 * calls Actualise again. The lock is read through a pointer, so the zoomer, its lock button and an
 * outside owner can share one char.
 */
#include "controls/MZoomer.h"

#include <algorithm>
#include <cmath>

#include "controls/MButton.h"
#include "controls/MScrollBar.h"
#include "core/MControlType.h"
#include "layouts/MLayoutSide.h"
#include "core/MStyleEnums.h"
#include "xml/MXmlItem.h"

namespace
{
MStringAndHashT<24> const ZoomerVerticalKey{MStringT<60>("vertical")};
MStringAndHashT<24> const ZoomerMinimumKey{MStringT<60>("mmin")};
MStringAndHashT<24> const ZoomerMaximumKey{MStringT<60>("mmax")};
MStringAndHashT<24> const ZoomerMinimalPageKey{MStringT<60>("minpagesize")};
MStringAndHashT<24> const ZoomerPageKey{MStringT<60>("pagesize")};
MStringAndHashT<24> const ZoomerPositionKey{MStringT<60>("position")};
// Saved states use "pos" where definitions use "position"; the minimum, maximum and page share
// their keys between the two.
MStringAndHashT<24> const ZoomerStatePositionKey{MStringT<60>("pos")};

// One more than ScrollRange, because 0 .. 2^30 - 1 holds 2^30 units. The greatest thumb start is
// this limit minus the thumb's length.
constexpr long long ZoomerThumbLimit = 1073741824;
} // namespace

// The zoomer starts with the whole range visible. The scroll bar and the buttons are made here and
// read Orientation, so it has to be set before the body runs.
MZoomer::MZoomer(MControl& parent, MStringT<60> const& id, MOrientation::Enum orientation, double minimum,
                 double maximum, MSet<char> buttons, double minimalPage)
    : MControl(parent, id), Orientation(orientation), Minimum(minimum), Maximum(maximum), MinimalPage(minimalPage),
      Position(minimum), PageSize(maximum - minimum)
{
    ControlType = MControlType::Empty;
    Set(ControlFlag::TabStop, false);
    CreateScrollBar();
    // Only the buttons whose bits are in the set are made: a set of 0 and 1 gives zoom-in and
    // zoom-out, and the other two pointers stay null, which is why Actualise tests each one.
    if (buttons.Contains(ZoomDefaultButtonBit))
        ZoomDefaultButton = CreateButton("ZoomDefault", MStdIcon::ZoomDefault);
    if (buttons.Contains(ZoomOutButtonBit))
        ZoomOutButton = CreateButton("ZoomOut", MStdIcon::ZoomOut);
    if (buttons.Contains(ZoomInButtonBit))
        ZoomInButton = CreateButton("ZoomIn", MStdIcon::ZoomIn);
    if (buttons.Contains(ZoomLockButtonBit))
        ZoomLockButton = CreateButton("ZoomLock", MStdIcon::Lock);
    Actualise(false);
}

MZoomer::MZoomer(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    // No children are made yet, since both the bar and the buttons take their direction from
    // Orientation, which LoadDefinition may still change.
    ControlType = MControlType::Empty;
    Set(ControlFlag::TabStop, false);
}

MZoomer::~MZoomer() = default;

void MZoomer::CreateScrollBar()
{
    if (ScrollBar != nullptr)
        return;
    ScrollBar = new MScrollBar(*this, MStringT<60>("ScrollBar"), Orientation, 0, ScrollRange, 0, ScrollRange, 1);
    ScrollBar->ControlType =
        Orientation == MOrientation::Horizontal ? MControlType::HScrollBar : MControlType::VScrollBar;
    ScrollBar->LayoutRatio =
        Orientation == MOrientation::Horizontal ? MVector2DT<int>(100, 0) : MVector2DT<int>(0, 100);
    ScrollBar->LayoutPlacement = 0;
    ScrollBar->Set(ControlFlag::UseParentHelp, true);
    // Thumb moves come back through this handler; without it the bar would move and Position would
    // stay behind.
    ScrollBar->OnChange.Add(this, &MZoomer::OnScroll);
    SetClientLayout(ScrollBar);
}

MButton* MZoomer::CreateButton(char const* name, int icon)
{
    auto* button = new MButton(*this, MStringT<60>(name));
    // A border of its own of 4 along the zoomer's axis in place of the
    // style's content border; across it the style's stays.
    MContent content{MStdIcon::Enum(icon), MSet<unsigned char>()};
    MContentData& data = content.Edit();
    if (Orientation == MOrientation::Horizontal)
    {
        data.BorderX = 4;
        data.ContentFlags |= MContentData::BorderXSet;
    }
    else
    {
        data.BorderY = 4;
        data.ContentFlags |= MContentData::BorderYSet;
    }
    button->SetContent(content);
    button->ControlType = MControlType::NoBackground;
    button->LayoutPlacement = 0;
    button->Set(ControlFlag::TabStop, false);
    button->Set(ControlFlag::UseParentHelp, true);
    if (icon == MStdIcon::Lock)
    {
        button->Options |= MButton::Switchable;
        // The button switches the very char that IsLocked reads, so OnZoomLock has no state to
        // copy.
        button->BindSwitched(MTypeStorage<char, char>(Lock));
        button->OnClick.Add(this, &MZoomer::OnZoomLock);
    }
    else if (icon == MStdIcon::ZoomIn)
        button->OnClick.Add(this, &MZoomer::OnZoomIn);
    else if (icon == MStdIcon::ZoomOut)
        button->OnClick.Add(this, &MZoomer::OnZoomOut);
    else
        button->OnClick.Add(this, &MZoomer::OnZoomDefault);
    auto* side = new MLayoutSide(*this, Orientation == MOrientation::Horizontal ? MSide::Right : MSide::Bottom);
    side->Add(*button);
    return button;
}

// A range narrower than 1e-10 would divide by almost zero, so it gets the fixed factor ScrollRange
// instead. For 0 .. 100 the result is 10737418.23 units per range unit.
double MZoomer::Scale() const
{
    double const range = Maximum - Minimum;
    return std::fabs(range) >= 1e-10 ? ScrollRange / range : double(ScrollRange);
}

void MZoomer::Actualise(char notify)
{
    // The page goes first because the position's upper end depends on it. With range 0 .. 1 and
    // minimal page 0.1, a page of 0.05 becomes 0.1 and a position of 0.95 becomes 0.9. Where the
    // range is shorter than the minimal page, the outer max lets the minimal page win and holds
    // Position at Minimum.
    PageSize = std::max(MinimalPage, std::min(Maximum - Minimum, PageSize));
    Position = std::max(Minimum, std::min(Maximum - PageSize, Position));
    double const scale = Scale();
    if (ScrollBar != nullptr)
    {
        // For range 0 .. 100 and page 25 the thumb is 268435456 units long. It is never shorter
        // than one unit; a length that is not finite takes the whole limit, and the cap of 2e18
        // keeps the cast within long long.
        double const length = std::floor(std::max(PageSize * scale, 1.0) + 0.5);
        long long const p = std::clamp(std::isfinite(length) ? (long long)std::min(length, 2e18) : ZoomerThumbLimit,
                                       1LL, ZoomerThumbLimit);
        // The start is measured from Minimum and held to what the thumb's length leaves free:
        // position 50 in 0 .. 100 gives 536870911, below the limit of 805306368 for a page of 25.
        double const start = std::trunc((Position - Minimum) * scale);
        long long const thumb = std::clamp(std::isfinite(start) ? (long long)std::clamp(start, -2e18, 2e18) : 0LL, 0LL,
                                           ZoomerThumbLimit - p);
        ScrollBar->Minimum = 0;
        ScrollBar->Maximum = ScrollRange;
        ScrollBar->PageSize = int(p);
        ScrollBar->ScrollPosition = int(thumb);
        // A thumb of 2^30 - 1 already fills the bar of 0 .. 2^30 - 1: the
        // bar is disabled while the whole range is visible.
        ScrollBar->SetEnabled(char(p < ZoomerThumbLimit && PageSize < Maximum - Minimum));
        // One step moves by the share ScrollStep of the visible page, so steps shrink as the view
        // zooms in: page 25 of 100 gives 40265318 units, about 3.75 range units.
        double const step = std::trunc(scale * PageSize * ScrollStep);
        ScrollBar->Increase = std::isfinite(step) ? int(std::clamp(step, 0.0, double(ScrollRange))) : 0;
        ScrollBar->Invalidate();
    }
    // The lock stops zooming only; the scroll bar above was enabled without asking for it, so a
    // locked view can still be moved.
    bool const unlocked = !IsLocked();
    if (ZoomInButton != nullptr)
        ZoomInButton->SetEnabled(char(PageSize > MinimalPage && unlocked));
    bool const zoomedIn = PageSize < Maximum - Minimum && unlocked;
    if (ZoomOutButton != nullptr)
        ZoomOutButton->SetEnabled(char(zoomedIn));
    if (ZoomDefaultButton != nullptr)
        ZoomDefaultButton->SetEnabled(char(zoomedIn));
    // Raised last, so that handlers find the fields, the bar and the buttons already in agreement.
    if (notify)
        ExecuteOnChangeImmediately();
}

void MZoomer::SetAll(double minimum, double maximum, double position, double pageSize, char notify)
{
    Minimum = minimum;
    Maximum = maximum;
    Position = position;
    PageSize = pageSize;
    Actualise(notify);
}

void MZoomer::SetLocked(MTypeStorage<char, char> lock, char notify)
{
    // A bound lock replaces the pointer, and the outside char must then live as long as the zoomer
    // uses it. Pointers are compared here, not values. A plain value is written into whichever
    // char is in use, own or outside.
    if (lock.IsBound())
    {
        if (lock.GetVariable() != Lock)
        {
            Lock = lock.GetVariable();
            Actualise(notify);
        }
    }
    else if (*Lock != lock.GetValue())
    {
        *Lock = lock.GetValue();
        Actualise(notify);
    }
    // Lock may point to another char now, so the button is bound again; otherwise it would go on
    // showing the former one.
    if (ZoomLockButton != nullptr)
    {
        ZoomLockButton->Options |= MButton::Switchable;
        if (ZoomLockButton->BindSwitched(MTypeStorage<char, char>(Lock)))
            ZoomLockButton->Invalidate();
    }
}

void MZoomer::ZoomIn(char notify, char force)
{
    if (IsLocked() && !force)
        return;
    // Keeps the centre in place, and needs the old page, so it comes before the page shrinks. With
    // factor 0.8, position 40 and page 20 become 42 and 16, and the centre stays at 50.
    Position += (0.5 - 0.5 * ZoomFactor) * PageSize;
    PageSize *= ZoomFactor;
    Actualise(notify);
}

void MZoomer::ZoomOut(char notify, char force)
{
    if (IsLocked() && !force)
        return;
    // The reverse of ZoomIn, computed from the enlarged page: 42 and 16 go back to 20 for the page
    // and 40 for the position. Near an end of the range Actualise shifts the result inwards.
    PageSize /= ZoomFactor;
    Position -= 0.5 * (1 - ZoomFactor) * PageSize;
    Actualise(notify);
}

void MZoomer::ZoomInAtPos(double x, char notify, char force)
{
    if (IsLocked() && !force)
        return;
    // Scales the distance from x, so x keeps its relative place in the view. For x = 45, position
    // 40 and page 20 become 41 and 16, and x stays a quarter of the way in.
    Position = (Position - x) * ZoomFactor + x;
    PageSize *= ZoomFactor;
    Actualise(notify);
}

void MZoomer::ZoomOutAtPos(double x, char notify, char force)
{
    if (IsLocked() && !force)
        return;
    PageSize /= ZoomFactor;
    Position = (Position - x) / ZoomFactor + x;
    Actualise(notify);
}

void MZoomer::Scroll(int steps, char notify)
{
    if (ScrollBar == nullptr)
        return;
    long long const direction = steps > 0 ? -1 : 1;
    // Widened before taking the absolute value, as the lowest int has no positive counterpart in
    // int. Zero steps skip the loop.
    long long const count = std::llabs((long long)steps);
    for (long long i = 0; i < count; ++i)
    {
        // Worked out anew for each step, because a notified change runs OnScroll and Actualise,
        // which may rewrite the bar's page, position and increase.
        long long const last = std::max(0LL, ZoomerThumbLimit - ScrollBar->PageSize);
        long long const next =
            std::clamp((long long)ScrollBar->ScrollPosition + direction * ScrollBar->Increase, 0LL, last);
        // At either end the thumb cannot move further, and no change event is raised for such a
        // step.
        if (next == ScrollBar->ScrollPosition)
            continue;
        ScrollBar->ScrollPosition = int(next);
        ScrollBar->Invalidate();
        if (notify)
            ScrollBar->ExecuteOnChangeImmediately();
    }
}

void MZoomer::OnScroll(MOnNotifyParams&)
{
    // The inverse of the mapping in Actualise: thumb 268435456 in a range of 0 .. 100 gives a
    // position of about 25. The cast to double prevents an integer division, which would give 0
    // for every thumb below ScrollRange.
    Position = double(ScrollBar->ScrollPosition) / ScrollRange * (Maximum - Minimum) + Minimum;
    Actualise(true);
}

void MZoomer::OnZoomIn(MOnClickParams&)
{
    if (!IsLocked())
        ZoomIn(true, false);
}

void MZoomer::OnZoomOut(MOnClickParams&)
{
    if (!IsLocked())
        ZoomOut(true, false);
}

void MZoomer::OnZoomDefault(MOnClickParams&)
{
    if (IsLocked())
        return;
    PageSize = Maximum - Minimum;
    Position = Minimum;
    Actualise(true);
}

void MZoomer::OnZoomLock(MOnClickParams&)
{
    // Only the enabled state of the zoom buttons depends on the lock, so no change event is
    // raised.
    Actualise(false);
}

void MZoomer::LoadDefinition(MXmlItem& item)
{
    MControl::LoadDefinition(item);
    // GetAttribute takes no key and reads what the preceding HasAttribute found, so the two calls
    // must stay together. A missing attribute keeps the current value: "mmax" of 10 alone leaves
    // the default page of 1, and the view opens on 0 .. 1.
    if (item.HasAttribute(ZoomerVerticalKey))
        Orientation = item.GetAttribute().GetInt32() != 0 ? MOrientation::Vertical : MOrientation::Horizontal;
    if (item.HasAttribute(ZoomerMinimumKey))
        Minimum = item.GetAttribute().GetDouble();
    if (item.HasAttribute(ZoomerMaximumKey))
        Maximum = item.GetAttribute().GetDouble();
    if (item.HasAttribute(ZoomerMinimalPageKey))
        MinimalPage = item.GetAttribute().GetDouble();
    if (item.HasAttribute(ZoomerPageKey))
        PageSize = item.GetAttribute().GetDouble();
    if (item.HasAttribute(ZoomerPositionKey))
        Position = item.GetAttribute().GetDouble();
    // Made only after Orientation has been read. The test keeps a second load, or a zoomer that
    // already has its bar, from getting another set of children.
    if (ScrollBar == nullptr)
    {
        CreateScrollBar();
        ZoomDefaultButton = CreateButton("ZoomDefault", MStdIcon::ZoomDefault);
        ZoomOutButton = CreateButton("ZoomOut", MStdIcon::ZoomOut);
        ZoomInButton = CreateButton("ZoomIn", MStdIcon::ZoomIn);
        ZoomLockButton = CreateButton("ZoomLock", MStdIcon::Lock);
    }
    Actualise(false);
}

void MZoomer::GetHelpInfo(MXmlItem& item)
{
    MControl::GetHelpInfo(item);
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>("Zoomer")));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlAttribute)),
                      MVariant(MStringT<60>("Zoomer provides a simple way to zoom and move in an enlargeable view. ")));
    for (char const* entry : {"<control><img icon=zoomin> Plus button</control> zooms-in.",
                              "<control><img icon=zoomout> Minus button</control> zooms-out.",
                              "<control><img icon=zoomdefault> Zoom default button</control> zooms to the default "
                              "ratio, which typically means full zoom-out.",
                              "<control><img icon=lock> Lock button</control> locks the zoom ratio."})
        item.AddSubItem(MStringT<60>(HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(entry)));
}

char MZoomer::SaveState(MXmlItem& item)
{
    MControl::SaveState(item);
    // The lock and MinimalPage are not among the attributes written here.
    item.SetAttribute(ZoomerMinimumKey, MVariant(Minimum));
    item.SetAttribute(ZoomerMaximumKey, MVariant(Maximum));
    item.SetAttribute(ZoomerStatePositionKey, MVariant(Position));
    item.SetAttribute(ZoomerPageKey, MVariant(PageSize));
    return 1;
}

void MZoomer::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    // Leaves value untouched when the attribute is missing or not finite, so the caller's current
    // value serves as the fallback.
    auto const read = [&item](MStringAndHashT<24> const& key, double& value)
    {
        if (!item.HasAttribute(key))
            return false;
        double const v = item.GetAttribute().GetDouble();
        if (!std::isfinite(v))
            return false;
        value = v;
        return true;
    };
    // Read into locals first, so that the two ends can be checked as a pair: with a current range
    // of 0 .. 100, a lone saved minimum of 150 is refused and the range stays.
    double minimum = Minimum;
    double maximum = Maximum;
    double position = Position;
    double page = PageSize;
    read(ZoomerMinimumKey, minimum);
    read(ZoomerMaximumKey, maximum);
    read(ZoomerStatePositionKey, position);
    bool const hasPage = read(ZoomerPageKey, page);
    // A range whose ends are reversed is refused as a whole.
    if (maximum >= minimum)
    {
        Minimum = minimum;
        Maximum = maximum;
    }
    // Runs after the range is settled, since the page is capped by it. Position is taken as read
    // and clamped by Actualise, which raises no event, so an owner has to fetch the loaded view
    // itself.
    if (hasPage && page >= 0)
        PageSize = std::min(page, Maximum - Minimum);
    Position = position;
    Actualise(false);
}
