/*
 * Limits peaks with a look-ahead dynamics engine, then adds saturation and, outside the band role,
 * a ceiling. Parameters do not reach the engine directly: BuildEngineRecord turns them into a
 * prepared record and publishes it, and TakeRecord puts it to use at the start of a block or while
 * the block lock is held. Each take that brings a new record raises a generation number, by which
 * every voice notices that its states must be initialised again. The role, alone or as a band of
 * the multiband limiter, is settled in InitializePluginFeatures and decides which parameters
 * exist, how the threshold is computed and what follows the engine.
 */
#include "dynamics/limiter/DOveveroPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MVoiceInfo.h"
#include "dynamics/MDynamicsModuleHelpers.h"
#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "kernels/MArrayKernels.h"
#include "runtime/MException.h"
#include "text/MStringCompare.h"
#include "threads/MLock.h"
#include "xml/MXmlStore.h"

namespace
{

using MDynamicsModuleHelpers::CopyOrZero;
using MDynamicsModuleHelpers::Declare;
using MDynamicsModuleHelpers::SameIdentifier;

// ln(10) / 20: exp(dB * LimiterDecibelToFactor) is the linear gain, so -24 dB gives about 0.063.
constexpr double LimiterDecibelToFactor = 0.11512925464970228;
// Differences below this count as none, both for the saturation amount and for a ceiling factor
// next to 1.
constexpr double LimiterTolerance = 1e-10;

// Help texts the module carries itself; the others name entries of the
// product's documentation.
char const* const BandThresholdHelp =
    "<name>Threshold</name> determines the relative threshold of the band. Increase the value to limit the band "
    "less and vice versa. Please note that the processor performs additional processing and the real threshold "
    "value may be different.";
char const* const LimiterOutputGainHelp =
    "<name>Output gain</name> defines the gain applied to the output signal. If you set the ratio to 1:1 and custom "
    "shape is disabled, then the plug-in works simply as a fast gain processor.";
char const* const LimiterInputGainHelp =
    "<name>Input gain</name> defines gain applied to the incoming signal. If you set the ratio to 1:1 and custom "
    "shape is disabled, then the plug-in works simply as a fast gain processor.";
char const* const CeilingHelp = "<name>Ceiling</name> defines gain applied to the output signal after the "
                                "saturation. Therefore this defines the maximum level that the output can reach.";
char const* const LimiterThresholdHelp =
    "<name>Threshold</name> determines the minimal signal level above which the effect is applied.";
char const* const LimiterKneeHelp = "<name>Knee size</name> defines size of the knee.";
char const* const AdvancedHelp =
    "<name>Advanced panel</name> contains more advanced parameters defining how the plug-in determines the level of "
    "the source signal, dynamic shape transformation etc.";
char const* const CharacterHelp =
    "<name>Character</name> defines the sound character. <value>Crisp</value> provides sharper results with some "
    "amount of saturation. <value>Clean</value> usually provides more transparent results.";
char const* const SaturationHelp =
    "<name>Saturation</name> controls the amount of saturation performed after the limiting.Saturation can smooth "
    "out the result adding some higher harmonics and can generally increase the overall loudness even more, however "
    "it distorts the signal too.";
char const* const SaturationPanelHelp =
    "<name>Saturation panel</name> contains parameters of the saturation processor performed after the "
    "limiting.Saturation can smoothen the result adding some higher harmonics and generally increase the overall "
    "loudness even more, however it distorts the signal too.";
char const* const DryWetHelp = "<name>Dry/wet</name> defines the ratio between dry and saturated signal.";
char const* const SaturationThresholdHelp =
    "<name>Threshold</name> determines the minimal signal level above which the saturation starts to apply.";
char const* const SaturationModeHelp =
    "<name>Mode</name> defines the saturation shape. Generally the later modes are more \"crunchy\".";

// The order matters: FillSettings takes index 1 as "Clean".
char const* const CharacterNames[] = {"Crisp", "Clean"};

} // namespace

// ---------------------------------------------------------------------------
// the voice

DOveveroPlugin::MVoice::MVoice()
{
    // Gain 1 and no configuration yet, so that the first initialisation
    // always takes effect; then "Soft 1" without hardness.
    saturation.amount = 1.0f;
    saturation.evenHarmonics = 0.0f;
    saturation.Initialize(MSaturationMode::Soft1, 0.0, 1, 1);
}

