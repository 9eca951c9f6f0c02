#pragma once

// What the preset database tests share: a data home of their own for every
// test (HOME, XDG_DATA_HOME and XDG_DATA_DIRS in a fresh mkdtemp folder, the
// well-known-folder table composed again from them), files as bytes, an
// owner that does nothing, the reference scripts' output, and child processes of the database tool with
// pipes on their standard input and output.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/MPresetBase.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "kernel/events/MEventTestSupport.h"
#include "presets/MPresetManager.h"
#include "runtime/MException.h"
#include "text/MString.h"
#include "xml/MXmlItem.h"

extern char** environ;

namespace PresetTest
{

namespace fs = std::filesystem;

inline std::string Text(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

inline MStringT<60> M(std::string const& text)
{
    return MPathText::Decode(text);
}

inline std::string ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(std::string const& path, std::string const& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The message of the MException that f throws; "<no exception>" otherwise.
template <typename F>
std::string ErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (MException const& e)
    {
        return Text(e.GetMessage());
    }
    return "<no exception>";
}

// An owner whose presets the tests write themselves.
class Owner : public MPresetBase
{
};

// Adds a named preset at the end of the root; the change for Change.
struct AddPreset
{
    std::string name;
    bool operator()(MXmlItem& root) const
    {
        root.AddSubItem(MStringT<60>("preset"))->SetAttribute(MStringT<60>("name"), MVariant(M(name)));
        return true;
    }
};

// The names of the presets anywhere in the document, in document order.
inline std::vector<std::string> PresetNames(MXmlItem& root)
{
    std::vector<std::string> names;
    MXmlItem::IteratorRecursive it;
    it.Reset(root);
    while (++it)
        if (Text(it->GetName()) == "preset")
            names.push_back(Text(it->GetAttribute(MStringT<60>("name"), MStringT<60>())));
    return names;
}

class DataHomeTest : public EventLockTest
{
protected:
    void SetUp() override
    {
        EventLockTest::SetUp();
        for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        {
            char const* value = std::getenv(name);
            saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        char pattern[] = "/tmp/drift-presets-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
        fs::create_directories(root + "/home");
        fs::create_directories(root + "/global");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/global").c_str(), 1);
        MFile::SystemPath::Reset();
    }
    void TearDown() override
    {
        for (Saved const& s : saved)
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        MFile::SystemPath::Reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The user's data folder and a file at its top.
    std::string Data() const { return root + "/data/Tarvolin"; }
    std::string Data(std::string const& name) const { return Data() + "/" + name; }
    // The machine-wide data folder.
    std::string Global() const { return root + "/global/Tarvolin"; }

    struct Saved
    {
        char const* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    std::string root;
};

// The database tool, built beside the test program.
inline std::string ToolPath()
{
    std::error_code error;
    return (fs::read_symlink("/proc/self/exe", error).parent_path() / "presets" / "tools" / "preset_database_tool")
        .string();
}

// The standard output of a run of one of the reference scripts beside the
// tests (the test runs from the test folder), "<failed>" appended when the
// script fails.
inline std::string ScriptOutput(char const* script, std::string const& arguments)
{
    std::string const command = std::string("/usr/bin/python3 presets/") + script + " " + arguments;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        if (pclose(pipe) != 0)
            output += "<failed>";
    }
    return output;
}

// A run of the database tool (tools/MPresetDatabaseTool.cpp) with its
// standard input and output on pipes; the environment is the test's.
// Waiting for a line or for the end is bounded: a tool that stays silent or
// alive past the bound fails the test with where it waits, instead of
// hanging the test until CTest's timeout and leaving nothing to read.
class Child
{
public:
    // Far past what a loaded machine takes for any of the tool's lines or
    // runs (seconds), and a few such waits still end inside CTest's timeout.
    static constexpr int BoundMilliseconds = 60000;

    // With otherUser set the tool runs as the user "nobody" (for a test
    // run with every permission, which would read any file).
    explicit Child(std::vector<std::string> const& arguments, bool otherUser = false)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        std::string const tool = otherUser ? ReachableCopy(ToolPath()) : ToolPath();
        if (tool.empty())
            return;
        std::vector<std::string> all = {tool};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (otherUser)
        {
            pid = fork();
            if (pid == 0)
            {
                // Only what may run between fork and exec.
                if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                    setuid(65534) != 0)
                    _exit(127);
                execve(tool.c_str(), argv.data(), environ);
                _exit(127);
            }
        }
        else
        {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
            if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0)
                pid = -1;
            posix_spawn_file_actions_destroy(&actions);
        }
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
        for (std::string const& a : arguments)
            command += " " + a;
        // Readable when the tool has ended; without it the end is waited
        // for without a bound.
        if (pid > 0)
            ended = int(syscall(SYS_pidfd_open, pid, 0));
    }
    ~Child()
    {
        if (pid > 0 && !waited)
        {
            kill(pid, SIGKILL);
            Wait();
        }
        CloseInput();
        if (output >= 0)
            close(output);
        if (ended >= 0)
            close(ended);
        if (!copyFolder.empty())
        {
            std::error_code error;
            fs::remove_all(copyFolder, error);
        }
    }
    Child(Child const&) = delete;
    Child& operator=(Child const&) = delete;

    bool Started() const { return pid > 0; }

    // The next line the tool printed, without its end; empty at the end,
    // and a failure when no line ends within milliseconds.
    std::string ReadLine(int milliseconds = BoundMilliseconds)
    {
        Clock::time_point const deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        std::string line;
        char c;
        while (Await(output, deadline))
        {
            ssize_t const n = read(output, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1 || c == '\n')
                return line;
            line += c;
        }
        ADD_FAILURE() << "no line from the tool within " << milliseconds << " ms" << Where() << " (read so far: \""
                      << line << "\")";
        return std::string();
    }
    void Send(std::string const& line)
    {
        std::string const text = line + "\n";
        ssize_t const written = write(input, text.data(), text.size());
        (void)written;
    }
    void CloseInput()
    {
        if (input >= 0)
            close(input);
        input = -1;
    }
    void Kill() { kill(pid, SIGKILL); }
    // The exit status (-1 when the tool did not exit normally). A tool that
    // has not ended within milliseconds fails the test and is killed.
    int Wait(int milliseconds = BoundMilliseconds)
    {
        if (ended >= 0 && !Await(ended, Clock::now() + std::chrono::milliseconds(milliseconds)))
        {
            ADD_FAILURE() << "the tool did not end within " << milliseconds << " ms" << Where();
            Kill();
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        waited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    using Clock = std::chrono::steady_clock;

    // Whether descriptor became readable (or ended) by the deadline.
    static bool Await(int descriptor, Clock::time_point deadline)
    {
        for (;;)
        {
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd watched{descriptor, POLLIN, 0};
            int const ready = poll(&watched, 1, int(left));
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return true; // the read or the wait that follows reports it
        }
    }
    // The tool's command and where the system has it wait, for a failure.
    std::string Where() const
    {
        std::string state;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("State:", 0) == 0)
                state = line;
        std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
        std::string const waits{std::istreambuf_iterator<char>(wchan), std::istreambuf_iterator<char>()};
        return " (preset_database_tool" + command + ", pid " + std::to_string(pid) + ", " +
               (state.empty() ? std::string("ended") : state) + ", waiting in " + (waits.empty() ? "?" : waits) + ")";
    }

    // The tool copied into a folder of its own under /tmp that every user
    // may enter: the build tree may lie below a folder only its owner
    // enters (a clone in a mktemp folder), where another user cannot
    // start it. Empty when the copy fails.
    std::string ReachableCopy(std::string const& tool)
    {
        char pattern[] = "/tmp/drift-tool-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return std::string();
        copyFolder = pattern;
        std::string const copy = copyFolder + "/preset_database_tool";
        std::error_code error;
        fs::copy_file(tool, copy, error);
        if (error || chmod(copyFolder.c_str(), 0755) != 0 || chmod(copy.c_str(), 0755) != 0)
            return std::string();
        return copy;
    }

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int ended = -1; // the tool's process descriptor
    bool waited = false;
    std::string command;
    std::string copyFolder;
};

} // namespace PresetTest
