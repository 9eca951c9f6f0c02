// The stored form of a signal generator: one element, values written only
// when they differ from their defaults, missing values loaded as defaults.
#include "modulators/MOscillator.h"

#include "runtime/MException.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
constexpr int StoreTableSize = MOscillator::TableSize;
// A stored FLAC sample longer than this is not decoded further.
constexpr int MaxCustomSampleLength = StoreTableSize + 1;

// An enumeration stored by name, omitted at its default; an empty or unknown
// name loads as the default.
template <class Type>
void StoreKeyword(MXmlStore& store, MStringKey key, typename Type::Enum& value, typename Type::Enum defaultValue)
{
    // The default's name doubles as the comparison value for Store, which is how a default setting
    // gets left out.
    MStringT<60> const none(Type::Names[defaultValue]);
    int const v = value;
    // The range check comes before the lookup, so a value outside the enumeration cannot index
    // past Names; it is saved under the default's name.
    MStringT<60> text(v >= 0 && v < Type::Count ? Type::Names[v] : Type::Names[defaultValue]);
    store.Store(MStringAndHashT<24>(key), text, none);
    // Only loading assigns the value; saving leaves the caller's variable as it is.
    if (store.IsLoading())
        value = Type::ParseString(text);
}

// Tells whether the envelope can be left out on saving. The four points, (0, 0), (0.25, 1), (0.75,
// -1) and (1, 0), have to agree with what CreateDefaultCustomShape builds, because loading calls
// that when the element is absent. The count is checked first so that Point is asked only for
// indices 0 to 3.
bool IsDefaultCustomShape(MEnvelope const& shape)
{
    static double const xs[] = {0.0, 0.25, 0.75, 1.0}, ys[] = {0.0, 1.0, -1.0, 0.0};
    if (shape.items.GetCount() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(shape.items.Point(i).x - xs[i]) >= 1e-10 || std::fabs(shape.items.Point(i).y - ys[i]) >= 1e-10)
            return false;
    return true;
}

// A raw float array as the value of a child element; read errors leave the
// array as it was.
void StoreFloats(MXmlStore& store, MStringT<60> const& name, float* values, int count)
{
    // Returns before the child is opened, so an absent element leaves the array with its current
    // values.
    if (store.IsLoading() && !store.HasChild(name))
        return;
    MXmlStore child(store, name);
    try
    {
        // The size is in bytes, so 100 values take 400. The caller must have limited count to the
        // array's length.
        child.StoreBinary(values, count * static_cast<int>(sizeof(float)), 0);
    }
    catch (MException const&)
    {
    }
}
} // namespace

