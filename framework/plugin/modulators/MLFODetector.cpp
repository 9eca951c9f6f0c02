// The LFO's audio detectors: the level detector of the "Envelope" and "MIDI
// Envelope" modes with its pitch and transient blends, the pitch detector of
// the "Pitch" mode, and their life cycle. Everything that allocates runs on
// the main thread; the block only reads what is there and asks for the rest.

#include "core/MPluginFeedbackState.h"
#include "core/MPluginShared.h"
#include "kernels/MArrayKernels.h"
#include "modulators/MLFO.h"
#include "modulators/MLFODynamics.h"
#include "threads/MLock.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double DecibelToLog = 0.11512925464970228; // ln(10) / 20

// The shape's exponent as used: a stored 20 stays 20, its use is 8..14.
int UsedExponent(int stored)
{
    // The result indexes a power of two: a stored 20 gives 14, so 16384, and a stored 5 gives 8,
    // so 256.
    return std::max(8, std::min(14, stored));
}

} // namespace

// ---------------------------------------------------------------------------
// life cycle (main thread)

bool MAudioPlugin::MLFO::NeedsDynamics() const
{
    return HasAudioInput() && (mode == MLFOMode::Envelope || mode == MLFOMode::MIDIEnvelope || mode == MLFOMode::Pitch);
}

// In the level modes this uses the same 1e-10 limit as PerformLevelModulation, so a pitch detector
// is wanted exactly when the block will blend one in.
bool MAudioPlugin::MLFO::NeedsPitchDetector() const
{
    if (!HasAudioInput())
        return false;
    if (mode == MLFOMode::Pitch)
        return true;
    return (mode == MLFOMode::Envelope || mode == MLFOMode::MIDIEnvelope) &&
           std::fabs(const_cast<MLFO*>(this)->pitchModulation.GetProcessingValue()) >= 1e-10;
}

// Only the assignment is locked. The lock is let go before PrepareDetectors, which takes it again
// for the parts that need it. Without a plugin the mode still changes, but the initialization
// stays pending.
void MAudioPlugin::MLFO::SetMode(int newMode)
{
    // Without an audio input the detector modes fall back to "Normal" here
    // rather than in the next block.
    if (!HasAudioInput() && (newMode == MLFOMode::Envelope || newMode == MLFOMode::Pitch))
        newMode = MLFOMode::Normal;
    {
        // The block reads the mode while it holds the processing lock.
        MLockerT<1> processing(plugin != nullptr ? &plugin->GetProcessingLock() : nullptr);
        mode = newMode;
    }
    // The detector takes its times from the new mode's settings.
    detectorInitializationPending.store(true, std::memory_order_relaxed);
    PrepareDetectors();
}

// Needs a plugin. All buffers are allocated before the lock is taken, so the block waits only for
// the swap. The old object goes under the lock, so no block can still be reading it.
MAudioPlugin::MLFO::MLFODynamics& MAudioPlugin::MLFO::CreateDynamics()
{
    // Built before the old one goes: a failing construction leaves it.
    std::unique_ptr<MLFODynamics> made = std::make_unique<MLFODynamics>(*plugin);
    MLockerT<1> processing(plugin->GetProcessingLock());
    dynamics.reset();
    dynamics = std::move(made);
    return *dynamics;
}

// Makes what is missing, resizes what no longer fits, and otherwise only re-applies times that are
// pending. Calling it when nothing changed costs a few comparisons, so each request can simply
// come here.
void MAudioPlugin::MLFO::PrepareDetectors()
{
    if (plugin == nullptr || !HasAudioInput())
        return;
    if (dynamics == nullptr && NeedsDynamics())
    {
        CreateDynamics();
        MLockerT<1> processing(plugin->GetProcessingLock());
        InitializeDetector();
    }
    else if (dynamics != nullptr)
    {
        // Grown (or re-made for another rate or channel count) in place,
        // under the lock: the block meanwhile takes the busy path.
        MLockerT<1> processing(plugin->GetProcessingLock());
        // requestedCapacity is the largest block DetectLevel had to refuse. With a plugin maximum
        // of 512 and a refused block of 1024, the buffers are made for 1024.
        int const needed = std::max(plugin->effectiveMaxBlockSize, requestedCapacity.load(std::memory_order_relaxed));
        // Capacity and channels are compared with "less than" only, so a smaller block size or
        // fewer channels keep the buffers and the follower's state.
        if (dynamics->GetSampleRate() != plugin->sampleRate || dynamics->GetCapacity() < needed ||
            dynamics->GetChannelCount() < std::max(plugin->processingChannels, plugin->dspChannels))
        {
            // Initialize clears the states but knows no detector times, so the flag set after it
            // makes InitializeDetector follow within the same lock.
            dynamics->Initialize(*plugin, needed);
            detectorInitializationPending = true;
        }
        if (detectorInitializationPending)
            InitializeDetector();
    }
    // A pitch detector once made is kept current even when the mode no longer needs it.
    // PreparePitchDetector returns early if it still fits.
    if (NeedsPitchDetector() || pitch.detector != nullptr)
        PreparePitchDetector();
}

