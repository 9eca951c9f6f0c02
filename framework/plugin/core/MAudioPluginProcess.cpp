// The block pipeline of MAudioPlugin: sleep on silence, the try-locked
// processing lock and its busy path, the transport merge, bypass and its
// crossfade, pass-through of unprocessed channels, gain control, oversampling,
// the ceiling, the limiter and the output clamp; the sub-block loop with the
// channel modes; the per-sub-block frame with the modulation step; LFO phase
// synchronisation. All of it runs on the host's audio thread and allocates
// nothing: every buffer is sized by set-up.

#include <cmath>
#include <cstring>
#include <utility>

#include "MPluginServices.h"
#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "core/MChannelMode.h"
#include "core/MCustomPluginData.h"
#include "delays/MDelayShortBlock.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MStereoKernels.h"
#include "modulation/MMultiParameter.h"
#include "modulators/MArp.h"
#include "modulators/MLFO.h"
#include "runtime/MException.h"
#include "threads/MLock.h"

namespace
{
constexpr int MaxSlots = MAudioPluginInterface::MaxPointerSlots;
constexpr double Complete = 0.9999999999;
// The tries, 16 pauses apart (some tens of microseconds in all), of a block
// that finds a main-thread edit holding the automation lock, before it
// goes on without the lock.
constexpr int AutomationLockSpinRounds = 128;

int Smaller(int a, int b)
{
    return a < b ? a : b;
}

int Larger(int a, int b)
{
    return a > b ? a : b;
}

void Zero(float* p, int n)
{
    if (p != nullptr && n > 0)
        std::memset(p, 0, static_cast<std::size_t>(n) * sizeof(float));
}

void Copy(float* d, float const* s, int n)
{
    if (d == nullptr || n <= 0)
        return;
    if (s == nullptr)
        Zero(d, n);
    else if (d != s)
        std::memmove(d, s, static_cast<std::size_t>(n) * sizeof(float));
}

// Non-finite samples become 0, the others are held to [-100000, 100000]:
// every module's block leaves through this, on the widest vectors the
// processor has.
void ContainOutput(float* channel, int n)
{
    MArray_LimitFinite_FloatPtr(channel, channel, n, -100000.0f, 100000.0f);
}

// Two channels in one call, the first before the second as two calls would
// take them.
void ContainOutputPair(float* first, float* second, int n)
{
    MArray_LimitFinitePair_FloatPtr(first, second, n, -100000.0f, 100000.0f);
}

// A stereo output (nearly every module's) as ContainOutputPair leaves it,
// and the largest magnitude it is left with, found in the same pass: a grid
// meters its modules' outputs.
float ContainOutputPairMeasured(float* first, float* second, int n)
{
    return MArray_LimitFinitePairPeak_FloatPtr(first, second, n, -100000.0f, 100000.0f);
}

// The per-sub-block reset of the four synchronisation slots, in line: every
// module runs it at least once per block. Two resets in a row leave the
// slots as a third would, so only a call between them brings one back.
[[gnu::always_inline]] inline void ResetPhaseGroups(MPluginShared& shared)
{
    if (shared.phaseResetsSinceUse >= 2)
        return;
    ++shared.phaseResetsSinceUse;
    for (MPluginShared::PhaseGroup& group : shared.phaseGroups)
    {
        if (group.callNumber < group.leaderCallNumber)
            group.leaderPresent = 0;
        group.blockPhase = group.nextBlockPhase;
        group.callNumber = 0;
    }
}

double Frac(double x)
{
    return x - std::floor(x);
}

// A block's few channel pointers (two or four), one by one: a loop that the
// compiler turns into its block copy for a count it does not know starts
// slowly (a string move), which costs more than the copy itself.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void CopySlotsLoop(float** to, float* const* from, int count)
{
    for (int i = 0; i < count; ++i)
        to[i] = from[i];
}

// Up to four slots (a stereo bus, or two) are copied in place: every module
// of a grid copies its two pointer arrays in every block, and a call costs
// more than those few moves.
inline void CopySlots(float** to, float* const* from, int count)
{
    if (count > 4)
    {
        CopySlotsLoop(to, from, count);
        return;
    }
    if (count >= 2)
    {
        to[0] = from[0];
        to[1] = from[1];
        if (count >= 3)
            to[2] = from[2];
        if (count == 4)
            to[3] = from[3];
    }
    else if (count == 1)
        to[0] = from[0];
}

// Leaves a lock the block entered itself, at the end of the scope, on every
// way out: the entry already knows it holds the lock, so nothing is asked.
struct LockExit
{
    MLock& lock;
    explicit LockExit(MLock& held) : lock(held) {}
    ~LockExit() { lock.ExitInLine(); }
    LockExit(LockExit const&) = delete;
    LockExit& operator=(LockExit const&) = delete;
};

// Runs step out of line: the steps few blocks take keep their registers and
// frame out of the usual block's way.
template <class Step>
[[gnu::noinline]] auto RunOutOfLine(Step const& step)
{
    return step();
}
} // namespace

// ---------------------------------------------------------------------------
// the transport merge

void MAudioPlugin::Full_Process_MIDIState(MMIDIState const& host)
{
    MergeTransport(host);
}

[[gnu::always_inline]] inline void MAudioPlugin::MergeTransport(MMIDIState const& host)
{
    MMIDIState& own = midiState;
    std::uint8_t const previousFlags = own.flags;
    own.tempo = host.tempo >= 0.0 ? host.tempo : (own.tempo < 0.0 ? 120.0 : own.tempo);
    own.samplePosition = host.samplePosition >= 0 ? host.samplePosition
                                                  : (own.samplePosition > 0 ? own.samplePosition : 0) + blockLength;
    if (host.position >= 0.0)
        own.position = host.position;
    else
    {
        // The rate only for a host that gives no position.
        double const rate = interfaceSampleRate > 0.0 ? interfaceSampleRate : 48000.0;
        own.position = (own.position > 0.0 ? own.position : 0.0) + own.tempo * blockLength / (rate * 60.0);
    }
    if (host.timeSignatureNumerator > 0)
        own.timeSignatureNumerator = host.timeSignatureNumerator;
    if (host.timeSignatureDenominator > 0)
        own.timeSignatureDenominator = host.timeSignatureDenominator;
    if (own.timeSignatureNumerator <= 0)
        own.timeSignatureNumerator = 4;
    own.barStart = host.barStart >= 0.0
                       ? host.barStart
                       : BarStart(own.position, own.timeSignatureNumerator, own.timeSignatureDenominator);
    own.cycleStart = host.cycleStart;
    own.cycleEnd = host.cycleEnd;
    // The host's three bits (playing 1, jumped 2, changed 4) stand; a move of
    // more than two quarter notes adds a jump, and playing other than in the
    // last block a change. Computed on the bits, without a test per bit.
    unsigned const hostBits = host.flags & 7u;
    unsigned const moved = std::fabs(own.position - previousPosition) > 2.0 ? 2u : 0u;
    unsigned const toggled = ((hostBits ^ previousFlags) & 1u) << 2;
    own.flags = static_cast<std::uint8_t>((previousFlags & ~7u) | hostBits | moved | toggled);
    own.sampleRate = sampleRate;
    previousPosition = own.position;
}

// ---------------------------------------------------------------------------
// the block entry

