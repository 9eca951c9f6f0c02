#include "support/gui/MX11DisplayLock.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

MX11DisplayLock::MX11DisplayLock(std::string const& displayName) : name(displayName), path(PathFor(displayName)) {}

namespace MX11DisplayLockFile
{
std::string Holder(std::string const& path)
{
    return std::to_string(::getpid()) + " " + path;
}

// Whether an ancestor process holds the lock of path (the variable is
// inherited by every process the holder starts): the variable names
// it with a process other than this one (set in this process, it is an
// object of this process that holds it, which excludes the others).
bool AncestorHolds(std::string const& path)
{
    char const* const holder = std::getenv(MX11DisplayLock::HolderVariable);
    if (holder == nullptr)
        return false;
    std::string const text(holder);
    std::string::size_type const space = text.find(' ');
    return space != std::string::npos && text.substr(space + 1) == path &&
           text.substr(0, space) != std::to_string(::getpid());
}
} // namespace MX11DisplayLockFile

MX11DisplayLock::~MX11DisplayLock()
{
    if (held && descriptor >= 0)
        if (char const* const holder = std::getenv(HolderVariable);
            holder != nullptr && holder == MX11DisplayLockFile::Holder(path))
            ::unsetenv(HolderVariable);
    // Closing the last descriptor of the file releases the lock.
    if (descriptor >= 0)
        ::close(descriptor);
}

std::string MX11DisplayLock::PathFor(std::string const& displayName)
{
    // [host]:number[.screen]; no host, and "unix", are the local server.
    std::string::size_type const colon = displayName.rfind(':');
    std::string host = colon == std::string::npos ? std::string() : displayName.substr(0, colon);
    std::string number = colon == std::string::npos ? displayName : displayName.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (host.empty() || host == "unix")
        host = "local";
    std::string name = host + "-" + number;
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            c = '_';
    // Every process on the machine that reaches the server sees /tmp, where
    // the server keeps its own socket; TMPDIR may differ between them.
    return "/tmp/drift-x11-display-" + name + ".lock";
}

bool MX11DisplayLock::TryTake()
{
    if (held)
        return true;
    if (MX11DisplayLockFile::AncestorHolds(path))
    {
        held = true;
        return true;
    }
    if (descriptor < 0)
    {
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Made by another account: a lock needs no more than reading.
        if (descriptor < 0)
            descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        // Open to every account's tests, whatever the umask.
        ::fchmod(descriptor, 0666);
    }
    held = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (held)
        ::setenv(HolderVariable, MX11DisplayLockFile::Holder(path).c_str(), 1);
    return held;
}

bool MX11DisplayLock::Take(std::chrono::milliseconds bound)
{
    // flock has no bound of its own: the other holder is asked again
    // until it lets go (its test ends) or the bound passes.
    auto const deadline = std::chrono::steady_clock::now() + bound;
    while (!TryTake())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool MX11DisplayLock::TakeForATest()
{
    if (TryTake())
        return true;
    std::fprintf(stderr, "waiting for the X display %s: another process's X11 test holds it\n", name.c_str());
    return Take(std::chrono::minutes(10));
}
