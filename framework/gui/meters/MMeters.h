#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/MControlList.h"
#include "events/MEvent.h"
#include "graphs/MAxisRendererLevelGeneralized.h"
#include "graphs/MLineGraphHorizontal.h"
#include "xml/MXmlItem.h"

class MControl;
class MGraphEditor;
class MLayoutSwitch;
class MLock;
class MPitchDetectorFFT;
class MXmlStore;

// A panel of meter views that a module keeps up to date for its editor (the
// reverb's dynamics meters): it is prepared for a channel count and a sample
// rate, cleared, refreshed on the editor timer and applied to its view
// controls after the editor is set up. The views themselves come with the
// meter controls; until then the panel has none, so refreshing and applying
// do nothing and its settings are empty. Main thread, except that the audio
// thread may try-lock the panel's lock to feed it.
class MMeters : public MEventTarget
{
public:
    // Binds each guide line to its guide value.
    MMeters();
    // Deletes the objects it adopted, the last adopted first.
    ~MMeters() override;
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
    // The square-root sources and view (meters/MMeterSqrViews.h).
    class MSourceSingleValueMaximize;
    template <class Base>
    class MSourceTransformSqr;
    class MViewWaveformAbsSqr;

    // The display objects (meters/MMeterBase.h).
    class MMeterBase;
    class MMeter;
    class MMeterClassic;
    class MTimeGraph;
    class MTimeGraphSingle;
    class MTimeGraphInterval;
    class TimeGraphPosGraphType;

    // The views that create and feed the objects (meters/MMeterViews.h).
    class MView;
    template <class Source, class Graph>
    class MViewT;
    template <class Source, class Meter, class Graph>
    class MViewMT;
    class MViewWaveformAbs;

    // The dB value that time graphs of dB sources show at their bottom.
    static constexpr int DefaultTimeGraphRange = -40;
    // How long one time-graph pixel lasts, seconds.
    static constexpr double DefaultSecondsPerPixel = 0.005;
    // The longest block that sources measure in one call when their owner
    // hands them one channel at a time; longer calls measure their start.
    static constexpr int DefaultMaxBlockSize = 4096;

    // The upper bound of the metered channel count.
    static constexpr int DefaultMaximumChannels = 8;

    // Meters at most the maximum channel count, starting at the first
    // channel kept inside the owner's channels; then Initialize(rate).
    void Initialize(int channels, double sampleRate);
    // Works out the samples per time-graph pixel and, from 1 Hz up,
    // initialises every source, meter and time graph; then the pitch
    // detector.
    void Initialize(double sampleRate);
    // With pitch detection available and a detector: its settings and, from
    // 1 Hz up, the FFT size nearest 85.3 ms at the sample rate. Set-up.
    void InitializePitchDetector();
    // The power of two nearest round(85.3 ms x rate), the smaller on a tie.
    static int PitchFFTSize(double sampleRate);
    // Whether a view should feed its meter or its time graph: a few flag
    // reads, safe on the audio thread.
    bool IsMeterVisible(MMeter const& meter) const noexcept;
    bool IsTimeGraphVisible(MTimeGraph const& graph) const noexcept;
    // Takes a source, a meter or a time graph into the panel (borrowed).
    // A meter's controls go into the strip host's control, else the meter
    // strip, followed by an empty spacer, when either exists.
    void AddSource(MSource& source);
    void AddMeter(MMeter& meter);
    void AddTimeGraph(MTimeGraph& graph);
    // Builds the panel's display under parent: a panel control switching
    // between a disabled placeholder, the meter strip (with the controls of
    // the meters added so far) and the graph editor with every time graph
    // and the write-position marker, its level axes applied; then applies
    // the settings loaded while there was no display. Once per display: a
    // destroyed panel is built again, with the settings it showed. Returns
    // the panel control. The owner connects its enable and graph-mode controls
    // (enableControls, graphModeControls); UpdateMode sets their state.
    MControl& CreateDisplay(MControl& parent);
    // Takes ownership of an object its view created.
    void Adopt(std::shared_ptr<void> object) { owned.push_back(std::move(object)); }
    // Clears the running values of every source and meter. With a lock the
    // audio thread may be feeding them: the reset is posted and applied by
    // the feeding side at the start of its next block.
    void Reset();
    // Applies enabled and mode to the display: the page shown, the enable
    // and graph-mode controls, the meter strip's window sized again.
    void UpdateMode();
    // Feeding side, at the start of a block: applies the resets and time
    // realignments that the GUI posted. Wait-free, allocates nothing; one
    // atomic read when nothing is pending.
    void ApplyRequests() noexcept
    {
        if (pendingRequests.load(std::memory_order_acquire) != 0)
            ApplyPendingRequests();
    }
    // Editor-side refresh; nothing while the panel has no view or is hidden.
    void Update();
    // Applies the settings to the display: mode, the graph editor's level
    // axes, the meters' and graphs' controls, the meter strip's window.
    void LoadUpdateGUI();
    // Saves or loads the meters' display settings.
    void Store(MXmlStore& store);

