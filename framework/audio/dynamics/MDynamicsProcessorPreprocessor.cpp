/*
 * Runs a detector signal through a fixed chain of optional filters, a magnitude estimate and a
 * gain, and stores and loads the settings that choose them. Settings take effect in two steps:
 * Reset or Initialize turns them into filter designs and the two active flags, then ProcessSamples
 * reads those designs together with the channel's own State. Reset designs everything and finishes
 * with Initialize, which redoes just the two corner filters. The equalizer object is shared by the
 * channels and optional, so code that uses it checks for null first.
 */
#include "dynamics/MDynamicsProcessorPreprocessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kernels/MFilterRunners.h"
#include "memory/MTemp.h"
#include "runtime/MModule.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"
#include "threads/MSynchronizer.h"

namespace
{
// The smallest difference from a default that gets saved: a gain of 1.00000000005 counts as the
// default 1 and is not written.
constexpr double StoreTolerance = 1e-10;

// The name is built on the first call, so a preprocessor constructed during static initialization
// can already use it.
const MStringT<60>& EqualizerElementName()
{
    static const MStringT<60> name("SideChainEq");
    return name;
}

// A section that passes its input unchanged.
void SetPassThrough(MFilter& filter)
{
    filter.b0 = 1.0;
    filter.b1 = 0.0;
    filter.b2 = 0.0;
    filter.f1 = 0.0;
    filter.f2 = 0.0;
    filter.changed = 1;
}

// A double with a default: saved when it differs from the default by at
// least 1e-10; loaded as the default when it is missing or not a finite
// number (a damaged document must not make the detector infinite).
void StoreSetting(MXmlStore& store, MStringKey key, double& value, double defaultValue)
{
    if (store.IsSaving())
    {
        // A value that is not a number fails this comparison and is not written, so the next load
        // yields the default.
        if (std::fabs(value - defaultValue) >= StoreTolerance)
            store.Store(key, value);
        return;
    }
    value = defaultValue;
    store.Store(key, value);
    if (!std::isfinite(value))
        value = defaultValue;
}
} // namespace

MDynamicsProcessorPreprocessor::MDynamicsProcessorPreprocessor() : keptEqualizer(EqualizerElementName())
{
    InitDefaults();
}

MDynamicsProcessorPreprocessor::MDynamicsProcessorPreprocessor(MModule& module) : keptEqualizer(EqualizerElementName())
{
    Create(module);
}

MDynamicsProcessorPreprocessor::~MDynamicsProcessorPreprocessor() = default;

void MDynamicsProcessorPreprocessor::Create(MModule& module)
{
    InitDefaults();
    MSideChainEqualizerMaker* const maker = MSideChainEqualizerMaker::Installed.Get();
    // A second Create resets the settings but keeps the existing equalizer, and with it the states
    // that channels already made from it.
    if (equalizer == nullptr && maker != nullptr)
    {
        equalizer = maker->Create(module);
        // Hands over a lock that was set before the equalizer existed; SetSynchronizer covers the
        // opposite order.
        if (equalizer != nullptr)
            equalizer->SetSynchronizer(synchronizer);
    }
    sampleRate = 0.0;
}

// Changes settings only. The filter designs and the active flags stay as they were until Reset or
// Initialize runs.
void MDynamicsProcessorPreprocessor::InitDefaults()
{
    sideChainEnabled = false;
    minimumFrequency = DefaultMinimumFrequency;
    maximumFrequency = DefaultMaximumFrequency;
    lowPassQ = DefaultLowPassQ;
    highPassQ = DefaultHighPassQ;
    gain = DefaultGain;
    psychoAcousticPrefiltering = false;
    kWeighting = false;
    threePhaseFiltering = false;
    sideChainEqEnabled = false;
}

void MDynamicsProcessorPreprocessor::Store(MXmlStore& store, char storeFrequencies)
{
    // Always written; a document without it loads the default.
    if (store.IsLoading())
        sideChainEnabled = false;
    store.Store("EnabledSideChain", sideChainEnabled);
    if (storeFrequencies)
    {
        StoreSetting(store, "SideChainMinF", minimumFrequency, DefaultMinimumFrequency);
        StoreSetting(store, "SideChainMaxF", maximumFrequency, DefaultMaximumFrequency);
        StoreSetting(store, "SideChainResonance", lowPassQ, DefaultLowPassQ);
        StoreSetting(store, "SideChainMaxQ", highPassQ, DefaultHighPassQ);
        StoreSetting(store, "SideChainGain", gain, DefaultGain);
    }
    store.Store("DynamicsPsychoAcousticPrefiltering", psychoAcousticPrefiltering, false);
    store.Store("DynamicsPsychoAcousticPrefilteringITU1770", kWeighting, false);
    store.Store("ThreePhaseFiltering", threePhaseFiltering, false);
    store.Store("SideChainEqEnabled", sideChainEqEnabled, false);
    // With the stage off, the equalizer's element is neither written nor read, and the equalizer
    // or the kept element stays as it is in memory.
    if (!sideChainEqEnabled)
        return;

    MXmlItem& element = *store->GetSubItem(EqualizerElementName());
    if (equalizer != nullptr)
    {
        // The nested store works on the sub-element, which keeps the equalizer's keys apart from
        // the ones above.
        MXmlStore nested(store, element);
        equalizer->Store(nested);
    }
    else if (store.IsSaving())
    {
        element = keptEqualizer;
    }
    else
    {
        keptEqualizer = element;
        keptEqualizer.SetName(EqualizerElementName());
    }
}

