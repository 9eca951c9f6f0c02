/*
 * Paints a list of points on a graph and edits them by mouse, wheel and touch. Event hands an
 * input to one step method with the DragState of its contact: a press stores the index the hit
 * tests found, moves change that point, and the release reports and clears. Positions, widths and
 * depths change under the exclusive lock, and change events follow once its scope has ended.
 * Selected points follow the edited one. Painting and hit tests share the pixel mapping Zoomed
 * computes, and hits use the pointRadius Paint stored last.
 */
#pragma once

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MVector2D.h"
#include "core/MControl.h"
#include "data/MVariant.h"
#include "drawer/MDrawer.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "geometry/MRect.h"
#include "graphs/MGraph.h"
#include "graphs/MGraphEditor.h"
#include "graphs/MGraphWithRanges.h"
#include "mask/MAlphaMask.h"
#include "mask/MAlphaOp.h"
#include "core/MStyle.h"
#include "text/MString.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// The type-free part of the pull-point graphs: option bits, pointer slots,
// sizes and the arithmetic every instance shares.
class MPullPointGraphShared
{
public:
    // Bits of pointFlags.
    enum Option : std::uint16_t
    {
        // Switches the height markers, their hit test and their line of the drag text together.
        // HeightUpper and HeightLower then choose the sides.
        HeightHandles = 0x1,
        HeightUpper = 0x2,
        HeightLower = 0x4,
        // Governs painting and the drag text. The width hit test goes by HasWidth.
        WidthHandles = 0x8,
        WidthLeft = 0x10,
        WidthRight = 0x20,
        // One-sided markers show the sign: the marker appears on one side for values above the
        // middle and on the other for values below it, instead of mirrored on both.
        HeightOneSided = 0x40,
        WidthOneSided = 0x80,
        // With this bit OnChange is raised during the drag. Without it Notify collects the indices
        // in pending and the left release raises them.
        ChangeAtOnce = 0x100,
        // The four line bits choose the directions in which a guide line runs from an enabled
        // point to the edge of the paint area.
        LineLeft = 0x200,
        LineRight = 0x400,
        LineTop = 0x800,
        LineBottom = 0x1000,
        // Besides the discs and selection rings this decides the guide lines' colour: the graph's
        // when set, the point's own when not.
        PaintPoints = 0x2000,
        RubberBand = 0x4000
    };
    // Contacts 0 to 15 have a drag state; Event turns down other contact numbers before indexing
    // the array.
    static constexpr int PointerCount = 16;
    static constexpr int PendingCount = 256;
    // Q 1/sqrt(2).
    static constexpr double ResetWidth = 0.8746168546108438;
    static constexpr std::uint8_t Command = 0x10, Alt = 0x20, Shift = 0x40;

    // What one pointer is doing. A left press sets at most one of the three indices, and -1 means
    // none.
    struct DragState
    {
        int point = -1;
        int widthHandle = -1;
        int heightHandle = -1;
        // Which side of the point a handle was taken on. The width and height hit tests write it
        // and OnMove uses it to turn the direction of the drag.
        bool mirrored = false;
        bool selecting = false;
        // The pointer position at the last handled event. Moves work with the difference from it,
        // so it has to be brought up to date after each one.
        MVector2DT<int> position;
        std::bitset<PendingCount> pending;

        // Everything but the side mark.
        void Reset()
        {
            point = widthHandle = heightHandle = -1;
            selecting = false;
            position = MVector2DT<int>(0, 0);
            pending.reset();
        }
        // A rubber band is not a drag in this sense; it has its own flag.
        bool Dragging() const { return point >= 0 || widthHandle >= 0 || heightHandle >= 0; }
    };

    // The sizes of one paint or hit test, in device pixels.
    struct Sizes
    {
        // Markers travel between r10 and r50 pixels from the point's centre. With a radius of 8
        // and no style these are 18 and 58; t3 and t6 are marker thicknesses.
        int r10, r50, t3, t6, pointRadius;
    };

    // Round to the nearest integer, ties to even.
    static int Nearest(double v) { return int(std::nearbyint(v)); }
    // Wheel steps of a delta in 1/120 of a notch: its sign below one notch.
    static int WheelSteps(int delta)
    {
        // A delta of 30 gives 1, -30 gives -1 and 0 gives 0. From a full notch on the division
        // drops the remainder, so 300 gives 2.
        if (std::abs(delta) < 120)
            return (delta > 0) - (delta < 0);
        return delta / 120;
    }
    // The band colour: the table entry brought to the brightness ref of the
    // style's shape colour, and its alpha F from the point alpha P and the
    // graph alpha E (already reduced for a disabled band).
    static MColor BandColor(MColor entry, MColor graph, int graphAlpha, int ref, int pointAlpha, int e)
    {
        // The largest channel is scaled to ref and the others keep their ratio: (100, 50, 0) with
        // ref 200 becomes (200, 100, 0). Black has no ratio to keep and becomes a grey of ref.
        int const m = std::max({int(entry.R), int(entry.G), int(entry.B)});
        auto scale = [&](int c)
        {
            return std::uint8_t(m == 0 ? ref : c * ref / m);
        };
        MColor c(scale(entry.R), scale(entry.G), scale(entry.B), 255);
        int base = entry.A;
        // A fully transparent entry stands for no colour of its own. Paint passes one when there
        // is no colour table, which leads to the graph's colour here.
        if (entry.A == 0)
        {
            c = MColor(graph.R, graph.G, graph.B, 255);
            base = graphAlpha;
        }
        // Adding 1 before the shift by 8 lets 255 act as a full factor: a point alpha of 230 with
        // e and base at 255 stays 230.
        c.A = std::uint8_t(((((pointAlpha + 1) * e) >> 8) & 255) * (base + 1) >> 8);
        return c;
    }
    // Width-marker distances (left, right; 0 for a marker not drawn) of a
    // width ratio w under the option bits.
    static void WidthMarkers(double w, std::uint16_t options, Sizes const& s, int& left, int& right)
    {
        // A two-sided marker moves evenly from r10 at width 0 to r50 at width 1. With 18 and 58 a
        // width of 0.5 lies at 38 on both sides.
        int const span = s.r50 - s.r10;
        int const d = Nearest(w * span + s.r10);
        left = right = 0;
        if (!(options & WidthOneSided))
        {
            left = right = d;
            return;
        }
        bool const l = (options & WidthLeft) != 0, r = (options & WidthRight) != 0;
        if (l && r)
        {
            // In the middle neither side wins, so both markers sit at the inner distance. Away
            // from it one side is drawn: with 18 and 58, w = 0.75 puts the right marker at 38 and
            // w = 0.25 the left one at 38.
            if (std::fabs(w - 0.5) < 0.001)
                left = right = s.r10;
            else if (w >= 0.5)
                right = Nearest((w - 0.5) * 2 * span + s.r10);
            else
                left = Nearest(s.r50 - w * 2 * span);
            return;
        }
        // With just one side bit set that marker covers the full width range by itself, as in the
        // two-sided case.
        if (l)
            left = d;
        if (r)
            right = d;
    }
    // Dynamic-gain marker distances (upper, lower; 0 for none) of V =
    // depth / 48.
    static void HeightMarkers(double v, std::uint16_t options, Sizes const& s, int& upper, int& lower)
    {
        int const span = s.r50 - s.r10;
        // The depth runs from -24 to 24, so v runs from -0.5 to 0.5 and depth 0 lies halfway
        // between r10 and r50.
        int const d = Nearest((v + 0.5) * span + s.r10);
        upper = lower = 0;
        if (!(options & HeightOneSided))
        {
            upper = lower = d;
            return;
        }
        bool const u = (options & HeightUpper) != 0, l = (options & HeightLower) != 0;
        if (u && l)
        {
            // One-sided, depth 0 shows both markers at r10. With 18 and 58 a depth of 12 gives v =
            // 0.25 and an upper marker at 38, a depth of -12 a lower one at 38 and -24 a lower one
            // at 58.
            if (std::fabs(v) < 0.001)
                upper = lower = s.r10;
            else if (v >= 0)
                upper = Nearest(v * 2 * span + s.r10);
            else
                lower = Nearest(s.r50 - (v + 0.5) * 2 * span);
            return;
        }
        if (u)
            upper = d;
        if (l)
            lower = d;
    }
};

