// Set-up of MAudioPlugin: the locked re-preparation, oversampling, latency
// and tail, the latency-dependent delay lines, sub-plugins, bypass and panic.

#include <algorithm>
#include <cmath>

#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "core/MChannelMode.h"
#include "events/MRealTimeScope.h"
#include "modulation/MModulationManager.h"
#include "modulation/MMultiParameter.h"
#include "modulators/MArp.h"
#include "modulators/MLFO.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

namespace
{
// Sets a list of delay lines to count lines of length samples, zeroed.
void SizeDelays(MStaticListC<MDelay<float>, 0>& lines, int count, int length)
{
    // Callers switch a group of lines off by passing a zero count or length, which empties the
    // list here.
    if (count <= 0 || length <= 0)
    {
        lines.Clear(false, true);
        return;
    }
    while (lines.GetCount() > count)
        lines.Delete(lines.GetCount() - 1);
    while (lines.GetCount() < count)
        lines.Add(MDelay<float>());
    // Lines kept from an earlier sizing still hold old audio, so every line is resized and zeroed,
    // not only the added ones.
    for (int i = 0; i < lines.GetCount(); ++i)
    {
        lines[i].SetCountNoInterpolation(length);
        MStaticList<float, 0>& samples = lines[i].GetSamples();
        for (int k = 0; k < samples.GetCount(); ++k)
            samples[k] = 0.0f;
    }
}

int LargerOf(int a, int b)
{
    return a > b ? a : b;
}

int SmallerOf(int a, int b)
{
    return a < b ? a : b;
}
} // namespace

// ---------------------------------------------------------------------------
// latency and tail

int MAudioPlugin::GetFull_Latency()
{
    // GetLatency counts samples at the processing rate, while the result is in host samples. With
    // factor 4, a latency of 100 becomes 25, plus the oversampler's own. The integer division
    // drops any remainder.
    int const k = oversamplingFactor > 1 ? oversamplingFactor : 1;
    int latency = GetLatency() / k;
    if (k >= 2)
    {
        // Passing false only makes the oversampler if there is none yet, so the pointer can be
        // used on the next line without resetting filter states.
        CreateOversamplingProcessor(false);
        latency += oversampler->GetLatency();
    }
    return latency;
}

int MAudioPlugin::GetLatencyToReportToDAW()
{
    return latencyReporting ? GetFull_Latency() : 0;
}

int MAudioPlugin::GetFull_TailSamples()
{
    // Any negative tail is passed on as -1 and is never scaled. Otherwise 1000 samples at factor 4
    // give 250 plus the oversampler's tail.
    int const t = GetTailSamples();
    if (t < 0)
        return -1;
    int const k = oversamplingFactor;
    if (k < 2)
        return t;
    CreateOversamplingProcessor(false);
    return (t > 0 ? t / k : 0) + oversampler->GetTailSize();
}

// ---------------------------------------------------------------------------
// set-up

void MAudioPlugin::Setup()
{
    // Without a host rate nothing is prepared, which is why SetupSubPlugin writes the rates before
    // it calls this.
    if (interfaceSampleRate < 1.0)
        return;
    try
    {
        // Processing lock first, automation lock second: ReportLatencyNow and Panic take them in
        // the same order, and a different order elsewhere could deadlock. Panic calls in with both
        // already held, so the locks must admit the same thread again.
        MLockerT<1> processing(GetProcessingLock(), true, 1);
        MLockerT<1> automationLock(GetAutomationLock(), true, 1);
        Setup_Locked();
        if (hostInterface != nullptr)
            hostInterface->PublishLayout();
    }
    MCATCHALL("MAudioPlugin::Setup")
}

