/*
 * Keeps timers and watched descriptors in one list and waits for them with a single poll call.
 * RunOnce notes the descriptors and ids, waits, then looks each ready id up again before running
 * its callback. Run repeats such rounds; each active Run has a flag on a stack, and Quit sets the
 * topmost.
 */
#include "MPollRunLoop.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "runtime/MException.h"

MPollRunLoop::MPollRunLoop() = default;

MPollRunLoop::~MPollRunLoop()
{
    for (Entry const& e : entries)
        if (e.timer)
            ::close(e.fd);
    if (MRunLoop::GetCurrent() == this)
        MRunLoop::SetCurrent(nullptr);
}

int MPollRunLoop::IndexOf(int id) const
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id)
            return int(i);
    return -1;
}

int MPollRunLoop::AddTimer(int milliseconds, Callback callback)
{
    int const fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        throw MException(MStringT<60>("Could not create a timer."));
    // An all-zero it_value would disarm the timer, so the period is at least 1 ms.
    int const period = milliseconds < 1 ? 1 : milliseconds;
    itimerspec spec{};
    // 1500 ms becomes 1 s and 500000000 ns, as tv_nsec must stay below one second.
    spec.it_interval.tv_sec = period / 1000;
    spec.it_interval.tv_nsec = long(period % 1000) * 1000000L;
    spec.it_value = spec.it_interval;
    ::timerfd_settime(fd, 0, &spec, nullptr);
    Entry e;
    e.id = ++lastId;
    e.fd = fd;
    e.timer = true;
    e.callback = std::make_shared<Callback>(std::move(callback));
    entries.push_back(std::move(e));
    return lastId;
}

void MPollRunLoop::RemoveTimer(int id)
{
    int const i = IndexOf(id);
    // Descriptor serials come from the same counter as timer ids; the flag check keeps such a
    // number from closing a watched descriptor.
    if (i < 0 || !entries[std::size_t(i)].timer)
        return;
    ::close(entries[std::size_t(i)].fd);
    entries.erase(entries.begin() + i);
}

void MPollRunLoop::AddFd(int fd, Callback callback)
{
    // Keeps one entry per descriptor. The new entry gets a new id, so a round already under way
    // skips the replaced one.
    RemoveFd(fd);
    Entry e;
    e.id = ++lastId;
    e.fd = fd;
    e.callback = std::make_shared<Callback>(std::move(callback));
    entries.push_back(std::move(e));
}

void MPollRunLoop::RemoveFd(int fd)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].timer && entries[i].fd == fd)
        {
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            return;
        }
}

int MPollRunLoop::RunOnce(int timeoutMs)
{
    if (entries.empty())
        return 0;
    // This round's entries, timers first; callbacks may change the list.
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (int pass = 0; pass < 2; ++pass)
        for (Entry const& e : entries)
            if (e.timer == (pass == 0))
            {
                fds.push_back(pollfd{e.fd, POLLIN, 0});
                ids.push_back(e.id);
            }
    int const ready = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
    // 0 is a timeout, below 0 a failure such as an interrupting signal; Run just starts another
    // round.
    if (ready <= 0)
        return 0;
    int run = 0;
    for (std::size_t k = 0; k < fds.size(); ++k)
    {
        if ((fds[k].revents & (POLLIN | POLLERR | POLLHUP)) == 0)
            continue;
        int const i = IndexOf(ids[k]);
        if (i < 0)
            continue; // removed by an earlier callback of this round
        Entry const& e = entries[std::size_t(i)];
        if (e.timer)
        {
            // The read resets the expiration count, or poll would report the timer again at once.
            // It fails without blocking when a nested round has already consumed the expiry.
            std::uint64_t expirations = 0;
            if (::read(e.fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
                continue;
        }
        // Kept alive over the call: the callback may remove its entry.
        std::shared_ptr<Callback> const callback = e.callback;
        (*callback)();
        ++run;
    }
    return run;
}

void MPollRunLoop::Run()
{
    bool quit = false;
    quitFlags.push_back(&quit);
    // With an empty list nothing could call Quit from a callback, so Run ends by itself.
    while (!quit && !entries.empty())
        RunOnce(-1);
    quitFlags.pop_back();
}

void MPollRunLoop::Quit()
{
    if (!quitFlags.empty())
        *quitFlags.back() = true;
}
