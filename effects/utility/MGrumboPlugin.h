#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "buffers/MAudioBuffer.h"
#include "containers/MList.h"
#include "convolution/MConvolutionProcessor.h"
#include "core/MAudioPlugin.h"
#include "core/MVoiceData.h"
#include "data/MKeptByBits.h"
#include "dynamics/MDynamicsProcessorAdvanced.h"
#include "dynamics/MDynamicsProcessorFollower.h"
#include "dynamics/MDynamicsProcessorPreprocessor.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "filters/MFilter.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterFrequency.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterGroup.h"
#include "parameters/MParameterText.h"
#include "saturation/MAudioAmp.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueMinOff.h"
#include "values/MValuePercents.h"
#include "values/MValueRatio.h"
#include "values/MValueScaleLog.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

// The compressor's ratio, compiled with the saturator.
extern template class MParameterDoubleT<MValueScalePowerT<MValueRatioT<20>, 4>, double>;

// The "phat" dynamics module: the input (after "Drive") runs through an
// amplifier simulator, a convolution reverb and a compressor, always in that
// order, each switchable; then two level followers measure the reference
// (the input after Drive, or the side chain) and the processed signal, and
// a gain gives the processed signal the reference's dynamics back
// ("Matching", "Matching (no boost)") or ducks it under the reference
// ("Ducking"), bounded by +-"Range" dB and applied by "Dynamics". Attack and
// Sustain skew the reference's follower (ten times faster rise at +1, twenty
// times slower fall at +1). Then "Gain Out" and the final linear "Dry/Wet"
// against the input before Drive.
//
// The convolution's impulse response is an audio file of the library folder
// (the user's data folder "Impulse Responses", else the machine-wide one,
// where the build installs the responses it generates), named relative to
// it by "File". A path from the state may not leave the library (".." or an
// absolute text is refused); an absolute path is used only when the user
// chose that file in the editor (its custom-path flag and an edit reported
// through the parameter). A file that cannot be read keeps the response in
// use (or, with none yet, passes the signal dry), raises the error status
// and is tried again at the next set-up.
//
// Threads. Construction, InitializePluginFeatures, Store and set-up on the
// main thread; set-up loads the response synchronously. A change of "File"
// or "Resampling" (their change events, on the main thread) takes a snapshot
// of the request and raises the convolution's regeneration flag; the next
// block posts the generation to the shared pool (never waiting), a worker
// loads, resamples, levels and partitions the response into the spare
// processor, and the block cross-fades to it over 50 ms. AnyChangeNotify
// runs on the audio thread before a block (or the main thread): the
// followers are derived in place; a changed compressor gets a settings record
// built off the audio thread (on the calling thread when that is not the
// audio thread, or offline; otherwise on the main thread through a deferred
// notification) and handed over atomically, taken at a block's start. The
// block and voice paths allocate nothing and take no lock: their scratch,
// (3 + channels) block lengths, is sized at set-up, and longer blocks are
// processed in pieces.
class MGrumboPlugin : public MAudioPlugin
{
public:
    // How the correction gain follows the two levels.
    struct MGrumboMode
    {
        enum Enum
        {
            Matching = 0,
            MatchingNoBoost = 1,
            Ducking = 2
        };
        static constexpr int Count = 3;
        static char const* const Names[Count];
    };

    // What the last impulse-response generation found.
    enum class ImpulseResponseStatus
    {
        None = 0,     // nothing generated yet
        Loaded = 1,   // the file named by the parameters is in use
        Rejected = 2, // the path leaves the library, or is absolute without the user's choice
        Failed = 3    // the file could not be read; the previous response stays
    };

    using Percent = MParameterDoubleT<MValuePercents, double>;
    using SignedPercent = MParameterDoubleT<MValuePercentsWithSign, double>;
    using Gain = MParameterGainT<MValueGainCO>;
    using Time = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;
    using Volume = MParameterDoubleT<MValueVolumeSqr, double>;
    using Ratio = MParameterDoubleT<MValueScalePowerT<MValueRatioT<20>, 4>, double>;
    using Widening = MParameterDoubleT<MValueWidening, double>;
    using HighPass =
        MParameterFrequency_StoreLogT<MParameterDoubleT<MValueMinOffT<MValueScaleLogT<MValueFrequencyLinear>>, double>>;
    using LowPass =
        MParameterFrequency_StoreLogT<MParameterDoubleT<MValueMaxOffT<MValueScaleLogT<MValueFrequencyLinear>>, double>>;

