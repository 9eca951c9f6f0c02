#include "files/MFileLock.h"

#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "support/threads/MAwait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MFileLockTestFile
{

namespace
{

namespace fs = std::filesystem;

MStringT<60> T(std::string const& utf8)
{
    return MPathText::Decode(utf8);
}

std::string S(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

template <typename F>
std::string ErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (MException const& e)
    {
        return S(e.GetMessage());
    }
    return "<no exception>";
}

class FileLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/drift-lock-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root;
};

std::string Busy(std::string const& file)
{
    return "The file \"" + file + "\" is being changed by another program. Please try again in a moment.";
}

TEST_F(FileLockTest, TheLockFileLiesBesideTheFileAndStays)
{
    std::string const file = root + "/a.presets";
    EXPECT_EQ(S(MFileLock::GetLockPath(T(file))), file + ".lock");
    EXPECT_EQ(S(MFileLock::GetLockPath(T(root + "/b\\c.presets"))), root + "/b/c.presets.lock");
    {
        MFileLock lock(T(file));
        EXPECT_TRUE(lock.IsHeld());
        EXPECT_TRUE(fs::exists(file + ".lock"));
        EXPECT_FALSE(fs::exists(file)) << "the shared file itself is not made";
    }
    EXPECT_TRUE(fs::exists(file + ".lock")) << "never deleted";
}

TEST_F(FileLockTest, AFolderWithoutTheFileLocksNothingAndLetsTheWriteReport)
{
    MFileLock lock(T(root + "/missing/a.presets"));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(fs::exists(root + "/missing"));
}

TEST_F(FileLockTest, ALinkAtTheLockFilesPlaceIsNotFollowed)
{
    std::string const file = root + "/a.presets";
    ASSERT_EQ(symlink((root + "/elsewhere").c_str(), (file + ".lock").c_str()), 0);
    MFileLock lock(T(file));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(fs::exists(root + "/elsewhere"));
}

// Threads that add to a plain counter under the lock lose no addition; the
// holder enters again without waiting for itself.
TEST_F(FileLockTest, ThreadsOfOneProcessTakeTheLockOneAtATime)
{
    MStringT<60> const file = T(root + "/a.presets");
    long long counter = 0;
    int const threads = 4, rounds = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                for (int i = 0; i < rounds; ++i)
                {
                    MFileLock lock(file);
                    MFileLock again(file);
                    long long const seen = counter;
                    counter = seen + 1;
                }
            });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(counter, threads * rounds);
}

TEST_F(FileLockTest, AnotherThreadGivesUpAfterTheWait)
{
    std::string const file = root + "/a.presets";
    MFileLock held(T(file));
    std::string error;
    std::thread other([&] { error = ErrorOf([&] { MFileLock lock(T(file)); }); });
    other.join();
    EXPECT_EQ(error, Busy(file));
}

TEST_F(FileLockTest, AnotherProcessHoldingTheLockGivesTheMessage)
{
    std::string const file = root + "/a.presets";
    std::string const lockFile = file + ".lock";
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(locked[0]);
        close(release[1]);
        int const fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
        char c = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        if (write(locked[1], &c, 1) != 1 || read(release[0], &c, 1) < 0)
            _exit(2);
        _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    char c = 0;
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(ErrorOf([&] { MFileLock lock(T(file)); }), Busy(file));
    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    MFileLock lock(T(file));
    EXPECT_TRUE(lock.IsHeld()) << "free once the other process let go";
    close(locked[0]);
}

// Whether a process other than the asker marks itself waiting for the lock
// file: a shared lock on its second byte from another open file.
bool SomeoneWaits(std::string const& lockFile)
{
    int const fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 1;
    probe.l_len = 1;
    bool const waits = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return waits;
}