void MAudioPlugin::Setup_Locked()
{
    try
    {
        // The factor is brought up to date first because the rate, block sizes and buffers below
        // are all derived from k.
        UpdateOversamplingFactor();
        int const k = oversamplingFactor > 1 ? oversamplingFactor : 1;
        // A plug-in prepared directly (no host rate yet) keeps its rate.
        if (interfaceSampleRate >= 1.0)
            sampleRate = interfaceSampleRate * k;
        midiState = MMIDIState();
        midiState.tempo = 120.0;
        midiState.position = 0.0;
        midiState.barStart = 0.0;
        midiState.samplePosition = 0;
        midiState.sampleRate = sampleRate;
        heldNoteCount = 0;
        lastNoteOnChannel = -1;
        baseProcessingFlags = static_cast<std::uint8_t>(baseProcessingFlags | BaseProcessingNoBlockSinceSetup |
                                                        BaseProcessingBypassUnread);
        blockSinceSetup.store(false, std::memory_order_release);
        // Twenty milliseconds at the processing rate: 882 samples at 44100, or twice that with
        // factor 2.
        editRampLength = static_cast<std::int32_t>(sampleRate * 0.02);
        // The modulation processors' scratch blocks for the longest block at
        // the processing rate, so that voices never make room in a block.
        if (MModulationManager* manager = GetShared().modulationManager)
            manager->SetMaximumBlock(std::max(maxBlockSize, effectiveMaxBlockSize) * k);
        blockLength = 0;
        previousPosition = -1.0;
        // Nothing is in flight after a set-up: writes that waited for the
        // signal to reach their targets land now.
        if (waitingWriteSets > 0)
            ApplyDueWrites(true);

        // Channel layout.
        int mode = channelMode;
        if (defaultChannelCount < 3 && (mode > 10 || mode < 0))
            mode = 0;
        if (mode < 0 || mode >= MChannelMode::Count)
            mode = 0;
        // Only the effective mode carries the fallback to 0; the chosen channelMode stays as the
        // user left it.
        effectiveChannelMode = mode;
        int const full = fullChannels;
        activeChannels = MChannelMode::MaxChannels[mode];
        processingChannels = SmallerOf(MChannelMode::MaxProcessingChannels[mode], full);
        bool const multichannel = mode == MChannelMode::Surround || mode == MChannelMode::Ambisonics;
        // A sub-plugin takes its width from fullChannels and keeps channelSlots, both written by
        // its host in SetupSubPlugin. Only a plug-in that is not a sub-plugin computes
        // channelSlots itself.
        if (IsSubPlugin())
        {
            if (multichannel)
            {
                processingChannels = full;
                activeChannels = full;
            }
        }
        else
        {
            if (mode == MChannelMode::Ambisonics)
            {
                int order = surround.ambisonicsOrder;
                // The order indexes a channel table, so it is held to 0 to 6 before the lookup.
                order = order < 0 ? 0 : (order > 6 ? 6 : order);
                activeChannels = MChannelMode::AmbisonicsOrderChannels[order];
                processingChannels = SmallerOf(activeChannels, full);
            }
            else if (mode == MChannelMode::Surround)
            {
                activeChannels = 8;
                processingChannels = SmallerOf(8, full);
            }
            channelSlots = LargerOf(2, LargerOf(processingChannels, full));
        }
        if (processingChannels < 1)
            processingChannels = 1;
        enabledChannelCount = processingChannels;
        if (multichannel)
        {
            // Works on a copy, so that padding it does not alter the user's own list. Channels the
            // list does not reach count as enabled.
            surround.enabledProcessing = surround.enabled;
            while (surround.enabledProcessing.GetCount() < processingChannels)
                surround.enabledProcessing.Add(1);
            int count = 0;
            for (int c = 0; c < processingChannels; ++c)
                if (surround.enabledProcessing[c] != 0)
                    ++count;
            // With every channel switched off, channel 0 is forced on, so that the enabled count
            // is never zero.
            if (count == 0)
            {
                surround.enabledProcessing[0] = 1;
                count = 1;
            }
            enabledChannelCount = count;
            // With 8 channels of which 6 are enabled, activeChannels and then dspChannels drop to
            // 6, while processingChannels stays 8 and still sizes the buffers.
            activeChannels = SmallerOf(activeChannels, count);
        }
        dspChannels = SmallerOf(processingChannels, activeChannels);
        // The shared object also serves sub-plugins, so a plug-in inside another one must not
        // overwrite this value.
        if (!IsInsideAnotherPlugin())
            GetShared().midSide = MChannelMode::IsMS[mode];

        // Runs once the channel layout is final, since the number of oversampler states depends on
        // processingChannels.
        CreateOversamplingProcessor(true);

        // Modulators.
        for (int i = 0; i < multiParameters.GetCount(); ++i)
            multiParameters[i]->Initialize();
        UpdateAnyMultiParameterProcessing();
        UpdateAnyLFOProcessing();
        for (int i = 0; i < lfos.GetCount(); ++i)
            lfos[i]->Initialize();
        if (arpeggiator != nullptr)
            arpeggiator->Initialize();
        if (lfosEnabled)
            for (int i = 0; i < lfos.GetCount(); ++i)
                if (lfos[i]->QualifiesForProcessing())
                    lfos[i]->Process(nullptr, 0, processingChannels);

        // Output limiter.
        limiterActive = limiter;
        if (limiterActive)
        {
            limiterCoefficients[0] = 1.0;
            limiterCoefficients[1] = 0.0;
            limiterCoefficients[2] = 0.0;
            // A decay factor for a time constant of 10 ms: at 48000 that is 480 samples, so
            // exp(-1/480), about 0.9979. The test avoids dividing by a rate of practically zero.
            limiterCoefficients[3] = std::fabs(0.01 * sampleRate) < 1e-10 ? 0.0 : std::exp(-100.0 / sampleRate);
            limiterState.Clear(false, true);
            limiterState.AddMultiple(2 * processingChannels, 0.0);
        }

        // MIDI and the block's own buffers, sized for the largest block.
        MMIDIProcessorBase::ClearMIDI();
        PrepareAutomationBuffers();
        // Uses 1024 when no block size is known, then scales to the processing rate. A host block
        // of 512 at factor 2 gives 1024; with one bus and two channel slots the scratch below
        // holds 1024 * 1 * 2 * 2 = 4096 floats.
        int const block = (maxBlockSize > 0 ? maxBlockSize : 1024) * k;
        int const buses = LargerOf(1, LargerOf(inputBusCount, outputBusCount));
        scratch.Clear(false, true);
        scratch.AddMultiple(block * buses * LargerOf(channelSlots, processingChannels) * 2, 0.0f);
        auditionScratch.Clear(false, true);
        if (auditionDifference)
            auditionScratch.AddMultiple(block, 0.0f);

        SetupBasicPlugin();
        AnyChangeNotify();
        // The result is dropped on purpose: AnyChangeNotify has just run, so the check at the end
        // should answer only for updates requested by the steps in between.
        TakeUpdateNeeded();

        // Has to follow the layout code above, because the line counts come from the processing,
        // active and enabled channel counts.
        InitLatencyDependentSubSystems();
        if (parent == nullptr)
            PerformDetectDisableOnSilenceAvailable();
        silenceCountdown = -100000000;
        countdownPhase = true;
        InitializeCustomAnalyzers(false);
        UpdateMaxBlockSize();
        MAudioPluginBase::Setup_Locked();
        if (TakeUpdateNeeded())
            AnyChangeNotify();
    }
    MCATCHALL("MAudioPlugin::Setup_Locked")
}

