/*
 * Draws a buffer's channels as waveforms on a canvas, each sample passing through an optional
 * amplitude transformation. With fewer sample steps than pixels along the time axis, a channel
 * becomes a connected line through its samples; otherwise each pixel gets a bar from the lowest to
 * the highest sample it covers. Channels are drawn over each other in channel order, in
 * alternating colours. A vertical picture swaps the axes and runs time from bottom to top.
 */
#include "buffers/MAudioBuffer.h"

#include <cmath>

#include "pictures/MWaveformCanvas.h"
#include "runtime/MException.h"

double MAudioBuffer::AudioSampleTransformNone(double x)
{
    return x;
}

double MAudioBuffer::AudioSampleTransformAbs(double x)
{
    return std::fabs(x);
}

double MAudioBuffer::AudioSampleTransformSqr(double x)
{
    return x * x;
}

double MAudioBuffer::AudioSampleTransformdBLR1(double x)
{
    const double a = std::fabs(x);
    // Maps -80 dB to 0 and full scale to 1, linearly in decibels: 0.01 is -40 dB and gives 0.5.
    // Quieter values give 0, which also keeps zero away from the logarithm.
    return a >= 9.999999747378752e-05 ? 1 + std::log(a) * 0.10857362047581297 : 0.0;
}

double MAudioBuffer::AudioSampleTransformdBLR0(double x)
{
    const double a = std::fabs(x);
    // The same mapping over 120 dB, so 0.001 (-60 dB) gives 0.5.
    return a >= 9.999999974752427e-07 ? 1 + std::log(a) * 0.07238241365054197 : 0.0;
}

void MAudioBuffer::CreateBitmap(MWaveformCanvas& canvas, char vertical, int from, int to, double minimum,
                                double maximum, MAudioColor evenColor, MAudioColor oddColor,
                                BitmapTransformation::Enum transformation)
{
    const int W = canvas.GetWidth(), H = canvas.GetHeight();
    if (W <= 0 || H <= 0)
        throw MException("Bitmap is not initialized.");
    // Nothing is drawn for an empty buffer, so the canvas keeps what it held.
    if (length == 0 || channels == 0)
        return;
    double (*f)(double) = AudioSampleTransformNone;
    switch (transformation)
    {
    case BitmapTransformation::Abs:
        f = AudioSampleTransformAbs;
        break;
    case BitmapTransformation::Sqr:
        f = AudioSampleTransformSqr;
        break;
    case BitmapTransformation::dBLR1:
        f = AudioSampleTransformdBLR1;
        break;
    case BitmapTransformation::dBLR0:
        f = AudioSampleTransformdBLR0;
        break;
    default:
        break;
    }
    const bool none = f == AudioSampleTransformNone;
    // C counts the pixels along time and A those along amplitude, whichever way the picture is
    // turned.
    const int C = vertical ? H : W, A = vertical ? W : H;
    const double scale = A / (maximum - minimum);
    // Amplitude coordinate of a transformed value; kept inside int range
    // (an empty value range would otherwise overflow the conversion).
    auto a = [&](double v)
    {
        double p = std::trunc((maximum - v) * scale);
        // Written as a negated comparison so that NaN is caught too: with maximum equal to minimum
        // the scale is infinite, and a value equal to maximum gives 0 times infinity.
        if (!(p > -1073741824.0))
            p = -1073741824.0;
        if (p > 1073741824.0)
            p = 1073741824.0;
        return int(p);
    };
    // Both from and to are included, so n + 1 samples are shown. They must lie inside the buffer,
    // as the reads below index the channel directly.
    const long long n = (long long)to - from;
    for (int ch = 0; ch < channels && ch < channelStarts.GetCount(); ++ch)
    {
        const MAudioColor color = (ch & 1) ? oddColor : evenColor;
        float const* x = channelStarts[ch] + from;
        if (n < C)
        {
            if (n < 0)
                continue;
            // A single sample has no time span to divide by, so it becomes a level line across the
            // whole picture.
            if (n == 0)
            {
                const int v = a(f(x[0]));
                if (vertical)
                    canvas.Line(v, 0, v, C, color);
                else
                    canvas.Line(0, v, C, v, color);
                continue;
            }
            int penX = vertical ? A / 2 : 0, penY = vertical ? C - 1 : A / 2;
            for (long long k = 0; k <= n; ++k)
            {
                // Spreads the samples evenly: with n = 4 and C = 100 they land at 0, 25, 50, 75
                // and 100.
                const int t = int(k * C / n);
                const int v = a(f(x[k]));
                const int px = vertical ? v : t;
                const int py = vertical ? int((n - k) * C / n) : v;
                if (px != penX || py != penY)
                {
                    canvas.Line(penX, penY, px, py, color);
                    penX = px;
                    penY = py;
                }
            }
            canvas.SetPen(penX, penY);
        }
        else
        {
            float previousLo = 0, previousHi = 0;
            for (int p = 0; p < C; ++p)
            {
                // The end of one pixel's range is the start of the next, so no sample is skipped
                // or counted twice: 1000 samples over 300 pixels start at 0, 3, 6, 10.
                const long long first = p * (n + 1) / C;
                long long count = (p + 1) * (n + 1) / C - first;
                if (count < 1)
                    count = 1;
                float lo = x[first], hi = x[first];
                for (long long i = 1; i < count; ++i)
                {
                    lo = std::fmin(lo, x[first + i]);
                    hi = std::fmax(hi, x[first + i]);
                }
                lo = std::fmax(lo, -1.0f);
                hi = std::fmin(hi, 1.0f);
                // Stretches the bar to meet its neighbour, so a steep signal leaves no gaps. After
                // a bar from 0.2 to 0.4, one from 0.6 to 0.8 is drawn from 0.4. The first bar is
                // joined to zero in the same way.
                lo = std::fmin(lo, previousHi);
                hi = std::fmax(hi, previousLo);
                previousLo = lo;
                previousHi = hi;
                int e0, e1;
                if (none)
                    e0 = a(hi), e1 = a(lo);
                else if (lo >= 0 || hi <= 0)
                    e0 = a(f(hi)), e1 = a(f(lo));
                else
                    e0 = a(f(std::fmax(-lo, hi))), e1 = A - 1;
                if (vertical)
                    canvas.HLine(e0, e1, C - 1 - p, color);
                else
                    canvas.VLine(p, e0, e1, color);
            }
        }
    }
}
