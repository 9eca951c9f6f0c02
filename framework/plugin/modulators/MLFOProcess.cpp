/*
 * Computes the modulation value of an LFO one sub-block at a time and hands it to the targets.
 * Process settles the rate and phase, reads the shape there, lets the current mode (plain shape,
 * audio follower, envelope, random or pitch) produce its own value, blends the two and only then
 * advances the phase. Initialize must run first, as it sets the locks, the envelope, the detectors
 * and the random seeds. Notes reach the envelope and the random value through ProcessNote, while
 * ProcessUpdate refreshes the meters. Work that needs a lock is tried without waiting and
 * otherwise left flagged for a later block.
 */
#include "common/MRand.h"
#include "midi/MMIDINoteParams.h"
#include "modulators/MLFO.h"
#include "modulators/MLFODynamics.h"
#include "runtime/MException.h"
#include "threads/MSynchronizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{

// Multiplying decibels by this and taking exp gives a gain: -20 becomes exp(-2.3026) = 0.1.
constexpr double LFODecibelToLog = 0.11512925464970228; // ln(10) / 20
constexpr double LogToDecibel = 8.685889638065037;      // 20 / ln(10)

// One draw of the shared generator; 0xFFFFFFFF reads as 0.
std::uint32_t Draw()
{
    // With the top value folded to 0, callers that scale the draw by 2^-32 get a number from 0 up
    // to, but not including, 1.
    std::uint32_t const bits = MRandT<MRandBase, unsigned int>::Global.Get();
    return bits == 0xFFFFFFFFu ? 0u : bits;
}

// Re-renders the shape when its render lock is free at once; false when it
// was busy (the changed flag then stays for the next call).
bool TryRender(MOscillator& oscillator)
{
    MSynchronizer* const lock = oscillator.GetRenderLock();
    if (lock != nullptr && !lock->Enter(false))
        return false;
    bool const rendered = oscillator.Initialize();
    if (lock != nullptr)
        lock->Exit();
    return rendered;
}

// Rebuilds the envelope after its settings were automated (the wrappers
// raise its changed flag) when its lock is free at once; a busy lock keeps
// the flag for the next call.
void RebuildIfChanged(MADSR& adsr)
{
    // The flag is taken down before the rebuild, so a setting changed while Initialize runs raises
    // it again and is picked up by the next call instead of being lost.
    if (adsr.changed.exchange(0, std::memory_order_acq_rel) == 0)
        return;
    MSynchronizer* const lock = adsr.lock;
    if (lock != nullptr && !lock->Enter(false))
    {
        adsr.changed.store(1, std::memory_order_release);
        return;
    }
    adsr.Initialize();
    if (lock != nullptr)
        lock->Exit();
}

// The envelope state as before its first start.
void MarkNeverStarted(MADSR::State& s)
{
    s.released = 0;
    s.releasePending = 0;
    s.finished = 0;
    // This reads the amount left by the previous run, so it has to come before tremoloAmount is
    // cleared below.
    s.tremoloFadingIn = s.tremoloAmount < 0.5 ? 1 : 0;
    s.time = -1e50;
    s.timeToRelease = 1e50;
    s.releaseScale = 1.0;
    s.tremoloPhase = 0.0;
    s.tremoloAmount = 0.0;
}

double ClampLFOUnit(double x)
{
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

} // namespace

// ---------------------------------------------------------------------------
// pure helpers

double MAudioPlugin::MLFO::Noise(std::uint64_t a)
{
    // A stateless hash: the product's bits are folded together and the low 16 are scaled by
    // 1/65535, giving 0..1 with both ends possible. The same input gives the same value, which
    // makes random modulation repeatable for a song position.
    std::uint64_t const h = a * 0x7F902C850237D73DULL;
    return static_cast<double>((h ^ (h >> 19) ^ (h >> 37)) & 0xFFFFu) * 1.5259021896696422e-05;
}