// The base over the point list: the borrowed list (its owner keeps it),
// the ranges copied from it at every Zoomed.
template <class List>
class MPullPointGraphBase : public MGraphWithRangesBase, public MPullPointGraphShared
{
public:
    using Point = std::remove_reference_t<decltype(std::declval<List&>()[0])>;

    void GetRange(double& x0, double& x1, double& y0, double& y1) override
    {
        // Without a list the range comes from the plain graph.
        if (points == nullptr)
        {
            MGraph::GetRange(x0, x1, y0, y1);
            return;
        }
        x0 = points->minX;
        x1 = points->maxX;
        y0 = points->minY;
        y1 = points->maxY;
    }
    // A null list counts as empty, so loops bounded by this need no null test of their own.
    int Count() const { return points != nullptr ? points->GetCount() : 0; }

    List* points = nullptr;
};

// A graph of draggable points over a point list: the point's X and Y are
// graph coordinates; instances add a width (drawn as handles beside the
// point) and a height (the dynamic gain, handles above and below), the
// colours, the texts and the reset of a revived point through the hooks
// below. The list is read under lock for reading (painting, hit tests,
// cursor) and written under it exclusively; events are raised after the
// lock is released. Main thread.
template <class List>
class MPullPointGraph : public MGraphWithRanges<MPullPointGraphBase<List>>
{
public:
    using Base = MGraphWithRanges<MPullPointGraphBase<List>>;
    using Point = typename MPullPointGraphBase<List>::Point;
    using S = MPullPointGraphShared;
    using ItemEvent = MEvent<MOnItemParams<int>, MHandlerNoAdditionals>;
    using PressEvent = MEvent<MOnSystemEventParams, MHandlerNoAdditionals>;

    MPullPointGraph() { this->flags = 0x73; }
    ~MPullPointGraph() override = default;

    // --- hooks of the point kind -------------------------------------------
    virtual bool HasWidth(Point const&) const { return false; }
    // A ratio: the code here passes SetWidth values within 0..1, and the marker distances assume
    // the same range.
    virtual double GetWidth(Point const&) const { return 0.0; }
    virtual void SetWidth(Point&, double) {}
    virtual bool HasHeight(Point const&) const { return false; }
    // The drag code maps this linearly from -24..24 to 0..1 and back, and 0 is the value a reset
    // writes.
    virtual double GetDepth(Point const&) const { return 0.0; }
    virtual void SetDepth(Point&, double) {}
    virtual MStringT<60> GetWidthText(Point const&) const { return MStringT<60>(); }
    virtual MStringT<60> GetHeightText(Point const&) const { return MStringT<60>(); }
    // A disabled point brought back by a double click, before it is enabled
    // and moved.
    virtual void ResetPoint(Point&) {}
    // Whether a position is inside for presses, clicks and the wheel.
    virtual bool IsInside(MGraphEditor& editor, MVector2DT<int> p) const
    {
        // The edges belong to the area, so a press on the last row or column counts.
        MRectT<int> const& c = editor.ClientRect;
        return p.x >= c.x1 && p.y >= c.y1 && p.x <= c.x2 && p.y <= c.y2;
    }
    // The area painting is clipped to and guide lines span.
    virtual MRectT<int> PaintArea(MGraphEditor& editor) const
    {
        MRectT<int> const& f = editor.field;
        return {f.x1 - 2, f.y1 - 2, f.x2 + 2, f.y2 + 2};
    }
    // The picture of point index, drawn in place of its disc when it has a
    // size; null (the default): a disc. Read under the lock while painting.
    virtual MBitmap* PointBitmap(int) { return nullptr; }
    // The synchronizer of the points, asked at every use so that a graph
    // can follow an owner that is handed another one; lock by default.
    virtual MSynchronizer* Synchronizer() const { return lock; }
    // Loads the points from a stored state; called under the lock.
    virtual void LoadPoints(MXmlStore& store) { this->points->Store(store); }