DOveveroPlugin::MVoice::~MVoice()
{
    // Each state is cleared by hand before the array lets go of it; Setup keeps the same order
    // when it drops surplus channels.
    for (MDynamicsProcessorAdvanced::State& state : states)
        state.Clear();
    statePointers.Clear(false, true);
    states.Clear(false, true);
    saturationStates.Clear(false, true);
}

// Sizes the voice for the plug-in's current channels, rate and block size and resets its states.
// It allocates, so it belongs to set-up and voice creation, not to a block. A plug-in without
// channels still gets one state, and a rate of 0 gives windows of length 0.
void DOveveroPlugin::MVoice::Setup(DOveveroPlugin& plugin)
{
    int const channels = std::max(plugin.dspChannels, 1);
    double const rate = std::max(plugin.sampleRate, 0.0);
    MDynamicsProcessor::Capacity capacity;
    capacity.block = std::clamp(std::max(plugin.maxBlockSize, plugin.effectiveMaxBlockSize), 1,
                                static_cast<int>(MDynamicsProcessorPreprocessor::StackBlock));
    // The longest peak hold, and the longest look-ahead the parameters
    // allow, so that no change of them allocates in a block.
    capacity.window = static_cast<int>(std::ceil(plugin.peakHold.value.GetMaximum() * rate));
    capacity.lookAhead = LookAheadSamples(plugin.attack.value.GetMaximum(), plugin.peakHold.value.GetMaximum(),
                                          plugin.lookAhead.value.GetMaximum(), rate);

    // The pointers go first, because adding or deleting states below can move or end the objects
    // they point to. They are collected again once the count is final.
    statePointers.Clear(false, true);
    while (states.GetCount() > channels)
    {
        states[states.GetCount() - 1].Clear();
        states.Delete(states.GetCount() - 1);
    }
    while (states.GetCount() < channels)
        states.Add(MDynamicsProcessorAdvanced::State());
    for (MDynamicsProcessorAdvanced::State& state : states)
    {
        plugin.engine.PrepareState(state, capacity);
        plugin.engine.ResetState(state);
    }
    for (MDynamicsProcessorAdvanced::State& state : states)
        statePointers.Add(&state);
    // Marks the states as following no record, so that the next FollowRecord initialises them
    // whatever was taken before.
    stateGeneration = -1;

    saturationStates.SetCountZeroIfChanged(channels);
    for (MSaturationState& state : saturationStates)
        state = MSaturationState();
}

// ---------------------------------------------------------------------------
// construction and parameters

DOveveroPlugin::DOveveroPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
{
    InitializePluginID("DOvevero", "Dynamics");
    // Other modules compare the identifier; the visual name stays.
    pluginID = MStringT<60>("MBrickton");
    name4 = MStringT<60>("MBrickton");
    name2 = MStringT<60>("ZAdezerudIrazivi");
    name3 = MStringT<60>("ZAdezerudIrazivi");
    hasCeiling = true;
    ceiling = 1.0;
    reportsGainReduction = true;
    reportsLevelDetector = true;
    // The core creates these only for a full plug-in.
    requestedMultiParameterCount = 64;
    // Until the first record: a linear curve, no look-ahead.
    engine.shapeMode = MDynamicsProcessor::MShapeProcessor::Mode::Linear;
    engine.shapeFunction = &MDynamicsProcessor::MShapeProcessor::Linear;
    engine.showFunction = &MDynamicsProcessor::MShapeProcessor::LinearShow;
    engine.lookAhead = 0;
    // OnRebuildRequest answers the requests queued from the audio thread, where the build itself
    // must not run.
    rebuildEvent.Add(this, &DOveveroPlugin::OnRebuildRequest);
}

DOveveroPlugin::~DOveveroPlugin() = default;

DOveveroPluginBasic::~DOveveroPluginBasic() = default;

MAudioPlugin& DOveveroPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<DOveveroPluginBasic>(params);
}

void DOveveroPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    // Has to be known before the declarations below, which differ by role. The text must match the
    // identifier the multiband limiter gives itself in its constructor; otherwise its bands would
    // declare the stand-alone set and leave their threshold offsets unread.
    bandRole = parent != nullptr && SameIdentifier(parent->GetPluginID(), "DOveveroMB");
    // The core's meter reports are off in this product, so meters are never
    // shown and the engine keeps no reports.
    metersOn = false;
    trueHold = true;
    attackMode = CurveMode::Fast;
    releaseMode = CurveMode::Fast;
    if (MModule* const module = GetModule())
        engine.Create(*module);

    // For the choice parameters: a change asks for the any-change notification, and
    // AnyChangeNotify then builds a new record.
    auto marks = [this](MParameter& parameter)
    {
        parameter.OnChange.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);
    };
    // For the three parameters that enter LookAheadSamples, since a change of any of them can
    // change the plug-in's delay. Release has no part in it and is not hooked up.
    auto latency = [this](MParameter& parameter)
    {
        parameter.OnChange.Add(static_cast<MAudioPlugin*>(this), &MAudioPlugin::OnNotifyLatencyChangeContinuous);
    };

    if (bandRole)
    {
        Declare(bandThreshold, *this, "Threshold", "threshold", BandThresholdHelp, -12.0, 12.0, 0.0);
        Declare(outputGain, *this, "Output gain", "outputgain", LimiterOutputGainHelp, -24.0, 24.0, 0.0);
        outputGain.SetAlternativeName("Output");
    }
    else
    {
        Declare(inputGain, *this, "Input gain", "gain", LimiterInputGainHelp, -24.0, 24.0, 0.0);
        inputGain.SetAlternativeName("Input");
        Declare(ceilingGain, *this, "Ceiling", "ceiling", CeilingHelp, -24.0, 0.0, 0.0);
        // A square-root scale: FillSettings squares the value, so 0.5 means the level 0.25 (about
        // -12 dB) and the minimum 0.01 means 0.0001 (-80 dB).
        Declare(threshold, *this, "Threshold", "threshold1", LimiterThresholdHelp, 0.01, 1.0, 1.0);
    }
    Declare(kneeSize, *this, "Knee size", "kneesize1", LimiterKneeHelp, 0.0, 1.0, 1.0);
    advancedGroup.SetG(this, "Advanced", "", AdvancedHelp, 0);
    Declare(attack, *this, "Attack", "attack", MDocumentationHelp("D_Attack"), 0.0, 0.1, 0.0);
    latency(attack);
    Declare(release, *this, "Release", "release", MDocumentationHelp("D_Release"), 0.001, 0.5, 0.001);
    Declare(peakHold, *this, "Peak hold", "peakhold", MDocumentationHelp("D_PeakHold"), 0.0, 0.05, 0.0, 800);
    latency(peakHold);
    Declare(lookAhead, *this, "Look-ahead", "LookAheadRatio", MDocumentationHelp("D_LookAhead"), 0.0, 4.0, 1.0, 6);
    latency(lookAhead);
    shapeMode.SetE(this, "Mode", "shapemode", MDocumentationHelp("D_ShapeMode"),
                   MDynamicsProcessor::MShapeProcessor::Mode::Squared);
    marks(shapeMode);
    character.value.SetNames(CharacterNames, 2);
    character.SetE(this, "Character", "character", CharacterHelp, 0);
    character.SetHostNumber(6);
    marks(character);
    if (bandRole)
    {
        Declare(saturation, *this, "Saturation", "saturation", SaturationHelp, 0.0, 1.0, 0.0);
        saturation.displayColor = SaturationColor;
    }
    else
    {
        saturationGroup.SetG(this, "Saturation", "", SaturationPanelHelp, 0);
        saturationGroup.displayColor = SaturationColor;
        // The member of the band role's "Saturation", named for its panel.
        Declare(saturation, *this, "Dry/Wet", "saturation", DryWetHelp, 0.0, 1.0, 0.0);
        saturation.displayColor = SaturationColor;
        Declare(saturationThreshold, *this, "Threshold", "saturationthreshold", SaturationThresholdHelp, 1e-40, 1.0,
                1e-40);
        // Every mode but "Disabled".
        saturationMode.SetNames(MSaturationMode::Names, MSaturationMode::Disabled);
        saturationMode.SetE(this, "Mode", "saturationmode", SaturationModeHelp, MSaturationMode::Soft1);
        marks(saturationMode);
    }
}

