#pragma once

#include "buffers/MAudioBuffer.h"
#include "containers/MArray.h"
#include "containers/MList.h"
#include "core/MPresetBase.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "fft/MFFT.h"
#include "interpolation/MSmoothGauss.h"
#include "modulators/MOscillatorParameterEvents.h"
#include "memory/MTemp.h"
#include "oscillators/MOscillatorInterpolator.h"
#include "presets/MPresetManager.h"
#include "text/MKeywordResolver.h"
#include "text/MString.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"
#include "threads/MRWLock.h"

#include <atomic>
#include <cstdint>
#include <memory>

class MParameterExtOscillator;

// How a signal generator makes its shape: a morph of built-in shapes with
// the custom layers ("Normal"), or a sum of harmonics ("Harmonics").
struct MOscillatorMode
{
    enum Enum : std::int32_t
    {
        Normal = 0,
        Harmonics = 1
    };
    static constexpr int Count = 2;
    static const char* const Names[Count];
    // Normal for an empty or unknown text.
    static Enum ParseString(MStringT<60> const& text);
};

// One FFT scratch block of the editors' renders (MFFTTempType), taken
// from a shared pool for a scope and given back at its end. The pool grows
// by one block whenever more are held at once than ever before (main
// thread: the audio renders bring their own scratch).
class MOscillatorFFTTemp
{
public:
    MOscillatorFFTTemp();
    ~MOscillatorFFTTemp();
    MOscillatorFFTTemp(MOscillatorFFTTemp const&) = delete;
    MOscillatorFFTTemp& operator=(MOscillatorFFTTemp const&) = delete;

    // Room for the FFT size times 8 bytes.
    float* GetBuffer();

    static MLock Lock;
    static MList<MFFTTempType, 4> Temps;
    static MListT<MFFTTempType*, MItemType::Value, 1, 4> TempsAvailable;

private:
    MFFTTempType* block;
};

// The signal-generator model: one periodic shape rendered into a table of
// 8192 floats with guard points, read by modulators through the
// interpolator. Every setting exists twice: editors, parameters and
// storage change the edited copy; InitializeByEdited copies it to the
// processing copy, which Initialize renders under the render lock.
//
// Threads: the model is edited on the main thread. Initialize also runs on
// the audio thread (an LFO whose shape changed): there it only tries the
// render lock and uses scratch the oscillator owns, so it allocates nothing.
// The editors' renders (RenderEdited) use pooled scratch and the shared
// smoother under its own lock. Flags are atomic.
class MOscillator : public MPresetBaseWithStore
{
public:
    static constexpr int TableSize = 8192;
    static constexpr int HarmonicCount = 256;
    static constexpr int GeneratorSettingCount = 10;
    static constexpr int MaxStepCount = 32;
    static constexpr int StepShapeCount = 37;
    static constexpr int StepShapeSize = 1024;
    static constexpr int EssentialCount = 16;
    // The harmonic copies of "Normal" mode: the shape read 2 .. 8 times.
    static constexpr int FirstHarmonicCopy = 2;
    static constexpr int HarmonicCopyCount = 7;

    struct MHarmonicDetectionMode
    {
        enum Enum : std::int32_t
        {
            Quick = 0,
            AccurateByDetection = 1,
            AccurateByPitch = 2
        };
        static constexpr int Count = 3;
        static const char* const Names[Count];
        // AccurateByPitch for an empty or unknown text.
        static Enum ParseString(MStringT<60> const& text);
    };

    // The shape-independent settings of "Normal" mode, one per oscillator.
    struct SettingsNormal
    {
        SettingsNormal();
        // Back to the defaults (custom shape, no custom sample, 8 steps ...).
        void Clear();
        // The custom shape (0, 0), (0.25, 1), (0.75, -1), (1, 0).
        void CreateDefaultCustomShape();

        MEnvelope customShape;
        char customSamplePresent = 0;
        MArray<float, TableSize> customSample;
        int stepCount = 8;
        MArray<int, MaxStepCount> stepTypes;
        char stepBaseLowest = 1;
        int stepQuantization = 1;
        double fundamental = 1.0;
        char transformEnable = 0;
        char amplitudeTransformEnable = 0;
        MEnvelope transform;
        MEnvelope amplitudeTransform;
    };

    struct ParameterSetNormal
    {
        ParameterSetNormal();

        double shapePosition = 5.0;
        double envelopeDepth = 0.0;
        double stepDepth = 0.0;
        double smoothness = 0.0;
        double customSampleDepth = 0.0;
        double phase = 0.0;
        double skew = 0.0;
        double fullSkew = 0.0;
        double halve = 0.0;
        // Index N - 2 for the copy read N times per period.
        MArray<double, HarmonicCopyCount> harmonicLevels;
        MArray<double, HarmonicCopyCount> harmonicPhases;
        MArray<double, MaxStepCount> stepValues; // 1, -1, 1, -1 ...
        char postEnable = 0;
        char postWrap = 0;
        double postScale = 1.0;
        double postAdd = 0.0;
    };