    // --- graph operations ----------------------------------------------------
    void Zoomed(MGraphEditor& editor) override
    {
        // The list's range has to be in the base's fields before Base::Zoomed copies them and
        // derives the scale. Otherwise the mapping would follow the previous range.
        if (this->points != nullptr)
        {
            this->minX = this->points->minX;
            this->maxX = this->points->maxX;
            this->minY = this->points->minY;
            this->maxY = this->points->maxY;
        }
        Base::Zoomed(editor);
    }
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    virtual void PaintPointAxisLines(MGraphEditor& editor, MDrawer& drawer, Point& point, MRectT<int> area,
                                     MVector2DT<int> position, MColor graphColor, MColor bandColor);
    int Event(MGraphEditor& editor, MSystemEventParams const& event) override;
    int GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor** cursor) override;
    void GetHelpInfo(MXmlItem& item) override;
    char SaveState(MXmlItem& item) override
    {
        // With no list there is nothing to store, and the result is the same 1 as after storing.
        if (this->points == nullptr)
            return 1;
        MLockerT<0> held(Synchronizer(), true, 0);
        MXmlStore store(item, true);
        this->points->Store(store);
        return 1;
    }
    // Loads under the lock, since the audio side and the parameters use the
    // points meanwhile.
    void LoadState(MXmlItem& item) override
    {
        if (this->points == nullptr)
            return;
        MLockerT<1> held(Synchronizer(), true, 1);
        MXmlStore store(item, false);
        LoadPoints(store);
    }

    // Hit tests in editor pixels; a pointer of 0 or more writes its side
    // mark.
    int PointAtPos(MGraphEditor& editor, int x, int y);
    int PointWidthAtPos(MGraphEditor& editor, int pointer, int x, int y, char sided);
    int PointHeightAtPos(MGraphEditor& editor, int pointer, int x, int y, char sided);

    S::Sizes GetSizes(MGraphEditor& editor) const
    {
        // Without a window style the standard units are used as pixels. Both axes use the X
        // conversion, so a marker reaches equally far sideways and up.
        MStyle* const style = editor.GetWindowStyle();
        auto c = [&](int n)
        {
            return style != nullptr ? style->ConvertStandardX(n) : n;
        };
        return {c(pointRadiusStandard + 10), c(pointRadiusStandard + 50), c(3), c(6), c(pointRadiusStandard)};
    }
    // PixelX and PixelY are undone by ValueX and ValueY below. All four depend on the fields
    // Zoomed fills, so a changed range takes effect here only after it has run.
    double PixelX(double x) const { return (x + this->offsetX) * this->scaleX + this->originX; }
    double PixelY(double y) const { return (y + this->offsetY) * this->scaleY + this->originY; }
    double ValueX(int px) const { return (px - this->originX) * this->invScaleX - this->offsetX; }
    double ValueY(int py) const { return (py - this->originY) * this->invScaleY - this->offsetY; }

    S::DragState dragStates[S::PointerCount];
    // The corners of the rubber band in graph coordinates, so the box keeps its place among the
    // points when the view changes. The pointers share this one pair.
    MVector2DT<double> selectionStart, selectionEnd;
    // Set by the right press and compared at the right release; -1 when the press hit nothing.
    int rightClickIndex = -1;
    // The radius in standard units. Paint converts it into pointRadius, which is in device pixels
    // and is what the hit tests read.
    int pointRadiusStandard = 8;
    int pointRadius = 8;
    // When set, this supplies the whole text of a dragged point, and the position, width and
    // height lines are not built.
    MStringT<60> (*pointTextFunction)(MPullPointGraph*, Point&) = nullptr;
    // An outside variable that receives the index of the point or handle being pressed and goes
    // back to -1 at the left release. Null when nobody listens.
    int* currentBandTarget = nullptr;
    // Set to 1 while an Alt and Shift drag changes a width, and to 0 by other point drags and by
    // the left release.
    char* bandListenTarget = nullptr;
    // The selection ring, kept between paints and rebuilt when its size changes.
    MAlphaMask ringMask;
    MSynchronizer* lock = nullptr;
    // Ten entries or fewer; point i takes entry i mod count. None: the
    // graph colour.
    MColor const* pointColors = nullptr;
    int pointColorCount = 0;
    // OnClick and OnRightClick go through the global event processor; the others are raised within
    // the call that causes them.
    ItemEvent OnSelect, OnClick, OnRightClick, OnChange, OnEnable;
    PressEvent OnPointPress, OnWidthPress, OnHeightPress;
    // All options but LineRight, HeightOneSided and WidthOneSided are on at first.
    std::uint16_t pointFlags = 0x7b3f;

private:
    bool Opt(std::uint16_t bit) const { return (pointFlags & bit) != 0; }
    Point& At(int i) { return (*this->points)[i]; }
    void ClampAll() { this->points->ClampAll(); }
    void RaiseItem(ItemEvent& event, MGraphEditor& editor, int index)
    {
        MOnItemParams<int> p(nullptr, &editor, index, index);
        event.ExecuteImmediately(p);
    }
    void QueueItem(ItemEvent& event, MGraphEditor& editor, int index)
    {
        event.Execute(&MEventProcessor::Global, MOnItemParams<int>(&MEventProcessor::Global, &editor, index, index));
    }
    void RaisePress(PressEvent& event, MGraphEditor& editor, int index, MSystemEventParams const& e)
    {
        // The parameters take the address of this local copy, so a handler must not keep the
        // pointer beyond the call.
        MSystemEventParams copy = e;
        MOnSystemEventParams p(nullptr, &editor, index, &copy);
        event.ExecuteImmediately(p);
    }
    void Notify(MGraphEditor& editor, S::DragState& slot, int index)
    {
        // The range test guards the set, because std::bitset throws for a position outside its
        // size.
        if (Opt(S::ChangeAtOnce))
            RaiseItem(OnChange, editor, index);
        else if (index >= 0 && index < S::PendingCount)
            slot.pending.set(std::size_t(index));
    }
    void NotifyWithSelected(MGraphEditor& editor, S::DragState& slot, int index, int selectedCount)
    {
        // The edited point is reported first, then the other selected ones in index order. A count
        // of 1 or less means there is no group to follow.
        Notify(editor, slot, index);
        if (selectedCount > 1)
            for (int i = 0; i < this->Count(); ++i)
                if (i != index && At(i).selected)
                    Notify(editor, slot, i);
    }
    void Invalidate(MGraphEditor& editor) { editor.InvalidateGraphImmediately(*this); }
    void AddWidth(int index, double delta, int selectedCount)
    {
        // The point at index is left out since its caller has already set it. The widths are
        // clamped one by one, so points that meet a limit lose their distance from the rest.
        if (selectedCount > 1)
            for (int i = 0; i < this->Count(); ++i)
                if (i != index && At(i).selected && HasWidth(At(i)))
                    SetWidth(At(i), std::clamp(GetWidth(At(i)) + delta, 0.0, 1.0));
    }
    // The steps of Event, one an event kind.
    int OnLeftPress(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e);
    int OnRightPress(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e);
    int OnLeftRelease(MGraphEditor& editor, S::DragState& slot);
    int OnRightRelease(MGraphEditor& editor, MSystemEventParams const& e, int selectedCount);
    int OnWheel(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e, int selectedCount);
    int OnMove(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e, int selectedCount);
    int OnDoubleClick(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e, int selectedCount);
};

// Finds the point whose centre lies within a square around the position, or -1. Radius 8 gives a
// tolerance of 12 pixels on either axis. Callers hold the lock.
template <class List>
int MPullPointGraph<List>::PointAtPos(MGraphEditor&, int x, int y)
{
    int const tolerance = (3 * pointRadius) / 2;
    int lastDisabled = -1;
    for (int i = 0; i < this->Count(); ++i)
    {
        Point& p = At(i);
        int const px = int(PixelX(p.X)), py = int(PixelY(p.Y));
        if (std::abs(px - x) > tolerance || std::abs(py - y) > tolerance)
            continue;
        // An enabled point wins at once, even over a disabled one met earlier, so a disabled point
        // can't block it. Among enabled ones the lowest index wins, which is also the one painted
        // on top.
        if (p.Enabled)
            return i;
        lastDisabled = i;
    }
    return lastDisabled;
}