// The look-ahead of the record last taken, not of the current parameter values. The number
// therefore changes together with the engine's real delay, and reading it needs no lock.
int DOveveroPlugin::GetLatency()
{
    return reportedLatency.load(std::memory_order_relaxed);
}

int DOveveroPlugin::GetTailSamples()
{
    return 0;
}

// The longer of attack and hold, stretched by the ratio and rounded to samples: 5 ms attack and 10
// ms hold at ratio 1 and 48 kHz give 0.01 * 48000 = 480. With both times at 0 there is no
// look-ahead and no latency.
int DOveveroPlugin::LookAheadSamples(double attackTime, double holdTime, double ratio, double rate)
{
    double const samples = std::max(attackTime, holdTime) * ratio * rate;
    // Written as a negation so that a product that is not a number also ends here, before the
    // rounding.
    if (!(samples > 0.0))
        return 0;
    return static_cast<int>(std::lround(samples));
}

// ---------------------------------------------------------------------------
// set-up and voices

void DOveveroPlugin::SetupBasicPlugin()
{
    // Existing voices hold states prepared for the former rate and channel count; CreateVoice
    // prepares new ones.
    DestroyVoices();
    engine.Reset(sampleRate);
    engine.keepDetectorCopies = IsFullPathForced();
    // Reports only for meters that are shown (never in this product).
    engine.keepLevel = metersOn;
    engine.keepGain = metersOn;
    builtInVoice.Setup(*this);
    // The first block after set-up ramps the saturation in from 0 instead of starting at the full
    // amount.
    builtInVoice.previousAmount = 0.0;
    engine.synchronizer = &GetProcessingLock();
    if (metersOn)
    {
        meters.Initialize(std::max(dspChannels, 1), sampleRate);
        meters.Reset();
    }
    if (sampleRate >= 1.0)
        BuildEngineRecord();
    // With no block running, the record is taken now, so that GetLatency already tells the new
    // rate's look-ahead before the first block. Otherwise the next block takes it.
    MTryLocker blocks(BlockLock());
    if (blocks.IsHolding())
        TakeRecord(false);
}

// Serves two calls: with null it just reports the size needed, with memory it also constructs the
// voice there. The caller provides at least that many bytes, suitably aligned, and keeps ownership
// of them.
int DOveveroPlugin::AllocateVoice(MVoiceData* memory)
{
    if (memory != nullptr)
        new (static_cast<void*>(memory)) MVoice();
    return static_cast<int>(sizeof(MVoice));
}

bool DOveveroPlugin::CreateVoice(MVoiceInfo const&, MVoiceData* data)
{
    // Data of another type is left alone and still counts as success; ProcessVoice passes the
    // input through for it.
    auto* voice = dynamic_cast<MVoice*>(data);
    if (voice == nullptr)
        return true;
    voice->Setup(*this);
    // After Setup, which has set the voice's generation to -1, so the fresh states take on the
    // current record here and not in the voice's first block.
    FollowRecord(*voice);
    return true;
}

// Brings a voice up to the record the engine holds. Voices catch up on their own: if three voices
// stand at generation 4 and a block takes a record, the number becomes 5 and each voice
// initialises its states when it is next processed. With equal numbers this costs one comparison.
void DOveveroPlugin::FollowRecord(MVoice& voice)
{
    std::int32_t const g = generation.load(std::memory_order_relaxed);
    if (voice.stateGeneration == g)
        return;
    for (MDynamicsProcessorAdvanced::State& state : voice.states)
        engine.InitializeState(state);
    voice.stateGeneration = g;
}

void DOveveroPlugin::SetupGUI()
{
    MAudioPlugin::SetupGUI();
    if (metersOn)
        meters.LoadUpdateGUI();
}

void DOveveroPlugin::ProcessUpdate()
{
    try
    {
        MAudioPlugin::ProcessUpdate();
        if (metersOn && (pluginWindow != nullptr || systemWindow != nullptr))
            meters.Update();
    }
    MCATCHALL("DOveveroPlugin::ProcessUpdate")
}

// ---------------------------------------------------------------------------
// changes

void DOveveroPlugin::AnyChangeNotify()
{
    // The rebuild compiles a curve and allocates: never on the audio
    // thread, offline blocks included (the main thread builds it and the
    // next block takes it).
    if (!MRealTimeScope::IsActive())
        BuildEngineRecord();
    else
        rebuildRequest.QueueOnce();
}

