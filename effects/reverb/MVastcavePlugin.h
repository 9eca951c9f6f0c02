#pragma once

#include <array>
#include <atomic>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "data/MKeptByBits.h"
#include "delays/MDelay.h"
#include "delays/MDelayGrower.h"
#include "delays/MDelayMod.h"
#include "reverb/MVastcaveEarlyGenerator.h"
#include "reverb/MVastcaveEnums.h"
#include "reverb/MVastcaveLateGenerator.h"
#include "reverb/MVastcaveParameters.h"
#include "reverb/MVastcaveSections.h"

// The reverb effect module ("Vastcave"): one complete plug-in that the
// modular host creates through its registry. Four early-reflection and six
// late-reverb generators, chained in series or summed in parallel, an
// early/late balance, a global output stage, stereo tools and an
// equal-power dry/wet, with a dynamics section and two dynamic equalizers
// placed at selectable points. Everything is held by value.
//
// Threads: construction, InitializePluginFeatures, SetupGUI and
// ProcessUpdate on the main thread; SetupBasicPlugin inside the core's
// locked set-up; ProcessBasicPlugin, AnyChangeNotify before a block and
// GetSilenceDetectionSamples on the audio thread, where nothing allocates:
// the block's scratch and every module delay line get their storage at
// set-up.
class MVastcavePlugin : public MAudioPlugin
{
public:
    using GeneratorBase = MVastcaveGeneratorBase;
    using EarlyGenerator = MVastcaveEarlyGenerator;
    using LateGenerator = MVastcaveLateGenerator;
    using DynamicsData = MVastcaveDynamicsData;
    using EQData = MVastcaveEQData;
    using ERMode = MVastcaveERMode;
    using EQLocation = MVastcaveEQLocation;
    using MEarlyPoint = MVastcaveEarlyPoint;
    using MEarlyPointList = MVastcaveEarlyPointList;
    using MEarlyPointGraph = MVastcaveEarlyPointGraph;

    static constexpr int EarlyCount = 4;
    static constexpr int LateCount = 6;
    // The seed of the set-up's random generator.
    static constexpr std::uint64_t SetupSeed = 0x27659335;
    // The longest global predelay and right delay, in seconds.
    static constexpr double MaximumPredelay = 1.0;
    static constexpr double MaximumRightDelay = 0.1;

    explicit MVastcavePlugin(MPluginCreateParams& params);
    ~MVastcavePlugin() override;

    void AnyChangeNotify() override;
    void SetupGUI() override;
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    void ProcessUpdate() override;
    void InitializePluginFeatures() override;
    void SetupBasicPlugin() override;
    // The core's set-up with both equalizers' rebuild requests held: the
    // set-up's parameter initialisation asks once per band parameter, one
    // rebuild after it serves them all.
    void Setup_Locked() override;
    int GetSilenceDetectionSamples() override;
    // The core's part, then the taps of ER 1 to 4 ("ERTaps0" to "ERTaps3"),
    // the equalizers, their analyzers and the dynamics meters, each in a
    // child element of its own (appended when missing).
    void Store(MXmlStore& store) override;
    // A panel preset: the core's group store; an early generator's main
    // group also keeps its taps beside its parameters.
    bool StoreGroup(MParameterWithGUI& group, MXmlStore& store) override;
    void StoreERTaps(EarlyGenerator& generator, MXmlStore& store);

    // The sections' declarations and set-up, called in the orders above.
    void InitializeER();
    void InitializeLR();
    void InitializeDynamics();
    void InitializeEQ(int slot);
    void SetupLR(MRandT<MRandBase, unsigned int>& random);
    void SetupDynamics();
    void UpdateDynamics();
    void UpdateEarlyGraphs();
    // The grower of the predelay lines (tests wait for its worker).
    MDelayModGrower& GetPredelayGrower() noexcept { return predelayGrower; }
    void UpdateLogViewLR();

    // The sections' processing (block processing).
    void ProcessEQ(int slot, float** channels, float** side, int count);
    void ProcessDynamics(float** key, float** source, float** side, float** destination, int count);

    // The generator output stages. Audio thread; allocation-free.
    // Cross-feed: false when the destination was not written and the dry
    // signal serves unchanged. Without an input (input null) previous may
    // be null too: silence, as a cleared buffer would give, unread.
    bool PerformCross(MVastcavePrevIn* input, MVastcavePercents& cross, float** dry, float** previous,
                      float** destination, int count);
    // Vibrato from source into destination (which may be the same): false
    // when the depth is 0 and nothing was written.
    bool PerformVibrato(GeneratorBase& generator, MVastcavePercents& depth, MVastcaveRate& rate, float** source,
                        float** destination, double* modulation, int count);
    void PerformPostprocessing(MVastcavePanorama& panorama, MVastcaveWidening& widening, MVastcaveTime4& predelay,
                               MParameterBool& invert, MStaticListC<MDelayMod<float>, 2>& lines, float** channels,
                               int count);
    template <class States>
    void PerformBaseFilter(MVastcaveFrequencyLog& frequency, MVastcaveQ& q, MFilterType::Enum type, float** channels,
                           int count, States& states);