// The whole strip beside an enabled point counts, not just the marker: up to r50 pixels sideways
// and one point radius up or down. The lowest index in reach wins.
template <class List>
int MPullPointGraph<List>::PointWidthAtPos(MGraphEditor& editor, int pointer, int x, int y, char sided)
{
    S::Sizes const s = GetSizes(editor);
    for (int i = 0; i < this->Count(); ++i)
    {
        Point& p = At(i);
        if (!p.Enabled || !HasWidth(p))
            continue;
        int const px = int(PixelX(p.X)), py = int(PixelY(p.Y));
        if (std::abs(py - y) > pointRadius || std::abs(px - x) > s.r50)
            continue;
        // A pointer left of the point is marked as mirrored, so that pulling outwards widens on
        // both sides. Hovering passes pointer -1 and so leaves a running drag's mark alone.
        if (pointer >= 0 && pointer < S::PointerCount)
            dragStates[pointer].mirrored = sided == 0 || Opt(S::WidthOneSided) || px > x;
        return i;
    }
    return -1;
}

template <class List>
int MPullPointGraph<List>::PointHeightAtPos(MGraphEditor& editor, int pointer, int x, int y, char sided)
{
    if (!Opt(S::HeightHandles))
        return -1;
    S::Sizes const s = GetSizes(editor);
    for (int i = 0; i < this->Count(); ++i)
    {
        Point& p = At(i);
        if (!p.Enabled || !HasHeight(p))
            continue;
        int const px = int(PixelX(p.X)), py = int(PixelY(p.Y));
        if (std::abs(px - x) > pointRadius)
            continue;
        // Positive above the point, since rows grow downwards. Each direction counts only if its
        // option bit is set.
        int const d = py - y;
        if (!((d >= 0 && d <= s.r50 && Opt(S::HeightUpper)) || (d <= 0 && d >= -s.r50 && Opt(S::HeightLower))))
            continue;
        // A pointer above the point is mirrored, so that pulling away from it raises the depth on
        // both sides. One-sided markers set the mark on either side, and then up raises the depth
        // throughout.
        if (pointer >= 0 && pointer < S::PointerCount)
            dragStates[pointer].mirrored = sided == 0 || Opt(S::HeightOneSided) || py > y;
        return i;
    }
    return -1;
}

template <class List>
int MPullPointGraph<List>::GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor**)
{
    if (this->points == nullptr)
        return -1;
    // The cursor follows contact 0 alone. During its drag the hit tests are skipped, so the cursor
    // holds when the pointer leaves the point.
    S::DragState const& slot = dragStates[0];
    if (slot.Dragging())
        return 13;
    MLockerT<0> held(Synchronizer(), true, 0);
    // The order is that of a left press: point, width, height. The cursor thus announces what a
    // press would take.
    if (PointAtPos(editor, position.x, position.y) >= 0)
        return 9;
    if (PointWidthAtPos(editor, -1, position.x, position.y, 1) >= 0)
        return 12;
    if (PointHeightAtPos(editor, -1, position.x, position.y, 1) >= 0)
        return 11;
    return -1;
}

template <class List>
void MPullPointGraph<List>::GetHelpInfo(MXmlItem& item)
{
    static char const* const texts[] = {
        "<control>Left mouse button</control> can be used to drag a <i>point</i> or <i>point width</i>. Hold "
        "<control>Ctrl</control> for more precision. Hold <control>Shift</control> to keep the X coordinate fixed "
        "and move just with Y. Hold <control>Alt</control> to keep the Y coordinate fixed and move just with X. "
        "Hold <control>Alt + Shift</control> to control the X coordinate and point width.",
        "<control>Left mouse button double-click</control> enables or disables the point.",
        "<control>Shift and left mouse button click</control> on a point adds the point to the selection, which is "
        "highlighted by a circle around the point. It then lets you drag and change the parameters of all points "
        "in the selection at once.",
        "<control>Mouse wheel</control> modifies a <i>point width</i>. Hold <control>Ctrl</control> for more "
        "accuracy."};
    for (char const* text : texts)
        item.AddSubItem(MStringT<60>(MControl::HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(text)));
}

template <class List>
void MPullPointGraph<List>::PaintPointAxisLines(MGraphEditor&, MDrawer& drawer, Point&, MRectT<int> area,
                                                MVector2DT<int> p, MColor graphColor, MColor bandColor)
{
    MColor const c = Opt(S::PaintPoints) ? graphColor : bandColor;
    bool const l = Opt(S::LineLeft), r = Opt(S::LineRight), t = Opt(S::LineTop), b = Opt(S::LineBottom);
    // The rectangle has equal top and bottom rows, which makes a line one pixel high. A side whose
    // bit is off ends at the point itself.
    if (l || r)
        drawer.FillRectangle({l ? area.x1 : p.x, p.y, r ? area.x2 : p.x, p.y}, c, MColorOp::AlphaBlend);
    if (t || b)
        drawer.FillRectangle({p.x, t ? area.y1 : p.y, p.x, b ? area.y2 : p.y}, c, MColorOp::AlphaBlend);
}