// Serves both directions: the same Store calls read or write depending on the store, so keys and
// defaults are stated once. Steps that apply to one direction are guarded by loading. Values go
// through the edited parameter sets, and the helper methods copy those to the processing sets.
void MOscillator::Store(MXmlStore& store)
{
    bool const loading = store.IsLoading();
    // Only Harmonics mode reads the path further down, so without this reset a load in another
    // mode would keep the path from before.
    if (loading)
        sampleFilePath = MStringT<60>();
    // The mode has to come first, since it selects which branch below is read or written.
    StoreKeyword<MOscillatorMode>(store, "Mode", mode, MOscillatorMode::Normal);
    store.Store("Normalize", normalize, char(1));
    store.Store("Invert", invert, char(0));
    // The default depends on highFrequencyUse, so that flag must already be right when loading: an
    // absent attribute gives 0 with it set and 1 without.
    store.Store("InterpolateShapeChanges", interpolateShapeChanges, char(highFrequencyUse ? 0 : 1));
    // The flag is static and atomic, so it passes through a local variable. Loading one oscillator
    // therefore sets it for all of them.
    bool showPosition = ShowHighlightPosition.load(std::memory_order_relaxed);
    store.Store("ShowHighlightPosition", showPosition, true);
    ShowHighlightPosition.store(showPosition, std::memory_order_relaxed);
    store.Store("Interpolate10", interpolate10, char(1));
    store.Store("Assignable", assignable, char(1));

    if (mode == MOscillatorMode::Harmonics)
    {
        // When loading without this element, the current harmonics are kept.
        if (!loading || store.HasChild("Harmonics"))
        {
            MXmlStore harmonics(store, "Harmonics");
            StoreHarmonics(harmonics);
            StoreHarmonicGenerator(harmonics);
        }
    }
    else if (mode == MOscillatorMode::Normal)
    {
        ParameterSetNormal& set = editedNormal;
        store.Store("value", set.shapePosition, 5.0);
        store.Store("Smoothness", set.smoothness, 0.0);
        // The NaN test is needed because clamp returns NaN unchanged: both of its comparisons are
        // false. A stored 1.7 becomes 1, and NaN becomes 0.
        if (loading)
            set.smoothness = std::clamp(std::isnan(set.smoothness) ? 0.0 : set.smoothness, 0.0, 1.0);
        store.Store("EnvelopeDepth", set.envelopeDepth, 0.0);

        if (loading)
        {
            if (store.HasChild("Envelope"))
            {
                MXmlStore envelope(store, "Envelope");
                settingsNormal.customShape.Store(envelope, 1);
            }
            else
                settingsNormal.CreateDefaultCustomShape();
        }
        else if (!IsDefaultCustomShape(settingsNormal.customShape))
        {
            MXmlStore envelope(store, "Envelope");
            settingsNormal.customShape.Store(envelope, 1);
        }

        {
            // The inner block ends the child's lifetime before RemoveChildIfEmpty looks at the
            // "Step" element.
            MXmlStore step(store, "Step");
            step.Store("StepItemCount", settingsNormal.stepCount, 8);
            // Bounded before any array is touched with it.
            settingsNormal.stepCount = std::clamp(settingsNormal.stepCount, 1, static_cast<int>(MaxStepCount));
            step.Store("StepDepth", set.stepDepth, 0.0);
            step.Store("StepBaseLowest", settingsNormal.stepBaseLowest, char(1));
            step.Store("StepQuantization", settingsNormal.stepQuantization, 1);
            ParameterSetNormal const pattern;
            if (loading)
            {
                // The marker sits on the parent element, not on "Step". Its presence alone
                // restores the default pattern; its value is not read.
                if (store->HasAttribute(MStringKey("STEPPRESET")))
                    set.stepValues = pattern.stepValues;
                else
                    step.StoreArrayOfTypesWithCount(set.stepValues, settingsNormal.stepCount, "Item", 0, 1.0);
            }
            else
            {
                bool isDefault = true;
                // Compares all MaxStepCount entries, not just the first stepCount, so a change in
                // a currently unused step also rules out the short form.
                for (int i = 0; i < MaxStepCount; ++i)
                    isDefault = isDefault && std::fabs(set.stepValues[i] - pattern.stepValues[i]) < 1e-10;
                if (isDefault)
                {
                    MStringT<60> zero("0");
                    store.Store("STEPPRESET", zero);
                }
                else
                    step.StoreArrayOfTypesWithCount(set.stepValues, settingsNormal.stepCount, "Item", 0, 1.0);
            }
            step.StoreArrayOfTypesWithCount(settingsNormal.stepTypes, settingsNormal.stepCount, "Types", 0, 0);
            // Step types select a row of the step shape tables, so every entry is limited to an
            // existing row, including those beyond stepCount.
            for (int& type : settingsNormal.stepTypes)
                type = std::clamp(type, 0, StepShapeCount - 1);
        }
        store.RemoveChildIfEmpty("Step");
        StoreAdvancedSettings(store);
    }

    presetManager.GetState().Store(store);

    if (loading)
    {
        // Drops the sample data and pending flags left from before the load, ahead of the calls
        // that set the oscillator up from the newly read values.
        loadedSample.Clear();
        analysedPeriod.Clear();
        changed = 0;
        regenerateHarmonics = 0;
        InitializeByEdited();
        InitializeByEdited();
        Initialize();
    }
}

