// The portable build of the modulation folding kernels.

#include "kernels/MModulationKernels.h"
#include "kernels/MKernelLoops.h"

using namespace MSimd;

// Folds a modulation source into a buffer in place: the kernels pass Map the buffer as both
// destination and first source, so h is the value about to be replaced.
void MModulationOp_Add_Float_Default(float* buffer, int n, float m, float a)
{
    const float product = m * a;
    Map(
        buffer, n, [=](auto h) { return h + product; }, buffer);
}

void MModulationOp_Sub_Float_Default(float* buffer, int n, float m, float a)
{
    // Formed once per block, since neither factor varies: m = 0.5 and a = 0.5 subtract 0.25
    // everywhere.
    const float product = m * a;
    Map(
        buffer, n, [=](auto h) { return h - product; }, buffer);
}

void MModulationOp_Max_Float_Default(float* buffer, int n, float m, float a)
{
    // The decltype conversion gives m the type of h, vector or float, so one lambda serves both
    // loops. With h = 0.2, m = 0.6, a = 0.5 the result is 0.4.
    Map(
        buffer, n, [=](auto h) { return (Max(decltype(h)(m), h) - h) * a + h; }, buffer);
}

void MModulationOp_Min_Float_Default(float* buffer, int n, float m, float a)
{
    Map(
        buffer, n, [=](auto h) { return (Min(decltype(h)(m), h) - h) * a + h; }, buffer);
}

void MModulationOp_Var_Mul_Float_Default(float* buffer, const float* source, int n, float a)
{
    Map(
        buffer, n, [=](auto h, auto m) { return (m * h - h) * a + h; }, buffer, source);
}

void MModulationOp_Var_Add_Float_Default(float* buffer, const float* source, int n, float a)
{
    // If source is buffer - 1, elements run in ascending order and each reads its already updated
    // neighbour, so a = 1 yields a running sum.
    Map(
        buffer, n, [=](auto h, auto m) { return m * a + h; }, buffer, source);
}

void MModulationOp_Var_Sub_Float_Default(float* buffer, const float* source, int n, float a)
{
    Map(
        buffer, n, [=](auto h, auto m) { return h - m * a; }, buffer, source);
}

void MModulationOp_Var_Max_Float_Default(float* buffer, const float* source, int n, float a)
{
    Map(
        buffer, n, [=](auto h, auto m) { return (Max(m, h) - h) * a + h; }, buffer, source);
}

void MModulationOp_Var_Min_Float_Default(float* buffer, const float* source, int n, float a)
{
    // Here m arrives in the type of h, so no conversion is needed.
    Map(
        buffer, n, [=](auto h, auto m) { return (Min(m, h) - h) * a + h; }, buffer, source);
}
