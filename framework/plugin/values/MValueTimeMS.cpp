#include "values/MValueTimeMS.h"

#include "text/MLocale.h"
#include "values/MValueEditorPickers.h"

#include <cmath>

MValueTimeMS::MValueTimeMS(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
}

MStringT<60> MValueTimeMS::GetText_() const
{
    return Locale.TimeToStringMS(GetValue());
}

MStringT<60> MValueTimeMS::GetRatioText(double ratio) const
{
    return Locale.TimeToStringMS(RatioToValue(ratio));
}

// A typed "nan" reads as a number that is none; it leaves the time as it is
// instead of resetting it (or, as a ratio, jumping to the minimum).
bool MValueTimeMS::SetText_(MStringT<60> const& text)
{
    double const ms = text.GetDouble();
    if (std::isnan(ms))
        return false;
    return Assign(ms * 0.001);
}

double MValueTimeMS::ParseRatioText(MStringT<60> const& text) const
{
    double const ms = text.GetDouble();
    if (std::isnan(ms))
        return GetRatio();
    return ValueToRatio(ms * 0.001);
}

bool MValueTimeMS::SetTime(double time)
{
    Assign(time);
    return true;
}

void MValueTimeMS::CustomizeTextEditor(MEditTextDialog& dialog)
{
    if (MValueEditorPickers* const pickers = MValueEditorPickers::Installed.Get())
        pickers->AddTimePicker(dialog);
}

MValueTempo::MValueTempo(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
    SetFormat("{0} bpm");
}

bool MValueTempo::SetTime(double time)
{
    // 60 / max(t, 1) would cap every tapped tempo at 60 bpm; the tap passes
    // the interval between two beats, so the tempo is 60 / t.
    if (!(time > 1e-10))
        return false;
    Assign(60.0 / time);
    return true;
}
