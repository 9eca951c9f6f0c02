/*
 * Turns a stretch of audio into a spectrogram by giving each time pixel its own windowed FFT,
 * folded into logarithmic bands and coloured by level. GenerateBitmap divides the time axis among
 * pool tasks, starts them and waits for them all. Each task reads the generator's settings and the
 * samples, computes in its own scratch and writes just its own columns, so the tasks need no lock
 * between them.
 */
#include "pictures/MAudioBufferSpectrumBitmapGenerator.h"

#include <cmath>
#include <cstring>

#include "MIpp.h"
#include "buffers/MAudioBuffer.h"
#include "kernels/MArrayKernels.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "runtime/MSystemInformation.h"

namespace
{
// Resolution of the log frequency axis before it is stretched to the picture's pixels.
constexpr int Bands = 1024;
// Frames beyond this are not useful for a picture and would let an absurd
// sample rate size the scratch.
constexpr int LargestFFT = 1 << 20;
} // namespace

MAudioBufferSpectrumBitmapGenerator::MAudioBufferSpectrumBitmapGenerator() = default;

MAudioBufferSpectrumBitmapGenerator::~MAudioBufferSpectrumBitmapGenerator()
{
    // The tasks live in this object's list, so none may still be running when the list is
    // destroyed.
    for (int i = 0; i < tasks.GetCount(); ++i)
        tasks.ElementAt(i).TaskWait(false);
}

int MAudioBufferSpectrumBitmapGenerator::GetFFTSize(double sampleRate)
{
    const double target = std::round(sampleRate * 0.08533333333333333);
    long long T = target > LargestFFT ? LargestFFT : target < 4 ? 4 : (long long)target;
    long long c = 1;
    while (c < T)
        c <<= 1;
    // Of the two powers of two around the target the closer wins, and a tie takes the lower. At
    // 44100 Hz the target is 3763, so 4096 (333 away) beats 2048 (1715 away).
    return int(std::llabs(c - T) < std::llabs(c / 2 - T) ? c : c / 2);
}

void MAudioBufferSpectrumBitmapGenerator::GenerateBitmap(MAudioBuffer& buffer, MAudioPixelArea& bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0)
        throw MException("Bitmap is not initialized.");
    if (buffer.GetLength() == 0 || buffer.GetChannelCount() == 0)
    {
        std::memset(bitmap.pixels, 0, std::size_t(bitmap.width) * std::size_t(bitmap.height) * 4);
        return;
    }
    const int C = vertical ? bitmap.height : bitmap.width;
    MThreadPool& pool = MGlobalsInstance.GetThreadPool();
    if (tasks.GetCount() == 0)
    {
        pool.Initialize(-1);
        const int cpus = MSystemInformation::GetCPUCount();
        // One task fewer than the CPU count, but at least one. The list is sized on the first
        // picture with samples, so later pictures reuse the tasks and their scratch.
        tasks.SetCount(cpus - 1 > 1 ? cpus - 1 : 1, false);
    }
    // With fewer time pixels than tasks, the surplus tasks stay idle instead of getting empty
    // ranges.
    const int k = tasks.GetCount() < C ? tasks.GetCount() : C;
    for (int i = 0; i < k; ++i)
    {
        MProcessingTask& task = tasks.ElementAt(i);
        task.owner = this;
        task.buffer = &buffer;
        task.bitmap = &bitmap;
        // Neighbouring ranges share their boundary, so every column is drawn once: 100 columns
        // over 7 tasks start at 0, 14, 28, 42 and so on. The 64-bit product avoids overflow.
        task.firstColumn = int((long long)i * C / k);
        task.endColumn = int((long long)(i + 1) * C / k);
        pool.AddTask(task, 0, true);
    }
    for (int i = 0; i < k; ++i)
        tasks.ElementAt(i).TaskWait(false);
}

