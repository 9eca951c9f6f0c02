/*
 * Resizes a table of rows and then a flat list, checking which entries survive, that added ones
 * are null or zero, and that a negative count ends as zero. Each table step starts from the shape
 * the previous one left.
 */
#include "containers/MStaticListC2.h"

#include <gtest/gtest.h>

#include "containers/MPtr.h"

TEST(StaticListC2, SetCountReshapesRowsAndColumnsWithNullEntries)
{
    MStaticListC2<MPtr<float, false>, 6, 2> table;
    float a = 1.0f, b = 2.0f;
    struct Step
    {
        int rows;
        int columns;
    } const steps[] = {{3, 2}, {8, 4}, {2, 1}, {0, 5}, {-1, -1}};
    table.SetCount(1, 2);
    table[0][0] = &a;
    table[0][1] = &b;
    for (Step const& s : steps)
    {
        // The step to 8 by 4 goes beyond the template arguments 6 and 2.
        table.SetCount(s.rows, s.columns);
        int const rows = s.rows < 0 ? 0 : s.rows;
        int const columns = s.columns < 0 ? 0 : s.columns;
        ASSERT_EQ(table.GetCount(), rows);
        for (int r = 0; r < rows; ++r)
        {
            ASSERT_EQ(table[r].GetCount(), columns) << r;
            for (int c = 0; c < columns; ++c)
            {
                // Step {2, 1} drops b, and the steps after it have no rows to compare.
                float* const expected = (r == 0 && c == 0) ? &a : ((r == 0 && c == 1) ? &b : nullptr);
                EXPECT_EQ(table[r][c].Get(), expected) << r << "," << c;
            }
        }
    }
}

TEST(StaticListC2, SetCountZeroIfChangedWithTheCurrentCountChangesNothing)
{
    MStaticList<int volatile, 0> list;
    list.SetCountZeroIfChanged(3);
    list[0] = 7;
    list[2] = 9;
    list.SetCountZeroIfChanged(3);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[2], 9);
    list.SetCountZeroIfChanged(5);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[4], 0);
    list.SetCountZeroIfChanged(-2);
    EXPECT_EQ(list.GetCount(), 0);
}