void MDynamicsProcessorPreprocessor::Reset(double rate)
{
    sampleRate = rate;
    // Written as a negation so that a rate that is not a number is turned away too; the previous
    // designs then stay in place.
    if (!(rate >= 1.0))
        return;

    for (int i = 0; i < MPsychoAcousticFilter::Count; ++i)
    {
        const MPsychoAcousticFilter::Definition& band = MPsychoAcousticFilter::FilterDefinitions[i];
        // The table holds base-10 logarithms: an entry of 3.0 means 1000 Hz.
        const double frequency = std::pow(10.0, band.frequencyLog);
        // A band above half the rate cannot be designed, so it becomes an identity section instead
        // of being dropped. That keeps the section count fixed and each band paired with the same
        // memory in State.
        if (frequency <= 0.5 * rate)
            psychoAcousticFilters[i].Initialize(band.type, band.gain, frequency, rate, band.q);
        else
            SetPassThrough(psychoAcousticFilters[i]);
    }
    psychoAcousticCount = MPsychoAcousticFilter::Count;

    kWeightingFilters[0].Initialize(MFilterType::HighShelf, 4.0, 1501.5, rate, 0.7072);
    MFilter& highPassStage = kWeightingFilters[1];
    highPassStage.Initialize(MFilterType::HighPass, 0.0, 38.05, rate, 0.5);
    // +0.0432 dB: the pair then gains the 0.691 dB at 997 Hz that loudness
    // measures subtract again.
    constexpr double Trim = 1.0049859725991726;
    // Scaling only the three feedforward coefficients raises the output level and leaves the
    // poles, and so the filter's shape, alone. It has to follow the design call that sets them.
    highPassStage.b0 *= Trim;
    highPassStage.b1 *= Trim;
    highPassStage.b2 *= Trim;
    kWeightingCount = 2;

    phaseShifter.Initialize(MPhaseShifterCharacter::Wide);

    if (equalizer != nullptr)
        equalizer->Setup(rate);

    Initialize(rate);
}

void MDynamicsProcessorPreprocessor::Initialize(double rate)
{
    sampleRate = rate;
    // Cleared before the early return, so switching the side chain off also turns both filters
    // off. Example at 48000 Hz, where the bound is 23952 Hz: a maximum of 12000 Hz runs the
    // low-pass and 20000 Hz leaves it off. At 22050 Hz the bound is about 11003 Hz, so 12000 Hz
    // stays off as well.
    lowPassActive = false;
    highPassActive = false;
    if (!sideChainEnabled)
        return;
    // A limit within 1 Hz of its default means no limit; one past 0.499 of
    // the rate would be designed at a clamped corner, so it stays off.
    if (std::fabs(maximumFrequency - DefaultMaximumFrequency) >= 1.0 && maximumFrequency <= 0.499 * rate)
    {
        lowPass.Initialize(MFilterType::LowPass, 0.0, maximumFrequency, rate, lowPassQ);
        lowPassActive = true;
    }
    if (std::fabs(DefaultMinimumFrequency - minimumFrequency) >= 1.0 && minimumFrequency <= 0.499 * rate)
    {
        highPass.Initialize(MFilterType::HighPass, 0.0, minimumFrequency, rate, highPassQ);
        highPassActive = true;
    }
}

void MDynamicsProcessorPreprocessor::ResetState(State& state)
{
    state.lowPass = MFilterState();
    state.highPass = MFilterState();
    std::fill(std::begin(state.psychoAcoustic), std::end(state.psychoAcoustic), MFilterState());
    std::fill(std::begin(state.kWeighting), std::end(state.kWeighting), MFilterState());
    state.phaseShifter = MPhaseShifter::State();
    if (equalizer == nullptr)
        return;
    // Made here, at set-up, so that the audio thread does not allocate it.
    if (state.equalizer == nullptr)
        state.equalizer = equalizer->CreateState();
    // An existing equalizer state is cleared in place rather than made again.
    equalizer->ResetState(*state.equalizer);
}

