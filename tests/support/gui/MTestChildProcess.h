#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

// A process started by a test (xclip), its standard output read through
// a pipe, its standard input /dev/null; ended (SIGTERM to its own id) and reaped when it goes.
class MTestChildProcess
{
public:
    explicit MTestChildProcess(std::vector<std::string> const& args)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> argv;
        for (std::string const& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out = fds[0];
        ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) | O_NONBLOCK);
        // Readable when the process has ended.
        if (pid > 0)
            exitFd = int(::syscall(SYS_pidfd_open, pid, 0));
    }
    ~MTestChildProcess()
    {
        if (pid > 0 && !exited)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
        }
        if (out >= 0)
            ::close(out);
        if (exitFd >= 0)
            ::close(exitFd);
    }
    MTestChildProcess(MTestChildProcess const&) = delete;
    MTestChildProcess& operator=(MTestChildProcess const&) = delete;

    // Reads what is there; true once the output has ended and the process
    // is gone.
    bool Drain()
    {
        char block[65536];
        for (;;)
        {
            ssize_t const n = out >= 0 ? ::read(out, block, sizeof block) : 0;
            if (n > 0)
            {
                output.append(block, std::size_t(n));
                continue;
            }
            if (n == 0)
                ended = true;
            break;
        }
        // Without a process descriptor to wait on, the end of the output is
        // taken as the end of the process.
        if (ended && !exited && pid > 0 && ::waitpid(pid, &status, exitFd >= 0 ? WNOHANG : 0) == pid)
            exited = true;
        return ended && exited;
    }
    bool Succeeded() const { return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

    pid_t pid = -1;
    int out = -1;
    int exitFd = -1;
    std::string output;
    bool ended = false;
    bool exited = false;
    int status = 0;
};

// Runs pump() until done() holds, waiting on the descriptor fd (a
// display's connection) and, with a child, on its output and its end, at
// most seconds; false when the time ran out.
inline bool MAwaitWithChild(std::function<void()> const& pump, int fd, std::function<bool()> const& done,
                            MTestChildProcess* child, int seconds = 5)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;)
    {
        pump();
        if (child != nullptr)
            child->Drain();
        if (done())
            return true;
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fds[3] = {{fd, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        if (child != nullptr && !child->ended)
            fds[1].fd = child->out;
        if (child != nullptr && !child->exited)
            fds[2].fd = child->exitFd;
        ::poll(fds, 3, int(left));
    }
}
