/*
 * Runs the double-precision array kernels against golden cases and against a few values worked by
 * hand. Each lambda in the table fetches buffers and scalars by name from the KernelCall and calls
 * a kernel through its pointer, leaving the checks to the harness. Two tests pass this same table
 * to the harness, for the cases' own counts and for counts of zero or less; the last test calls
 * the pointers directly.
 */
#include "kernels/MArrayDoubleKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <vector>

const KernelRunners& ArrayDoubleKernelRunners()
{
    static const KernelRunners runners = {
        {"MArray_NegI_Double",
         [](KernelCall& c)
         {
             MArray_NegI_DoublePtr(c.D("v"), c.N());
         }},
        {"MArray_CopyIncreasing_Double",
         [](KernelCall& c)
         {
             MArray_CopyIncreasing_DoublePtr(c.D("d"), c.N(), c.Real("start"), c.Real("step"));
         }},
        {"MArray_Limit_Double",
         [](KernelCall& c)
         {
             MArray_Limit_DoublePtr(c.D("d"), c.D("s"), c.N(), c.Real("low"), c.Real("high"));
         }},
        {"MArray_AddThenMultiply_Double",
         [](KernelCall& c)
         {
             // The scalars follow the order of the operation: add, factor here, but factor, add in
             // the next entry. Both are double, so a swap would still compile.
             MArray_AddThenMultiply_DoublePtr(c.D("d"), c.D("s"), c.N(), c.Real("add"), c.Real("factor"));
         }},
        {"MArray_MultiplyThenAdd_Double",
         [](KernelCall& c)
         {
             MArray_MultiplyThenAdd_DoublePtr(c.D("d"), c.D("s"), c.N(), c.Real("factor"), c.Real("add"));
         }},
        {"MArray_Normalize_Double",
         [](KernelCall& c)
         {
             MArray_Normalize_DoublePtr(c.D("d"), c.D("s"), c.N());
         }},
        {"MArray_Perpendicular_Double",
         [](KernelCall& c)
         {
             MArray_Perpendicular_DoublePtr(c.D("d"), c.D("s"), c.N());
         }},
        {"MArray_Sqr3_Double",
         [](KernelCall& c)
         {
             MArray_Sqr3_DoublePtr(c.D("d"), c.D("s"), c.N());
         }},
        {"MArray_Sqr4_Double",
         [](KernelCall& c)
         {
             MArray_Sqr4_DoublePtr(c.D("d"), c.D("s"), c.N());
         }},
        {"MArray_Sin_Double",
         [](KernelCall& c)
         {
             MArray_Sin_DoublePtr(c.D("d"), c.D("s"), c.N());
         }},
    };
    return runners;
}

TEST(ArrayDoubleKernels, MatchIndependentReference)
{
    RunGoldenCases(ArrayDoubleKernelRunners());
}

TEST(ArrayDoubleKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(ArrayDoubleKernelRunners());
}

TEST(ArrayDoubleKernels, WorkedValues)
{
    std::vector<double> d(3);
    MArray_CopyIncreasing_DoublePtr(d.data(), 3, 0.0, 0.1);
    EXPECT_EQ(d, (std::vector<double>{0.0, 0.1, 0.2}));

    const double minusTwo = -2.0;
    double cube = 0.0, fourth = 0.0;
    MArray_Sqr3_DoublePtr(&cube, &minusTwo, 1);
    MArray_Sqr4_DoublePtr(&fourth, &minusTwo, 1);
    EXPECT_EQ(cube, -8.0);
    EXPECT_EQ(fourth, 16.0);

    // Unit length; a zero vector stays zero; a vector shorter than 1e-5 is
    // scaled by 1e5 instead.
    std::vector<double> v = {3.0, 4.0, 0.0, 0.0, 1e-6, 0.0};
    // The count is in x, y pairs, so 3 covers all six doubles. Source and destination are the same
    // array: (3, 4) has length 5 and becomes (0.6, 0.8).
    MArray_Normalize_DoublePtr(v.data(), v.data(), 3);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], 0.8);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_DOUBLE_EQ(v[4], 0.1);
    EXPECT_EQ(v[5], 0.0);

    std::vector<double> turn = {1.0, 0.0, 0.0, 1.0};
    MArray_Perpendicular_DoublePtr(turn.data(), turn.data(), 2);
    // Each pair (x, y) becomes (-y, x), in place, so both must be read before either is written.
    // Vector equality treats -0.0 and 0.0 as equal, so the zeros' signs are not checked.
    EXPECT_EQ(turn, (std::vector<double>{-0.0, 1.0, -1.0, 0.0}));
}
