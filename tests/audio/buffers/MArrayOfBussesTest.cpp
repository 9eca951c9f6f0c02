#include "buffers/MArrayOfBusses.h"

#include <gtest/gtest.h>

// Entry [bus x stride + channel] points at its own run of samples; the
// channels between the channel count and the stride are null.
TEST(ArrayOfBusses, TableLaidOutByStride)
{
    MArrayOfBussesT<float, 8> busses;
    busses.SetBusCountIfLower(3, 2, 4, 10);
    float** table = busses.GetTable();
    for (int b = 0; b < 3; ++b)
        for (int ch = 0; ch < 4; ++ch)
        {
            if (ch >= 2)
            {
                EXPECT_EQ(nullptr, table[b * 4 + ch]);
                continue;
            }
            EXPECT_EQ(table[0] + (b * 2 + ch) * 10, table[b * 4 + ch]);
            for (int i = 0; i < 10; ++i)
                table[b * 4 + ch][i] = float(b * 100 + ch * 10 + i);
        }
    // No run overlaps another.
    for (int b = 0; b < 3; ++b)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(float(b * 100 + ch * 10 + i), busses.Get(b, ch)[i]);
}

// A smaller block keeps the allocation; a larger one grows it; a new
// stride alone lays the table out anew, so that it can be indexed with it.
TEST(ArrayOfBusses, KeepsLargerBlockAndFollowsStride)
{
    MArrayOfBussesT<float, 8> busses;
    busses.SetBusCountIfLower(2, 2, 2, 512);
    float* first = busses.Get(0, 0);
    busses.SetBusCountIfLower(2, 2, 2, 100);
    EXPECT_EQ(512, busses.GetCapacity());
    EXPECT_EQ(100, busses.GetSamples());
    EXPECT_EQ(first, busses.Get(0, 0));
    EXPECT_EQ(first + 300, busses.Get(1, 1));
    busses.SetBusCountIfLower(2, 2, 2, 2048);
    EXPECT_EQ(2048, busses.GetCapacity());

    busses.SetBusCountIfLower(2, 2, 3, 2048);
    float** table = busses.GetTable();
    EXPECT_EQ(nullptr, table[2]);
    EXPECT_EQ(busses.Get(0, 0) + 2 * 2048, table[3]);
    EXPECT_EQ(busses.Get(0, 0) + 3 * 2048, table[4]);
    EXPECT_EQ(nullptr, table[5]);
}