    int GetChannelCount() const { return channels; }
    int GetFirstChannel() const { return firstChannel; }
    // The first of the owner's channels to meter; kept inside the owner's
    // channels by the next Initialize.
    void SetFirstChannel(int first) { firstChannel = first; }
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
    // The control whose children new meter controls become instead of the
    // meter strip's; borrowed, may be null.
    MControl* stripHost = nullptr;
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
    std::vector<MTimeGraph*> timeGraphs;
    MControl* refreshControls[2] = {nullptr, nullptr};

    // ---- the display, connected by whoever shows the panel (borrowed)
    // Set once the display exists; until then the settings are kept raw
    // and nothing is fed or refreshed.
    char displayCreated = 0;
    // Shows either the meter strip or the graph editor.
    MControl* panelControl = nullptr;
    MControl* disabledPlaceholder = nullptr;
    MControl* meterStrip = nullptr;
    MGraphEditor* graphEditor = nullptr;
    MLayoutSwitch* layoutSwitch = nullptr;
    // Enabled exactly while the panel is enabled.
    MControl* enableControls[2] = {nullptr, nullptr};
    // Enabled exactly while the panel is enabled and shows the graph editor.
    MControlList graphModeControls;
    // The graph editor's two vertical level scales (type 0: no axis).
    MAxisRendererLevelGeneralized levelAxes[2];
    // Optional; configured by InitializePitchDetector.
    std::unique_ptr<MPitchDetectorFFT> pitchDetector;
    // While set nothing is fed or refreshed.
    char frozen = 0;
    // While set the panel feeds and refreshes as if it were shown.
    char externalDisplay = 0;
    // Whether the panel control is visible with a non-empty area.
    char shown = 1;
    // "Mode": 0 the meter strip, otherwise the graph editor.
    char mode = 0;
    // "TimeGraphStatic" is stored only while set.
    char storeStaticFlag = 1;
    // "ProcessHiddenGraphs": time graphs are fed whatever is shown.
    char processHiddenGraphs = 0;
    int maximumChannels = DefaultMaximumChannels;
    // Classic meters: bit 0 horizontal bars, bit 1 the value text, bit 2
    // per-channel value texts, bit 3 texts with the dB unit.
    unsigned char meterDisplayFlags = 2;
    int captionFont = 1;
    int valueFont = 0;
    int valueWidth = 40;
    int captionWidth = 80;
    // Bit 0 pitch detection available, bit 1 tempo sync available.
    unsigned char featureFlags = 0;
    double tempo = 120.0;
    // Bit 3: "Mode" is stored.
    unsigned char optionFlags = 0x1f;
    char detectSecondsPerPixel = 0;
    int tempoSyncValue = 0;
    // The values of the graph editor's four horizontal guide lines.
    double guides[4] = {1.0, 1.0, 1.0, 1.0};
    // Horizontal lines bound to the guide values.
    MLineGraphHorizontal guideLines[4];
    // The stored element while no display exists, and whether one was
    // loaded into it.
    MXmlItem keptSettings{MStringT<60>("Meters")};
    char settingsPending = 0;

    // The name of a display object's stored child: name and suffix with
    // whitespace and everything but ASCII letters and digits removed.
    static MStringT<60> ChildName(MStringT<60> const& name, char const* suffix);

private:
    void InvalidateRefreshControls();
    // Default and minimal sizes of the meter strip's window worked out again.
    void ReinitializeStripWindow();
    void OnGraphEditorDestroyed(MOnNotifyParams& params);
    void OnPanelDestroyed(MOnNotifyParams& params);
    void PlaceMeter(MMeter& meter);
    // Before the graph editor paints: the graphs' data from their sources,
    // and the marker at the static write position.
    void OnPaintTimeGraphs(MOnNotifyParams& params);
    std::shared_ptr<TimeGraphPosGraphType> positionMarker;
    void ApplyPendingRequests() noexcept;
    // Posts or, without a lock, applies at once.
    void Request(unsigned bits, int position);

    static constexpr unsigned RequestReset = 1;
    static constexpr unsigned RequestSync = 2;
    std::vector<std::shared_ptr<void>> owned;
    std::atomic<unsigned> pendingRequests{0};
    std::atomic<int> requestedPosition{0};

    int channels = 2;
    int firstChannel = 0;
    double sampleRate = 0.0;
    int samplesPerPixel = 0;
};
