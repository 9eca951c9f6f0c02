#include "core/MCaptionButton.h"

MCaptionButton::MCaptionButton(MTypeStorage<char, char> switched, MColor color) : Color(color)
{
    if (switched.IsBound())
        SwitchedChar = switched.GetVariable();
    else
        OwnSwitched = switched.GetValue();
}

MCaptionButton::~MCaptionButton() = default;

void MCaptionButton::InitializeControl() {}

void MCaptionButton::SetSwitched(bool on)
{
    SwitchedSet = 1;
    char const value = on ? 1 : 0;
    if (*SwitchedChar != value)
        *SwitchedChar = value;
}