double MAudioPlugin::MLFO::Smooth(double p0, double p1, double p2, double p3, double t, double smoothness)
{
    // Blends a straight line from p1 to p2 (smoothness 0) with a Catmull-Rom curve through the
    // same points (smoothness 1). Both hit p1 at t = 0 and p2 at t = 1, so neighbouring cells join
    // without a jump.
    double const line = p1 + (p2 - p1) * t;
    double const curve =
        p1 + t * ((p2 - p0) / 2 + t * (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3 + t * (p3 - p0 + 3 * (p1 - p2)) / 2));
    // The curve can swing below its points: for 1, 0, 0, 1 at t = 0.5 it reaches -0.125, which is
    // cut to 0. An overshoot above 1 is passed on.
    return std::max(0.0, line + (curve - line) * smoothness);
}

double MAudioPlugin::MLFO::Quantise(double r, double smoothness)
{
    // A smoothness of 1 means no steps at all, so r passes unchanged.
    if (std::fabs(smoothness - 1.0) < 1e-10)
        return r;
    // q is the number of intervals between 0 and 1. A smoothness of 0.05 gives 5 - 1 = 4, so r =
    // 0.6 becomes nearbyint(2.4) / 4 = 0.5. The lower bound of 2 keeps q at 1 or more, which
    // avoids a division by zero and leaves the two levels 0 and 1.
    double const q = std::max(std::nearbyint(100.0 * smoothness), 2.0) - 1.0;
    return std::nearbyint(r * q) / q;
}

double MAudioPlugin::MLFO::MapLevel(int law, double x, double levelMin, double levelMax)
{
    // At least 1 dB of range is enforced, so none of the divisors below can become zero when the
    // two settings meet or cross.
    double const lmax = std::max(levelMax, levelMin + 1.0);
    double const lo = std::exp(levelMin * LFODecibelToLog);
    double const hi = std::exp(lmax * LFODecibelToLog);
    switch (law)
    {
    // Worked for a range of -60 to 0 dB, where lo = 0.001 and hi = 1, and x = 0.1: Linear gives
    // 0.099, Squared its root 0.315, Logarithmic (-20 + 60) / 60 = 0.667 and Direct 0.101 / 1.001
    // = 0.101.
    case MLFOFollowerMode::Linear:
        return ClampLFOUnit((x - lo) / (hi - lo));
    case MLFOFollowerMode::Squared:
        return std::sqrt(ClampLFOUnit((x - lo) / (hi - lo)));
    case MLFOFollowerMode::Logarithmic:
        // x is limited to lo..hi before the logarithm, so a level of 0 never reaches std::log.
        return ClampLFOUnit((std::log(std::max(lo, std::min(hi, x))) * LogToDecibel - levelMin) / (lmax - levelMin));
    case MLFOFollowerMode::Direct:
        return ClampLFOUnit((x + lo) / (hi + lo));
    default:
        return 0.0;
    }
}

int MAudioPlugin::MLFO::PitchFFTPoints(double sampleRate, int exponent)
{
    int const e = std::max(8, std::min(14, exponent));
    // Scaling by the sample rate keeps the window about equally long in time: exponent 11 gives
    // 2048 points at 48000 and 4096 at 96000.
    double const g = std::nearbyint(sampleRate * static_cast<double>(1 << e) / 48000.0);
    // Written as a negated comparison so that a NaN also ends here, along with a zero or negative
    // rate.
    if (!(g >= 1.0))
        return 1;
    if (g < 3.0)
        return static_cast<int>(g);
    // Finds the first power of two not below g, then picks the nearer of it and its half. At 44100
    // with exponent 11, g is 1882 and 2048 wins over 1024. An exact tie goes to the smaller one.
    double h = 1.0;
    while (h < g)
        h *= 2.0;
    return static_cast<int>(std::fabs(h - g) < std::fabs(h / 2 - g) ? h : h / 2);
}

double MAudioPlugin::MLFO::PitchOverlap(double accuracy)
{
    // The overlap rises from 0.7 at accuracy 0 to 0.995 at accuracy 1, fast at first and flat near
    // the top: 0.5 already gives about 0.921.
    double const d = 1.0 - accuracy;
    return 0.995 - 0.295 * d * d;
}

