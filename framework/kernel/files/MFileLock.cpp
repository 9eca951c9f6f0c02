#include "files/MFileLock.h"
#include "files/MFileInternals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace MLibraryInternals::Files;

// One lock file of the process: its descriptor (-1 while nothing is locked
// at the system level), the thread that holds it and how often.
struct MFileLock::Holding
{
    std::string key; // the lock file's path in the system's bytes
    int descriptor = -1;
    std::thread::id owner;
    int depth = 0;
};

namespace
{

using Clock = std::chrono::steady_clock;

// The lock files held in this process, by path.
struct LockRegistry
{
    std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, MFileLock::Holding*> held;
};

LockRegistry& TheLockRegistry()
{
    // Never destroyed: a lock may still be let go while the process ends.
    static LockRegistry* registry = new LockRegistry;
    return *registry;
}

[[noreturn]] void FailBusy(MStringT<60> const& file)
{
    Fail("The file \"{0}\" is being changed by another program. Please try again in a moment.", file);
}

bool SameFile(int descriptor, std::string const& path)
{
    struct stat open, named;
    return fstat(descriptor, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Wakes a waiter as soon as the lock file is closed anywhere on this machine,
// which is how a holder lets go (its descriptor is closed right after the
// unlock), so that the waiter tries again at once instead of after a pause
// in which the holder may take the lock again. Where the system cannot
// watch the file (or the holder is on another machine), short pauses stand
// in.
class CloseWatch
{
public:
    explicit CloseWatch(std::string const& path) : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (descriptor >= 0 && inotify_add_watch(descriptor, path.c_str(),
                                                 IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_DELETE_SELF | IN_MOVE_SELF) < 0)
        {
            close(descriptor);
            descriptor = -1;
        }
    }
    ~CloseWatch()
    {
        if (descriptor >= 0)
            close(descriptor);
    }
    CloseWatch(CloseWatch const&) = delete;
    CloseWatch& operator=(CloseWatch const&) = delete;

    // Returns when the file was closed somewhere, or after at most
    // milliseconds.
    void Wait(int milliseconds)
    {
        if (descriptor < 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return;
        }
        pollfd watched{descriptor, POLLIN, 0};
        if (poll(&watched, 1, milliseconds) > 0)
        {
            alignas(inotify_event) char events[4096];
            while (read(descriptor, events, sizeof events) > 0)
            {
            }
        }
    }

private:
    int descriptor;
};

// Turns under contention. A process that lets the lock go and takes it again
// at once (a run of saves) would win nearly every time against a waiter that
// the system has to wake and schedule first, and on a loaded machine the
// waiter then waits out its deadline. So a waiter marks itself with a shared
// lock on the lock file's second byte (a lock of the open file description,
// which neither touches the whole-file flock nor outlives the descriptor or
// the process), and a taker that finds another's mark lets that waiter go
// first, for at most PoliteMilliseconds, before it tries. A file system
// without such locks just goes without turns.
constexpr int PoliteMilliseconds = 1000;

// A lock of the given type on the lock file's second byte, the waiters' mark.
struct flock MarkOfType(short type)
{
    struct flock mark = {};
    mark.l_type = type;
    mark.l_whence = SEEK_SET;
    mark.l_start = 1;
    mark.l_len = 1;
    return mark;
}

bool OtherWaiters(int descriptor)
{
    struct flock probe = MarkOfType(F_WRLCK);
    return fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void MarkWaiting(int descriptor, bool waiting)
{
    struct flock mark = MarkOfType(waiting ? F_RDLCK : F_UNLCK);
    (void)fcntl(descriptor, F_OFD_SETLK, &mark);
}

// Opens the lock file and takes its system lock by the deadline; -1 when
// the file cannot be opened or the file system has no locks. Throws the
// busy message at the deadline.
int LockSystemFile(std::string const& path, MStringT<60> const& file, Clock::time_point deadline)
{
    std::unique_ptr<CloseWatch> watch;
    for (;;)
    {
        // Never through a link planted at the lock's place; a lock file that
        // another user owns may still be locked through a reading descriptor.
        int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            return -1;
        if (OtherWaiters(descriptor))
        {
            // Another process waits: its turn first (its mark goes once it
            // holds the lock or gives up).
            Clock::time_point const polite =
                std::min(deadline, Clock::now() + std::chrono::milliseconds(PoliteMilliseconds));
            watch = std::make_unique<CloseWatch>(path);
            while (OtherWaiters(descriptor) && Clock::now() < polite)
                watch->Wait(5);
        }
        bool marked = false;
        for (;;)
        {
            if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            {
                if (marked)
                    MarkWaiting(descriptor, false);
                break;
            }
            int const error = errno;
            if (error == EINTR)
                continue;
            if (error != EWOULDBLOCK)
            {
                // ENOLCK and the like: no lock support here.
                close(descriptor);
                return -1;
            }
            Clock::time_point const now = Clock::now();
            if (now >= deadline)
            {
                close(descriptor);
                FailBusy(file);
            }
            if (!marked)
            {
                MarkWaiting(descriptor, true);
                marked = true;
            }
            if (!watch)
            {
                // Watching from now on; a release before the watch began is
                // caught by trying once more at once.
                watch = std::make_unique<CloseWatch>(path);
                continue;
            }
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            watch->Wait(int(left < 10 ? left : 10));
        }
        // Locked; but when the lock file was removed or replaced meanwhile,
        // the lock is on a file that others no longer open: take it again.
        if (SameFile(descriptor, path))
            return descriptor;
        close(descriptor);
    }
}

} // namespace

MFileLock::MFileLock(MStringT<60> const& file) : holding(nullptr)
{
    std::string const key = SystemBytes(GetLockPath(file));
    LockRegistry& registry = TheLockRegistry();
    Clock::time_point const deadline = Clock::now() + std::chrono::milliseconds(WaitMilliseconds);
    std::unique_lock<std::mutex> guard(registry.mutex);
    for (;;)
    {
        auto const found = registry.held.find(key);
        if (found == registry.held.end())
            break;
        if (found->second->owner == std::this_thread::get_id())
        {
            holding = found->second;
            ++holding->depth;
            return;
        }
        if (registry.released.wait_until(guard, deadline) == std::cv_status::timeout && registry.held.count(key) != 0)
            FailBusy(file);
    }
    // Entered before the system lock is taken, so that the process's other
    // threads wait here instead of opening a second descriptor.
    Holding* const own = new Holding;
    own->key = key;
    own->owner = std::this_thread::get_id();
    own->depth = 1;
    registry.held.emplace(key, own);
    guard.unlock();
    try
    {
        own->descriptor = LockSystemFile(key, file, deadline);
    }
    catch (...)
    {
        guard.lock();
        registry.held.erase(key);
        delete own;
        registry.released.notify_all();
        throw;
    }
    holding = own;
}

MFileLock::~MFileLock()
{
    LockRegistry& registry = TheLockRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    if (--holding->depth > 0)
        return;
    if (holding->descriptor >= 0)
    {
        flock(holding->descriptor, LOCK_UN);
        close(holding->descriptor);
    }
    registry.held.erase(holding->key);
    delete holding;
    registry.released.notify_all();
}

bool MFileLock::IsHeld() const
{
    return holding->descriptor >= 0;
}

MStringT<60> MFileLock::GetLockPath(MStringT<60> const& file)
{
    MStringT<60> path = Path::GetCorrectPath(file);
    path << MStringT<60>(".lock");
    return path;
}