// A process that lets the lock go and takes it again at once (a run of
// saves) lets the process that was waiting have it first, however late the
// system wakes that one: under contention the lock goes round instead of
// starving a waiter until its wait runs out.
TEST_F(FileLockTest, ALockTakenAgainAtOnceGoesFirstToTheProcessThatWaited)
{
    std::string const file = root + "/a.presets";
    std::string const lockFile = file + ".lock";
    // Held here at the system level only: the child forks from a process
    // without a lock of its own to inherit.
    int const held = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(locked[0]);
        close(release[1]);
        char c = 'n';
        try
        {
            MFileLock lock(T(file));
            c = lock.IsHeld() ? 'y' : 'n';
            if (write(locked[1], &c, 1) != 1 || read(release[0], &c, 1) < 0)
                _exit(2);
        }
        catch (...)
        {
            _exit(3);
        }
        _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    EXPECT_TRUE(MAwait([&] { return SomeoneWaits(lockFile); })) << "the waiting child marks itself";
    std::atomic<bool> mine{false};
    bool theirsFirst = false;
    char got = 0;
    std::thread reader(
        [&]
        {
            if (read(locked[0], &got, 1) == 1)
                theirsFirst = !mine.load();
            close(release[1]);
        });
    flock(held, LOCK_UN);
    close(held);
    {
        MFileLock again(T(file));
        mine = true;
        EXPECT_TRUE(again.IsHeld());
    }
    reader.join();
    EXPECT_EQ(got, 'y');
    EXPECT_TRUE(theirsFirst) << "the lock went back to the process that had just let it go";
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(SomeoneWaits(lockFile)) << "no mark outlives its waiter";
    close(locked[0]);
}

// A mark that no process takes its turn for (a waiter stopped by its
// user) holds a taker back for a while only, never past its own wait.
TEST_F(FileLockTest, AMarkNobodyActsOnDelaysATakerButDoesNotStopIt)
{
    std::string const file = root + "/a.presets";
    std::string const lockFile = file + ".lock";
    int const marker = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(marker, 0);
    struct flock mark = {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = 1;
    mark.l_len = 1;
    ASSERT_EQ(fcntl(marker, F_OFD_SETLK, &mark), 0);
    auto const start = std::chrono::steady_clock::now();
    {
        MFileLock lock(T(file));
        EXPECT_TRUE(lock.IsHeld());
    }
    auto const waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(500)) << "the marked waiter's turn came first";
    close(marker);
}

TEST_F(FileLockTest, StampsTellEveryReplacementApart)
{
    std::string const file = root + "/a.presets";
    EXPECT_EQ(ErrorOf([&] { MFile::GetFileStamp(T(file)); }), "Cannot retrieve file time of  \"" + file + "\".");
    MFileStamp const none;
    EXPECT_EQ(S(none.modified.GetString()), "1980-01-01 00:00:00");
    EXPECT_EQ(none.size, 0);

    std::ofstream(file, std::ios::binary) << "12345";
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    MFileStamp const first = MFile::GetFileStamp(T(file));
    EXPECT_EQ(first.size, 5);
    EXPECT_EQ(first.inode, (unsigned long long)info.st_ino);
    EXPECT_EQ(first, MFile::GetFileStamp(T(file)));
    EXPECT_FALSE(first == none);
    MDateTime modified;
    MFile::GetFileTime(T(file), nullptr, &modified, nullptr);
    EXPECT_EQ(first.modified.DateTimeToNanoSeconds() / 1000000, modified.DateTimeToNanoSeconds() / 1000000)
        << "the same second as the file time";

    // The same bytes and times in a new file put in its place.
    std::ofstream(file + ".new", std::ios::binary) << "12345";
    timespec const times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, (file + ".new").c_str(), times, 0), 0);
    ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
    MFileStamp const second = MFile::GetFileStamp(T(file));
    EXPECT_EQ(second.size, first.size);
    EXPECT_EQ(second.modified.DateTimeToNanoSeconds(), first.modified.DateTimeToNanoSeconds());
    EXPECT_FALSE(second == first);

    // The same file with another time to the microsecond.
    timespec later[2] = {info.st_atim, info.st_mtim};
    later[1].tv_nsec = (later[1].tv_nsec + 1000) % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_FALSE(MFile::GetFileStamp(T(file)) == second);
}

} // namespace

} // namespace MFileLockTestFile
