#pragma once

#include <vector>

class MControl;
class MLock;
class MXmlStore;

// A panel of meter views that a module keeps up to date for its editor (the
// reverb's dynamics meters): it is prepared for a channel count and a sample
// rate, cleared, refreshed on the editor timer and applied to its view
// controls after the editor is set up. The views themselves come with the
// meter controls; until then the panel has none, so refreshing and applying
// do nothing and its settings are empty. Main thread, except that the audio
// thread may try-lock the panel's lock to feed it.
class MMeters
{
public:
    MMeters() = default;
    MMeters(MMeters const&) = delete;
    MMeters& operator=(MMeters const&) = delete;

    // The gain-reduction source and view (meters/MViewGainReduction.h).
    class MSourceGainReduction;
    class MViewGainReduction;

    // The level and waveform sources (meters/MMeterSources.h).
    class MChannel;
    class MSource;
    class MSourceSingleValue;
    class MSourceSingleValueMultiChannel;
    class MSourceSingleValueMultiChannelMaximize;
    class MSourceSingleValueInterval;
    class MSourceWaveform;
    class MSourceWaveformAbs;
    template <class Base>
    class MSourceTransformMLog1;
    template <class Base>
    class MSourceTransformTLogByMeter;
    template <class Base>
    class MSourceTransformLog1;

    // The display objects (meters/MMeterBase.h).
    class MMeterBase;
    class MMeter;
    class MTimeGraph;
    class MTimeGraphSingle;
    class MTimeGraphInterval;
    class TimeGraphPosGraphType;

    // The dB value that time graphs of dB sources show at their bottom.
    static constexpr int DefaultTimeGraphRange = -40;
    // How long one time-graph pixel lasts, seconds.
    static constexpr double DefaultSecondsPerPixel = 0.005;
    // The longest block that sources measure in one call when their owner
    // hands them one channel at a time; longer calls measure their start.
    static constexpr int DefaultMaxBlockSize = 4096;

    // Also works out the samples per time-graph pixel.
    void Initialize(int channels, double sampleRate);
    // Clears the running values.
    void Reset();
    // Editor-side refresh; nothing while the panel has no view or is hidden.
    void Update();
    // Applies the meters' settings to their view controls.
    void LoadUpdateGUI();
    // Saves or loads the meters' display settings.
    void Store(MXmlStore& store);

    int GetChannelCount() const { return channels; }
    int GetTimeGraphRange() const { return timeGraphRange; }
    double GetSampleRate() const { return sampleRate; }
    int GetSamplesPerPixel() const { return samplesPerPixel; }

    // The lock that guards the panel (the owner's meter lock); borrowed.
    MLock* lock = nullptr;
    // Whether the panel shows anything at all ("Enabled").
    char enabled = 1;
    // Time graphs overwrite in place instead of scrolling.
    char timeGraphsStatic = 1;
    // The write position of the static time graphs, recorded by the sources
    // when their buffers are read for painting. GUI thread.
    int staticPosition = 0;
    // The control whose standard colour "shape" time-graph colours adapt to;
    // borrowed, may be null.
    MControl* colorReference = nullptr;
    // Sources size their buffers for this at Initialize (set-up).
    int maxBlockSize = DefaultMaxBlockSize;
    double secondsPerPixel = DefaultSecondsPerPixel;
    int timeGraphRange = DefaultTimeGraphRange;
    // The sources and meters that a plain click on a meter value resets, and
    // the two controls refreshed after it; borrowed here.
    std::vector<MSource*> sources;
    std::vector<MMeterBase*> meters;
    MControl* refreshControls[2] = {nullptr, nullptr};

private:
    int channels = 0;
    double sampleRate = 0.0;
    int samplesPerPixel = 1;
};