void DOveveroPlugin::OnRebuildRequest(MOnNotifyParams&)
{
    try
    {
        BuildEngineRecord();
    }
    MCATCHALL("DOveveroPlugin::OnRebuildRequest")
}

// The root's lock, not this plug-in's own: a band is run from within its parent's block, so its
// own lock would not tell whether a block is running.
MSynchronizer& DOveveroPlugin::BlockLock()
{
    return GetRootPlugin().GetProcessingLock();
}

bool DOveveroPlugin::HoldsBlockLock()
{
    // A lock of another type counts as not held. The record then waits for the next block instead
    // of being taken on a wrong assumption.
    auto* lock = dynamic_cast<MLock*>(&BlockLock());
    return lock != nullptr && lock->IsOwnedByCurrentThread();
}

// Builds the transfer curve from three points: a straight line from (0, 0) to (d, d), then level
// to (1, d). With d = 0.25 an input of 0.2 stays 0.2, while 0.5 and 1.0 both come out at 0.25,
// apart from the rounding of the knee.
void DOveveroPlugin::CreateLimiterShape(MEnvelope& shape, double d, double knee, bool clean)
{
    shape.items.Clear();
    auto add = [&shape](MEnvelopeItem const& point)
    {
        // The smart pointer gives up the point after the list has accepted it, so an Add that
        // throws does not leak it.
        auto made = std::make_unique<MEnvelopeItem>(point);
        shape.items.Add(made.get());
        made.release();
    };
    MEnvelopeItem origin(0.0, 0.0, 0.0);
    origin.flags = static_cast<unsigned char>(origin.flags & ~(MEnvelopeItem::FixedX | MEnvelopeItem::FixedY));
    add(origin);
    MEnvelopeItem corner(d, d, 0.0);
    corner.smoothX1 = knee;
    corner.smoothX2 = knee;
    // "Clean" rounds the knee with the room up to the neighbours on either
    // side; "Crisp" keeps the same room on both sides.
    if (clean)
        corner.flags = static_cast<unsigned char>(corner.flags & ~MEnvelopeItem::SymmetricWidthLimits);
    add(corner);
    MEnvelopeItem top(1.0, d, 0.0);
    top.flags = static_cast<unsigned char>(top.flags | MEnvelopeItem::FixedX);
    add(top);
}

// Translates the current parameters into engine settings (s) and the few values the block itself
// needs (v). Both come from one pass, so the curve, the threshold gain and the look-ahead belong
// to the same parameter state.
void DOveveroPlugin::FillSettings(MDynamicsProcessor::Settings& s, EngineValues& v)
{
    double const rate = sampleRate;
    if (bandRole)
    {
        s.InputGain = 1.0;
        s.OutputGain = std::exp(outputGain.GetProcessingValue() * LimiterDecibelToFactor);
    }
    else
    {
        s.InputGain = std::exp(inputGain.GetProcessingValue() * LimiterDecibelToFactor);
        s.OutputGain = 1.0;
    }
    s.SampleRate = rate;
    s.Attack = attack.GetProcessingValue();
    s.Release = release.GetProcessingValue();
    s.PeakHold = peakHold.GetProcessingValue();
    s.RMSLength = 0.0;
    s.ReleaseTimeMode = MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Manual;
    s.AttackMode = attackMode;
    s.ReleaseMode = releaseMode;
    s.TrueHold = trueHold;
    s.HasShowShape = true;

    double d = 1.0;
    if (bandRole)
    {
        // The band's own threshold and its tilt add up in dB, and the shared factor multiplies the
        // linear result: 0 dB with an offset of -4.2 dB gives 0.617, and a factor of 0.4 makes it
        // 0.247. Without a factor pointer the threshold stays unscaled.
        d = std::exp((bandThreshold.GetProcessingValue() + bandThresholdOffset) * LimiterDecibelToFactor);
        if (thresholdCompensation != nullptr)
            d *= *thresholdCompensation;
    }
    else
    {
        double const t = threshold.GetProcessingValue();
        d = t * t;
    }
    s.Threshold = d;
    CreateLimiterShape(s.Shape, d, kneeSize.GetProcessingValue(), character.GetIndex() == 1);
    s.ShowShape = s.Shape;
    s.AutoGain = bandRole ? 0.0 : 1.0;
    // Keeps the index within the known shape modes.
    s.ShapeMode = std::clamp(shapeMode.GetIndex(), 0, MDynamicsProcessor::MShapeProcessor::Mode::Count - 1);

    // The same d as in the curve: the band's saturation scales by it, so the two must not drift
    // apart.
    v.thresholdGain = d;
    v.lookAhead = LookAheadSamples(s.Attack, s.PeakHold, lookAhead.GetProcessingValue(), rate);
}

