#pragma once

#include <cstddef>
#include <vector>

// References of the effects tests that take most of their tests' time,
// computed by their definitions in a source of their own
// (EffectsTestEngines.cpp), which the sanitizer trees compile optimised as
// the code under test (see drift_test_engines).
namespace EffectsTest
{
// 20 log10 |sum h[n] e^{-i w n}| at frequency f (w = 2 pi f / rate), the
// phasor rotated sample by sample and recomputed exactly every 1024 samples.
double TransformMagnitudeDb(const std::vector<float>& h, double f, double rate);

// The power of y[from, from + 4096) under a Hann window in the bins of
// [low, high) Hz at 48 kHz, each bin's sum by the DFT's definition.
double HannBandPower(const std::vector<float>& y, std::size_t from, double low, double high);

// The two channels turned by the angle whose cosine is 0.8 and sine 0.6
// (left' = 0.8 left + 0.6 right, right' = 0.8 right - 0.6 left), sample by
// sample: the channel-mixing node of the reverb network's contract tests.
// Each output may be its own channel's input.
void RotateChannels(const float* left, const float* right, float* outLeft, float* outRight, int samples);

// The transient detector written out plainly: both windows as queues whose
// sums are recomputed from scratch every sample, oldest value first.
class PlainTransientDetector
{
public:
    PlainTransientDetector(double window, double rate, double releaseTime);
    // The detector's output after the squared sample p.
    double Step(double p);
    double maximum;

private:
    // A queue of fixed length: the newest value replaces the oldest.
    struct Window
    {
        explicit Window(std::size_t length) : values(length, 0.0) {}
        void Push(double v);
        double Sum() const;
        std::size_t Size() const { return values.size(); }
        std::vector<double> values;
        std::size_t oldest = 0;
    };
    Window level, mean;
    double scale, release, output = 0;
};
} // namespace EffectsTest
