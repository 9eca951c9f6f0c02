#include "controls/MKnob.h"

#include "core/MControlType.h"
#include "styles/MStyle.h"

MKnob::MKnob(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue)
    : MControlValue(parent, id, value, ownsValue)
{
    ControlType = MControlType::Knob;
    SetOption(Option::ValueText, true);
}

MKnob::~MKnob() = default;

void MKnob::Paint(MDrawer&) {}

void MKnob::GetMinimalClientAreaSize(int& width, int& height)
{
    width = height = 0;
    if (MStyle* const style = GetWindowStyle())
        style->GetKnobMinimalClientAreaSize(*this, width, height);
}