void DOveveroPlugin::BuildEngineRecord()
{
    // One builder at a time: the copies of the built settings and the two publish steps below
    // belong together.
    std::lock_guard<std::mutex> guard(handOver.BuildersLock());
    // A record in flight is taken here while no block runs; otherwise the
    // block that takes it asks for this build again.
    bool const free = handOver.BeginBuild(
        [&]
        {
            MTryLocker blocks(BlockLock());
            if (!blocks.IsHolding())
                return false;
            // No rebuild is queued from here, because the build that follows reads the current
            // parameters anyway.
            TakeRecord(false);
            return true;
        });
    if (!free)
        return;
    // Before a sample rate is known there is nothing to build; SetupBasicPlugin builds once it has
    // one.
    if (!(sampleRate >= 1.0))
        return;

    auto record = std::make_unique<MDynamicsProcessor::Prepared>();
    EngineValues v;
    FillSettings(record->settings, v);
    // Copied before the record is moved into the engine, after which this pointer is empty.
    builtSettings = record->settings;
    builtValues = v;
    // The costly part runs before publishing, so that a block receives a finished record.
    record->Prepare();
    // The engine's record goes first, because a take is let through by the hand-over. In the
    // opposite order a block could take the values, find no record and run the new look-ahead with
    // the old curve.
    engine.Publish(std::move(record));
    handOver.Publish(v);
    // The case of a state load, which keeps the block lock during this call: the loaded settings
    // are in use when Store returns.
    if (HoldsBlockLock())
        TakeRecord(false);
}

// Puts a published record to use and tells whether there was one. The caller is either the block
// itself or holds the block lock, since engine members that a running block reads are overwritten
// here.
bool DOveveroPlugin::TakeRecord(bool fromBlock)
{
    bool const took = handOver.Take(
        [&](EngineValues const& v)
        {
            engine.dynamicsOff = false;
            // Every channel is limited by its own detector.
            engine.link = 0.0;
            // Set before FollowRecord below initialises the built-in voice's states, so that they
            // start with the new look-ahead in place.
            engine.lookAhead = v.lookAhead;
            if (engine.TakePublished())
            {
                // Raised just when the engine really received a record. The built-in voice follows
                // at once, the others in their next block.
                generation.fetch_add(1, std::memory_order_relaxed);
                FollowRecord(builtInVoice);
                recordsTaken.fetch_add(1, std::memory_order_relaxed);
            }
            thresholdGain = v.thresholdGain;
            reportedLatency.store(std::max(v.lookAhead, 0), std::memory_order_relaxed);
        });
    if (!took)
        return false;
    // A build that found this record still in flight gave up and left a wish. It is queued and not
    // done here, because building allocates.
    if (fromBlock && handOver.TakeRebuildWish())
        rebuildRequest.QueueOnce();
    return true;
}

// Returns with the builders locked and no record waiting, so a save sees engine members that no
// block is about to replace.
std::unique_lock<std::mutex> DOveveroPlugin::LockBuildersWithoutRecordInFlight()
{
    // While a block runs, it takes the record at its start.
    return handOver.LockWithoutRecordInFlight(
        [&]
        {
            MTryLocker blocksIdle(BlockLock());
            if (!blocksIdle.IsHolding())
                return false;
            TakeRecord(false);
            // The wish of a build that was turned away has to be passed on here, because
            // TakeRecord does so just for a block.
            if (handOver.TakeRebuildWish())
                rebuildRequest.QueueOnce();
            return true;
        });
}

// ---------------------------------------------------------------------------
// storage

