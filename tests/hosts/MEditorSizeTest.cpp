// Sizes between a host's view and the editor window: nearest integers with
// halves to even, the report's 4-or-less rule, and the collapsed size.
#include "MEditorSize.h"

#include <gtest/gtest.h>

#include "core/MControl.h"

namespace MEditorSizeTest
{
// One row checks all three conversions on the same input, so a wrong entry in one column does not
// hide behind another row.
struct Case
{
    MVector2DT<int> size;
    double factor;
    MVector2DT<int> toHost;
    MVector2DT<int> toControl;
    // Follows from toHost rather than from size: {8, 3} at 2.0 gives {4, 2} for the host, and as
    // both sides are 4 or less the report is {0, 0}. Each side is judged alone, so {5, 4} at 1.0
    // becomes {5, 0}.
    MVector2DT<int> reported;
};
} // namespace MEditorSizeTest

TEST(EditorSize, ConvertsBothWaysToTheNearestHalvesToEven)
{
    using MEditorSizeTest::Case;
    // Expected values worked by hand: size / factor and size × factor,
    // halves to the even neighbour, a reported side of 4 or less 0.
    Case const cases[] = {
        {{1000, 600}, 2.0, {500, 300}, {2000, 1200}, {500, 300}},
        {{500, 300}, 2.0, {250, 150}, {1000, 600}, {250, 150}},
        {{1000, 600}, 1.0, {1000, 600}, {1000, 600}, {1000, 600}},
        {{1200, 800}, 2.0, {600, 400}, {2400, 1600}, {600, 400}},
        {{1200, 800}, 1.5, {800, 533}, {1800, 1200}, {800, 533}}, // 533.33 → 533
        {{1200, 800}, 1.0, {1200, 800}, {1200, 800}, {1200, 800}},
        {{8, 3}, 2.0, {4, 2}, {16, 6}, {0, 0}},
        {{3, 600}, 1.0, {3, 600}, {3, 600}, {0, 600}},
        {{5, 4}, 1.0, {5, 4}, {5, 4}, {5, 0}},
        {{5, 7}, 2.0, {2, 4}, {10, 14}, {0, 0}},   // 2.5 → 2, 3.5 → 4
        {{11, 13}, 2.0, {6, 6}, {22, 26}, {6, 6}}, // 5.5 → 6, 6.5 → 6
        {{3, 5}, 1.5, {2, 3}, {4, 8}, {0, 0}},     // 4.5 → 4, 7.5 → 8
        {{1, 0}, 2.0, {0, 0}, {2, 0}, {0, 0}},     // 0.5 → 0
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y << " at " << c.factor);
        EXPECT_EQ(MEditorSize::ToHost(c.size, c.factor), c.toHost);
        EXPECT_EQ(MEditorSize::ToControl(c.size, c.factor), c.toControl);
        EXPECT_EQ(MEditorSize::Reported(c.size, c.factor), c.reported);
    }
    // Negative halves go to the even neighbour too: -0.5 lies between -1 and 0 and gives 0, -1.5
    // lies between -2 and -1 and gives -2. Rounding halves away from zero would give -1 for the
    // first.
    EXPECT_EQ(MEditorSize::Nearest(-0.5), 0);
    EXPECT_EQ(MEditorSize::Nearest(-1.5), -2);
    EXPECT_EQ(MEditorSize::Nearest(2.4999), 2);
}

TEST(EditorSize, ACollapsedWindowKeepsTheWiderWidthAndItsCollapsedHeight)
{
    struct Case
    {
        MVector2DT<int> size;
        MVector2DT<int> collapsedSize;
        char collapsed;
        MVector2DT<int> expected;
    };
    // The width is the larger of the two, max(500, 600) = 600 in the second row, while the height
    // comes from collapsedSize alone. With the flag at 0 collapsedSize has no effect.
    Case const cases[] = {
        {{800, 500}, {600, 40}, 1, {800, 40}},
        {{500, 500}, {600, 40}, 1, {600, 40}},
        {{800, 500}, {600, 40}, 0, {800, 500}},
    };
    for (Case const& c : cases)
    {
        // A fresh control per row, so no size or flag carries over.
        MControl window;
        window.Size = c.size;
        window.CollapsedSize = c.collapsedSize;
        window.SetCollapsed(MTypeStorage<char, char>(c.collapsed));
        EXPECT_EQ(MEditorSize::OfWindow(window), c.expected);
    }
}
