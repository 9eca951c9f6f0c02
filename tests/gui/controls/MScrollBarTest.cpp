// The scroll bar on the control test rig: the clamping of its setters, the
// locator's place by the closed form (worked numbers), the mouse through
// the style's default handling (injected presses, drags), the wheel and the
// keys, the change event after every user change, and its saved state.
#include "controls/MScrollBar.h"

#include "controls/MContentReference.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MScrollBarTest
{
using E = MSystemEventParams;
using V = MVector2DT<int>;
using MContentReference::Place;

class Changes : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams& params)
    {
        positions.push_back(static_cast<MScrollBar*>(params.Control)->ScrollPosition);
    }
    std::vector<int> positions;
};

// A bar on the rig: horizontal 220 x 12 at (0, 0) or vertical 12 x 220,
// range 0..99, page 10, the test style's arrow buttons 10 pixels long.
struct Bar
{
    explicit Bar(MOrientation::Enum orientation = MOrientation::Horizontal, int position = 0)
        : rig({240, 240}),
          bar(Place(*new MScrollBar(*rig.Window, MStringT<60>("S"), orientation, 0, 99, position, 10, 1),
                    orientation == MOrientation::Horizontal ? MRectT<int>(0, 0, 219, 11) : MRectT<int>(0, 0, 11, 219)))
    {
        rig.gui.style.ScrollBarArrow = 10;
        bar.OnChange.Add(&changes, &Changes::OnNotify);
        rig.Initialize();
    }
    int Key(int key)
    {
        E event;
        event.type = E::KeyDown;
        event.key = key;
        return bar.Event(event);
    }
    int Wheel(int wheel)
    {
        E event;
        event.type = E::Wheel;
        event.wheel = wheel;
        return bar.Event(event);
    }
    MControlTestRig rig;
    MScrollBar& bar;
    Changes changes;
};

// Pointer coordinate along a horizontal bar at (0, 0).
V At(int x)
{
    return {x, 5};
}

TEST(ScrollBar, SettersClampThePageAndThePositionAndEnableByTheRange)
{
    Bar b;
    MScrollBar& bar = b.bar;
    bar.SetPosition(95, 1);
    EXPECT_EQ(90, bar.ScrollPosition);
    bar.SetPosition(-5, 1);
    EXPECT_EQ(0, bar.ScrollPosition);
    EXPECT_EQ(b.changes.positions, (std::vector<int>{90, 0}));
    bar.SetPosition(0, 1);
    EXPECT_EQ(b.changes.positions.size(), 2u) << "an unchanged position notifies nothing";
    bar.SetPosition(30, 0);
    EXPECT_EQ(b.changes.positions.size(), 2u);

    struct Row
    {
        int minimum, maximum, position, page;
        int wantPage, wantPosition;
        bool enabled;
    } const rows[] = {
        {0, 5, 3, 10, 6, 0, false}, // the page cut to the range
        {0, 99, 50, 10, 10, 50, true},
        {0, 99, 95, 10, 10, 90, true},
        {0, 99, 5, 0, 1, 5, true}, // a page below 1 becomes 1
        {0, 99, 5, -7, 1, 5, true},
        {10, 5, 7, 3, 1, 10, false}, // inverted range: position at the minimum
        {0, 9, 0, 10, 10, 0, false}, // the page covers the range exactly
        {INT32_MIN, INT32_MAX, INT32_MAX, 1 << 30, 1 << 30, INT32_MAX - (1 << 30) + 1, true},
    };
    for (Row const& r : rows)
    {
        std::size_t const before = b.changes.positions.size();
        bar.SetAll(r.minimum, r.maximum, r.position, r.page, 1);
        EXPECT_EQ(r.wantPage, bar.PageSize) << r.minimum << ".." << r.maximum;
        EXPECT_EQ(r.wantPosition, bar.ScrollPosition) << r.minimum << ".." << r.maximum;
        EXPECT_EQ(r.enabled, bar.Has(MControl::ControlFlag::Enabled)) << r.minimum << ".." << r.maximum;
        EXPECT_EQ(before + 1, b.changes.positions.size()) << "SetAll with notify always runs the change event";
    }
    bar.SetAll(0, 99, 0, 10, 0);
    EXPECT_EQ(b.changes.positions.size(), 10u) << "and without notify nothing";
}

