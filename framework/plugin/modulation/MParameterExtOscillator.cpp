/*
 * Exposes an oscillator's settings as plug-in parameters by binding wrappers straight to the
 * oscillator's own variables, so an edit through a parameter lands in the model with no copying
 * back. Create stores the oscillator, declares the four basic wrappers and lets UpdateParameterSet
 * build or delete the advanced set; AddParametersToPlugin later hands over what exists.
 * SetParameterEdited writes edited values, while SetParameterProcessing works on the processing
 * side and, for most kinds, marks the oscillator changed. Edits made on the oscillator itself
 * return through its field events or, for array elements, through item handlers that pick the
 * wrapper by index.
 */
#include "modulation/MParameterExtOscillator.h"

#include "core/MAudioPlugin.h"
#include "core/MAudioPluginBase.h"
#include "core/MPluginShared.h"
#include "events/MRealTimeScope.h"
#include "parameters/MParameterDoubleImpl.h"
#include "values/MValueCurve.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The members of this kind come from MParameterDoubleImpl.h, so the shape wrapper's base needs
// this instantiation before the wrapper templates at the end can build on it.
template class MParameterDoubleT<MValueSignalGeneratorShape, double>;

namespace
{
// Picks the branch of the wrapper methods at compile time. The number kinds have separate edited
// and processing values, while the list and the switch share one; if constexpr drops the other
// branches, so a kind need not offer members that only they use.
template <class P>
constexpr bool IsContinuous = std::is_base_of_v<MParameterDoubleBase, P>;

// The version floors of the advanced families.
constexpr int StepVersion = 78;
constexpr int InvertVersion = 150000;
constexpr int CustomSampleVersion = 130300;
constexpr int PostProcessingVersion = 110500;
constexpr int GeneratorVersion = 90000;
constexpr int SecondTableGeneratorVersion = 78;
constexpr int EnvelopeVersion = 90000;

// The prefix carries its own trailing space and callers pass the index plus one, so element 0 with
// "Value " becomes "Value 1".
MStringT<60> NumberedLabel(char const* prefix, int number)
{
    MStringT<60> text(prefix);
    text << MStringT<60>(number);
    return text;
}
} // namespace

// ---------------------------------------------------------------------------
// the wrappers

template <class P, int A, int N>
void MParameterExtOscillator::MCPTBase<P, A, N>::Attach(MParameterExtOscillator& extension,
                                                        MEvent<MOnNotifyParams>* fieldEvent,
                                                        MEvent<MOnNotifyParams>& groupEvent, char hostVisible,
                                                        int version)
{
    // The family's number is a floor that the extension can only raise. With an extension version
    // of 100000, a step wrapper (78) gets 100000 while the invert switch (150000) keeps 150000.
    this->SetHostNumber(std::max(version, static_cast<int>(extension.version)));
    this->SetFlag(MParameter::FlagShownToHost, hostVisible != 0);
    if (fieldEvent != nullptr)
        fieldEvent->Add(this, &MParameter::OnParameterChangeHandler);
    // Deferred like the wrapper's own change: OnEvent queues the record on
    // the processor it came from.
    this->OnChange.Add(&groupEvent, &MEvent<MOnNotifyParams>::OnEvent);
}

// Audio-side entry. The value is stored first and the oscillator is marked afterwards, so whoever
// reacts to the mark finds the new value already in place.
template <class P, int A, int N>
bool MParameterExtOscillator::MCPTBase<P, A, N>::SetParameterProcessing(double ratio)
{
    if constexpr (IsContinuous<P>)
    {
        // NaN and the infinities are refused before anything is written, and the oscillator stays
        // unmarked.
        if (!std::isfinite(ratio))
            return false;
        bool const result = P::SetParameterProcessing(ratio);
        if (oscillator != nullptr)
        {
            // Generator settings shape the harmonics as a whole, so they request a regeneration
            // through their own flag; for the other wrappers the plain changed mark is enough.
            if (N == 1)
                oscillator->SetChangedHarmonicGenerator();
            else
                oscillator->SetChanged();
        }
        return result;
    }
    else if constexpr (A == 1)
    {
        // A step type has one value: the host's change reaches it through
        // the edited setter; the oscillator is not touched here.
        return MParameter::SetParameterProcessing(ratio);
    }
    else
    {
        // The switch keeps one value, written by the edited setter.
        bool const result = MParameter::SetParameterProcessing(ratio);
        if (oscillator != nullptr)
            oscillator->SetChanged();
        return result;
    }
}

