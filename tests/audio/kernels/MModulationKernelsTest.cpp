/*
 * Runs the modulation kernels through their dispatch pointers, in which a constant or a stream of
 * values modifies a buffer in place, scaled by an amount. A table keyed by family name adapts the
 * named arguments of a golden case to each kernel's signature. The golden and empty-count tests
 * walk that table, while the worked values call the pointers directly with one element.
 */
#include "kernels/MModulationKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <cmath>

// The dispatch test also looks up these runners by family name, so a key must match its declared
// family exactly, and a family without an entry fails there.
const KernelRunners& ModulationKernelRunners()
{
    // Static because callers keep the reference, and the dispatch test stores pointers to the
    // single runners.
    static const KernelRunners runners = {
        {"MModulationOp_Add_Float",
         [](KernelCall& c)
         {
             MModulationOp_Add_FloatPtr(c.F("buffer"), c.N(), c.Float("m"), c.Float("a"));
         }},
        {"MModulationOp_Sub_Float",
         [](KernelCall& c)
         {
             MModulationOp_Sub_FloatPtr(c.F("buffer"), c.N(), c.Float("m"), c.Float("a"));
         }},
        {"MModulationOp_Max_Float",
         [](KernelCall& c)
         {
             MModulationOp_Max_FloatPtr(c.F("buffer"), c.N(), c.Float("m"), c.Float("a"));
         }},
        {"MModulationOp_Min_Float",
         [](KernelCall& c)
         {
             MModulationOp_Min_FloatPtr(c.F("buffer"), c.N(), c.Float("m"), c.Float("a"));
         }},
        {"MModulationOp_Var_Mul_Float",
         [](KernelCall& c)
         {
             // The Var families read m per element from a source stream instead of taking one
             // constant.
             MModulationOp_Var_Mul_FloatPtr(c.F("buffer"), c.F("source"), c.N(), c.Float("a"));
         }},
        {"MModulationOp_Var_Add_Float",
         [](KernelCall& c)
         {
             MModulationOp_Var_Add_FloatPtr(c.F("buffer"), c.F("source"), c.N(), c.Float("a"));
         }},
        {"MModulationOp_Var_Sub_Float",
         [](KernelCall& c)
         {
             MModulationOp_Var_Sub_FloatPtr(c.F("buffer"), c.F("source"), c.N(), c.Float("a"));
         }},
        {"MModulationOp_Var_Max_Float",
         [](KernelCall& c)
         {
             MModulationOp_Var_Max_FloatPtr(c.F("buffer"), c.F("source"), c.N(), c.Float("a"));
         }},
        {"MModulationOp_Var_Min_Float",
         [](KernelCall& c)
         {
             MModulationOp_Var_Min_FloatPtr(c.F("buffer"), c.F("source"), c.N(), c.Float("a"));
         }},
    };
    return runners;
}

TEST(ModulationKernels, MatchIndependentReference)
{
    RunGoldenCases(ModulationKernelRunners());
}

TEST(ModulationKernels, CountOfZeroOrLessTouchesNothing)
{
    // The runners pass the count on unchecked, so the kernels themselves must handle zero and
    // negative counts.
    RunWithCountsOfZeroOrLess(ModulationKernelRunners());
}

// A buffer element h = 1 (2 for Var_Mul) folded with each operation.
TEST(ModulationKernels, WorkedValues)
{
    struct Row
    {
        const char* what;
        // The lambdas capture nothing and so convert to a plain function pointer; each holds its
        // own h, so rows cannot affect one another.
        float (*run)();
        float expected;
    };
    const Row rows[] = {
        {"constant add",
         []
         {
             float h = 1.0f;
             MModulationOp_Add_FloatPtr(&h, 1, 2.0f, 0.25f);
             return h;
         },
         1.5f},
        {"constant max",
         []
         {
             float h = 1.0f;
             // The amount blends from h towards the maximum rather than scaling m: 1 + 0.5 *
             // (max(1, 3) - 1) = 2.
             MModulationOp_Max_FloatPtr(&h, 1, 3.0f, 0.5f);
             return h;
         },
         2.0f},
        {"constant min above",
         []
         {
             float h = 1.0f;
             MModulationOp_Min_FloatPtr(&h, 1, 3.0f, 0.7f);
             return h;
         },
         1.0f},
        {"constant max below",
         []
         {
             float h = 1.0f;
             // The maximum is h itself, so even an amount of 5 has no difference to scale.
             MModulationOp_Max_FloatPtr(&h, 1, -3.0f, 5.0f);
             return h;
         },
         1.0f},
        {"stream multiply",
         []
         {
             float h = 2.0f;
             const float m = 0.5f;
             // A blend towards the product: 2 + 0.5 * (2 * 0.5 - 2) = 1.5.
             MModulationOp_Var_Mul_FloatPtr(&h, &m, 1, 0.5f);
             return h;
         },
         1.5f},
        {"stream subtract",
         []
         {
             float h = 1.0f;
             const float m = 4.0f;
             MModulationOp_Var_Sub_FloatPtr(&h, &m, 1, 0.5f);
             return h;
         },
         -1.0f},
        {"stream subtract with amount -1 adds",
         []
         {
             float h = 1.0f;
             const float m = 4.0f;
             MModulationOp_Var_Sub_FloatPtr(&h, &m, 1, -1.0f);
             return h;
         },
         5.0f},
        {"stream max ignores a NaN source",
         []
         {
             float h = 1.0f;
             const float m = NAN;
             // The maximum must yield h when m is NaN; a NaN result would fail, since it compares
             // unequal to everything.
             MModulationOp_Var_Max_FloatPtr(&h, &m, 1, 0.5f);
             return h;
         },
         1.0f},
        {"stream multiply with amount -1",
         []
         {
             float h = 2.0f;
             const float m = 3.0f;
             // A negative amount extrapolates away from the product: 2 - (3 * 2 - 2) = -2.
             MModulationOp_Var_Mul_FloatPtr(&h, &m, 1, -1.0f);
             return h;
         },
         2.0f * 2.0f - 3.0f * 2.0f},
    };
    // The comparison is exact, with no tolerance for rounding, so new rows need results that come
    // out exactly in float.
    for (const Row& row : rows)
        EXPECT_EQ(row.run(), row.expected) << row.what;
}
