#include "support/plugin/ScriptedPresetCommandUI.h"

#include "files/MPathFormat.h"
#include "runtime/MException.h"

namespace ScriptedPresetUI
{

namespace
{

std::string T(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

} // namespace

Answer ScriptedPresetCommandUI::Next()
{
    if (script.empty())
    {
        calls.push_back("<unscripted>");
        return Answer();
    }
    Answer answer = script.front();
    script.pop_front();
    return answer;
}

void ScriptedPresetCommandUI::Deliver(std::function<void()> answer)
{
    if (deferAnswers)
        pending.push_back(std::move(answer));
    else
        answer();
}

bool ScriptedPresetCommandUI::AnswerNext()
{
    if (pending.empty())
        return false;
    std::function<void()> const answer = std::move(pending.front());
    pending.pop_front();
    answer();
    return true;
}

void ScriptedPresetCommandUI::ChooseFile(FileRequest const& request, FileChosen done)
{
    std::string line = std::string("file ") + (request.save ? "save" : "load") + "|" + T(request.windowName) + "|" +
                       T(request.caption) + "|" + T(request.typeName) + "|" + T(request.typeExtension) + "|" +
                       T(request.root) + "|" + std::to_string(request.options);
    if (request.infoField)
        line += "|info field";
    calls.push_back(line);
    Answer const answer = Next();
    MStringT<60> const path = answer.ok ? MPathText::Decode(answer.path) : MStringT<60>();
    MStringT<60> const info = answer.ok && request.infoField ? MPathText::Decode(answer.info) : MStringT<60>();
    Deliver([done = std::move(done), ok = answer.ok, path, info] { done(ok, path, info); });
}

void ScriptedPresetCommandUI::ChooseFolder(MStringT<60> const& windowName, MStringT<60> const& caption,
                                           MStringT<60> const& root, FolderChosen done)
{
    calls.push_back("folder|" + T(windowName) + "|" + T(caption) + "|" + T(root));
    Answer const answer = Next();
    MStringT<60> const path = answer.ok ? MPathText::Decode(answer.path) : MStringT<60>();
    Deliver([done = std::move(done), ok = answer.ok, path] { done(ok, path); });
}

void ScriptedPresetCommandUI::AskYesNo(MStringT<60> const& text, bool yesIsDefault, Answered done)
{
    calls.push_back("yesno|" + T(text) + (yesIsDefault ? "|default yes" : "|default no"));
    Deliver([done = std::move(done), yes = Next().ok] { done(yes); });
}

void ScriptedPresetCommandUI::AskAddOrReplace(MStringT<60> const& text, MStringT<60> const& first,
                                              MStringT<60> const& second, MStringT<60> const& third, int defaultButton,
                                              Chosen done)
{
    calls.push_back("question|" + T(text) + "|" + T(first) + "|" + T(second) + "|" + T(third) + "|default " +
                    std::to_string(defaultButton));
    Deliver([done = std::move(done), choice = Next().choice] { done(choice); });
}

void ScriptedPresetCommandUI::ShowInfo(MStringT<60> const& text)
{
    calls.push_back("info|" + T(text));
}

void ScriptedPresetCommandUI::ShowError(MStringT<60> const& text)
{
    calls.push_back("error|" + T(text));
}

void ScriptedPresetCommandUI::SetBusy(bool busy)
{
    calls.push_back(busy ? "busy on" : "busy off");
}

bool ScriptedPresetCommandUI::SetClipboardText(MStringT<60> const& text)
{
    clipboard = T(text);
    calls.push_back("clipboard|" + clipboard);
    return true;
}

void ScriptedPresetCommandUI::ReloadTree()
{
    calls.push_back("reload");
    if (reloadFailures > 0)
    {
        --reloadFailures;
        throw MException("reload failed");
    }
}

} // namespace ScriptedPresetUI
