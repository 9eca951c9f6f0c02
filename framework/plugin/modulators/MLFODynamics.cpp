/*
 * Holds the buffers and processors that turn a block of audio into a followed level. Initialize
 * sizes everything for a rate, block size and channel count and clears the states; Prepare must
 * follow it to apply the detector times. For each block, Filter band-passes the channels, the
 * caller reduces them to one level per sample, and Follow smooths and delays it. The follower and
 * preprocessor states carry over from block to block, so setup must not overlap with processing.
 * StoreAdvanced saves and loads the settings behind this.
 */
#include "modulators/MLFODynamics.h"

#include "runtime/MException.h"
#include "text/MString.h"
#include "xml/MXmlStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

double MAudioPlugin::MLFO::MLFODynamics::Normaliser(double d)
{
    return MTransientDetector::RiseLimit(d);
}

MAudioPlugin::MLFO::MLFODynamics::MLFODynamics(MAudioPlugin& plugin)
{
    if (MModule* const module = plugin.GetModule())
        preprocessor.Create(*module);
    // The defaults come first because Initialize hands followerSettings to the follower.
    followerSettings.InitDefaults();
    follower.InitDefaults();
    Initialize(plugin);
}

MAudioPlugin::MLFO::MLFODynamics::~MLFODynamics() = default;

void MAudioPlugin::MLFO::MLFODynamics::Initialize(MAudioPlugin& plugin, int minimumCapacity)
{
    double const rate = plugin.sampleRate;
    // At least one channel and 32 samples, so no buffer is empty even before the plugin knows its
    // sizes.
    int const count = std::max({1, plugin.processingChannels, plugin.dspChannels});
    int const block = std::max({32, plugin.effectiveMaxBlockSize, minimumCapacity});
    // The band-passed channels lie in one buffer; a size past its index
    // range fails before anything changed.
    if (static_cast<long long>(count) * block > std::numeric_limits<int>::max())
        throw MException(MStringT<60>("The LFO detector's buffers would be too large."), MException::InvalidArgument);
    output.SetCountZeroIfChanged(block);
    work.SetCountZeroIfChanged(block);
    filtered.SetCountZeroIfChanged(count * block);
    filteredPointers.SetCountZeroIfChanged(count);
    inputPointers.SetCountZeroIfChanged(count);
    // Done after the buffer has its final size, since resizing may move it. With a block of 512,
    // channel 1 starts at sample 512.
    for (int c = 0; c < count; ++c)
        filteredPointers[c] = filtered.GetData() + c * block;
    // DetectLevel checks each block against these two numbers, so they must match the buffers
    // sized above.
    channels = count;
    capacity = block;
    sampleRate = rate;

    // The preprocessor for the rate, one cleared state per channel (each
    // makes its equalizer memory here).
    preprocessor.SetSynchronizer(&plugin.GetProcessingLock());
    preprocessor.Reset(rate);
    preprocessorStates.resize(static_cast<std::size_t>(count));
    for (MDynamicsProcessorPreprocessor::State& state : preprocessorStates)
        preprocessor.ResetState(state);

    // The follower from silence, with the synchroniser its owners share.
    follower.synchronizer = &plugin.GetProcessingLock();
    // Only the rate is new here. The times are still those of the last Prepare, or the defaults.
    followerSettings.SampleRate = rate;
    follower.Initialize(followerSettings);
    follower.ResetState(followerState);
    follower.InitializeState(followerState);
    MStaticList<float, 0>& line = delay.GetSamples();
    // Without this, levels from before the restart would come out of the delay.
    std::fill(line.GetData(), line.GetData() + line.GetCount(), 0.0f);

    // The transient measure: two windows of TransientWindow seconds (the
    // first never below 0.01 s), scaled to 44.1 kHz and normalised.
    MTransientDetector& t = transient;
    t.time = TransientWindow;
    t.Initialize(rate);
    t.powerWindow.Reset();
    t.rmsWindow.Reset();
    t.lastRms = 0.0;
}

namespace
{
// Shared by Prepare and StoreAdvanced, so the times that are saved map to the settings just as
// those in use.
void ApplyTimes(MDynamicsProcessorFollower::Settings& s, MAudioPlugin::MLFO::MLFODynamics::DetectorTimes const& times)
{
    using ReleaseTimeMode = MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode;
    s.Attack = times.attack;
    s.Release = times.release;
    // The clamp keeps the cast within the enumeration: a stored -1 becomes 0.
    s.ReleaseTimeMode =
        static_cast<ReleaseTimeMode::Enum>(std::clamp(times.releaseTimeMode, 0, ReleaseTimeMode::Count - 1));
    s.RMSLength = times.rmsLength;
    s.PeakHold = times.hold;
}
} // namespace