void MAudioBufferSpectrumBitmapGenerator::MProcessingTask::ProcessTask()
{
    MAudioBufferSpectrumBitmapGenerator& g = *owner;
    MAudioPixelArea& area = *bitmap;
    const double rate = buffer->GetSampleRate();
    const int N = GetFFTSize(rate);
    convertor.Initialize(N, Bands, rate, 20, 20000);
    window.Actualise(N, MSignalWindowType::Hann, 0);
    fft.SetSize(N);
    // Keeps the range at least 1 dB wide, so the division by ceiling - floor further down cannot
    // hit zero.
    const double ceiling = g.ceiling > g.floor + 1 ? g.ceiling : g.floor + 1;
    // Converts decibels to linear amplitude, the factor being ln(10) / 20: -100 dB becomes
    // 0.00001.
    const float lo = float(std::exp(g.floor * 0.11512925464970228));
    const float hi = float(std::exp(ceiling * 0.11512925464970228));
    // One block holds the N samples of the frame followed by the band values.
    scratch.resize(std::size_t(N) + Bands);
    magnitudes.resize(std::size_t(N) / 2);
    float* frame = scratch.data();
    float* bands = frame + N;
    const int C = g.vertical ? area.height : area.width;
    const int F = g.vertical ? area.width : area.height;
    const int length = buffer->GetLength();
    float const* samples = buffer->GetChannel(0);
    const double windowSum = window.GetSum();
    const float normalise = float(1.0 / windowSum);
    for (int i = firstColumn; i < endColumn; ++i)
    {
        // A single time pixel shows the first sample.
        long long centre = g.firstSample;
        // Dividing by C - 1 puts the first column on firstSample and the last on lastSample: for 0
        // to 1000 over 101 columns, column 50 is centred on sample 500. A single column would
        // divide by zero. The difference is taken in double, so it cannot overflow.
        if (C > 1)
            centre += std::llround(double(i) * (double(g.lastSample) - g.firstSample) / (C - 1));
        const long long begin = centre - N / 2;
        for (int s = 0; s < N; ++s)
        {
            const long long at = begin + s;
            // The frame reaches half its length to either side of the centre, so at the edges it
            // runs past the audio; those positions count as silence.
            frame[s] = at >= 0 && at < length ? samples[at] : 0.0f;
        }
        float const* w = window.GetValues();
        for (int s = 0; s < N; ++s)
            frame[s] *= w[s];
        fft.Forward(frame);
        for (int s = 0; s < N; ++s)
            frame[s] *= 0.5f;
        ippsMagnitude_32fc(reinterpret_cast<Ipp32fc const*>(frame), magnitudes.data(), N / 2);
        if (std::fabs(normalise - 1.0f) >= 1e-10)
            for (int s = 0; s < N / 2; ++s)
                magnitudes[s] *= normalise;
        convertor.ConvertMagnitudes(magnitudes.data(), bands, 0, 0);
        // Limiting in linear amplitude first means the scaled decibel values below end up between
        // 0 and 1.
        MArray_Limit_FloatPtr(bands, bands, Bands, lo, hi);
        for (int b = 0; b < Bands; ++b)
            bands[b] = std::log(std::fmax(bands[b], 1e-15f)) * 8.68588924407959f;
        // Maps floor to 0 and ceiling to 1: with -100 and 0, a band at -50 dB becomes 0.5.
        MArray_AddThenMultiply_FloatPtr(bands, bands, Bands, float(-g.floor), float(1.0 / (ceiling - g.floor)));
        for (int j = 0; j < F; ++j)
        {
            // Maps the pixel to a fractional band inside the view: a view from 0.25 to 0.75 puts
            // the middle pixel at band 512. The limit keeps the index valid for views that reach
            // outside 0 to 1.
            double b = (g.viewEnd - g.viewStart) * Bands * j / F + g.viewStart * Bands;
            b = b < 0 ? 0 : b > Bands - 1 ? Bands - 1 : b;
            const int fb = int(b);
            const float next = fb + 1 < Bands ? bands[fb + 1] : bands[fb];
            const float value = bands[fb] + (next - bands[fb]) * float(b - fb);
            float v = value * 5;
            v = v < 0 ? 0 : v > 4 ? 4 : v;
            // s is the lower palette entry and stops at 3 so that s + 1 stays within the five
            // colours. A value of 0.5 gives v = 2.5, s = 2 and t = 128; from 0.8 upwards the last
            // colour is used.
            const int s = int(v) < 3 ? int(v) : 3;
            const int t = int(std::lround((v - s) * 255));
            MAudioColor c;
            // The blend divides by 256 although its weights add up to 255, so 255 would come out
            // as 254. Taking both ends straight from the palette keeps those colours exact.
            if (t == 255)
                c = g.palette[s + 1];
            else if (t == 0)
                c = g.palette[s];
            else
            {
                MAudioColor const& p0 = g.palette[s];
                MAudioColor const& p1 = g.palette[s + 1];
                c.r = (unsigned char)((p1.r * t + p0.r * (255 - t)) >> 8);
                c.g = (unsigned char)((p1.g * t + p0.g * (255 - t)) >> 8);
                c.b = (unsigned char)((p1.b * t + p0.b * (255 - t)) >> 8);
                c.a = (unsigned char)((p1.a * t + p0.a * (255 - t)) >> 8);
            }
            // Rows count from the top, so the flipped coordinate puts low frequencies at the
            // bottom, or the earliest time at the bottom when vertical.
            unsigned char* px = g.vertical ? area.At(j, area.height - 1 - i) : area.At(i, area.height - 1 - j);
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
            px[3] = c.a;
        }
    }
}
