#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "crossovers/MCrossoverFIRFFT.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "crossovers/MCrossoverLevel.h"
#include "crossovers/MCrossoverPanorama.h"
#include "crossovers/MCrossoverSpectral.h"
#include "delays/MDelay.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterTextProxy.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"
#include "xml/MXmlItem.h"

// The plug-in base of the multiband modules: up to six complete single-band
// plug-ins of the module's own kind (the band plug-ins) and an optional
// master plug-in that processes their sum. Per block the input is split into
// bands by one of the crossover types, every band runs through its band
// plug-in with its own gain, panorama, mute, bypass and dry/wet, the bands'
// latencies are aligned, and the sum goes to the master plug-in.
//
// A derived module constructs the base, sets its feature flags, creates the
// band plug-ins (CreateBandPlugins) and the master, then calls
// InitializePluginFeatures of this class.
//
// Threads. Parameter handlers may run on any thread; they only mark the
// crossover as pending (and, for a change of the latency, arm the delayed
// latency report). The rebuild itself runs off the audio thread: on the main
// thread (the parameters' queued change events) under the processing and
// automation locks, or inside the host's set-up. The audio thread consumes a
// pending change at the start of a block only when the rebuild changes
// coefficients in place (IIR edges, level, panorama) and the automation lock
// is free at once; it never waits and never designs an FIR or spectral
// crossover.
class MAudioPluginMB : public MAudioPlugin
{
public:
    struct MCrossoverType
    {
        enum Enum : int
        {
            Analog = 0,
            AnalogLP = 1,
            LinearPhase = 2,
            Hybrid = 3,
            Level = 4,
            Panorama = 5,
            MidSide = 6,
            Parallel = 7,
            Spectrum = 8,
            TonalTransient = 9,
            Serial = 10,
            Reserved2 = 11,
            Reserved3 = 12,
            Reserved4 = 13
        };
        static constexpr int Count = 14;
        static char const* const Names[Count];
    };

    // Feature bits of multibandFlags.
    enum : std::uint16_t
    {
        FlagFixedLayout = 1u << 0,
        FlagDryWet = 1u << 3,
        FlagSeparateDry = 1u << 4,
        FlagInputGain = 1u << 5,
        FlagOutputGain = 1u << 6,
        FlagTempGain = 1u << 7,
        FlagDefaultMBDryWetInput = 1u << 9,
        FlagDefaultMBDryWetOutput = 1u << 10,
        FlagLatencyCompensation = 1u << 11,
        FlagBit12 = 1u << 12,
        FlagMasterSwitch = 1u << 14
    };

    // Tags of the crossover parameters.
    static constexpr int CrossoverTag = 110000;
    static constexpr int LevelCrossoverTag = 92000;
    // The default band edge: log10 of 440 Hz.
    static constexpr double DefaultLimit = 2.6434526764861874;
    // dB to a linear factor: ln 10 / 20.
    static constexpr double DecibelToFactor = 0.11512925464970228;

    // The values one block hands to the band functions.
    struct MultiBandProcessingState
    {
        double inputGainStart = 1.0;
        double inputGainEnd = 1.0;
        double outputGainStart = 1.0;
        double outputGainEnd = 1.0;
        float wetStart = 1.0f;
        float wetStep = 0.0f;
        float wetEnd = 1.0f;
        float dryStart = 0.0f;
        float dryStep = 0.0f;
        bool wetRamp = false;
        bool dryRamp = false;
    };

    using LimitParameter = MParameterTextByValueT<MValueFrequencyLog>;
    using GainParameter = MParameterGainT<MValueGainCO>;
    using PanParameter = MParameterDoubleT<MValuePanorama, double>;
    using PercentParameter = MParameterDoubleT<MValuePercents, double>;

    explicit MAudioPluginMB(MPluginCreateParams& params);
    ~MAudioPluginMB() override;

    // Appends n band plug-ins of the module's single-band class T, each made
    // with this plug-in's creation parameters, as its basic variant, with
    // this plug-in as parent and marked as a sub-plug-in.
    template <class T>
    void CreateBandPlugins(int n, char)
    {
        for (int i = 0; i < n; ++i)
        {
            MPluginCreateParams params = GetCreateParams();
            auto band = std::make_unique<T>(params);
            band->basic = true;
            band->parent = this;
            band->SetPluginFlag(FlagSubPlugin, true);
            bandPlugins.push_back(std::move(band));
        }
    }
    // Takes ownership of the master plug-in (replacing a previous one).
    void SetMasterPlugin(std::unique_ptr<MAudioPlugin> master);

    int GetBandPluginCount() const { return static_cast<int>(bandPlugins.size()); }
    MAudioPlugin& GetBandPlugin(int i) const { return *bandPlugins[static_cast<std::size_t>(i)]; }
    MAudioPlugin* GetMasterPlugin() const { return masterPlugin.get(); }

