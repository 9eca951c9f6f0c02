#include "parameters/MParameter.h"

MParameter::~MParameter() = default;

double MParameter::GetParameterEdited()
{
    return 0.0;
}

MStringT<60> MParameter::GetParameterValueTextFrom01(double)
{
    return MStringT<60>();
}

double MParameter::ParseParameterValueText(MStringT<60> const& text)
{
    return text.GetDouble();
}