void MAudioPlugin::MLFO::ServiceRequests()
{
    // The flag is cleared before the work, so a request raised while PrepareDetectors runs is kept
    // for the next call. The acquire half pairs with the release stores, which makes the capacity
    // or pending flag written before them visible here.
    if (!detectorRequest.exchange(false, std::memory_order_acq_rel))
        return;
    PrepareDetectors();
}

// Builds a complete replacement aside and swaps it in under the lock. The block therefore sees
// either the old detector or a finished new one.
void MAudioPlugin::MLFO::PreparePitchDetector()
{
    double const rate = plugin->sampleRate;
    // Written as a negation so that a NaN rate is refused as well as zero and negative ones.
    if (!(rate >= 1.0))
        return;
    int const exponent = UsedExponent(pitch.fftSize.value.GetValue());
    int const size = 1 << exponent;
    int const points = PitchFFTPoints(rate, exponent);
    double const overlap = PitchOverlap(pitch.accuracy.GetProcessingValue());
    MPitchDetectorFFT const* const current = pitch.detector.get();
    // Only what fixes the frame layout is compared. Threshold, frequency range, stabilization and
    // speed are missing on purpose: ProcessPitchDetector writes them into the running detector.
    if (current != nullptr && pitch.detectorExponentSize == size && pitch.detectorSampleRate == rate &&
        current->frameSize == points && std::fabs(current->overlap - overlap) < 1e-10)
        return;
    auto made = std::make_unique<MPitchDetectorFFT>();
    made->frameSize = points;
    made->overlap = overlap;
    MPitchFFTBase& p = made->pitch;
    p.sampleRate = rate;
    double const threshold = pitch.threshold.GetProcessingValue();
    // The gate is the square of the threshold, so 0.1 becomes 0.01. ProcessPitchDetector must use
    // the same conversion, or the gate would jump at the first block.
    p.gate = threshold * threshold;
    // The two range parameters hold base-10 logarithms: a value of 2 means 100 Hz, and 3 means
    // 1000 Hz.
    p.lowestFrequency = std::pow(10.0, pitch.minFrequencyRec.GetProcessingValue());
    p.highestFrequency = std::pow(10.0, pitch.maxFrequencyRec.GetProcessingValue());
    p.stabilizationTime = pitch.stabilization.GetProcessingValue();
    p.speed = pitch.speed.GetProcessingValue();
    // Sizes the frames, plans the transforms and resets the stream.
    made->Actualise();
    // Declared outside the locked scope so that the replaced detector is freed after the lock is
    // released, and the block does not wait for it.
    std::unique_ptr<MPitchDetectorFFT> old;
    {
        MLockerT<1> processing(plugin->GetProcessingLock());
        old = std::move(pitch.detector);
        pitch.detector = std::move(made);
        // Holds the size and not the exponent, so 2048 for an exponent of 11. It changes together
        // with the detector and the rate, because ProcessPitchDetector compares all of them to
        // decide whether the detector is stale.
        pitch.detectorExponentSize = size;
        pitch.detectorSampleRate = rate;
    }
}

// ---------------------------------------------------------------------------
// the detector input (audio thread)