double MAudioPlugin::MLFO::MapPitch(double f, double lo, double hi, double shift, bool asLevel)
{
    // lo and hi are base-10 logarithms of frequencies. An empty or reversed range is replaced by
    // log10(20) to log10(20000), which also keeps the divisions below away from zero.
    if (hi <= lo + 1e-10)
    {
        lo = 1.3010299956639813;
        hi = 4.301029995663981;
    }
    // The shift counts octaves: 1 doubles the frequency and -1 halves it.
    double const shifted = f * std::exp2(shift);
    if (asLevel)
    {
        double const bottom = std::pow(10.0, lo);
        double const top = std::max(bottom + 1e-5, std::pow(10.0, hi));
        // Linear in frequency, with the bottom of the range at 0.0001 instead of 0 and the top at
        // practically 1.
        return ClampLFOUnit((shifted - bottom) * 0.9998999834060669 / (top - bottom) + 9.999999747378752e-05);
    }
    // Logarithmic in frequency, from -1 to 1. Over 20 to 20000 the geometric middle, about 632,
    // gives 0. A frequency of 0 has the logarithm minus infinity, which is clamped and gives -1.
    return 2.0 * ClampLFOUnit((std::log10(shifted) - lo) / (hi - lo)) - 1.0;
}

// ---------------------------------------------------------------------------
// the shape

double MAudioPlugin::MLFO::ReadShape(double p) const
{
    // Without a table the shape reads as 0, the middle of the -1..1 output range.
    float const* const t = signal.GetTable();
    if (t == nullptr)
        return 0.0;
    double const scaled = 8192.0 * p;
    double const whole = std::trunc(scaled);
    // Whole cycles drop out here: p = 1.25 scales to 10240 and lands on index 2048. The remainder
    // keeps the sign of its operand, so -2048 has to be lifted to 6144 before it can index the
    // table.
    long long i = static_cast<long long>(whole) % 8192;
    if (i < 0)
        i += 8192;
    float const f = static_cast<float>(scaled - whole);
    // Single precision, as the table; the guard sample after 8191 closes it.
    return static_cast<double>(t[i] + (t[i + 1] - t[i]) * f);
}

double MAudioPlugin::MLFO::Project(MLFOProjection const& projection, double u) const
{
    // With projection on, u serves as a position in the LFO shape: 0.5 with an interval size of
    // 0.5 and a shift of 0.25 reads the shape at 0.5. Otherwise u is only stretched from 0..1 to
    // -1..1, so 0.75 gives 0.5.
    if (projection.project)
        return ReadShape(u * projection.intervalSize.GetProcessingValue() + projection.phaseShift.GetProcessingValue());
    return std::max(-1.0, std::min(2.0 * u - 1.0, 1.0));
}

// ---------------------------------------------------------------------------
// set-up

