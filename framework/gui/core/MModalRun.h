#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "events/MEvent.h"

class MControl;

// A modal window (a menu, a question, a file window) run for the control
// that opened it, its result handed over when the window closes. Inside a
// plug-in host (the opener's window, or a window it is owned by, lies in a
// host's view) the run is modeless: ShowModal returns at once, the host's
// own loop keeps running, the GUI timer driven by the host's run loop or
// the plug-in's own timer serves the window, and done runs when it closes.
// Elsewhere (stand-alone) the window runs blocking in the window system's
// nested loop and done runs before Open returns.
//
// The run owns the window and deletes it after done. When the opener is
// destroyed while the window is open (the editor closed by the host), the
// window goes with it and done never runs, so no callback is left on
// freed memory. done reads the result from the window (ModalResult, a
// menu's Result); it may open another run, and it may hold what the
// window borrows (a file window's filter): the window goes before done.
// Main thread.
class MModalRun : public MEventTarget
{
public:
    using Done = std::function<void(MControl& window)>;

    ~MModalRun() override;
    MModalRun(MModalRun const&) = delete;
    MModalRun& operator=(MModalRun const&) = delete;

    // Takes window over (made for opener, not yet shown) and runs it.
    static void OpenWindow(MControl& opener, std::unique_ptr<MControl> window, Done done);
    // The same for a window of type W, handed to done as W.
    template <class W, class F>
    static void Open(MControl& opener, std::unique_ptr<W> window, F done)
    {
        OpenWindow(opener, std::unique_ptr<MControl>(std::move(window)),
                   [done = std::move(done)](MControl& w) mutable { done(static_cast<W&>(w)); });
    }
    // Whether windows opened for control run modeless (inside a host).
    static bool IsModeless(MControl const& control);
    // Modeless runs whose window has not closed yet.
    static int GetOpenCount() { return openCount; }

private:
    MModalRun(MControl& opener, std::unique_ptr<MControl> window, Done done);
    void Closed(MOnNotifyParams& params);
    void OpenerDestroyed(MOnNotifyParams& params);
    // Takes the closed window off the screen and calls done with it.
    static void Finish(MControl& window, Done const& done);

    std::unique_ptr<MControl> window;
    Done done;
    // Set while done runs: an opener destroyed meanwhile leaves the run to
    // end itself afterwards.
    bool finishing = false;
    static inline int openCount = 0;
};
