/*
 * Turns the module's parameters into a prepared engine record plus a small set of values, and runs
 * the engine on audio blocks. A change reaches AnyChangeNotify, which rebuilds at once or queues
 * the rebuild; MDynamicsChangeNotify builds and publishes, and TakeRecord with TakeValues applies
 * the result at the start of the next block. The per-channel states are made at set-up in
 * MDynamicsReset, and the blocks reach them only through statePointers. The shape graph works in
 * square roots of the engine's levels, so curves are squared on the way to the engine and rooted
 * on the way back.
 */
#include "dynamics/MDynamicsPlugin.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dynamics/MPluginBasic.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "runtime/MException.h"
#include "threads/MLock.h"

MDynamicsPlugin::MDynamicsPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
{
    InitializePluginID("MDynamics", "Dynamics");
    // The main input and the side chain.
    inputBusCount = 2;
    // The core creates these only for the full module.
    lfoCount = 4;
    requestedMultiParameterCount = 64;
    // The output minus the input delayed by the latency ("AuditionDifference").
    auditionDifferenceAvailable = true;
    // rebuildRequest is bound to this event, so a change queued from a block ends in
    // OnRebuildRequest.
    rebuildEvent.Add(this, &MDynamicsPlugin::OnRebuildRequest);
}

MDynamicsPlugin::~MDynamicsPlugin() = default;

MDynamicsPluginBasic::~MDynamicsPluginBasic() = default;

MAudioPlugin& MDynamicsPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MDynamicsPluginBasic>(params);
}

MAudioPlugin& MDynamicsPluginInterface(MPluginCreateParams& params)
{
    // A constructor that throws leaves nothing allocated behind.
    return *new MDynamicsPlugin(params);
}

void MDynamicsPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    CreateMDynamicsParameters(1);
    doNotLimitAbove0dB = false;
    reportsGainReduction = true;
    reportsLevelDetector = true;
}

int MDynamicsPlugin::GetLatency()
{
    // Relaxed order is enough: the number stands alone and no other data is read on the strength
    // of it. TakeValues stores it, so a new look-ahead shows here only once its record has been
    // taken.
    return reportedLatency.load(std::memory_order_relaxed);
}

int MDynamicsPlugin::GetTailSamples()
{
    return 0;
}

// ---------------------------------------------------------------------------
// set-up

void MDynamicsPlugin::MDynamicsReset(int channels)
{
    channels = std::max(channels, 1);
    engine.Reset(sampleRate);
    engine.keepDetectorCopies = IsFullPathForced();
    MDynamicsProcessor::Capacity capacity;
    // Longer blocks run in pieces of the preprocessor's stack block.
    capacity.block = std::clamp(std::max(maxBlockSize, effectiveMaxBlockSize), 1,
                                static_cast<int>(MDynamicsProcessorPreprocessor::StackBlock));
    // A negative sample rate counts as 0, so the sample counts below cannot become negative.
    double const rate = std::max(sampleRate, 0.0);
    // Room for the longest detection window, peak hold and look-ahead, so
    // that no change of them allocates in a block.
    double const window = std::max(rmsLength.value.GetMaximum(), peakHold.value.GetMaximum());
    capacity.window = static_cast<int>(std::ceil(window * rate));
    // Rounded in the same way as the look-ahead in MDynamicsChangeNotify, so at the same rate the
    // longest setting fits exactly. At 48000 Hz, 0.005 s is 240 samples in both places.
    capacity.lookAhead = static_cast<int>(std::lround(lookAhead.value.GetMaximum() * rate));

    // The pointers go before states are deleted or added and come back only when the list has its
    // final size, so none can point to a state that is gone.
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
        engine.PrepareState(state, capacity);
        engine.ResetState(state);
    }
    for (MDynamicsProcessorAdvanced::State& state : states)
        statePointers.Add(&state);
}

