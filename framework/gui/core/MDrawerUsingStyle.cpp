/*
 * Answers a drawer's look questions by passing them to Style together with the current Control and
 * ControlState. Nothing is cached, so a changed state or style takes effect with the next
 * question. Style is dereferenced unchecked and has to be set first.
 */
#include "core/MDrawerUsingStyle.h"

#include "core/MControl.h"
#include "drawer/MDrawerToMBitmap.h"
#include "core/MStyle.h"

template <class Base>
MDrawerUsingStyle<Base>::~MDrawerUsingStyle() = default;

template <class Base>
MAlphaMask& MDrawerUsingStyle<Base>::GetIcon(MStdIcon::Enum icon)
{
    return Style->GetIcon(icon, Control, ControlState);
}

template <class Base>
MBitmap& MDrawerUsingStyle<Base>::GetBitmap(MStdBitmap::Enum bitmap)
{
    return Style->GetBitmap(bitmap, Control, ControlState);
}

template <class Base>
MFont& MDrawerUsingStyle<Base>::GetFont(MStdFont::Enum font)
{
    // ControlFont is a placeholder, replaced before the style is asked. The replacement happens
    // once: a control whose own Font is ControlFont passes that value on to the style.
    if (font == MStdFont::ControlFont)
        font = Control != nullptr ? Control->Font : MStdFont::Normal;
    return Style->GetFont(font, Control, ControlState);
}

template <class Base>
MColor MDrawerUsingStyle<Base>::GetColor(MStdColor::Enum color)
{
    return Style->GetColor(color, Control, ControlState);
}

template <class Base>
MColor MDrawerUsingStyle<Base>::AdjustColor(MColor color)
{
    return Style->AdjustColor(color, Control, ControlState);
}

template <class Base>
int MDrawerUsingStyle<Base>::GetMetrics(MStyleMetrics::Enum metric)
{
    return Style->GetMetrics(metric);
}

template <class Base>
int MDrawerUsingStyle<Base>::ConvertStandardX(int x)
{
    return Style->ConvertStandardX(x);
}

template <class Base>
int MDrawerUsingStyle<Base>::ConvertStandardY(int y)
{
    return Style->ConvertStandardY(y);
}

template <class Base>
MControlState::Set MDrawerUsingStyle<Base>::GetControlState() const
{
    return ControlState;
}

template <class Base>
void MDrawerUsingStyle<Base>::SetControlState(MControlState::Set state)
{
    ControlState = state;
}

// The member bodies are visible only in this file and the header declares both instances extern,
// so a further Base needs its own line here and there.
template class MDrawerUsingStyle<MDrawer>;
template class MDrawerUsingStyle<MDrawerToMBitmap>;