void MAudioPlugin::Full_Process(float** in, float** out, int n, MMIDIState const& hostTransport)
{
    MRealTimeScope realTime;
    int const p = processingChannels;
    int const s = channelSlots;
    measuredOutput.first = nullptr;
    try
    {
        // The window system's options: one load a block.
        MPluginWindowSystemOptions* const options = MPluginWindowSystemOptions::Installed.Get();
        // The process-wide switch is asked last: a grid's modules never
        // sleep on their own and need not ask it.
        bool const sleepEnabled = parent == nullptr && disableOnSilence && sleepOnSilenceAvailableActive &&
                                  (options == nullptr || options->PluginDisableOnSilence());
        bool slept = false;
        if (sleepEnabled && asleep && midiEventQueue.GetCount() == 0 && editorNotes.IsEmpty())
        {
            if (!InputIsAboveSilence(in, n))
            {
                slept = true;
                for (int b = 0; b < outputBusCount; ++b)
                    for (int c = 0; c < p; ++c)
                        Zero(out[b * s + c], n);
                PassUnprocessedChannels(in, out, n);
                MTryLockerOf<MLock> processing(GetProcessingLock(), 0);
                if (processing.IsHolding())
                {
                    // Asleep, the modulation still moves on.
                    int const k = oversamplingFactor > 1 ? oversamplingFactor : 1;
                    MergeTransport(hostTransport);
                    blockLength = n;
                    PreProcessAudioInitial(k * n);
                    if (meterSwitch)
                        for (int i = 0; i < multiParameters.GetCount(); ++i)
                            multiParameters[i]->ProcessMetersBeforeAudioProcessing(k * n);
                    if (beforeProcessingSwitch)
                        for (int i = 0; i < multiParameters.GetCount(); ++i)
                            multiParameters[i]->ProcessBeforeAudioProcessing(k * n);
                    if (arpeggiator != nullptr)
                        arpeggiator->Process(k * n);
                }
            }
        }
        if (!slept)
        {
            if (asleep)
                Wake();
            // Only main-thread edits hold the automation lock without the
            // processing lock, and only for a few list operations; the
            // block counts the times it found one holding it. The try's
            // hold serves the block; a failed try spins for the length of
            // such an edit (and takes over a lock handed to a main-thread
            // waiter that does not come for it), but never waits for it:
            // an edit that still holds it (its thread preempted) leaves the
            // block to the busy path, as a busy processing lock does, and
            // the edit's values to the next block.
            MLock& processingLock = GetProcessingLock();
            MLock& automationLock = GetAutomationLock();
            bool held = processingLock.EnterInLine(false);
            if (held && !automationLock.EnterInLine(false))
            {
                audioLockWaits.fetch_add(1, std::memory_order_relaxed);
                held = automationLock.EnterBriefly(AutomationLockSpinRounds);
                if (!held)
                    processingLock.ExitInLine();
            }
            if (!held)
            {
                if (out == nullptr || out[0] == nullptr)
                    return;
                bool const silence = options != nullptr && options->SilenceWhenBusy();
                if (inputBusCount < 1 || in == nullptr || silence)
                {
                    for (int b = 0; b < outputBusCount; ++b)
                        for (int c = 0; c < p; ++c)
                            Zero(out[b * s + c], n);
                }
                else
                    BusyCopy(in, out, n);
                PassUnprocessedChannels(in, out, n);
            }
            else
            {
                LockExit const processingHeld{processingLock};
                LockExit const automationHeld{automationLock};
                // Asked in line first: the usual block has no value waiting.
                if (pendingHostValuesSet.load(std::memory_order_acquire))
                    ApplyPendingHostAutomation();
                if (HasEditorEdits())
                    DrainEditorEdits();
                // In place, the block's output overwrites the input sleep
                // detection asks about: asked before the block then.
                bool const inPlace = sleepEnabled && in != nullptr && out != nullptr && in[0] == out[0];
                bool const inputLoud = inPlace && InputIsAboveSilence(in, n);
                Full_Process_NoLock(in, out, n, hostTransport);
                // Whatever the DSP produced leaves finite and within +-100000;
                // the channels that are there go two to a call. One stereo
                // bus (nearly every module's) is that pair, without the walk.
                float* pending = nullptr;
                if (outputBusCount == 1 && p == 2)
                {
                    float* const first = out[0];
                    float* const second = out[1];
                    if (first != nullptr && second != nullptr)
                        measuredOutput = MeasuredOutput{first, second, n, ContainOutputPairMeasured(first, second, n)};
                    else
                        pending = first != nullptr ? first : second;
                }
                else
                    for (int b = 0; b < outputBusCount; ++b)
                        for (int c = 0; c < p; ++c)
                        {
                            float* const channel = out[b * s + c];
                            if (channel == nullptr)
                                continue;
                            if (pending == nullptr)
                                pending = channel;
                            else
                            {
                                ContainOutputPair(pending, channel, n);
                                pending = nullptr;
                            }
                        }
                if (pending != nullptr)
                    ContainOutput(pending, n);
                if (inputLoud)
                    Wake();
                else if (sleepEnabled)
                    IsFinished(inPlace ? nullptr : in, out, n);
            }
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPlugin::Full_Process");
    }
    // The block only raises the request: the interface timer reports and
    // rebuilds the delay lines on the main thread.
    // The count is armed or cleared on the main thread meanwhile: a block
    // only replaces the value it read, so a fresh arming is never lost.
    std::int32_t count = latencyReportCountdown.load(std::memory_order_acquire);
    while (count >= 0)
    {
        std::int32_t const next = count - n < 0 ? -1 : count - n;
        if (latencyReportCountdown.compare_exchange_weak(count, next, std::memory_order_acq_rel,
                                                         std::memory_order_acquire))
        {
            if (next < 0)
                delayedLatencyReportRequested.store(true, std::memory_order_release);
            break;
        }
    }
}

void MAudioPlugin::Wake()
{
    asleep = 0;
    silenceCountdown = static_cast<std::int32_t>(std::lround(2.0 * interfaceSampleRate));
    countdownPhase = false;
}

void MAudioPlugin::BusyCopy(float** in, float** out, int n)
{
    // The dry input, plain: the lock that guards the delay lines is not ours.
    int const p = processingChannels;
    int const s = channelSlots;
    int const pairs = Smaller(inputBusCount, outputBusCount);
    for (int b = 0; b < pairs; ++b)
        for (int c = 0; c < p; ++c)
            Copy(out[b * s + c], in[b * s + c], n);
    for (int b = inputBusCount; b < outputBusCount; ++b)
        for (int c = 0; c < p; ++c)
            Zero(out[b * s + c], n);
}

void MAudioPlugin::PassUnprocessedChannels(float** in, float** out, int n)
{
    int const p = processingChannels;
    int const f = fullChannels;
    int const s = channelSlots;
    if (p >= f || out == nullptr)
        return;
    int const pairs = in != nullptr ? Smaller(inputBusCount, outputBusCount) : 0;
    int line = 0;
    bool const delays = passThroughDelays.GetCount() >= pairs * (f - p) && passThroughDelays.GetCount() > 0;
    for (int b = 0; b < pairs; ++b)
        for (int c = p; c < f; ++c, ++line)
        {
            float* const o = out[b * s + c];
            float const* const i = in[b * s + c];
            if (o == nullptr)
                continue;
            if (delays && i != nullptr)
                passThroughDelays[line].ProcessSamples(i, o, n);
            else
                Copy(o, i, n);
        }
    for (int b = pairs; b < outputBusCount; ++b)
        for (int c = p; c < f; ++c)
            Zero(out[b * s + c], n);
}

// Runs only from Full_Process, in line there (one call fewer per module and
// block).
[[gnu::always_inline]] inline void MAudioPlugin::Full_Process_NoLock(float** in, float** out, int n,
                                                                     MMIDIState const& hostTransport)
{
    int const p = processingChannels;
    int const s = channelSlots;
    int const k = oversamplingFactor > 1 ? oversamplingFactor : 1;
    MergeTransport(hostTransport);
    blockLength = n;

    bool const requested = bypass.IsOn();
    bool const firstRead = (baseProcessingFlags & BaseProcessingBypassUnread) != 0;
    if (firstRead)
        baseProcessingFlags = static_cast<std::uint8_t>(baseProcessingFlags & ~BaseProcessingBypassUnread);
    if (requested != bypassState)
    {
        bypassState = requested;
        // A change during a crossfade continues from the current mix. The
        // first block after a set-up takes the switch as it stands: a module
        // set up bypassed starts dry, with no fade from output never heard.
        if (firstRead)
            crossfadeProgress = 1.0f;
        else
            crossfadeProgress = crossfadeProgress < Complete ? 1.0f - crossfadeProgress : 0.0f;
    }
    if (!smartBypass)
        crossfadeProgress = 1.0f;

    // Asked here first: the usual module processes every channel it has.
    if (p < fullChannels)
        PassUnprocessedChannels(in, out, n);

    bool const hasInput = inputBusCount >= 1 && in != nullptr;
    if (bypassState && (!smartBypass || (bypassDelays.GetCount() == 0 && crossfadeProgress >= Complete)))
    {
        Full_Process_Bypass(hasInput ? in : nullptr, out, n, true);
        return;
    }

    PreProcessAudioInitial(k * n);

    if (agcActive)
    {
        if (hasInput)
            autoGainControl.ProcessIn(in, n, p);
        else
        {
            autoGainControl.inputLevel.sum = 0.05;
            autoGainControl.inputLevel.scale = 1.0;
        }
    }

    // The module never writes into the host's input: in place hosts and
    // channel modes get copies of every input bus.
    float* inCopy[MaxSlots];
    float** processIn = hasInput ? in : nullptr;
    if (hasInput && (in[0] == out[0] || effectiveChannelMode != MChannelMode::LeftRight) &&
        inputBusCount * s <= MaxSlots && scratch.GetCount() >= inputBusCount * p * n)
    {
        float* const base = scratch.GetData();
        for (int b = 0; b < inputBusCount; ++b)
            for (int c = 0; c < s; ++c)
            {
                int const slot = b * s + c;
                if (c < p)
                {
                    float* const copy = base + static_cast<std::size_t>(b * p + c) * n;
                    Copy(copy, in[slot], n);
                    inCopy[slot] = copy;
                }
                else
                    inCopy[slot] = in[slot];
            }
        processIn = inCopy;
    }

    // In place, the module's output overwrites the input the dry path reads
    // after it: that path takes the input now, as it came in (the dry lines
    // are not read in between).
    bool const dryAfter = bypassState || crossfadeProgress < Complete;
    bool const inPlace = hasInput && in[0] == out[0];
    float* dryAhead[MaxSlots];
    bool dryReady = false;
    if (inPlace)
    {
        if (dryAfter)
            dryReady = Full_Process_DryAhead(in, out, dryAhead, n);
        else
            KeepDryLinesFilled(in, n);
    }

    if (k < 2 || oversampler == nullptr)
        Full_Process_Blocks(processIn, out, n, k);
    else
    {
        int const buses = Larger(inputBusCount, outputBusCount);
        float* upIn[MaxSlots];
        float* upOut[MaxSlots];
        if (buses * s > MaxSlots || oversamplerStates.GetCount() < buses * p)
            return;
        for (int b = 0; b < buses; ++b)
            for (int c = 0; c < s; ++c)
            {
                int const slot = b * s + c;
                upIn[slot] = nullptr;
                upOut[slot] = nullptr;
                if (c >= p)
                    continue;
                MAudioOversampling::State& state = oversamplerStates[b * p + c];
                if (!hasInput)
                    oversampler->SetNullSource(state, n);
                else
                    oversampler->SetSource(state, b < inputBusCount ? processIn[slot] : nullptr, n);
                upIn[slot] = state.input.GetData();
                upOut[slot] = state.output.GetData();
            }
        Full_Process_Blocks(hasInput ? upIn : nullptr, upOut, k * n, k);
        for (int b = 0; b < outputBusCount; ++b)
            for (int c = 0; c < p; ++c)
                if (out[b * s + c] != nullptr)
                    oversampler->GetDestination(oversamplerStates[b * p + c], out[b * s + c], n, false);
        double const ceilingValue = GetCeiling();
        if (ceilingValue >= 0.0)
            for (int c = 0; c < p; ++c)
                if (out[c] != nullptr)
                    MArray_Limit_FloatPtr(out[c], out[c], n, static_cast<float>(-ceilingValue),
                                          static_cast<float>(ceilingValue));
    }

    if (agcActive)
        autoGainControl.ProcessOut(out, n, p);

    if (limiterActive && limiterState.GetCount() >= 2 * p)
    {
        double const c0 = limiterCoefficients[0];
        double const c1 = limiterCoefficients[1];
        double const c2 = limiterCoefficients[2];
        double const c3 = limiterCoefficients[3];
        constexpr double c4 = 0.0;
        constexpr double threshold = 0.9942600727;
        for (int c = 0; c < p; ++c)
        {
            float* const channel = out[c];
            if (channel == nullptr)
                continue;
            double e = limiterState[2 * c];
            double l = limiterState[2 * c + 1];
            for (int i = 0; i < n; ++i)
            {
                double const x = channel[i];
                double const a = e * c1 + x * x * c0;
                double const b = e * c4;
                e = a > b ? a : b;
                double const r = std::sqrt(e);
                l = r + (l - r) * (r <= l ? c3 : c2);
                double const g = l < threshold ? 1.0 : threshold / l;
                channel[i] = static_cast<float>(x * g);
            }
            limiterState[2 * c] = e;
            limiterState[2 * c + 1] = l;
        }
    }

    if (dryAfter)
        Full_Process_Bypass(dryReady ? dryAhead : (hasInput ? in : nullptr), out, n, !dryReady);
    else if (!inPlace && hasInput)
        KeepDryLinesFilled(in, n);
}

void MAudioPlugin::KeepDryLinesFilled(float** in, int n)
{
    // Keep the dry lines filled with the latest input, without reading.
    if (bypassDelays.GetCount() == 0)
        return;
    int const p = processingChannels;
    int const s = channelSlots;
    int const pairs = Smaller(inputBusCount, outputBusCount);
    for (int b = 0; b < pairs; ++b)
        for (int c = 0; c < p; ++c)
        {
            int const line = b * p + c;
            float const* const channel = in[b * s + c];
            if (line >= bypassDelays.GetCount() || channel == nullptr)
                continue;
            MDelay<float>& delay = bypassDelays[line];
            int const length = delay.GetDelayLength();
            if (length <= 0)
                continue;
            if (n >= length)
                delay.WriteChunk(channel + (n - length), length);
            else
                delay.WriteChunk(channel, n);
        }
}

bool MAudioPlugin::Full_Process_DryAhead(float** in, float** out, float** dry, int n)
{
    // The dry signal Full_Process_Bypass would take from the input, taken
    // through the same lines into the scratch's second half (the input
    // copies use the first), to be mixed once the module has run.
    int const p = processingChannels;
    int const s = channelSlots;
    int const pairs = Smaller(inputBusCount, outputBusCount);
    std::size_t const half = scratch.GetCount() / 2;
    if (pairs * s > MaxSlots || n <= 0 || half < static_cast<std::size_t>(inputBusCount) * p * n)
        return false;
    float* const region = scratch.GetData() + half;
    bool const delays = bypassDelays.GetCount() >= pairs * p && bypassDelays.GetCount() > 0;
    bool const fading = crossfadeProgress < Complete;
    for (int b = 0; b < pairs; ++b)
        for (int c = 0; c < s; ++c)
        {
            int const slot = b * s + c;
            dry[slot] = nullptr;
            float const* const i = in[slot];
            if (c >= p || i == nullptr || out[slot] == nullptr)
                continue;
            float* const d = region + static_cast<std::size_t>(b * p + c) * n;
            if (delays)
            {
                MDelay<float>& line = bypassDelays[b * p + c];
                if (fading || !MDelayShortBlock::Process(line, i, d, n))
                    line.ProcessSamples(i, d, n);
            }
            else
                Copy(d, i, n);
            dry[slot] = d;
        }
    return true;
}

void MAudioPlugin::Full_Process_Bypass(float** in, float** out, int n, char useDelays)
{
    int const p = processingChannels;
    int const s = channelSlots;
    int const pairs = in != nullptr ? Smaller(inputBusCount, outputBusCount) : 0;
    bool const delays = useDelays && bypassDelays.GetCount() >= pairs * p && bypassDelays.GetCount() > 0;
    float* const dry = scratch.GetCount() >= n ? scratch.GetData() + (scratch.GetCount() - n) : nullptr;
    if (crossfadeProgress < Complete)
    {
        double const rate = interfaceSampleRate > 0.0 ? interfaceSampleRate : 48000.0;
        double const step = (bypassState ? -20.0 : 20.0) / rate;
        double const start = bypassState ? 1.0 - crossfadeProgress : crossfadeProgress;
        double g = start;
        for (int b = 0; b < pairs; ++b)
            for (int c = 0; c < p; ++c)
            {
                float* const o = out[b * s + c];
                float const* d = in[b * s + c];
                if (o == nullptr)
                    continue;
                if (delays && dry != nullptr && d != nullptr)
                {
                    bypassDelays[b * p + c].ProcessSamples(d, dry, n);
                    d = dry;
                }
                g = start;
                for (int i = 0; i < n; ++i)
                {
                    float const drySample = d != nullptr ? d[i] : 0.0f;
                    o[i] = static_cast<float>(drySample + (o[i] - drySample) * g);
                    g += step;
                    g = g < 0.0 ? 0.0 : (g > 1.0 ? 1.0 : g);
                }
            }
        if (pairs > 0 && p > 0)
            crossfadeProgress = static_cast<float>(bypassState ? 1.0 - g : g);
        else
        {
            // Nothing to mix: the crossfade still runs its time.
            double const moved = start + step * n;
            double const g2 = moved < 0.0 ? 0.0 : (moved > 1.0 ? 1.0 : moved);
            crossfadeProgress = static_cast<float>(bypassState ? 1.0 - g2 : g2);
        }
        if (crossfadeProgress >= Complete)
            crossfadeProgress = 1.0f;
    }
    else
    {
        for (int b = 0; b < pairs; ++b)
            for (int c = 0; c < p; ++c)
            {
                float* const o = out[b * s + c];
                float const* const i = in[b * s + c];
                if (o == nullptr)
                    continue;
                if (delays && i != nullptr)
                {
                    MDelay<float>& line = bypassDelays[b * p + c];
                    if (!MDelayShortBlock::Process(line, i, o, n))
                        line.ProcessSamples(i, o, n);
                }
                else
                    Copy(o, i, n);
            }
    }
    for (int b = pairs; b < outputBusCount; ++b)
        for (int c = 0; c < p; ++c)
            Zero(out[b * s + c], n);
}

bool MAudioPlugin::InputIsAboveSilence(float** in, int n)
{
    int const p = processingChannels;
    int const s = channelSlots;
    bool loud = false;
    if (inputBusCount >= 1 && p >= 1 && in != nullptr)
        for (int b = 0; b < inputBusCount && !loud; ++b)
            for (int c = 0; c < p && !loud; ++c)
            {
                float const* const channel = in[b * s + c];
                loud = channel != nullptr && MArray_IsAboveThresholdAbs_FloatPtr(channel, n, 1e-8f);
            }
    return loud;
}

bool MAudioPlugin::IsFinished(float** in, float** out, int n)
{
    int const p = processingChannels;
    int const s = channelSlots;
    bool loud = false;
    for (int b = 0; b < outputBusCount && !loud; ++b)
        for (int c = 0; c < p && !loud; ++c)
            loud = out[b * s + c] != nullptr && MArray_IsAboveThresholdAbs_FloatPtr(out[b * s + c], n, 1e-8f);
    if (!loud)
        loud = InputIsAboveSilence(in, n);
    if (loud)
    {
        Wake();
        return false;
    }
    if (silenceCountdown > 0)
        silenceCountdown -= n;
    if (!countdownPhase)
    {
        if (silenceCountdown > 0)
            return false;
        countdownPhase = true;
        silenceCountdown = GetSilenceDetectionSamples();
    }
    if (silenceCountdown > 0)
        return false;
    if (IsFinishedReady())
        silenceCountdown = -100000000;
    else if (silenceCountdown != -100000000)
        return false;
    asleep = 1;
    return true;
}

void MAudioPlugin::UserDisableDisableOnSilenceActive()
{
    for (MAudioPlugin* plugin = this; plugin != nullptr; plugin = plugin->parent)
        plugin->Wake();
}

void MAudioPlugin::OnDisableDisableOnSilence(MOnNotifyParams&)
{
    UserDisableDisableOnSilenceActive();
}

// ---------------------------------------------------------------------------
// the sub-block loop

// In line in the block entry, as is the sub-block frame of its usual block:
// each module of a grid runs the three every block, and the calls with their
// register saves cost more than the usual block's own steps.
[[gnu::always_inline]] inline void MAudioPlugin::Full_Process_Blocks(float** in, float** out, int n, int k)
{
    int const p = processingChannels;
    int const s = channelSlots;
    int const inputs = in != nullptr ? inputBusCount : 0;
    int const outputs = outputBusCount;
    int const mode = effectiveChannelMode;
    if (inputs * s > MaxSlots || outputs * s > MaxSlots)
        return;

    MMIDIState::GlobalTempo = midiState.tempo;
    // Inside the block of its parent a module takes the time that block
    // read (the same millisecond): one clock read per host block for the
    // whole tree instead of one per module.
    if (parent != nullptr && parent->blockRunning)
        lastBlockTime.store(parent->lastBlockTime.load(std::memory_order_relaxed), std::memory_order_relaxed);
    else
        lastBlockTime.store(MPluginMilliseconds(), std::memory_order_relaxed);
    struct RunningBlock
    {
        std::uint8_t& flag;
        std::uint8_t const was;
        explicit RunningBlock(std::uint8_t& f) : flag(f), was(f) { flag = 1; }
        ~RunningBlock() { flag = was; }
    } const running(blockRunning);
    // Values that arrived between the set-up and the first block (a host's
    // values before processing, the links a controlling parameter applied)
    // take effect at once, as a state load's do: no ramp from the values
    // the set-up saw.
    if ((baseProcessingFlags & BaseProcessingNoBlockSinceSetup) != 0)
    {
        CopyValuesToPrevious();
        blockSinceSetup.store(true, std::memory_order_release);
        baseProcessingFlags = static_cast<std::uint8_t>(baseProcessingFlags & ~BaseProcessingNoBlockSinceSetup);
    }

    // Our own pointer arrays: every swap below stays in this block.
    float* inArray[MaxSlots];
    float* outArray[MaxSlots];
    CopySlots(inArray, in, inputs * s);
    CopySlots(outArray, out, outputs * s);

    PreProcessAudio(inputs > 0 ? inArray : nullptr, outArray, n);

    // Under the automation lock this block holds (Full_Process, the only way
    // here), an empty queue is read here as the interpolation steps read it:
    // with no event queued and no flush asked for, each step would only take
    // the lock and find nothing, so it is passed over. An event that a
    // handler or a module queues meanwhile is seen by the next step.
    auto const automationIdle = [this]
    {
        return automationQueue.head == nullptr;
    };
    // The usual block: left and right as they come, no event, no ramp and
    // no flush, one sub-block, no difference to audition. The channel mode
    // then moves nothing, the cuts below find the whole block and the
    // transport is put back as they put it back.
    if (mode == MChannelMode::LeftRight && !auditionDifference && midiEventQueue.GetCount() == 0 && automationIdle() &&
        !HasBaseFlag(BaseFlagFlushRequested) && subBlockSize >= n && waitingWriteSets == 0)
    {
        subBlockOffset = 0;
        std::int64_t const startSample = midiState.samplePosition;
        double const startPosition = midiState.position;
        ProcessAudio(inputs > 0 ? inArray : nullptr, outArray, n);
        midiState.samplePosition = startSample;
        midiState.position = startPosition;
        if (!automationIdle())
            InterpolationFinish();
        return;
    }

    Full_Process_OtherBlock(BlockFrame{p, s, inputs, outputs, mode}, in, out, n, k, inArray, outArray);
}

// Every other block: channel modes, cuts, sub-blocks and what follows
// them, out of line (the usual block above stays short). The arrays are the
// block's own copies of the host's pointers.
[[gnu::noinline]] void MAudioPlugin::Full_Process_OtherBlock(BlockFrame const& f, float** in, float** out, int n, int k,
                                                             float** inArray, float** outArray)
{
    int const p = f.channels;
    int const inputs = f.inputs;
    int const mode = f.mode;
    bool const stereo = mode >= MChannelMode::Left && mode <= MChannelMode::StereoZeroMono && p == 2;
    if (stereo)
        ChannelModeIn(f, inArray, outArray, n);

    float* packedIn[MaxSlots];
    float* packedOut[MaxSlots];
    float** moduleIn = inputs > 0 ? inArray : nullptr;
    float** moduleOut = outArray;
    bool const multichannel = mode == MChannelMode::Surround || mode == MChannelMode::Ambisonics;
    if (multichannel && PackEnabledChannels(f, inArray, outArray, packedIn, packedOut, n))
    {
        moduleIn = inputs > 0 ? packedIn : nullptr;
        moduleOut = packedOut;
    }

    RunSubBlocks(f, moduleIn, moduleOut, n, k);

    if (stereo)
        ChannelModeOut(f, inArray, outArray, n);
    FinishOtherBlock(f, in, out, n, multichannel);
}

// The input side of a stereo channel mode: the inputs moved, swapped or
// turned into mid and side, and the outputs swapped where the mode runs the
// module on the right or side channel.
void MAudioPlugin::ChannelModeIn(BlockFrame const& f, float** inArray, float** outArray, int n)
{
    int const s = f.slots;
    int const inputs = f.inputs;
    int const outputs = f.outputs;
    int const mode = f.mode;
    bool const swapsOutput = mode == MChannelMode::Right || mode == MChannelMode::Stereo ||
                             mode == MChannelMode::RightZeroLeft || mode == MChannelMode::StereoZeroMono;
    // The input arrays are the pipeline's copies (Full_Process_NoLock),
    // so transforming them in place never touches a host buffer.
    for (int b = 0; b < inputs; ++b)
    {
        float*& l = inArray[b * s];
        float*& r = inArray[b * s + 1];
        if (l == nullptr || r == nullptr)
            continue;
        switch (mode)
        {
        case MChannelMode::Right:
            std::swap(l, r);
            break;
        case MChannelMode::Mono:
        case MChannelMode::MonoStereo:
        case MChannelMode::MonoZeroStereo:
            MArray_LRtoMS_FloatPtr(l, r, l, r, n);
            break;
        case MChannelMode::Stereo:
        case MChannelMode::StereoZeroMono:
            MArray_LRtoMS_FloatPtr(l, r, l, r, n);
            std::swap(l, r);
            break;
        case MChannelMode::LeftRightNeg:
            MArray_NegI_FloatPtr(r, n);
            break;
        case MChannelMode::LeftZeroRight:
            Zero(r, n);
            break;
        case MChannelMode::RightZeroLeft:
            std::swap(l, r);
            Zero(r, n);
            break;
        default:
            break;
        }
    }
    if (swapsOutput)
        for (int b = 0; b < outputs; ++b)
            std::swap(outArray[b * s], outArray[b * s + 1]);
}

// A multichannel layout's enabled channels packed at the front of packedIn
// and packedOut for the module; the disabled ones pass latency-aligned.
// False (the arrays untouched) where every channel is enabled.
bool MAudioPlugin::PackEnabledChannels(BlockFrame const& f, float** inArray, float** outArray, float** packedIn,
                                       float** packedOut, int n)
{
    int const p = f.channels;
    int const s = f.slots;
    int const inputs = f.inputs;
    int const outputs = f.outputs;
    if (enabledChannelCount >= p || surround.enabledProcessing.GetCount() < p)
        return false;
    for (int b = 0; b < inputs; ++b)
    {
        int next = 0;
        for (int c = 0; c < s; ++c)
            packedIn[b * s + c] = inArray[b * s + c];
        for (int c = 0; c < p; ++c)
            if (surround.enabledProcessing[c] != 0)
                packedIn[b * s + next++] = inArray[b * s + c];
    }
    for (int b = 0; b < outputs; ++b)
    {
        int next = 0;
        for (int c = 0; c < s; ++c)
            packedOut[b * s + c] = outArray[b * s + c];
        for (int c = 0; c < p; ++c)
        {
            if (surround.enabledProcessing[c] != 0)
            {
                packedOut[b * s + next++] = outArray[b * s + c];
                continue;
            }
            float* const o = outArray[b * s + c];
            float const* const i = b < inputs ? inArray[b * s + c] : nullptr;
            int const line = b * p + c;
            if (o == nullptr)
                continue;
            if (i != nullptr && line < channelModeDelays.GetCount())
                channelModeDelays[line].ProcessSamples(i, o, n);
            else
                Copy(o, i, n);
        }
    }
    return true;
}

// The block cut at its events, ramp points and sub-block size, each piece
// with its MIDI and its automation, and the transport put back after.
void MAudioPlugin::RunSubBlocks(BlockFrame const& f, float** moduleIn, float** moduleOut, int n, int k)
{
    int const p = f.channels;
    int const s = f.slots;
    int const inputs = f.inputs;
    int const outputs = f.outputs;
    auto const automationIdle = [this]
    {
        return automationQueue.head == nullptr;
    };
    // Cuts: events, ramp points and the sub-block size.
    int first = automationIdle() && !HasBaseFlag(BaseFlagFlushRequested)
                    ? Smaller(subBlockSize, n)
                    : InterpolationPrepare(n, subBlockSize, fineSubBlockSize);
    if (waitingWriteSets > 0)
        first = LimitToDueWrites(first);
    if (first < 1)
        first = 1;
    // An empty queue (the usual block) has nothing to sort or hand out.
    if (midiEventQueue.GetCount() > 1)
        SortMIDIEvents();
    for (int i = 0; i < midiEventQueue.GetCount(); ++i)
        if (midiEventQueue[i].position > 0)
        {
            if (midiEventQueue[i].position < first)
                first = midiEventQueue[i].position;
            break;
        }
    subBlockOffset = 0;
    MMIDIState const blockStart = midiState;
    // Events due at the start may schedule events inside this block (a
    // trigger's release): then the block runs cut by cut, so that those
    // land on their sample.
    bool const dueNow = midiEventQueue.GetCount() > 0 && midiEventQueue[0].position <= 0;
    if (first >= n && !dueNow)
    {
        if (midiEventQueue.GetCount() > 0)
            ProcessesMIDINow(n, false);
        if (!automationIdle())
            InterpolationProcess(n, n);
        if (waitingWriteSets > 0)
            ApplyDueWrites(false);
        ProcessAudio(moduleIn, moduleOut, n);
    }
    else
    {
        float* localIn[MaxSlots];
        float* localOut[MaxSlots];
        for (int i = 0; i < inputs * s; ++i)
            localIn[i] = moduleIn[i];
        for (int i = 0; i < outputs * s; ++i)
            localOut[i] = moduleOut[i];
        int remaining = n;
        int next = first;
        for (;;)
        {
            int length = next < remaining ? next : remaining;
            if (length < 1)
                length = 1;
            // A sub-block ends where a waiting write is due (before the MIDI
            // positions move on by its length).
            if (waitingWriteSets > 0)
                length = LimitToDueWrites(length);
            length = ProcessesMIDINow(length, true);
            if (length < 1)
                length = 1;
            next = automationIdle() ? subBlockSize : InterpolationProcess(length, subBlockSize);
            // A waiting write lands at the start of the sub-block it is due
            // at, after the automation that moved its source.
            if (waitingWriteSets > 0)
                ApplyDueWrites(false);
            ProcessAudio(inputs > 0 ? localIn : nullptr, localOut, length);
            remaining -= length;
            if (remaining <= 0)
                break;
            // Sub-blocks read the block start plus their offset; the start
            // itself moves once per block (in the transport merge).
            subBlockOffset += length;
            midiState.samplePosition = blockStart.samplePosition + subBlockOffset / k;
            midiState.position = blockStart.position + subBlockOffset * blockStart.tempo / 60.0 / sampleRate;
            for (int b = 0; b < inputs; ++b)
                for (int c = 0; c < p; ++c)
                    if (localIn[b * s + c] != nullptr)
                        localIn[b * s + c] += length;
            for (int b = 0; b < outputs; ++b)
                for (int c = 0; c < p; ++c)
                    if (localOut[b * s + c] != nullptr)
                        localOut[b * s + c] += length;
        }
    }
    midiState.samplePosition = blockStart.samplePosition;
    midiState.position = blockStart.position;
    if (!automationIdle())
        InterpolationFinish();
}

// The output side of a stereo channel mode: the unprocessed channel passed
// latency-aligned, mid and side turned back into left and right, and the
// arrays put back.
void MAudioPlugin::ChannelModeOut(BlockFrame const& f, float** inArray, float** outArray, int n)
{
    int const s = f.slots;
    int const inputs = f.inputs;
    int const outputs = f.outputs;
    int const mode = f.mode;
    for (int b = 0; b < outputs; ++b)
    {
        float* out0 = outArray[b * s];
        float* out1 = outArray[b * s + 1];
        float* in0 = b < inputs ? inArray[b * s] : nullptr;
        float* in1 = b < inputs ? inArray[b * s + 1] : nullptr;
        if (out0 == nullptr || out1 == nullptr)
            continue;
        // The unprocessed channel, latency-aligned: one line per bus.
        auto passDry = [&](float* o, float const* i)
        {
            if (i != nullptr && b < channelModeDelays.GetCount())
                channelModeDelays[b].ProcessSamples(i, o, n);
            else
                Copy(o, i, n);
            ProcessBypassed(o, n, 1);
        };
        switch (mode)
        {
        case MChannelMode::Left:
        case MChannelMode::LeftZeroRight:
            passDry(out1, in1);
            break;
        case MChannelMode::Right:
        case MChannelMode::RightZeroLeft:
            passDry(out1, in1);
            std::swap(in0, in1);
            std::swap(out0, out1);
            break;
        case MChannelMode::Mono:
            passDry(out1, in1);
            MArray_MStoLR_FloatPtr(out0, out1, out0, out1, n);
            break;
        case MChannelMode::Stereo:
            passDry(out1, in1);
            std::swap(out0, out1);
            MArray_MStoLR_FloatPtr(out0, out1, out0, out1, n);
            break;
        case MChannelMode::MonoStereo:
            MArray_MStoLR_FloatPtr(out0, out1, out0, out1, n);
            break;
        case MChannelMode::MonoZeroStereo:
            Zero(out1, n);
            ProcessBypassed(out1, n, 1);
            MArray_MStoLR_FloatPtr(out0, out1, out0, out1, n);
            break;
        case MChannelMode::StereoZeroMono:
            Zero(out1, n);
            ProcessBypassed(out1, n, 1);
            std::swap(out0, out1);
            MArray_MStoLR_FloatPtr(out0, out1, out0, out1, n);
            break;
        default:
            break;
        }
        outArray[b * s] = out0;
        outArray[b * s + 1] = out1;
        if (b < inputs)
        {
            inArray[b * s] = in0;
            inArray[b * s + 1] = in1;
        }
    }
}

// After the module: the surround layout's channel volumes and, when the
// difference is auditioned, the latency-aligned input taken from the output.
void MAudioPlugin::FinishOtherBlock(BlockFrame const& f, float** in, float** out, int n, bool multichannel)
{
    int const p = f.channels;
    int const s = f.slots;
    int const inputs = f.inputs;
    int const outputs = f.outputs;
    if (multichannel)
        for (int b = 0; b < outputs; ++b)
            for (int c = 0; c < p && c < surround.volumes.GetCount(); ++c)
            {
                float* const o = out[b * s + c];
                double const gain = surround.volumes[c];
                if (o == nullptr || gain == 1.0)
                    continue;
                for (int i = 0; i < n; ++i)
                    o[i] = static_cast<float>(o[i] * gain);
            }

    if (auditionDifference && inputs > 0)
    {
        int const pairs = Smaller(inputs, outputs);
        bool const delays = auditionDelays.GetCount() >= Larger(inputs, outputs) * p && auditionDelays.GetCount() > 0;
        for (int b = 0; b < pairs; ++b)
            for (int c = 0; c < p; ++c)
            {
                float* const o = out[b * s + c];
                float const* i = in[b * s + c];
                if (o == nullptr || i == nullptr)
                    continue;
                if (delays && auditionScratch.GetCount() >= n)
                {
                    auditionDelays[b * p + c].ProcessSamples(i, auditionScratch.GetData(), n);
                    i = auditionScratch.GetData();
                }
                for (int x = 0; x < n; ++x)
                    o[x] -= i[x];
            }
    }
}

void MAudioPlugin::SortMIDIEvents()
{
    // Insertion sort by exchanging neighbours: equal positions keep their
    // order.
    int const count = midiEventQueue.GetCount();
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && midiEventQueue[j - 1].position > midiEventQueue[j].position; --j)
            std::swap(midiEventQueue[j - 1], midiEventQueue[j]);
}

