#pragma once

#include <memory>
#include <vector>

#include "linux/MRunLoop.h"
#include "pluginterfaces/gui/iplugview.h"

// An MRunLoop on a VST 3 host's Linux::IRunLoop: each descriptor gets a
// handler object of its own and each timer one, so that either can be
// unregistered on its own, also from inside its own callback (the host may
// still be iterating its list: a removed handler is marked dead and answers
// nothing more). The loop holds one reference on the host's loop. Main
// thread only.
class MVST3RunLoop : public MRunLoop
{
public:
    explicit MVST3RunLoop(Steinberg::Linux::IRunLoop& host);
    // Unregisters every handler still registered.
    ~MVST3RunLoop() override;

    // The period goes to the host as given (below 1: 1); 0 when the host
    // refuses the timer.
    int AddTimer(int milliseconds, Callback callback) override;
    void RemoveTimer(int id) override;
    void AddFd(int fd, Callback callback) override;
    void RemoveFd(int fd) override;

    Steinberg::Linux::IRunLoop& GetHostLoop() const { return host; }
    // Handlers registered with the host (timers and descriptors).
    int GetHandlerCount() const { return static_cast<int>(entries.size()); }

    class MHandler;

private:
    struct Entry
    {
        int id = 0; // timers: the id given out; descriptors: -1
        int fd = -1;
        MHandler* handler = nullptr; // one reference held
    };
    void Unregister(Entry const& entry);

    Steinberg::Linux::IRunLoop& host;
    std::vector<Entry> entries;
    int lastId = 0;
};

// The attached editor views of every adapter in the process, each with the
// host loop it was attached with. One loop is current process-wide (one X
// connection, one GUI timer): the first view attached with a loop makes
// that loop current and the window system's descriptors watched on it;
// when the view whose loop is current goes, another attached view's loop
// takes over, and when none is left the loop that was current before comes
// back. Main thread.
namespace MVST3EditorRunLoop
{
// view identifies the caller; loop may be null (the view then has none).
void Attach(void const* view, Steinberg::Linux::IRunLoop* loop);
// Unknown views are ignored.
void Detach(void const* view);
// The loop made current for the attached views, or null.
MVST3RunLoop* GetCurrent();
int GetAttachedCount();
} // namespace MVST3EditorRunLoop
