#include "controls/MScrollBar.h"

#include "core/MControlType.h"

#include <algorithm>

MScrollBar::MScrollBar(MControl& parent, MStringT<60> const& id, MOrientation::Enum orientation, int minimum,
                       int maximum, int position, int pageSize, int increase)
    : MControl(parent, id), Orientation(orientation), Minimum(minimum), Maximum(maximum), PageSize(pageSize),
      Increase(increase)
{
    ControlType = orientation == MOrientation::Horizontal ? MControlType::HScrollBar : MControlType::VScrollBar;
    long long const last = std::max<long long>(minimum, static_cast<long long>(maximum) - pageSize + 1);
    Position = static_cast<int>(std::clamp<long long>(position, minimum, last));
}

MScrollBar::~MScrollBar() = default;

int MScrollBar::DefaultProcessScrollBarMouseEvent(int arrowSize, MSystemEventParams const&)
{
    ArrowSize = arrowSize;
    return 0;
}

bool MScrollBar::DefaultGetScrollBarCursor(int arrowSize, MVector2DT<int> const&, MCursor**)
{
    ArrowSize = arrowSize;
    return false;
}

void MScrollBar::CalculateLocatorPosition(int arrowSize, int minimalSize)
{
    int const length = Orientation == MOrientation::Horizontal ? Size.x : Size.y;
    long long const track = std::max(0, length - 2 * arrowSize);
    long long const range = static_cast<long long>(Maximum) - Minimum + 1;
    long long const page = std::max(0, PageSize);
    if (range <= 0 || page >= range)
    {
        LocatorStart = arrowSize;
        LocatorEnd = static_cast<int>(arrowSize + track - 1);
        return;
    }
    long long const size = std::min(track, std::max<long long>(minimalSize, track * page / range));
    long long const travel = range - page;
    long long const offset = travel > 0 ? (track - size) * (static_cast<long long>(Position) - Minimum) / travel : 0;
    LocatorStart = static_cast<int>(arrowSize + offset);
    LocatorEnd = static_cast<int>(LocatorStart + size - 1);
}