void MDynamicsPlugin::SetupBasicPlugin()
{
    MAudioPlugin::SetupBasicPlugin();
    // The states must exist before the first record is taken below, because TakeValues initializes
    // them through statePointers.
    MDynamicsReset(dspChannels);
    engine.synchronizer = &GetProcessingLock();
    // Must be set before the rebuild below, which locks the envelope through this pointer.
    shapeEnvelope.synchronizer = &graphLock;
    // A set-up within the blocks' lock takes the record here; otherwise the
    // next block does.
    if (sampleRate >= 1.0)
        MDynamicsChangeNotify(sampleRate, sampleRate);
    // If the caller already held the lock, the rebuild above may have taken the record itself;
    // TakeRecord then finds none and returns false.
    MTryLocker blocks(BlockLock());
    if (blocks.IsHolding())
        TakeRecord(false);
}

// ---------------------------------------------------------------------------
// changes

void MDynamicsPlugin::AnyChangeNotify()
{
    // An atomic copy of the plain switch, for readers on other threads.
    shapeEditable.store(enabledCustomShape, std::memory_order_relaxed);
    // The rebuild compiles a curve: never in a block, except offline, where
    // the block may wait for it.
    if (!MRealTimeScope::IsActive() || IsOffline())
        MDynamicsChangeNotify(sampleRate, sampleRate);
    else
        rebuildRequest.QueueOnce();
    editorInvalidationRequested.store(true, std::memory_order_release);
}

void MDynamicsPlugin::OnRebuildRequest(MOnNotifyParams&)
{
    try
    {
        MDynamicsChangeNotify(sampleRate, sampleRate);
    }
    MCATCHALL("MDynamicsPlugin::OnRebuildRequest")
}

void MDynamicsPlugin::OnShapePointChanged(MOnItemParams<int>&)
{
    SetUpdateNeeded();
}

void MDynamicsPlugin::OnLookAheadChange(MOnNotifyParams&)
{
    // A continuous change: the host hears of it once the value rests.
    MOnNotifyParams record;
    record.Value = 1;
    latencyChangeEvent.ExecuteImmediately(record);
}

MSynchronizer& MDynamicsPlugin::BlockLock()
{
    return GetRootPlugin().GetProcessingLock();
}

bool MDynamicsPlugin::HoldsBlockLock()
{
    // A lock of another type gives null and counts as not held. The rebuild then leaves its record
    // for the next block.
    auto* lock = dynamic_cast<MLock*>(&BlockLock());
    return lock != nullptr && lock->IsOwnedByCurrentThread();
}

// Works on copies, so the graph keeps its own scale: a graph point (0.5, 0.7) enters the curve as
// (0.25, 0.49). The points are appended to whatever shape already holds.
void MDynamicsPlugin::SquaredCustomShape(MEnvelope& shape)
{
    MEnvelope const& graph = shapeEnvelope;
    bool const bound = graph.HasFlag(MEnvelope::ParameterBound);
    for (int i = 0; i < graph.items.GetCount(); ++i)
    {
        auto point = std::make_unique<MEnvelopeItem>(graph.items.Point(i));
        if (bound && i < MEnvelope::BoundPointCount)
        {
            // What the custom shape's host parameters set.
            point->x = graph.boundPoints[i].x;
            point->y = graph.boundPoints[i].y;
        }
        point->x *= point->x;
        point->y *= point->y;
        // The list owns the point from here on. The pointer is released only after Add returns, so
        // a point is not lost if Add throws.
        shape.items.Add(point.get());
        point.release();
    }
    // Host parameters may have moved points past each other. The search for the detector threshold
    // in MDynamicsChangeNotify takes the first point that qualifies, so it relies on rising X.
    shape.Sort();
}

void MDynamicsPlugin::ShowCurve(MEnvelope const& shape, double maximizeAmount)
{
    MEnvelope& graph = shapeEnvelope;
    graph.items.Clear();
    for (int i = 0; i < shape.items.GetCount(); ++i)
    {
        auto point = std::make_unique<MEnvelopeItem>(shape.items.Point(i));
        // The floor at 0 keeps a slightly negative value from becoming NaN in the root.
        point->x = std::sqrt(std::max(point->x, 0.0));
        point->y = std::sqrt(std::max(point->y, 0.0));
        graph.items.Add(point.get());
        point.release();
    }
    graph.RefreshBoundPoints();
    if (maximizeAmount > 1e-8 && graph.items.GetCount() > 0)
    {
        double const g = graph.Get(1.0);
        // Blends between no change and a curve that ends at 1. With the curve at 0.5 for X = 1, an
        // amount of 1 gives a factor of 2 and an amount of 0.5 gives 1.5. The floor of 1e-5 bounds
        // the factor for a curve that ends near silence.
        double const factor = maximizeAmount / std::max(g, 1e-5) + (1.0 - maximizeAmount);
        for (int i = 0; i < graph.items.GetCount(); ++i)
            graph.items.Point(i).y *= factor;
    }
    // The bound points were copied before the scaling, so they are refreshed again.
    graph.RefreshBoundPoints();
    graph.AdvanceChangeCounter();
}