// Runs for Normal mode only, as the last part of that branch. Its closing copy to processingNormal
// also carries over the values that Store has already put into editedNormal, such as the shape
// position and the step values.
void MOscillator::StoreAdvancedSettings(MXmlStore& store)
{
    bool const loading = store.IsLoading();
    ParameterSetNormal& set = editedNormal;
    {
        MXmlStore operations(store, "Operations");
        operations.Store("Phase", set.phase, 0.0);
        operations.Store("Skew", set.skew, 0.0);
        operations.Store("FullSkew", set.fullSkew, 0.0);
        operations.Store("Halve", set.halve, 0.0);
        if (loading)
        {
            // The warps index the table: within -1 .. 1 before any render.
            set.skew = std::clamp(std::isnan(set.skew) ? 0.0 : set.skew, -1.0, 1.0);
            set.halve = std::clamp(std::isnan(set.halve) ? 0.0 : set.halve, -1.0, 1.0);
        }
        operations.Store("PostEnable", set.postEnable, char(0));
        operations.Store("PostWrap", set.postWrap, char(0));
        operations.Store("PostScale", set.postScale, 1.0);
        operations.Store("PostAdd", set.postAdd, 0.0);
        operations.Store("TransformEnable", settingsNormal.transformEnable, char(0));
        operations.Store("AmplitudeTransformEnable", settingsNormal.amplitudeTransformEnable, char(0));
        // The key carries the harmonic's number while the array counts from zero, so n =
        // FirstHarmonicCopy goes to entry 0. Changing that constant would change which stored keys
        // are read.
        for (int n = FirstHarmonicCopy; n < FirstHarmonicCopy + HarmonicCopyCount; ++n)
        {
            MStringT<60> level("Harmonic"), phase("HarmonicPhase");
            level << MStringT<60>(n);
            phase << MStringT<60>(n);
            operations.Store(MStringAndHashT<24>(level), set.harmonicLevels[n - FirstHarmonicCopy], 0.0);
            operations.Store(MStringAndHashT<24>(phase), set.harmonicPhases[n - FirstHarmonicCopy], 0.0);
        }
        operations.Store("Fundamental", settingsNormal.fundamental, 1.0);
        // The enabled flags are copied when this array is created, so it has to come after the two
        // Store calls that load them.
        struct Shape
        {
            char enabled;
            char const* name;
            MEnvelope* envelope;
        } const shapes[] = {
            {settingsNormal.transformEnable, "Transform", &settingsNormal.transform},
            {settingsNormal.amplitudeTransformEnable, "AmplitudeTransform", &settingsNormal.amplitudeTransform}};
        // An envelope whose transform is switched off is not written. On loading, an enabled one
        // without its element keeps its current points.
        for (Shape const& shape : shapes)
            if (shape.enabled && (!loading || operations.HasChild(shape.name)))
            {
                MXmlStore child(operations, shape.name);
                shape.envelope->Store(child, 1);
            }
    }

    // The custom sample: FLAC (or, in older elements, raw floats).
    if (loading)
    {
        if (!store.HasChild("CustomSample"))
        {
            // The depth is reset along with the flag; the sample array itself is not touched.
            settingsNormal.customSamplePresent = 0;
            set.customSampleDepth = 0.0;
        }
        else
        {
            MXmlStore sample(store, "CustomSample");
            settingsNormal.customSamplePresent = 1;
            // Without this attribute the depth keeps the value it had before the load.
            if (sample->HasAttribute(MStringKey("Depth")))
                sample.Store("Depth", set.customSampleDepth);
            float* dst = settingsNormal.customSample.begin();
            // Only the attribute's presence counts: it tells FLAC data from raw floats in the
            // element's value.
            if (sample->HasAttribute(MStringKey("flac")))
            {
                bool loaded = false;
                try
                {
                    MMemoryStream stream;
                    sample->GetValue(stream, 0);
                    MAudioBuffer buffer;
                    // The limit is one sample more than the table, so an overlong recording still
                    // differs from StoreTableSize and fails the length test below instead of
                    // passing as a shortened one.
                    buffer.LoadFLAC(stream, MaxCustomSampleLength);
                    if (buffer.GetLength() == StoreTableSize && buffer.GetChannelCount() >= 1)
                    {
                        std::memcpy(dst, buffer.GetChannel(0), sizeof(float) * StoreTableSize);
                        loaded = true;
                    }
                }
                catch (...)
                {
                }
                // The array is written only after a successful decode, so a failure would
                // otherwise leave the previous sample in place. Silence replaces it, and
                // customSamplePresent stays 1.
                if (!loaded)
                    std::fill(dst, dst + StoreTableSize, 0.0f);
            }
            else
            {
                try
                {
                    // The size is given in bytes for exactly one table of floats.
                    sample->GetValue(dst, StoreTableSize * static_cast<int>(sizeof(float)), 0, 2);
                }
                catch (MException const&)
                {
                }
            }
        }
    }
    else if (settingsNormal.customSamplePresent)
    {
        MXmlStore sample(store, "CustomSample");
        sample.Store("Depth", set.customSampleDepth);
        MAudioBuffer buffer;
        // One channel of exactly StoreTableSize samples is what the loading branch accepts. That
        // branch does not look at the sample rate.
        buffer.Create(1, 48000.0, StoreTableSize, false);
        std::memcpy(buffer.GetChannel(0), settingsNormal.customSample.begin(), sizeof(float) * StoreTableSize);
        MMemoryStream stream;
        buffer.SaveFLAC(stream);
        sample->SetValue(stream.GetData(), stream.GetSize(), 0);
        MStringT<60> one("1");
        sample.Store("flac", one);
    }

    // Must follow all reads into editedNormal, or processing would keep the older values.
    processingNormal = editedNormal;
    store.RemoveChildIfEmpty("Operations");
}