// ---------------------------------------------------------------------------
// the sub-block frame

void MAudioPlugin::PreProcessAudioInitial(int)
{
    // The scans run out of line: most modules have no LFO and no
    // multiparameter that asks for processing, and the loops' registers cost
    // those more than the rest of this step.
    bool anyQualifies = false;
    if (lfos.GetCount() > 0)
        anyQualifies = RunOutOfLine(
            [this]
            {
                bool qualifies = false;
                for (int i = 0; i < lfos.GetCount() && !qualifies; ++i)
                    qualifies = lfos[i]->QualifiesForProcessing();
                return qualifies;
            });
    lfoSwitch = lfosEnabled && anyLFOProcessing.load(std::memory_order_acquire) && anyQualifies;
    beforeProcessingSwitch = false;
    meterSwitch = false;
    bool interpolated = false;
    bool const anyMulti = anyMultiParameterProcessing.load(std::memory_order_relaxed);
    // Without the processing-needed flag only an update left pending by a
    // busy lock is asked for, and only when some multiparameter said it left
    // one: the flag is taken before the marks are read, and raised again
    // while a mark stays, so no mark is ever passed over. It is read plainly
    // before it is taken: the usual block finds it down and needs no locked
    // exchange.
    bool const pendingOnly = !anyMulti && multiParameters.GetCount() > 0 &&
                             multiParameterPending.load(std::memory_order_acquire) &&
                             multiParameterPending.exchange(false, std::memory_order_acquire);
    // The count is loaded before any multiparameter is asked: a write during
    // the scan (the question's own transitions among them) moves it on, and
    // the next block asks again.
    std::uint32_t const revision = multiParameterRevision.load(std::memory_order_acquire);
    bool const unchanged = anyMulti && multiParameterScanQuiet && revision == multiParameterScanRevision;
    // The scan says whether a multiparameter asks for interpolated
    // processing.
    if ((anyMulti || pendingOnly) && !unchanged)
        interpolated = RunOutOfLine(
            [this, anyMulti, pendingOnly, revision]
            {
                bool asksInterpolation = false;
                bool stillPending = false;
                for (int i = 0; i < multiParameters.GetCount(); ++i)
                {
                    if (!anyMulti && !multiParameters[i]->IsProcessPending())
                        continue;
                    stillPending = true;
                    if (multiParameters[i]->RequiresInterpolatedProcessing())
                    {
                        beforeProcessingSwitch = true;
                        meterSwitch = true;
                        asksInterpolation = true;
                    }
                    else if (multiParameters[i]->GetMode() == 4)
                        meterSwitch = true;
                }
                if (pendingOnly && stillPending)
                    multiParameterPending.store(true, std::memory_order_relaxed);
                // Only a scan of every multiparameter vouches for the next blocks.
                multiParameterScanRevision = revision;
                multiParameterScanQuiet = anyMulti && !meterSwitch;
                return asksInterpolation;
            });
    MPluginShared& shared = GetShared();
    int lfoBlock = shared.maxLFOBlockSize;
    if (IsOffline() && shared.maxLFOBlockSizeOffline < lfoBlock)
        lfoBlock = shared.maxLFOBlockSizeOffline;
    int const m = Smaller(lfoBlock, effectiveMaxBlockSize);
    subBlockSize = (lfoSwitch || interpolated) ? m : effectiveMaxBlockSize;
    fineSubBlockSize = m;
    if (subBlockSize < 1)
        subBlockSize = 1;
    if (fineSubBlockSize < 1)
        fineSubBlockSize = 1;
}