void DOveveroPlugin::Store(MXmlStore& store)
{
    MAudioPlugin::Store(store);
    bool const saving = store.IsSaving();
    // Loading holds the block lock to the end of the function, the final rebuild included; saving
    // passes null and leaves blocks running. Loading takes this lock before the builders' one,
    // while builders take theirs first. That cannot deadlock, because builders merely try the
    // block lock and give up when it is taken.
    MLockerT<1> blocks(saving ? nullptr : &BlockLock());
    {
        // Saving reads engine members that a block writes when it takes a
        // record.
        std::unique_lock<std::mutex> builders;
        if (saving)
            builders = LockBuildersWithoutRecordInFlight();
        engine.Store(store, 0);

        // Written only when off; absent: on.
        store.Store("TrueHold", trueHold, true);
        // Both modes are always written by name. A state without them has
        // the fast attack and the slow release curve; an empty or unknown
        // name reads as "Fast".
        MStringT<60> attackName(CurveMode::Names[saving ? attackMode : CurveMode::Fast]);
        store.Store("AttackMode", attackName);
        attackMode = CurveMode::ParseString(MStringT<60>(attackName));
        MStringT<60> releaseName(CurveMode::Names[saving ? releaseMode : CurveMode::Slow]);
        store.Store("ReleaseMode", releaseName);
        releaseMode = CurveMode::ParseString(MStringT<60>(releaseName));

        MStringT<60> const shapesName("CustomShapes");
        {
            MXmlStore shapes(store, shapesName);
            struct Curve
            {
                CurveMode::Enum mode;
                char const* name;
                MEnvelope& curve;
            } const curves[] = {{attackMode, "CustomAttackShape", engine.GetAttackCurve()},
                                {releaseMode, "CustomReleaseShape", engine.GetReleaseCurve()}};
            for (Curve const& c : curves)
            {
                // The modes have been read by now, so loading tests the new ones. A curve is
                // stored just for the modes from Custom upwards, and a state without the element
                // keeps the curve the engine has.
                if (c.mode < CurveMode::Custom || (!saving && !shapes.HasChild(MStringT<60>(c.name))))
                    continue;
                MXmlStore element(shapes, MStringT<60>(c.name));
                c.curve.Store(element, 1);
            }
        }
        // Opening the child can leave an empty element behind when neither curve is custom. It is
        // removed after the inner scope has closed the child.
        store.RemoveChildIfEmpty(shapesName);

        if (metersOn)
        {
            MStringT<60> const metersName("MDynamicsMeters2");
            {
                MXmlStore element(store, metersName);
                meters.Store(element);
            }
            store.RemoveChildIfEmpty(metersName);
        }
    }
    if (!saving)
        BuildEngineRecord();
}

// ---------------------------------------------------------------------------
// the block

void DOveveroPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    // Before any processing, so that the whole block runs with one set of settings.
    TakeRecord(true);
    ProcessLimiter(builtInVoice, in, out, count, 1);
}

int DOveveroPlugin::ProcessVoice(MVoiceInfo const&, MVoiceData* data, float** in, float** out, int count, char)
{
    auto* voice = dynamic_cast<MVoice*>(data);
    if (voice == nullptr || in == nullptr)
    {
        // Without a voice the input passes unchanged, or silence if there is no input. With a
        // voice but no input, the outputs are zeroed and then serve as the input, so that the
        // samples still held by the look-ahead come out and the detector goes on releasing.
        for (int c = 0; c < dspChannels; ++c)
            CopyOrZero(in != nullptr ? in[c] : nullptr, out[c], count);
        if (voice == nullptr)
            return 0;
        in = out;
    }
    TakeRecord(true);
    ProcessLimiter(*voice, in, out, count, 0);
    return 0;
}

void DOveveroPlugin::ProcessSpace(int count)
{
    // A silent block takes a waiting record too, so that a parameter change does not wait for
    // sound to return.
    TakeRecord(true);
    int const channels = std::min(dspChannels, builtInVoice.statePointers.GetCount());
    if (channels >= 1)
        engine.ProcessChannelsSilence(count, channels, builtInVoice.statePointers.GetData());
}

float DOveveroPlugin::CeilingFactor(double decibels)
{
    // Capped at 1, so the ceiling can lower the output but not raise it: 0 dB gives 1, -6 dB about
    // 0.501.
    return ceilingFactor.Of(decibels, [](double level)
                            { return static_cast<float>(std::min(std::exp(level * LimiterDecibelToFactor), 1.0)); });
}