void MAudioPlugin::CreateOversamplingProcessor(char initialize)
{
    // Without oversampling, event times pass unscaled and unshifted. An existing oversampler
    // object is left in place.
    int const k = oversamplingFactor;
    if (k <= 1)
    {
        eventTimeMultiplier = 1;
        eventTimeShift = 0;
        return;
    }
    if (oversampler == nullptr)
        oversampler = std::make_unique<MAudioOversampling>();
    // Latency and tail queries stop here, so they neither take the lock nor clear running filter
    // states.
    if (!initialize)
        return;
    MLockerT<1> lock(GetAutomationLock(), true, 1);
    oversampler->Initialize(interfaceSampleRate, k, hqOversampling.IsOn() ? 1 : 0);
    eventTimeMultiplier = k;
    // Multiplying before halving keeps odd latencies exact: factor 2 with latency 5 gives 5, where
    // halving first would give 4.
    eventTimeShift = k * oversampler->GetLatency() / 2;
    // One state per channel and bus of the larger side, input or output.
    int const count = LargerOf(inputBusCount, outputBusCount) * processingChannels;
    while (oversamplerStates.GetCount() > count)
        oversamplerStates.Delete(oversamplerStates.GetCount() - 1);
    while (oversamplerStates.GetCount() < count)
        oversamplerStates.Add(MAudioOversampling::State());
    // The states are reserved for the host's block length, so this is not multiplied by k.
    int const block = maxBlockSize > 0 ? maxBlockSize : 1024;
    for (int i = 0; i < oversamplerStates.GetCount(); ++i)
    {
        oversampler->ClearState(oversamplerStates[i]);
        oversampler->ReserveState(oversamplerStates[i], block);
    }
}

