#include "modulation/MParameterExtADSR.h"

#include "parameters/MParameterDouble.h"
#include "parameters/MParameterFrequency.h"
#include "parameters/MParameterGain.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

template <class P>
bool MParameterExtADSR::MCPTBase<P>::SetParameterProcessing(double ratio)
{
    bool const result = P::SetParameterProcessing(ratio);
    if (model != nullptr)
        model->changed = 1;
    return result;
}

template <class P>
void MParameterExtADSR::MCPTBase<P>::InitializeByEdited()
{
    P::InitializeByEdited();
    if (model != nullptr)
        model->InitializeByEdited();
}

template <class P>
MParameterExtADSR::MCPT<P>::~MCPT() = default;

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

void MParameterExtADSR::AddParametersToPlugin(MAudioPluginBase&) {}

template class MParameterExtADSR::MCPTBase<MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>>;
template class MParameterExtADSR::MCPT<MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>>;
template class MParameterExtADSR::MCPTBase<MParameterVolumeT<MValueVolume>>;
template class MParameterExtADSR::MCPT<MParameterVolumeT<MValueVolume>>;
template class MParameterExtADSR::MCPTBase<MParameterDoubleT<MValuePercents, double>>;
template class MParameterExtADSR::MCPT<MParameterDoubleT<MValuePercents, double>>;
template class MParameterExtADSR::MCPTBase<
    MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>>;
template class MParameterExtADSR::MCPT<MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>>;
