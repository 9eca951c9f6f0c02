/*
 * Holds the type-free half of the continuous parameters and compiles the framework's instances of
 * the typed half. The voice state is made on demand, by enabling voiced values or modulation or by
 * setting a visualised value; a parameter without one is read through a shared default record.
 * Value storage works in both directions through the same call: the typed class hands over its
 * edited value, default and range, saving returns an empty optional, and loading returns the value
 * to take over. Modulation settings go to a child element that is kept only while it has content.
 */
#include "parameters/MParameterDoubleImpl.h"

#include "core/MAudioPluginBase.h"
#include "modulation/MModulationProcessor.h"
#include "xml/MXmlStore.h"

#include <cmath>

namespace
{
// Values this close to their default are not stored.
constexpr double StoreTolerance = 1e-10;

// With a default of 50, an edited value of 50.00000000001 differs by about 1e-11 and is left out,
// while 50.001 is written. A value left out loads as whatever the default is at that time, so
// changing a parameter's default also changes what existing archives give.
bool WorthStoring(double edited, double defaultValue)
{
    // A difference that is not a number counts as none.
    return std::fabs(edited - defaultValue) >= StoreTolerance;
}

// The loading limit: the maximum first, so that a NaN becomes the maximum.
double LimitLoaded(double v, double minimum, double maximum)
{
    // Written as a negated <= because every comparison with a NaN is false, so v > maximum would
    // let it through. In a range of 0..1, both 3 and NaN give 1, and -2 gives 0.
    if (!(v <= maximum))
        v = maximum;
    if (v < minimum)
        v = minimum;
    return v;
}
} // namespace

// Constructor and destructor are defined here, where MModulationProcessor is a complete type. The
// header only forward declares it, and the unique_ptr needs the full class to delete it.
MParameterVoiceState::MParameterVoiceState() = default;

MParameterVoiceState::~MParameterVoiceState() = default;

// One immutable record serves every parameter without a voice state, so GetVoiceState can return a
// reference without allocating.
MParameterVoiceState const MParameterDoubleBase::NoVoiceState;

MParameterDoubleBase::MParameterDoubleBase() = default;

MParameterDoubleBase::~MParameterDoubleBase() = default;

MModulationProcessor* MParameterDoubleBase::GetModulationProcessor()
{
    // Null in two cases: there is no voice state, or the state was made for voiced values alone.
    // The voice state keeps ownership, so a caller must not delete the result.
    return voiceState != nullptr ? voiceState->modulationProcessor.get() : nullptr;
}

void MParameterDoubleBase::EnableVoicedValues()
{
    // An existing state is kept, because replacing it would destroy the modulation processor it
    // owns and restart the voiced ramp.
    if (voiceState == nullptr)
        voiceState = std::make_unique<MParameterVoiceState>();
}

double MParameterDoubleBase::GetValueVisualised()
{
    // Without a voice state this gives NoVisualisedValue, the initial value in the shared record.
    return GetVoiceState().visualisedValue;
}

void MParameterDoubleBase::SetValueVisualised(double value)
{
    // The state must exist before the write, since voiceState may still be null.
    EnableVoicedValues();
    voiceState->visualisedValue = value;
}

bool MParameterDoubleBase::ProcessGainParameter(int, double& start, double& step, double)
{
    start = 0.0;
    step = 0.0;
    return false;
}

void MParameterDoubleBase::EnableModulation(MModulationManager& manager)
{
    EnableVoicedValues();
    // A second call keeps the first processor with its settings and ignores the manager passed in.
    if (voiceState->modulationProcessor)
        return;
    voiceState->modulationProcessor = std::make_unique<MModulationProcessor>(manager, *this, owner);
    SetFlag(FlagModulated, true);
}

void MParameterDoubleBase::AddParametersToPlugin(MAudioPluginBase& plugin, MStringT<60> const& section)
{
    plugin.AddParameter(*this, section);
    if (MModulationProcessor* const processor = GetModulationProcessor())
        processor->AddParametersToPlugin(plugin, section);
}

