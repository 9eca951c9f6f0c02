#pragma once

#include "interpolation/MSmoothGauss.h"
#include "spectrum/MSpectralAnalyzer.h"

// The view settings a graph applies to a result before drawing it: tilt,
// gain, smoothing across frequency and grouping into bars. A view on
// settings its owner keeps: every pointer is borrowed and may be null (the
// setting is then off), and must outlive the graph. Reader side (GUI
// thread); allocates nothing once the smoother's lists have grown.
class MSpectralAnalyzerT<float, 1024>::PostProcessor
{
public:
    // Bars per view type: 0 draws a curve, 1 thirty bars, 2 ten bars.
    static constexpr int BarGraphTypeCount[3] = {0, 30, 10};

    virtual ~PostProcessor() = default;
    // dB per octave over the 20 Hz .. 20 kHz axis (0 when null).
    virtual double GetSlope() const { return slope != nullptr ? *slope : 0.0; }
    virtual double GetGain() const { return gain != nullptr ? *gain : 0.0; }
    virtual double GetDeharmonize() const { return deharmonize != nullptr ? *deharmonize : 0.0; }
    virtual bool IsNormalize() const { return normalize != nullptr && *normalize != 0; }

    // The override when it is positive, else the view type's bar count.
    int GetBarGraphCount() const;
    // Tilt, gain, smoothing and bars, in that order, on linear values.
    void ProcessResultPre(Spectrum& spectrum) const;
    // Divides by the shared maximum (when set and in use) or the
    // spectrum's own, never by less than 1e-4.
    void Normalize(Spectrum& spectrum) const;

    double* slope = nullptr;
    double* gain = nullptr;
    double* deharmonize = nullptr;
    MInterpolation::SmoothGauss<float>* smoother = nullptr;
    int* barCount = nullptr;
    int* viewType = nullptr;
    char* peakPreserving = nullptr;
    char* normalize = nullptr;
    float* sharedMaximum = nullptr;
    char* useSharedMaximum = nullptr;
};

// Reads a graph's 1024 display ratios at pixel positions: linearly where
// pixels are denser than points, the larger neighbour where a pixel spans
// up to three points, the maximum over a stretch beyond. x runs from 0
// (point 0) to 1 (point 1023). Reader side; a plain value.
class MSpectralAnalyzerT<float, 1024>::Interpolator
{
public:
    float GetValue_Interpolated(double x) const;
    float GetValue_Max(double x) const;
    float GetValue_ArrayMax(double x) const;

    // The half-width for drawing a visible span (a fraction of the whole
    // axis) across pixels: -1 reads interpolated, 0 the neighbours'
    // maximum, above 0 the stretch maximum.
    static int GetHalfWidth(double spanFraction, int pixels);
    void Choose(double spanFraction, int pixels) { halfWidth = GetHalfWidth(spanFraction, pixels); }
    // The reader the half-width chooses.
    float GetValue(double x) const;

    // The graph's linear spectrum and its display copy as ratios 0..1.
    Spectrum spectrum;
    Spectrum display;
    int halfWidth = -1;
};