float** MAudioPlugin::MLFO::SelectDetectorInput(float** in, int n, int channels, float** scratch)
{
    // A null result means there is no input to detect for this block. The caller's scratch must
    // have room for one pointer per channel.
    if (plugin == nullptr || n <= 0 || in == nullptr || channels <= 0)
        return nullptr;
    float** input = in;
    // The second bus follows the first in the same pointer array: with channelSlots at 2, its
    // first channel is in[2].
    if (sideChain.IsOn() && plugin->inputBusCount == 2)
        input = in + plugin->channelSlots;
    // Comes after the side chain, so a usable feedback channel wins over it, and an unusable one
    // leaves the choice made above. Index 0 never selects feedback.
    if (plugin->lfoFeedbackChannel && feedbackChannel > 0)
        if (MPluginFeedbackState* const feedback = plugin->GetShared().GetFeedbackState())
            if (feedbackChannel < MPluginFeedbackState::SlotCount)
            {
                // Read only a channel that holds this block for every one of
                // our channels; empty it either way.
                MPluginFeedbackState::Channel& channel = feedback->channels[feedbackChannel];
                bool usable = channel.length >= n && channel.arrays.GetCount() >= channels;
                for (int c = 0; usable && c < channels; ++c)
                    usable = channel.arrays[c].GetCount() >= n;
                if (usable)
                {
                    for (int c = 0; c < channels; ++c)
                        scratch[c] = channel.GetArray(c);
                    input = scratch;
                }
                channel.Reset();
            }
    // One null channel rejects the whole input, so later loops may read each channel without a
    // test.
    for (int c = 0; c < channels; ++c)
        if (input[c] == nullptr)
            return nullptr;
    return input;
}

// ---------------------------------------------------------------------------
// the pitch detector (audio thread)

double MAudioPlugin::MLFO::ProcessPitchDetector(float** in, int n, char asLevel)
{
    // Follows the first channel's pitch and returns it mapped through MapPitch. Whenever there is
    // no detector or no usable pitch, the last result is returned again, so the modulation holds
    // instead of dropping.
    MLFOPitchSettings& q = pitch;
    MPitchDetectorFFT* const detector = q.detector.get();
    double const rate = plugin != nullptr ? plugin->sampleRate : 0.0;
    int const size = 1 << UsedExponent(q.fftSize.value.GetValue());
    // A missing detector, or one made for another size or rate, is made
    // anew on the main thread; the result holds meanwhile.
    if (detector == nullptr || (rate >= 1.0 && (q.detectorExponentSize != size || q.detectorSampleRate != rate)))
    {
        // Size and rate mismatches stop the analysis until the main thread has replaced the
        // detector. A changed overlap, tested further down, only asks for a new one and goes on
        // with the old frames.
        detectorRequest.store(true, std::memory_order_release);
        return q.lastResult;
    }
    MPitchFFTBase& p = detector->pitch;
    double const threshold = q.threshold.GetProcessingValue();
    p.gate = threshold * threshold;
    p.lowestFrequency = std::pow(10.0, q.minFrequencyRec.GetProcessingValue());
    p.highestFrequency = std::pow(10.0, q.maxFrequencyRec.GetProcessingValue());
    p.UpdateFrequencyRange();
    // Another overlap re-plans the frames: on the main thread too.
    if (std::fabs(detector->overlap - PitchOverlap(q.accuracy.GetProcessingValue())) >= 1e-10)
        detectorRequest.store(true, std::memory_order_release);
    double const stabilization = q.stabilization.GetProcessingValue();
    // An exact comparison is enough, since the stored value is a plain copy of an earlier reading.
    // The derived values are recomputed only after a real change.
    if (p.stabilizationTime != stabilization)
    {
        p.stabilizationTime = stabilization;
        p.UpdateStabilization();
    }
    double const speed = q.speed.GetProcessingValue();
    if (p.speed != speed)
    {
        p.speed = speed;
        p.UpdateSpeed();
    }
    if (n > 0 && in != nullptr && in[0] != nullptr)
        detector->Process(in[0], n);

    double f = p.currentPitch;
    // Catches zero, a NaN and anything below 20 Hz alike. All of them keep the last result.
    if (!(f >= 20.0))
        return q.lastResult;
    if (q.autoTuneEnable)
    {
        MAutoTunePitchComputer& tune = q.autoTune;
        double const depth = q.autoTuneDepth.GetProcessingValue();
        double const tuneSpeed = q.autoTuneSpeed.GetProcessingValue();
        // A changed depth or speed initializes the tuner again, and an unchanged one must not, or
        // it would restart with each block.
        if (std::fabs(tune.smoothness - depth) >= 1e-10 || std::fabs(tune.speed - tuneSpeed) >= 1e-10)
        {
            tune.smoothness = depth;
            tune.speed = tuneSpeed;
            tune.Initialize();
        }
        // The set-up call (no samples) lets no time pass.
        if (n > 0)
            tune.ProcessPitch(std::log(f / 440.0) * 17.31234049066756 + 69.0, n);
        // Turns a note number back into a frequency: 69 / 12 is 5.75, so note 69 gives 440 Hz and
        // note 81 gives 880 Hz. A negative output leaves the detected frequency uncorrected.
        if (tune.outputPitch >= 0.0)
            f = 440.0 * std::exp2(tune.outputPitch / 12.0 - 5.75);
    }
    // The shift is in octaves: 1 octave, 6 semitones and 0 cents make 1.5. The divisor 12.0 keeps
    // the semitones from being cut to whole octaves.
    double const shift =
        q.shiftOctaves.GetInt() + q.shiftSemitones.GetInt() / 12.0 + q.shiftCents.GetProcessingValue() / 1200.0;
    q.lastResult =
        MapPitch(f, q.minFrequency.GetProcessingValue(), q.maxFrequency.GetProcessingValue(), shift, asLevel != 0);
    return q.lastResult;
}

