#include "plugin/MPluginWindow.h"

#include "core/MAudioPluginInterface.h"
#include "core/MControlType.h"
#include "core/MWindows.h"

MAudioPlugin::MPluginWindow::MPluginWindow(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin_)
    : MControl(parent, name), plugin(plugin_)
{
    // The type a control that becomes a window takes.
    ControlType = MControlType::Window;
    Set(ControlFlag::PluginWindow, true);
    if (plugin.hostInterface != nullptr && IsKeyboardTakingHost(plugin.hostInterface->hostApplicationName))
        MWindows::EnablePluginKeyboardInput = false;
    if (MWindows::Instance != nullptr)
        MWindows::Instance->OnNotify.Add(this, &MPluginWindow::OnTimer);
}

MAudioPlugin::MPluginWindow::~MPluginWindow()
{
    if (MWindows::Instance != nullptr)
        MWindows::Instance->OnNotify.Delete(this);
}

void MAudioPlugin::MPluginWindow::OnTimer(MOnNotifyParams&)
{
    // A host that never answers (one that refuses a size, or grants one the
    // window already has, so that nothing changes) does not hold the next
    // size back for ever.
    if (outstanding && ++waitedTicks * MWindows::GetTimerPeriod() >= AnswerWaitMs)
    {
        outstanding = false;
        if (hasWaiting)
        {
            hasWaiting = false;
            if (waiting != lastSize)
                Request(waiting);
        }
    }
    plugin.OnTimer();
}

void MAudioPlugin::MPluginWindow::Request(MVector2DT<int> size)
{
    lastSize = size;
    if (plugin.hostInterface == nullptr)
        return;
    outstanding = true;
    requested = size;
    waitedTicks = 0;
    // A host that answers inside the call has cleared it already.
    if (!plugin.hostInterface->ChangeEditorSize(size))
        outstanding = false;
}

void MAudioPlugin::MPluginWindow::AfterChangeSize(MVector2DT<int>, MVector2DT<int> newSize)
{
    if (hostResizeDepth > 0)
    {
        lastSize = newSize;
        return;
    }
    if (newSize == lastSize)
    {
        hasWaiting = false;
        return;
    }
    if (outstanding)
    {
        waiting = newSize;
        hasWaiting = true;
        return;
    }
    Request(newSize);
}

void MAudioPlugin::MPluginWindow::AfterChangeSystemParent()
{
    outstanding = false;
    hasWaiting = false;
    answeredRequest = {-1, -1};
    hostSize = {-1, -1};
}

MVector2DT<int> MAudioPlugin::MPluginWindow::GrantedSize(MVector2DT<int> size)
{
    return size == answeredRequest ? answeredWith : size;
}

void MAudioPlugin::MPluginWindow::AcceptHostResize(MVector2DT<int> size)
{
    // The size the host gave last, passed on again (its window's notify
    // after the view was told, a move), is no news: it answers nothing.
    bool const news = size != hostSize;
    hostSize = size;
    bool const answer = outstanding && news;
    if (answer)
        outstanding = false;
    ++hostResizeDepth;
    try
    {
        MControl::AcceptHostResize(size);
    }
    catch (...)
    {
        --hostResizeDepth;
        throw;
    }
    --hostResizeDepth;
    lastSize = Size;
    if (news)
    {
        answeredRequest = answer ? requested : MVector2DT<int>{-1, -1};
        answeredWith = Size;
    }
    if (news && !answer && Size != size && size.x > 0 && size.y > 0)
    {
        hasWaiting = false;
        Request(Size);
    }
    else if (hasWaiting && !outstanding)
    {
        hasWaiting = false;
        if (waiting != Size)
            Request(waiting);
    }
}

bool MAudioPlugin::MPluginWindow::IsKeyboardTakingHost(MStringT<60> const& hostName)
{
    // Compared over the name's own length, an empty name or any leading
    // part of it would count as well.
    MStringT<60> const host("Reason");
    return hostName.GetLength() >= host.GetLength() &&
           MStringT<60>::CompareStrings(hostName, 0, host, 0, host.GetLength()) == 0;
}
