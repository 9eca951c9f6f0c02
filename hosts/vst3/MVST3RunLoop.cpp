/*
 * Runs the program's timers and descriptor callbacks on a VST 3 host's run loop while editor views
 * are attached. MVST3RunLoop wraps one host loop and registers a reference-counted MHandler per
 * timer or descriptor. MVST3EditorRunLoop keeps the list of attached views, each with its loop,
 * and makes one of those loops current. When the last view detaches, the loop that was current
 * before comes back. The view list and the current wrapper are process-wide and have no lock.
 */
#include "vst3/MVST3RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/MWindows.h"
#include "windowsystem/MWindowSystemX11.h"

using namespace Steinberg;

// One registration with the host: a descriptor or a timer. Reference
// counted for the host; the call into the callback holds a reference of its
// own, so the loop may drop the handler from inside it.
class MVST3RunLoop::MHandler : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    // The callback sits behind a shared pointer so that Run can keep it alive while Kill clears
    // the member.
    explicit MHandler(MRunLoop::Callback theCallback)
        : callback(std::make_shared<MRunLoop::Callback>(std::move(theCallback)))
    {
    }
    virtual ~MHandler() = default;

    tresult PLUGIN_API queryInterface(TUID const iid, void** obj) override
    {
        // Both bases carry their own FUnknown, so that identifier is always answered with the
        // event handler side to give the object one identity. The timer side has a different
        // address.
        if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<Linux::IEventHandler*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid))
        {
            addRef();
            *obj = static_cast<Linux::ITimerHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override
    {
        uint32 const left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { Run(); }
    void PLUGIN_API onTimer() override { Run(); }

    // Needed because the host may still hold a reference after unregistering: a late call then
    // finds no callback and does nothing.
    void Kill() { callback.reset(); }

private:
    void Run()
    {
        addRef();
        // A copy: the callback may remove this handler and so clear it.
        std::shared_ptr<MRunLoop::Callback> const call = callback;
        if (call != nullptr && *call)
            (*call)();
        release();
    }

    std::shared_ptr<MRunLoop::Callback> callback;
    std::atomic<uint32> references{1};
};

MVST3RunLoop::MVST3RunLoop(Linux::IRunLoop& theHost) : host(theHost)
{
    host.addRef();
}

MVST3RunLoop::~MVST3RunLoop()
{
    // The member list is emptied before the host is called, so a removal arriving meanwhile finds
    // no entry to unregister a second time.
    std::vector<Entry> const left = std::move(entries);
    entries.clear();
    for (Entry const& entry : left)
        Unregister(entry);
    // Comes last, as the unregistering above still calls the host.
    host.release();
}

void MVST3RunLoop::Unregister(Entry const& entry)
{
    entry.handler->Kill();
    // A positive id marks a timer; descriptor entries carry -1.
    if (entry.id > 0)
        host.unregisterTimer(entry.handler);
    else
        host.unregisterEventHandler(entry.handler);
    entry.handler->release();
}

int MVST3RunLoop::AddTimer(int milliseconds, Callback callback)
{
    auto* const handler = new MHandler(std::move(callback));
    // An interval of 0 or below becomes 1 ms; the host's interval type is unsigned, so a negative
    // number would turn into a huge one.
    if (host.registerTimer(handler, static_cast<Linux::TimerInterval>(std::max(1, milliseconds))) != kResultOk)
    {
        handler->release();
        // RemoveTimer ignores 0, so a caller may pass this result back without harm.
        return 0;
    }
    entries.push_back(Entry{++lastId, -1, handler});
    return lastId;
}

void MVST3RunLoop::RemoveTimer(int id)
{
    // The test for id > 0 keeps RemoveTimer(-1) from matching a descriptor entry, whose id is -1.
    auto const found =
        std::find_if(entries.begin(), entries.end(), [id](Entry const& e) { return id > 0 && e.id == id; });
    if (found == entries.end())
        return;
    // Copied out because the erase invalidates the iterator.
    Entry const entry = *found;
    entries.erase(found);
    Unregister(entry);
}

void MVST3RunLoop::AddFd(int fd, Callback callback)
{
    // Keeps one handler per descriptor. The former one is gone even if the registration below
    // fails.
    RemoveFd(fd);
    auto* const handler = new MHandler(std::move(callback));
    if (host.registerEventHandler(handler, fd) != kResultOk)
    {
        handler->release();
        return;
    }
    entries.push_back(Entry{-1, fd, handler});
}

void MVST3RunLoop::RemoveFd(int fd)
{
    auto const found =
        std::find_if(entries.begin(), entries.end(), [fd](Entry const& e) { return e.id < 0 && e.fd == fd; });
    if (found == entries.end())
        return;
    Entry const entry = *found;
    entries.erase(found);
    Unregister(entry);
}

namespace MVST3EditorRunLoopState
{
struct AttachedView
{
    void const* view;
    Linux::IRunLoop* loop; // one reference held
};
std::vector<AttachedView> Views;
std::unique_ptr<MVST3RunLoop> Current;
// The loop that was current before the first view came.
MRunLoop* Before = nullptr;

void Watch(MRunLoop* loop)
{
    if (auto* const x11 = dynamic_cast<MWindowSystemX11*>(MWindows::GetWindowSystem()))
        x11->AttachToRunLoop(loop);
}

// Makes loop current in place of the present one (null: back to Before).
void MakeCurrent(Linux::IRunLoop* loop)
{
    // The old wrapper lives until this function returns. Before is recorded only when there was
    // none, so a switch from one host loop to another keeps the original loop to return to.
    std::unique_ptr<MVST3RunLoop> old = std::move(Current);
    if (old == nullptr)
        Before = MRunLoop::GetCurrent();
    MRunLoop* const next = loop != nullptr ? (Current = std::make_unique<MVST3RunLoop>(*loop)).get() : Before;
    // Timers and descriptors move before the old loop goes.
    MRunLoop::SetCurrent(next);
    Watch(next);
    if (loop == nullptr)
        Before = nullptr;
}
} // namespace MVST3EditorRunLoopState

void MVST3EditorRunLoop::Attach(void const* view, Linux::IRunLoop* loop)
{
    using namespace MVST3EditorRunLoopState;
    // A view is listed at most once: attaching again replaces its entry, and a null loop just
    // detaches it.
    Detach(view);
    if (loop == nullptr)
        return;
    loop->addRef();
    Views.push_back(AttachedView{view, loop});
    // A later view with another loop is only listed; the current loop stays.
    if (Current == nullptr)
        MakeCurrent(loop);
}

void MVST3EditorRunLoop::Detach(void const* view)
{
    using namespace MVST3EditorRunLoopState;
    auto const found =
        std::find_if(Views.begin(), Views.end(), [view](AttachedView const& v) { return v.view == view; });
    if (found == Views.end())
        return;
    Linux::IRunLoop* const loop = found->loop;
    Views.erase(found);
    // With views A and B on loop 1 and C on loop 2, detaching A changes nothing, and detaching B
    // then moves everything to loop 2. Detaching C as well leaves the list empty, which passes
    // null and restores Before.
    if (Current != nullptr && &Current->GetHostLoop() == loop &&
        std::none_of(Views.begin(), Views.end(), [loop](AttachedView const& v) { return v.loop == loop; }))
        MakeCurrent(Views.empty() ? nullptr : Views.front().loop);
    loop->release();
}

MVST3RunLoop* MVST3EditorRunLoop::GetCurrent()
{
    return MVST3EditorRunLoopState::Current.get();
}

int MVST3EditorRunLoop::GetAttachedCount()
{
    return static_cast<int>(MVST3EditorRunLoopState::Views.size());
}
