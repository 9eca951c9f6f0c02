/*
 * Ties the settings of an MADSR model to plug-in parameters by pointing wrappers at the model's
 * own edited and processing variables. Create gives the wrappers their names, ranges, events and
 * modulation; AddParametersToPlugin lists them for the host and relies on Create having run. Edits
 * travel through the model's per-setting events to a wrapper and from its OnChange to onAnyChange,
 * while a processing write raises the model's changed flag. Wrappers hold addresses inside the
 * model, so the model has to outlive their use.
 */
#include "modulation/MParameterExtADSR.h"

#include "modulation/MModulationProcessor.h"

#include <algorithm>

#include "core/MAudioPluginBase.h"
#include "modulation/MModulationManager.h"

// The flag is raised after P has handled the value, so a thread that reads the flag with acquire
// also sees what was written before it. It is raised whatever P returns; without a model the
// wrapper acts as a plain P.
template <class P>
bool MParameterExtADSR::MCPTBase<P>::SetParameterProcessing(double ratio)
{
    bool const result = P::SetParameterProcessing(ratio);
    if (model != nullptr)
        model->changed.store(1, std::memory_order_release);
    return result;
}

// Initialising one wrapper refreshes the model's whole block, so settings without a wrapper follow
// too. Unlike a processing write, this step does not itself raise the changed flag.
template <class P>
void MParameterExtADSR::MCPTBase<P>::InitializeByEdited()
{
    P::InitializeByEdited();
    if (model != nullptr)
        model->InitializeByEdited();
}

template <class P>
MParameterExtADSR::MCPT<P>::~MCPT() = default;

// The model pointer is copied from the extension, so the extension needs its model first, and
// Bind, which reads the copy, has to come later. An empty id falls back to the name: "Sustain"
// without an id uses "Sustain" for both.
template <class P>
void MParameterExtADSR::MCPT<P>::Declare(MParameterExtADSR& extension, MStringT<60> const& name, MStringT<60> const& id)
{
    this->model = extension.model;
    this->SetD(nullptr, MStringT<4>(name), MStringT<4>(id.IsEmpty() ? name : id), MStringT<4>());
    this->SetHostNumber(extension.version);
}

// A change of the setting made elsewhere runs this wrapper's handler through fieldEvent, and the
// wrapper's own OnChange is passed on to onAnyChange. A null fieldEvent skips just the first link,
// a null model just the second.
template <class P>
void MParameterExtADSR::MCPT<P>::Bind(double& edited, double& processing,
                                      MEvent<MOnNotifyParams, MHandlerNoAdditionals>* fieldEvent)
{
    this->value.BindVariable(&edited);
    this->SetProcessingValuePtr(&processing);
    if (fieldEvent != nullptr)
        fieldEvent->Add(static_cast<MParameter*>(this), &MParameter::OnParameterChangeHandler);
    if (this->model != nullptr)
        this->OnChange.Add(&this->model->onAnyChange, &MEvent<MOnNotifyParams, MHandlerNoAdditionals>::OnEvent);
}

template <class P>
void MParameterExtADSR::MCPT<P>::SetDX(MParameterExtADSR& extension, MStringT<60> const& name, MStringT<60> const& id,
                                       double a, double b, double& edited, double& processing,
                                       MEvent<MOnNotifyParams, MHandlerNoAdditionals>* fieldEvent)
{
    // The model's number is read first and becomes both default and current value; Bind comes
    // last, so the first set-up of the range happens before the model's variable is attached. The
    // bounds may come in either order: a = 1, b = -1 gives -1 to 1.
    double const initial = edited;
    this->value.SetMinimum(std::min(a, b));
    this->value.SetMaximum(std::max(a, b));
    this->value.OnRangeChanged();
    this->value.SetDefaultValue(initial);
    this->value.SetValue(initial);
    Declare(extension, name, id);
    Bind(edited, processing, fieldEvent);
}

template <class P>
void MParameterExtADSR::MCPT<P>::SetDX(MParameterExtADSR& extension, MStringT<60> const& name, MStringT<60> const& id,
                                       double& edited, double& processing,
                                       MEvent<MOnNotifyParams, MHandlerNoAdditionals>* fieldEvent)
{
    Declare(extension, name, id);
    Bind(edited, processing, fieldEvent);
}

template <class P>
void MParameterExtADSR::MCPT<P>::SetDX(MParameterExtADSR& extension, MStringT<60> const& name, MStringT<60> const& id)
{
    Declare(extension, name, id);
}

// Binds before setting the range and takes the default from the model's edited setting. No events
// are linked here, but processing writes still raise the changed flag because model is set.
template <class P>
void MParameterExtADSR::MCPT<P>::SetDX(MADSR& model_, int setting, double minimum, double maximum,
                                       MStringT<4> const& name_, MStringT<4> const& id, int hostNumber)
{
    this->model = &model_;
    this->value.BindVariable(&model_.edited[setting]);
    this->SetProcessingValuePtr(&model_.processing[setting]);
    this->value.SetMinimum(minimum);
    this->value.SetMaximum(maximum);
    this->value.SetDefaultValue(model_.edited[setting]);
    this->value.OnRangeChanged();
    this->SetD(nullptr, name_, id, "");
    this->SetHostNumber(hostNumber);
}

