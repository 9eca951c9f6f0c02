// The wide builds of the families of MConvolutionDirect.h, one source for
// both (MWideBuild.h).
//
// Every output starts from its old value and adds the products of all taps
// in ascending order, each one fused step: blocks of 8 outputs (four of them
// a turn, so that four chains of fused steps run side by side), then one
// block of 4, then single outputs, all with that same order, so an output's
// value does not depend on the path that computes it. Taps beyond the last
// multiple of 8 are added one by one like the others: any kernel length
// gives the full direct sum, and nothing past the kernel is read.

#include "kernels/MConvolutionDirect.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideVector.h"

DRIFT_WIDE_GROUP(MConvolutionDirect)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
// Outputs j .. j + 8 * blocks - 1 (blocks of 8 lanes, 1 to 4 of them) or
// one block of 4 (V = MVec4F, blocks 1).
template <typename V, int blocks>
inline void Outputs(const float* in, float* out, int j, const float* kernel, int kernelLength)
{
    constexpr int lanes = V::lanes;
    V sum[blocks];
    for (int b = 0; b < blocks; ++b)
        sum[b] = V::Load(out + j + b * lanes);
    const float* x = in + j;
    for (int k = 0; k < kernelLength; ++k)
    {
        const V h(kernel[k]);
        for (int b = 0; b < blocks; ++b)
            sum[b] = MulAdd(V::Load(x - k + b * lanes), h, sum[b]);
    }
    for (int b = 0; b < blocks; ++b)
        sum[b].Store(out + j + b * lanes);
}
} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

void DRIFT_WIDE_NAME(MConvolutionDirect)(float* in, float* out, int count, float* kernel, int kernelLength)
{
    if (count <= 0 || kernelLength <= 0)
        return;
    int j = 0;
    for (; count - j >= 32; j += 32)
        Outputs<MVec8F, 4>(in, out, j, kernel, kernelLength);
    for (; count - j >= 8; j += 8)
        Outputs<MVec8F, 1>(in, out, j, kernel, kernelLength);
    if (count - j >= 4)
    {
        Outputs<MVec4F, 1>(in, out, j, kernel, kernelLength);
        j += 4;
    }
    for (; j < count; ++j)
    {
        float sum = out[j];
        for (int k = 0; k < kernelLength; ++k)
            sum = MulAdd(in[j - k], kernel[k], sum);
        out[j] = sum;
    }
}
