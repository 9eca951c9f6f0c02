#include "support/gui/MFakeRunLoop.h"

MFakeRunLoop::MFakeRunLoop() = default;

MFakeRunLoop::~MFakeRunLoop()
{
    if (MRunLoop::GetCurrent() == this)
        MRunLoop::SetCurrent(nullptr);
}

int MFakeRunLoop::AddTimer(int milliseconds, Callback callback)
{
    int const period = milliseconds < 1 ? 1 : milliseconds;
    timers.push_back(Timer{++lastId, period, now + period, std::make_shared<Callback>(std::move(callback))});
    return lastId;
}

void MFakeRunLoop::RemoveTimer(int id)
{
    for (std::size_t i = 0; i < timers.size(); ++i)
        if (timers[i].id == id)
        {
            timers.erase(timers.begin() + std::ptrdiff_t(i));
            return;
        }
}

void MFakeRunLoop::AddFd(int fd, Callback callback)
{
    RemoveFd(fd);
    watches.push_back(Watch{fd, std::make_shared<Callback>(std::move(callback))});
}

void MFakeRunLoop::RemoveFd(int fd)
{
    for (std::size_t i = 0; i < watches.size(); ++i)
        if (watches[i].fd == fd)
        {
            watches.erase(watches.begin() + std::ptrdiff_t(i));
            return;
        }
}

void MFakeRunLoop::Advance(std::int64_t milliseconds)
{
    std::int64_t const end = now + milliseconds;
    for (;;)
    {
        // The earliest due timer; the first added among equals.
        Timer* next = nullptr;
        for (Timer& t : timers)
            if (t.due <= end && (next == nullptr || t.due < next->due))
                next = &t;
        if (next == nullptr)
            break;
        now = next->due;
        next->due += next->period;
        std::shared_ptr<Callback> const callback = next->callback;
        (*callback)();
    }
    now = end;
}

bool MFakeRunLoop::Ready(int fd)
{
    for (Watch const& w : watches)
        if (w.fd == fd)
        {
            std::shared_ptr<Callback> const callback = w.callback;
            (*callback)();
            return true;
        }
    return false;
}
