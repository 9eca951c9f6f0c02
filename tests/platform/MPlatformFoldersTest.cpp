/*
 * Exercises folder lookup and process launching against a throwaway home folder, with real files,
 * scripts and environment variables. The fixture clears the variables that steer the lookups, so
 * each test starts from the built-in defaults and sets just what it needs. The folder tests
 * compare returned paths, while the process tests run small shell scripts that report what they
 * received through a file or a named pipe. The environment belongs to the whole process, so these
 * tests must not run in parallel threads.
 */
#include "MPlatformFolders.h"
#include "MPlatformProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// Points HOME and the XDG variables into a fresh temporary folder and puts
// everything back afterwards.
class PlatformFolders : public ::testing::Test
{
protected:
    // If an assertion here fails, the test body is skipped but TearDown still runs, so the
    // variables are saved before anything that can fail.
    void SetUp() override
    {
        for (char const* name : kNames)
        {
            char const* value = std::getenv(name);
            // The value is copied because the pointer from getenv need not survive later changes
            // to the environment. The flag keeps an unset variable apart from one set to an empty
            // string.
            saved_.push_back({name, value != nullptr, value ? value : ""});
            unsetenv(name);
        }
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/drift-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        home_ = root_ + "/jos\xc3\xa9"; // a home folder with a non-ASCII name
        ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
        setenv("HOME", home_.c_str(), 1);
    }

