/*
 * Converts a depth ratio to its text and back, reading the modulated parameter's edited position
 * afresh on each call, so the text follows that parameter.
 */
#include "values/MValueModulationProcessorDepth.h"

#include "modulation/MModulationProcessor.h"
#include "parameters/MParameter.h"
#include "text/MStringFormatter.h"
#include "values/MValueCurve.h"

#include <cmath>

MValueModulationProcessorDepth::MValueModulationProcessorDepth(Storage const& storage, double minimum, double maximum)
    : MValueDouble_TextViaRatio(storage, minimum, maximum)
{
    SetOriginPosition(0.5);
}

void MValueModulationProcessorDepth::SetReferences(MParameterWithGUI* modulated, MModulationProcessor* owner)
{
    parameter = modulated;
    processor = owner;
}

MStringT<60> MValueModulationProcessorDepth::GetRatioText(double ratio) const
{
    double const depth = 2 * ratio - 1;
    if (parameter == nullptr || processor == nullptr)
        return MStringFormatter("{0.2}%").arg(depth * 100).GetString();
    // With the parameter at 0.7 and ratio 0.75, depth is 0.5 and position 1.2; circular wraps it
    // to 0.2, otherwise Unit limits it to 1.
    double position = parameter->GetParameterEdited() + depth;
    if (processor->IsCircular())
        position -= std::floor(position);
    position = MValueCurve::Unit(position);
    return MStringFormatter("{0.2}% , max {1}")
        .arg(depth * 100)
        .arg(parameter->GetParameterValueTextFrom01(position))
        .GetString();
}

double MValueModulationProcessorDepth::ParseRatioText(MStringT<60> const& text) const
{
    // Inverts 2 * ratio - 1 in percent: "-100" gives 0, "100" gives 1.
    return text.GetDouble() * 0.005 + 0.5;
}
