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