// In line in the sub-block loop and the usual block.
[[gnu::always_inline]] inline void MAudioPlugin::ProcessAudio(float** in, float** out, int n)
{
    try
    {
        ProcessAudio_Prepare(in, n);
    }
    MCATCHALL("MAudioPlugin::ProcessAudio_Prepare")
    if (TakeUpdateNeeded())
        AnyChangeNotify();
    try
    {
        ProcessBasicPlugin(in, out, n);
    }
    catch (MException const&)
    {
        SilenceSubBlock(out, n);
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPlugin::ProcessAudio");
        SilenceSubBlock(out, n);
    }
    try
    {
        ProcessAudio_Finish(out, n);
    }
    MCATCHALL("MAudioPlugin::ProcessAudio_Finish")
    sampleClock += n;
}

// A failing sub-block is silent rather than left with whatever its buffers
// held (for a grid module: the lane's previous block). Out of line: the
// usual sub-block, which never fails, keeps nothing for it.
void MAudioPlugin::SilenceSubBlock(float** out, int n)
{
    if (out == nullptr)
        return;
    for (int b = 0; b < outputBusCount; ++b)
        for (int c = 0; c < processingChannels; ++c)
            if (float* const channel = out[b * channelSlots + c])
                Zero(channel, n);
}

// Prepare and Finish run only from the frame above, in line there.
[[gnu::always_inline]] inline void MAudioPlugin::ProcessAudio_Prepare(float** in, int n)
{
    ResetPhaseGroups(GetShared());
    if (lfoSwitch)
        for (int i = 0; i < lfos.GetCount(); ++i)
            if (lfos[i]->QualifiesForProcessing())
                lfos[i]->Process(in, n, dspChannels);
    if (meterSwitch)
        for (int i = 0; i < multiParameters.GetCount(); ++i)
            multiParameters[i]->ProcessMetersBeforeAudioProcessing(n);
    if (beforeProcessingSwitch)
        for (int i = 0; i < multiParameters.GetCount(); ++i)
            multiParameters[i]->ProcessBeforeAudioProcessing(n);
    if (arpeggiator != nullptr)
        arpeggiator->Process(n);
}