    // ---- lifecycle (main thread) ----------------------------------------
    void InitializePluginFeatures() override;
    // The default layout of a band count (1..6): edges from the table,
    // neutral band controls; with resetBands the band plug-ins take their
    // initial state back. Returns bands.
    int CreateDefaultBands(int bands, char resetBands);
    // Sets the crossover objects up for a type (set-up, or the main thread
    // under the processing and automation locks).
    void InitCrossover(MCrossoverType::Enum type, char reset);
    // InitCrossover for the current "Crossover type" under the automation
    // lock; the pending mark is cleared only once the rebuild ran.
    void ReInitializeCrossover(char, char reset);
    void Setup_Locked() override;
    void SetupGUI() override;
    void UpdateMaxBlockSize() override;
    void DestroyPlugin() override;
    void GetAudioPluginList(MPointerList<MAudioPlugin, 0>& list) override;
    void LoadUpdate() override;
    void LoadUpdateGUI() override;

    // ---- reports ----------------------------------------------------------
    int GetLatency() override;
    int GetTailSamples() override;
    int GetSilenceDetectionSamples() override;
    void PerformDetectDisableOnSilenceAvailable() override;

    // ---- parameters -------------------------------------------------------
    void AddParameters() override;
    bool IsParameterUsed(int index) override;
    void SendAutomation(int index, double value) override;

    // ---- processing (audio thread) --------------------------------------
    void ProcessBasicPlugin(float** inputs, float** outputs, int n) override;
    void ProcessMultiBand_Crossover(MultiBandProcessingState const& state, int band, float** in, float** out, int n,
                                    float const* levels);
    void ProcessMultiBand_Band(MultiBandProcessingState const& state, int band, float** in, float** out, float** sum,
                               int n);
    void ProcessBypassed(float* samples, int n, int channel) override;
    void PreProcessAudioInitial(int n) override;
    // The bands' latencies aligned (each band delayed to the largest) and
    // the dry signals delayed with their bands, by lines made at set-up:
    // only their lengths change before a block. Audio thread.
    void InitMultiBandLatencyCompensation();
    // The lines for every band and channel, each with room for the longest
    // latency the bands declare. Set-up.
    void PrepareLatencyCompensation();
    // The longest latency a band can report until the next set-up, in
    // samples; the base takes the band's latency now. Modules whose bands'
    // latency follows their parameters give the longest the parameters
    // allow. Set-up.
    virtual int GetBandLatencyCapacity(int band);
    void ProcessUpdate() override;

    // ---- meters -----------------------------------------------------------
    float GetMeterInputGain() override;
    float GetMeterOutputGain() override;
    MStringT<60> GetAdditionalMetersHelpMessage() override;
    void CreateAdditionalMeterItems() override;
    void FinishCreateMeters() override;
    void ProcessMeterGainReduction(int a, int b) override;
    void ProcessGainReport(MAudioPlugin& band, float** gains, int n, int channels) override;
    void ProcessLevelDetectorReport(MAudioPlugin& source, float** samples, int n, int channels) override;

    // ---- state ------------------------------------------------------------
    void Store(MXmlStore& store) override;
    void StoreBandSettings(MXmlStore& store);

    // ---- change handlers ----------------------------------------------------
    void OnCrossoverTypeChange(MOnNotifyParams& params);
    void OnCrossoverChange(MOnNotifyParams& params);
    void OnCrossoverLevelSlopeChange(MOnNotifyParams& params);
    void OnCrossoverAccuracyChange(MOnNotifyParams& params);
    // The queued (main-thread) half of every crossover handler: runs a
    // pending rebuild under the processing and automation locks.
    void OnCrossoverRebuild(MOnNotifyParams& params);
    // Marks the crossover pending and asks the main thread for the rebuild
    // (any thread; lock-free on the audio thread).
    void RequestCrossoverRebuild();
    // The latency changes: the host is told after a quarter of a second of
    // blocks.
    void ArmDelayedLatencyReport();

    // The current type limited to the types that run ("Reserved" ones run as
    // "Serial").
    MCrossoverType::Enum GetCrossoverTypeInUse() const;
    // The band edges' positions (0..1 between 20 Hz and 20 kHz) and the
    // level thresholds of the level-based types, computed without locks.
    void ComputeLevelThresholds(double* thresholds) const;
    // The nearest power of two of v (ties to the lower one; v < 3 itself).
    static int NearestPowerOfTwo(int v);
    // The FIR tap count of a type at a rate and analog slope.
    static int FIRTapCount(int type, int slope, double rate);
    // The spectral FFT size at a rate for a resolution 0..1.
    static int SpectralFFTSize(double rate, double resolution);

    // ---- members ------------------------------------------------------------
    std::int32_t defaultBandCount = 3;
    std::uint16_t multibandFlags = 0x4168;
    bool dryWetAffectsInputGain = true;
    bool dryWetAffectsInputPan = true;
    bool mbDryWetAffectsInputGain = false;
    bool mbDryWetAffectsOutputGain = true;
    float inputFactor = 1.0f;
    float outputFactor = 1.0f;
    bool masterEnabled = true;
    MStringT<60> masterPrefix;
    std::int32_t outputGainTag = 0;
    // With the automation compatibility mode on, older modules list the band
    // pans after everything else; a module that never had that order keeps
    // them in place.
    bool keepsPanOrder = false;

