#pragma once

// A reference model of the dynamics engine's block for settings whose
// follower is instant (attack and release 0: the level is the detector's
// magnitude) and whose curve is one compressor item read on linear
// amplitudes: 2:1 above 0.25 (-12.04 dB), so the curve gives 0.5 at 1.0.
// The engine's gain is curve(L) / L with L = level + 1e-15, the block's
// multiplier gain * wet + (1 - Mix).

#include <algorithm>
#include <cmath>
#include <vector>

#include "dynamics/MDynamicsProcessor.h"

namespace DynamicsTest
{
using Channels = std::vector<std::vector<float>>;

constexpr double Threshold = 0.25;
constexpr double Rate = 48000.0;

// The curve of the item on amplitudes: 1:1 up to the threshold, then the
// straight line to (1, 0.5), flat after it.
inline double Curve(double level)
{
    if (level <= Threshold)
        return level;
    if (level >= 1.0)
        return 0.5;
    return Threshold + (level - Threshold) * (0.5 - Threshold) / (1.0 - Threshold);
}

inline double Gain(double level)
{
    const double l = level + 1e-15;
    return Curve(l) / l;
}

// Settings of an instant follower and the compressor curve in the linear
// domain.
inline MDynamicsProcessor::Settings InstantCompressor()
{
    MDynamicsProcessor::Settings s;
    s.SampleRate = Rate;
    s.Attack = 0.0;
    s.Release = 0.0;
    s.ShapeMode = MDynamicsProcessor::MShapeProcessor::Mode::Linear;
    MDynamicsProcessor::ItemSettings item;
    item.threshold = Threshold;
    item.ratio = 2.0;
    MDynamicsProcessor::CreateShape(&item, 1, nullptr, s.Shape, 0.0, 0);
    return s;
}

struct Gains
{
    double mix = 1.0;
    double inputGain = 1.0;
    double outputGain = 1.0; // after the auto gain
    double outputGainFactor = 1.0;
    bool invert = false;

    double Wet() const
    {
        const double w = mix * inputGain * outputGainFactor * outputGain;
        return invert ? -w : w;
    }
};

// The level of channel k at sample i, the channels linked by link.
inline double Level(const Channels& d, size_t k, size_t i, double link, double g)
{
    const size_t c = d.size();
    const double g2 = g * g;
    if (std::fabs(link - 1.0) < 1e-10)
    {
        double sum = 0.0;
        for (const auto& ch : d)
            sum += double(ch[i]) * ch[i];
        return std::sqrt(g2 / c * sum);
    }
    if (c == 1 || std::fabs(link) < 1e-10)
        return g * std::fabs(d[k][i]);
    const double w0 = (1.0 - link + link / c) * g2;
    const double w1 = link / c * g2;
    double power = 0.0;
    for (size_t j = 0; j < c; ++j)
        power += (j == k ? w0 : w1) * double(d[j][i]) * d[j][i];
    return std::sqrt(power);
}

// The expected outputs: every input sample times the multiplier of the
// detector's level at that sample (delay: the input delayed by that many
// samples).
inline Channels Expected(const Channels& in, const Channels& detector, double link, const Gains& g, int delay = 0)
{
    Channels out = in;
    for (size_t k = 0; k < in.size(); ++k)
        for (size_t i = 0; i < in[k].size(); ++i)
        {
            const double x = static_cast<long>(i) >= delay ? in[k][i - static_cast<size_t>(delay)] : 0.0;
            const double m = Gain(Level(detector, k, i, link, g.inputGain)) * g.Wet() + (1.0 - g.mix);
            out[k][i] = static_cast<float>(x * m);
        }
    return out;
}

// A few channels of varied level between silence and 1.5 (above full scale).
inline Channels Signal(int channels, int count)
{
    Channels x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(count)));
    for (int k = 0; k < channels; ++k)
        for (int i = 0; i < count; ++i)
        {
            const double envelope = 0.75 + 0.75 * std::sin(0.0021 * i + 0.9 * k);
            x[size_t(k)][size_t(i)] = static_cast<float>(envelope * std::sin(0.07 * i * (k + 1)));
        }
    return x;
}

inline std::vector<float*> Pointers(Channels& x)
{
    std::vector<float*> p;
    for (auto& ch : x)
        p.push_back(ch.data());
    return p;
}

inline double MaxDifference(const Channels& a, const Channels& b)
{
    double d = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        for (size_t i = 0; i < a[k].size(); ++i)
            d = std::max(d, std::fabs(double(a[k][i]) - b[k][i]));
    return d;
}
} // namespace DynamicsTest