[[gnu::always_inline]] inline void MAudioPlugin::ProcessAudio_Finish(float**, int)
{
    if (synchronizePhaseAvailable)
        ResetPhaseGroups(GetShared());
    ProcessCustomAnalyzers();
}

int MAudioPlugin::ProcessesMIDINow(int n, char limitByRamps)
{
    int const count = midiEventQueue.GetCount();
    int passed = 0;
    while (passed < count && midiEventQueue[passed].position <= 0)
    {
        MIDIEvent& event = midiEventQueue[passed];
        char bytes[4] = {static_cast<char>(event.bytes[0]), static_cast<char>(event.bytes[1]),
                         static_cast<char>(event.bytes[2]), static_cast<char>(event.bytes[3])};
        ProcessMIDIEvent(0, bytes);
        ++passed;
    }
    if (passed > 0)
        midiEventQueue.DeleteRange(0, passed - 1, false, false); // no shrinking here
    // Handlers may have scheduled events of their own (a trigger's release):
    // they join the queue in time order and cut the sub-block like the rest.
    if (midiEventQueue.GetCount() > count - passed)
        SortMIDIEvents();
    if (midiEventQueue.GetCount() > 0 && midiEventQueue[0].position < n)
        n = midiEventQueue[0].position > 1 ? midiEventQueue[0].position : 1;
    if (limitByRamps && passed > 0)
    {
        MLockerT<1> lock(GetAutomationLock());
        for (MAutomationEvent* e = automationQueue.head; e != nullptr; e = e->next)
        {
            int const b = NextBoundary(*e);
            if (b > 0 && b < n)
                n = b;
        }
    }
    for (int i = 0; i < midiEventQueue.GetCount(); ++i)
        midiEventQueue[i].position -= n;
    return n;
}

