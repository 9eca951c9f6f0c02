// The X11 window system's run loop: the descriptors it watches, the wake-up
// of pending repaints, the pump, and the modal and main loops.
#include "windowsystem/MWindowSystemX11.h"

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

#include "core/MControl.h"
#include "core/MWindows.h"
#include "linux/MPollRunLoop.h"
#include "linux/MX11Selection.h"
#include "windowsystem/MWindowSystemX11Detail.h"

void MWindowSystemX11::AttachToRunLoop(MRunLoop* target)
{
    if (loop != nullptr && connection != nullptr)
    {
        loop->RemoveFd(connection->GetFd());
        if (wakeFd >= 0)
            loop->RemoveFd(wakeFd);
    }
    loop = target;
    if (loop != nullptr && connection != nullptr)
    {
        loop->AddFd(connection->GetFd(), [this] { Pump(); });
        if (wakeFd >= 0)
            loop->AddFd(wakeFd, [this] { Pump(); });
    }
}

std::vector<int> MWindowSystemX11::GetFds() const
{
    std::vector<int> fds;
    if (connection != nullptr)
        fds.push_back(connection->GetFd());
    if (wakeFd >= 0)
        fds.push_back(wakeFd);
    return fds;
}

void MWindowSystemX11::Wake()
{
    if (wakeFd < 0 || wakePending)
        return;
    std::uint64_t const one = 1;
    if (::write(wakeFd, &one, sizeof one) == ssize_t(sizeof one))
        wakePending = true;
}

int MWindowSystemX11::Pump()
{
    if (connection == nullptr)
        return 0;
    if (wakeFd >= 0)
    {
        std::uint64_t count = 0;
        if (::read(wakeFd, &count, sizeof count) < 0)
            count = 0;
        wakePending = false;
    }
    int read = 0;
    while (xcb_generic_event_t* event = connection->PollEvent())
    {
        Dispatch(*event);
        std::free(event);
        ++read;
    }
    // A host that drives the GUI from its idle calls has no loop for the
    // GUI timer: its tick runs here when due, before the painting.
    MWindows::PumpIfDue();
    PaintPending();
    connection->Flush();
    return read;
}

int MWindowSystemX11::FlushMessages(MControl&)
{
    if (MWindows::FlushMessagesEnabled <= 0 || connection == nullptr)
        return 0;
    int dispatched = 0;
    while (dispatched < 100)
    {
        xcb_generic_event_t* const event = connection->PollEvent();
        if (event == nullptr)
            break;
        Dispatch(*event);
        std::free(event);
        ++dispatched;
    }
    return dispatched;
}

void MWindowSystemX11::DoModal(MControl& window)
{
    if (connection == nullptr)
        return;
    // The nested loop watches the X connection and the wake-up descriptor
    // and runs the GUI tick at the clamped period (an FPS of 0 read from a
    // hand-edited settings file must not divide by zero).
    MPollRunLoop nested;
    for (int fd : GetFds())
        nested.AddFd(fd, [this] { Pump(); });
    MWindows* const windows = registry;
    nested.AddTimer(MWindows::GetTimerPeriod(),
                    [windows]
                    {
                        if (windows != nullptr)
                            windows->OnTimer();
                    });
    Pump();
    std::vector<MControl*> const shown = ShownWindowsOfModalRun(window);
    while (window.ModalResult == MModalValue::None && ModalRunCanGoOn(shown))
        nested.RunOnce(-1);
    // A run nothing can end any more ends as cancelled.
    if (window.ModalResult == MModalValue::None)
        window.ModalResult = MModalValue::Cancel;
}

std::vector<MControl*> MWindowSystemX11::ShownWindowsOfModalRun(MControl& window)
{
    std::vector<MControl*> shown;
    for (MControl* w = &window; w != nullptr && shown.size() < 64; w = w->OwnerWindow)
    {
        if (w->Has(X11Detail::CF::HasSystemWindow) && GetDescriptor(*w) != nullptr)
            shown.push_back(w);
        if (w->OwnerWindow == w)
            break;
    }
    return shown;
}

bool MWindowSystemX11::ModalRunCanGoOn(std::vector<MControl*> const& shown) const
{
    if (connection == nullptr || connection->HasError())
        return false;
    // The window and those it is modal above, as far as they were on the
    // server when the run began, are still there: a host that closed the
    // editor or destroyed its window took them, and with them every way
    // of ending the run.
    for (MControl* w : shown)
    {
        if (!w->Has(X11Detail::CF::HasSystemWindow))
            return false;
        MX11WindowDescriptor const* const d = GetDescriptor(*w);
        if (d == nullptr || (d->Frame == 0 && d->View == 0))
            return false;
    }
    return true;
}

void MWindowSystemX11::EndModal(MControl& window, MModalValue::Enum value)
{
    if (window.ModalResult != MModalValue::None)
        return;
    window.ModalResult = value;
    Wake();
}

void MWindowSystemX11::DoMWindows()
{
    if (connection == nullptr)
        return;
    MPollRunLoop main;
    MRunLoop* const previous = MRunLoop::GetCurrent();
    MRunLoop* const previousAttached = loop;
    MRunLoop::SetCurrent(&main);
    AttachToRunLoop(&main);
    bool quit = false;
    bool* const outer = mainLoopQuit;
    mainLoopQuit = &quit;
    while (!quit && !connection->HasError())
        main.RunOnce(-1);
    mainLoopQuit = outer;
    AttachToRunLoop(previousAttached);
    MRunLoop::SetCurrent(previous);
}

void MWindowSystemX11::EndMWindows()
{
    if (mainLoopQuit != nullptr)
        *mainLoopQuit = true;
    Wake();
}