void MAudioPlugin::InitLatencyDependentSubSystems()
{
    // Two units are in play: full is in host samples and sizes the pass-through and bypass lines,
    // while lp is in processing-rate samples and sizes the channel-mode and audition lines.
    // Swapping them would misalign the signals whenever oversampling is on.
    int const full = GetFull_Latency();
    int const lp = GetLatency();
    pluginLatency = lp;
    int const p = processingChannels;
    int const f = fullChannels;
    int const minBuses = SmallerOf(inputBusCount, outputBusCount);
    int const maxBuses = LargerOf(inputBusCount, outputBusCount);
    // Covers the channels beyond the processed ones: 8 full and 2 processed channels on one bus
    // need 6 lines.
    SizeDelays(passThroughDelays, full != 0 ? (f - p) * minBuses : 0, full);
    if (inputBusCount >= 1)
    {
        // Lines are needed when only one channel is active, or when a multichannel mode has some
        // channels disabled. With 6 of 8 channels enabled on one bus, all 8 get a line.
        bool const multichannel =
            effectiveChannelMode == MChannelMode::Surround || effectiveChannelMode == MChannelMode::Ambisonics;
        if (activeChannels <= 1 && lp != 0)
            SizeDelays(channelModeDelays, maxBuses, lp); // one line per bus
        else if (multichannel && lp != 0 && enabledChannelCount != p)
            SizeDelays(channelModeDelays, maxBuses * p, lp);
        else
            SizeDelays(channelModeDelays, 0, 0);
    }
    SizeDelays(auditionDelays, auditionDifference && lp != 0 ? maxBuses * p : 0, lp);
    SizeDelays(bypassDelays, full > 0 ? minBuses * p : 0, full);
    agcActive = agc;
    if (agcActive)
    {
        autoGainControl.measurementDelay = full;
        autoGainControl.Initialize(p, sampleRate);
    }
}

void MAudioPlugin::SetupAndUpdateLatency()
{
    Setup();
    int const full = GetFull_Latency();
    // The true latency is remembered even when reporting is off and the host is told 0, so later
    // comparisons see real changes.
    reportedLatency = full;
    if (hostInterface != nullptr)
    {
        hostInterface->ReportLatency(latencyReporting ? full : 0);
        hostInterface->latencyReportRequest.store(1, std::memory_order_release);
    }
    DisableNeedReportLatency();
    // The event lets a parent that subscribed in PrepareSubPlugin hear of the change.
    if (IsSubPlugin())
    {
        MOnNotifyParams record;
        latencyChangeEvent.ExecuteImmediately(record);
    }
}

bool MAudioPlugin::ReportLatencyNow(char updateCompensation, char force)
{
    // On failure nothing has been changed or reported yet, so ServiceDelayedLatencyReport can
    // simply try again.
    if (updateCompensation && !UpdateLatencyCompensation())
        return false;
    int const full = GetFull_Latency();
    if (force || full != reportedLatency)
    {
        reportedLatency = full;
        if (hostInterface != nullptr)
            hostInterface->ReportLatency(latencyReporting ? full : 0);
        if (updateCompensation)
        {
            // The delay lines are resized under both locks because blocks use them; the host was
            // called before the locks are taken.
            MLockerT<1> processing(GetProcessingLock(), true, 1);
            MLockerT<1> automationLock(GetAutomationLock(), true, 1);
            InitLatencyDependentSubSystems();
        }
    }
    DisableNeedReportLatency();
    return true;
}

void MAudioPlugin::ServiceDelayedLatencyReport()
{
    // The flag is taken before the work, so a request raised meanwhile survives until the next
    // tick.
    if (!delayedLatencyReportRequested.exchange(false, std::memory_order_acq_rel))
        return;
    if (ReportLatencyNow(true, false))
    {
        if (hostInterface != nullptr)
            hostInterface->latencyReportRequest.store(1, std::memory_order_release);
    }
    else
        delayedLatencyReportRequested.store(true, std::memory_order_release); // retried at the next tick
}

void MAudioPlugin::ServiceDeferredSetup()
{
    if (deferredSetupRequested.exchange(false, std::memory_order_acq_rel))
        SetupAndUpdateLatency();
}

void MAudioPlugin::Panic()
{
    {
        MLockerT<1> processing(GetProcessingLock(), true, 1);
        MLockerT<1> automationLock(GetAutomationLock(), true, 1);
        Setup();
        int const full = GetFull_Latency();
        reportedLatency = full;
        DisableNeedReportLatency();
        MAudioPluginBase::Panic();
    }
    // The host call comes after the locks are released.
    if (hostInterface != nullptr)
        hostInterface->ReportLatency(latencyReporting ? reportedLatency : 0);
}

void MAudioPlugin::SetOversamplingFactor(int factor)
{
    // Factors 2 to 8 map to indices 1 to 7, and larger ones round up to a power of two: 16 is
    // index 8, 100 becomes 128 at index 11, and 1024 is index 14. Anything outside 2 to 1024
    // selects index 0.
    int index = 0;
    if (factor < 2 || factor > 1024)
        index = 0;
    else if (factor <= 8)
        index = factor - 1;
    else
    {
        index = 8;
        int limit = 16;
        while (factor > limit)
        {
            limit *= 2;
            ++index;
        }
    }
    oversamplingNormal.SetIndex(index);
}

void MAudioPlugin::SetBypass(char on)
{
    // The sign of plain char depends on the platform; the cast makes negative values count as off
    // everywhere.
    bool const requested = static_cast<signed char>(on) > 0;
    if (requested == bypass.IsOn())
        return;
    bypass.SetParameterEdited(requested ? 1.0 : 0.0);
}