void DOveveroPlugin::ProcessLimiter(MVoice& voice, float** in, float** out, int count, char)
{
    // The smallest of the three counts, so that no channel runs without both its limiter state and
    // its saturation state.
    int const channels = std::min({dspChannels, voice.statePointers.GetCount(), voice.saturationStates.GetCount()});
    if (count <= 0)
        return;
    if (channels < 1)
    {
        for (int c = 0; c < dspChannels; ++c)
            CopyOrZero(in[c], out[c], count);
        return;
    }
    FollowRecord(voice);

    // The limiter engine: the input is its own detector; the limited,
    // delayed signal lands in out.
    engine.ProcessChannels(in, out, in, count, channels, voice.statePointers.GetData());

    // The saturation amount's ramp, the voice's own.
    double const a = saturation.GetProcessingValue();
    // The amount runs linearly from the last block's value to the new one. From 0 to 0.5 over 100
    // samples the step is 0.005; the last sample uses 0.495 and the next block stays at 0.5. A
    // fall to 0 is still ramped out, and the stage is skipped from the following block on.
    double const p = voice.previousAmount;
    double start = a;
    double step = 0.0;
    bool saturate = true;
    if (std::fabs(a - p) >= LimiterTolerance)
    {
        start = p;
        step = (a - p) / count;
        voice.previousAmount = a;
    }
    else if (std::fabs(a) < LimiterTolerance)
        saturate = false;

    MSaturation& unit = voice.saturation;
    if (bandRole)
    {
        // A band of the multiband limiter: saturation shaped relative to
        // the threshold level; no ceiling (the multiband limiter has its
        // own).
        if (saturate)
        {
            unit.Initialize(MSaturationMode::Soft1, 0.0, 1, 1);
            unit.amount = 1.0f;
            unit.evenHarmonics = 0.0f;
            float const level = static_cast<float>(thresholdGain);
            float const inverse = 1.0f / level;
            float const from = static_cast<float>(start);
            float const by = static_cast<float>(step);
            for (int c = 0; c < channels; ++c)
            {
                MSaturationState& state = voice.saturationStates[c];
                float* y = out[c];
                // Restarted for each channel, so that all channels get the same ramp.
                float g = from;
                for (int i = 0; i < count; ++i)
                {
                    float const x = y[i];
                    // The shaper sees the signal relative to the threshold, and its result is
                    // scaled back. With level 0.25, x = 0.2 and g = 0.5, it shapes 0.8 and the
                    // output is 0.1 + 0.125 * shaped.
                    y[i] = (1.0f - g) * x + (g * level) * (unit.*(unit.sampleRoutine))(state, x * inverse);
                    g += by;
                }
            }
        }
    }
    else
    {
        // The saturation panel's shaper, mixed with the ramped amount.
        if (saturate)
        {
            double const s = saturationThreshold.GetProcessingValue();
            // The last usable mode is the one before Disabled, matching the list the parameter
            // offers.
            int const mode = std::clamp(saturationMode.GetIndex(), 0, MSaturationMode::Disabled - 1);
            // Squared like the limiter's own threshold: a setting of 0.5 acts as 0.25.
            unit.Initialize(mode, s * s, 1, 1);
            for (int c = 0; c < channels; ++c)
                unit.ProcessSamples(voice.saturationStates[c], out[c], out[c], count, start, step);
        }
        // The ceiling: never above full scale, scaled below it.
        float const c = CeilingFactor(ceilingGain.GetProcessingValue());
        ceiling = c;
        for (int ch = 0; ch < channels; ++ch)
        {
            // Clipping comes before scaling, which makes the factor the true maximum. With a
            // factor of 0.5, a sample of 1.5 becomes 1.0 and then 0.5; scaled first, it would
            // leave at 0.75, above the ceiling.
            MArray_Limit_FloatPtr(out[ch], out[ch], count, -1.0f, 1.0f);
            if (std::fabs(static_cast<double>(c) - 1.0) >= LimiterTolerance)
                MArray_Multiply_FloatPtr(out[ch], out[ch], count, c);
        }
    }
    // Channels beyond the voice's states (a layout not set up) pass.
    for (int c = channels; c < dspChannels; ++c)
        CopyOrZero(in[c], out[c], count);
}
