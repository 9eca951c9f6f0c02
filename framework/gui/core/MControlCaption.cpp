// The control's caption text and type.
#include "core/MControl.h"

#include "core/MWindows.h"
#include "windowsystem/MWindowSystem.h"

namespace MControlCaption
{
// Unit by unit: a caption that differs only in case or accents is another
// caption.
bool SameText(MStringT<60> const& a, MStringT<60> const& b)
{
    if (a.GetLength() != b.GetLength())
        return false;
    for (int i = 0; i < a.GetLength(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace MControlCaption

void MControl::SetCaptionType(MCaptionType::Enum type)
{
    CaptionType = type;
    Initialize();
}

void MControl::SetCaption(MStringT<60> const& text, MCaptionType::Enum type)
{
    if (CaptionType == type && MControlCaption::SameText(Caption, text))
        return;
    Caption = text;
    CaptionType = type;
    if (IsTopLevel() && Has(ControlFlag::HasSystemWindow))
        if (MWindowSystem* system = MWindows::GetWindowSystem())
            system->SetCaption(*this);
    Initialize();
}
