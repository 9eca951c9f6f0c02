/*
 * Checks the envelope shape kernels in float and double, against golden cases and against values
 * worked out by hand. A static table maps each kernel's name to a lambda that unpacks a KernelCall
 * into that kernel's arguments, and the first two tests hand this table to shared runners, one for
 * the golden cases and one for empty counts. The remaining tests call the kernels directly on
 * items built in place. They pin down exact shape values and what a run does when its step is
 * tiny.
 */
#include "kernels/MEnvelopeKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Rebuilds the item from the case's flat list of doubles: entry 0 is the end and the entries from
// 1 on fill the parameter array. The copy is sized by the array and not by the list, so a case
// must supply at least one number more than the array holds.
MEnvelopeComputerItemData ItemOf(KernelCall& c)
{
    MEnvelopeComputerItemData item;
    const double* fields = c.D("item");
    item.end = fields[0];
    // A raw byte copy converts nothing, so it depends on the parameters being stored as doubles,
    // like the list.
    std::memcpy(item.parameters, fields + 1, sizeof item.parameters);
    return item;
}
} // namespace

// Has external linkage, unlike the helpers around it, so another source file can use the same
// table. The table is built on the first call and lives until the program ends, which keeps the
// returned reference valid.
const KernelRunners& EnvelopeKernelRunners()
{
    // Each key has to name the kernel its lambda calls. The compiler can't notice a mix-up, since
    // the by-index kernels of one precision share a signature across the shapes.
    static const KernelRunners runners = {
        {"MEnvelope_ItemLinear_GetIncreasing_Float",
         [](KernelCall& c)
         {
             // An increasing run gets a start and a step in place of a position list. Both are
             // read with Real in the float and the double entries alike; only the output buffer
             // follows the precision.
             MEnvelope_ItemLinear_GetIncreasing_FloatPtr(ItemOf(c), c.F("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemLinear_GetByIndices_Float",
         [](KernelCall& c)
         {
             // By-index kernels read one position per output from "x", which has the same
             // precision as the output buffer.
             MEnvelope_ItemLinear_GetByIndices_FloatPtr(ItemOf(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MEnvelope_ItemLinear_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemLinear_GetIncreasing_DoublePtr(ItemOf(c), c.D("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemLinear_GetByIndices_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemLinear_GetByIndices_DoublePtr(ItemOf(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MEnvelope_ItemStairs_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemStairs_GetIncreasing_FloatPtr(ItemOf(c), c.F("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemStairs_GetByIndices_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemStairs_GetByIndices_FloatPtr(ItemOf(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MEnvelope_ItemStairs_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemStairs_GetIncreasing_DoublePtr(ItemOf(c), c.D("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemStairs_GetByIndices_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemStairs_GetByIndices_DoublePtr(ItemOf(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MEnvelope_ItemPulses_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemPulses_GetIncreasing_FloatPtr(ItemOf(c), c.F("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemPulses_GetByIndices_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemPulses_GetByIndices_FloatPtr(ItemOf(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MEnvelope_ItemPulses_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemPulses_GetIncreasing_DoublePtr(ItemOf(c), c.D("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemPulses_GetByIndices_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemPulses_GetByIndices_DoublePtr(ItemOf(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MEnvelope_ItemSaw_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemSaw_GetIncreasing_FloatPtr(ItemOf(c), c.F("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemSaw_GetByIndices_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemSaw_GetByIndices_FloatPtr(ItemOf(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MEnvelope_ItemSaw_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemSaw_GetIncreasing_DoublePtr(ItemOf(c), c.D("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemSaw_GetByIndices_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemSaw_GetByIndices_DoublePtr(ItemOf(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MEnvelope_ItemTriangles_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemTriangles_GetIncreasing_FloatPtr(ItemOf(c), c.F("d"), c.Real("start"), c.Real("step"),
                                                            c.N());
         }},
        {"MEnvelope_ItemTriangles_GetByIndices_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemTriangles_GetByIndices_FloatPtr(ItemOf(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MEnvelope_ItemTriangles_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemTriangles_GetIncreasing_DoublePtr(ItemOf(c), c.D("d"), c.Real("start"), c.Real("step"),
                                                             c.N());
         }},
        {"MEnvelope_ItemTriangles_GetByIndices_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemTriangles_GetByIndices_DoublePtr(ItemOf(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MEnvelope_ItemSines_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemSines_GetIncreasing_FloatPtr(ItemOf(c), c.F("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemSines_GetByIndices_Float",
         [](KernelCall& c)
         {
             MEnvelope_ItemSines_GetByIndices_FloatPtr(ItemOf(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MEnvelope_ItemSines_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemSines_GetIncreasing_DoublePtr(ItemOf(c), c.D("d"), c.Real("start"), c.Real("step"), c.N());
         }},
        {"MEnvelope_ItemSines_GetByIndices_Double",
         [](KernelCall& c)
         {
             MEnvelope_ItemSines_GetByIndices_DoublePtr(ItemOf(c), c.D("d"), c.D("x"), c.N());
         }},
    };
    return runners;
}

// A kernel added to the table reaches this test and the next one without further code here.
TEST(EnvelopeKernels, MatchIndependentReference)
{
    RunGoldenCases(EnvelopeKernelRunners());
}

TEST(EnvelopeKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(EnvelopeKernelRunners());
}

namespace
{
// Builds an item whose end is 1.0. The argument names run two ahead of the array index: f2 lands
// in parameters[0] and f6 in parameters[4].
MEnvelopeComputerItemData Parameters(double f2, double f3, double f4, double f5, double f6)
{
    return {1.0, {f2, f3, f4, f5, f6}};
}

using ByIndicesFloat = MKernelPointer<void(const MEnvelopeComputerItemData&, float*, const float*, int)>;
using ByIndicesDouble = MKernelPointer<void(const MEnvelopeComputerItemData&, double*, const double*, int)>;
} // namespace

// The shapes' worked values, in both precisions.
TEST(EnvelopeKernels, WorkedValues)
{
    const double pi = 3.14159265358979323846;
    struct Row
    {
        const char* what;
        // Holds the address of the kernel pointer object, not of a function, so a call
        // dereferences the row first and then goes through whatever build the pointer has bound.
        const ByIndicesFloat* single;
        const ByIndicesDouble* wide;
        MEnvelopeComputerItemData item;
        std::vector<double> x, expected;
        // A tolerance of 0 demands exact equality in both precisions.
        double tolerance;
    };
    // The expected numbers can be recomputed from the parameters. Stairs fit 1 + 0.5 * trunc(4x):
    // 0.26 gives 1.5 and 0.99 gives 2.5, while -0.2 stays at 1 where a floor would give 0.5.
    // Pulses mirror around 0, so -0.3 is low like 0.3 and -0.6 high like 0.6. Sines fit -cos(pi
    // x), which needs the one nonzero tolerance, and linear is 0.5 - 2x. The stairs positions lie
    // off the jumps, except for values such as 0.5 that are exact in binary, so rounding to float
    // can't move a sample to another step.
    const Row rows[] = {
        {"stairs",
         &MEnvelope_ItemStairs_GetByIndices_FloatPtr,
         &MEnvelope_ItemStairs_GetByIndices_DoublePtr,
         Parameters(0, 1, 0.25, 4, 0.5),
         {0, 0.2, 0.26, 0.5, 0.99, -0.2},
         {1, 1, 1.5, 2, 2.5, 1},
         0},
        {"pulses",
         &MEnvelope_ItemPulses_GetByIndices_FloatPtr,
         &MEnvelope_ItemPulses_GetByIndices_DoublePtr,
         Parameters(0, -1, 1, 0.5, 2),
         {0.1, 0.6, 1.2, -0.3, -0.6},
         {-1, 1, -1, -1, 1},
         0},
        {"saw",
         &MEnvelope_ItemSaw_GetByIndices_FloatPtr,
         &MEnvelope_ItemSaw_GetByIndices_DoublePtr,
         Parameters(1, 0, 2, 1, 0),
         {1.25, 2.75, 0.5},
         {0.5, 1.5, 1},
         0},
        {"triangles",
         &MEnvelope_ItemTriangles_GetByIndices_FloatPtr,
         &MEnvelope_ItemTriangles_GetByIndices_DoublePtr,
         Parameters(0, 0, 1, 0, 1),
         {0, 0.25, 0.5, 0.75},
         {0, 0.5, 1, 0.5},
         0},
        {"sines",
         &MEnvelope_ItemSines_GetByIndices_FloatPtr,
         &MEnvelope_ItemSines_GetByIndices_DoublePtr,
         Parameters(0, 0, 1, 0, pi),
         {0, 0.5, 1},
         {-1, 0, 1},
         1e-7},
        {"linear",
         &MEnvelope_ItemLinear_GetByIndices_FloatPtr,
         &MEnvelope_ItemLinear_GetByIndices_DoublePtr,
         Parameters(0.5, -2, 0, 0, 0),
         {0, 0.25, 1},
         {0.5, 0, -1.5},
         0},
    };
    for (const Row& row : rows)
    {
        const int n = static_cast<int>(row.x.size());
        // The positions are written once as doubles and narrowed here for the float kernel, so
        // both precisions are held to the same expected list.
        std::vector<float> xf(row.x.begin(), row.x.end()), df(row.x.size());
        std::vector<double> dd(row.x.size());
        (*row.single)(row.item, df.data(), xf.data(), n);
        (*row.wide)(row.item, dd.data(), row.x.data(), n);
        for (int k = 0; k < n; ++k)
        {
            EXPECT_NEAR(df[k], row.expected[k], row.tolerance) << row.what << " float at " << row.x[k];
            EXPECT_NEAR(dd[k], row.expected[k], row.tolerance) << row.what << " double at " << row.x[k];
        }
    }
}

// Stairs, Sines and Exponential evaluate a run at its start when the step is
// below 1e-10; the families with inline positions still advance.
TEST(EnvelopeKernels, TinyStepsHoldOnlyTheInPlaceFamilies)
{
    // The factor 1e12 makes steps of 1e-12 visible: a run that advanced would climb by about one
    // stair per sample, so six zeros prove that it was held at its start.
    const MEnvelopeComputerItemData stairs = Parameters(0, 0, 1, 1e12, 1);
    const MEnvelopeComputerItemData saw = Parameters(0, 0, 1, 1e11, 0);
    std::vector<double> d(6);
    MEnvelope_ItemStairs_GetIncreasing_DoublePtr(stairs, d.data(), 0.0, 1e-12, 6);
    for (double v : d)
        EXPECT_EQ(v, 0.0);
    std::vector<float> held(6);
    // A negative step of the same tiny size has to hold as well.
    MEnvelope_ItemStairs_GetIncreasing_FloatPtr(stairs, held.data(), 0.0, -1e-12, 6);
    for (float v : held)
        EXPECT_EQ(v, 0.0f);
    // Overwrites the zeros left in d by the stairs run, so a nonzero d[5] can only come from this
    // call.
    MEnvelope_ItemSaw_GetIncreasing_DoublePtr(saw, d.data(), 0.0, 1e-12, 6);
    EXPECT_NEAR(d[5], 0.5, 1e-6); // frac(5e-12 * 1e11)
    std::vector<float> f(5);
    // With a slope of 1e12 and a step of 1e-12 the fifth sample is 4 steps on: 4e-12 * 1e12 = 4. A
    // held run would leave 0 there.
    const MEnvelopeComputerItemData linear = Parameters(0, 1e12, 0, 0, 0);
    MEnvelope_ItemLinear_GetIncreasing_FloatPtr(linear, f.data(), 0.0, 1e-12, 5);
    EXPECT_EQ(f[4], 4.0f);
}
