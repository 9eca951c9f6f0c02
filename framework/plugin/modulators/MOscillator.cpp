/*
 * Sets up an oscillator and moves its settings from the edited copies to the ones a render reads.
 * Construction prepares the shared shapes, the owned scratch and the locks, then SetDefault fills
 * both copies and renders them. Later changes raise flags and queue one notification, while the
 * copy and the mode switch wait for the render lock. A small pool lends FFT scratch blocks to
 * scopes that need one.
 */
#include "modulators/MOscillator.h"

#include "common/MRand.h"
#include "text/MStringFormatter.h"
#include "threads/MSynchronizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

const char* const MOscillatorMode::Names[MOscillatorMode::Count] = {"Normal", "Harmonics"};
MKEYWORD_PARSESTRING(MOscillatorMode, MOscillatorMode::Count, MOscillatorMode::Normal)

const char* const MOscillator::MHarmonicDetectionMode::Names[MOscillator::MHarmonicDetectionMode::Count] = {
    "Quick", "Accurate by detection", "Accurate by pitch"};
MKEYWORD_PARSESTRING(MOscillator::MHarmonicDetectionMode, MOscillator::MHarmonicDetectionMode::Count,
                     MOscillator::MHarmonicDetectionMode::AccurateByPitch)

// ---- FFT scratch pool ----------------------------------------------------

MLock MOscillatorFFTTemp::Lock;
// Temps lists the blocks ever made, lent out or not, and TempsAvailable just the idle ones.
// Lending and returning both happen under Lock.
MList<MFFTTempType, 4> MOscillatorFFTTemp::Temps;
MListT<MFFTTempType*, MItemType::Value, 1, 4> MOscillatorFFTTemp::TempsAvailable;

// Takes the block returned last, which may already have its memory. Two scopes alive at once make
// two blocks, and later scopes reuse them.
MOscillatorFFTTemp::MOscillatorFFTTemp()
{
    MLockerT<1> lock(Lock);
    int const n = TempsAvailable.GetCount();
    if (n > 0)
    {
        block = TempsAvailable[n - 1];
        TempsAvailable.DeleteAllFrom(n - 1);
        return;
    }
    block = new MFFTTempType();
    Temps.Add(block);
}

// Returns the block with its memory still attached, so a pointer from GetBuffer must not be used
// after this.
MOscillatorFFTTemp::~MOscillatorFFTTemp()
{
    MLockerT<1> lock(Lock);
    TempsAvailable.Add(block);
}

// The contents are whatever the last user left, or uninitialised after an allocation. No lock is
// needed, since the block belongs to this scope alone.
float* MOscillatorFFTTemp::GetBuffer()
{
    // FFT size x 8 bytes, allocated on first use and kept.
    long long const bytes = 8LL * MOscillator::TableSize;
    if (block->Size < bytes)
    {
        // The new memory is obtained before the old is freed, so a failure throws with the block
        // unchanged.
        void* memory = std::malloc(static_cast<std::size_t>(bytes));
        if (memory == nullptr)
            throw std::bad_alloc();
        std::free(block->memory);
        block->memory = memory;
        block->Size = bytes;
    }
    return static_cast<float*>(block->memory);
}

// ---- settings --------------------------------------------------------------

MOscillator::SettingsNormal::SettingsNormal()
{
    Clear();
}

void MOscillator::SettingsNormal::CreateDefaultCustomShape()
{
    customShape.items.Clear();
    customShape.AddEnvelopePoints(0.0, 0.0);
    // This runs before the two inner points are inserted, so just the end points are marked FixedY
    // and the peaks stay free.
    for (int i = 0; i < customShape.items.GetCount(); ++i)
        customShape.items.Point(i).flags |= MEnvelopeItem::FixedY;
    customShape.minY = -1.0;
    // Indices 1 and 2 put the peaks between the end points, keeping the list in order of x.
    customShape.items.Insert(1, new MEnvelopeItem(0.25, 1.0, 0.0));
    customShape.items.Insert(2, new MEnvelopeItem(0.75, -1.0, 0.0));
    customShape.RefreshBoundPoints();
    customShape.AdvanceChangeCounter();
}