// Closed form: s, e = (position - min) / n, (position - min + page) / n on
// a track of length - 2 b - 1 pixels, grown to the minimal length and kept
// inside, rounded half to even after adding b.
TEST(ScrollBar, LocatorFollowsTheClosedForm)
{
    Bar b;
    MScrollBar& bar = b.bar;
    bar.SetPosition(45, 0);
    bar.CalculateLocatorPosition(10, 0);
    EXPECT_EQ(100, bar.LocatorStart); // 10 + round(89.55)
    EXPECT_EQ(119, bar.LocatorEnd);   // 10 + round(109.45)

    struct Row
    {
        int minimum, maximum, position, page, length, button, minimal;
        int start, end;
    } const rows[] = {
        // A 2-pixel locator (page 1 of 199 on a 199-pixel track) grown to
        // 20: 9 pixels on each side, pushed right at the track's start and
        // left at its end.
        {0, 198, 0, 1, 220, 10, 20, 10, 29},
        {0, 198, 99, 1, 220, 10, 20, 100, 119},
        {0, 198, 198, 1, 220, 10, 20, 190, 209},
        // Inverted range: the whole track.
        {10, 5, 0, 1, 220, 10, 0, 10, 209},
        // Ties round to even: 5 + 24.5 -> 30.
        {0, 99, 0, 50, 60, 5, 0, 5, 30},
        // The zoomer's range: 10 + 99.5 -> 110 (even), 10 + 149.25 -> 159.
        {0, (1 << 30) - 1, 1 << 29, 1 << 28, 220, 10, 0, 110, 159},
    };
    for (Row const& r : rows)
    {
        bar.Size.x = r.length;
        bar.Minimum = r.minimum;
        bar.Maximum = r.maximum;
        bar.ScrollPosition = r.position;
        bar.PageSize = r.page;
        bar.CalculateLocatorPosition(r.button, r.minimal);
        // The independent closed form in double, rounded half to even.
        double s = 0.0, e = 1.0;
        if (r.maximum >= r.minimum)
        {
            double const n = double(r.maximum) - r.minimum + 1.0;
            s = std::clamp((double(r.position) - r.minimum) / n, 0.0, 1.0);
            e = std::clamp((double(r.position) - r.minimum + r.page) / n, 0.0, 1.0);
        }
        double const track = r.length - 2.0 * r.button - 1.0;
        s *= track;
        e *= track;
        if (e - s + 1 < r.minimal)
        {
            double const d = (r.minimal - (e - s + 1)) / 2;
            s -= d, e += d;
            if (s < 0)
                e -= s, s = 0;
            if (e > track)
                s = std::max(0.0, s - (e - track)), e = track;
        }
        EXPECT_EQ(int(std::nearbyint(r.button + s)), bar.LocatorStart) << r.position << " " << r.length;
        EXPECT_EQ(int(std::nearbyint(r.button + e)), bar.LocatorEnd) << r.position << " " << r.length;
        EXPECT_EQ(r.start, bar.LocatorStart) << r.position << " " << r.length;
        EXPECT_EQ(r.end, bar.LocatorEnd) << r.position << " " << r.length;
    }
}

// Presses through the rig's dispatcher and the style's default handling:
// the arrow buttons by one increase, the track by one page on either side
// of the locator, nothing while held, the change event after each change.
TEST(ScrollBar, PressesOnArrowsAndTrackStepAndNotify)
{
    Bar b(MOrientation::Horizontal, 45);
    MScrollBar& bar = b.bar;
    bar.CalculateLocatorPosition(10, 0); // 100 .. 119
    struct Row
    {
        int x, want;
    } const rows[] = {
        {3, 44}, {0, 43}, {215, 44}, {219, 45}, {50, 35}, {180, 45},
    };
    for (Row const& r : rows)
    {
        bar.CalculateLocatorPosition(10, 0);
        b.rig.Inject(E::LeftPress, At(r.x), E::FlagLeftButton);
        b.rig.Advance(1000);
        b.rig.Inject(E::LeftRelease, At(r.x));
        EXPECT_EQ(r.want, bar.ScrollPosition) << r.x;
    }
    EXPECT_EQ(b.changes.positions, (std::vector<int>{44, 43, 44, 45, 35, 45}));
    EXPECT_EQ(0, bar.LocatorPressed);
}