// Builders run one at a time for the whole method. The settings are filled directly inside the new
// record, the curve is computed under the graph's lock, and both halves are published at the end.
void MDynamicsPlugin::MDynamicsChangeNotify(double engineRate, double lookAheadRate)
{
    std::lock_guard<std::mutex> guard(handOver.BuildersLock());
    // A record in flight is taken here while no block runs; otherwise the
    // block that takes it asks for this build again.
    bool const free = handOver.BeginBuild(
        [&]
        {
            MTryLocker blocks(BlockLock());
            if (!blocks.IsHolding())
                return false;
            TakeRecord(false);
            return true;
        });
    if (!free)
        return;
    // Written as a negation so that NaN is refused too. Before a sample rate is known nothing is
    // built.
    if (!(engineRate >= 1.0))
        return;

    auto record = std::make_unique<MDynamicsProcessor::Prepared>();
    MDynamicsProcessor::Settings& s = record->settings;
    // Starts from the last build, because some branches below leave fields alone: with the side
    // chain off, the frequencies and the Q keep their previous values.
    EngineValues v = valuesBuilt ? builtValues : EngineValues();
    // ln(10) / 20, so exp(dB * decibel) is the linear gain: 6 dB gives about 1.995.
    constexpr double decibel = 0.11512925464970228;
    bool const p1 = processor1Group.IsOn();
    bool const p2 = processor2Group.IsOn();
    bool const gate = gateGroup.IsOn();

    // The temporary gain drives the detector and the curve harder; the
    // output removes it again, divided by the ratio when the first processor
    // compresses.
    double t = tempGain.GetProcessingValue();
    s.InputGain = std::exp((inputGain.GetProcessingValue() + t) * decibel);
    double const r1 = ratio1.GetProcessingValue();
    // The input gain above must already hold the full t, since t is reduced here. With 12 dB and a
    // ratio of 4, the input rises by 12 dB and the output falls by 3 dB. A negative t, or a ratio
    // up to 1, is taken off in full.
    if (t > 0.0 && p1 && r1 > 1.0)
        t /= r1;
    s.OutputGain = std::exp((outputGain.GetProcessingValue() - t) * decibel);

    s.SampleRate = engineRate;
    s.Attack = attack.GetProcessingValue();
    s.Release = release.GetProcessingValue();
    s.Threshold = DefaultDetectorThreshold;
    s.RMSLength = rmsLength.GetProcessingValue();
    s.AttackMode = attackMode;
    s.ReleaseMode = releaseMode;
    s.PeakHold = peakHold.GetProcessingValue();
    s.TrueHold = trueHold;
    s.Mix = dryWet.GetProcessingValue();
    s.HasShowShape = true;

    {
        // The graph's envelope is shared with the custom shape's host
        // parameters, which the blocks set under this lock.
        MLockerT<1> graphLock(shapeEnvelope.synchronizer);
        // The custom shape counts as processing even with both processors and the gate off.
        if (!(p1 || p2 || gate || enabledCustomShape))
        {
            v.dynamicsOff = true;
            shapeEnvelope.AddEnvelopePoints(0.0, 1.0);
            shapeEnvelope.RefreshBoundPoints();
            shapeEnvelope.AdvanceChangeCounter();
        }
        else
        {
            v.dynamicsOff = false;
            if (enabledCustomShape)
            {
                SquaredCustomShape(s.Shape);
                s.Threshold = DefaultDetectorThreshold;
                // The detector threshold is the X of the first point that lets signal through:
                // squared points (0, 0) and (0.25, 0.49) give 0.25. If all points are at zero, the
                // default stays.
                for (int i = 0; i < s.Shape.items.GetCount(); ++i)
                    if (s.Shape.items.Point(i).y > 1e-10)
                    {
                        s.Threshold = s.Shape.items.Point(i).x;
                        break;
                    }
                // The graph is the source here, so it is not redrawn with ShowCurve. Maximize and
                // invert are not read for a custom shape.
                s.ShowShape = s.Shape;
            }
            else
            {
                MDynamicsProcessor::ItemSettings items[2];
                int count = 0;
                auto item = [&](Volume& threshold, Ratio& ratio, Percent& knee, Range& range, bool expander)
                {
                    // Slots fill in order, so with only the second processor on, its settings go
                    // into items[0].
                    MDynamicsProcessor::ItemSettings& it = items[count++];
                    double const level = threshold.GetProcessingValue();
                    it.threshold = level * level;
                    it.ratio = EngineRatio(ratio.GetProcessingValue());
                    // A threshold at full scale (1, within 1e-10) gets no knee, whatever the knob
                    // says.
                    it.knee = std::fabs(it.threshold - 1.0) < 1e-10 ? 0.0 : knee.GetProcessingValue();
                    it.range = range.GetProcessingValue();
                    it.above = !expander;
                };
                if (p1)
                    item(threshold1, ratio1, knee1, range1, expander1);
                if (p2)
                    item(threshold2, ratio2, knee2, range2, expander2);
                MDynamicsProcessor::GateSettings gateSettings;
                if (gate)
                {
                    double const g = gateThreshold.GetProcessingValue();
                    double const b = gateBottom.GetProcessingValue();
                    gateSettings.threshold = g * g;
                    gateSettings.knee = gateKnee.GetProcessingValue();
                    gateSettings.size = gateSize.GetProcessingValue();
                    gateSettings.bottom = b * b;
                }
                double const lowest = MDynamicsProcessor::CreateShape(items, count, gate ? &gateSettings : nullptr,
                                                                      s.Shape, 0.0, doNotLimitAbove0dB ? 1 : 0);
                // A result above 1 is not used as a detector level; the default threshold set
                // earlier stays.
                if (lowest <= 1.0)
                    s.Threshold = lowest;
                s.ShowShape = s.Shape;
                s.AutoGain = maximize.GetProcessingValue();
                s.Invert = invert.IsOn();
                ShowCurve(s.Shape, s.AutoGain);
            }
            s.ShapeMode = shapeMode.GetIndex();

            if (sideChainGroup.IsOn())
            {
                v.sideChainEnabled = true;
                v.minimumFrequency = minimalFrequency.GetProcessingValue();
                v.maximumFrequency = maximalFrequency.GetProcessingValue();
                double const r = resonance.GetProcessingValue();
                // The cube gives fine control at low settings: 0 gives a Q of 0.1, 0.5 gives 1.35
                // and 1 gives 10.1.
                v.lowPassQ = 10.0 * r * r * r + 0.1;
                if (HasSideChainInput())
                {
                    v.secondaryChannel = useSecondaryChannel.IsOn();
                    v.sideChainGain = std::exp(sideChainGain.GetProcessingValue() * decibel);
                }
                else
                {
                    v.secondaryChannel = false;
                    v.sideChainGain = 1.0;
                }
            }
            else
            {
                v.sideChainEnabled = false;
                v.secondaryChannel = false;
                v.sideChainGain = 1.0;
            }
        }
    }

    v.link = linkChannels.GetProcessingValue();
    s.ReleaseTimeMode = static_cast<MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Enum>(
        std::clamp(releaseTimeMode.GetIndex(), 0, MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Count - 1));
    s.AutoReleaseSpeed = autoSpeed.GetProcessingValue();
    v.lookAhead = static_cast<int>(std::lround(lookAheadRate * lookAhead.GetProcessingValue()));

    // Copied before Prepare changes the record. s refers into the record, so it must not be used
    // once the record has been moved to the engine.
    builtSettings = s;
    builtValues = v;
    valuesBuilt = true;
    record->Prepare();
    // The engine's record goes first. A block that sees the values calls TakePublished at once,
    // and in the opposite order it could apply the values without finding their record.
    engine.Publish(std::move(record));
    handOver.Publish(v);
    // A set-up, a state load or an offline block: no block runs meanwhile.
    if (HoldsBlockLock())
        TakeRecord(false);
}