// ---------------------------------------------------------------------------
// the level detector (audio thread)

MAudioPlugin::MLFO::MLFODynamics::DetectorTimes MAudioPlugin::MLFO::MLFODynamics::DetectorTimes::Of(MLFO& lfo,
                                                                                                    bool edited)
{
    auto value = [edited](auto const& parameter)
    {
        return edited ? parameter.GetEditedValue() : parameter.GetProcessingValue();
    };
    // "MIDI Envelope" has its own set of times and no delay, hence the fixed 0.0. Every other mode
    // reads the follower's settings.
    if (lfo.mode == MLFOMode::MIDIEnvelope)
    {
        MLFOEnvelopeSettings& e = lfo.envelope;
        return {value(e.attack), value(e.release), e.releaseTimeMode, value(e.rmsLength), value(e.hold), 0.0};
    }
    MLFOFollowerSettings& f = lfo.follower;
    return {value(f.attack), value(f.release), f.releaseTimeMode, value(f.rmsLength), value(f.hold), value(f.delay)};
}

// Prepare runs here without a lock of its own, while it changes state the block uses.
// PrepareDetectors calls this with the processing lock held.
void MAudioPlugin::MLFO::InitializeDetector()
{
    if (!HasAudioInput())
        return;
    if (dynamics == nullptr)
    {
        // These modes do not create the detector. The pending flag stays set, so the times are
        // still applied once a detector exists.
        if (mode == MLFOMode::Normal || mode == MLFOMode::Random)
            return;
        CreateDynamics();
    }
    detectorInitializationPending.store(false, std::memory_order_relaxed);
    dynamics->Prepare(MLFODynamics::DetectorTimes::Of(*this));
}

void MAudioPlugin::MLFO::RequestDetectorInitialization()
{
    // This store must come before the release store below. In the other order ServiceRequests
    // could take the request, find nothing pending and leave the old times in place.
    detectorInitializationPending.store(true, std::memory_order_relaxed);
    detectorRequest.store(true, std::memory_order_release);
}