void MDynamicsProcessorPreprocessor::InitializeSideChainEq()
{
    if (equalizer != nullptr)
        equalizer->Initialize();
}

bool MDynamicsProcessorPreprocessor::IsEnabled() const
{
    return psychoAcousticPrefiltering || kWeighting || threePhaseFiltering || lowPassActive || highPassActive ||
           sideChainEqEnabled || std::fabs(gain) >= 1e-10;
}

void MDynamicsProcessorPreprocessor::SetSynchronizer(MSynchronizer* lock)
{
    synchronizer = lock;
    if (equalizer != nullptr)
        equalizer->SetSynchronizer(lock);
}

// The conditions repeat the stage tests of ProcessSamples and must change with them; otherwise an
// owner could skip a block that needed processing. The gain test has the same form in both, so
// they agree even on a gain that is not a number.
bool MDynamicsProcessorPreprocessor::PassesThrough(char allowThreePhase) const
{
    return !psychoAcousticPrefiltering && !kWeighting && !lowPassActive && !highPassActive &&
           !(sideChainEqEnabled && equalizer != nullptr) && !(threePhaseFiltering && allowThreePhase) &&
           !(std::fabs(gain - 1.0) >= 1e-10);
}

void MDynamicsProcessorPreprocessor::ProcessSamples(State& state, const float* in, float* out, int count,
                                                    char allowThreePhase)
{
    if (count <= 0)
        return;
    // Every active stage reads the current signal and writes out.
    const float* current = in;

    // Pairing off: fused pairs would allocate on their first run.
    if (psychoAcousticPrefiltering)
    {
        // The first active stage reads in and writes out; later ones work in place on out. Each
        // stage must therefore move current to out, or the next would start again from the
        // unprocessed input.
        MFilterMultiProcessSamplesPtr(psychoAcousticFilters, state.psychoAcoustic, psychoAcousticCount, current, out,
                                      count, 0);
        current = out;
    }
    if (kWeighting)
    {
        MFilterMultiProcessSamplesPtr(kWeightingFilters, state.kWeighting, kWeightingCount, current, out, count, 0);
        current = out;
    }
    if (lowPassActive)
    {
        MFilterProcessSamplesFloatPtr(lowPass, state.lowPass, current, out, count);
        current = out;
    }
    if (highPassActive)
    {
        MFilterProcessSamplesFloatPtr(highPass, state.highPass, current, out, count);
        current = out;
    }
    // Without an equalizer object the stage is the identity.
    if (sideChainEqEnabled && equalizer != nullptr)
    {
        if (state.equalizer == nullptr)
            state.equalizer = equalizer->CreateState(); // a channel that was never reset
        // The design is shared, so the first channel to see the flag rebuilds it for the others
        // too. The flag is cleared before the rebuild because clearing it afterwards would drop a
        // change flagged in the meantime.
        if (equalizer->IsChanged())
        {
            equalizer->ClearChanged();
            equalizer->Initialize();
        }
        equalizer->ProcessSamples(*state.equalizer, current, out, count);
        current = out;
    }
    if (threePhaseFiltering && allowThreePhase)
    {
        // Chain A goes to out, chain B to scratch memory.
        float stack[StackBlock];
        // Declared outside the branch so that the borrowed memory lives until the loop below has
        // read b. It stays empty for up to 1024 samples; 1025 samples borrow 4100 bytes.
        std::optional<MTemp> pooled;
        float* b = stack;
        if (count > StackBlock)
        {
            pooled.emplace(count * static_cast<int>(sizeof(float)));
            b = pooled->Take<float>(count);
        }
        phaseShifter.Process(state.phaseShifter, current, out, b, count);
        constexpr float Half = 0.70710677f;
        constexpr float Scale = 0.35355339f;
        for (int i = 0; i < count; ++i)
        {
            const float a = out[i];
            const float q = b[i];
            // Sums the magnitudes of the pair (a, q) seen along four axes 45 degrees apart, which
            // approximates its length without a square root. For a pair of length 1 the result
            // stays between about 0.854 and 0.924: a = 1, q = 0 gives (1 + 0 + 0.7071 + 0.7071) *
            // 0.3536 = 0.854. The result is never negative, so the waveform's sign is lost here.
            out[i] = (std::fabs(a) + std::fabs(q) + std::fabs((a + q) * Half) + std::fabs((a - q) * Half)) * Scale;
        }
        current = out;
    }
    // The gain comes last and also does the copying when no stage ran. At a gain of 1 the copy
    // below is needed only if current still points at a separate input.
    if (std::fabs(gain - 1.0) >= 1e-10)
    {
        const float g = static_cast<float>(gain);
        for (int i = 0; i < count; ++i)
            out[i] = current[i] * g;
    }
    else if (current != out)
    {
        std::copy(current, current + count, out);
    }
}
