// The wide builds of the families of MModulationKernels.h, one source for
// both (MWideBuild.h). Plain loops 8 lanes wide; every blend is one fused
// step, h + (target - h) * a with the difference rounded first (for Var_Mul
// h - a * (h - m * h), both steps fused), so the results may differ from the
// portable build's in the last bits. Max and Min keep h when either operand
// is NaN, as the portable build does.

#include "kernels/MModulationKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideLoops.h"

DRIFT_WIDE_GROUP(MModulationKernels)

using namespace DRIFT_WIDE_NAMESPACE;

void DRIFT_WIDE_NAME(MModulationOp_Add_Float)(float* buffer, int n, float m, float a)
{
    const float product = m * a;
    MWideMap(
        buffer, n,
        [=](auto h)
        {
            using V = decltype(h);
            return h + V(product);
        },
        buffer);
}

void DRIFT_WIDE_NAME(MModulationOp_Sub_Float)(float* buffer, int n, float m, float a)
{
    const float product = m * a;
    MWideMap(
        buffer, n,
        [=](auto h)
        {
            using V = decltype(h);
            return h - V(product);
        },
        buffer);
}

void DRIFT_WIDE_NAME(MModulationOp_Max_Float)(float* buffer, int n, float m, float a)
{
    MWideMap(
        buffer, n,
        [=](auto h)
        {
            using V = decltype(h);
            return MulAdd(Max(V(m), h) - h, V(a), h);
        },
        buffer);
}

void DRIFT_WIDE_NAME(MModulationOp_Min_Float)(float* buffer, int n, float m, float a)
{
    MWideMap(
        buffer, n,
        [=](auto h)
        {
            using V = decltype(h);
            return MulAdd(Min(V(m), h) - h, V(a), h);
        },
        buffer);
}

void DRIFT_WIDE_NAME(MModulationOp_Var_Mul_Float)(float* buffer, const float* source, int n, float a)
{
    MWideMap(
        buffer, n,
        [=](auto h, auto m)
        {
            using V = decltype(h);
            return NegMulAdd(V(a), NegMulAdd(m, h, h), h);
        },
        buffer, source);
}

void DRIFT_WIDE_NAME(MModulationOp_Var_Add_Float)(float* buffer, const float* source, int n, float a)
{
    MWideMap(
        buffer, n,
        [=](auto h, auto m)
        {
            using V = decltype(h);
            return MulAdd(m, V(a), h);
        },
        buffer, source);
}

void DRIFT_WIDE_NAME(MModulationOp_Var_Sub_Float)(float* buffer, const float* source, int n, float a)
{
    MWideMap(
        buffer, n,
        [=](auto h, auto m)
        {
            using V = decltype(h);
            return NegMulAdd(m, V(a), h);
        },
        buffer, source);
}

void DRIFT_WIDE_NAME(MModulationOp_Var_Max_Float)(float* buffer, const float* source, int n, float a)
{
    MWideMap(
        buffer, n,
        [=](auto h, auto m)
        {
            using V = decltype(h);
            return MulAdd(Max(m, h) - h, V(a), h);
        },
        buffer, source);
}

void DRIFT_WIDE_NAME(MModulationOp_Var_Min_Float)(float* buffer, const float* source, int n, float a)
{
    MWideMap(
        buffer, n,
        [=](auto h, auto m)
        {
            using V = decltype(h);
            return MulAdd(Min(m, h) - h, V(a), h);
        },
        buffer, source);
}