template <class P, int A, int N>
bool MParameterExtOscillator::MCPTBase<P, A, N>::SetParameterEdited(double ratio)
{
    // The value is written here and only the common MParameter step follows, so the kind's own
    // edited setter is not called. That leaves room for the comparison that produces the return
    // value.
    if constexpr (IsContinuous<P>)
    {
        // NaN compares unequal to every number, so without this test it would count as a change
        // and be stored in the oscillator.
        if (std::isnan(ratio))
            return false;
        auto const v = this->value.RatioToValue(ratio);
        bool const changed = v != this->GetEditedValue();
        if (changed)
            *this->value.GetVariable() = v;
        this->EnsureRange();
        // Runs even when the value is the same, so the common edit step does not depend on the
        // result of the comparison.
        MParameter::SetParameterEdited(ratio);
        // Regeneration works on the whole edited harmonics set, so it has to come after the new
        // value is stored and limited to its range. It also runs when the value did not change.
        if (N == 1 && oscillator != nullptr)
        {
            // The audio thread leaves the regeneration to the oscillator's
            // next initialisation.
            if (MRealTimeScope::IsActive())
                oscillator->SetChangedHarmonicGenerator();
            else
                oscillator->HarmonicGenerator(oscillator->editedHarmonics);
        }
        return changed;
    }
    else if constexpr (A == 1)
    {
        int const count = this->value.GetItemCount();
        // Splits 0..1 into equal bands, one for each item. With 4 items, a ratio of 0.3 gives 1.2
        // - 0.5 = 0.7 and rounds to item 1; a ratio of 1 gives 3.5, which may round up to 4 and is
        // then cut to 3.
        long long k = MValueCurve::RoundEven(count * ratio - 0.5);
        if (k > count - 1)
            k = count - 1;
        // A ratio of 0 gives -0.5, and a negative ratio less still, so the lower end needs its own
        // limit. With an empty list the upper limit yields -1, which this turns into 0.
        if (k < 0)
            k = 0;
        bool const changed = static_cast<int>(k) != this->value.GetIndex();
        // Listeners are told only about a real change of item, whereas the oscillator below is
        // marked on every call.
        if (changed)
        {
            *this->value.GetVariable() = static_cast<int>(k);
            this->value.EnsureRange();
            this->QueueChange();
        }
        if (oscillator != nullptr)
            oscillator->SetChanged();
        return changed;
    }
    else
    {
        // The switch: its own edit (OnChange queued, the processing step at
        // once); the processing path marks the oscillator.
        return P::SetParameterEdited(ratio);
    }
}

// Restarting one wrapper restarts the whole oscillator from its edited values, not just this
// setting. The list and switch kinds skip the base call because they have no second value to bring
// into line.
template <class P, int A, int N>
void MParameterExtOscillator::MCPTBase<P, A, N>::InitializeByEdited()
{
    if constexpr (IsContinuous<P>)
        P::InitializeByEdited();
    if (oscillator != nullptr)
        oscillator->InitializeByEdited();
}

template <class P, int N>
MParameterExtOscillator::MCPT<P, N>::~MCPT() = default;

template <class P, int N>
void MParameterExtOscillator::MCPT<P, N>::Bind(Number& edited, Number& processing)
{
    this->value.BindVariable(&edited);
    this->SetProcessingValuePtr(&processing);
}

// Must run before Bind. The last statement writes through the value's current variable, which
// until then is the wrapper's own storage; after binding, it would overwrite the oscillator's
// setting with the default.
template <class P, int N>
void MParameterExtOscillator::MCPT<P, N>::TakeRange(double a, double b, Number edited)
{
    // Sorting the ends here lets callers pass them in either order: 1 and -1 give the same range
    // as -1 and 1.
    this->value.SetMinimum(static_cast<Number>(std::min(a, b)));
    this->value.SetMaximum(static_cast<Number>(std::max(a, b)));
    this->value.OnRangeChanged();
    this->value.SetDefaultValue(edited);
    *this->value.GetVariable() = edited;
}

// Keeps the range and default the value kind was constructed with, unless TakeRange was called
// first. The extension must already hold its oscillator and version, since both are read here.
template <class P, int N>
void MParameterExtOscillator::MCPT<P, N>::SetDX(MParameterExtOscillator& extension, MStringT<60> const& name_,
                                                Number& edited, Number& processing, MEvent<MOnNotifyParams>* fieldEvent,
                                                MEvent<MOnNotifyParams>& groupEvent, char hostVisible, int version)
{
    this->oscillator = extension.oscillator;
    this->SetD(nullptr, name_, "~", "");
    // The field event is withheld from Attach and connected below, after Bind, so the handler is
    // added once and to a wrapper that already points at the oscillator's variables.
    this->Attach(extension, nullptr, groupEvent, hostVisible, version);
    Bind(edited, processing);
    if (fieldEvent != nullptr)
        fieldEvent->Add(this, &MParameter::OnParameterChangeHandler);
}

template <class P, int N>
void MParameterExtOscillator::MCPT<P, N>::SetDX(MParameterExtOscillator& extension, MStringT<60> const& name_, double a,
                                                double b, Number& edited, Number& processing,
                                                MEvent<MOnNotifyParams>* fieldEvent,
                                                MEvent<MOnNotifyParams>& groupEvent, char hostVisible, int version)
{
    this->oscillator = extension.oscillator;
    // The range has to be taken while the wrapper is still unbound. The edited value at this
    // moment becomes the default: a skew of 0.3 when the set is built gives a default of 0.3, and
    // a later rebuild may give another.
    TakeRange(a, b, edited);
    SetDX(extension, name_, edited, processing, fieldEvent, groupEvent, hostVisible, version);
}

