/*
 * Keeps a caption button's switched state in a char reached through a pointer, either its own or
 * an outside one. Reading, switching, saving and loading go through that pointer, so an outside
 * variable and the button cannot disagree. An outside char has to outlive the button.
 */
#include "core/MCaptionButton.h"

#include "core/MControl.h"
#include "xml/MXmlItem.h"

MCaptionButton::MCaptionButton(MStringT<60> const& name, char keepState, MTypeStorage<char, char> switched,
                               MColor color)
    : Name(name), KeepState(keepState != 0), Color(color)
{
    if (switched.IsBound())
        SwitchedChar = switched.GetVariable();
    else
        OwnSwitched = switched.GetValue();
}

MCaptionButton::MCaptionButton(MStringT<60> const& name, MContent const& content, char isSwitch,
                               MTypeStorage<char, char> state)
    : MCaptionButton(name, isSwitch, state)
{
    Content = content;
    if (isSwitch != 0)
        Flags |= 0x0020;
}

MCaptionButton::~MCaptionButton() = default;

bool MCaptionButton::IsEnabled() const
{
    // The default flags 0x1d3 contain both bits, so such a button follows its owner's contents;
    // without an owner the enabled bit alone decides.
    if ((Flags & 0x0002) == 0)
        return false;
    return (Flags & 0x0010) == 0 || Owner == nullptr || Owner->AreContentsEnabled();
}

void MCaptionButton::InitializeControl() {}

void MCaptionButton::SetSwitched(bool on)
{
    SwitchedSet = 1;
    char const value = on ? 1 : 0;
    if (*SwitchedChar != value)
        *SwitchedChar = value;
}

char MCaptionButton::SaveState(MXmlItem& item)
{
    if (!KeepState)
        return 0;
    item.SetAttribute(MStringAndHashT<24>(Name), MVariant(static_cast<signed char>(IsSwitched() ? 1 : 0)));
    return 1;
}

void MCaptionButton::LoadState(MXmlItem& item)
{
    if (!KeepState)
        return;
    MStringAndHashT<24> const key(Name);
    // A missing attribute writes the current state back, which changes nothing but the mark that
    // it was set.
    SetSwitched(item.HasAttribute(key) ? item.GetAttribute().GetInt8() != 0 : IsSwitched());
}
