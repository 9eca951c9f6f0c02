/*
 * Moves level and gain reduction meters with an instant rise and a gradual fall. Each update ages
 * the meter's edited value by the samples elapsed, keeps the stronger of that and the new reading,
 * and writes it back through SetMeter. The edited value is thus the only memory of the peak, and
 * it is already limited to the meter's range.
 */
#include "core/MAudioPluginBase.h"

#include <cmath>

#include "parameters/MParameterGain.h"
#include "values/MValueGain.h"

namespace
{

// Both values of a meter := value limited to the meter's range; the edited
// value's change queues the meter's one pending GUI refresh.
template <class P>
void SetMeter(P& meter, double value)
{
    double const minimum = meter.value.GetMinimum();
    double const maximum = meter.value.GetMaximum();
    if (!(value >= minimum)) // NaN too
        value = minimum;
    if (value > maximum)
        value = maximum;
    meter.SetParameterProcessing(meter.value.ValueToRatio(value));
    meter.SetParameterEdited(meter.value.ValueToRatio(value));
}

} // namespace

void MAudioPluginBase::UpdateMeterParameter(MParameterVolumeSqrT<MValueVolumeSqr>& meter, double value, int samples)
{
    double const held = meter.GetEditedValue() * std::pow(meterDecay, samples > 0 ? samples : 0);
    SetMeter(meter, value > held ? value : held);
}

void MAudioPluginBase::UpdateMeterParameter(MParameterGainT<MValueGainCO>& meter, double decibels, int samples)
{
    double const held = meter.GetEditedValue() - (samples > 0 ? samples : 0) * meterFall;
    SetMeter(meter, decibels > held ? decibels : held);
}

void MAudioPluginBase::UpdateMeterGRParameter(MParameterGainT<MValueGainCO>& meter, double gainFactor, int samples)
{
    // The decay acts on the reduction, not on the decibels. With 0.3 still held, a gainFactor of
    // 0.5 gives a reduction of 0.5 and shows about -6 dB.
    double const heldReduction = (1.0 - std::exp(meter.GetEditedValue() * 0.11512925464970228)) *
                                 std::pow(meterDecay, samples > 0 ? samples : 0);
    double reduction = 1.0 - gainFactor;
    if (heldReduction > reduction)
        reduction = heldReduction;
    double const gain = 1.0 - reduction;
    SetMeter(meter, 20.0 * std::log10(gain > 1e-10 ? gain : 1e-10));
}
