#pragma once

#include "xml/MXmlItem.h"

#include <atomic>
#include <memory>

class MParameterDoubleBase;
class MXmlStore;

// What the meter panels of an LFO's follower and envelope detector show, as
// data: three views (the detector level on a logarithmic scale, the output
// value, the input waveform), each with the largest value fed since the
// editor last looked. The meter controls that draw them belong to the editor
// library; this record is what they read.
//
// The audio thread feeds the views (Feed*, lock-free, allocation-free); the
// editor timer folds what was fed into the shown values (Update). The
// display settings an editor keeps under "Meters2" are not interpreted here:
// the element a load found is kept whole and written back on save, so a
// state passes through this library without losing them.
class MLFOMeters
{
public:
    enum View
    {
        // The maximum over channels, shown on a logarithmic transform.
        Level = 0,
        // The modulation value, 0..1.
        Output = 1,
        // The input waveform (absolute values).
        Waveform = 2,
        ViewCount = 3
    };

    MLFOMeters() = default;
    MLFOMeters(MLFOMeters const&) = delete;
    MLFOMeters& operator=(MLFOMeters const&) = delete;

    // Set-up (main thread): channel count and sample rate, then Reset.
    void Initialize(int channels, double sampleRate);
    // Clears what was fed and what is shown.
    void Reset();
    // Editor timer: the largest value fed to each view since the last call
    // becomes its shown value.
    void Update();
    // Two-way: saving writes back the element the last load found; loading
    // keeps a copy of the element.
    void Store(MXmlStore& store);

    // Audio thread: n samples of one value / of a block into a view.
    void Feed(View view, float value, int n) noexcept;
    void Feed(View view, float const* values, int n) noexcept;

    // Whether an editor shows the view (set by the editor; a view nobody
    // shows is not worth feeding per sample).
    bool IsVisible(View view) const noexcept { return visible[view].load(std::memory_order_relaxed); }
    void SetVisible(View view, bool on) noexcept { visible[view].store(on, std::memory_order_relaxed); }

    float GetShown(View view) const noexcept { return shown[view]; }
    int GetChannelCount() const { return channels; }
    double GetSampleRate() const { return sampleRate; }
    // The element kept from the last load (null before any).
    MXmlItem const* GetStoredElement() const { return stored.get(); }

private:
    int channels = 0;
    double sampleRate = 0.0;
    std::atomic<float> fed[ViewCount] = {};
    std::atomic<bool> visible[ViewCount] = {};
    float shown[ViewCount] = {};
    std::unique_ptr<MXmlItem> stored;
};

// A horizontal level line drawn over a detector meter: it shows a level
// setting in decibels and dragging it edits that setting. The label sits
// above or below the line. The line is drawn by the editor; this is what it
// is bound to.
struct MLFOMarkerLine
{
    MParameterDoubleBase* parameter = nullptr;
    char const* label = "";
    bool labelAbove = true;
};
