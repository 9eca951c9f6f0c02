#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "bitmap/MBitmap.h"
#include "color/MValueToColor.h"
#include "graphs/MFunctionGraph.h"
#include "graphs/MGraphWithRanges.h"
#include "spectrum/MSpectralAnalyzer.h"
#include "spectrum/MSpectralPostProcessor.h"
#include "threads/MLock.h"

// The graphs of the spectrum analyzer's displays. Each fetches one spectrum
// (ProcessSource, before a paint pass), post-processes it and draws it as
// display ratios between the analyzer's display floor and 0 dB. Main
// thread, except the sonogram's BlockProcessed.
class MSpectralAnalyzerT<float, 1024>::GraphBaseC : public MGraphWithRangesBase, public PostProcessor
{
public:
    GraphBaseC();

    // Slope, gain, smoothing and bars on the linear spectrum.
    virtual void ProcessBeforeMax();
    // Normalisation of the linear spectrum.
    virtual void ProcessBeforePainting();
    virtual void ProcessInput(Spectrum& out) = 0;
    // A fresh spectrum (held against the decay when there is one) through
    // the analyzer's post-processing; returns the largest value.
    virtual float ProcessSource();

    // The function the function-graph painter draws (nothing here), and
    // its preparation before a paint (nothing here either).
    virtual double GetValue(double) { return 0.0; }
    void Paint(MGraphEditor&, MDrawer&) override {}

    // The display floor in dB: the analyzer's, -80 without one. A floor
    // at or above 0 dB would leave no range: it counts as -1 dB.
    double GetFloor() const;
    // The linear spectrum into display ratios: dB, then
    // clamp((dB - F) * (-1 / F), 0, 1).
    void MakeDisplayRatios();

    Interpolator interpolator;
    MSpectralAnalyzerT<float, 1024>* analyzer = nullptr;
    // The colour ramp of the colour values and the sonogram (borrowed).
    MValueToColor<5> const* ramp = nullptr;
    char peaks = 0;
    char showColorValues = 0;
    char showColorValuesFill = 0;
    int stripIndex = 0;
    Spectrum held;
    double* decay = nullptr;
    // The result of the last ProcessSource.
    float maximum = 0.0f;

protected:
    Spectrum fresh;
};

class MSpectralAnalyzerT<float, 1024>::GraphFunctionBase : public MFunctionGraphT<GraphBaseC>
{
public:
    // One labelled peak of the last paint, strongest first.
    struct PeakLabel
    {
        int point = 0;
        double frequency = 0.0;
        MStringT<60> text;
        MRectT<int> box{0, 0, -1, -1};
        int alpha = 0;
    };
    static constexpr int MaxLabels = 4;

    GraphFunctionBase();

    // Normalisation, display ratios, the reader, peak labels and colour
    // values, then the curve or bars.
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    double GetValue(double x) override { return interpolator.GetValue(x); }

    // The points 2 .. 1021 that make peaks of ratios (above 0.1 of the
    // largest and above their two neighbours on each side), strongest
    // first (of two within 1e-10 the lower point first), at most count.
    static int FindPeaks(float const* ratios, int* out, int count);
    // The interpolated frequency of the peak at point i of frequencies.
    static double PeakFrequency(float const* ratios, float const* frequencies, int i);

    PeakLabel labels[MaxLabels];
    int labelCount = 0;

private:
    void PaintPeaks(MGraphEditor& editor, MDrawer& drawer, MColor color);
    void PaintColorValues(MGraphEditor& editor, MDrawer& drawer);
};

// A graph (or the sonogram) of one processor type of an analysed state.
template <class Base>
class MSpectralAnalyzerT<float, 1024>::GraphStateT : public Base
{
public:
    void ProcessInput(Spectrum& out) override
    {
        if (this->analyzer != nullptr && state != nullptr)
            this->analyzer->GetResults(*state, out, type, this->GetDeharmonize());
        else
            out = Spectrum();
    }

    State* state = nullptr;
    Type type = MSpectralAnalyzerBlockProcessorType::Average;
};

// A graph of a fixed spectrum (the stored comparison).
template <class Base>
class MSpectralAnalyzerT<float, 1024>::GraphStateConstantT : public Base
{
public:
    void ProcessInput(Spectrum& out) override { out = fixed != nullptr ? *fixed : Spectrum(); }

    Spectrum const* fixed = nullptr;
};

// The scrolling history: every analysed frame of the state becomes one
// pixel row through the colour ramp, the newest at the bottom. Rows live in
// 64-row bitmaps, so a paint draws only the rows that arrived.
//
// Threads: BlockProcessed (audio thread) only counts the frame, through a
// try-lock of the sonogram's lock, never waiting nor allocating (a busy
// lock or 256 waiting frames drop it). The engine's results are read on
// the GUI thread only, so Paint fetches the newest result once and gives it
// to every row that arrived since the last paint.
class MSpectralAnalyzerT<float, 1024>::GraphSonogramBase : public GraphBaseC, public Listener
{
public:
    static constexpr int BitmapRows = 64;
    static constexpr int MaxPending = 256;

    GraphSonogramBase();
    ~GraphSonogramBase() override;

    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    void ProcessBeforeMax() override {}
    void ProcessBeforePainting() override {}
    // Nothing here; the state's sonogram reads its results (the rows).
    void ProcessInput(Spectrum& out) override { out = Spectrum(); }
    float ProcessSource() override { return 0.0f; }
    void BlockProcessed(State& state) override;

    // Forgets the history: no rows, no bitmaps, nothing queued.
    void Clear();
    // Draws ring row into its bitmap.
    void CreateBitmap(MGraphEditor& editor, int row);

    int GetRowCount() const { return rows; }
    int GetWriteIndex() const { return writeIndex; }
    int GetDrawnIndex() const { return drawnIndex; }
    int GetBitmapCount() const { return int(bitmaps.size()); }
    MBitmap const* GetBitmap(int index) const { return bitmaps[std::size_t(index)].get(); }
    int GetPendingCount();
    // Frames dropped since the last Clear (full queue or busy lock).
    long long GetDroppedCount() const { return dropped.load(std::memory_order_relaxed); }
    // Rows drawn by the last paint (for the incremental redraw).
    int GetRowsDrawnByLastPaint() const { return rowsDrawn; }

private:
    std::vector<Spectrum> ring;
    std::vector<std::unique_ptr<MBitmap>> bitmaps;
    int rows = 0;
    int writeIndex = 0;
    int drawnIndex = 0;
    MLock lock;
    // Under the lock; the ring exists once rowsReady is set.
    int pending = 0;
    int rowsReady = 0;
    std::atomic<long long> dropped{0};
    int rowsDrawn = 0;
    Spectrum row;
    // What the bitmaps were drawn with.
    double cacheSlope = 0, cacheGain = 0, cacheSmoothing = 0, cacheMinX = 0, cacheMaxX = 0, cacheFloor = 0;
    int cacheWidth = -1;
    std::uint32_t cacheColors[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};