// Paints the points, then the rubber band and last the text of the running drag, so the text lies
// over the rest.
template <class List>
void MPullPointGraph<List>::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (this->Count() == 0)
        return;
    MRectT<int> const area = PaintArea(editor);
    MRectT<int> const oldClip = drawer.GetClipRect();
    MRectT<int> const clip(std::max(area.x1, oldClip.x1), std::max(area.y1, oldClip.y1), std::min(area.x2, oldClip.x2),
                           std::min(area.y2, oldClip.y2));
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    // Puts the old clip back on leaving the method, whichever way that happens.
    struct Restore
    {
        MDrawer& drawer;
        MRectT<int> rect;
        ~Restore() { drawer.SetClipRect(rect); }
    } restore{drawer, oldClip};

    MColor const graph = this->GetColorValue(editor, drawer);
    int const a = graph.A;
    MStyle* const style = editor.GetWindowStyle();
    int const pa = style != nullptr ? style->GetMetrics(MStyleMetrics::PointGraphAlpha) : 230;
    int const qa = style != nullptr ? style->GetMetrics(MStyleMetrics::PointGraphAxisAlpha) : 25;
    S::Sizes const s = GetSizes(editor);
    // Set afresh at each paint, because a picture further down may change it for the points that
    // follow and for later hit tests.
    pointRadius = s.pointRadius;
    int const h3 = s.t3 / 2, h6 = s.t6 / 2;
    auto const op = MColorOp::AlphaBlend;

    // Held to the end of the method, so the picture, width and text hooks and pointTextFunction
    // run under the read lock.
    MLockerT<0> held(Synchronizer(), true, 0);
    MColor const axis(graph.R, graph.G, graph.B, std::uint8_t(((a + 1) * qa) >> 8));
    MColor const shape = drawer.GetColor(MStdColor::Shape);
    // Keeps the brightness the point colours are scaled to between 50 and 200, whatever the
    // style's shape colour is.
    int const ref = std::clamp(int(std::max({shape.R, shape.G, shape.B})), 50, 200);
    S::DragState const& slot0 = dragStates[0];
    // Runs backwards so that point 0 is painted last and lies on top.
    for (int i = this->Count() - 1; i >= 0; --i)
    {
        Point& p = At(i);
        // A picture sets the point radius to half its drawn width, for this
        // point and the ones painted after it (and, through the standard
        // radius, the sizes of the next paint).
        MBitmap* const picture = PointBitmap(i);
        MVector2DT<int> drawn(0, 0);
        if (picture != nullptr && picture->Width > 0 && picture->Height > 0)
        {
            // A divisor of 0 would divide by zero below, so it counts as 1.
            int const divisor = std::max(1, int(picture->ScaleDivisor));
            drawn.x = (style != nullptr ? style->ConvertStandardX(picture->Width) : picture->Width) / divisor;
            drawn.y = (style != nullptr ? style->ConvertStandardY(picture->Height) : picture->Height) / divisor;
            pointRadiusStandard = drawn.x / 2;
            pointRadius = drawn.x / 2;
        }
        int const r = pointRadius;
        int const x = S::Nearest(PixelX(p.X)), y = S::Nearest(PixelY(p.Y));
        // Places the editor's cursor position on the centre of the point being dragged before the
        // drag text is painted below.
        if (slot0.point == i)
            editor.cursorPos = MVector2DT<int>(x, y);
        MColor const entry = pointColorCount > 0 ? pointColors[i % pointColorCount] : MColor(0, 0, 0, 0);
        // A disabled point keeps about a fifth of the alpha: 255 becomes 50.
        int const e = p.Enabled ? a : (a * 51) >> 8;
        MColor const band = S::BandColor(entry, graph, a, ref, pa, e);
        // Guide lines and markers belong to enabled points. A disabled one gets just its faint
        // disc or picture, plus the ring if selected.
        if (p.Enabled)
        {
            PaintPointAxisLines(editor, drawer, p, area, {x, y}, axis, band);
            if (Opt(S::WidthHandles) && HasWidth(p))
            {
                int left = 0, right = 0;
                S::WidthMarkers(GetWidth(p), pointFlags, s, left, right);
                if (left > 0)
                {
                    // A thin stem runs from the marker to the disc's edge, and the taller bar on
                    // its outer end is the marker itself. The other three directions are built the
                    // same way.
                    int const xl = x - left;
                    drawer.FillRectangle({xl + h3, y - h3, x - r, y + h3}, band, op);
                    drawer.FillRectangle({xl - h3, y - h6, xl + h3, y + h6}, band, op);
                }
                if (right > 0)
                {
                    int const xr = x + right;
                    drawer.FillRectangle({x + r, y - h3, xr - h3, y + h3}, band, op);
                    drawer.FillRectangle({xr - h3, y - h6, xr + h3, y + h6}, band, op);
                }
            }
            if (Opt(S::HeightHandles) && HasHeight(p))
            {
                int upper = 0, lower = 0;
                S::HeightMarkers(GetDepth(p) / 48.0, pointFlags, s, upper, lower);
                if (upper > 0)
                {
                    int const yu = y - upper;
                    drawer.FillRectangle({x - h3, yu + h3, x + h3, y - r}, band, op);
                    drawer.FillRectangle({x - h6, yu - h3, x + h6, yu + h3}, band, op);
                }
                if (lower > 0)
                {
                    int const yl = y + lower;
                    drawer.FillRectangle({x - h3, y + r, x + h3, yl - h3}, band, op);
                    drawer.FillRectangle({x - h6, yl - h3, x + h6, yl + h3}, band, op);
                }
            }
        }
        if (Opt(S::PaintPoints))
        {
            if (p.selected)
            {
                // The ring reaches 8 standard units beyond the disc. The mask is 2 * ro + 1 wide,
                // an odd size with a pixel at its exact centre.
                int const ro = drawer.ConvertStandardX(8) + r;
                MVector2DT<int> const size(2 * ro + 1, 2 * ro + 1);
                if (ringMask.Width != size.x || ringMask.Height != size.y)
                {
                    ringMask.Create(size);
                    ringMask.Fill(0);
                    ringMask.FillCircle(MVector2DT<int>(ro, ro), ro, MAlphaOp::Set{255});
                    // Clearing the inner circle after filling the outer one leaves the ring. In
                    // the opposite order the outer fill would cover the hole.
                    ringMask.FillCircle(MVector2DT<int>(ro, ro), r, MAlphaOp::Set{0});
                }
                // With a band alpha of 230 the ring gets 231 * 60 >> 8 = 54.
                MColor const ring(band.R, band.G, band.B, std::uint8_t(((band.A + 1) * 60) >> 8));
                drawer.AlphaMask({x - ro, y - ro, x + ro, y + ro}, ringMask, MVector2DT<int>(0, 0), ring, op);
            }
            // drawn.x is above 0 only after a picture was found, which is why the branches below
            // can dereference it.
            if (drawn.x <= 0)
                drawer.FillCircle({x, y}, r, band, op);
            else if (drawn.x == picture->Width && drawn.y == picture->Height)
            {
                // A picture at its own size is copied pixel for pixel. The rectangle's last column
                // and row are included, hence the - 1.
                int const x1 = x - drawn.x / 2, y1 = y - drawn.y / 2;
                drawer.BitBlt({x1, y1, x1 + drawn.x - 1, y1 + drawn.y - 1}, *picture, MVector2DT<int>(0, 0),
                              std::uint8_t(std::clamp(e, 0, 255)), op);
            }
            else
                drawer.StretchBltCenter({x, y}, *picture, drawn, std::uint8_t(std::clamp(e, 0, 255)), op);
        }
    }
    if (slot0.selecting)
    {
        // The corners are sorted because the band can be pulled in any direction from where it
        // began.
        int const x1 = S::Nearest(PixelX(selectionStart.x)), x2 = S::Nearest(PixelX(selectionEnd.x));
        int const y1 = S::Nearest(PixelY(selectionStart.y)), y2 = S::Nearest(PixelY(selectionEnd.y));
        MRectT<int> const box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        MColor const green = drawer.GetColor(MStdColor::Green);
        drawer.FillRectangle(box, MColor(green.R, green.G, green.B, std::uint8_t(((green.A + 1) * 50) >> 8)), op);
        drawer.Rectangle(box, MColor(3, 0, 0, 255), op);
    }
    MStringT<60> text;
    // The index is checked against the count again, since the list may have become shorter since
    // the press.
    if (slot0.point >= 0 && slot0.point < this->Count())
    {
        Point& p = At(slot0.point);
        if (pointTextFunction != nullptr)
            text = pointTextFunction(this, p);
        else
        {
            text = editor.positionCallback(&editor, MVector2DT<double>(p.X, p.Y));
            if (Opt(S::WidthHandles) && HasWidth(p))
                text << "\n" << GetWidthText(p);
            if (Opt(S::HeightHandles) && HasHeight(p))
                text << "\n" << GetHeightText(p);
        }
    }
    else if (slot0.widthHandle >= 0 && slot0.widthHandle < this->Count())
        text = GetWidthText(At(slot0.widthHandle));
    else if (slot0.heightHandle >= 0 && slot0.heightHandle < this->Count())
        text = GetHeightText(At(slot0.heightHandle));
    if (!text.IsEmpty())
        editor.PaintCursorText(drawer, text, MColor(0, 0, 0, 0));
}