// Stands apart from any extension: it does not go through Attach, so there is no group event, no
// field event and no host-visible flag set here, and the version is used as given. Both pointers
// must be valid, and the edited one is read at once for the default.
template <class P, int N>
void MParameterExtOscillator::MCPT<P, N>::SetDX(MOscillator& model, Number* edited, Number* processing, double minimum,
                                                double maximum, MStringT<4> const& name_, MStringT<4> const& id,
                                                int version)
{
    this->oscillator = &model;
    this->value.BindVariable(edited);
    this->SetProcessingValuePtr(processing);
    this->value.SetMinimum(static_cast<Number>(minimum));
    this->value.SetMaximum(static_cast<Number>(maximum));
    this->value.SetDefaultValue(*edited);
    this->value.OnRangeChanged();
    this->SetD(nullptr, name_, id, "");
    this->SetHostNumber(version);
}

template <int N>
MParameterExtOscillator::MCPBoolT<N>::~MCPBoolT() = default;

// The switch has a single byte for editing and processing, so it binds once. Its default comes
// from the caller, unlike the ranged number wrappers, which take theirs from the current setting.
template <int N>
void MParameterExtOscillator::MCPBoolT<N>::SetBX(MParameterExtOscillator& extension, MStringT<60> const& name_,
                                                 char& value, char defaultValue, MEvent<MOnNotifyParams>* fieldEvent,
                                                 MEvent<MOnNotifyParams>& groupEvent, char hostVisible, int version)
{
    this->oscillator = extension.oscillator;
    this->SetB(nullptr, name_, "~", "", defaultValue, MParameterButtonType::Switch, 0);
    this->Attach(extension, fieldEvent, groupEvent, hostVisible, version);
    this->Bind(&value);
}

// The byte's current content is read as the default, so it must hold its intended starting value
// before this call.
template <int N>
void MParameterExtOscillator::MCPBoolT<N>::SetBX(MOscillator& model, char* state, MStringT<4> const& name_,
                                                 MStringT<4> const& id, int version)
{
    this->oscillator = &model;
    this->Bind(state);
    this->SetB(nullptr, name_, id, "", *state, MParameterButtonType::Switch, 0);
    this->SetHostNumber(version);
}

MParameterExtOscillator::MParameterOscillatorEnvelope::MParameterOscillatorEnvelope() = default;

MParameterExtOscillator::MParameterOscillatorEnvelope::MParameterOscillatorEnvelope(MEnvelope& envelope,
                                                                                    MOscillator& oscillator_)
    : MParameterExtEnvelope(envelope), oscillator(&oscillator_)
{
}

MParameterExtOscillator::MParameterOscillatorEnvelope::~MParameterOscillatorEnvelope() = default;

// The point is written first, then the oscillator is marked, because the envelope feeds the
// oscillator's shape and a change to it alone would not make the oscillator update.
void MParameterExtOscillator::MParameterOscillatorEnvelope::SetParameterProcessing(int index, double ratio)
{
    MParameterExtEnvelope::SetParameterProcessing(index, ratio);
    if (oscillator != nullptr)
        oscillator->SetChanged();
}

// ---------------------------------------------------------------------------
// the advanced set

MParameterExtOscillator::MAdvanced::MAdvanced() = default;

MParameterExtOscillator::MAdvanced::~MAdvanced() = default;

// ---------------------------------------------------------------------------
// the extension

MParameterExtOscillator::MParameterExtOscillator()
{
    // The shape's construction default: "Sine".
    shape.value.SetDefaultValue(5.0);
    *shape.value.GetVariable() = 5.0;
}

MParameterExtOscillator::~MParameterExtOscillator()
{
    // The advanced set belongs to this extension alone, while the basic wrappers are members and
    // end with it.
    delete advanced;
    advanced = nullptr;
}