    void TearDown() override
    {
        for (auto const& s : saved_)
        {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
        // The overload taking an error code reports a failure there instead of throwing, so an
        // incomplete cleanup does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    void Write(std::string const& path, std::string const& text, bool executable = false)
    {
        // The temporary stream closes at the end of this statement. That matters for scripts,
        // since Linux refuses to execute a file that is still open for writing.
        std::ofstream(path) << text;
        if (executable)
            chmod(path.c_str(), 0755);
    }

    // PATH is cleared along with the folder variables, so a test that relies on program lookup has
    // to set its own. A variable that is not listed here is not restored.
    static constexpr char const* kNames[] = {"HOME",
                                             "XDG_DATA_HOME",
                                             "XDG_DATA_DIRS",
                                             "XDG_STATE_HOME",
                                             "XDG_CONFIG_HOME",
                                             "XDG_DOCUMENTS_DIR",
                                             "XDG_DESKTOP_DIR",
                                             "XDG_DOWNLOAD_DIR",
                                             "PATH"};
    struct Saved
    {
        char const* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved_;
    std::string root_;
    std::string home_;
};

TEST_F(PlatformFolders, BaseFoldersFollowTheEnvironmentOrTheHomeFolder)
{
    EXPECT_EQ(MPlatformFolders::Home(), home_);
    EXPECT_EQ(MPlatformFolders::UserData(), home_ + "/.local/share");
    EXPECT_EQ(MPlatformFolders::State(), home_ + "/.local/state");
    EXPECT_EQ(MPlatformFolders::GlobalData(), "/usr/local/share");
    EXPECT_EQ(MPlatformFolders::Documents(), home_ + "/Documents");
    EXPECT_EQ(MPlatformFolders::Desktop(), home_ + "/Desktop");
    EXPECT_EQ(MPlatformFolders::SharedDocuments(), MPlatformFolders::GlobalData());

    // The trailing slash is deliberate: the returned path must come back without it.
    setenv("XDG_DATA_HOME", (root_ + "/data/").c_str(), 1);
    setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
    EXPECT_EQ(MPlatformFolders::UserData(), root_ + "/data");
    EXPECT_EQ(MPlatformFolders::State(), root_ + "/state");

    // Relative values are invalid and ignored.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(MPlatformFolders::UserData(), home_ + "/.local/share");
}

// Empty and relative entries are skipped and a trailing slash is dropped. In the third case two
// empty entries and "relative" are passed over, and "/srv/data/" gives "/srv/data". A list with no
// usable entry falls back to the default.
TEST_F(PlatformFolders, GlobalDataIsTheFirstAbsoluteEntryOfTheDataList)
{
    struct
    {
        char const* list;
        char const* expected;
    } const cases[] = {
        {"", "/usr/local/share"},
        {"/opt/share:/usr/share", "/opt/share"},
        {"::relative:/srv/data/:/usr/share", "/srv/data"},
        {"relative", "/usr/local/share"},
    };
    for (auto const& c : cases)
    {
        setenv("XDG_DATA_DIRS", c.list, 1);
        EXPECT_EQ(MPlatformFolders::GlobalData(), c.expected) << c.list;
    }
}

TEST_F(PlatformFolders, UserFoldersComeFromUserDirsFileUnlessTheEnvironmentNamesThem)
{
    std::string config = root_ + "/config";
    ASSERT_EQ(mkdir(config.c_str(), 0777), 0);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The entries cover $HOME expansion, an absolute path with a trailing slash, escaped quotes
    // and a relative value. The relative Music entry is ignored, so it gets the same kind of
    // default as Pictures, which has no entry at all.
    Write(config + "/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                      "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
                                      "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Downloads\\\"\"\n"
                                      "XDG_MUSIC_DIR=\"relative/ignored\"\n");
    EXPECT_EQ(MPlatformFolders::Desktop(), home_ + "/Schreibtisch");
    EXPECT_EQ(MPlatformFolders::Documents(), "/srv/docs");
    EXPECT_EQ(MPlatformFolders::Downloads(), home_ + "/My \"Downloads\"");
    EXPECT_EQ(MPlatformFolders::Music(), home_ + "/Music");
    EXPECT_EQ(MPlatformFolders::Pictures(), home_ + "/Pictures");

    // The file still names /srv/docs, so this shows that the environment variable takes precedence
    // over it.
    setenv("XDG_DOCUMENTS_DIR", (root_ + "/papers").c_str(), 1);
    EXPECT_EQ(MPlatformFolders::Documents(), root_ + "/papers");
}

// A program that writes its working folder and its arguments, one a line.
std::string const kEchoScript = "#!/bin/sh\n"
                                "pwd > \"$OUT\"\n"
                                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$OUT\"; done\n"
                                "exit 3\n";

std::string ReadAll(std::string const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PlatformFolders, SpawnPassesArgumentsVerbatimAndReportsTheExitStatus)
{
    std::string script = root_ + "/echo-args";
    std::string out = root_ + "/out.txt";
    Write(script, kEchoScript, true);
    setenv("OUT", out.c_str(), 1);

    // Shell syntax in an argument must reach the program untouched.
    char const* argv[] = {script.c_str(), "a b", "$(touch pwned); `x` 'q' \"", "", nullptr};
    // The result is a raw wait status, to be decoded with the W macros. Neither the initial -1 nor
    // a plain success could pass for the script's exit code 3.
    int status = -1;
    ASSERT_TRUE(MPlatformProcess::Spawn(script.c_str(), argv, home_.c_str(), true, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // The first line is the working folder. The program name is not among the script's arguments,
    // and the empty last argument leaves a blank line, hence the two newlines at the end.
    EXPECT_EQ(ReadAll(out), home_ + "\na b\n$(touch pwned); `x` 'q' \"\n\n");
    // Had a shell evaluated the argument, touch would have created this file in the working
    // folder, which is home_.
    EXPECT_NE(access((home_ + "/pwned").c_str(), F_OK), 0);
    unsetenv("OUT");
}

TEST_F(PlatformFolders, SpawnFailsForMissingProgramOrFolder)
{
    // The name has no slash and exists nowhere, and no working folder is given, so the error must
    // come from the program itself.
    char const* argv[] = {"drift-no-such-program", nullptr};
    errno = 0;
    EXPECT_FALSE(MPlatformProcess::Spawn("drift-no-such-program", argv, nullptr, true, nullptr));
    EXPECT_EQ(errno, ENOENT);

    // Here the program is an ordinary system one, so the missing working folder is what must make
    // the call fail.
    char const* shell[] = {"/bin/true", nullptr};
    EXPECT_FALSE(MPlatformProcess::Spawn("/bin/true", shell, (root_ + "/missing").c_str(), true, nullptr));
}

TEST_F(PlatformFolders, OpenHandsTheTargetToXdgOpenAsOneArgument)
{
    // A stand-in xdg-open found through PATH reports its arguments through a
    // pipe; the test waits on the pipe with a bounded poll.
    std::string bin = root_ + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0777), 0);
    std::string fifo = root_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Write(bin + "/xdg-open", "#!/bin/sh\n{ printf '%s|' \"$#\" \"$@\"; echo; } > \"" + fifo + "\"\n", true);
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);

    int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK); // we hold a writer: no early hang-up
    ASSERT_GE(fd, 0);
    std::string const target = "https://example.com/a b?x=1&y=$(id)";
    ASSERT_TRUE(MPlatformProcess::Open(target.c_str()));

    std::string received;
    // A pipe may deliver the report in pieces, so they are gathered until the closing newline.
    // Each wait is limited to 20000 ms, and a read that yields nothing simply leads to another
    // wait.
    while (received.find('\n') == std::string::npos)
    {
        pollfd p = {fd, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 20000), 1) << "xdg-open stand-in did not report";
        char buffer[512];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, size_t(n));
    }
    close(fd);
    // The script prints its argument count, then each argument, all followed by a bar. The leading
    // 1 proves that the space did not split the target, and $(id) arrives unexpanded.
    EXPECT_EQ(received, "1|" + target + "|\n");
}

} // namespace