// The analyzer set of a definition-driven plug-in's editor: up to 16
// analyzers in the custom data, fed from the capture table that the modules
// fill during a sub-block. The GUI deletes an analyzer only under the set's
// lock; the audio thread only tries that lock and leaves the captures for
// the next sub-block when it is busy.
void MAudioPlugin::InitializeCustomAnalyzers(char force)
{
    if (customPluginData == nullptr)
        return;
    MCustomPluginData& data = *customPluginData;
    if (!force && data.analyzersActive.load(std::memory_order_acquire) == 0)
        return;
    MLockerT<1> lock(data.analyzerLock);
    for (int i = 0; i < MCustomPluginData::AnalyzerCount; ++i)
        if (MSpectralAnalyzerAdvancedT<float, 1024>* analyzer = data.analyzers[i].Get())
        {
            analyzer->synchronizer = &GetAutomationLock();
            analyzer->Initialize(sampleRate, 1);
        }
    if (MTunerViewServices* const tuners = MTunerViewServices::Installed.Get())
        for (int i = 0; i < MCustomPluginData::AnalyzerCount; ++i)
            if (MPolyTunerViewWithProcessors* tuner = data.tunerViews[i].Get())
                tuners->Initialize(*tuner, sampleRate);
}

void MAudioPlugin::FeedCustomAnalyzers()
{
    MCustomPluginData& data = *customPluginData;
    MPluginShared::Capture* const captures = GetShared().captures;
    if (data.analyzersActive.load(std::memory_order_acquire) == 0 || captures == nullptr)
        return;
    MTryLockerOf<MLock> lock(data.analyzerLock);
    if (!lock.IsHolding())
        return;
    // The channel pointers of a slot, collected on the stack.
    constexpr int MaxCaptureChannels = 32;
    int const channels = dspChannels;
    MTunerViewServices* const tuners = MTunerViewServices::Installed.Get();
    for (int i = 0; i < MCustomPluginData::AnalyzerCount; ++i)
    {
        MSpectralAnalyzerAdvancedT<float, 1024>* analyzer = data.analyzers[i].Get();
        MPolyTunerViewWithProcessors* tuner = tuners != nullptr ? data.tunerViews[i].Get() : nullptr;
        if (analyzer == nullptr && tuner == nullptr)
            continue;
        MPluginShared::Capture& capture = captures[i];
        int const count = capture.captured;
        if (count > 0 && channels > 0 && capture.channels.GetCount() >= channels)
        {
            float* set[MaxCaptureChannels] = {};
            int const n = channels < MaxCaptureChannels ? channels : MaxCaptureChannels;
            for (int c = 0; c < n; ++c)
                set[c] = capture.channels[c];
            if (analyzer != nullptr)
                analyzer->Process(set, set, set, count, n);
            // The view feeds only while its tuner is on.
            if (tuner != nullptr && set[0] != nullptr)
                tuners->Feed(*tuner, set[0], count);
        }
        capture.captured = 0;
        capture.counter = 0;
    }
}

