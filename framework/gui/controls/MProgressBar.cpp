#include "controls/MProgressBar.h"

#include "core/MControlType.h"

MProgressBar::MProgressBar(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    ControlType = MControlType::ProgressBar;
}

MProgressBar::~MProgressBar() = default;

double MProgressBar::GetRatio(double value) const
{
    if (Maximum == Minimum)
        return 1.0;
    return (value - Minimum) / (Maximum - Minimum);
}
