#include "core/MModalRun.h"

#include "core/MControl.h"

MModalRun::MModalRun(MControl& opener, std::unique_ptr<MControl> window, Done done)
    : window(std::move(window)), done(std::move(done))
{
    ++openCount;
    opener.OnDestroy.Add(this, &MModalRun::OpenerDestroyed);
    this->window->OnClose.Add(this, &MModalRun::Closed);
}

MModalRun::~MModalRun()
{
    --openCount;
    // The window first: its close event must not reach this run again.
    window.reset();
}

bool MModalRun::IsModeless(MControl const& control)
{
    int depth = 0;
    for (MControl const* w = control.Window; w != nullptr && depth < 64; w = w->OwnerWindow, ++depth)
    {
        if (w->Has(MControl::WindowFlag::HostEmbedded))
            return true;
        if (w->OwnerWindow == w)
            break;
    }
    return false;
}

void MModalRun::OpenWindow(MControl& opener, std::unique_ptr<MControl> window, Done done)
{
    if (window == nullptr)
        return;
    if (!IsModeless(opener))
    {
        window->DoModal();
        Finish(*window, done);
        // The window before done: done may hold what the window borrows.
        window.reset();
        return;
    }
    MControl& shown = *window;
    // Owned by itself from here: deleted when the window has closed or the
    // opener is gone.
    new MModalRun(opener, std::move(window), std::move(done));
    shown.ShowModal();
}

void MModalRun::Closed(MOnNotifyParams& params)
{
    if (params.Control != window.get() || finishing)
        return;
    finishing = true;
    struct Ender
    {
        MModalRun* run;
        ~Ender() { delete run; }
    } const ender{this};
    Finish(*window, done);
}

void MModalRun::Finish(MControl& window, Done const& done)
{
    // What done does (a message, another window) meets the screen and the
    // registry as they were before the window opened.
    window.DestroySystemWindow();
    if (done)
        done(window);
}

void MModalRun::OpenerDestroyed(MOnNotifyParams&)
{
    // Inside done the run ends itself when done returns.
    if (finishing)
        return;
    delete this;
}