void MOscillator::SettingsNormal::Clear()
{
    CreateDefaultCustomShape();
    customSamplePresent = 0;
    std::fill(customSample.begin(), customSample.end(), 0.0f);
    stepCount = 8;
    stepBaseLowest = 1;
    stepQuantization = 1;
    std::fill(stepTypes.begin(), stepTypes.end(), 0);
    fundamental = 1.0;
    transformEnable = 0;
    amplitudeTransformEnable = 0;
    transform.items.Clear();
    transform.AddEnvelopePoints(0.0, 1.0);
    amplitudeTransform.items.Clear();
    // Both axes start at -1 because this curve maps signed sample levels, while the time warp
    // above keeps the default range.
    amplitudeTransform.minX = -1.0;
    amplitudeTransform.minY = -1.0;
    amplitudeTransform.AddEnvelopePoints(-1.0, 1.0);
}

MOscillator::ParameterSetNormal::ParameterSetNormal()
{
    std::fill(harmonicLevels.begin(), harmonicLevels.end(), 0.0);
    std::fill(harmonicPhases.begin(), harmonicPhases.end(), 0.0);
    for (int i = 0; i < MaxStepCount; ++i)
        stepValues[i] = (i & 1) == 0 ? 1.0 : -1.0;
}

MOscillator::ParameterSetHarmonics::ParameterSetHarmonics()
{
    std::fill(magnitudes.begin(), magnitudes.end(), 0.0f);
    std::fill(phases.begin(), phases.end(), 0.0f);
    magnitudes[0] = 1.0f;
}

// ---- object ------------------------------------------------------------------

MOscillator::MOscillator()
    : smoother(1), processingSmoother(1), customShapeComputer(settingsNormal.customShape),
      transformComputer(settingsNormal.transform), amplitudeTransformComputer(settingsNormal.amplitudeTransform),
      reinitialize(onReinitialize, MOnNotifyParams(nullptr, nullptr)),
      initialized(onInitialized, MOnNotifyParams(nullptr, nullptr)),
      highlightPositionChanged(onHighlightPosition,
                               MOnNotifyParams(nullptr, nullptr, reinterpret_cast<std::intptr_t>(this)))
{
    // The shared shapes must exist before SetDefault below, which ends with a render.
    InitializeEssentialShapes();
    // The audio render's own scratch and set-ups, made here once so that it
    // allocates nothing.
    processingScratch.reset(new float[3 * TableSize]);
    processingFFTBlock.reset(new float[2 * TableSize]);
    processingFFT.SetSize(TableSize);
    processingFFT.normalise = 1;
    processingFFT.outputScale = 1.0f;
    processingSmoother.Reserve(TableSize);
    std::fill(sampleMagnitudes.begin(), sampleMagnitudes.end(), 0.0f);
    std::fill(samplePhases.begin(), samplePhases.end(), 0.0f);
    highFrequencyUse = 0;
    interpolateShapeChanges = 1;
    interpolate10 = 1;
    assignable = 1;
    changed = 0;
    regenerateHarmonics = 0;
    normalize = 1;
    invert = 0;
    // The interpolator gets the address after the leading guard points, so index 0 is the first
    // real sample.
    interpolator.table = GetTable();
    synchronizer = &renderLock;
    // Null selects renderLock and hands it to the three envelopes too. This must come before
    // SetDefault, which copies and renders under that lock.
    SetRenderLock(nullptr);
    SetDefault();
    presetManager.Initialize(*this, "MSignalGenerator", nullptr, MStringT<60>());
    presetManager.onRandomized.Add(this, &MOscillator::OnRandomizeHandler);
}

MOscillator::~MOscillator() = default;

// The lock is kept by pointer and not owned, so it must outlive its use here or be replaced by a
// call with null.
void MOscillator::SetRenderLock(MSynchronizer* lock)
{
    MSynchronizer* const target = lock != nullptr ? lock : &renderLock;
    synchronizer = target;
    settingsNormal.customShape.synchronizer = target;
    settingsNormal.transform.synchronizer = target;
    settingsNormal.amplitudeTransform.synchronizer = target;
}

void MOscillator::SetDefault()
{
    mode = MOscillatorMode::Normal;
    settingsNormal.Clear();
    processingNormal = ParameterSetNormal();
    editedNormal = ParameterSetNormal();
    harmonicCount = 32;
    std::uint32_t s = MRandT<MRandBase, unsigned int>::Global.Get();
    // The largest 32-bit value is mapped to 0, so a seed drawn here lies in 0..0xFFFFFFFE.
    if (s == 0xFFFFFFFFu)
        s = 0;
    seed = s;
    samplePosition = 0.2;
    sampleAveraging = 1.0;
    detectionMode = MHarmonicDetectionMode::AccurateByPitch;
    sampleAvailable = 0;
    loadedSample.Clear();
    analysedPeriod.Clear();
    std::fill(sampleMagnitudes.begin(), sampleMagnitudes.end(), 0.0f);
    std::fill(samplePhases.begin(), samplePhases.end(), 0.0f);
    processingHarmonics = ParameterSetHarmonics();
    editedHarmonics = ParameterSetHarmonics();
    // The order matters: Initialize renders the processing copies, which this call fills from the
    // edited ones.
    InitializeByEdited();
    Initialize();
}

