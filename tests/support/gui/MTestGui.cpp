#include "support/gui/MTestGui.h"

#include "MPluginHooks.h"
#include "core/MWindows.h"
#include "runtime/MException.h"

MTestGui::MTestGui() : system(*new MRecordingWindowSystem), style(*new MTestStyle), root(Start(module, system, style))
{
    loop.MakeCurrent();
}

MTestGui::~MTestGui() = default;

MControl& MTestGui::Start(MWindowsModule& module, MRecordingWindowSystem& system, MTestStyle& style)
{
    // Starting the GUI gives the plug-in's unset message hooks the message
    // box, which waits for a user; tests keep them as they were, so that a
    // message goes to standard error instead of blocking the run.
    MTestMessageHooks const keep;
    module.InitMWindows(nullptr, &style, &system);
    return *module.RootControl;
}

void MTestGui::GiveSystemWindow(MControl& window)
{
    window.Set(MControl::ControlFlag::HasSystemWindow, true);
    window.Set(MControl::ControlFlag::Active, true);
    MWindows::Instance->Windows.Add(&window);
    window.CreateRenderer();
}

void MTestGui::Tick()
{
    loop.Advance(MWindows::GetTimerPeriod());
}

namespace MFatalExceptionLogState
{
std::vector<std::string> Texts;
MFatalExceptionObserver Previous = nullptr;

void Record(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    Texts.push_back(out);
}
} // namespace MFatalExceptionLogState

MFatalExceptionLog::MFatalExceptionLog()
{
    MFatalExceptionLogState::Texts.clear();
    MFatalExceptionLogState::Previous = MSetFatalExceptionObserver(&MFatalExceptionLogState::Record);
}

MFatalExceptionLog::~MFatalExceptionLog()
{
    MSetFatalExceptionObserver(MFatalExceptionLogState::Previous);
}

std::vector<std::string> const& MFatalExceptionLog::Texts() const
{
    return MFatalExceptionLogState::Texts;
}

MTestMessageHooks::MTestMessageHooks() : message(MPluginHooks::ShowMessageBox), fatal(MPluginHooks::ShowFatalError) {}

MTestMessageHooks::~MTestMessageHooks()
{
    MPluginHooks::ShowMessageBox = message;
    MPluginHooks::ShowFatalError = fatal;
}