void MAudioPlugin::MLFO::Initialize()
{
    // The shape and the envelope share the plug-in's automation lock. TryRender and
    // RebuildIfChanged later try that same lock from the processing side, so both have to be given
    // it here.
    MSynchronizer* const automationLock = plugin != nullptr ? &plugin->GetAutomationLock() : nullptr;
    if (automationLock != nullptr)
        signal.SetRenderLock(automationLock);
    // When the phase is wrapped, 1 reads the same point as 0.
    phase = 1.0;
    followerValue = 0.0;
    envelopeValue = 0.0;
    double const rate = plugin != nullptr ? plugin->sampleRate : 0.0;
    if (HasAudioInput())
    {
        // Made, grown or re-made for this rate and block size here, on the
        // main thread with the plug-in's locks held.
        if (dynamics != nullptr)
            dynamics->Initialize(*plugin, requestedCapacity.load(std::memory_order_relaxed));
        else if (NeedsDynamics())
            CreateDynamics();
        for (MLFOMeters* meters : {&follower.meters, &envelope.meters})
            meters->Initialize(1, rate);
    }
    MADSR& adsr = envelope.adsr;
    adsr.sampleRate = rate;
    if (automationLock != nullptr)
        adsr.SetLock(automationLock);
    MarkNeverStarted(envelope.state);
    envelope.noteCounter = 0;
    // Taking over the trigger's present state keeps a switch that is already on from firing an
    // action in the first block.
    envelope.previousTrigger = envelope.trigger.IsOn() ? 1 : 0;
    // Cleared before the build, so a change arriving during Initialize still causes a rebuild
    // later.
    adsr.changed.store(0, std::memory_order_relaxed);
    adsr.Initialize();
    InitializeDetector();
    needFollowerInitialization = 0;
    needEnvelopeInitialization = 0;
    random.clock = 0.0;
    // All four seeds start equal, so in true random mode the curve stays flat until position
    // changes bring in new draws.
    std::uint32_t const seed = Draw();
    for (std::uint32_t& s : random.seeds)
        s = seed;
    random.storedValue = Draw() * 2.3283064365386963e-10;
    if (HasAudioInput())
    {
        if (pitch.detector != nullptr || NeedsPitchDetector())
        {
            PreparePitchDetector();
            if (pitch.detector != nullptr)
                pitch.detector->Reset();
        }
        pitch.autoTune.timeBase = rate;
        pitch.autoTune.Initialize();
        pitch.lastResult = 0.0;
    }
    // Cleared last, since the set-up above has just dealt with whatever a block had asked for.
    detectorRequest.store(false, std::memory_order_relaxed);
}

void MAudioPlugin::MLFO::Act(int action, double offset)
{
    // Runs one envelope action at a sample offset within the block. The Single and Legato variants
    // behave like the plain ones here, because ProcessNote has already filtered out the notes that
    // must not act.
    MADSR& adsr = envelope.adsr;
    // A start copies the build: it must already hold automated settings.
    if (action != MLFOEnvelopeAction::Ignore)
        RebuildIfChanged(adsr);
    switch (action)
    {
    case MLFOEnvelopeAction::StartForced:
        // From zero instead of from the current level.
        MarkNeverStarted(envelope.state);
        adsr.Start(envelope.state, offset, nullptr);
        break;
    case MLFOEnvelopeAction::StartSingle:
    case MLFOEnvelopeAction::Start:
    case MLFOEnvelopeAction::StartLegato:
        adsr.Start(envelope.state, offset, nullptr);
        break;
    case MLFOEnvelopeAction::StopSingle:
    case MLFOEnvelopeAction::Stop:
        adsr.Stop(envelope.state, offset, 1, nullptr);
        break;
    default:
        break;
    }
}

double MAudioPlugin::MLFO::ComputeEnvelope(float** input, int n, int c)
{
    // Returns the envelope's level after n samples, in 0..1. Pending builds come first, then the
    // sources that can start or stop the envelope (audio gate, trigger switch), and the level is
    // read last, so an action from this block already counts.
    MADSR& adsr = envelope.adsr;
    if (adsr.loaded.exchange(false))
        adsr.Initialize();
    RebuildIfChanged(adsr);
    if (needEnvelopeInitialization)
    {
        needEnvelopeInitialization = 0;
        adsr.Initialize();
        RequestDetectorInitialization();
    }
    if (n > 0)
    {
        if (HasAudioInput() && envelope.envelopeMode == MLFOEnvelopeMode::Audio)
            ProcessAudioGate(input, n, c);
        else
            envelope.meters.Feed(MLFOMeters::Level, 0.0f, n);
    }
    // Acts on changes of the switch only; holding it does not restart the envelope.
    char const trigger = envelope.trigger.IsOn() ? 1 : 0;
    if (trigger != envelope.previousTrigger)
    {
        Act(trigger ? envelope.actionOn : envelope.actionOff, 0.0);
        envelope.previousTrigger = trigger;
    }
    if (plugin != nullptr)
        adsr.SetTempo(envelope.state, plugin->GetTransport().tempo);
    // Checked a second time because settings can be loaded or automated by another thread while
    // the detector ran, and GetT should read a current build.
    if (adsr.loaded.exchange(false))
        adsr.Initialize();
    RebuildIfChanged(adsr);
    double const e = ClampLFOUnit(adsr.GetT(envelope.state, n));
    envelopeValue = e;
    return e;
}

