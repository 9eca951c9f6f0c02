#pragma once

#include "containers/MVector2D.h"
#include "core/MControl.h"
#include "geometry/MOrientation.h"

class MCursor;
class MSystemEventParams;

// A scroll bar over an integer range: orientation 1 horizontal (control
// type hscrollbar), any other value vertical (vscrollbar). So far as much
// as the style reads and calls: the range, the position and the page, and
// the two handlers to which the style passes its arrow-button length; the
// mouse handling itself and the locator are not built yet. Main thread.
class MScrollBar : public MControl
{
public:
    // The position is held so that the page stays inside the range
    // (minimum .. maximum - page + 1, at least minimum).
    MScrollBar(MControl& parent, MStringT<60> const& id, MOrientation::Enum orientation, int minimum, int maximum,
               int position, int pageSize, int increase);
    ~MScrollBar() override;

    // The scroll bar's mouse handling with the style's arrow-button length
    // (kept in ArrowSize); not handled (0) so far.
    int DefaultProcessScrollBarMouseEvent(int arrowSize, MSystemEventParams const& event);
    // The cursor for a point with the style's arrow-button length (kept in
    // ArrowSize); none chosen (false) so far.
    bool DefaultGetScrollBarCursor(int arrowSize, MVector2DT<int> const& position, MCursor** cursor);

    // The locator's first and last pixel along the bar (LocatorStart,
    // LocatorEnd) for the range, position and page, between the two arrow
    // buttons of arrowSize pixels and at least minimalSize long; the whole
    // track when the page covers the range.
    void CalculateLocatorPosition(int arrowSize, int minimalSize);

    MOrientation::Enum Orientation;
    int Minimum;
    int Maximum;
    int Position;
    int PageSize;
    int Increase;
    // The arrow-button length the style passed last; 0 before.
    int ArrowSize = 0;
    int LocatorStart = 0;
    int LocatorEnd = -1;
};
