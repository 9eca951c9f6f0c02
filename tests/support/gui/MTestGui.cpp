#include "support/gui/MTestGui.h"

#include "MPluginServices.h"
#include "core/MWindows.h"
#include "runtime/MException.h"

#include <cstdio>
#include <stdexcept>
#include <string>

MTestGui::MTestGui() : system(*new MRecordingWindowSystem), style(*new MTestStyle), root(Start(module, system, style))
{
    loop.MakeCurrent();
    // Two at once share one registry, which keeps the first one's window
    // system: this one's would record nothing and never be freed. (Thrown,
    // not a test failure: the fuzz targets use this rig without GoogleTest.)
    if (MWindows::GetWindowSystem() != &system)
        throw std::logic_error("another GUI test rig is still alive: one at a time");
}

MTestGui::~MTestGui() = default;

MControl& MTestGui::Start(MWindowsModule& module, MRecordingWindowSystem& system, MTestStyle& style)
{
    // Starting the GUI gives the plug-in's unset message hooks the message
    // box, which waits for a user; tests set hooks that write to standard
    // error while it starts (a failure is shown from inside) and put them
    // back afterwards, so that no message blocks the run.
    MTestMessages const keep;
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

namespace MTestMessagesLog
{
void Write(char const* kind, MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += text[i] < 128 ? char(text[i]) : '?';
    std::fprintf(stderr, "%s: %s\n", kind, out.c_str());
}
void Message(MStringT<60> const& text)
{
    Write("message", text);
}
void Fatal(MStringT<60> const& text)
{
    Write("error", text);
}
} // namespace MTestMessagesLog

MTestMessages::MTestMessages() : previous(MPluginMessages::Installed.Install(this)) {}

MTestMessages::~MTestMessages()
{
    MPluginMessages::Installed.Install(previous);
}

bool MTestMessages::ShowMessageBox(MStringT<60> const& text)
{
    MTestMessagesLog::Message(text);
    return true;
}

bool MTestMessages::ShowFatalError(MStringT<60> const& text)
{
    MTestMessagesLog::Fatal(text);
    return true;
}