void MAudioPlugin::PerformDetectDisableOnSilenceAvailable()
{
    sleepOnSilenceAvailableActive = sleepOnSilenceAvailable;
    if (!sleepOnSilenceAvailableActive)
    {
        asleep = 0;
        // Two seconds in host samples, for example 96000 at 48000.
        silenceCountdown = static_cast<std::int32_t>(std::lround(2.0 * interfaceSampleRate));
        countdownPhase = false;
    }
}

// ---------------------------------------------------------------------------
// sub-plugins

void MAudioPlugin::PrepareSubPlugin(MAudioPlugin& sub, char forwardLatencyChange)
{
    // Parent, shared data and the sub-plugin flag are set before InitializePlugin, so that
    // initialisation already sees the plug-in as nested.
    sub.parent = this;
    sub.SetShared(&GetShared());
    sub.SetPluginFlag(FlagSubPlugin, true);
    sub.undoEnabled = 0;
    sub.phaseSynchronisationHidden = phaseSynchronisationHidden;
    // Unless Setup_Locked falls back to mode 0, this makes the sub-plugin process all of its
    // fullChannels.
    sub.channelMode = MChannelMode::Surround;
    sub.InitializePlugin();
    sub.AfterInitializePlugin();
    // With this flag a load of the sub-plugin takes the root's locks instead of its own. It is
    // handed on at each level of nesting.
    if (HasPluginFlag(FlagSharesHostLocks))
        sub.SetPluginFlag(FlagSharesHostLocks, true);
    sub.parameterSetChangeEvent.Add(this, &MAudioPlugin::OnSubPluginParameterSetChange);
    sub.parameterSetChangeAfterEvent.Add(static_cast<MAudioPluginBase*>(this),
                                         &MAudioPluginBase::OnParameterSetChangeAfterSubPluginHandler);
    if (forwardLatencyChange)
        sub.latencyChangeEvent.Add(this, &MAudioPlugin::OnSubPluginLatencyChange);
    sub.maxBlockSizeChangeEvent.Add(this, &MAudioPlugin::OnSubPluginMaxBlockSizeChange);
    AddListener(static_cast<MMIDIProcessorBase*>(&sub));
}

void MAudioPlugin::OnSubPluginParameterSetChange(MOnNotifyParams& params)
{
    parameterSetChangeEvent.ExecuteImmediately(params);
}

void MAudioPlugin::OnSubPluginLatencyChange(MOnNotifyParams& params)
{
    // Raises this plug-in's own event with the same record, so a change climbs one level at a time
    // through parents that subscribed.
    latencyChangeEvent.ExecuteImmediately(params);
}

void MAudioPlugin::OnSubPluginMaxBlockSizeChange(MOnNotifyParams& params)
{
    maxBlockSizeChangeEvent.ExecuteImmediately(params);
}

void MAudioPlugin::SetupSubPlugin(MAudioPlugin& sub, char setup)
{
    sub.defaultChannelCount = SmallerOf(sub.defaultChannelCount, defaultChannelCount);
    sub.channelSlots = channelSlots;
    // The sub-plugin's minimum wins, so it may run with more channels than this plug-in processes.
    int const x = LargerOf(sub.minimumChannelCount, dspChannels);
    sub.fullChannels = x;
    sub.processingChannels = x;
    sub.dspChannels = x;
    sub.sampleRate = sampleRate;
    // The sub-plugin's host rate is this plug-in's processing rate, so its own oversampling comes
    // on top: 48000 at factor 4 gives it 192000, and a factor of 2 inside makes 384000.
    sub.interfaceSampleRate = sampleRate;
    // Copies bit 0 only; the sub-plugin's other flags stay its own.
    sub.processingFlags = static_cast<std::uint8_t>((sub.processingFlags & ~1u) | (processingFlags & 1u));
    sub.maxBlockSize = maxBlockSize * (oversamplingFactor > 1 ? oversamplingFactor : 1);
    if (setup)
        sub.Setup();
}

// ---------------------------------------------------------------------------
// state

double MAudioPlugin::BarStart(double position, int numerator, int denominator)
{
    if (numerator <= 0)
        numerator = 4;
    if (denominator <= 0)
        denominator = 4;
    // Bar length in quarter notes: 6/8 gives 3, so position 7.5 lies in the bar starting at 6.
    // Because floor rounds down, position -1 belongs to the bar starting at -3.
    double const bar = 4.0 * numerator / denominator;
    return std::floor(position / bar) * bar;
}