// Runs before StoreHarmonicGenerator, which uses harmonicCount for its sample arrays and relies on
// the limit applied here. A stored count of -3 becomes 0, and no entries are transferred.
void MOscillator::StoreHarmonics(MXmlStore& store)
{
    store.Store("Count", harmonicCount);
    // Bounded before the arrays are touched with it.
    harmonicCount = std::clamp(harmonicCount, 0, static_cast<int>(HarmonicCount));
    ParameterSetHarmonics& set = editedHarmonics;
    // Saving uses the binary form in every case; the presence of "Magnitudes" picks the form when
    // loading.
    if (store.IsSaving() || store.HasChild("Magnitudes"))
    {
        StoreFloats(store, "Magnitudes", set.magnitudes.begin(), harmonicCount);
        StoreFloats(store, "Phases", set.phases.begin(), harmonicCount);
    }
    else
    {
        // The older form: one attribute per entry, missing ones 0.
        store.StoreArrayOfTypesWithCount(set.magnitudes, harmonicCount, "X", 0);
        store.StoreArrayOfTypesWithCount(set.phases, harmonicCount, "Y", 0);
    }
    processingHarmonics = editedHarmonics;
}

void MOscillator::StoreHarmonicGenerator(MXmlStore& store)
{
    ParameterSetHarmonics& set = editedHarmonics;
    store.Store("Harmonicity", set.harmonicity);
    store.Store("Slope", set.slope);
    store.Store("Fullness", set.fullness);
    store.Store("FundamentalMinimum", set.fundamentalMinimum);
    store.Store("SampleRatio", set.sampleRatio);
    // The store takes the seed as a signed number. The casts keep all 64 bits, so the largest seed
    // is written as -1 and loads back unchanged.
    long long s = static_cast<long long>(seed);
    store.Store("Seed", s);
    seed = static_cast<std::uint64_t>(s);
    store.Store("SamplePosition", samplePosition);
    store.Store("SampleAveraging", sampleAveraging, 1.0);
    StoreKeyword<MHarmonicDetectionMode>(store, "DetectionMode", detectionMode,
                                         MHarmonicDetectionMode::AccurateByPitch);
    store.Store("SampleFilePath", sampleFilePath);
    store.Store("SampleAvailable", sampleAvailable, char(0));
    // The flag has just been loaded or saved, so it decides in both directions whether the two
    // arrays take part.
    if (sampleAvailable)
    {
        StoreFloats(store, "SampleMagnitudes", sampleMagnitudes.begin(), harmonicCount);
        StoreFloats(store, "SamplePhases", samplePhases.begin(), harmonicCount);
    }
    store.Store("PostProcess.Sharpen", set.sharpen, 0.0);
    store.Store("PostProcess.Noise", set.noise, 0.0);
    store.Store("PostProcess.Clean", set.clean, 0.0);
    store.Store("PostProcess.Compress", set.compress, 0.0);
    store.Store("PostProcess.Harmonize", set.harmonize, 0.0);
    // Repeats the copy made in StoreHarmonics, because the generator and post-processing values
    // were read after that one.
    processingHarmonics = editedHarmonics;
}