// Unlike Initialize, this neither resets the follower's state nor clears the delay line itself.
// The caller holds the processing lock, as the follower and the delay are changed in place.
void MAudioPlugin::MLFO::MLFODynamics::Prepare(DetectorTimes const& times)
{
    MDynamicsProcessorFollower::Settings& s = followerSettings;
    s.SampleRate = sampleRate;
    ApplyTimes(s, times);
    follower.Initialize(s);
    follower.InitializeState(followerState);
    // The delay is in seconds and cut to whole samples: 0.0101 s at 44100 Hz is 445.41, so 445.
    delay.SetCount(static_cast<int>(std::trunc(times.delay * sampleRate)));
    preprocessor.Initialize(sampleRate);
    for (MDynamicsProcessorPreprocessor::State& state : preprocessorStates)
        preprocessor.InitializeState(state);
}

float** MAudioPlugin::MLFO::MLFODynamics::Filter(float** in, int n, int c, double bandPassMin, double bandPassMax,
                                                 double bandPassQ)
{
    MDynamicsProcessorPreprocessor& p = preprocessor;
    // The coefficients are recomputed only when a band-pass value really moved. One Q serves both
    // filters, and both copies are compared.
    if (std::fabs(p.minimumFrequency - bandPassMin) >= 1e-10 || std::fabs(p.maximumFrequency - bandPassMax) >= 1e-10 ||
        std::fabs(p.lowPassQ - bandPassQ) >= 1e-10 || std::fabs(p.highPassQ - bandPassQ) >= 1e-10)
    {
        p.minimumFrequency = bandPassMin;
        p.maximumFrequency = bandPassMax;
        p.lowPassQ = bandPassQ;
        p.highPassQ = bandPassQ;
        p.Initialize(sampleRate);
        for (int ch = 0; ch < c; ++ch)
            p.InitializeState(preprocessorStates[static_cast<std::size_t>(ch)]);
    }
    // Returns the input pointers themselves, without a copy.
    if (!p.IsEnabled())
        return in;
    // In pieces the preprocessor runs on its stack scratch alone.
    int constexpr Piece = MDynamicsProcessorPreprocessor::StackBlock;
    // Needs n within the capacity and c within the channel count, which DetectLevel has checked.
    // If a piece were 64 samples, a block of 150 would run as 64, 64 and 22, with the state
    // carried across.
    for (int ch = 0; ch < c; ++ch)
    {
        MDynamicsProcessorPreprocessor::State& state = preprocessorStates[static_cast<std::size_t>(ch)];
        for (int first = 0; first < n; first += Piece)
            p.ProcessSamples(state, in[ch] + first, filteredPointers[ch] + first, std::min(Piece, n - first), 1);
    }
    return filteredPointers.GetData();
}

void MAudioPlugin::MLFO::MLFODynamics::Follow(float* levels, int n)
{
    // The delay comes last, so it shifts the finished envelope and leaves attack and release
    // unaffected.
    follower.ProcessFollower(followerState, levels, n);
    delay.ProcessSamples(levels, n);
}

void MAudioPlugin::MLFO::MLFODynamics::InitDefaults()
{
    followerSettings.InitDefaults();
    // Set again after the defaults, so that the settings keep the rate the buffers were made for.
    // The follower takes these settings over at the next Prepare.
    followerSettings.SampleRate = sampleRate;
    follower.InitDefaults();
    preprocessor.InitDefaults();
    preprocessor.Initialize(sampleRate);
}

void MAudioPlugin::MLFO::MLFODynamics::StoreAdvanced(MXmlStore& store, DetectorTimes const& times)
{
    using Shape = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode;
    MDynamicsProcessorFollower::Settings& s = followerSettings;
    if (store.IsSaving())
    {
        // A copy takes the given times, so saving does not disturb the settings in use.
        MDynamicsProcessorFollower::Settings shown = s;
        ApplyTimes(shown, times);
        shown.Store(store);
    }
    else
    {
        // The running rate is put back after loading, so stored data cannot replace it.
        double const rate = s.SampleRate;
        s.Store(store);
        s.SampleRate = rate;
    }
    // The custom curves only when a shape uses one.
    if (s.AttackMode >= Shape::Custom)
    {
        MXmlStore nested(store, MStringT<60>("CustomAttackShape"));
        follower.GetAttackCurve().Store(nested, 1);
    }
    if (s.ReleaseMode >= Shape::Custom)
    {
        MXmlStore nested(store, MStringT<60>("CustomReleaseShape"));
        follower.GetReleaseCurve().Store(nested, 1);
    }
    preprocessor.Store(store, 1);
    if (store.IsLoading())
        preprocessor.InitializeSideChainEq();
}