    // The harmonics and the settings they are generated from.
    struct ParameterSetHarmonics
    {
        ParameterSetHarmonics();

        MArray<float, HarmonicCount> magnitudes; // [0] = 1
        MArray<float, HarmonicCount> phases;
        double harmonicity = 0.5;
        double slope = -0.5;
        double fullness = 0.5;
        double fundamentalMinimum = 0.75;
        double sampleRatio = 1.0;
        double sharpen = 0.0;
        double noise = 0.0;
        double clean = 0.0;
        double compress = 0.0;
        double harmonize = 0.0;
    };

    MOscillator();
    MOscillator(MOscillator const&) = delete;
    MOscillator& operator=(MOscillator const&) = delete;
    ~MOscillator() override;

    // ---- model --------------------------------------------------------
    // Every shape setting back to its default, then InitializeByEdited and
    // Initialize. Normalize, Invert, the switches and the sample path stay.
    void SetDefault();
    // The processing settings := the edited ones, under the render lock
    // (waiting for it).
    virtual void InitializeByEdited();
    // Changed; the harmonics stay. Queues the changed event once (any
    // thread, the audio thread included).
    void SetChanged();
    // Changed, and the harmonics are to be regenerated at the next render.
    void SetChangedHarmonicGenerator();
    // Queues onHighlightPosition once, for the editors to redraw the
    // position the owner's processing recorded. Any thread.
    void NotifyHighlightPosition() { highlightPositionChanged.QueueOnce(); }
    void OnRandomizeHandler(MOnNotifyParams& params);

    // The shared tables, built once per process (any thread; concurrent
    // first calls wait for the one that builds).
    static void InitializeEssentialShapes();
    // The name of a shape position: "Sine", "75% Sine, 25% Harmonics" ...
    static MStringT<60> GetText(double position);

    // ---- rendering ------------------------------------------------------
    // Renders the processing settings into the table and its guard points
    // under the render lock. On a real-time thread the lock is only tried:
    // false when it was busy (nothing rendered; render again later).
    bool Initialize();
    // Renders the edited settings into buffer (8192 samples, no guard
    // points) for display. Main thread.
    void RenderEdited(float* buffer);
    void RenderNormal(float* out, ParameterSetNormal& set, char processing);
    void RenderStepSequencer(ParameterSetNormal const& set, float* out, double depth) const;
    void RenderHarmonics(float* out, ParameterSetHarmonics& set, char processing);

    // ---- harmonics and samples -----------------------------------------
    // Regenerates the magnitudes and phases of a set from its generator
    // settings. Allocates nothing. On a real-time thread the render lock is
    // only tried: when busy, the harmonics dirty flag is raised for the
    // next Initialize and nothing changes.
    virtual void HarmonicGenerator(ParameterSetHarmonics& set);
    void RandomizeHarmonicGenerator(double amount);
    void ConvertBufferToHarmonics(float* buffer, MArray<float, HarmonicCount>& magnitudes,
                                  MArray<float, HarmonicCount>& phases);
    void ConvertShapeToHarmonics();
    // Main thread; throws MException "The specified sample is empty.".
    void LoadCustomSample(MAudioBuffer& buffer);
    void ClearCustomSample();
    void HarmonicGeneratorAnalyzeSample();

    // ---- storage --------------------------------------------------------
    void Store(MXmlStore& store) override;
    void StoreAdvancedSettings(MXmlStore& store);
    void StoreHarmonics(MXmlStore& store);
    void StoreHarmonicGenerator(MXmlStore& store);

    // ---- presets ---------------------------------------------------------
    bool SavePreset(MXmlItem& preset, int index, MControl& parent, char silent, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& preset, MControl* parent) override;
    void RandomizeUsingPresets() override;

    float* GetTable() { return table + MOscillatorInterpolator::GuardsBefore; }
    float const* GetTable() const { return table + MOscillatorInterpolator::GuardsBefore; }
    MSynchronizer* GetRenderLock() const { return synchronizer; }
    // Points the render lock and the three envelopes' locks at an owner's
    // lock (null: back to the oscillator's own).
    void SetRenderLock(MSynchronizer* lock);

    // ---- shared tables ---------------------------------------------------
    static float Essentials[EssentialCount][TableSize];
    static float EssentialsRectangleHFO[TableSize];
    static float StepSequencerShapes[StepShapeCount][StepShapeSize];
    static const char* const TypeNames[EssentialCount];
    static const char* const StepSequencerTypeNames[StepShapeCount];
    static MKeywordResolver<EssentialCount, 2, int> KeywordResolver;
    static std::atomic<bool> PrecomputationDone;
    // Shape positions; -1 until the tables are built.
    static double Triangle;
    static double Sine;
    static double Default;
    static double Rectangle;
    static double Saw;
    // "Show position", shared by all oscillators: written by the GUI,
    // read by the modulators' processing on the audio thread (relaxed).
    static std::atomic<bool> ShowHighlightPosition;
    // The editors' FFT of 8192 points (inverse scaled by 1/8192), used under
    // FFTLock; the audio renders use their oscillator's own.
    static MFFT<float> FFT;
    static MLock FFTLock;

