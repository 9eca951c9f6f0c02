#include "MPlatformProcess.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

// Waits for a child nobody else waits for, so that it does not linger as a
// zombie. The waiter thread owns nothing but the process id.
void ReapLater(pid_t child)
{
    try
    {
        std::thread(
            [child]
            {
                int status = 0;
                while (waitpid(child, &status, 0) < 0 && errno == EINTR)
                {
                }
            })
            .detach();
    }
    catch (std::system_error const&)
    {
        // No thread to spare: reap now if it has already ended, otherwise the
        // child is left to the system when the process ends.
        int status = 0;
        waitpid(child, &status, WNOHANG);
    }
}

} // namespace

bool MPlatformProcess::Spawn(char const* program, char const* const* argv, char const* folder, bool wait, int* status)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int error = posix_spawn_file_actions_init(&actions);
    if (error != 0)
    {
        errno = error;
        return false;
    }
    error = posix_spawnattr_init(&attributes);
    if (error != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        errno = error;
        return false;
    }

    // The child starts clean: no blocked signals, default dispositions for
    // the signals a host commonly ignores or catches, and none of the host's
    // descriptors beyond the standard three.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    if (folder != nullptr && folder[0] != '\0')
        error = posix_spawn_file_actions_addchdir_np(&actions, folder);

    pid_t child = -1;
    if (error == 0)
        error = posix_spawnp(&child, program, &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
    {
        errno = error;
        return false;
    }

    if (!wait)
    {
        ReapLater(child);
        return true;
    }
    int result = 0;
    while (waitpid(child, &result, 0) < 0)
    {
        if (errno == ECHILD)
        {
            // The host reaps children itself (SIGCHLD ignored): the status is
            // gone, the program did start.
            result = 0;
            break;
        }
        if (errno != EINTR)
            return false;
    }
    if (status != nullptr)
        *status = result;
    return true;
}

bool MPlatformProcess::Open(char const* target)
{
    char const* argv[] = {"xdg-open", target, nullptr};
    return Spawn("xdg-open", argv, nullptr, false, nullptr);
}