void MParameterExtOscillator::Create(MAudioPluginBase& plugin_, MOscillator& oscillator_, MStringT<60> sectionName_,
                                     char registerWithPlugin)
{
    // These three fields come first because the declarations below read them through the
    // extension: the wrappers copy the oscillator pointer, and the envelopes need the plug-in.
    plugin = &plugin_;
    oscillator = &oscillator_;
    sectionName = sectionName_;
    if (registerWithPlugin != 0)
        plugin_.AddParameterExtension(*this);
    // Copied before UpdateParameterSet runs, since BuildAdvanced decides by these switches which
    // families to name and bind.
    MPluginShared::ModuleFeatures const& features = plugin_.GetShared().moduleFeatures;
    stepSequencerParameters = static_cast<char>(features.OscAutomateStepSequencer);
    customShapeParameters = static_cast<char>(features.OscAutomateCustomShape);
    transformationParameters = static_cast<char>(features.OscAutomateTransform);
    shapeHarmonicParameters = static_cast<char>(features.OscAutomateShapeHarmonics);
    harmonicParameters = static_cast<char>(features.OscAutomateHarmonics);

    MOscillator::ParameterSetNormal& edited = oscillator_.editedNormal;
    MOscillator::ParameterSetNormal& processing = oscillator_.processingNormal;
    MOscillatorParameterEvents& events = oscillator_.parameterEvents;
    // Version 0 sets no floor, so the basic wrappers take the extension's own version in Attach.
    shape.SetDX(*this, "Shape", edited.shapePosition, processing.shapePosition, &events.shapePosition,
                events.basicGroup, hostVisible, 0);
    customMorph.SetDX(*this, "Custom morph", edited.envelopeDepth, processing.envelopeDepth, &events.envelopeDepth,
                      events.basicGroup, hostVisible, 0);
    stepSequencer.SetDX(*this, "Step sequencer", edited.stepDepth, processing.stepDepth, &events.stepDepth,
                        events.basicGroup, hostVisible, 0);
    smoothness.SetDX(*this, "Smoothness", edited.smoothness, processing.smoothness, &events.smoothness,
                     events.basicGroup, hostVisible, 0);
    UpdateParameterSet();
}

// An existing set is kept as it is, not refreshed: changed options or switches reach the wrappers
// only when the set is removed and built again. The result is true for an untouched set as well,
// so it does not tell whether anything changed.
bool MParameterExtOscillator::UpdateParameterSet()
{
    if (oscillator == nullptr)
        return false;
    // Either condition is enough, so in compatibility mode the set stays even when the oscillator
    // is not assignable.
    bool const wanted = oscillator->assignable != 0 || MAudioPluginBase::AutomationCompatibilityMode > 0;
    if (!wanted)
    {
        if (advanced == nullptr)
            return false;
        // Ends the life of all advanced wrappers at once, so no pointer to one of them may be used
        // after this. The item handlers stay connected and rely on the null pointer to know that
        // the set is gone.
        delete advanced;
        advanced = nullptr;
        return true;
    }
    if (advanced == nullptr)
    {
        BuildAdvanced();
        ConnectItemHandlers();
    }
    return true;
}

