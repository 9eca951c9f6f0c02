#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "envelopes/MEnvelope.h"
#include "interpolation/MSmoothGauss.h"
#include "spectrum/MSpectralAnalyzer.h"
#include "runtime/MServiceSlot.h"
#include "threads/MLock.h"

class MControl;
class MSynchronizer;
class MXmlStore;

// How the channels of a fed set become the analysed signal.
struct MSpectralAnalyzerChannelMode
{
    enum Enum
    {
        Left = 0,
        Right = 1,
        Mix = 2,
        LeftAndRight = 3
    };
    static constexpr int Count = 4;
    static const char* const Names[Count];
};

template <class T, int N>
class MSpectralAnalyzerAdvancedT;

// The analyzer's display half lives in the GUI library, which installs its
// implementation at its static initialisation; with none installed an
// analyzer makes no display and its zoom state is neither saved nor loaded.
class MSpectralAnalyzerDisplayServices
{
public:
    // Makes a display of the analyzer as a child of parent (which owns it).
    virtual MControl* CreatePlainEditor(MSpectralAnalyzerAdvancedT<float, 1024>& analyzer, MControl& parent) = 0;
    // Saves or loads the displays' shared zoom state in its element.
    virtual void StoreZoom(MSpectralAnalyzerAdvancedT<float, 1024>& analyzer, MXmlStore& store) = 0;

    static MServiceSlot<MSpectralAnalyzerDisplayServices> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MSpectralAnalyzerDisplayServices() = default;
};

// The analyzer that owners embed: the measuring engine plus the user's
// settings, two analysed signals (the main one and a second one for
// comparisons), channel selection and mixing, a pre-filter curve, the
// settings archive and the intake of the owner's blocks.
//
// Threads: the owner sets it up, loads and saves it (Initialize, Store) on
// its main thread; Process, ProcessSilence, ProcessInput and ProcessOutput
// run on the audio thread, allocate nothing and never wait: the engine takes
// a new configuration over at a block boundary, and the intake's own lock is
// only tried (a busy intake skips the analysis of that block, never the
// audio). The settings the intake reads are atomics; the others belong to
// the main thread.
template <>
class MSpectralAnalyzerAdvancedT<float, 1024> : public MSpectralAnalyzerT<float, 1024>
{
public:
    using Base = MSpectralAnalyzerT<float, 1024>;
    static constexpr int Size = 1024;
    static constexpr int ExtraStateCapacity = 4;

    // Option bits the owner sets before use.
    enum : std::uint8_t
    {
        OptionSideChain = 2,    // the owner offers its side-chain signal
        OptionInput = 4,        // the owner offers its input signal
        OptionLogFrequency = 8, // displays: logarithmic frequency axis
        OptionLevelAxis = 16,   // displays: level unit texts on the first axis
        OptionSecondAxis = 32,  // displays: a second level axis
        OptionNoteReadout = 64  // displays: cursor read-out with note names
    };

    // A colour as stored: red, green, blue and opacity bytes.
    struct Color
    {
        std::uint8_t r = 0, g = 0, b = 0, a = 255;
        bool operator==(Color const&) const = default;
    };

    // The look of one curve (one per processor type, one for the comparison).
    struct MAppearance
    {
        float fill = 1.0f;
        float line = 1.0f;
        int lineWidth = 1;
        char peaks = 0;
        char showColorValues = 0;
        char showColorValuesFill = 0;
        Color color0;
        Color color1;
        Color defaultColor0;
        Color defaultColor1;

        // Only what differs from the defaults is written; loading sets a
        // missing attribute to its default.
        void Store(MXmlStore& store);
    };

    MSpectralAnalyzerAdvancedT();
    ~MSpectralAnalyzerAdvancedT() override;

    // Set-up (main thread): below 1 Hz (or NaN) nothing; otherwise sizes the
    // engine by the settings and applies them (InitializeSubSystems).
    void Initialize(double rate, char reset);
    // Set-up for an owner whose analyzer nobody may read (no editor): as
    // Initialize when something reads it already (a display attached,
    // running hidden, buffers made before) or always is set; otherwise only
    // the rate is kept, and the buffers are made by the first
    // PrepareForReader. Until then the intake takes nothing. Main thread.
    void InitializeForReaders(double rate, char reset, bool always);
    // Makes the buffers a set-up left for later (nothing otherwise): what a
    // reader calls before it first reads, and AttachDisplay does. Main
    // thread; blocks may run meanwhile.
    void PrepareForReader();
    // The buffers are made (a set-up or a reader made them).
    bool IsPrepared() const noexcept { return prepared.load(std::memory_order_acquire); }
    // Applies the settings to the states and the pre-filter; with rebuild
    // set the states take new state settings. Main thread.
    void InitializeSubSystems(char rebuildStates);
    // The smoothing width from "Smoothness".
    void UpdateSmoothness();
    double GetSampleRate() const { return sampleRate; }

    // Saves or loads every setting by the store's direction (main thread).
    void Store(MXmlStore& store);
    // A display as a child of parent, through the installed
    // MSpectralAnalyzerDisplayServices; null while none is installed.
    MControl* CreatePlainEditor(MControl& parent);

    // The source code 0..5 for "Source" and the offered signals, or -1 when
    // the owner offers signals and "Source" names none.
    int GetRealSource() const noexcept;

