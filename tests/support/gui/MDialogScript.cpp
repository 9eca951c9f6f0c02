#include "support/gui/MDialogScript.h"

#include "controls/MButton.h"
#include "events/MSystemEventParams.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestText.h"
#include "text/MEdit.h"

#include <utility>

namespace MDialogScriptParts
{
bool StartsWith(std::string const& text, char const* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

int Key(MControl& window, int key)
{
    MSystemEventParams event;
    event.type = MSystemEventParams::KeyDown;
    event.key = key;
    int const result = window.EventDispatcher(event);
    event.type = MSystemEventParams::KeyUp;
    window.EventDispatcher(event);
    return result;
}

std::vector<MButton*> ButtonsOf(MControl& window)
{
    std::vector<MButton*> buttons;
    for (int i = 0; i < window.SubControls.GetCount(); ++i)
        if (auto* const button = dynamic_cast<MButton*>(window.SubControls[i]))
            buttons.push_back(button);
    return buttons;
}
} // namespace MDialogScriptParts

MDialogScript::MDialogScript(MRecordingWindowSystem& system) : system(system), previous(system.modalStep)
{
    system.modalStep = [this](MControl& window)
    {
        OnModalStep(window);
    };
    previousCall = system.onCall;
    system.onCall = [this](std::string const& call)
    {
        if (MDialogScriptParts::StartsWith(call, "DoModal ended "))
        {
            if (!started.empty())
                started.pop_back();
        }
        else if (MDialogScriptParts::StartsWith(call, "DoModal "))
            started.push_back(nullptr);
        if (previousCall)
            previousCall(call);
    };
}

MDialogScript::~MDialogScript()
{
    system.modalStep = std::move(previous);
    system.onCall = std::move(previousCall);
}

MDialogScript& MDialogScript::Click(std::string const& buttonText)
{
    steps.push_back({Step::Click, buttonText, nullptr});
    return *this;
}

MDialogScript& MDialogScript::Return()
{
    steps.push_back({Step::Return, std::string(), nullptr});
    return *this;
}

MDialogScript& MDialogScript::Escape()
{
    steps.push_back({Step::Escape, std::string(), nullptr});
    return *this;
}

MDialogScript& MDialogScript::CloseBox()
{
    steps.push_back({Step::CloseBox, std::string(), nullptr});
    return *this;
}

MDialogScript& MDialogScript::Type(std::string const& text)
{
    steps.push_back({Step::Type, text, nullptr});
    return *this;
}

MDialogScript& MDialogScript::Call(std::function<void(MControl&)> action)
{
    steps.push_back({Step::Call, std::string(), std::move(action)});
    return *this;
}

MDialogScript::Seen MDialogScript::Look(MControl& window)
{
    using MTestText::Str;
    Seen seen;
    seen.name = Str(window.ID);
    seen.caption = Str(window.Caption);
    if (auto* const info = dynamic_cast<MControlContent*>(Find(window, "Info")))
        seen.message = Str(info->Content.GetText());
    std::vector<MButton*> const buttons = MDialogScriptParts::ButtonsOf(window);
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        seen.buttons.push_back(Str(buttons[i]->Content.GetText()));
        if (window.DefaultButtons.GetCount() > 0 && window.DefaultButtons[0] == buttons[i])
            seen.defaultButton = int(i);
    }
    if (window.FocusControl != nullptr)
        seen.focus = Str(window.FocusControl->ID);
    return seen;
}

MControl* MDialogScript::FindButton(MControl& window, std::string const& text)
{
    for (MButton* const button : MDialogScriptParts::ButtonsOf(window))
        if (MTestText::Str(button->Content.GetText()) == text)
            return button;
    return nullptr;
}

MControl* MDialogScript::Find(MControl& window, std::string const& name)
{
    if (MTestText::Str(window.ID) == name)
        return &window;
    for (int i = 0; i < window.SubControls.GetCount(); ++i)
        if (MControl* const found = Find(*window.SubControls[i], name))
            return found;
    return nullptr;
}

void MDialogScript::OnModalStep(MControl& window)
{
    if (!started.empty() && started.back() == nullptr)
    {
        started.back() = &window;
        seen.push_back(Look(window));
    }
    ++rounds;
    while (!steps.empty() && steps.front().kind == Step::Call)
    {
        Step const step = std::move(steps.front());
        steps.pop_front();
        step.action(window);
    }
    if (steps.empty())
    {
        Perform(window, {Step::CloseBox, std::string(), nullptr});
        return;
    }
    Step const step = std::move(steps.front());
    steps.pop_front();
    Perform(window, step);
}

void MDialogScript::Perform(MControl& window, Step const& step)
{
    switch (step.kind)
    {
    case Step::Click:
        if (auto* const button = static_cast<MButton*>(FindButton(window, step.text)))
            button->Click({0, 0});
        break;
    case Step::Return:
        MDialogScriptParts::Key(window, MSystemEventParams::KeyReturn);
        break;
    case Step::Escape:
        MDialogScriptParts::Key(window, MSystemEventParams::KeyEscape);
        break;
    case Step::CloseBox:
        if (window.CanClose())
            window.Close();
        break;
    case Step::Type:
    {
        MControl* field = window.FocusControl;
        if (field == nullptr || MTestText::Str(field->ID) != "Editor")
            field = Find(window, "Editor");
        if (field == nullptr)
            break;
        field->SetFocus();
        for (char const c : step.text)
        {
            if (c == '\n')
            {
                MDialogScriptParts::Key(window, MSystemEventParams::KeyReturn);
                continue;
            }
            MSystemEventParams event;
            event.type = MSystemEventParams::Character;
            event.character = static_cast<unsigned char>(c);
            window.EventDispatcher(event);
        }
        break;
    }
    case Step::Call:
        step.action(window);
        break;
    }
}