void MParameterExtOscillator::BuildAdvanced()
{
    MOscillator& o = *oscillator;
    MOscillator::ParameterSetNormal& edited = o.editedNormal;
    MOscillator::ParameterSetNormal& processing = o.processingNormal;
    MOscillator::ParameterSetHarmonics& editedHarmonics = o.editedHarmonics;
    MOscillator::ParameterSetHarmonics& processingHarmonics = o.processingHarmonics;
    MOscillatorParameterEvents& events = o.parameterEvents;
    advanced = new MAdvanced();
    MAdvanced& a = *advanced;

    // A family that is switched off still has its wrappers constructed, but they stay unnamed and
    // unbound. AddParametersToPlugin and DetectAssignable repeat these tests to keep away from
    // them, so a changed condition here must be changed there too.
    if (stepSequencerParameters != 0)
    {
        for (int i = 0; i < StepCount; ++i)
        {
            PercentWrapper& w = a.stepValues[i];
            w.oscillator = &o;
            // Steps get a fixed default of 0 instead of the model's value, so the pieces are
            // called one by one. Binding comes last; otherwise this 0 would wipe the stored step.
            w.TakeRange(-1.0, 1.0, 0.0);
            w.SetD(nullptr, NumberedLabel("Value ", i + 1), "~", "");
            // There is no field event for an array element. Its edits arrive through the item
            // handlers, which know the index and notify just that wrapper.
            w.Attach(*this, nullptr, events.stepSequencerGroup, advancedHostVisible, StepVersion);
            w.Bind(edited.stepValues[i], processing.stepValues[i]);
        }
        for (int i = 0; i < StepCount; ++i)
        {
            StepTypeWrapper& w = a.stepTypes[i];
            w.oscillator = &o;
            w.SetNames(MOscillator::StepSequencerTypeNames, MOscillator::StepShapeCount);
            w.SetE(nullptr, NumberedLabel("Shape ", i + 1), "~", "", 0);
            w.Attach(*this, nullptr, events.stepSequencerGroup, advancedHostVisible, StepVersion);
            w.value.BindVariable(&o.settingsNormal.stepTypes[i]);
            // The stored type may lie outside the list of names, so it is brought into range as
            // soon as the wrapper points at it.
            w.value.EnsureRange();
        }
    }

    MEvent<MOnNotifyParams>& shapeGroup = events.advancedShapeGroup;
    a.phase.SetDX(*this, "Phase", -1.0, 1.0, edited.phase, processing.phase, &events.phase, shapeGroup,
                  advancedHostVisible, StepVersion);
    a.skew.SetDX(*this, "Skew", -1.0, 1.0, edited.skew, processing.skew, &events.skew, shapeGroup, advancedHostVisible,
                 StepVersion);
    a.fullSkew.SetDX(*this, "Full skew", -1.0, 1.0, edited.fullSkew, processing.fullSkew, &events.fullSkew, shapeGroup,
                     advancedHostVisible, StepVersion);
    a.halve.SetDX(*this, "Halve", -1.0, 1.0, edited.halve, processing.halve, &events.halve, shapeGroup,
                  advancedHostVisible, StepVersion);
    a.invert.SetBX(*this, "Invert", o.invert, 0, &events.invert, shapeGroup, advancedHostVisible, InvertVersion);
    // Passes 0 for visibility, so this parameter is not flagged for the host even when the other
    // advanced ones are.
    a.customSample.SetDX(*this, "Custom sample", 0.0, 1.0, edited.customSampleDepth, processing.customSampleDepth,
                         &events.customSampleDepth, shapeGroup, 0, CustomSampleVersion);

    if (customShapeParameters != 0)
        SetUpEnvelope(a.customShapeEnvelope, o.settingsNormal.customShape);
    if (transformationParameters != 0)
    {
        SetUpEnvelope(a.transformEnvelope, o.settingsNormal.transform);
        SetUpEnvelope(a.amplitudeTransformEnvelope, o.settingsNormal.amplitudeTransform);
    }

    // Without ShapeHostVisible, the shape harmonics and the two post-processing wrappers are still
    // built and usable inside the plug-in; they only lose the host flag.
    char const shapeVisible = HasOption(ShapeHostVisible) ? advancedHostVisible : 0;
    if (shapeHarmonicParameters != 0)
        for (int i = 0; i < ShapeHarmonicCount; ++i)
        {
            a.shapeHarmonicLevels[i].SetDX(*this, NumberedLabel("Level ", i + 1), -1.0, 1.0, edited.harmonicLevels[i],
                                           processing.harmonicLevels[i], nullptr, shapeGroup, shapeVisible,
                                           StepVersion);
            // Levels are signed, -1 to 1, but phases use the overload without a range and so keep
            // the percentage kind's 0 to 1 and its default, whatever phase is stored.
            a.shapeHarmonicPhases[i].SetDX(*this, NumberedLabel("Phase ", i + 1), edited.harmonicPhases[i],
                                           processing.harmonicPhases[i], nullptr, shapeGroup, shapeVisible,
                                           StepVersion);
        }
    a.scale.SetDX(*this, "Scale", 0.0, 10.0, edited.postScale, processing.postScale, &events.postScale, shapeGroup,
                  shapeVisible, PostProcessingVersion);
    a.offset.SetDX(*this, "Offset", -1.0, 1.0, edited.postAdd, processing.postAdd, &events.postAdd, shapeGroup,
                   shapeVisible, PostProcessingVersion);

    if (HasOption(GeneratorParameters))
    {
        // The oscillator with a second table uses the lower floor. With an extension version of
        // 80000, its generator wrappers get 80000, while those of a plain oscillator get 90000.
        int const g = o.secondTable != 0 ? SecondTableGeneratorVersion : GeneratorVersion;
        MEvent<MOnNotifyParams>& group = events.generatorGroup;
        char const visible = advancedHostVisible;
        MOscillator::ParameterSetHarmonics& e = editedHarmonics;
        MOscillator::ParameterSetHarmonics& p = processingHarmonics;
        a.harmonicity.SetDX(*this, "Harmonicity", -1.0, 1.0, e.harmonicity, p.harmonicity, &events.harmonicity, group,
                            visible, g);
        a.slope.SetDX(*this, "Slope", -1.0, 1.0, e.slope, p.slope, &events.slope, group, visible, g);
        a.fullness.SetDX(*this, "Fullness", e.fullness, p.fullness, &events.fullness, group, visible, g);
        a.fundamentalMinimum.SetDX(*this, "Fundamental minimum", e.fundamentalMinimum, p.fundamentalMinimum,
                                   &events.fundamentalMinimum, group, visible, g);
        a.sampleRatio.SetDX(*this, "Sample ratio", e.sampleRatio, p.sampleRatio, &events.sampleRatio, group, visible,
                            g);
        a.sharpen.SetDX(*this, "Sharpen", -1.0, 1.0, e.sharpen, p.sharpen, &events.sharpen, group, visible, g);
        a.noise.SetDX(*this, "Noise", e.noise, p.noise, &events.noise, group, visible, g);
        a.clean.SetDX(*this, "Clean", e.clean, p.clean, &events.clean, group, visible, g);
        a.compress.SetDX(*this, "Compress", e.compress, p.compress, &events.compress, group, visible, g);
        a.harmonize.SetDX(*this, "Harmonize", e.harmonize, p.harmonize, &events.harmonize, group, visible, g);
        // Single harmonics use the wrapper kind with N = 0: a change marks the oscillator but does
        // not run the generator, which would rebuild the harmonics from the settings above.
        if (harmonicParameters != 0)
            for (int i = 0; i < HarmonicWrapperCount; ++i)
            {
                a.harmonicLevels[i].SetDX(*this, NumberedLabel("Level ", i + 1), e.magnitudes[i], p.magnitudes[i],
                                          nullptr, events.harmonicsGroup, visible, g);
                a.harmonicPhases[i].SetDX(*this, NumberedLabel("Phase ", i + 1), e.phases[i], p.phases[i], nullptr,
                                          events.harmonicsGroup, visible, g);
            }
    }
}