namespace
{

template <class W>
void StartRange(W& wrapper, double defaultValue)
{
    wrapper.value.SetMinimum(0.0);
    wrapper.value.SetMaximum(1.0);
    wrapper.value.SetDefaultValue(defaultValue);
    wrapper.value.SetValue(defaultValue);
    wrapper.value.OnRangeChanged();
}

// Create later gives the three shape wrappers a range of -1 to 1 without passing increments of its
// own.
void StartPercent(MParameterExtADSR::Percent& wrapper)
{
    StartRange(wrapper, 0.0);
    wrapper.value.SetInc(0.00025);
    wrapper.value.SetMaxInc(0.0025);
}

} // namespace

MParameterExtADSR::MParameterExtADSR()
{
    StartRange(sustain, 1.0);
    StartRange(holdLevel, 1.0);
    for (Percent* p : {&smoothing, &tremolo, &attackShape, &decayShape, &releaseShape})
        StartPercent(*p);
    for (Percent& p : reserved)
        StartPercent(p);
}

MParameterExtADSR::~MParameterExtADSR() = default;

void MParameterExtADSR::Create(MAudioPluginBase& plugin, MADSR& model_, MStringT<60> const& sectionName_,
                               char registerWithPlugin, MModulationManager* manager)
{
    // Has to precede the SetDX calls below, which copy this pointer into the wrappers.
    model = &model_;
    model_.extension = this;
    sectionName = sectionName_;
    modulationManager = manager;
    if (registerWithPlugin != 0)
        plugin.AddParameterExtension(*this);
    // The bit is cleared in the member itself, so AddParametersToPlugin later agrees with what is
    // declared here: features 3 becomes 1 when nothing is shown to the host.
    if (hostVisible == 0)
        features = static_cast<std::uint8_t>(features & ~ReservedSlots);

    MADSR::ParameterSet& e = model_.edited;
    MADSR::ParameterSet& p = model_.processing;
    auto* const events = model_.onSettingChange;
    auto const visible = [this](MParameter& parameter)
    {
        parameter.SetFlag(MParameter::FlagShownToHost, hostVisible != 0);
    };
    bool const tremoloFeatures = Has(TremoloFeatures);

    // The loop index is also the model's setting number, so both tables must keep the order of
    // settings 0 to 4; swapping entries in one would bind a name to another stage's value.
    Time* const times[] = {&delay, &attack, &hold, &decay, &release};
    char const* const timeNames[] = {"Delay", "Attack", "Hold", "Decay", "Release"};
    for (int i = 0; i < 5; ++i)
    {
        times[i]->SetDX(*this, timeNames[i], MStringT<60>(), 0.0, 10.0, e[i], p[i], &events[i]);
        visible(*times[i]);
    }
    if (tremoloFeatures)
    {
        tremoloFadeIn.SetDX(*this, "Tremolo fade-in", "TremoloFadeIn", 0.0, 10.0, e[MADSR::TremoloFadeIn],
                            p[MADSR::TremoloFadeIn], &events[MADSR::TremoloFadeIn]);
        visible(tremoloFadeIn);
    }
    // No range is passed, so the constructor's 0 to 1 and default of 1.0 stay, even if the model
    // currently holds 0.4.
    sustain.SetDX(*this, "Sustain", MStringT<60>(), e[MADSR::Sustain], p[MADSR::Sustain], &events[MADSR::Sustain]);
    visible(sustain);
    smoothing.SetDX(*this, "Smoothing", MStringT<60>(), e[MADSR::Smoothing], p[MADSR::Smoothing],
                    &events[MADSR::Smoothing]);
    visible(smoothing);
    if (tremoloFeatures)
    {
        holdLevel.SetDX(*this, "Hold level", "HoldLevel", e[MADSR::HoldLevel], p[MADSR::HoldLevel],
                        &events[MADSR::HoldLevel]);
        visible(holdLevel);
        tremolo.SetDX(*this, "Tremolo", MStringT<60>(), e[MADSR::Tremolo], p[MADSR::Tremolo], &events[MADSR::Tremolo]);
        visible(tremolo);
    }
    Percent* const shapes[] = {&attackShape, &decayShape, &releaseShape};
    char const* const shapeNames[] = {"Attack shape", "Decay shape", "Release shape"};
    char const* const shapeIds[] = {"AttackShape", "DecayShape", "ReleaseShape"};
    for (int i = 0; i < 3; ++i)
    {
        // Relies on the three shapes being consecutive settings, in the order of the tables above.
        int const setting = MADSR::AttackShape + i;
        shapes[i]->SetDX(*this, shapeNames[i], shapeIds[i], -1.0, 1.0, e[setting], p[setting], &events[setting]);
        visible(*shapes[i]);
    }
    if (tremoloFeatures)
    {
        tremoloRate.SetDX(*this, "Tremolo rate", "TremoloRate", MADSR::MinTremoloRate, MADSR::MaxTremoloRate,
                          e[MADSR::TremoloRate], p[MADSR::TremoloRate], &events[MADSR::TremoloRate]);
        visible(tremoloRate);
    }
    else
    {
        // These four settings have no bound wrapper in this case, so the extension listens to
        // their events itself and carries edits into the processing block.
        for (int setting : {MADSR::TremoloFadeIn, MADSR::HoldLevel, MADSR::Tremolo, MADSR::TremoloRate})
            events[setting].Add(this, &MParameterExtADSR::OnInitializeByEdited);
    }

    if (Has(ReservedSlots))
    {
        if (tremoloFeatures)
        {
            // The numbers are zero-based places in the order of AddParametersToPlugin, counting
            // wrappers and placeholders: the times take 0 to 4 and the tremolo fade-in 5, so the
            // first slot is 6. Moving entries there puts these names out of step.
            char const* const names[ReservedCount] = {"Reserved 6",  "Reserved 11", "Reserved 12", "Reserved 16",
                                                      "Reserved 17", "Reserved 19", "Reserved 20"};
            for (int i = 0; i < ReservedCount; ++i)
                reserved[i].SetDX(*this, names[i], "~");
        }
        else
            reserved[0].SetDX(*this, "Reserved", "~");
    }
    for (Percent& r : reserved)
        visible(r);

    if (manager != nullptr)
    {
        // All fourteen wrappers are included even when the tremolo features are off; the
        // placeholders are not.
        MParameterDoubleBase* const all[] = {&delay,         &attack,     &hold,         &decay,      &release,
                                             &tremoloFadeIn, &sustain,    &smoothing,    &holdLevel,  &tremolo,
                                             &attackShape,   &decayShape, &releaseShape, &tremoloRate};
        for (MParameterDoubleBase* w : all)
            w->EnableModulation(*manager);
        // The stage times and shapes drift a little by default; the others
        // keep the processor's own default.
        MParameterDoubleBase* const drifting[] = {&attack,  &hold,        &decay,      &release,
                                                  &sustain, &attackShape, &decayShape, &releaseShape};
        for (MParameterDoubleBase* w : drifting)
            if (MModulationProcessor* processor = w->GetModulationProcessor())
            {
                auto& drift = processor->GetData().analogDrift;
                // Limits 0.1 to the drift value's own range: a maximum of 1 leaves 0.1, a maximum
                // of 0.05 gives 0.05.
                double const amount = std::clamp(0.1, drift.value.GetMinimum(), drift.value.GetMaximum());
                drift.value.SetDefaultValue(amount);
                drift.value.SetValue(amount);
                drift.InitializeByEdited();
            }
    }
}