    // The smallest level either follower gives.
    static constexpr float LevelFloor = 1e-10f;
    // What a compressor ratio of 20 ("Infinity") becomes in the curve.
    static constexpr double InfiniteRatio = 1.7e308;
    // ln 10 / 20: decibels to the natural logarithm of the factor.
    static constexpr double DecibelToFactor = 0.11512925464970228;
    // The library's folder below the data folders.
    static constexpr char const* LibraryFolderName = "Impulse Responses";

    // The processing state of one voice (the built-in voice serves the
    // plain block), one entry per channel in every list. Constructed in
    // memory the host provides (AllocateVoice) and sized by Setup, which
    // allocates (set-up, or the host's voice creation).
    class MVoice : public MVoiceData
    {
    public:
        MVoice() = default;
        ~MVoice() override;

        // Every list sized for the plug-in's channels, every state back at
        // silence and prepared for the largest block.
        void Setup(MGrumboPlugin& plugin);

        MStaticListC<MAudioAmp::State, 2> ampStates;
        MStaticList<MDynamicsProcessorAdvanced::State*, 2> compressorStatePointers;
        MList<MDynamicsProcessorAdvanced::State, 2> compressorStates;
        MDynamicsProcessorFollower::State processedFollowerState;
        MDynamicsProcessorFollower::State inputFollowerState;
        MList<MDynamicsProcessorPreprocessor::State, 2> processedPreprocessorStates;
        MList<MDynamicsProcessorPreprocessor::State, 2> inputPreprocessorStates;
        // The plug-in's settings generation the states were prepared for:
        // a voice made before a change catches up at its next block.
        int settingsGeneration = -1;
    };

    // What a generation reads of the parameters, taken on the main thread
    // (set-up and the change events), so that a pool worker never reads a
    // parameter.
    struct ImpulseResponseRequest
    {
        MStringT<60> library; // the folder relative paths are resolved in
        MStringT<60> text;    // the "File" text
        bool customPath = false;
        bool userChosen = false; // the text is the file the user chose in the editor
        bool resampling = false;
    };

    // The convolution stage: two processors cross-faded when the response
    // changes (MProcessorCrossFaded), whose generation loads the response.
    class ConvolutionProcessorType : public MConvolutionProcessor<float, 6>
    {
    public:
        // Waits for a running generation, which reads the members below.
        ~ConvolutionProcessorType() override;
        // Loads the requested response when the path, the resampling switch
        // or (resampling) the rate changed, levels it by its loudness and
        // gives channel c of the processor file channel c mod the file's
        // channels. Failures are caught: the previous response stays.
        // Set-up thread or a pool worker.
        void GenerateIR(Processor& processor) override;
        // Whether the current processor has a response. Audio thread.
        bool HasResponse();

        MGrumboPlugin* owner = nullptr;
        MAudioBuffer impulseResponse;
        MStringT<60> lastPath;
        std::uint8_t lastResampling = 255;
        double lastRate = 0.0; // the rate a resampled response was converted to
    };

    // The compressor's inputs; a record is built again only when they differ.
    struct CompressorValues
    {
        double sampleRate = 0.0;
        double attack = 0.01;
        double release = 0.1;
        double threshold = 0.1;
        double ratio = 20.0;
        double dryWet = 0.5;
        double gainOutDb = 12.0;

        bool operator==(CompressorValues const& other) const = default;
    };

    explicit MGrumboPlugin(MPluginCreateParams& params);
    // Cancels (or waits for) the generation before any member goes.
    ~MGrumboPlugin() override;

