#pragma once

#include <string>
#include <vector>

#include "MPluginServices.h"
#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "support/gui/MFakeRunLoop.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MTestStyle.h"

// The GUI of one module for tests, without a display: a data home of its
// own (MTestDataHome), a fake run loop made current, a GUI module (and so the window registry) whose GUI is started
// with a recording window system and a test style as its default style,
// and the module's root control. The registry owns the window system and
// holds the style's reference; both go with the module. Tick advances the
// fake clock by one GUI timer period, so the registry's tick runs once.
class MTestGui
{
public:
    MTestGui();
    ~MTestGui();
    MTestGui(MTestGui const&) = delete;
    MTestGui& operator=(MTestGui const&) = delete;

    // What creating a window's system window gives it, without one:
    // HasSystemWindow, its place in the registry's window list, a renderer
    // (full-repaint mode) and the Active flag.
    void GiveSystemWindow(MControl& window);
    // One tick of the GUI timer.
    void Tick();

    MTestDataHome dataHome;
    MFakeRunLoop loop;
    MWindowsModule module;
    MRecordingWindowSystem& system;
    MTestStyle& style;
    MControl& root;

private:
    static MControl& Start(MWindowsModule& module, MRecordingWindowSystem& system, MTestStyle& style);
};

// While it lives, the plug-in's messages and fatal errors write their text
// to standard error (a message box would wait for a user who never comes);
// then the messages installed when it was made are put back.
class MTestMessages final : public MPluginMessages
{
public:
    MTestMessages();
    ~MTestMessages();
    MTestMessages(MTestMessages const&) = delete;
    MTestMessages& operator=(MTestMessages const&) = delete;

    bool ShowMessageBox(MStringT<60> const& text) override;
    bool ShowFatalError(MStringT<60> const& text) override;

private:
    MPluginMessages* previous;
};

// Collects the texts handed to MFATALEXCEPTION while it lives (the
// observer before it is put back afterwards).
class MFatalExceptionLog
{
public:
    MFatalExceptionLog();
    ~MFatalExceptionLog();
    MFatalExceptionLog(MFatalExceptionLog const&) = delete;
    MFatalExceptionLog& operator=(MFatalExceptionLog const&) = delete;

    std::vector<std::string> const& Texts() const;
};