// A drag by the locator's middle keeps the grab point under the pointer:
// position = min + trunc((c - b - offset) (range) / (L - 2 b)); the
// release ends the drag; on a bar no longer than its buttons the drag is
// ignored.
TEST(ScrollBar, LocatorDragKeepsTheGrabPoint)
{
    Bar b(MOrientation::Horizontal, 45);
    MScrollBar& bar = b.bar;
    bar.CalculateLocatorPosition(10, 0); // 100 .. 119
    b.rig.Inject(E::LeftPress, At(110), E::FlagLeftButton);
    EXPECT_EQ(1, bar.LocatorPressed);
    EXPECT_EQ(10, bar.DragOffset);
    for (int x : {130, 60, 300, -40, 111})
    {
        b.rig.Inject(E::MouseMove, At(x), E::FlagLeftButton);
        int const c = std::clamp(x, 0, 219);
        int const want = std::clamp((c - 10 - 10) * 100 / 200, 0, 90);
        EXPECT_EQ(want, bar.ScrollPosition) << x;
    }
    b.rig.Inject(E::LeftRelease, At(111));
    EXPECT_EQ(0, bar.LocatorPressed);
    EXPECT_EQ(-1, bar.DragOffset);
    b.rig.Inject(E::MouseMove, At(150));
    EXPECT_EQ(45, bar.ScrollPosition) << "no drag after the release";

    // Bar length 20 with 10-pixel buttons: no track to divide by.
    bar.Size.x = 20;
    bar.LocatorPressed = 1;
    bar.DragOffset = 0;
    E move;
    move.type = E::MouseMove;
    move.pos = At(15);
    EXPECT_EQ(1, bar.DefaultProcessScrollBarMouseEvent(10, move));
    EXPECT_EQ(45, bar.ScrollPosition);

    // The zoomer's range 2^30: the product of pixels and range needs 64 bits.
    bar.Size.x = 220;
    bar.SetAll(0, (1 << 30) - 1, 0, 1 << 20, 0);
    bar.DragOffset = 0;
    move.pos = At(110);
    bar.DefaultProcessScrollBarMouseEvent(10, move);
    EXPECT_EQ((long long)(110 - 10) * (1 << 30) / 200, bar.ScrollPosition);
}

TEST(ScrollBar, WheelMovesByNotchesRoundedToEven)
{
    struct Row
    {
        MOrientation::Enum orientation;
        int wheel, increase, want;
    } const rows[] = {
        {MOrientation::Vertical, 120, 1, 44},                                           // towards the minimum
        {MOrientation::Horizontal, 120, 1, 46},                                         // towards the maximum
        {MOrientation::Vertical, 60, 1, 44},                                            // under a notch counts as one
        {MOrientation::Horizontal, -60, 1, 44}, {MOrientation::Horizontal, 300, 1, 47}, // 2.5 rounds to 2
        {MOrientation::Vertical, 300, 1, 43},   {MOrientation::Horizontal, 180, 1, 47}, // 1.5 rounds to 2
        {MOrientation::Horizontal, 120, 3, 48}, {MOrientation::Horizontal, 12000, 1, 90},
        {MOrientation::Vertical, 0, 1, 45},
    };
    for (Row const& r : rows)
    {
        Bar b(r.orientation, 45);
        b.bar.Increase = r.increase;
        EXPECT_EQ(1, b.Wheel(r.wheel));
        EXPECT_EQ(r.want, b.bar.ScrollPosition) << r.wheel;
        EXPECT_EQ(b.changes.positions.size(), r.want == 45 ? 0u : 1u);
    }
}