    // Handlers.
    void OnParameterChange_AuditionMid(MOnNotifyParams& params);
    void OnParameterChange_AuditionSide(MOnNotifyParams& params);
    void OnUpdateEarlyGraphs(MOnNotifyParams& params);
    void OnParameterChange_Redraw(MOnNotifyParams& params);
    // A late generator's "Algorithm" text changed: its copy for the change
    // path is refreshed and the change path asked for. Main thread.
    void OnAlgorithmChange(MOnNotifyParams& params);
    // A late-generator parameter's processing value changed: wakes the
    // plug-in when it sleeps on silence (audio thread only), so that the
    // change path builds the network the change needs while it is silent
    // rather than with the sound that would wake it.
    void OnLateParameterChange(MOnNotifyParams& params);

    // The samples of the longest block the scratch holds.
    int GetScratchCapacity() const { return scratchCapacity; }

    // The early and late factors of the early/late angle theta (its cosine
    // and sine), kept with the angle they were taken of: every block asks,
    // and the same bits of the angle give the same factors. Audio thread.
    struct MixFactors
    {
        void Of(float theta, float& earlyFactor, float& lateFactor);

        MKeptByBits<float, std::array<float, 2>> kept;
    };

    // ---- members, in construction order -----------------------------
    MParameterGroup globals;
    MVastcavePercents dryWet;
    MVastcaveTime4 predelay;
    MVastcavePercents earlyLate;
    MVastcaveWidening widening;
    MVastcaveGain gain;
    MVastcaveVolume volume;
    MVastcavePanorama panorama;
    MVastcaveRightDelay rightDelay;
    MParameterBool mid;
    MParameterBool side;
    MParameterBool swapLR;
    MParameterBool invert;
    MParameterBool parallel;
    MParameterBool gainCompensation;
    MStaticListC<MDelayMod<float>, 2> predelayLines;
    MDelay<float> rightDelayLine;
    EarlyGenerator early[EarlyCount];
    LateGenerator late[LateCount];
    bool lateStatusRefresh = false;
    // The editor's status line of each late generator (no status view is
    // attached in this product; the text is kept).
    MStringT<60> lateStatus[LateCount];
    DynamicsData dynamics;
    EQData eq[2];
    int maximumModulationDepth = 0;

    // The generators' output buffer (a pointer per channel, each as long as
    // the longest block): what it holds between blocks is never read, so
    // tests may fill it there.
    float** GetGeneratorOutput() const noexcept { return generatorOutput; }

private:
    MixFactors mixFactors;
    void OnAudition(MParameterBool& other, int otherIndex);
    void SizeScratch(int channels, int samples);
    void ProcessBlock(float** in, float** out, int count);
    void RunEarlyGenerator(int index, float** input, float** out, int count, float earlyFactor, bool parallelMode,
                           bool compensation, double& parallelCount);
    // Postprocessing and the two filters on the generator output buffer.
    void RunOutputStages(GeneratorBase& state, MVastcaveGeneratorParameters& parameters, int count);
    void RunLateGenerator(int index, float** input, float** out, int count, float earlyFactor, float lateFactor,
                          bool parallelMode, bool compensation, double& parallelCount, bool& earlyScaled);

    // Keeps the two audition handlers from running inside each other on one
    // thread (each thread has its own count). Initial-exec: read without a
    // call, also in a loaded module.
    [[gnu::tls_model("initial-exec")]] static inline thread_local int auditionGuard = 0;
    // Set by an audition handler on the audio thread: the switch it turned
    // off (0 "Mid", 1 "Side") still owes the host and the editor its
    // notification, which ProcessUpdate gives.
    std::atomic<bool> auditionNotifyPending[2] = {false, false};
    // The sign of the right delay the line last served (-1, 0, 1).
    void RefreshAlgorithms();

    int rightDelaySign = 0;
    int rightDelayCapacity = 0;
    // The longest predelay (the parameters' range) at the processing rate.
    int predelayCapacity = 0;
    // Binds every predelay line (the module's and the generators') to the
    // grower, channels slots each. Set-up only.
    void BindPredelayLines(int channels);
    // The grower's first slot of a list of predelay lines; -1 for a list
    // that is none of the module's.
    int PredelaySlot(MStaticListC<MDelayMod<float>, 2> const& lines) const noexcept;
    // Longer storage for a predelay line that a block asks for more than it
    // holds, made on the shared pool (declared after the lines: it goes
    // first).
    MDelayModGrower predelayGrower;
    int predelaySlotChannels = 0;

    // The block's scratch, sized at set-up for the longest block.
    int scratchCapacity = 0;
    int scratchChannels = 0;
    MStaticList<float, 0> scratch;
    MStaticList<double, 0> modulationScratch;
    MStaticList<float*, 0> scratchPointers;
    float** processedInput = nullptr;
    float** generatorInput = nullptr;
    float** generatorOutput = nullptr;
    // Whether generatorOutput still stands for the silence every block
    // starts it with (no generator has run in this block yet); the buffer
    // itself may hold anything then. Audio thread.
    bool generatorOutputSilent = true;
    // A copy of the input for hosts that process in place (out == in).
    float** dryCopy = nullptr;
    float* monoWork = nullptr;
    // Pointer tables for blocks longer than the scratch, run in pieces.
    MStaticList<float*, 0> piecePointers;
};

// The registry's factory: one reverb module for the creation parameters,
// owned by the caller.
MAudioPlugin& MVastcavePluginInterface(MPluginCreateParams& params);