void MAudioPlugin::MLFO::ProcessAudioGate(float** input, int n, int c)
{
    // Opens and closes the envelope from the input level, with separate on and off thresholds so
    // that a level hovering around one of them need not toggle the gate. noteCounter holds the
    // gate state here: below 1 is closed, anything else open. If no level can be measured, the
    // state stays as it was.
    MLFOEnvelopeSettings& e = envelope;
    if (input == nullptr)
        return;
    MLFOBandPass& b = e.bandPass;
    float* levels = nullptr;
    if (!DetectLevel(input, n, c, 0, b.bandPassMin.GetProcessingValue(), b.bandPassMax.GetProcessingValue(),
                     b.bandPassQ.GetProcessingValue(), 0, levels) ||
        levels == nullptr)
        return;
    int const gate = e.noteCounter;
    int opened = gate;
    // Only the crossing that matters for the present state is searched, so the gate changes at
    // most once per block. A burst that rises above one threshold and falls below the other within
    // a block opens now and closes in a later block at the earliest.
    if (gate < 1)
    {
        float const on = static_cast<float>(std::exp(e.thresholdOn.GetProcessingValue() * LFODecibelToLog));
        for (int i = 0; i < n; ++i)
            if (levels[i] > on)
            {
                opened = 1;
                break;
            }
    }
    else
    {
        float const off = static_cast<float>(std::exp(e.thresholdOff.GetProcessingValue() * LFODecibelToLog));
        for (int i = 0; i < n; ++i)
            if (levels[i] < off)
            {
                opened = 0;
                break;
            }
    }
    // The square roots overwrite the detector's own buffer, so this must stay behind the threshold
    // scan. It is skipped when nobody watches the meter.
    if (e.meters.IsVisible(MLFOMeters::Level))
    {
        for (int i = 0; i < n; ++i)
            levels[i] = std::sqrt(std::max(levels[i], 0.0f));
        e.meters.Feed(MLFOMeters::Level, levels, n);
    }
    if (opened != gate)
    {
        // The action is placed at the start of the block, not at the sample that crossed the
        // threshold.
        Act(opened ? e.actionOn : e.actionOff, 0.0);
        e.noteCounter = opened;
    }
}

void MAudioPlugin::MLFO::ProcessFollower(float** input, int n, int c, double v)
{
    MLFOFollowerSettings& f = follower;
    if (needFollowerInitialization)
    {
        // The flag is taken down and handed on as a request, as the detector's buffers are built
        // on the main thread.
        needFollowerInitialization = 0;
        RequestDetectorInitialization();
    }
    if (n <= 0 || input == nullptr)
        return;
    MLFOBandPass& b = f.bandPass;
    float* levels = nullptr;
    // On failure the function leaves before MapLevel, so a followerValue that is already mapped is
    // not mapped again.
    if (!DetectLevel(input, n, c, f.followerMode == MLFOFollowerMode::Direct ? 1 : 0,
                     b.bandPassMin.GetProcessingValue(), b.bandPassMax.GetProcessingValue(),
                     b.bandPassQ.GetProcessingValue(), f.maximize, levels))
        return;
    // The meter has to see the unmapped level, because MapLevel replaces followerValue below with
    // the 0..1 value that the next block projects.
    f.meters.Feed(MLFOMeters::Level, static_cast<float>(std::sqrt(std::max(0.0, followerValue))), n);
    f.meters.Feed(MLFOMeters::Output, static_cast<float>(0.5 * v + 0.5), n);
    if (f.meters.IsVisible(MLFOMeters::Waveform))
        f.meters.Feed(MLFOMeters::Waveform, input[0], n);
    followerValue =
        MapLevel(f.followerMode, followerValue, f.levelMin.GetProcessingValue(), f.levelMax.GetProcessingValue());
}