// Left and Up go towards the minimum, Right and Down towards the maximum on
// both orientations; releases of those keys are swallowed.
TEST(ScrollBar, KeysMoveAndTheirReleasesAreSwallowed)
{
    struct Row
    {
        int key, want;
    } const rows[] = {
        {E::KeyHome, 0},       {E::KeyEnd, 90},     {E::KeyPageUp, 35},     {E::KeyPageDown, 55},
        {E::KeyArrowLeft, 44}, {E::KeyArrowUp, 44}, {E::KeyArrowRight, 46}, {E::KeyArrowDown, 46},
    };
    for (auto orientation : {MOrientation::Horizontal, MOrientation::Vertical})
        for (Row const& r : rows)
        {
            Bar b(orientation, 45);
            EXPECT_EQ(1, b.Key(r.key));
            EXPECT_EQ(r.want, b.bar.ScrollPosition) << r.key;
            EXPECT_EQ(b.changes.positions, std::vector<int>{r.want});
            E up;
            up.type = E::KeyUp;
            up.key = r.key;
            EXPECT_EQ(1, b.bar.Event(up));
        }
}

TEST(ScrollBar, StateRoundTripsAndIsClampedOnLoad)
{
    Bar b(MOrientation::Horizontal, 45);
    MXmlItem saved(MStringT<60>("state"));
    b.bar.SaveState(saved);
    std::vector<std::string> names;
    for (MAttribute* a = saved.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        names.push_back(MTestText::Str(a->GetName().GetString()));
    std::vector<std::string> const tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"mmin", "mmax", "pos", "pagesize"}));

    struct Row
    {
        int minimum, maximum, position, page;
        int wantPosition, wantPage;
        bool enabled;
    } const rows[] = {
        {0, 50, 20, 5, 20, 5, true},
        {0, 50, 20, 0, 20, 1, true}, // a stored page below 1
        {10, 5, 7, 3, 10, 1, false}, // an inverted range
        {0, 50, 60, 10, 41, 10, true},
    };
    for (Row const& r : rows)
    {
        MXmlItem state(MStringT<60>("state"));
        state.SetAttribute(MStringAndHashT<24>(MStringT<24>("mmin")), MVariant(r.minimum));
        state.SetAttribute(MStringAndHashT<24>(MStringT<24>("mmax")), MVariant(r.maximum));
        state.SetAttribute(MStringAndHashT<24>(MStringT<24>("pos")), MVariant(r.position));
        state.SetAttribute(MStringAndHashT<24>(MStringT<24>("pagesize")), MVariant(r.page));
        std::size_t const before = b.changes.positions.size();
        b.bar.LoadState(state);
        EXPECT_EQ(r.wantPosition, b.bar.ScrollPosition);
        EXPECT_EQ(r.wantPage, b.bar.PageSize);
        EXPECT_EQ(r.enabled, b.bar.Has(MControl::ControlFlag::Enabled));
        EXPECT_EQ(before, b.changes.positions.size()) << "loading notifies nothing";
    }
}

TEST(ScrollBar, DefinitionChoosesOrientationAndRange)
{
    Bar b;
    MXmlItem item(MStringT<60>("scrollbar"));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("vertical")), MVariant(0));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("mmax")), MVariant(500));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("position")), MVariant(700));
    b.bar.LoadDefinition(item);
    EXPECT_EQ(MControlType::HScrollBar, b.bar.ControlType);
    EXPECT_EQ(V(100, 0), b.bar.LayoutRatio);
    EXPECT_EQ(500, b.bar.Maximum);
    EXPECT_EQ(700, b.bar.ScrollPosition) << "stored as it stands";
    MXmlItem vertical(MStringT<60>("scrollbar"));
    b.bar.LoadDefinition(vertical);
    EXPECT_EQ(MControlType::VScrollBar, b.bar.ControlType);
    EXPECT_EQ(V(0, 100), b.bar.LayoutRatio);
}

TEST(ScrollBar, CursorNamesArrowsLocatorAndTrack)
{
    Bar b(MOrientation::Horizontal, 45);
    b.bar.CalculateLocatorPosition(10, 0);
    struct Row
    {
        int x, id;
    } const rows[] = {{0, MStdCursor::Link},   {9, MStdCursor::Link},   {10, MStdCursor::Arrow},
                      {100, MStdCursor::Move}, {119, MStdCursor::Move}, {150, MStdCursor::Arrow},
                      {211, MStdCursor::Link}};
    for (Row const& r : rows)
        EXPECT_EQ(r.id, b.bar.DefaultCursorId(10, r.x)) << r.x;
    b.bar.LocatorPressed = 1;
    EXPECT_EQ(MStdCursor::Move, b.bar.DefaultCursorId(10, 0));
}
} // namespace MScrollBarTest
