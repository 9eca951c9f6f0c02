#include "values/MValueStepDouble.h"

#include "data/MVariant.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <cmath>

MValueStepDouble::MValueStepDouble(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

void MValueStepDouble::SetStep(double value)
{
    step = value;
    inverseStep = 1.0 / value;
}

void MValueStepDouble::LoadDefinition(MXmlItem& element)
{
    static constexpr MStringKey Step("step");
    MValueNumber::LoadDefinition(element);
    if (element.HasAttribute(Step))
        SetStep(element.GetAttribute().GetDouble());
}

void MValueStepDouble::EnsureRange()
{
    // A step of 0 or below has an infinite or negative inverse, which would
    // make every value NaN or mirror it: such a step snaps nothing, and so
    // does a grid too fine for the number.
    double const value = *variable;
    double snapped = value;
    if (step > 0.0 && std::isfinite(inverseStep))
    {
        double const onGrid = std::floor(value * inverseStep + 0.5) * step;
        if (std::isfinite(onGrid))
            snapped = onGrid;
    }
    StoreNumber(snapped);
    MValueNumber::EnsureRange();
}
