#include "kernels/MBlockMath.h"

#include "kernels/MArrayDoubleKernels.h"

#include <math.h>

#include <cstdint>

namespace MBlockMathDetail
{
#include "kernels/MBlockMathEvaluations.inc"

#include "kernels/MBlockSineEvaluation.inc"
} // namespace MBlockMathDetail

// The portable build of the block sine, out[i] = sin(in[i]).
void MArray_Sin_Double_Default(double* out, const double* in, int count)
{
    MBlockMathDetail::SineOfArray(out, in, count);
}

// out[i] = sin(in[i]), on the widest lanes the processor has.
void MBlockSin(double* out, const double* in, int count)
{
    MArray_Sin_DoublePtr(out, in, count);
}

// out[i] = ln(in[i]).
void MBlockLogF(float* out, const float* in, int count)
{
    MBlockMathDetail::BlockLogF(out, in, count);
}

// out[i] = e^in[i].
void MBlockExpF(float* out, const float* in, int count)
{
    MBlockMathDetail::BlockExpF(out, in, count);
}