// Reworks the block's power levels in place, first by pitch, then by transients. True means that
// the transient stage ran, and DetectLevel then squares the followed levels. The pitch blend may
// have changed them even when the result is false.
bool MAudioPlugin::MLFO::PerformLevelModulation(float** in, int n, float* levels)
{
    if (n <= 0 || levels == nullptr)
        return false;
    double const P = pitchModulation.GetProcessingValue();
    if (std::fabs(P) >= 1e-10)
    {
        // The result is squared below because the levels are mean squares. With P at 0.5, a level
        // of 0.01 and y at 0.5, the blend is the root of 0.01 * 0.25, so 0.05. A negative y leaves
        // the levels alone.
        double const y = ProcessPitchDetector(in, n, 1);
        if (y >= 0.0)
        {
            // At P = 1 the level plays no part, so the logarithms are skipped. The 1e-4 floor goes
            // with them: a y of 0 then gives a level of 0.
            if (std::fabs(P - 1.0) >= 1e-10)
            {
                // exp((1 - P) ln(level) + P ln(y^2)), both floored at 1e-4.
                float const add = static_cast<float>(P * std::log(std::max(y * y, 1e-4)));
                for (int i = 0; i < n; ++i)
                    levels[i] = std::log(std::max(levels[i], 1e-4f));
                MArray_MultiplyThenAdd_FloatPtr(levels, levels, n, static_cast<float>(1.0 - P), add);
                for (int i = 0; i < n; ++i)
                    levels[i] = std::exp(levels[i]);
            }
            else
                std::fill(levels, levels + n, static_cast<float>(y * y));
        }
    }

    double const T = transientModulation.GetProcessingValue();
    if (std::fabs(T) < 1e-10 || dynamics == nullptr || dynamics->GetCapacity() < n)
        return false;
    bool const blend = std::fabs(T - 1.0) >= 1e-10;
    // A blend needs the untouched level later, so the measure goes to the work buffer. At T = 1 it
    // may overwrite the levels, since each sample is read before it is written.
    float* const w = blend ? dynamics->work.GetData() : levels;
    MTransientDetector& detector = dynamics->transient;
    MRMS& first = detector.powerWindow;
    MRMS& second = detector.rmsWindow;
    int const firstLength = first.ring.GetCount();
    int const secondLength = second.ring.GetCount();
    switch (transientMode)
    {
    case MLFOTransientMode::Enhanced:
    case MLFOTransientMode::Basic:
    {
        // With an empty ring, the indexing below would run past its end.
        if (firstLength < 1 || secondLength < 1)
            return false;
        // Rise and fall alike: the ratio of the smoothed RMS to its value
        // one sample earlier, whichever way it moved.
        bool const multiply = transientMode == MLFOTransientMode::Enhanced;
        float* const firstRing = first.ring.GetData();
        float* const secondRing = second.ring.GetData();
        double const h = detector.limit;
        for (int i = 0; i < n; ++i)
        {
            double const v = levels[i];
            // A running sum: the slot at the position holds the oldest sample, which leaves the
            // sum just before the new one takes its place. The cost per sample does not depend on
            // the window's length.
            first.sum = first.sum + v - firstRing[first.position];
            firstRing[first.position] = static_cast<float>(v);
            if (++first.position >= firstLength)
                first.position = 0;
            // Rounding in the running sum can leave a mean slightly below zero, whose root would
            // be a NaN.
            double const mean = first.sum * first.scale;
            float const r = static_cast<float>(std::sqrt(mean > 0.0 ? mean : 0.0));
            detector.lastRms = r;
            // Kept apart from second.sum, which must still hold the previous sample's value for
            // the ratio. It is stored at the end of the loop.
            double const next = second.sum + r - secondRing[second.position];
            secondRing[second.position] = r;
            if (++second.position >= secondLength)
                second.position = 0;
            // The floor on both sides avoids a division by zero and makes silence a ratio of 1, so
            // a measure of 0.
            double a = std::max(next * second.scale, 1e-8) / std::max(second.sum * second.scale, 1e-8);
            // A fall to half gives 0.5 and is turned into 2, the same as a doubling.
            a = std::max(a, 1.0 / a);
            // Limits the measure to 0..1: with a scale of 100 and a limit of 2, a ratio of 1.01
            // gives 1 / 2 = 0.5, and anything from 1.02 up gives 1.
            double const m = std::min((a - 1.0) * detector.scale, h) / h;
            w[i] = static_cast<float>(multiply ? v * m : m);
            second.sum = next;
        }
        break;
    }
    case MLFOTransientMode::EnhancedAttackOnly:
    case MLFOTransientMode::BasicAttackOnly:
        detector.ProcessSamples<0, float>(levels, w, n, transientMode == MLFOTransientMode::EnhancedAttackOnly);
        break;
    default:
        return false;
    }
    // Needed before the logarithm below. At T = 1 the levels are the measure itself, so the floor
    // applies to that.
    for (int i = 0; i < n; ++i)
        levels[i] = std::max(levels[i], 1e-4f);
    if (blend)
    {
        // exp((1 - T) ln(level) + T ln(w)), w floored at 1e-4.
        for (int i = 0; i < n; ++i)
        {
            levels[i] = std::log(levels[i]);
            w[i] = std::log(std::max(w[i], 1e-4f));
        }
        // Scales by 1 - T first, then adds T times the measure. For T = 0.5, a level of 0.04 and a
        // measure of 0.01 give 0.02.
        MArray_MultiplyThenAdd_FloatPtr(levels, levels, n, static_cast<float>(1.0 - T), 0.0f);
        MArray_MultiplyAdd_FloatPtr(levels, w, n, static_cast<float>(T));
        for (int i = 0; i < n; ++i)
            levels[i] = std::exp(levels[i]);
    }
    return true;
}