// Call order decides list order, so an insertion shifts everything after it. With both features on
// there are 21 entries, 14 wrappers and 7 placeholders; with slots but no tremolo, ten wrappers
// and one closing placeholder.
void MParameterExtADSR::AddParametersToPlugin(MAudioPluginBase& plugin)
{
    bool const tremoloFeatures = Has(TremoloFeatures);
    bool const slots = Has(ReservedSlots);
    auto const add = [&](MParameterDoubleBase& w)
    {
        w.AddParametersToPlugin(plugin, sectionName);
    };
    auto const placeholder = [&](int i)
    {
        plugin.AddParameter(reserved[i], sectionName);
    };
    for (Time* t : {&delay, &attack, &hold, &decay, &release})
        add(*t);
    if (tremoloFeatures)
    {
        add(tremoloFadeIn);
        if (slots)
            placeholder(0);
    }
    add(sustain);
    add(smoothing);
    if (tremoloFeatures)
    {
        add(holdLevel);
        add(tremolo);
        if (slots)
        {
            placeholder(1);
            placeholder(2);
        }
    }
    add(attackShape);
    add(decayShape);
    add(releaseShape);
    if (tremoloFeatures)
    {
        if (slots)
        {
            placeholder(3);
            placeholder(4);
        }
        add(tremoloRate);
        if (slots)
        {
            placeholder(5);
            placeholder(6);
        }
    }
    else if (slots)
        placeholder(0);
}

// The block is copied before the flag is raised, so a reader that acquires the flag finds the new
// values.
void MParameterExtADSR::OnInitializeByEdited(MOnNotifyParams&)
{
    if (model == nullptr)
        return;
    model->InitializeByEdited();
    model->changed.store(1, std::memory_order_release);
}

// The member templates are defined in this source file, so other units can link only against the
// wrapper types instantiated here. A new wrapper alias needs its own pair of lines.
template class MParameterExtADSR::MCPTBase<MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>>;
template class MParameterExtADSR::MCPT<MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>>;
template class MParameterExtADSR::MCPTBase<MParameterVolumeT<MValueVolume>>;
template class MParameterExtADSR::MCPT<MParameterVolumeT<MValueVolume>>;
template class MParameterExtADSR::MCPTBase<MParameterDoubleT<MValuePercents, double>>;
template class MParameterExtADSR::MCPT<MParameterDoubleT<MValuePercents, double>>;
template class MParameterExtADSR::MCPTBase<
    MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>>;
template class MParameterExtADSR::MCPT<MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>>;