// The lower branch meets the upper one at 1 without a jump: 0.5 gives 1 / 1.5, about 0.667, and
// the divisor stays above 1. Only the knob's end at 20 is unlimited; 19.9 stays 19.9.
double MDynamicsPlugin::EngineRatio(double ratio)
{
    if (std::fabs(ratio - 20.0) < 1e-10)
        return UnlimitedRatio;
    if (ratio + 1e-10 >= 1.0)
        return ratio;
    // Below 1 the knob runs through the expansion ratios 1 : (2 - r).
    return 1.0 / (2.0 - ratio);
}

bool MDynamicsPlugin::TakeRecord(bool fromBlock)
{
    bool const took = handOver.Take([&](EngineValues const& v) { TakeValues(v); });
    if (!took)
        return false;
    // The wish is read only by a block. A rebuild that takes the old record itself goes on to
    // build the current settings, so it needs no further request.
    if (fromBlock && handOver.TakeRebuildWish())
        rebuildRequest.QueueOnce();
    return true;
}

void MDynamicsPlugin::TakeValues(EngineValues const& v)
{
    int const channels = std::min(std::max(dspChannels, 1), statePointers.GetCount());
    MDynamicsProcessorAdvanced::State** list = statePointers.GetData();

    // Read before the new link overwrites it. Moving from 0.5 to 1 regroups the states, while
    // moving from 0.5 to 0.7 does not.
    bool const wasFull = std::fabs(engine.link - 1.0) < 1e-10;
    engine.dynamicsOff = v.dynamicsOff;
    engine.link = v.link;
    engine.lookAhead = v.lookAhead;
    engine.sideChainSecondaryChannel = v.secondaryChannel;
    MDynamicsProcessorPreprocessor& pre = engine.preprocessor;
    pre.sideChainEnabled = v.sideChainEnabled;
    pre.minimumFrequency = v.minimumFrequency;
    pre.maximumFrequency = v.maximumFrequency;
    pre.lowPassQ = v.lowPassQ;
    pre.gain = v.sideChainGain;
    inputBusesInUse = HasSideChainInput() && v.secondaryChannel ? 2 : 1;

    // Levels held from before the switch-off are dropped.
    if (v.dynamicsOff)
        for (int c = 0; c < channels; ++c)
            engine.ResetState(*list[c]);
    bool const isFull = std::fabs(v.link - 1.0) < 1e-10;
    if (wasFull != isFull)
        engine.UpdateChannelLink(channels, list);
    // Comes after the link and look-ahead are set, so the states are initialized with the engine's
    // new values.
    if (engine.TakePublished())
    {
        for (int c = 0; c < channels; ++c)
            engine.InitializeState(*list[c]);
        recordsTaken.fetch_add(1, std::memory_order_relaxed);
    }
    reportedLatency.store(v.dynamicsOff ? 0 : std::max(v.lookAhead, 0), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// the block

void MDynamicsPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    // Taken before any sample is processed, so the whole block runs with one set of values.
    TakeRecord(true);
    int const channels = std::min(dspChannels, statePointers.GetCount());
    if (channels < 1)
    {
        CopySourceToDestination(in, out, count);
        return;
    }
    // The side-chain pointers start after channelSlots entries, which need not equal the number of
    // channels in use. A null input is passed on without an offset.
    float** side = in != nullptr && HasSideChainInput() ? in + channelSlots : in;
    engine.ProcessChannels(in, out, side, count, channels, statePointers.GetData());
    // Channels without a state (a layout not set up) pass.
    for (int c = channels; c < dspChannels; ++c)
        if (in[c] != out[c])
            std::copy(in[c], in[c] + count, out[c]);
}

void MDynamicsPlugin::ProcessSpace(int count)
{
    // Silent blocks take records too; otherwise a change made during silence would stay in flight
    // and the reported latency would lag behind it.
    TakeRecord(true);
    int const channels = std::min(dspChannels, statePointers.GetCount());
    if (channels >= 1)
        engine.ProcessChannelsSilence(count, channels, statePointers.GetData());
}

bool MDynamicsPlugin::IsFinishedReady()
{
    int const channels = std::min(dspChannels, statePointers.GetCount());
    // With no states there is nothing left to decay, so the module counts as finished and the
    // engine is not asked.
    return channels < 1 || engine.IsFinished(channels, statePointers.GetData());
}
