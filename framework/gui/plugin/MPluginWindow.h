#pragma once

#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "text/MString.h"

// The root control of a plug-in's editor, the control the host's view
// shows: it runs the plug-in's OnTimer on every tick of the GUI timer while
// it exists, tells the host when the editor's size changes, and in the one
// host that takes the keyboard from plug-ins' editors (Reason) switches the
// plug-ins' keyboard input off. Made by the plug-in's
// CreatePluginWindowObject and owned by the plug-in (deleted through
// MPluginControlServices::DeleteControl). Main thread.
class MAudioPlugin::MPluginWindow : public MControl
{
public:
    MPluginWindow(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin);
    // Leaves the GUI timer first.
    ~MPluginWindow() override;

    // The GUI timer's handler: the plug-in's OnTimer.
    void OnTimer(MOnNotifyParams& params);
    // A new size (newSize) of the window's own (a drag on its corner, a
    // zoom) other than the one last reported goes to a bound host
    // (ChangeEditorSize); the new size is kept in every case. At most one
    // request is outstanding: a size that comes while the host has not
    // answered the last one waits, and only the newest waiting size is sent
    // when the answer comes (or when the host has not answered within
    // AnswerWaitMs, counted in GUI ticks). A size the host gave
    // (AcceptHostResize) is never asked back.
    void AfterChangeSize(MVector2DT<int> oldSize, MVector2DT<int> newSize) override;
    // The host's size is taken as it is: it answers the outstanding request
    // if there is one (unless it is the size the host gave last, passed on
    // again), and is not reported back. Only a new size of the host's own
    // below the window's limits, which the window cannot take, is followed
    // by one request of the size it keeps instead.
    void AcceptHostResize(MVector2DT<int> size) override;
    // A size the host has answered with another is the other: asked again,
    // a host whose window has that size already would not answer at all.
    MVector2DT<int> GrantedSize(MVector2DT<int> size) override;
    // A new host view (or none) answers nothing the last one was asked.
    void AfterChangeSystemParent() override;
    // Whether a request is waiting for the host's answer.
    bool IsRequestOutstanding() const { return outstanding; }

    // How long a request waits for the host's answer before the window
    // gives up waiting.
    static constexpr int AnswerWaitMs = 400;

    MAudioPlugin& GetPlugin() const { return plugin; }
    MVector2DT<int> GetLastSize() const { return lastSize; }

    // Whether a host of that application name is the one that takes the
    // keyboard: its first six characters are "Reason" (without regard to
    // case or diacritics); a shorter name never is.
    static bool IsKeyboardTakingHost(MStringT<60> const& hostName);

private:
    // Sends size to a bound host as the outstanding request.
    void Request(MVector2DT<int> size);

    MAudioPlugin& plugin;
    MVector2DT<int> lastSize{0, 0};
    // The request the host has not answered yet, the GUI ticks it has
    // waited, and the newest size that came meanwhile.
    bool outstanding = false;
    MVector2DT<int> requested{0, 0};
    int waitedTicks = 0;
    // The last request the host answered, and the size it answered with.
    MVector2DT<int> answeredRequest{-1, -1};
    MVector2DT<int> answeredWith{0, 0};
    bool hasWaiting = false;
    MVector2DT<int> waiting{0, 0};
    // The size the host gave last, as it gave it.
    MVector2DT<int> hostSize{-1, -1};
    // Above 0 while a size of the host's is being laid out.
    int hostResizeDepth = 0;
};