std::optional<double> MParameterDoubleBase::StoreValuePart(MXmlStore& store, char trimmed, double edited,
                                                           double defaultValue, double minimum, double maximum)
{
    if (store.IsSaving())
    {
        if (trimmed || WorthStoring(edited, defaultValue))
            store->SetAttribute(MStringAndHashT<24>(GetStorageIdentifier(1, trimmed)),
                                MVariant(TransformToStoreCore(edited)));
        // Empty tells the caller to leave its values alone, so saving never alters the parameter.
        return std::nullopt;
    }
    // The default is taken as it stands; only a stored number passes through
    // TransformFromStoreCore. The limit comes last and covers both, so a default of 0 in a range
    // of 20..20000 loads as 20.
    double v = defaultValue;
    if (MVariant const* const stored = FindStoredValue(store, trimmed))
        v = TransformFromStoreCore(stored->GetDouble());
    return LimitLoaded(v, minimum, maximum);
}

std::optional<double> MParameterDoubleBase::StoreNamedValuePart(MXmlStore& store, MStringT<60> const& attribute,
                                                                double edited, double defaultValue, double minimum,
                                                                double maximum)
{
    MStringAndHashT<24> const key(attribute);
    if (store.IsSaving())
    {
        if (WorthStoring(edited, defaultValue))
            store->SetAttribute(key, MVariant(TransformToStoreCore(edited)));
        return std::nullopt;
    }
    double v = defaultValue;
    // GetAttribute takes no key and reads what HasAttribute has just found, so no other lookup on
    // the element may come between the two.
    if (store->HasAttribute(key))
        v = TransformFromStoreCore(store->GetAttribute().GetDouble());
    return LimitLoaded(v, minimum, maximum);
}

void MParameterDoubleBase::StoreModulation(MXmlStore& store, char trimmed)
{
    MModulationProcessor* const processor = GetModulationProcessor();
    if (processor == nullptr)
        return;
    MStringT<60> childName("MOD");
    childName << GetStorageIdentifier(1, trimmed);
    MXmlItem* const child = store->GetSubItem(childName);
    // A store of its own on the child keeps the processor's entries apart from the parameter
    // attributes of the parent element.
    MXmlStore inner(store, *child);
    processor->Store(inner);
    // Tested after loading as well as after saving, so neither direction leaves an empty child in
    // the tree.
    if (child->GetAttributeCount() == 0 && child->GetSubItemCount() == 0)
        store->DeleteSubItem(*child);
}

// ---------------------------------------------------------------------------
// The instances of the framework's value kinds.

#include "values/MValueDouble2.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueMinOff.h"
#include "values/MValueModulationProcessorDepth.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValuePitch.h"
#include "values/MValuePrevIn.h"
#include "values/MValueRatio.h"
#include "values/MValueScaleLog.h"
#include "values/MValueScalePower.h"
#include "values/MValueTextByParameter.h"
#include "values/MValueTimeMS.h"
#include "text/MStringAndHash.h"

