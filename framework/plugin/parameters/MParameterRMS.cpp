/*
 * Sets the text shown for the value's off position.
 */
#include "parameters/MParameterRMS.h"

MParameterRMS_2::MParameterRMS_2()
{
    value.SetOffText("Peak");
}

MParameterRMS_2::~MParameterRMS_2() = default;