void MAudioPlugin::UpdateCustomAnalyzers()
{
    MControlRepaint* const repaint = MControlRepaint::Installed.Get();
    if (customPluginData == nullptr || repaint == nullptr)
        return;
    MCustomPluginData& data = *customPluginData;
    if (data.analyzersActive.load(std::memory_order_acquire) == 0)
        return;
    MLockerT<1> lock(data.analyzerLock);
    for (int i = 0; i < MCustomPluginData::AnalyzerCount; ++i)
    {
        MSpectralAnalyzerAdvancedT<float, 1024>* analyzer = data.analyzers[i].Get();
        if (analyzer == nullptr ||
            !(analyzer->spectrumActive.load(std::memory_order_relaxed) || analyzer->sonogramEnabled != 0))
            continue;
        for (int d = 0; d < analyzer->GetDisplayCount(); ++d)
            if (MControl* display = analyzer->GetDisplay(d))
                repaint->InvalidateControl(*display);
    }
    if (MTunerViewServices* const tuners = MTunerViewServices::Installed.Get())
        for (int i = 0; i < MCustomPluginData::AnalyzerCount; ++i)
            if (MPolyTunerViewWithProcessors* tuner = data.tunerViews[i].Get())
                tuners->Invalidate(*tuner);
}

void MAudioPlugin::ProcessUpdate()
{
    if ((pluginWindow != nullptr || systemWindow != nullptr) && GetShared().windowDisplayed && sampleRate >= 1.0)
    {
        for (int i = 0; i < lfos.GetCount(); ++i)
            lfos[i]->ProcessUpdate();
        UpdateCustomAnalyzers();
    }
    if (editorInvalidationRequested.exchange(false, std::memory_order_acq_rel))
        InvalidateEditor();
}