// ---------------------------------------------------------------------------
// one sub-block

double MAudioPlugin::MLFO::ComputeRandom(int n, double* perTarget, int& perTargetCount)
{
    // perTarget must have room for RandomValueCount values. With one shared value perTargetCount
    // is 0 and perTarget is left untouched.
    int const count = random.eachTargetDifferent ? std::min(GetCount(), RandomValueCount) : 1;
    perTargetCount = random.eachTargetDifferent ? count : 0;
    double r[RandomValueCount];
    double const speed = random.speed.GetProcessingValue();
    double const smoothness = random.smoothness.GetProcessingValue();
    if (random.randomMode == MLFORandomMode::ChangeOnMIDINote)
    {
        // The first target takes the stored value itself; the others hash it with an offset of 256
        // per target. They differ from each other but stay fixed until the next note draws a new
        // value. A stored value below 1 keeps the seed within 32 bits.
        double const stored = random.storedValue;
        std::int32_t const seed = static_cast<std::int32_t>(std::nearbyint(stored * 2147483647.0));
        for (int j = 0; j < count; ++j)
            r[j] = j == 0 ? stored : Noise(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed) + 256LL * j));
    }
    else
    {
        double x;
        MMIDIState const* transport = plugin != nullptr ? &plugin->GetTransport() : nullptr;
        // x counts random cells. It comes from the LFO's phase, from the song position while the
        // host plays, or else from a private clock; each step of speed doubles the pace.
        if (random.syncToLFO)
            x = phase * std::exp2(speed + 1.0);
        else if (transport != nullptr && transport->position >= 0.0 && (transport->flags & MMIDIState::Playing) != 0)
            x = std::max(0.0, transport->position) * std::exp2(speed);
        else
        {
            x = std::max(0.0, random.clock) * std::exp2(speed);
            double const rate = plugin != nullptr ? plugin->sampleRate : 0.0;
            // The clock gains 2 units per second, so 512 samples at 44100 add about 0.023. It
            // moves after x was read, so a block uses the position at its start.
            if (rate > 0.0)
                random.clock += n / (rate / 2.0);
        }
        // The whole part selects the cell and the rest is the place within it: 5.25 gives cell 5
        // and t = 0.25.
        std::uint64_t const q = static_cast<std::uint64_t>(std::floor(x));
        double const t = x - static_cast<double>(q);
        std::uint64_t a[4];
        if (random.trueRandom)
        {
            // Any change of cell, forwards or backwards and however far, shifts the seeds by one
            // and draws one. The old third seed becomes the second, so the curve begins the new
            // cell where it was heading in the old one.
            if (q != random.lastPosition)
            {
                random.lastPosition = q;
                random.seeds[0] = random.seeds[1];
                random.seeds[1] = random.seeds[2];
                random.seeds[2] = random.seeds[3];
                random.seeds[3] = Draw();
            }
            for (int i = 0; i < 4; ++i)
                a[i] = random.seeds[i];
        }
        else
            for (int i = 0; i < 4; ++i)
                a[i] = q + static_cast<std::uint64_t>(i);
        // Targets read the noise 256 inputs apart: in cell 5 without true random, target 1 starts
        // from input 261. Steps uses the first point only, while the smooth mode runs from the
        // second to the third.
        for (int j = 0; j < count; ++j)
        {
            std::uint64_t const shift = 256ULL * static_cast<std::uint64_t>(j);
            if (random.randomMode == MLFORandomMode::Steps)
                r[j] = Quantise(Noise(a[0] + shift), smoothness);
            else
                r[j] = Smooth(Noise(a[0] + shift), Noise(a[1] + shift), Noise(a[2] + shift), Noise(a[3] + shift), t,
                              smoothness);
        }
    }
    // One shape reading is mixed into every target's value: a blend of 0 leaves pure random, 1
    // leaves the pure shape.
    double const s = ReadShape(phase - std::floor(phase));
    double const blend = random.lfoModulation.GetProcessingValue();
    for (int j = 0; j < count; ++j)
    {
        double const y = Project(random.projection, r[j]);
        r[j] = y + (s - y) * blend;
        if (perTargetCount > 0)
            perTarget[j] = r[j];
    }
    return r[0];
}