bool MAudioPlugin::MLFO::DetectLevel(float** in, int n, int c, char direct, double bandPassMin, double bandPassMax,
                                     double bandPassQ, char maximize, float*& levels)
{
    // Cleared before any test, so each early return leaves the caller with null.
    levels = nullptr;
    if (n <= 0 || in == nullptr || c <= 0)
        return false;
    MLFODynamics* const d = dynamics.get();
    // Nothing is allocated in the block. A shortage of channels needs no number of its own, since
    // PrepareDetectors reads the channel counts from the plugin.
    if (d == nullptr || n > d->GetCapacity() || c > d->GetChannelCount())
    {
        // Made or grown on the main thread; the value holds meanwhile.
        int seen = requestedCapacity.load(std::memory_order_relaxed);
        // Only ever raises the value: a block of 512 leaves a stored 1024 alone. A failed exchange
        // reloads seen, so the loop ends as soon as the stored value is large enough.
        while (n > seen && !requestedCapacity.compare_exchange_weak(seen, n, std::memory_order_relaxed))
        {
        }
        detectorRequest.store(true, std::memory_order_release);
        return false;
    }
    // May be the caller's own input when no band-pass is active, so it must only be read.
    float** const source = d->Filter(in, n, c, bandPassMin, bandPassMax, bandPassQ);
    if (direct)
    {
        // Starting from a real sample and not from 0 keeps the range honest: samples between 0.2
        // and 0.6 give a middle of 0.4, where a start at 0 would give 0.3.
        float low = source[0][0];
        float high = low;
        for (int ch = 0; ch < c; ++ch)
            for (int i = 0; i < n; ++i)
            {
                low = std::min(low, source[ch][i]);
                high = std::max(high, source[ch][i]);
            }
        followerValue = 0.5 * (static_cast<double>(low) + static_cast<double>(high));
        // Success with levels still null: this path sets followerValue alone and leaves the
        // follower and its delay where they were.
        return true;
    }
    float* const out = d->output.GetData();
    MArray_SumSquares_FloatPtr(out, source, c, n);
    if (maximize)
    {
        float const threshold = static_cast<float>(follower.threshold.GetProcessingValue());
        for (int i = 0; i < n; ++i)
            out[i] = out[i] < threshold ? 0.0f : 1.0f;
    }
    // Makes the sum over the channels a mean: samples of 0.6 and 0.8 sum to 1.0 and give 0.5.
    MArray_MultiplyThenAdd_FloatPtr(out, out, n, 1.0f / static_cast<float>(c), 0.0f);
    // Runs before Follow, so attack and release also smooth the blended level. The pitch detector
    // gets the unfiltered input, not the band-passed source.
    bool const squared = PerformLevelModulation(in, n, out);
    d->Follow(out, n);
    if (squared)
        for (int i = 0; i < n; ++i)
            out[i] *= out[i];
    followerValue = out[n - 1];
    // Points into the detector's own output buffer, which the next block overwrites.
    levels = out;
    return true;
}

float* MAudioPlugin::MLFO::ProcessDetector(float** in, int n, int c, char direct, double bandPassMin,
                                           double bandPassMax, double bandPassQ, char maximize)
{
    float* levels = nullptr;
    DetectLevel(in, n, c, direct, bandPassMin, bandPassMax, bandPassQ, maximize, levels);
    // Null covers both a held value and the direct mode. In either case followerValue is the value
    // to use.
    return levels;
}
