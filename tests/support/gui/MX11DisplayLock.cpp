#include "support/gui/MX11DisplayLock.h"

#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

MX11DisplayLock::MX11DisplayLock(std::string const& displayName) : path(PathFor(displayName)) {}

MX11DisplayLock::~MX11DisplayLock()
{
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
