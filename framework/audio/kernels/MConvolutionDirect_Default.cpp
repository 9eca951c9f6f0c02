// The portable build of the direct convolution.

#include "kernels/MConvolutionDirect.h"
#include "kernels/MSimd.h"

using namespace MSimd;

namespace
{
// out[j] accumulates the taps one product at a time, in ascending order.
void TapsSingly(const float* in, float* out, int j, const float* kernel, int firstTap, int endTap)
{
    float sum = out[j];
    for (int k = firstTap; k < endTap; ++k)
        sum = in[j - k] * kernel[k] + sum;
    out[j] = sum;
}
} // namespace

void MConvolutionDirect_Default(float* in, float* out, int count, float* kernel, int kernelLength)
{
    if (count <= 0 || kernelLength <= 0)
        return;
    // Groups of four taps form the outer loop and groups of four outputs the
    // inner one, so each output accumulates group after group:
    // ((x[j] k0 + out) + (x[j-1] k1 + x[j-2] k2)) + x[j-3] k3, lane by lane.
    const int grouped = count >= 4 && kernelLength >= 4 ? count & ~3 : 0;
    const int groupedTaps = kernelLength & ~3;
    if (grouped > 0)
    {
        for (int g = 0; g < groupedTaps; g += 4)
        {
            const MFloat4 k0 = kernel[g], k1 = kernel[g + 1], k2 = kernel[g + 2], k3 = kernel[g + 3];
            for (int j = 0; j < grouped; j += 4)
            {
                const float* x = in + (j - g);
                const MFloat4 sum = ((MFloat4::Load(x) * k0 + MFloat4::Load(out + j)) +
                                     (MFloat4::Load(x - 1) * k1 + MFloat4::Load(x - 2) * k2)) +
                                    MFloat4::Load(x - 3) * k3;
                sum.Store(out + j);
            }
        }
        // A length that is not a multiple of 4 still gets its last taps.
        for (int j = 0; j < grouped; ++j)
            TapsSingly(in, out, j, kernel, groupedTaps, kernelLength);
    }
    for (int j = grouped; j < count; ++j)
        TapsSingly(in, out, j, kernel, 0, kernelLength);
}