    // Audio thread: one block of input, side-chain and output sets.
    void Process(float** input, float** sideChain, float** output, int count, int channels) noexcept;
    // Audio thread: count samples of silence, so that the displays fall back.
    void ProcessSilence(int count) noexcept;
    // Audio thread: the split intake around an owner's processing; the
    // signals that the real source names go the same road as in Process.
    void ProcessInput(float** input, float** sideChain, int count, int channels) noexcept;
    void ProcessOutput(float** output, int count, int channels) noexcept;
    // Audio thread: target -1 or 0 is state A, 1 state B.
    void ProcessChannels(float** channels, int samples, int channelCount, int target) noexcept;

    void PostProcessResults(Spectrum& spectrum) override;

    // Extra states of other components (owned by them); a negative type
    // asks for all five processor types. Main thread, while the intake is
    // not running; false when every place is taken.
    bool AddExtraState(State& state, int type);
    void RemoveExtraState(State& state);

    // The displays (controls of the GUI, borrowed) attach and detach on the
    // main thread; their number opens the intake's gate. False when every
    // place is taken.
    static constexpr int DisplayCapacity = 8;
    bool AttachDisplay(MControl& display);
    void DetachDisplay(MControl& display);
    int GetDisplayCount() const noexcept { return displayCount.load(std::memory_order_relaxed); }
    MControl* GetDisplay(int index) const { return displays[index]; }

    // The owner's synchronizer (borrowed; its automation lock).
    MSynchronizer* synchronizer = nullptr;
    std::uint8_t options = OptionLogFrequency | OptionLevelAxis | OptionNoteReadout;
    float defaultAlpha = 0.75f;

    // Settings, by their stored names. Those the intake reads are atomics.
    char enabled = 1;
    std::atomic<int> source{1};
    double slope = 3.0;
    double gain = 0.0;
    double deharmonize = 0.0;
    double decay = 0.0;
    std::atomic<int> channelMode{MSpectralAnalyzerChannelMode::Mix};
    char normalize = 1;
    std::atomic<char> freeze{0};
    char superResolution = 0;
    int viewType = 0;
    float alpha = 0.75f;
    double averageLength = 0.3;
    double smoothness = 0.05;
    double timeResolution = 0.0;
    double peakDetection = 0.0;
    double peakDetectionThreshold = -40.0;
    char maximizedSmoothing = 0;
    char logAveraging = 1;
    std::atomic<char> enableWhenHidden{0};
    int resolutiondB = -60;
    int fftSizePow = 12;
    int overlapPow = 2;
    int windowTypeSetting = MSignalWindowType::Hann;
    MEnvelope prefilter;
    double depth = 1.0;
    char curveEnabled[TypeCount] = {1, 0, 0, 0, 0};
    MAppearance appearances[TypeCount];
    char comparisonEnable = 0;
    Spectrum comparison;
    MAppearance comparisonAppearance;
    char sonogramEnabled = 0;
    float sonogramAlpha = 1.0f;
    Color colors[5];

    // Applied values, copied when the sub-systems are rebuilt.
    std::atomic<char> spectrumActive{0};
    std::atomic<char> sonogramActive{0};
    std::atomic<int> activeChannelMode{MSpectralAnalyzerChannelMode::Mix};
    char appliedEnabled[TypeCount] = {0, 0, 0, 0, 0};
    float sharedMaximum = 1.0f;
    char useSharedMaximum = 1;
    char prefilterActive = 0;
    float prefilterGains[1024] = {};
    int smoothingWidth = 1;
    // The displays' smoothing of the spectra (the graphs run it on the main
    // thread): its room for the widest kernel is made by the first display
    // attached, not by every analyzer of every instance with no editor open.
    MInterpolation::SmoothGauss<float> smoother{1};

    // The two analysed signals.
    State stateA;
    State stateB;

    static Color DefaultColor(int index);

    // What the display half (GUI library) keeps per analyzer: its views and
    // their shared zoom. Destroyed first of the analyzer's members, while
    // the states its graphs read still exist.
    class DisplayData
    {
    public:
        virtual ~DisplayData() = default;
    };
    DisplayData* GetDisplayData() const { return displayData.get(); }
    void SetDisplayData(std::unique_ptr<DisplayData> data) { displayData = std::move(data); }

private:
    bool GateOpen() const noexcept;
    void Feed(float** p, float** q, float** r, int count, int channels) noexcept;
    void FeedState(State& state, float const* samples, int count) noexcept;
    void FeedSilence(State& state, int count) noexcept;
    void ResetPrefilter();

    double sampleRate = 0.0;
    // Set after the first Initialize, read by the intake's gate; a set-up
    // that left the buffers for later, and its reset flag.
    std::atomic<bool> prepared{false};
    bool preparationPending = false;
    char pendingReset = 0;
    MControl* displays[DisplayCapacity] = {};
    std::atomic<int> displayCount{0};
    // Tried by the intake: two feeders never run at once.
    MLock intakeLock;
    std::atomic<State*> extraStates[ExtraStateCapacity] = {};
    int extraTypes[ExtraStateCapacity] = {};
    // Last: goes first.
    std::unique_ptr<DisplayData> displayData;
};