    // ---- overrides --------------------------------------------------------
    // Both followers' settings from Speed, Attack and Sustain, the followers
    // and the built-in voice's states re-initialised; a new compressor record
    // when its values changed (see the class comment).
    void AnyChangeNotify() override;
    // The core's state, then the side-chain pre-filter's settings in the
    // child element "Preprocessor" (created when missing).
    void Store(MXmlStore& store) override;
    // Drive, ProcessGrumbo on the built-in voice, Gain Out, then the linear
    // Dry/Wet against the input before Drive. Audio thread.
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    // The core's part, the compressor and the pre-filter made for the
    // module, then the 31 parameters in their table order.
    void InitializePluginFeatures() override;
    // Voices gone, the amp for the rate, the response generated now, the
    // compressor and the pre-filter reset, the filter states and the scratch
    // sized, the built-in voice set up and the settings derived.
    void SetupBasicPlugin() override;
    // True with the compressor off; otherwise whether it came to rest.
    bool IsFinishedReady() override;
    // The voice's size; with memory given the voice is also constructed.
    int AllocateVoice(MVoiceData* memory) override;
    bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    // A pending change, the compressor's new record and the voiced values.
    void ProcessVoicesBefore(int count) override;
    // The block's steps with the per-voice gain and dry/wet forms. Returns 0.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    // The change handler of "File" and "Resampling": the request's snapshot
    // and the regeneration flag. Main thread.
    void OnSampleChange(MOnNotifyParams& params);

    // ---- the kernel (audio thread) ---------------------------------------
    // in: the untouched input, main channels then the side chain from
    // channelSlots on; out: on entry the input after Drive, on return the
    // processed result before Gain Out.
    void ProcessGrumbo(MVoice& voice, float** in, float** out, int count);
    // The correction gain of count samples from the reference levels and the
    // processed levels (replaced by the gains): the mode's law, the bound of
    // +-range dB and the amount.
    static void ComputeGains(int mode, double rangeDb, double dynamics, float const* reference, float* levels,
                             int count);
    // The gain bounds of +-range dB (e^(-+range k) in single precision),
    // kept with the range they were computed for: the kernel asks every
    // block, and the same bits of the range give the same bounds. Audio
    // thread.
    struct RangeBounds
    {
        void Of(double rangeDb, float& floor, float& ceiling);

        MKeptByBits<double, std::array<float, 2>> kept;
    };
    // ComputeGains with the bounds of its range given.
    static void ComputeGainsWithin(int mode, float floor, float ceiling, double dynamics, float const* reference,
                                   float* levels, int count);
    // The mean square over channelCount channels (null: silence) of count
    // samples, in one pass: the first present channel squared, each further
    // one's square added to it, the sum times 1 / channelCount from two
    // channels on; with the roundings of those array steps one after the
    // other. The detector of channels the preprocessor reads through.
    static void MeanSquare(float const* const* channels, int channelCount, int count, float* level);

    // ---- derivations (any thread) -----------------------------------------
    // The compressor's settings record and curve item for the values.
    static void FillCompressorSettings(CompressorValues const& values, MDynamicsProcessor::Settings& settings,
                                       MDynamicsProcessor::ItemSettings& item);
    CompressorValues GetCompressorValues() const;
    // The full path a request names, or empty when it may not be opened:
    // an empty text, a ".." component, a relative text that is absolute or
    // climbs out of the library, an absolute one the user did not choose.
    static MStringT<60> ResolveImpulseResponsePath(ImpulseResponseRequest const& request);
    // The library folder: the user's data folder's, when it exists, else
    // the machine-wide one. Main thread.
    static MStringT<60> FindImpulseResponseLibrary();

    // ---- state read by others ---------------------------------------------
    ImpulseResponseStatus GetImpulseResponseStatus() const
    {
        return static_cast<ImpulseResponseStatus>(impulseResponseStatus.load(std::memory_order_acquire));
    }
    // The full path of the response in use (empty: none). Not while a
    // generation runs.
    MStringT<60> const& GetImpulseResponsePath() const { return convolution.lastPath; }
    // The compressor's values of the newest record asked for.
    CompressorValues const& GetRequestedCompressorValues() const { return requestedValues; }
    // Records the compressor took at a block boundary (tests).
    int GetCompressorRecordsTaken() const noexcept { return recordsTaken; }
    // The settings generation: raised by every derivation.
    int GetSettingsGeneration() const noexcept { return settingsGeneration; }
    // The samples a block may process at once (set-up).
    int GetScratchCapacity() const noexcept { return capacity; }