namespace MOscillatorRenderHold
{
// The render lock held for a write of what a render reads: an LFO may be
// rendering on the audio thread (it only tries this lock), so the write
// waits for it.
struct Hold
{
    explicit Hold(MSynchronizer* held) : lock(held)
    {
        if (lock != nullptr)
            lock->Enter(true, 1, false);
    }
    ~Hold()
    {
        if (lock != nullptr)
            lock->Exit(1);
    }
    // A copy would call Exit a second time for a single Enter.
    Hold(Hold const&) = delete;
    Hold& operator=(Hold const&) = delete;
    MSynchronizer* lock;
};
} // namespace MOscillatorRenderHold

// Both sets are copied under one hold, so a render never meets new normal settings beside old
// harmonics. The settings in settingsNormal, the mode and the seed have no edited twin and are not
// carried by this copy.
void MOscillator::InitializeByEdited()
{
    MOscillatorRenderHold::Hold const hold(synchronizer);
    processingNormal = editedNormal;
    processingHarmonics = editedHarmonics;
}

// Changes the mode and nothing else: it neither renders nor queues the changed event, so the
// caller must see to both.
void MOscillator::SetMode(MOscillatorMode::Enum value)
{
    MOscillatorRenderHold::Hold const hold(synchronizer);
    mode = value;
}

// Clears a regeneration requested earlier but not yet carried out: of this and
// SetChangedHarmonicGenerator, the last call decides. The flags are set before queueing, so a
// listener finds them in place.
void MOscillator::SetChanged()
{
    changed = 1;
    regenerateHarmonics = 0;
    reinitialize.QueueOnce();
}

void MOscillator::SetChangedHarmonicGenerator()
{
    changed = 1;
    regenerateHarmonics = 1;
    reinitialize.QueueOnce();
}

// Randomizing changes the generator's settings, so the harmonics derived from them have to be made
// anew.
void MOscillator::OnRandomizeHandler(MOnNotifyParams&)
{
    SetChangedHarmonicGenerator();
}

// ---- presets -------------------------------------------------------------------

bool MOscillator::SavePreset(MXmlItem& preset, int index, MControl& parent, char silent, MStringT<60> const& name)
{
    return MPresetBaseWithStore::SavePreset(preset, index, parent, silent, name);
}

bool MOscillator::LoadPreset(MXmlItem& preset, MControl* parent)
{
    return MPresetBaseWithStore::LoadPreset(preset, parent);
}

// Draws new generator settings directly rather than from presets, and does nothing in Normal mode.
// The harmonics are regenerated before the copy so that the processing set receives them. No
// render or event follows here.
void MOscillator::RandomizeUsingPresets()
{
    if (mode != MOscillatorMode::Harmonics)
        return;
    RandomizeHarmonicGenerator(1.0);
    HarmonicGenerator(editedHarmonics);
    InitializeByEdited();
}

// ---- names -----------------------------------------------------------------------

MStringT<60> MOscillator::GetText(double position)
{
    // Sixteen names give positions 0..15. The whole part picks a name and the fraction is the
    // share of the next: 3.25 gives a = 3 and d = 25, so 75% of name 3 and 25% of name 4.
    double const p = std::clamp(position, 0.0, 15.0);
    // At 15 the pair is 14 and 15 with d = 100, because a = 15 would make a + 1 read past the last
    // name.
    int const a = p >= 15.0 ? 14 : static_cast<int>(std::floor(p));
    int const d = p >= 15.0 ? 100 : static_cast<int>(std::rint(100.0 * (p - std::floor(p))));
    // Rounding can reach either end between whole positions: 3.004 gives 0 and shows name 3 alone,
    // 3.996 gives 100 and shows name 4 alone.
    if (d == 0)
        return MStringT<60>(TypeNames[a]);
    if (d == 100)
        return MStringT<60>(TypeNames[a + 1]);
    return MStringFormatter("{0}% {1}, {2}% {3}").arg(100 - d).arg(TypeNames[a]).arg(d).arg(TypeNames[a + 1]);
}