void MParameterExtOscillator::SetUpEnvelope(MParameterOscillatorEnvelope& extension, MEnvelope& envelope)
{
    // Oscillator, version and visibility are filled in before either path below, because both of
    // them go on to create the point parameters.
    extension.oscillator = oscillator;
    extension.version = EnvelopeVersion;
    extension.hostVisible = HasOption(EnvelopeHostVisible) ? advancedHostVisible : 0;
    // Not registered with the plug-in: AddParametersToPlugin registers its
    // points in the extension's own order.
    if (plugin != nullptr)
        extension.Create(*plugin, envelope, MStringT<60>(), 0);
    else
    {
        // Without a plug-in the steps are done by hand: point at the envelope, clear the section
        // name, listen for point changes, then build the points.
        extension.envelope = &envelope;
        extension.sectionName.InitializeEmptyString();
        envelope.onPointChanged.Add(&extension, &MParameterExtEnvelope::OnEnvelopeChange);
        extension.UpdateParameterSet();
    }
}

// The bits in handlersConnected outlive the advanced set, so each pair is added once however often
// the set is removed and rebuilt. Without them, a rebuild would add the handlers again and one
// edit would notify its wrapper twice.
void MParameterExtOscillator::ConnectItemHandlers()
{
    MOscillatorParameterEvents& events = oscillator->parameterEvents;
    if (stepSequencerParameters != 0 && (handlersConnected & StepHandlers) == 0)
    {
        events.stepValues.Add(this, &MParameterExtOscillator::OnStepSequencerChange);
        events.stepTypes.Add(this, &MParameterExtOscillator::OnStepSequencerTypeChange);
        handlersConnected |= StepHandlers;
    }
    if (shapeHarmonicParameters != 0 && (handlersConnected & ShapeHarmonicHandlers) == 0)
    {
        events.shapeHarmonicLevels.Add(this, &MParameterExtOscillator::OnShapeHarmonicsChange);
        events.shapeHarmonicPhases.Add(this, &MParameterExtOscillator::OnShapeHarmonicPhasesChange);
        handlersConnected |= ShapeHarmonicHandlers;
    }
    // Needs the same two conditions as the building of the harmonic wrappers; the option alone
    // creates the generator settings but no harmonics.
    if (HasOption(GeneratorParameters) && harmonicParameters != 0 && (handlersConnected & HarmonicHandlers) == 0)
    {
        events.harmonicMagnitudes.Add(this, &MParameterExtOscillator::OnHarmonicsChange);
        events.harmonicPhases.Add(this, &MParameterExtOscillator::OnHarmonicPhasesChange);
        handlersConnected |= HarmonicHandlers;
    }
}