    // ---- state, in declaration order -------------------------------------
    MOscillatorInterpolator interpolator;

private:
    float table[MOscillatorInterpolator::GuardsBefore + TableSize + MOscillatorInterpolator::GuardsAfter] = {};

public:
    // Written by every render (the editors' too), read for display.
    std::atomic<double> morphFraction{0.0};
    char normalize = 1;
    char invert = 0;
    MSynchronizer* synchronizer = nullptr;
    MRWLock renderLock;
    // The editors' smoother, shared by their renders under its lock.
    MInterpolation::SmoothGauss<float> smoother;
    MLock smootherLock;
    SettingsNormal settingsNormal;
    ParameterSetNormal processingNormal;
    ParameterSetNormal editedNormal;
    int harmonicCount = 32;
    std::uint64_t seed = 0;
    double samplePosition = 0.2;
    double sampleAveraging = 1.0;
    MHarmonicDetectionMode::Enum detectionMode = MHarmonicDetectionMode::AccurateByPitch;
    MStringT<60> sampleFilePath;
    char sampleAvailable = 0;
    MAudioBuffer loadedSample;
    MAudioBuffer analysedPeriod;
    MArray<float, HarmonicCount> sampleMagnitudes;
    MArray<float, HarmonicCount> samplePhases;
    MStringT<60> analysisStatus;
    ParameterSetHarmonics processingHarmonics;
    ParameterSetHarmonics editedHarmonics;
    MPresetManager presetManager;
    // The changed event (SetChanged, SetChangedHarmonicGenerator) and the
    // initialized event (end of Initialize); both queued once on the global
    // event processor, so any thread may raise them.
    MEvent<MOnNotifyParams> onReinitialize;
    MEvent<MOnNotifyParams> onInitialized;
    // The highlight position moved (NotifyHighlightPosition); its record's
    // value is the oscillator's address.
    MEvent<MOnNotifyParams> onHighlightPosition;
    // Read by every render; an editor changes it through SetMode, which
    // waits for a render in progress.
    MOscillatorMode::Enum mode = MOscillatorMode::Normal;
    void SetMode(MOscillatorMode::Enum value);
    char highFrequencyUse = 0;
    char interpolateShapeChanges = 1;
    MParameterExtOscillator* extension = nullptr;
    // The playing position (0..1, negative when none), written by the
    // modulator processing on the audio thread and read by the viewer on the
    // GUI thread: relaxed loads and stores.
    std::atomic<double> highlightPosition{-1.0};
    char interpolate10 = 1;
    char assignable = 1;
    std::atomic<char> changed{0};
    std::atomic<char> regenerateHarmonics{0};

    // ---- what the parameter wrappers listen on ---------------------------
    // The second-table switch (off in a new oscillator); the parameter
    // extension gives the generator family older version numbers when set.
    char secondTable = 0;
    MOscillatorParameterEvents parameterEvents;

private:
    // Where a render takes its scratch, smoother and FFT: the audio renders
    // from the oscillator, the editors' from the pools under their locks.
    struct RenderContext;
    void RenderNormalIn(float* out, ParameterSetNormal& set, RenderContext& context);
    // The steps of RenderNormalIn, in their order, over the work table w
    // with the scratch tables b and c. The two built-in shapes at the shape
    // position crossfaded with the envelope shape, the step sequencer and
    // the custom sample (the position and a missing sample's depth written
    // back to set).
    void MixShapes(float* w, float* c, ParameterSetNormal& set, RenderContext& context);
    // Phase, skew, full skew and halve: the time warps of the settings.
    void WarpTime(float* w, float* b, ParameterSetNormal const& set);
    // The shape added to itself read 2 .. 8 times per period.
    void AddShapeCopies(float* w, float* b, ParameterSetNormal const& set);
    // The drawn time warp, then the Gaussian smoothing.
    void TransformAndSmooth(float* w, float* b, float* c, ParameterSetNormal const& set, RenderContext& context);
    // On the finished table out: the drawn level curve, post scale and
    // offset with fold or clip, and the inversion.
    void ShapeLevels(float* out, float* c, ParameterSetNormal const& set, RenderContext& context);
    void RenderHarmonicsIn(float* out, ParameterSetHarmonics& set, RenderContext& context);
    void HarmonicGeneratorLocked(ParameterSetHarmonics& set);
    void ApplyGuardPoints();
    static void BuildEssentialShapes();

    // Owned scratch of the processing render: 3 x 8192 floats of work and
    // one FFT block, its smoother (set up for the widest kernel) and FFT.
    std::unique_ptr<float[]> processingScratch;
    std::unique_ptr<float[]> processingFFTBlock;
    MInterpolation::SmoothGauss<float> processingSmoother;
    MFFT<float> processingFFT;
    MEnvelopeComputer customShapeComputer;
    MEnvelopeComputer transformComputer;
    MEnvelopeComputer amplitudeTransformComputer;
    MDeferredNotification reinitialize;
    MDeferredNotification initialized;
    MDeferredNotification highlightPositionChanged;
};
