/*
 * Computes two kinds of make-up gain for an impulse response. The level gain comes straight from
 * the samples' peak and energy. The loudness gain is measured: a repeatable noise is convolved
 * with the response through the FFT, and the energy of the result's tail is compared with that of
 * the noise itself. Where the weighting is used it is applied to both sides alike, so the ratio
 * reflects only the response.
 */
#include "convolution/MDeconvolution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fft/MFFT.h"
#include "filters/MFilter.h"
#include "kernels/MFilterRunners.h"

namespace
{
// The loudness weighting shared with the automatic gain control: a 4 dB
// shelf above 1.5 kHz and a 38 Hz high-pass slightly raised.
void Weight(const float* in, float* out, int count, double rate)
{
    MFilter shelf, highPass;
    shelf.Initialize(MFilterType::HighShelf, 4, 1501.5, rate, 0.7072);
    highPass.Initialize(MFilterType::HighPass, 0, 38.05, rate, 0.5);
    // All three coefficients take the same factor, about 0.04 dB, which raises the level and keeps
    // the shape of the curve.
    highPass.b0 *= 1.0049859725991726;
    highPass.b1 *= 1.0049859725991726;
    highPass.b2 *= 1.0049859725991726;
    // Fresh states on each call let the reference and the convolved noise both start from silence.
    MFilterState shelfState, highPassState;
    MFilterProcessSamplesFloatPtr(shelf, shelfState, in, out, count);
    MFilterProcessSamplesFloatPtr(highPass, highPassState, out, out, count);
}

double TailEnergy(const float* v, int n, int window)
{
    double e = 0;
    for (int i = std::max(0, n - window); i < n; ++i)
        e += double(v[i]) * v[i];
    return e;
}
} // namespace

float MDeconvolution::GetAdjustLevelGain(const float* const* channels, int n, int channelCount)
{
    if (channels == nullptr || channelCount < 1 || n < 1)
        return 1;
    float peak = 0;
    float energy = 0;
    for (int c = 0; c < channelCount; ++c)
    {
        float sum = 0;
        for (int i = 0; i < n; ++i)
        {
            peak = std::max(peak, std::fabs(channels[c][i]));
            sum += channels[c][i] * channels[c][i];
        }
        // The loudest channel decides, and the one gain returned for all channels keeps their
        // balance.
        energy = std::max(energy, sum);
    }
    // Besides catching silence, this keeps peak * peak away from zero in the division below.
    if (peak < 1e-10f)
        return 1;
    // With peak 1 and energy 4, v is 2 and the gain 0.25, which takes the root from 2 to 0.5. With
    // a single sample of 2, v is 0.5 and the gain 0.25 takes the peak to 0.5.
    const float v = std::sqrt(energy) / (peak * peak);
    return 0.5f / (v > 1 ? v * peak : peak);
}

double MDeconvolution::GetAdjustLoudnessGain(double rate, const float* response, int length, LoudnessType type)
{
    if (length < 0 || (length > 0 && response == nullptr))
        length = 0;
    int n = 1;
    // At 48000 Hz a response of 10000 samples wants 154000, so n becomes 262144. The window of
    // 48000 then starts at 214144, well past the first 10000 samples, into which the circular
    // convolution wraps the end of the noise.
    const long long wanted = (long long)length + (long long)(3 * rate);
    while (n < wanted && n < (1 << 30))
        n <<= 1;
    const int window = std::max(length, static_cast<int>(rate));
    std::vector<float> noise(size_t(n), 0.0f), impulse(size_t(n), 0.0f), weighted(size_t(n), 0.0f);

    // A fixed sequence: the 48-bit generator from 0, its bits 16 to 47.
    uint64_t x = 0;
    double b[6] = {};
    for (int i = 0; i < n && type <= White; ++i)
    {
        // The product may wrap at 64 bits without harm, as only the low 48 are kept. The first
        // step gives x = 11, hence v = 0 and w = -1; the largest v left by the test below keeps w
        // just under 1.
        x = (x * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
        uint32_t v = static_cast<uint32_t>(x >> 16);
        if (v == 0xFFFFFFFFu)
            v = 0;
        const double w = v * 4.656612874161595e-10 - 1;
        if (type == White)
        {
            noise[size_t(i)] = static_cast<float>(w);
            continue;
        }
        // The six running sums start at zero; the slowest needs about 1 / (1 - 0.99886) = 877
        // samples to settle.
        b[0] = 0.99886 * b[0] + 0.0555179 * w;
        b[1] = 0.99332 * b[1] + 0.0750759 * w;
        b[2] = 0.969 * b[2] + 0.153852 * w;
        b[3] = 0.8665 * b[3] + 0.3104856 * w;
        b[4] = 0.55 * b[4] + 0.5329522 * w;
        b[5] = -0.7616 * b[5] - 0.016898 * w;
        noise[size_t(i)] =
            static_cast<float>(0.1412537544622754 * (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + 0.652126 * w));
    }
    double reference;
    if (type == PinkKWeighted)
    {
        Weight(noise.data(), weighted.data(), n, rate);
        reference = TailEnergy(weighted.data(), n, window);
    }
    else
        reference = TailEnergy(noise.data(), n, window);

    std::copy(response, response + std::min(length, n), impulse.begin());
    MFFT<float> fft;
    fft.SetSize(n);
    fft.Forward(noise.data());
    fft.Forward(impulse.data());
    // Slots 0 and 1 hold two separate real bins, so each is multiplied alone; from slot 2 on the
    // values are real and imaginary pairs. The factor 0.25 in all matches the halves taken in the
    // loop.
    noise[0] *= 0.5f * 0.5f * impulse[0];
    noise[1] *= 0.5f * 0.5f * impulse[1];
    for (int k = 2; k < n; k += 2)
    {
        const float a = 0.5f * noise[size_t(k)], bb = 0.5f * noise[size_t(k) + 1];
        const float c = 0.5f * impulse[size_t(k)], d = 0.5f * impulse[size_t(k) + 1];
        noise[size_t(k)] = a * c - bb * d;
        noise[size_t(k) + 1] = a * d + bb * c;
    }
    fft.Inverse(noise.data()); // normalised: x 1/N
    double output;
    if (type == PinkKWeighted)
    {
        Weight(noise.data(), weighted.data(), n, rate);
        output = TailEnergy(weighted.data(), n, window);
    }
    else
        output = TailEnergy(noise.data(), n, window);
    const double out = std::sqrt(output);
    // Energies become amplitudes through the roots: a response that halves the noise leaves a
    // quarter of the energy and gets a gain of 2.
    return out > 1e-10 ? std::sqrt(reference) / out : 1;
}