void MAudioPlugin::MLFO::Process(float** in, int n, int channels)
{
    double const rate = plugin != nullptr ? plugin->sampleRate : 0.0;
    // Cycles per sample; a missing plug-in or sample rate stops the phase instead of dividing by
    // zero.
    increment = rate > 0.0 ? frequency.GetProcessingValue() / rate : 0.0;
    sync.Update();
    // Group 0 means none, so the shared index is one lower. Host sync takes precedence over the
    // group.
    if (phaseSyncGroup > 0 && plugin != nullptr && !sync.IsOn())
        MAudioPlugin::SynchronizePhase(plugin->GetShared(), phaseSyncGroup - 1, phase, increment, n);
    if (plugin != nullptr)
    {
        MMIDIState const& transport = plugin->GetTransport();
        if (retriggerEnabled)
        {
            // With MIDI reset the host only sets the rate; the phase follows
            // the notes and the reset button.
            double copy = phase;
            sync.Process(transport, increment, copy, rate);
            char const button = resetButton.IsOn() ? 1 : 0;
            // Only the press moves the phase; a button held down does not pin it.
            if (button && !previousResetButton)
                phase = MMIDIResetProcessor::phase;
            previousResetButton = button;
        }
        else
            sync.Process(transport, increment, phase, rate);
    }
    // The flag falls only after a successful render, so a busy lock means this block plays the old
    // table and a later one tries again.
    if (signal.changed.load(std::memory_order_acquire) && TryRender(signal))
        signal.changed.store(0, std::memory_order_release);

    double p;
    // A single shot is not wrapped: it stays on its last point once the phase passes the end.
    // Other modes repeat every whole cycle.
    if (retriggerEnabled && singleShot)
        p = std::max(0.0, std::min(phase, GetOscillatorMax()));
    else
        p = phase - std::floor(phase);
    double const s = ReadShape(p);
    signal.highlightPosition.store(p, std::memory_order_relaxed);

    float** input = nullptr;
    int c = channels;
    if (!HasAudioInput())
    {
        // The mode itself is changed, not just this block's choice, since these modes cannot run
        // without an audio input.
        if (mode == MLFOMode::Envelope || mode == MLFOMode::Pitch)
            mode = MLFOMode::Normal;
    }
    else if (mode == MLFOMode::Envelope || mode == MLFOMode::MIDIEnvelope || mode == MLFOMode::Pitch)
    {
        // Made on the main thread; until then the value holds.
        if (dynamics == nullptr)
            detectorRequest.store(true, std::memory_order_release);
        else
        {
            // The detector's buffers are sized for its own channel count, so extra channels are
            // left out.
            c = std::min(channels, dynamics->GetChannelCount());
            input = SelectDetectorInput(in, n, c, dynamics->inputPointers.GetData());
        }
    }

    double perTarget[RandomValueCount];
    int perTargetCount = 0;
    double v;
    switch (mode)
    {
    case MLFOMode::Normal:
        v = s;
        break;
    case MLFOMode::Envelope:
    {
        // The previous block's level: one sub-block from detector to output.
        double const y = Project(follower.projection, followerValue);
        v = y + (s - y) * follower.lfoModulation.GetProcessingValue();
        ProcessFollower(input, n, c, v);
        break;
    }
    case MLFOMode::MIDIEnvelope:
    {
        // Unlike the follower, the envelope is computed before it is projected, so its value
        // belongs to this block.
        double const y = Project(envelope.projection, ComputeEnvelope(input, n, c));
        v = y + (s - y) * envelope.lfoModulation.GetProcessingValue();
        if (n > 0)
        {
            envelope.meters.Feed(MLFOMeters::Output, static_cast<float>(0.5 * v + 0.5), n);
            if (input != nullptr && envelope.meters.IsVisible(MLFOMeters::Waveform))
                envelope.meters.Feed(MLFOMeters::Waveform, input[0], n);
        }
        break;
    }
    case MLFOMode::Random:
        v = ComputeRandom(n, perTarget, perTargetCount);
        break;
    case MLFOMode::Pitch:
    {
        // Without detector input the length passed is 0, which keeps the null pointer from being
        // read as samples.
        double const y = ProcessPitchDetector(input, input != nullptr ? n : 0, 0);
        v = y + (s - y) * pitch.lfoModulation.GetProcessingValue();
        break;
    }
    default:
        v = 0.0;
        break;
    }
    value = v;
    // Advanced after the reading, so the value belongs to the block's start. The sum is not
    // wrapped here: a single shot has to run past its end, and random cells synced to the LFO
    // count on over many cycles.
    phase += n * increment;
    DriveTargets(v, perTargetCount > 0 ? perTarget : nullptr, perTargetCount);
}

