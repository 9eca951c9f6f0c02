#include "modulation/MParameterExtOscillator.h"

#include "events/MRealTimeScope.h"
#include "parameters/MParameterDouble.h"
#include "values/MValueCurve.h"
#include "values/MValuePercents.h"

#include <cmath>
#include <type_traits>

namespace
{
template <class P>
constexpr bool IsContinuous = std::is_base_of_v<MParameterDoubleBase, P>;
} // namespace

template <class P, int A, int B>
void MParameterExtOscillator::MCPTBase<P, A, B>::MarkProcessingChange()
{
    if (model == nullptr)
        return;
    if (B == 1)
        model->SetChangedHarmonicGenerator();
    else
        model->SetChanged();
}

template <class P, int A, int B>
bool MParameterExtOscillator::MCPTBase<P, A, B>::SetParameterProcessing(double ratio)
{
    bool result = true;
    if constexpr (IsContinuous<P>)
        result = P::SetParameterProcessing(ratio);
    else
        // The list and the switch keep one value for editing and processing.
        result = MParameter::SetParameterProcessing(ratio);
    MarkProcessingChange();
    return result;
}

template <class P, int A, int B>
bool MParameterExtOscillator::MCPTBase<P, A, B>::SetParameterEdited(double ratio)
{
    if constexpr (IsContinuous<P>)
    {
        if (std::isnan(ratio))
            return false;
        auto const v = this->value.RatioToValue(ratio);
        bool const changed = v != this->GetEditedValue();
        if (changed)
            *this->value.GetVariable() = v;
        this->EnsureRange();
        this->QueueChange();
        if (B == 1 && model != nullptr)
        {
            // The audio thread leaves the regeneration to the main thread's
            // next initialisation of the oscillator.
            if (MRealTimeScope::IsActive())
                model->SetChangedHarmonicGenerator();
            else
                model->HarmonicGenerator(model->editedHarmonics);
        }
        return changed;
    }
    else if constexpr (A == 1)
    {
        int const count = this->value.GetItemCount();
        long long k = MValueCurve::RoundEven(count * ratio - 0.5);
        if (k > count - 1)
            k = count - 1;
        if (k < 0)
            k = 0;
        bool const changed = static_cast<int>(k) != this->value.GetIndex();
        if (changed)
        {
            *this->value.GetVariable() = static_cast<int>(k);
            this->value.EnsureRange();
            this->QueueChange();
        }
        if (model != nullptr)
            model->SetChanged();
        return changed;
    }
    else
    {
        // The switch: its own edit (OnChange and the processing step at
        // once); the processing path marks the oscillator.
        return P::SetParameterEdited(ratio);
    }
}

template <class P, int A, int B>
void MParameterExtOscillator::MCPTBase<P, A, B>::InitializeByEdited()
{
    if constexpr (IsContinuous<P>)
        P::InitializeByEdited();
    if (model != nullptr)
        model->InitializeByEdited();
}

template <class P, int B>
MParameterExtOscillator::MCPT<P, B>::~MCPT() = default;

template <class P, int B>
void MParameterExtOscillator::MCPT<P, B>::SetDX(MOscillator& model_, typename P::Number* edited,
                                                typename P::Number* processing, double minimum, double maximum,
                                                MStringT<4> const& name_, MStringT<4> const& id, int hostNumber)
{
    this->model = &model_;
    this->value.BindVariable(edited);
    this->SetProcessingValuePtr(processing);
    this->value.SetMinimum(static_cast<typename P::Number>(minimum));
    this->value.SetMaximum(static_cast<typename P::Number>(maximum));
    this->value.SetDefaultValue(*edited);
    this->value.OnRangeChanged();
    this->SetD(nullptr, name_, id, "");
    this->SetHostNumber(hostNumber);
}

template <int B>
MParameterExtOscillator::MCPBoolT<B>::~MCPBoolT() = default;

template <int B>
void MParameterExtOscillator::MCPBoolT<B>::SetBX(MOscillator& model_, char* state, MStringT<4> const& name_,
                                                 MStringT<4> const& id, int hostNumber)
{
    this->model = &model_;
    this->Bind(state);
    this->SetB(nullptr, name_, id, "", *state, MParameterButtonType::Switch, 0);
    this->SetHostNumber(hostNumber);
}

MParameterExtOscillator::MParameterOscillatorEnvelope::MParameterOscillatorEnvelope(MEnvelope& envelope,
                                                                                    MOscillator& oscillator_)
    : MParameterExtEnvelope(envelope), oscillator(&oscillator_)
{
}

MParameterExtOscillator::MParameterOscillatorEnvelope::~MParameterOscillatorEnvelope() = default;

void MParameterExtOscillator::MParameterOscillatorEnvelope::SetParameterProcessing(int index, double ratio)
{
    MParameterExtEnvelope::SetParameterProcessing(index, ratio);
    oscillator->SetChanged();
}

void MParameterExtOscillator::AddParametersToPlugin(MAudioPluginBase&) {}

template class MParameterExtOscillator::MCPTBase<MParameterDoubleT<MValuePercents, double>, 0, 0>;
template class MParameterExtOscillator::MCPT<MParameterDoubleT<MValuePercents, double>, 0>;
template class MParameterExtOscillator::MCPTBase<MParameterDoubleT<MValuePercents, double>, 0, 1>;
template class MParameterExtOscillator::MCPT<MParameterDoubleT<MValuePercents, double>, 1>;
template class MParameterExtOscillator::MCPTBase<MParameterDoubleT<MValuePercentsF, float>, 0, 0>;
template class MParameterExtOscillator::MCPT<MParameterDoubleT<MValuePercentsF, float>, 0>;
template class MParameterExtOscillator::MCPTBase<MParameterStringList, 1, 0>;
template class MParameterExtOscillator::MCPTBase<MParameterBool, 0, 0>;
template class MParameterExtOscillator::MCPBoolT<0>;