template <class List>
int MPullPointGraph<List>::Event(MGraphEditor& editor, MSystemEventParams const& e)
{
    using E = MSystemEventParams;
    if (this->points == nullptr)
        return 0;
    // Comes before the contact test and clears the states of all contacts, as their releases may
    // not arrive once the focus is gone.
    if (e.type == E::FocusLost)
    {
        for (S::DragState& slot : dragStates)
            slot.Reset();
        return 0;
    }
    if (e.contact < 0 || e.contact >= S::PointerCount)
        return 0;
    S::DragState& slot = dragStates[e.contact];
    // Counted before the step runs, so the step methods see the group as it was when the event
    // came. Most of them treat the points as a group from 2 on.
    int selectedCount = 0;
    for (int i = 0; i < this->Count(); ++i)
        selectedCount += At(i).selected ? 1 : 0;
    switch (e.type)
    {
    case E::LeftPress:
        return OnLeftPress(editor, slot, e);
    case E::RightPress:
        return OnRightPress(editor, slot, e);
    case E::LeftRelease:
        return OnLeftRelease(editor, slot);
    case E::RightRelease:
        return OnRightRelease(editor, e, selectedCount);
    case E::LeftDoubleClick:
        return OnDoubleClick(editor, slot, e, selectedCount);
    case E::MouseMove:
        return OnMove(editor, slot, e, selectedCount);
    case E::Wheel:
        return OnWheel(editor, slot, e, selectedCount);
    default:
        return 0;
    }
}

// A press on a point selects it, on a width or height handle takes the
// handle, elsewhere clears the selection and may start a rubber band.
template <class List>
int MPullPointGraph<List>::OnLeftPress(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e)
{
    int const x = e.pos.x, y = e.pos.y;
    std::uint8_t const mods = e.flags & (S::Command | S::Alt | S::Shift);
    // Cleared before the inside test, so a press outside also ends whatever this contact was
    // doing.
    slot.Reset();
    if (!IsInside(editor, e.pos))
        return 0;
    int hit, widthHit = -1, heightHit = -1;
    {
        // The handles are tried only when the position hits no point, and the height only when no
        // width matches. The lock is released before the events below.
        MLockerT<0> held(Synchronizer(), true, 0);
        hit = PointAtPos(editor, x, y);
        if (hit < 0)
            widthHit = PointWidthAtPos(editor, e.contact, x, y, 1);
        if (hit < 0 && widthHit < 0)
            heightHit = PointHeightAtPos(editor, e.contact, x, y, 1);
    }
    slot.point = hit;
    slot.position = e.pos;
    if (hit >= 0)
    {
        if (currentBandTarget != nullptr)
            *currentBandTarget = hit;
        // Shift toggles the point. Without Shift an already selected point keeps the group, so
        // that the group can be dragged, while an unselected one replaces the selection.
        bool const was = At(hit).selected;
        if (mods & S::Shift)
            At(hit).selected = !was;
        else if (!was)
            for (int i = 0; i < this->Count(); ++i)
                At(i).selected = i == hit;
        // OnClick is queued, OnChange and OnPointPress run here in that order, and OnSelect
        // follows only if the point was not selected before the press.
        QueueItem(OnClick, editor, hit);
        RaiseItem(OnChange, editor, hit);
        RaisePress(OnPointPress, editor, hit, e);
        if (!was)
            RaiseItem(OnSelect, editor, hit);
        Invalidate(editor);
        return 1;
    }
    int const handle = widthHit >= 0 ? widthHit : heightHit;
    if (handle >= 0)
    {
        (widthHit >= 0 ? slot.widthHandle : slot.heightHandle) = handle;
        if (currentBandTarget != nullptr)
            *currentBandTarget = handle;
        // Taking the handle of a selected point keeps the group, whose widths or depths then move
        // along.
        if (!At(handle).selected)
        {
            for (int i = 0; i < this->Count(); ++i)
                At(i).selected = i == handle;
            Invalidate(editor);
        }
        RaisePress(widthHit >= 0 ? OnWidthPress : OnHeightPress, editor, handle, e);
        return 1;
    }
    for (int i = 0; i < this->Count(); ++i)
        At(i).selected = false;
    if (Opt(S::RubberBand) && mods == 0)
    {
        bool anyEnabled = false;
        for (int i = 0; i < this->Count(); ++i)
            anyEnabled = anyEnabled || At(i).Enabled;
        // The band picks up enabled points only, so without one it isn't started.
        slot.selecting = anyEnabled;
        selectionStart = selectionEnd = MVector2DT<double>(ValueX(x), ValueY(y));
    }
    Invalidate(editor);
    // The press returns 0 even when a band starts; the moves that stretch the band return 1.
    return 0;
}

// Remembers the point or handle under the press for the release.
template <class List>
int MPullPointGraph<List>::OnRightPress(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e)
{
    int const x = e.pos.x, y = e.pos.y;
    slot.Reset();
    // Forgets the earlier press, so a release after a press that hits nothing does nothing.
    rightClickIndex = -1;
    if (!IsInside(editor, e.pos))
        return 0;
    MLockerT<0> held(Synchronizer(), true, 0);
    rightClickIndex = PointAtPos(editor, x, y);
    if (rightClickIndex < 0)
        rightClickIndex = PointWidthAtPos(editor, e.contact, x, y, 1);
    if (rightClickIndex < 0)
        rightClickIndex = PointHeightAtPos(editor, e.contact, x, y, 1);
    return rightClickIndex >= 0 ? 1 : 0;
}

// Ends a drag and reports the points it changed and the one listened to.
template <class List>
int MPullPointGraph<List>::OnLeftRelease(MGraphEditor& editor, S::DragState& slot)
{
    int handled = 0;
    if (slot.Dragging())
    {
        Invalidate(editor);
        handled = 1;
    }
    // Read before the target is set back to -1 below. The point listened to gets an OnChange even
    // if the drag left no pending bit for it.
    int const listened = currentBandTarget != nullptr ? *currentBandTarget : -1;
    // The limit keeps the index within the bitset, whose test throws outside its size.
    int const n = std::min(this->Count(), S::PendingCount);
    for (int i = 0; i < n; ++i)
        if (slot.pending.test(std::size_t(i)) || i == listened)
        {
            RaiseItem(OnChange, editor, i);
            handled = 1;
        }
    if (currentBandTarget != nullptr)
        *currentBandTarget = -1;
    if (bandListenTarget != nullptr)
        *bandListenTarget = 0;
    // Has to follow the loop, because it empties the pending set the loop reads.
    slot.Reset();
    return handled;
}