void MAudioPlugin::MLFO::ProcessNote(MMIDINoteParams& params)
{
    if (!IsEnabled())
        return;
    // The base class sees every note while the LFO is enabled, before the filters below, which
    // concern only the random and envelope modes.
    MMIDIResetProcessor::ProcessNote(params);
    if (mode == MLFOMode::Random)
    {
        if (random.randomMode == MLFORandomMode::ChangeOnMIDINote && params.kind == MMIDINoteParams::NoteOn)
            random.storedValue = Draw() * 2.3283064365386963e-10;
        return;
    }
    if (mode != MLFOMode::MIDIEnvelope || envelope.envelopeMode != MLFOEnvelopeMode::MIDI)
        return;
    if (params.kind != MMIDINoteParams::NoteOn && params.kind != MMIDINoteParams::NoteOff)
        return;
    // The setting is 0 for any channel and otherwise counts from 1, while params.channel counts
    // from 0.
    if (envelope.midiChannel != 0 && envelope.midiChannel != params.channel + 1)
        return;
    if (params.note < envelope.midiNoteMin || params.note > envelope.midiNoteMax)
        return;
    bool const on = params.kind == MMIDINoteParams::NoteOn;
    int const action = on ? envelope.actionOn : envelope.actionOff;
    int const held = params.channelCount;
    int& counter = envelope.noteCounter;
    // Single actions fire for the first note down and the last one up. Playing two overlapping
    // notes on one channel starts at held = 1, ignores the second note and the first release, and
    // stops at held = 0. Since held is per channel, noteCounter adds up the channels in use: with
    // two of them sounding, the first to fall silent only lowers it from 2 to 1.
    if (action == MLFOEnvelopeAction::StartSingle || action == MLFOEnvelopeAction::StopSingle)
    {
        if (on)
        {
            if (held > 1)
                return;
            if (counter++ != 0)
                return;
        }
        else
        {
            if (held > 0)
                return;
            if (counter > 1)
            {
                --counter;
                return;
            }
            counter = 0;
        }
    }
    else if (action == MLFOEnvelopeAction::StartLegato && on)
    {
        // Only while another note is held.
        if (held <= 1)
            return;
    }
    else
        counter = 0;
    // Notes carry their offset within the block, so the envelope can start or stop at the exact
    // sample.
    Act(action, params.sampleOffset);
}

void MAudioPlugin::MLFO::ProcessUpdate()
{
    // Nothing thrown here reaches the caller: an MException is dropped, and anything else is
    // reported. The meters are updated first, so they are fresh even if the redraw notification
    // fails.
    try
    {
        follower.meters.Update();
        envelope.meters.Update();
        // The editor redraws the position the last block read.
        if (MOscillator::ShowHighlightPosition.load(std::memory_order_relaxed))
            signal.NotifyHighlightPosition();
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPlugin::MLFO::ProcessUpdate");
    }
}
