#include "controls/MButton.h"

#include "core/MControlType.h"
#include "events/MSystemEventParams.h"

MButton::MButton(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    ControlType = MControlType::Button;
}

MButton::~MButton() = default;

int MButton::PostEvent(MSystemEventParams const& event)
{
    if (event.key == MSystemEventParams::KeyReturn && event.type == MSystemEventParams::KeyDown)
    {
        PushKey();
        Set(ControlFlag::LeftPressed, true);
        Invalidate();
        return 1;
    }
    if (event.key == MSystemEventParams::KeyReturn && event.type == MSystemEventParams::KeyUp)
    {
        Set(ControlFlag::LeftPressed, false);
        Invalidate();
        UnpushKey();
        return 1;
    }
    return IsTopLevel() ? MControl::PostEvent(event) : 0;
}

void MButton::PushKey() {}

void MButton::UnpushKey()
{
    Click(WindowPosition);
}

void MButton::Click(MVector2DT<int> const& pos)
{
    if (ModalValue != MModalValue::None)
    {
        MOnClickParams params(nullptr, this, pos);
        OnClick.ExecuteImmediately(params);
        Window->EndModal(ModalValue);
        return;
    }
    OnClick.Execute(&MEventProcessor::Global, MOnClickParams(&MEventProcessor::Global, this, pos));
}

void MButton::SetContent(MContent const& content)
{
    Content = content;
    Invalidate();
}

void MButton::SetSwitched(char switched)
{
    char const value = switched != 0 ? 1 : 0;
    if (*SwitchedChar == value)
        return;
    *SwitchedChar = value;
    Invalidate();
}

void MButton::SetSwitchedContent(MContent const& content)
{
    SwitchedContent = content;
    HasSwitchedContent = true;
    Invalidate();
}

void MButton::DisableSwitchedContent()
{
    SwitchedContent = MContent();
    HasSwitchedContent = false;
}

void MButton::SetSecondaryContent(MContent const& content)
{
    SecondaryContent = content;
}

void MButton::SetAdaptiveContent(MContent const& content)
{
    AdaptiveContent = content;
}

namespace MButtonBinding
{
bool Bind(MTypeStorage<char, char>& storage, char& own, char*& inUse)
{
    char* const before = inUse;
    if (storage.IsBound())
        inUse = storage.GetVariable();
    else
    {
        own = storage.GetValue();
        inUse = &own;
    }
    return inUse != before;
}
} // namespace MButtonBinding

bool MButton::BindSwitched(MTypeStorage<char, char> storage)
{
    return MButtonBinding::Bind(storage, OwnSwitched, SwitchedChar);
}

bool MButton::BindSecondary(MTypeStorage<char, char> storage)
{
    return MButtonBinding::Bind(storage, OwnSecondary, SecondaryChar);
}