// A release over the pressed point asks for its menu; over its width or
// height handle resets the width or the depth of it and the selected ones.
template <class List>
int MPullPointGraph<List>::OnRightRelease(MGraphEditor& editor, MSystemEventParams const& e, int selectedCount)
{
    int const x = e.pos.x, y = e.pos.y;
    // The index dates from the press, so it is checked against the present count before use.
    if (!IsInside(editor, e.pos) || rightClickIndex < 0 || rightClickIndex >= this->Count())
        return 0;
    int const i = rightClickIndex;
    int hit, widthHit = -1, heightHit = -1;
    {
        MLockerT<0> held(Synchronizer(), true, 0);
        hit = PointAtPos(editor, x, y);
        // The release has to find the same point as the press. A neighbour on top of it makes the
        // code try the handles instead.
        if (hit != i)
            widthHit = PointWidthAtPos(editor, e.contact, x, y, 1);
        if (hit != i && widthHit != i)
            heightHit = PointHeightAtPos(editor, e.contact, x, y, 1);
    }
    if (hit == i)
    {
        QueueItem(OnRightClick, editor, i);
        return 1;
    }
    // Released somewhere else, the click does nothing but still counts as handled, since the press
    // took it.
    if (widthHit != i && heightHit != i)
        return 1;
    {
        MLockerT<1> held(Synchronizer(), true, 1);
        for (int k = 0; k < this->Count(); ++k)
            if (k == i || (selectedCount > 1 && At(k).selected))
            {
                if (widthHit == i)
                    SetWidth(At(k), S::ResetWidth);
                else
                    SetDepth(At(k), 0.0);
            }
        ClampAll();
    }
    // Handlers run after the lock's scope has ended and read the values already clamped.
    RaiseItem(OnChange, editor, i);
    if (selectedCount > 1)
        for (int k = 0; k < this->Count(); ++k)
            if (k != i && At(k).selected)
                RaiseItem(OnChange, editor, k);
    Invalidate(editor);
    return 1;
}

// The wheel over a point with a width changes that width and the
// selected points' widths alike.
template <class List>
int MPullPointGraph<List>::OnWheel(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e,
                                   int selectedCount)
{
    int const x = e.pos.x, y = e.pos.y;
    std::uint8_t const mods = e.flags & (S::Command | S::Alt | S::Shift);
    // With Alt held the wheel is left to others.
    if ((mods & S::Alt) || !IsInside(editor, e.pos) || this->Count() == 0)
        return 0;
    int hit;
    {
        MLockerT<0> held(Synchronizer(), true, 0);
        hit = PointAtPos(editor, x, y);
    }
    if (hit < 0 || !HasWidth(At(hit)))
        return 0;
    {
        MLockerT<1> held(Synchronizer(), true, 1);
        S::Sizes const s = GetSizes(editor);
        // A plain step moves the marker by about one pixel: distances of 18 and 58 give 1/40 =
        // 0.025. The maximum with 1 prevents a division by zero when both distances are equal.
        double const step = (mods & S::Command) ? 0.0005 : 1.0 / double(std::max(1, s.r50 - s.r10));
        double const old = GetWidth(At(hit));
        double const now = std::clamp(old + S::WheelSteps(e.wheel) * step, 0.0, 1.0);
        SetWidth(At(hit), now);
        // The others get the change that was really applied: from 0.99 a step of 0.025 stops at 1,
        // and they grow by 0.01.
        AddWidth(hit, now - old, selectedCount);
        ClampAll();
    }
    NotifyWithSelected(editor, slot, hit, selectedCount);
    Invalidate(editor);
    return 1;
}

template <class List>
int MPullPointGraph<List>::OnMove(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e,
                                  int selectedCount)
{
    std::uint8_t const mods = e.flags & (S::Command | S::Alt | S::Shift);
    int const x = e.pos.x, y = e.pos.y;
    // The change of a width or depth ratio per pixel: 200 pixels cover the full range, or 2000
    // with the Command bit.
    double const k = (mods & S::Command) ? 0.0005 : 0.005;
    // Applies a change to the selected points other than the one being dragged.
    auto const others = [&](int index, auto&& change)
    {
        if (selectedCount > 1)
            for (int i = 0; i < this->Count(); ++i)
                if (i != index && At(i).selected)
                    change(At(i));
    };
    List& list = *this->points;
    if (slot.point >= 0 && slot.point < this->Count())
    {
        {
            MLockerT<1> held(Synchronizer(), true, 1);
            Point& p = At(slot.point);
            double const oldX = p.X, oldY = p.Y;
            // Alt and Shift together mean a width drag only for a point that has a width. On
            // another point they fix both coordinates and nothing moves.
            bool const widthDrag = (mods & (S::Alt | S::Shift)) == (S::Alt | S::Shift) && HasWidth(p);
            double oldW = 0, newW = 0;
            if (widthDrag)
            {
                // Here X jumps to the pointer's column and Y stays, because the vertical motion is
                // used for the width.
                p.X = std::clamp(ValueX(x), list.minX, list.maxX);
                // A fixed direction: moving up narrows, whatever side the
                // pointer last touched a handle on.
                int const d = slot.position.y - y;
                oldW = GetWidth(p);
                newW = std::clamp(oldW - d * k, 0.0, 1.0);
                SetWidth(p, newW);
                if (bandListenTarget != nullptr)
                    *bandListenTarget = 1;
            }
            else
            {
                if (bandListenTarget != nullptr)
                    *bandListenTarget = 0;
                // The move is added to the old position, so the point keeps its distance from the
                // pointer instead of jumping to it.
                double nx = p.X, ny = p.Y;
                if (!(mods & S::Command))
                {
                    if (!(mods & S::Shift))
                        nx += (x - slot.position.x) * this->invScaleX;
                    if (!(mods & S::Alt))
                        ny += (y - slot.position.y) * this->invScaleY;
                }
                else
                {
                    // In fine mode a pixel is 0.0005 of the whole range whatever the zoom: 100
                    // pixels move the point by 5 percent of it.
                    if (!(mods & S::Shift))
                        nx += (list.maxX - list.minX) * (x - slot.position.x) * 0.0005;
                    // The vertical difference is taken the other way round because rows grow
                    // downwards; the plain branch gets its sign from invScaleY.
                    if (!(mods & S::Alt))
                        ny += (list.maxY - list.minY) * (slot.position.y - y) * 0.0005;
                }
                p.X = std::clamp(nx, list.minX, list.maxX);
                p.Y = std::clamp(ny, list.minY, list.maxY);
            }
            // Taken after clamping, so the group stops when the dragged point meets a limit. The
            // others are still clamped themselves, as they may reach an edge earlier.
            double const dx = p.X - oldX, dy = p.Y - oldY, dw = newW - oldW;
            others(slot.point,
                   [&](Point& o)
                   {
                       o.X = std::clamp(o.X + dx, list.minX, list.maxX);
                       o.Y = std::clamp(o.Y + dy, list.minY, list.maxY);
                       if (widthDrag && HasWidth(o))
                           SetWidth(o, std::clamp(GetWidth(o) + dw, 0.0, 1.0));
                   });
            ClampAll();
        }
        // Outside the lock's scope, so handlers don't run while it is held exclusively.
        NotifyWithSelected(editor, slot, slot.point, selectedCount);
        Invalidate(editor);
        slot.position = e.pos;
        return 1;
    }
    bool const width = slot.widthHandle >= 0 && slot.widthHandle < this->Count();
    bool const height = !width && slot.heightHandle >= 0 && slot.heightHandle < this->Count();
    if (width || height)
    {
        int const index = width ? slot.widthHandle : slot.heightHandle;
        {
            MLockerT<1> held(Synchronizer(), true, 1);
            Point& p = At(index);
            if (width)
            {
                // Pulling outwards widens: right of the point a move of 10 pixels to the right
                // gives d = -10 and adds 0.05. On the left the mirrored mark turns the sign.
                int d = slot.position.x - x;
                if (slot.mirrored)
                    d = -d;
                // The hit test marks one-sided handles as mirrored, so this second turn cancels
                // the first and a move to the right widens on either side.
                if (Opt(S::WidthOneSided))
                    d = -d;
                double const old = GetWidth(p);
                double const now = std::clamp(old - d * k, 0.0, 1.0);
                SetWidth(p, now);
                AddWidth(index, now - old, selectedCount);
            }
            else
            {
                int d = slot.position.y - y;
                if (slot.mirrored)
                    d = -d;
                // Turns the depth into a ratio: 12 becomes 0.75. Ten pixels change it by 0.05,
                // which is 2.4 in depth once scaled back.
                double const r0 = GetDepth(p) / 48.0 + 0.5;
                double const r = std::clamp(r0 - d * k, 0.0, 1.0);
                SetDepth(p, 48.0 * r - 24.0);
                others(index,
                       [&](Point& o)
                       {
                           // The others get r - r0, the change left after clamping, and are
                           // clamped to 0..1 in turn.
                           if (HasHeight(o))
                               SetDepth(o, 48.0 * std::clamp(GetDepth(o) / 48.0 + 0.5 + (r - r0), 0.0, 1.0) - 24.0);
                       });
            }
            ClampAll();
        }
        NotifyWithSelected(editor, slot, index, selectedCount);
        Invalidate(editor);
        // The next difference is taken from the position SetCursorPos returns, not from the
        // event's, because the call may have moved the pointer.
        if (e.pos != slot.position)
            slot.position = editor.SetCursorPos(slot.position, e.pos, char(e.contact > 0));
        return 1;
    }
    if (slot.selecting)
    {
        selectionEnd = MVector2DT<double>(ValueX(x), ValueY(y));
        // The small margin lets a point lying exactly on the band's edge count despite rounding.
        double const x0 = std::min(selectionStart.x, selectionEnd.x) - 1e-10;
        double const x1 = std::max(selectionStart.x, selectionEnd.x) + 1e-10;
        double const y0 = std::min(selectionStart.y, selectionEnd.y) - 1e-10;
        double const y1 = std::max(selectionStart.y, selectionEnd.y) + 1e-10;
        for (int i = 0; i < this->Count(); ++i)
        {
            Point& p = At(i);
            // Decided anew at each move, so a point the band no longer covers is deselected again.
            p.selected = p.Enabled && p.X >= x0 && p.X <= x1 && p.Y >= y0 && p.Y <= y1;
        }
        Invalidate(editor);
        slot.position = e.pos;
        return 1;
    }
    // Nothing is being dragged, so just the position is noted and the move stays free for others.
    slot.position = e.pos;
    return 0;
}