// Each pair must name the value kind's own number type, or the static_assert in the constructor
// stops the build; MValuePercentsF is the one float kind here. Code that includes only
// MParameterDouble.h links against these instances, so a kind used that way needs a line here.
template class MParameterDoubleT<MValueNumber<double, double, 0, 0>, double>;
template class MParameterDoubleT<MValuePercents, double>;
template class MParameterDoubleT<MValuePercentsCO, double>;
template class MParameterDoubleT<MValuePercentsWithSign, double>;
template class MParameterDoubleT<MValuePercentsF, float>;
template class MParameterDoubleT<MValueScaleSqrT<MValuePercents>, double>;
template class MParameterDoubleT<MValueScalePower11T<MValuePercents, 2>, double>;
template class MParameterDoubleT<MValueDryWet, double>;
template class MParameterDoubleT<MValuePrevIn, double>;
template class MParameterDoubleT<MValuePrevOut, double>;
template class MParameterDoubleT<MValueScaleSqrT<MValueRatioT<20>>, double>;
template class MParameterDoubleT<MValueWidening, double>;
template class MParameterDoubleT<MValueDegrees01, double>;
template class MParameterDoubleT<MValuePanorama, double>;
template class MParameterDoubleT<MValueGain, double>;
template class MParameterDoubleT<MValueGainCO, double>;
template class MParameterDoubleT<MValueMaxOffT<MValueScalePowerT<MValueGainCO, 4>>, double>;
template class MParameterDoubleT<MValueScalePowerT<MValueGainCO, 4>, double>;
template class MParameterDoubleT<MValueVolume, double>;
template class MParameterDoubleT<MValueVolumeSqr, double>;
template class MParameterDoubleT<MValueScalePowerT<MValueVolumeSqr, 2>, double>;
template class MParameterDoubleT<MValueDouble2, double>;
template class MParameterDoubleT<MValueScalePowerT<MValueDouble2, 4>, double>;
template class MParameterDoubleT<MValueScalePowerT<MValueDouble4, 4>, double>;
template class MParameterDoubleT<MValueTimeMS, double>;
template class MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 2>, double>;
template class MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;
template class MParameterDoubleT<MValueScalePower11T<MValueTimeMS, 4>, double>;
template class MParameterDoubleT<MValueMinOffT<MValueScalePowerT<MValueTimeMS, 2>>, double>;
template class MParameterDoubleT<MValueMinOffT<MValueScalePowerT<MValueTimeMS, 4>>, double>;
template class MParameterDoubleT<MValueMinAutoT<MValueScalePowerT<MValueTimeMS, 4>>, double>;
template class MParameterDoubleT<MValueScalePowerT<MValueMinOffT<MValueTempo>, 4>, double>;
template class MParameterDoubleT<MValuePitch, double>;
template class MParameterDoubleT<MValueFrequencyLog, double>;
template class MParameterDoubleT<MValueMinOffT<MValueFrequencyLog>, double>;
template class MParameterDoubleT<MValueMaxOffT<MValueFrequencyLog>, double>;
template class MParameterDoubleT<MValueScalePowerT<MValueFrequencyLinear, 4>, double>;
template class MParameterDoubleT<MValueScaleLogT<MValueFrequencyLinear>, double>;
template class MParameterDoubleT<MValueMinOffT<MValueScaleLogT<MValueFrequencyLinear>>, double>;
template class MParameterDoubleT<MValueMaxOffT<MValueScaleLogT<MValueFrequencyLinear>>, double>;
template class MParameterDoubleT<MValueMaxOffT<MValueScaleSqrT<MValueNumber<double, double, 0, 0>>>, double>;
template class MParameterDoubleT<MValueModulationProcessorDepth, double>;
template class MParameterDoubleT<MValueTextByParameter, double>;
template class MParameterDoubleT<MValueTextByValueT<MValueFrequencyLog>, double>;

// The per-voice readings the voice helpers use.
#define DRIFT_VOICED_READING(V)                                                                                        \
    template void MParameterDoubleT<V, double>::GetDVoicedModulated<float>(MVoiceInfo const&, int, int, int, float*)   \
        const;
// Instantiating a class explicitly does not instantiate its member templates, so the float reading
// is requested separately for each kind. Code that sees only the header and reads another kind, or
// into another output type, needs its own line or it will not link.
DRIFT_VOICED_READING(MValueWidening)
DRIFT_VOICED_READING(MValueGainCO)
DRIFT_VOICED_READING(MValueVolumeSqr)
DRIFT_VOICED_READING(MValuePanorama)
DRIFT_VOICED_READING(MValuePercents)
#undef DRIFT_VOICED_READING