    // ---- members in declaration order -------------------------------------
    MParameterGroup globals;
    MParameterBool sideChain;
    Percent dryWet;
    Percent dynamics;
    MParameterStringList mode;
    Gain gainIn;
    Gain range;
    Gain gainOut;
    Time speed;
    SignedPercent attack;
    SignedPercent sustain;
    MParameterBool psychoAcousticPrefiltering;
    MParameterGroup ampGroup;
    MParameterStringList ampType;
    Percent ampDrive;
    Percent ampCharacter;
    MParameterGroup compGroup;
    Percent compDryWet;
    Gain compGainOut;
    Volume compThreshold;
    Ratio compRatio;
    Time compAttack;
    Time compRelease;
    MParameterBool compMeasureInput;
    MParameterGroup convolutionGroup;
    Percent convolutionDryWet;
    Widening convolutionWidth;
    HighPass highPass;
    LowPass lowPass;
    MParameterText convolutionFile;
    MParameterBool convolutionResampling;

    MAudioAmp amp;
    MStaticListC<MFilterState, 2> lowPassStates;
    MStaticListC<MFilterState, 2> highPassStates;
    ConvolutionProcessorType convolution;
    MDynamicsProcessorAdvanced compressor;
    MDynamicsProcessorFollower processedFollower;
    MDynamicsProcessorFollower inputFollower;
    MDynamicsProcessorFollower::Settings processedFollowerSettings;
    MDynamicsProcessorFollower::Settings inputFollowerSettings;
    MDynamicsProcessorPreprocessor preprocessor;
    MVoice builtInVoice;

private:
    RangeBounds rangeBounds;
    friend class ConvolutionProcessorType;

    // Builds a record for the values and hands it to the compressor; with
    // adopt (no block runs) it is taken at once. Not the audio thread.
    void BuildCompressorRecord(CompressorValues const& values, bool adopt);
    // The main-thread half of a change made on the audio thread.
    void OnCompressorRebuild(MOnNotifyParams& params);
    // At a block boundary: a new record re-initialises the built-in voice's
    // compressor states and raises the settings generation.
    void AdoptCompressorRecord();
    // The followers' and the compressor's per-state steps for a voice whose
    // generation is behind. Audio thread.
    void CatchUp(MVoice& voice);
    // An edit of "File" reported by the editor: the user's own choice.
    void OnFileEdited(MOnNotifyParams& params);
    // The request of the parameters now, under the request lock. Main thread.
    void TakeRequestSnapshot();
    ImpulseResponseRequest GetRequestSnapshot();
    // Mean square over channels of the pre-filtered channels (null: silence),
    // the detector the followers turn into levels.
    void MeasureDetector(float* const* channels, int count, MList<MDynamicsProcessorPreprocessor::State, 2>& states,
                         float* level);
    // One piece of at most capacity samples, from offset.
    void ProcessPiece(MVoice& voice, float** in, float** out, float** side, int offset, int count, int channels);

    // The first derivation after set-up builds the compressor's first record.
    CompressorValues requestedValues;
    bool compressorRequested = false;
    int recordsTaken = 0;
    int settingsGeneration = 0;
    std::mutex recordLock;
    MEvent<MOnNotifyParams> compressorEvent;
    MDeferredNotification compressorRequest{compressorEvent, MOnNotifyParams(&MEventProcessor::Global, nullptr)};

    // The generation's request, and the text of the user's last choice.
    std::mutex requestLock;
    ImpulseResponseRequest request;
    MStringT<60> userChosenText;
    std::atomic<int> impulseResponseStatus{0};

    // The filters the convolution stage designs every block.
    MFilter highPassFilter;
    MFilter lowPassFilter;
    bool highPassOn = false;
    bool lowPassOn = false;

    // Scratch of stride floats per buffer: reference, levels (then gains),
    // pre-filtered channel, then one dry copy per channel; pointer tables
    // for pieces.
    MStaticList<float, 0> scratch;
    float* scratchStart = nullptr;
    int stride = 0;
    int capacity = 0;
    int scratchChannels = 0;
    MStaticList<float*, 8> inPointers;
    MStaticList<float*, 8> outPointers;
    MStaticList<float*, 8> sidePointers;
    MStaticList<float*, 8> dryPointers;
    MStaticList<float*, 8> gainPointers;
};

// The Basic variant, the form the module grid makes.
class MGrumboPluginBasic final : public MGrumboPlugin
{
public:
    using ModuleType = MGrumboPlugin;
    using MGrumboPlugin::MGrumboPlugin;
    ~MGrumboPluginBasic() override;
};

// The registry's factory of "Grumbo": a new Basic variant, owned by the
// caller.
MAudioPlugin& MGrumboPluginBasicInterface(MPluginCreateParams& params);