// ---------------------------------------------------------------------------
// phase synchronisation

bool MAudioPlugin::SynchronizePhase(MPluginShared& shared, int slot, double& phase, double& rate, int samples)
{
    if (slot < 0 || slot >= 4)
        return false;
    MPluginShared::PhaseGroup& group = shared.phaseGroups[slot];
    shared.phaseResetsSinceUse = 0;
    int const n = group.callNumber;
    if (n == group.leaderCallNumber)
    {
        group.leaderPresent = 0;
        group.leaderCallNumber = 0;
    }
    bool replaced = false;
    if (std::fabs(group.rate - rate) < 1e-10 || group.leaderPresent)
    {
        replaced = std::fabs(group.rate - rate) >= 1e-10;
        rate = group.rate;
        if (n == 0)
        {
            group.blockPhase = phase;
            group.nextBlockPhase = Frac(phase + samples * rate);
        }
        else
            phase = group.blockPhase;
    }
    else
    {
        group.leaderPresent = 1;
        group.leaderCallNumber = n;
        group.rate = rate;
        group.blockPhase = phase;
        group.nextBlockPhase = Frac(phase + samples * rate);
    }
    group.callNumber = n + 1;
    return replaced;
}

void MAudioPlugin::ResetPhaseSlots(MPluginShared& shared)
{
    ResetPhaseGroups(shared);
}