void MParameterExtOscillator::AddParametersToPlugin(MAudioPluginBase& target)
{
    if (oscillator == nullptr)
        return;
    // The oscillator learns of its extension here, even when only the basic wrappers exist.
    oscillator->extension = this;
    auto const section = [this](char const* name)
    {
        return MParameter::AppendSectionName(sectionName, name);
    };
    target.AddParameter(shape, sectionName);
    target.AddParameter(customMorph, sectionName);
    target.AddParameter(stepSequencer, sectionName);
    target.AddParameter(smoothness, sectionName);
    if (advanced == nullptr)
        return;
    MAdvanced& a = *advanced;
    target.AddParameter(a.customSample, sectionName);
    if (stepSequencerParameters != 0)
    {
        MStringT<60> const steps = section("Step sequencer");
        for (PercentWrapper& w : a.stepValues)
            target.AddParameter(w, steps);
        for (StepTypeWrapper& w : a.stepTypes)
            target.AddParameter(w, steps);
    }
    MStringT<60> const transformations = section("Transformations");
    // The casts give the list a single element type, since the invert switch is a different
    // wrapper class from the percentages beside it.
    for (MParameter* w :
         {static_cast<MParameter*>(&a.phase), static_cast<MParameter*>(&a.skew), static_cast<MParameter*>(&a.fullSkew),
          static_cast<MParameter*>(&a.halve), static_cast<MParameter*>(&a.invert)})
        target.AddParameter(*w, transformations);
    auto const addEnvelope = [&](MParameterOscillatorEnvelope& envelope, char const* name)
    {
        // The envelope's section name was left empty when it was set up, so it has to be filled in
        // before the envelope registers its points.
        envelope.sectionName = section(name);
        envelope.AddParametersToPlugin(target);
    };
    // Without this option the points still exist and can be linked inside the plug-in, so
    // DetectAssignable looks at them without asking for it.
    bool const envelopes = HasOption(EnvelopeAutomation);
    if (customShapeParameters != 0 && envelopes)
        addEnvelope(a.customShapeEnvelope, "Custom shape");
    if (transformationParameters != 0 && envelopes)
    {
        addEnvelope(a.transformEnvelope, "Shape transformation");
        addEnvelope(a.amplitudeTransformEnvelope, "Shape amplitude transformation");
    }
    if (shapeHarmonicParameters != 0)
    {
        MStringT<60> const harmonics = section("Shape harmonics");
        for (int i = 0; i < ShapeHarmonicCount; ++i)
        {
            // Levels and phases alternate, giving Level 1, Phase 1, Level 2, Phase 2 and so on.
            target.AddParameter(a.shapeHarmonicLevels[i], harmonics);
            target.AddParameter(a.shapeHarmonicPhases[i], harmonics);
        }
    }
    MStringT<60> const post = section("Shape post-processing");
    target.AddParameter(a.scale, post);
    target.AddParameter(a.offset, post);
    if (!HasOption(GeneratorParameters))
        return;
    MStringT<60> const generator = section("Generator");
    for (GeneratorWrapper* w : {&a.harmonicity, &a.slope, &a.fullness, &a.fundamentalMinimum, &a.sampleRatio})
        target.AddParameter(*w, generator);
    MStringT<60> const postProcessor = section("Post-processor");
    for (GeneratorWrapper* w : {&a.sharpen, &a.noise, &a.clean, &a.compress, &a.harmonize})
        target.AddParameter(*w, postProcessor);
    if (harmonicParameters == 0)
        return;
    MStringT<60> const harmonics = section("Harmonics");
    for (int i = 0; i < HarmonicWrapperCount; ++i)
    {
        target.AddParameter(a.harmonicLevels[i], harmonics);
        target.AddParameter(a.harmonicPhases[i], harmonics);
    }
}

void MParameterExtOscillator::DetectAssignable(MAudioPlugin& target)
{
    // With the setting already off there is nothing to clear, even if compatibility mode keeps a
    // set alive. The basic wrappers are not examined, because they exist whether or not the
    // oscillator is assignable.
    if (oscillator == nullptr || oscillator->assignable == 0 || advanced == nullptr)
        return;
    MAdvanced& a = *advanced;
    auto const attached = [&target](MParameter& w)
    {
        return target.IsParameterAttached(w);
    };
    auto const anyPoint = [&attached](MParameterOscillatorEnvelope& envelope)
    {
        // An envelope that is not assignable itself cannot keep the set alive, so its points are
        // not searched.
        if (envelope.GetEnvelope().assignable == 0)
            return false;
        for (int i = 0; i < envelope.GetParameterCount(); ++i)
            if (attached(envelope.GetPointParameter(i)))
                return true;
        return false;
    };
    // Stops at the first link it meets. A family added to the advanced set must be searched here
    // as well, or a link to it alone would not prevent the set's removal.
    auto const found = [&]
    {
        if (stepSequencerParameters != 0)
        {
            for (PercentWrapper& w : a.stepValues)
                if (attached(w))
                    return true;
            for (StepTypeWrapper& w : a.stepTypes)
                if (attached(w))
                    return true;
        }
        for (MParameter* w : {static_cast<MParameter*>(&a.phase), static_cast<MParameter*>(&a.skew),
                              static_cast<MParameter*>(&a.fullSkew), static_cast<MParameter*>(&a.halve),
                              static_cast<MParameter*>(&a.invert), static_cast<MParameter*>(&a.customSample)})
            if (attached(*w))
                return true;
        if (customShapeParameters != 0 && anyPoint(a.customShapeEnvelope))
            return true;
        if (transformationParameters != 0 && (anyPoint(a.transformEnvelope) || anyPoint(a.amplitudeTransformEnvelope)))
            return true;
        // The phases count as well as the levels: a link to a phase alone
        // must keep the set (and the linked wrapper) alive.
        if (shapeHarmonicParameters != 0)
            for (int i = 0; i < ShapeHarmonicCount; ++i)
                if (attached(a.shapeHarmonicLevels[i]) || attached(a.shapeHarmonicPhases[i]))
                    return true;
        if (attached(a.scale) || attached(a.offset))
            return true;
        if (HasOption(GeneratorParameters))
        {
            for (GeneratorWrapper* w : {&a.harmonicity, &a.slope, &a.fullness, &a.fundamentalMinimum, &a.sampleRatio,
                                        &a.sharpen, &a.noise, &a.clean, &a.compress, &a.harmonize})
                if (attached(*w))
                    return true;
            if (harmonicParameters != 0)
                for (int i = 0; i < HarmonicWrapperCount; ++i)
                    if (attached(a.harmonicLevels[i]) || attached(a.harmonicPhases[i]))
                        return true;
        }
        return false;
    };
    // Only the setting is changed. The wrappers stay valid until UpdateParameterSet runs, so the
    // caller can finish any work with them first.
    if (!found())
        oscillator->assignable = 0;
}