    std::vector<std::unique_ptr<LimitParameter>> bandLimits;
    MValueVolumeSqr limitVolumeText;
    MValuePercents limitPercentText;
    MValuePanorama limitPanoramaText;
    std::vector<std::unique_ptr<GainParameter>> bandGains;
    std::vector<std::unique_ptr<PanParameter>> bandPans;
    std::vector<std::unique_ptr<MParameterBool>> bandMutes;
    std::vector<std::unique_ptr<MParameterBool>> bandBypasses;
    PercentParameter dryWet;
    PercentParameter dryWet2;
    bool wetForcedOff = false;
    bool wetForcedFull = false;
    bool dryForcedOff = false;
    bool dryForcedFull = false;
    GainParameter inputGain;
    GainParameter outputGain;
    GainParameter tempGain;
    double tempGainOutputFactor = 1.0;

    PercentParameter levelCrossoverSlope;
    MParameterDoubleT<MValueVolumeSqr, double> levelCrossoverValue;
    GainParameter crossoverTone;
    PercentParameter crossoverSmoothing;
    PercentParameter crossoverSpectralResolution;
    MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 2>, double> crossoverTransientResolution;
    MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double> crossoverTransientRelease;
    MParameterEnumT<MCrossoverType> crossoverType;
    MParameterEnumT<MCrossoverGeneralizedType> crossoverAnalogMode;

    std::int32_t activeBandCount = 1;
    // Written by the rebuilds (under the processing lock), read by blocks,
    // reports and handlers on other threads.
    std::atomic<std::int32_t> crossoverInUse{0};
    std::atomic<std::int32_t> crossoverLatency{0};
    // The type the last change asked for, recorded by the thread that made
    // the change, so that a block reads it without touching the parameter.
    std::atomic<std::int32_t> requestedType{0};
    bool splitSideChain = false;
    bool linkBands = false;
    // Set by the handlers on any thread, consumed before a block or by the
    // main-thread rebuild.
    std::atomic<bool> crossoverPending{false};

    MCrossoverGeneralized iirCrossover;
    std::vector<MCrossoverGeneralized::StateOptimized<float>> iirStates;
    std::unique_ptr<MCrossoverFIRFFT<float>> firCrossover;
    std::vector<std::unique_ptr<MCrossoverFIRFFT<float>::State>> firStates;
    MCrossoverLevel levelCrossover;
    MCrossoverPanorama panoramaCrossover;
    std::vector<std::unique_ptr<MCrossoverSpectral>> spectralCrossovers;
    std::vector<std::unique_ptr<MAudioPlugin>> bandPlugins;
    MXmlItem defaultBandSettings;
    std::unique_ptr<MAudioPlugin> masterPlugin;
    MSpectralAnalyzerAdvancedT<float, 1024> analyzer;
    std::vector<std::vector<MDelay<float>>> alignmentDelays;
    std::vector<std::vector<MDelay<float>>> dryDelays;
    // Whether the lines above run, and the room their storage was made for.
    bool alignmentInUse = false;
    bool dryDelaysInUse = false;
    int latencyRoom = 0;
    bool collapsedBandEditor = false;
    bool collapsedMultiBandMeters = true;

    // The multiband gain meter: per meter channel (2) the deepest gain of
    // the active, unmuted bands over the last block. Reports are taken only
    // while gain metering is on.
    bool gainMeteringEnabled = false;
    std::vector<std::vector<float>> gainReport;

    // The crossover type whose limit texts are in force (-1: none yet).
    std::int32_t limitTextType = -1;
    // Rebuilds that ran (for the tests of the pending path).
    std::atomic<int> crossoverRebuilds{0};

protected:
    // Whether the editor window is open and shown.
    bool IsEditorShown();
    // Block buffers for the largest block (set-up).
    void SizeBlockBuffers();
    // Sets a limit's text formatter for a type (under the limit's lock).
    void ApplyLimitTexts(int type);
    // Whether a type's rebuild only changes coefficients in place.
    static bool RebuildsInPlace(int type);
    // Ramps of a gain parameter in linear factors.
    static void GainRamp(GainParameter& gain, double& start, double& end, int n);
    // One block of at most the buffers' length.
    void ProcessBlock(float** inputs, float** outputs, int n);
    // A pending crossover change at the start of a block: applied in place
    // when that allocates nothing and the automation lock is free at once,
    // else handed to the main thread.
    void ConsumePendingCrossover();
    void SetEditedAndProcessingLimit(int j, double x);
    bool MasterRuns() const;

    MStaticList<float, 0> blockStorage;
    MStaticList<float*, 0> bandSignal;
    MStaticList<float*, 0> bandOutput;
    MStaticList<float*, 0> sumSet;
    MStaticList<float*, 0> singleOutput;
    float* levelPointer = nullptr;
    float* dryPointer = nullptr;
    int blockCapacity = 0;
    int blockChannels = 0;
    // The main-thread rebuild that the handlers and the block ask for.
    MEvent<MOnNotifyParams> rebuildEvent;
    MDeferredNotification rebuildRequest{rebuildEvent, MOnNotifyParams(&MEventProcessor::Global, nullptr)};
};
