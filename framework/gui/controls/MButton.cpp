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