template <class List>
int MPullPointGraph<List>::OnDoubleClick(MGraphEditor& editor, S::DragState& slot, MSystemEventParams const& e,
                                         int selectedCount)
{
    // Drops the drag that the first press began, so that the moves after a toggle don't shift the
    // point.
    slot.Reset();
    if (!IsInside(editor, e.pos))
        return 0;
    int const x = e.pos.x, y = e.pos.y;
    int hit, widthHit = -1, heightHit = -1;
    {
        MLockerT<0> held(Synchronizer(), true, 0);
        hit = PointAtPos(editor, x, y);
        if (hit < 0)
            widthHit = PointWidthAtPos(editor, e.contact, x, y, 1);
        if (hit < 0 && widthHit < 0)
            heightHit = PointHeightAtPos(editor, e.contact, x, y, 1);
    }
    if (hit >= 0)
    {
        {
            MLockerT<1> held(Synchronizer(), true, 1);
            // The point hit decides for the group: the selected points all take its new state
            // instead of being switched one by one.
            char const now = At(hit).Enabled ? 0 : 1;
            At(hit).Enabled = now;
            if (selectedCount > 1)
                for (int i = 0; i < this->Count(); ++i)
                    if (At(i).selected)
                        At(i).Enabled = now;
        }
        // The point hit gets OnEnable, while the other selected ones are reported through
        // OnChange, at once or as pending.
        RaiseItem(OnEnable, editor, hit);
        if (selectedCount > 1)
            for (int i = 0; i < this->Count(); ++i)
                if (i != hit && At(i).selected)
                    Notify(editor, slot, i);
        Invalidate(editor);
        return 1;
    }
    if (widthHit >= 0 || heightHit >= 0)
    {
        // A double click on a handle resets this one point, while the right click also resets the
        // selected ones.
        int const index = widthHit >= 0 ? widthHit : heightHit;
        {
            MLockerT<1> held(Synchronizer(), true, 1);
            if (widthHit >= 0)
                SetWidth(At(index), S::ResetWidth);
            else
                SetDepth(At(index), 0.0);
        }
        RaiseItem(OnChange, editor, index);
        Invalidate(editor);
        return 1;
    }
    if (this->Count() == 0)
        return 0;
    // A double click on an empty spot brings back the nearest disabled point and puts it there.
    double const vx = ValueX(x), vy = ValueY(y);
    int nearest = -1;
    double best = 1.7e308;
    for (int i = 0; i < this->Count(); ++i)
    {
        Point& p = At(i);
        if (p.Enabled)
            continue;
        // Squared distance in graph coordinates. It sorts the same as the distance itself, so no
        // root is needed, and on a tie the lower index stays.
        double const d = (p.X - vx) * (p.X - vx) + (p.Y - vy) * (p.Y - vy);
        if (d < best)
        {
            best = d;
            nearest = i;
        }
    }
    if (nearest < 0)
        return 0;
    {
        MLockerT<1> held(Synchronizer(), true, 1);
        Point& p = At(nearest);
        // The hook runs first, so the enabled state and position written after it hold whatever it
        // sets.
        ResetPoint(p);
        p.Enabled = 1;
        p.X = std::clamp(vx, this->points->minX, this->points->maxX);
        p.Y = std::clamp(vy, this->points->minY, this->points->maxY);
    }
    // Makes the revived point the dragged one, so that keeping the button down and moving carries
    // it along.
    slot.point = nearest;
    slot.position = e.pos;
    if (currentBandTarget != nullptr)
        *currentBandTarget = nearest;
    RaiseItem(OnEnable, editor, nearest);
    Invalidate(editor);
    return 1;
}
