#pragma once

#include "containers/MVector2D.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "geometry/MOrientation.h"

class MCursor;
class MSystemEventParams;
class MXmlItem;

// A scroll bar over an integer range with a page and a position: two arrow
// buttons at the ends and a locator between them; orientation 1 horizontal
// (control type hscrollbar), any other value vertical (vscrollbar). Every
// setter keeps the position within Minimum .. Maximum - PageSize + 1 (ScrollPosition) (at
// least Minimum). The style decides the mouse handling and the cursor and
// passes its arrow-button length to the two default routines here; every
// change the user makes (mouse, wheel, keys) repaints the bar and runs
// OnChange at once so that the owner scrolls. Main thread.
class MScrollBar : public MControl
{
public:
    MScrollBar(MControl& parent, MStringT<60> const& id, MOrientation::Enum orientation, int minimum, int maximum,
               int position, int pageSize, int increase);
    ~MScrollBar() override;

    // Range, page and position together: the page cut to the range and at
    // least 1, the position clamped; the bar enabled exactly while the page
    // does not cover the range (maximum >= minimum + page). Repaints; runs
    // OnChange at once when notify is non-zero.
    void SetAll(int minimum, int maximum, int position, int pageSize, char notify);
    // The clamped position; when it differs from the current one, stores it,
    // repaints and (notify non-zero) runs OnChange at once.
    void SetPosition(int position, char notify);
    // Position clamped as by SetPosition, in 64 bits so that no sum wraps.
    int ClampPosition(long long position) const;

    // Definition attributes "vertical" (0: horizontal), "mmin", "mmax",
    // "pagesize", "increase", "position" (stored as it stands).
    void LoadDefinition(MXmlItem& item) override;
    // A scroll bar writes no help page of its own.
    void PrepareGenerateDoc() override;
    int Event(MSystemEventParams const& event) override;
    // The style's scroll-bar cursor.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // "mmin", "mmax", "pos", "pagesize" after MControl's state; loading
    // applies them as SetAll does (no notification), so a stored page below
    // 1 or an inverted range never stays raw.
    char SaveState(MXmlItem& item) override;
    void LoadState(MXmlItem& item) override;

    // The default mouse handling, with the style's arrow-button length
    // (kept in ArrowSize): arrow buttons move by Increase, the track by a
    // page, the locator follows the pointer keeping the grab point. 1 for
    // the events it takes (presses, releases, moves), else 0.
    int DefaultProcessScrollBarMouseEvent(int arrowSize, MSystemEventParams const& event);
    // The default cursor for a point (control coordinates): "move" while
    // the locator is held or over it, "link" over an arrow button, "arrow"
    // elsewhere; true when a cursor object was handed back.
    bool DefaultGetScrollBarCursor(int arrowSize, MVector2DT<int> const& position, MCursor** cursor);
    // The standard cursor DefaultGetScrollBarCursor chooses at a coordinate
    // along the bar.
    int DefaultCursorId(int arrowSize, int along) const;

    // LocatorStart and LocatorEnd (pixels along the bar) for the range,
    // position and page, between two arrow buttons of arrowSize pixels and
    // at least minimalSize long, kept inside the track.
    void CalculateLocatorPosition(int arrowSize, int minimalSize);

    bool IsHorizontal() const { return ControlType == MControlType::HScrollBar; }
    // Width (horizontal) or height (vertical); while collapsed the size kept
    // for the collapsed state counts too.
    int GetLength() const;
    // A point (control coordinates) along the bar, clamped to 0 .. length - 1.
    int Along(MVector2DT<int> const& local) const;

    MOrientation::Enum Orientation;
    int ScrollPosition = 0;
    int PageSize = 10;
    int Minimum = 0;
    int Maximum = 100;
    int Increase = 1;
    int LocatorStart = 0;
    int LocatorEnd = -1;
    // While the locator is held: the pointer's distance from LocatorStart at
    // the press; -1 when no drag is possible.
    int DragOffset = -1;
    char LocatorPressed = 0;
    // The arrow-button length the style passed last; 0 before.
    int ArrowSize = 0;

private:
    // Repaint and OnChange after a change the user made.
    void UserChanged();
};