// ---------------------------------------------------------------------------
// item handlers

void MParameterExtOscillator::NotifyWrapper(MParameter& wrapper)
{
    // Empty parameters are enough to run the same handler that field events call, so an edited
    // array element is treated like an edited single setting.
    MOnNotifyParams params(nullptr, nullptr);
    wrapper.OnParameterChangeHandler(params);
}

void MParameterExtOscillator::OnStepSequencerChange(MOnItemParams<int>& params)
{
    // The pointer test covers a set removed after the handlers were connected, and the range test
    // keeps an unexpected index from reaching past the array.
    if (advanced != nullptr && params.Item >= 0 && params.Item < StepCount)
        NotifyWrapper(advanced->stepValues[params.Item]);
}

void MParameterExtOscillator::OnStepSequencerTypeChange(MOnItemParams<int>& params)
{
    if (advanced != nullptr && params.Item >= 0 && params.Item < StepCount)
        NotifyWrapper(advanced->stepTypes[params.Item]);
}

void MParameterExtOscillator::OnShapeHarmonicsChange(MOnItemParams<int>& params)
{
    if (advanced != nullptr && params.Item >= 0 && params.Item < ShapeHarmonicCount)
        NotifyWrapper(advanced->shapeHarmonicLevels[params.Item]);
}

void MParameterExtOscillator::OnShapeHarmonicPhasesChange(MOnItemParams<int>& params)
{
    if (advanced != nullptr && params.Item >= 0 && params.Item < ShapeHarmonicCount)
        NotifyWrapper(advanced->shapeHarmonicPhases[params.Item]);
}

// Moves a single value across and leaves the other harmonics alone. An index outside the
// oscillator's harmonics, such as -1, is ignored here, so the callers can pass on whatever they
// received.
void MParameterExtOscillator::CopyHarmonic(int index, bool phase)
{
    if (oscillator == nullptr || index < 0 || index >= MOscillator::HarmonicCount)
        return;
    if (phase)
        oscillator->processingHarmonics.phases[index] = oscillator->editedHarmonics.phases[index];
    else
        oscillator->processingHarmonics.magnitudes[index] = oscillator->editedHarmonics.magnitudes[index];
    // Marked after the copy, so that an update started by the mark reads the new value.
    oscillator->SetChanged();
}

void MParameterExtOscillator::OnHarmonicsChange(MOnItemParams<int>& params)
{
    // Wrappers cover only the first 64 harmonics. Item 10 goes to its wrapper while the set
    // exists; item 70, or item 10 after the set was removed, is copied directly, so its processing
    // value does not lag behind the edit.
    if (advanced != nullptr && params.Item >= 0 && params.Item < HarmonicWrapperCount)
        NotifyWrapper(advanced->harmonicLevels[params.Item]);
    else
        CopyHarmonic(params.Item, false);
}

void MParameterExtOscillator::OnHarmonicPhasesChange(MOnItemParams<int>& params)
{
    if (advanced != nullptr && params.Item >= 0 && params.Item < HarmonicWrapperCount)
        NotifyWrapper(advanced->harmonicPhases[params.Item]);
    else
        CopyHarmonic(params.Item, true);
}

// The template members are defined in this source file, so every combination used elsewhere must
// be listed or linking fails. Base and derived templates each need a line, because instantiating a
// class explicitly does not do the same for its base. A new wrapper alias with other arguments
// needs its own entries.
template class MParameterExtOscillator::MCPTBase<MParameterDoubleT<MValueSignalGeneratorShape, double>, 0, 0>;
template class MParameterExtOscillator::MCPT<MParameterDoubleT<MValueSignalGeneratorShape, double>, 0>;
template class MParameterExtOscillator::MCPTBase<MParameterDoubleT<MValuePercents, double>, 0, 0>;
template class MParameterExtOscillator::MCPT<MParameterDoubleT<MValuePercents, double>, 0>;
template class MParameterExtOscillator::MCPTBase<MParameterDoubleT<MValuePercents, double>, 0, 1>;
template class MParameterExtOscillator::MCPT<MParameterDoubleT<MValuePercents, double>, 1>;
template class MParameterExtOscillator::MCPTBase<MParameterDoubleT<MValuePercentsF, float>, 0, 0>;
template class MParameterExtOscillator::MCPT<MParameterDoubleT<MValuePercentsF, float>, 0>;
template class MParameterExtOscillator::MCPTBase<MParameterStringList, 1, 0>;
template class MParameterExtOscillator::MCPTBase<MParameterBool, 0, 0>;
template class MParameterExtOscillator::MCPBoolT<0>;
