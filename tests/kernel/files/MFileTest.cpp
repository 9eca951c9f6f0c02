/*
 * Runs MFile against the real file system and compares the results and the exact error messages as
 * bytes. Paths go in through T and come back through PathBytes, and Thrown turns an exception into
 * its text. The Files fixture gives a test its own folder and a fixed umask. The DataFolders tests
 * share one temporary home, so DataHome::Get has to run before the first question about a
 * well-known folder, and what one test creates there is seen by the later ones. The Opener fixture
 * puts its own xdg-open first in PATH and reads back through a pipe what MFile handed over.
 */
#include "files/MFile.h"

#include "text/MDateTime.h"
#include "runtime/MException.h"
#include "files/MPathFormat.h"
#include "text/MStringList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <latch>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Path = MPathFormat<0>;

MStringT<60> T(std::string const& utf8)
{
    return MPathText::Decode(utf8);
}
std::string PathBytes(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

// Replaces the whole content of an existing file. A failure is not reported here: with a missing
// parent folder no file appears, and that shows only in the checks that follow.
void Write(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as "", the same as an empty one, so tests that must tell the two apart also
// ask fs::exists.
std::string ReadFileText(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ErrorText(MException const& e)
{
    return PathBytes(e.GetMessage());
}

// The message of the MException that body throws; "" when it throws none.
template <typename Body>
std::string Thrown(Body&& body)
{
    // Exceptions of other types are not caught and fail the test. An exception with an empty
    // message would look like no exception, so the callers compare with the full expected text.
    try
    {
        body();
    }
    catch (MException const& e)
    {
        return ErrorText(e);
    }
    return "";
}

// A fresh temporary folder with a non-ASCII name, removed afterwards.
class Files : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/drift-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        // The literal is split because a hex escape takes every hex digit that follows: without
        // the break, the final e would be read as part of \xa9.
        root_ = base_ + "/tr\xc3\xa9"
                        "e";
        ASSERT_EQ(mkdir(root_.c_str(), 0777), 0);
        // The umask belongs to the whole process. Fixing it at 022 makes the modes checked below
        // predictable: 0777 becomes 0755 for folders and 0666 becomes 0644 for files.
        oldMask_ = umask(022);
    }
    void TearDown() override
    {
        umask(oldMask_);
        std::error_code ignored;
        // Gives the owner access to the base folder again before the removal, which needs it. The
        // error_code overloads keep a failed cleanup from throwing out of TearDown.
        fs::permissions(base_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(base_, ignored);
    }

    // The same place in two forms: At gives the bytes for system calls and expected messages, P
    // gives the framework string for MFile.
    std::string At(std::string const& relative) const { return root_ + "/" + relative; }
    MStringT<60> P(std::string const& relative) const { return T(At(relative)); }

    std::string base_;
    std::string root_;
    mode_t oldMask_ = 0;
};

TEST_F(Files, QuestionsAboutAPath)
{
    Write(At("file.txt"), "12345");
    ASSERT_EQ(mkdir(At("folder").c_str(), 0777), 0);
    ASSERT_EQ(symlink("missing", At("dangling").c_str()), 0);

    EXPECT_TRUE(MFile::Exists(P("file.txt")));
    EXPECT_TRUE(MFile::Exists(P("folder/")));
    EXPECT_TRUE(MFile::Exists(P("dangling"))); // the link itself exists
    EXPECT_FALSE(MFile::Exists(P("nothing")));
    EXPECT_TRUE(MFile::IsDirectory(P("folder")));
    EXPECT_FALSE(MFile::IsDirectory(P("file.txt")));
    EXPECT_TRUE(MFile::IsPathAccessible(P("folder")));
    EXPECT_EQ(MFile::GetFileSize(P("file.txt")), 5);
    // A size of -1 stands for both a missing object and a folder, which keeps them apart from an
    // empty file with size 0.
    EXPECT_EQ(MFile::GetFileSize(P("nothing")), -1);
    EXPECT_EQ(MFile::GetFileSize(P("folder")), -1);

    // With an empty folder argument the name alone decides: a leading dot hides, and an empty name
    // has no first character to look at and is not hidden.
    EXPECT_TRUE(MFile::IsHidden(MStringT<60>(), ".profile"));
    EXPECT_FALSE(MFile::IsHidden(MStringT<60>(), "profile"));
    EXPECT_FALSE(MFile::IsHidden(MStringT<60>(), ""));

    MFile::SetFilePermissions(P("file.txt"), 0600);
    struct stat info;
    ASSERT_EQ(stat(At("file.txt").c_str(), &info), 0);
    // The mask 07777 also covers the set-id and sticky bits, so an extra bit there would fail the
    // comparison as well.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    MFile::SetFilePermissions(P("nothing"), 0600); // no object: no effect, no error
}

TEST_F(Files, CreatePathMakesEveryMissingFolderUnderTheUmask)
{
    MFile::CreatePath(P("a/b/c/"));
    struct stat info;
    for (char const* folder : {"a", "a/b", "a/b/c"})
    {
        ASSERT_EQ(stat(At(folder).c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0755u) << folder; // 0777 less the umask 022
    }
    MFile::CreatePath(P("a/b/c")); // all there: nothing to do
    MFile::CreateDir(P("a/b/c"));

    // A file where a folder should be: the message names the step that failed.
    Write(At("f"), "");
    // The path asked for is f/x/y, but the message names f, the first part that cannot be a folder
    // because a file is there.
    EXPECT_EQ(Thrown([&] { MFile::CreatePath(P("f/x/y")); }), "Could not create path \"" + At("f") + "\".");
    // CreateDir makes a single level, so the missing parent is an error here, and the message
    // gives the full argument.
    EXPECT_EQ(Thrown([&] { MFile::CreateDir(P("missing/x")); }), "Could not create path \"" + At("missing/x") + "\".");
}

TEST_F(Files, EmptyAndRootPathsAreRefused)
{
    Write(At("keep"), "x");
    // Each case pairs a label for the failure output with a call that must throw. The calls are
    // stored and run in the loop below, after the folder "sub" has been made.
    struct
    {
        char const* what;
        std::function<void()> operation;
    } const cases[] = {
        {"Delete('')",
         []
         {
             MFile::Delete("");
         }},
        {"Delete('/')",
         []
         {
             // This is called on the real root of the machine, so the refusal has to come before
             // anything is removed.
             MFile::Delete("/");
         }},
        {"Delete('//')",
         []
         {
             MFile::Delete("//");
         }},
        {"Delete('a/..')",
         [&]
         {
             // Resolves to the test's own root folder. "sub" exists by the time this runs, so the
             // call cannot fail merely because the path leads nowhere.
             MFile::Delete(P("sub/.."));
         }},
        {"Delete('a/.')",
         [&]
         {
             MFile::Delete(P("."));
         }},
        {"DeleteFile('')",
         []
         {
             MFile::DeleteFile("");
         }},
        {"Copy('', x)",
         [&]
         {
             MFile::Copy("", P("x"));
         }},
        {"Copy(x, '')",
         [&]
         {
             MFile::Copy(P("keep"), "");
         }},
        {"Copy('/', x)",
         [&]
         {
             MFile::Copy("/", P("x"));
         }},
        {"Copy(x, '/')",
         [&]
         {
             MFile::Copy(P("keep"), "/");
         }},
        {"CreateDir('')",
         []
         {
             MFile::CreateDir("");
         }},
        {"CreatePath('')",
         []
         {
             MFile::CreatePath("");
         }},
        {"CreatePath('/')",
         []
         {
             MFile::CreatePath("/");
         }},
        {"Rename('', x)",
         [&]
         {
             MFile::Rename("", P("x"));
         }},
        {"Rename(x, '')",
         [&]
         {
             MFile::Rename(P("keep"), "");
         }},
    };
    // Has to come before the loop, since the case with "sub/.." needs an existing folder to go up
    // from.
    ASSERT_EQ(mkdir(At("sub").c_str(), 0777), 0);
    for (auto const& c : cases)
        EXPECT_THROW(c.operation(), MException) << c.what;
    EXPECT_FALSE(MFile::Exists(""));
    EXPECT_FALSE(MFile::IsDirectory(""));
    // A throw alone would not show that nothing happened first: the file keeps its content, the
    // folder is still there and no target x was made.
    EXPECT_EQ(ReadFileText(At("keep")), "x");
    EXPECT_TRUE(fs::is_directory(At("sub")));
    EXPECT_FALSE(fs::exists(At("x")));
}

TEST_F(Files, CopyFileCopiesEveryByteAndNeverTruncatesItsSource)
{
    // The sizes cover an empty file, a single byte, and one byte below, at and above 65536, where
    // a copy in blocks of that size could go wrong. 200003 is three such blocks and 3395 bytes
    // more.
    for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(200003)})
    {
        std::string bytes(size, '\0');
        // The term i / 251 keeps the pattern from repeating with the 256 byte cycle of i * 7, so
        // swapped or repeated blocks show. Byte 0 is 0, while byte 65536 is 5, from 261 & 0xFF.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 251) & 0xFF);
        Write(At("source"), bytes);
        // The old content is 44 bytes long, so for the sources of 0 and 1 bytes a target that was
        // not cut to length would keep a visible tail.
        Write(At("target"), "old content that is longer than some sources");
        MFile::CopyFile(P("source"), P("target"));
        EXPECT_EQ(ReadFileText(At("target")), bytes) << size;
    }
    // The source still holds the 200003 bytes of the last round; the target does not exist yet, so
    // its mode comes from the creation.
    MFile::CopyFile(P("source"), P("new"));
    struct stat info;
    ASSERT_EQ(stat(At("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u); // 0666 less the umask, never 0777

    // The same file under another name must not be truncated.
    std::string const original = ReadFileText(At("source"));
    ASSERT_EQ(symlink(At("source").c_str(), At("alias").c_str()), 0);
    // A hard link has another path and is no link to resolve, so comparing path texts cannot
    // reveal that both names mean one file. Opening the target for writing would already empty the
    // source.
    ASSERT_EQ(link(At("source").c_str(), At("hard").c_str()), 0);
    EXPECT_THROW(MFile::CopyFile(P("source"), P("source")), MException);
    EXPECT_THROW(MFile::CopyFile(P("source"), P("alias")), MException);
    EXPECT_THROW(MFile::CopyFile(P("hard"), P("source")), MException);
    EXPECT_EQ(ReadFileText(At("source")), original);

    // Caught by hand because Thrown returns just the message, and the error code is checked here
    // too.
    try
    {
        MFile::CopyFile(P("missing"), P("t"));
        ADD_FAILURE() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(e.GetCode(), MException::CannotOpen);
    }
    EXPECT_EQ(Thrown([&] { MFile::CopyFile(P("missing"), P("t")); }),
              "File \"" + At("missing") + "\" could not be opened. Make sure that it exists.");
    EXPECT_EQ(Thrown([&] { MFile::CopyFile(P("source"), P("no/t")); }),
              "File \"" + At("no/t") +
                  "\" could not be created. Make sure there is no write-protected file "
                  "already existing.");
}

// The files below a folder, relative, with their contents ("/" marks folders).
std::set<std::string> Tree(std::string const& folder)
{
    // The iterator does not enter links to folders by default, so a link back up the tree cannot
    // make the walk endless. The set sorts the entries, since the order of the walk is not
    // specified.
    std::set<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    {
        std::string const relative = it->path().lexically_relative(folder).string();
        // Asked before is_directory, which follows links and would report a link to a folder as a
        // plain folder.
        if (it->is_symlink())
            entries.insert(relative + " -> " + fs::read_symlink(it->path()).string());
        else if (it->is_directory())
            entries.insert(relative + "/");
        else
            entries.insert(relative + " = " + ReadFileText(it->path()));
    }
    return entries;
}

TEST_F(Files, CopyCopiesAFolderTreeAndReplacesExistingFiles)
{
    MFile::CreatePath(P("src/sub/deeper"));
    MFile::CreatePath(P("src/empty"));
    Write(At("src/a.txt"), "a");
    Write(At("src/sub/b \xc3\xa9.txt"), "b");
    Write(At("src/sub/deeper/c"), "c");
    // The expected tree below has no entry for this link: Copy leaves links out, while Rename
    // across file systems keeps them.
    ASSERT_EQ(symlink("..", At("src/sub/loop").c_str()), 0); // a loop back up the tree
    MFile::CreatePath(P("dst/sub"));
    Write(At("dst/a.txt"), "stale content");
    Write(At("dst/only-in-target"), "stays");

    // The target exists already, so the copy merges: a.txt is replaced, a file found only in the
    // target stays, and the empty folder is made too.
    MFile::Copy(P("src"), P("dst"));
    std::set<std::string> const expected = {
        "a.txt = a",   "empty/",          "only-in-target = stays", "sub/", "sub/b \xc3\xa9.txt = b",
        "sub/deeper/", "sub/deeper/c = c"};
    EXPECT_EQ(Tree(At("dst")), expected);

    // A single file copies as CopyFile does.
    MFile::Copy(P("src/a.txt"), P("single"));
    EXPECT_EQ(ReadFileText(At("single")), "a");
}

TEST_F(Files, CopyRefusesATargetInsideTheSource)
{
    MFile::CreatePath(P("src/sub"));
    Write(At("src/sub/f"), "f");
    ASSERT_EQ(symlink(At("src").c_str(), At("alias").c_str()), 0);
    // The targets are the source itself, a place below an existing subfolder, one below a folder
    // that does not exist yet, and one that reaches the source through a link, where comparing the
    // texts of the paths would find nothing.
    for (char const* target : {"src", "src/sub/copy", "src/new/copy", "alias/sub/x"})
        EXPECT_EQ(Thrown([&] { MFile::Copy(P("src"), P(target)); }),
                  "Could not copy \"" + At("src") + "\" to \"" + At(target) + "\".")
            << target;
    // The refusal comes before any folder is made: not even "new" or "sub/copy" is left behind.
    EXPECT_EQ(Tree(At("src")), (std::set<std::string>{"sub/", "sub/f = f"}));
}

TEST_F(Files, RenameNeverReplacesAnExistingTarget)
{
    Write(At("a"), "a");
    Write(At("b"), "b");
    EXPECT_EQ(Thrown([&] { MFile::Rename(P("a"), P("b")); }),
              "Could not rename file \"" + At("a") + "\" to \"" + At("b") + "\".");
    EXPECT_EQ(ReadFileText(At("a")), "a");
    EXPECT_EQ(ReadFileText(At("b")), "b");

    MFile::Rename(P("a"), P("c \xc3\xa9"));
    EXPECT_FALSE(fs::exists(At("a")));
    EXPECT_EQ(ReadFileText(At("c \xc3\xa9")), "a");

    MFile::CreatePath(P("folder/inner"));
    MFile::Rename(P("folder"), P("moved"));
    EXPECT_TRUE(fs::is_directory(At("moved/inner")));
    EXPECT_THROW(MFile::Rename(P("missing"), P("x")), MException);
    // A folder cannot move below itself. "moved/inner" exists, so the failure is not due to a
    // missing parent.
    EXPECT_THROW(MFile::Rename(P("moved"), P("moved/inner/x")), MException);
}

TEST_F(Files, RenameAcrossFileSystemsCopiesThenDeletes)
{
    struct stat tmp, shm;
    // The system's rename works only within one file system, so the test needs a second one.
    // Different st_dev values prove that there is one; otherwise the test is skipped.
    if (stat("/dev/shm", &shm) != 0 || stat(root_.c_str(), &tmp) != 0 || tmp.st_dev == shm.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    char pattern[] = "/dev/shm/drift-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string const other = pattern;

    MFile::CreatePath(P("tree/sub"));
    Write(At("tree/sub/f"), "f");
    ASSERT_EQ(symlink("sub/f", At("tree/link").c_str()), 0);
    Write(At("file"), "file");
    MFile::Rename(P("tree"), T(other + "/tree"));
    MFile::Rename(P("file"), T(other + "/file"));
    EXPECT_FALSE(fs::exists(At("tree")));
    EXPECT_FALSE(fs::exists(At("file")));
    // The link arrives as a link with its relative target, so it points to the moved copy of the
    // file.
    EXPECT_EQ(Tree(other + "/tree"), (std::set<std::string>{"link -> sub/f", "sub/", "sub/f = f"}));
    EXPECT_EQ(ReadFileText(other + "/file"), "file");

    Write(At("again"), "new");
    EXPECT_THROW(MFile::Rename(P("again"), T(other + "/file")), MException); // no replacement here either
    EXPECT_EQ(ReadFileText(other + "/file"), "file");
    EXPECT_EQ(ReadFileText(At("again")), "new");
    std::error_code ignored;
    // This folder lies outside base_, so TearDown does not remove it.
    fs::remove_all(other, ignored);
}

TEST_F(Files, DeleteRemovesTreesWithoutFollowingLinks)
{
    MFile::CreatePath(P("outside"));
    Write(At("outside/precious"), "p");
    MFile::CreatePath(P("doomed/sub"));
    Write(At("doomed/sub/f"), "f");
    // Deleting has to remove the link itself. If it were followed, the file "precious" outside the
    // doomed tree would be gone.
    ASSERT_EQ(symlink(At("outside").c_str(), At("doomed/sub/link").c_str()), 0);
    ASSERT_EQ(symlink("..", At("doomed/loop").c_str()), 0);

    MFile::Delete(P("doomed"));
    EXPECT_FALSE(fs::exists(At("doomed")));
    EXPECT_EQ(ReadFileText(At("outside/precious")), "p");

    // Deleting what is no longer there is an error, not a silent success.
    EXPECT_EQ(Thrown([&] { MFile::Delete(P("doomed")); }), "Could not delete object \"" + At("doomed") + "\".");
    // DeleteFile refuses a folder with a message of its own, and the next step shows that the
    // content is still there.
    EXPECT_EQ(Thrown([&] { MFile::DeleteFile(P("outside")); }), "There is no file \"" + At("outside") + "\".");
    MFile::DeleteFile(P("outside/precious"));
    EXPECT_FALSE(fs::exists(At("outside/precious")));
}

class ExtensionFilter : public MFileFilterBase
{
public:
    // The comparison is exact, so TXT would not pass. In the listings below the filter decides
    // about files; folders are entered whatever their name.
    char Is(MStringT<60> const& name) const override { return PathBytes(Path::ExtractExtension(name)) == "txt"; }
};

// Collects the names of one folder, with a "/" behind folders. A null filter lets every file
// through. The names are sorted because a folder is not read in any promised order.
std::vector<std::string> Listed(MStringT<60> const& folder, char folders, char files, MFileFilterBase const* filter)
{
    std::vector<std::string> names;
    MFile::Iterator it(folder, folders, files, filter);
    MFileDescriptor d;
    while (it.GetNext(d))
        names.push_back(PathBytes(d.Name) + (d.Directory ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Files, IteratorListsFoldersAndFilteredFiles)
{
    MFile::CreatePath(P("list/sub"));
    Write(At("list/a.txt"), "");
    Write(At("list/b.wav"), "");
    Write(At("list/.hidden.txt"), "");
    // The byte \xff cannot occur in UTF-8. The name has to survive the way through MStringT and
    // back unchanged, or the file could be listed but not opened.
    Write(At("list/raw\xff.txt"), ""); // not UTF-8
    ASSERT_EQ(symlink("sub", At("list/link").c_str()), 0);

    ExtensionFilter const filter;
    using V = std::vector<std::string>;
    EXPECT_EQ(Listed(P("list"), 1, 1, nullptr), (V{".hidden.txt", "a.txt", "b.wav", "link/", "raw\xff.txt", "sub/"}));
    EXPECT_EQ(Listed(P("list"), 1, 0, nullptr), (V{"link/", "sub/"}));
    EXPECT_EQ(Listed(P("list"), 0, 1, &filter), (V{".hidden.txt", "a.txt", "raw\xff.txt"}));
    // A missing folder gives an empty listing and no exception.
    EXPECT_EQ(Listed(P("missing"), 1, 1, nullptr), V{});

    // A name that is not UTF-8 comes back as a path that names the file.
    MFile::Iterator it(P("list"), 0, 1, nullptr);
    MFileDescriptor d;
    bool found = false;
    while (it.GetNext(d))
        if (PathBytes(d.Name) == "raw\xff.txt")
            found = MFile::Exists(Path::AppendPath(P("list"), d.Name));
    EXPECT_TRUE(found);
}

std::vector<std::string> Strings(MStringList const& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.push_back(PathBytes(list[i]));
    return texts;
}

// Leaves out every folder whose path ends with "skip".
class SkipProgress : public MFile::GetFileListProgress
{
public:
    std::vector<std::string> asked;
    char Progress(MStringT<60> const& path) override
    {
        asked.push_back(PathBytes(path));
        // Returning 0 leaves the folder and its content out; another value lets the listing go on.
        // The path is recorded first, so refused folders can be counted as well.
        return PathBytes(Path::ExtractFileName(path)) != "skip";
    }
};

TEST_F(Files, FileListIsRelativeToTheBaseAndInNaturalOrder)
{
    MFile::CreatePath(P("l/sub/deeper"));
    MFile::CreatePath(P("l/skip"));
    for (char const* f :
         {"l/item 10.txt", "l/item 9.txt", "l/B.txt", "l/a.wav", "l/sub/c.txt", "l/sub/deeper/d.txt", "l/skip/e.txt"})
        Write(At(f), "");
    ASSERT_EQ(symlink("..", At("l/sub/up").c_str()), 0); // a loop must not be followed
    using V = std::vector<std::string>;

    MStringList flat;
    // The base is the listed folder itself, so the entries carry no "l/" in front. Without
    // recursion the subfolders appear as names only.
    MFile::GetFileList(1, 1, P("l"), P("l"), 0, flat);
    EXPECT_EQ(Strings(flat), (V{"a.wav", "B.txt", "item 9.txt", "item 10.txt", "skip", "sub"}));

    ExtensionFilter const filter;
    SkipProgress progress;
    MStringList deep;
    // An entry that is in the list beforehand has to stay there when the listing adds its own.
    deep.Add("zz-already-there");
    // The base is one level above the listed folder, so entries start with "l/". The progress
    // object refuses "l/skip", which keeps e.txt out although the filter would accept it.
    MFile::GetFileList(0, 1, T(root_), P("l"), 1, deep, &filter, &progress);
    EXPECT_EQ(Strings(deep),
              (V{"l/B.txt", "l/item 9.txt", "l/item 10.txt", "l/sub/c.txt", "l/sub/deeper/d.txt", "zz-already-there"}))
        << "the link back to the listed folder is not entered";
    // The refused folder is asked about once, by its full path and not by the relative one.
    EXPECT_EQ(std::count(progress.asked.begin(), progress.asked.end(), At("l/skip")), 1);

    MStringList folders;
    MFile::GetFileList(1, 0, T(root_), P("l/sub"), 1, folders);
    // The link leads above the listed folder: entered once, and the way
    // back down to the listed folder is not taken again.
    EXPECT_EQ(Strings(folders), (V{"l/sub/deeper", "l/sub/up", "l/sub/up/skip", "l/sub/up/sub"}));

    // Without a base the entries carry the full path; a single file adds itself.
    MStringList single;
    MFile::GetFileList(0, 1, "", P("l/B.txt"), 0, single, &filter);
    MFile::GetFileList(0, 1, P("l"), P("l/a.wav"), 0, single, &filter); // filtered out
    // A path that names nothing adds nothing, and no exception comes out of the call.
    MFile::GetFileList(0, 1, P("l"), P("l/missing.txt"), 0, single);
    MFile::GetFileList(1, 1, "", P("l/sub/deeper"), 0, single);
    EXPECT_EQ(Strings(single), (V{At("l/B.txt"), At("l/sub/deeper/d.txt")}));
}

TEST_F(Files, ExecuteFileRunsAProgramWithVerbatimArguments)
{
    // The script writes its working folder and its second argument to the file named by its first,
    // then ends with 7. The test thus sees the folder, the arguments and the exit status.
    Write(At("tool"), "#!/bin/sh\npwd > \"$1\"\nprintf '%s\\n' \"$2\" >> \"$1\"\nexit 7\n");
    // Write makes the file without the execute bit, so it could not be started as it is.
    chmod(At("tool").c_str(), 0755);
    MFile::CreatePath(P("work dir"));
    MStringList arguments;
    // A full path, because the program runs in another working folder and a relative name would
    // end up there.
    arguments.Add(P("out.txt"));
    // A shell would split this at the semicolon and expand the $(x). Arriving unchanged, it shows
    // that no shell reads the arguments.
    arguments.Add(T("a; rm -rf / $(x) \xc3\xa9"));
    // The final 1 waits for the program to end. The result is a wait status and not the plain exit
    // code, hence the macros below.
    int const status = MFile::ExecuteFile(P("tool"), &arguments, P("work dir"), 1);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(ReadFileText(At("out.txt")), At("work dir") + "\na; rm -rf / $(x) \xc3\xa9\n");

    EXPECT_EQ(Thrown([&] { MFile::ExecuteFile(P("missing-tool"), nullptr, "", 1); }),
              "Could not execute file \"" + At("missing-tool") + "\".");
    EXPECT_EQ(Thrown([&] { MFile::ExecuteFile("", nullptr, "", 0); }), "Could not execute file \"\".");
}

TEST_F(Files, FileTimesAreDateTimesOfTheRecordsCalendar)
{
    Write(At("dated"), "x");
    // utimensat takes the access time first and the modification time second. The expected texts
    // are UTC readings, so the result must not depend on the time zone of the machine.
    timespec const times[2] = {{1700000000, 0}, {951782400, 0}}; // 2023-11-14 22:13:20, 2000-02-29 00:00:00
    ASSERT_EQ(utimensat(AT_FDCWD, At("dated").c_str(), times, 0), 0);
    MDateTime modified, accessed;
    // A null pointer leaves out a time that is not wanted.
    MFile::GetFileTime(P("dated"), nullptr, &modified, &accessed);
    EXPECT_EQ(PathBytes(modified.GetString()), "2000-02-29 00:00:00");
    EXPECT_EQ(PathBytes(accessed.GetString()), "2023-11-14 22:13:20");

    MDateTime created;
    MFile::GetFileTime(P("dated"), &created, nullptr, nullptr);
    // The modification time was set back to the year 2000, so a real birth time is later, and the
    // modification time itself compares equal.
    EXPECT_GE(created.Compare(modified), 0); // birth time, or the modification time in its place

    EXPECT_EQ(Thrown([&] { MFile::GetFileTime(P("missing"), &created, nullptr, nullptr); }),
              "Cannot retrieve file time of  \"" + At("missing") + "\".");
}

} // namespace

namespace
{

// One temporary home per test process: the well-known-folder table is
// composed once per process, so every test that asks for a data folder
// shares this one. Removed when the process ends.
struct DataHome
{
    std::string root, home, global;

    // The local static is built on the first call, also when several threads call at once, and
    // destroyed at the normal end of the process. The environment changes stay in force until
    // then.
    static DataHome const& Get()
    {
        static DataHome const instance;
        return instance;
    }

    DataHome()
    {
        char pattern[] = "/tmp/drift-data-XXXXXX";
        // Going on without the folder would let the tests write into the real home, and the ASSERT
        // macros cannot be used in a constructor.
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        root = pattern;
        home = root + "/jos\xc3\xa9";
        global = root + "/global";
        fs::create_directories(home);
        fs::create_directories(global);
        setenv("HOME", home.c_str(), 1);
        // The first entry is the one expected as the global folder below; the second keeps the
        // list in its usual form with several parts.
        setenv("XDG_DATA_DIRS", (global + ":/usr/share").c_str(), 1);
        // This folder is not created, so no folder settings of the real user can be found through
        // it.
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        // Values inherited from the desktop session would move the folders away from their default
        // places below HOME, which the tests expect.
        for (char const* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR",
                                 "XDG_DOWNLOAD_DIR", "XDG_MUSIC_DIR", "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR"})
            unsetenv(name);
    }
    ~DataHome()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

using SP = MFile::SystemPath;

TEST(DataFolders, WellKnownFoldersFollowTheLinuxConventions)
{
    DataHome const& d = DataHome::Get();
    std::string const user = d.home + "/.local/share/Tarvolin";
    // The product's own folders are made on demand; the user's folders are
    // looked up and never made (a plug-in that writes nothing there leaves
    // the home as it found it).
    struct
    {
        SP::Enum value;
        std::string expected;
        // Whether the folder is there after the lookup. Home and the global folder count as true
        // because DataHome made them. The false ones rely on no other test creating such a folder
        // in the shared home.
        bool exists;
    } const cases[] = {
        {SP::GlobalData, d.global + "/Tarvolin", true},
        {SP::UserData, user, true},
        {SP::Home, d.home, true},
        {SP::SharedDocuments, d.global, true},
        {SP::Documents, d.home + "/Documents", false},
        {SP::GlobalMenu, d.global + "/Tarvolin/Menu", true},
        {SP::UserMenu, user + "/Menu", true},
        {SP::Desktop, d.home + "/Desktop", false},
        {SP::GlobalLib, d.global + "/Tarvolin/LIB", true},
        {SP::Downloads, d.home + "/Downloads", false},
        {SP::Music, d.home + "/Music", false},
        {SP::Movies, d.home + "/Videos", false},
        {SP::Pictures, d.home + "/Pictures", false},
        {SP::GlobalTemp, d.global + "/Tarvolin/tmp", true},
        {SP::Logs, d.home + "/.local/state/Tarvolin/Logs", true},
    };
    for (auto const& c : cases)
    {
        // The lookup has to come before the check of the disk, since it is what makes the
        // product's folders.
        EXPECT_EQ(PathBytes(SP::Get(c.value)), c.expected) << c.value;
        EXPECT_EQ(fs::is_directory(c.expected), c.exists) << c.expected;
    }
    for (auto pair : {std::pair{SP::GlobalMenu, SP::GlobalMenuAlias}, std::pair{SP::UserMenu, SP::UserMenuAlias},
                      std::pair{SP::Desktop, SP::DesktopAlias}, std::pair{SP::GlobalLib, SP::GlobalLibAlias}})
        EXPECT_EQ(PathBytes(SP::Get(pair.first)), PathBytes(SP::Get(pair.second)));
    EXPECT_EQ(PathBytes(MFile::GetLogPath("run.log")), d.home + "/.local/state/Tarvolin/Logs/run.log");
    // A value without a folder gives an empty path instead of an exception.
    EXPECT_EQ(PathBytes(SP::Get(SP::Enum(22))), "");
}

TEST(DataFolders, UserFolderComesFirstAndGlobalIsTheFallback)
{
    DataHome const& d = DataHome::Get();
    std::string const user = d.home + "/.local/share/Tarvolin";
    // The order of these calls matters. With 1, a missing user folder leads to the global path;
    // with 0, the user folder is made and returned; after that, the first call gives the user path
    // too. "Presets" must therefore not be used by an earlier test.
    EXPECT_EQ(PathBytes(MFile::GetDataPath_User("Presets", 1)), d.global + "/Tarvolin/Presets");
    EXPECT_FALSE(fs::exists(user + "/Presets")); // the fallback creates nothing below the user folder
    EXPECT_EQ(PathBytes(MFile::GetDataPath_User("Presets", 0)), user + "/Presets");
    EXPECT_TRUE(fs::is_directory(user + "/Presets"));
    EXPECT_EQ(PathBytes(MFile::GetDataPath_User("Presets", 1)), user + "/Presets"); // now the user's exists
    // An empty name means the user folder itself, without a slash at the end.
    EXPECT_EQ(PathBytes(MFile::GetDataPath_User("", 0)), user);

    // A global folder that cannot be made is no error: the path comes back.
    Write(d.global + "/Tarvolin/Blocked", "a file where a folder would go");
    EXPECT_EQ(PathBytes(MFile::GetDataPath_Global("Blocked/Sub")), d.global + "/Tarvolin/Blocked/Sub");
}

TEST(DataFolders, UserCopyOfAGlobalFileIsMadeOnFirstUseOnly)
{
    DataHome const& d = DataHome::Get();
    std::string const user = d.home + "/.local/share/Tarvolin";
    fs::create_directories(d.global + "/Tarvolin/Module");
    Write(d.global + "/Tarvolin/Module/a.xml", "first");
    Write(d.global + "/Tarvolin/root.xml", "root");

    EXPECT_EQ(PathBytes(MFile::GetDataPath_File_Global("Module", "a.xml")), d.global + "/Tarvolin/Module/a.xml");
    EXPECT_EQ(PathBytes(MFile::GetDataPath_File_User("Module", "a.xml")), user + "/Module/a.xml");
    EXPECT_EQ(ReadFileText(user + "/Module/a.xml"), "first");
    Write(d.global + "/Tarvolin/Module/a.xml", "second");
    // Called for its effect only. The global file has changed to "second", but the user's copy
    // exists and must not be overwritten, or changes made by the user would be lost.
    MFile::GetDataPath_File_User("Module", "a.xml");
    EXPECT_EQ(ReadFileText(user + "/Module/a.xml"), "first");

    // No global file either: the path of a file that does not exist.
    EXPECT_EQ(PathBytes(MFile::GetDataPath_File_User("Module", "none.xml")), user + "/Module/none.xml");
    // Asking for the path must not leave an empty file behind when there is nothing to copy.
    EXPECT_FALSE(fs::exists(user + "/Module/none.xml"));

    EXPECT_EQ(PathBytes(MFile::GetDataPath_File_Global_RootLevel("root.xml")), d.global + "/Tarvolin/root.xml");
    EXPECT_EQ(PathBytes(MFile::GetDataPath_File_User_RootLevel("root.xml")), user + "/root.xml");
    EXPECT_EQ(ReadFileText(user + "/root.xml"), "root");
}

TEST(DataFolders, RootListingEndsWithTheUsersWellKnownFolders)
{
    DataHome const& d = DataHome::Get();
    std::vector<MFileDescriptor> entries;
    {
        MFile::Iterator it("/", 1, 0, nullptr);
        MFileDescriptor e;
        while (it.GetNext(e))
        {
            entries.push_back(e);
            // Starts the next call with a fresh descriptor, so no flag of the last entry can show
            // up in the following one.
            e = MFileDescriptor();
        }
    }
    // Stops the test here when there are fewer than four entries, because the unsigned size() - 4
    // below would wrap around.
    ASSERT_GE(entries.size(), 4u);
    std::vector<std::string> const expected = {d.home, d.home + "/Desktop", d.home + "/Documents",
                                               d.home + "/Downloads"};
    for (size_t i = 0; i < 4; ++i)
    {
        MFileDescriptor const& e = entries[entries.size() - 4 + i];
        EXPECT_EQ(PathBytes(e.Name), expected[i]);
        // These entries carry a full path in Name. Desktop, Documents and Downloads are listed
        // although nothing makes them on disk.
        EXPECT_TRUE(e.Directory && e.PathName && e.SystemFolder) << expected[i];
    }
    // Before them, the real folders of "/" by name.
    bool sawUsr = false;
    // Written as a sum so that the unsigned arithmetic cannot go below zero. The loop covers what
    // comes before the last four entries.
    for (size_t i = 0; i + 4 < entries.size(); ++i)
    {
        EXPECT_FALSE(entries[i].SystemFolder);
        sawUsr = sawUsr || PathBytes(entries[i].Name) == "usr";
    }
    EXPECT_TRUE(sawUsr);
}

TEST(DataFolders, UsersFolderYieldsTheHomeFolderOnlyWhenItShowsNothing)
{
    DataHome const& d = DataHome::Get();
    std::vector<MFileDescriptor> entries;
    MFile::Iterator it("/home", 1, 1, nullptr);
    MFileDescriptor e;
    while (it.GetNext(e))
    {
        entries.push_back(e);
        e = MFileDescriptor();
    }
    // The real /home of the machine decides which half is checked. When it is empty, a single
    // entry stands for the user's home, with the last part of the path as its name; otherwise the
    // listing has to match the disk.
    if (fs::is_empty("/home"))
    {
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(PathBytes(entries[0].Name), PathBytes(Path::ExtractFileName(T(d.home))));
        EXPECT_TRUE(entries[0].Directory && entries[0].PathName && entries[0].SystemFolder);
        return;
    }
    // The same number as on disk means that no home entry was added to a folder that already shows
    // something.
    EXPECT_EQ(entries.size(), size_t(std::distance(fs::directory_iterator("/home"), fs::directory_iterator())));
    for (auto const& entry : entries)
        EXPECT_FALSE(entry.SystemFolder) << PathBytes(entry.Name);
}

// A stand-in xdg-open, found through PATH, that reports its one argument
// through a pipe; reading waits with a bounded poll.
class Opener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/drift-open-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string const fifo = dir_ + "/fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // The script writes the number of arguments, then each argument, with a bar behind each of
        // them, and ends the line. One argument x arrives as "1|x|" and a newline. The braces send
        // the whole line through a single opening of the pipe.
        Write(dir_ + "/xdg-open", "#!/bin/sh\n{ printf '%s|' \"$#\" \"$@\"; echo; } > \"" + fifo + "\"\n");
        chmod((dir_ + "/xdg-open").c_str(), 0755);
        // getenv gives null when the variable is not set, and a string must not be assigned from
        // null.
        if (char const* path = std::getenv("PATH"))
            oldPath_ = path;
        setenv("PATH", (dir_ + ":/usr/bin:/bin").c_str(), 1);
        // Opened for reading and writing, the pipe has a writer from the start: opening does not
        // wait for the script, and no end of file appears between two calls. Without O_NONBLOCK a
        // read with no data could hang.
        fd_ = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override
    {
        close(fd_);
        setenv("PATH", oldPath_.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // The argument that the stand-in received.
    std::string Received()
    {
        std::string text;
        while (text.find('\n') == std::string::npos)
        {
            // Waits up to 20 seconds for data each time round, since the script may start late.
            // The text returned on a timeout shows up in the failed comparison.
            pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, 20000) != 1)
                return "<no call>";
            char buffer[1024];
            ssize_t const n = read(fd_, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, size_t(n));
        }
        if (text.compare(0, 2, "1|") != 0)
            return "<not one argument: " + text + ">";
        // Cuts "1|" from the front and the bar and newline from the end, 4 characters in all:
        // "1|x|" with its newline has 5, which leaves the single x.
        return text.substr(2, text.size() - 4);
    }

    std::string dir_, oldPath_;
    int fd_ = -1;
};

TEST_F(Opener, LinksArePercentEncodedAndHandedOverAsOneArgument)
{
    // A local path becomes a file address, with space, # and % encoded. In a web address ?, = and
    // & keep their meaning and the valid escape %41 stays, but %zz is no escape, so its percent
    // sign becomes %25.
    struct
    {
        char const* url;
        char const* expected;
    } const cases[] = {
        {"/tmp/a.html", "file:///tmp/a.html"},
        {"/tmp/a b#c%.html", "file:///tmp/a%20b%23c%25.html"},
        {"https://example.com/a b?q=1&r=%41", "https://example.com/a%20b?q=1&r=%41"},
        {"https://example.com/caf\xc3\xa9\"<x>%zz", "https://example.com/caf%C3%A9%22%3Cx%3E%25zz"},
    };
    for (auto const& c : cases)
    {
        MFile::ExecuteWWW(T(c.url));
        // Read after each call, so that two addresses do not run together in the pipe.
        EXPECT_EQ(Received(), c.expected) << c.url;
    }
}

TEST_F(Opener, MailSubjectCannotInjectHeaders)
{
    // Line breaks, & and = in the subject have to be encoded, or the rest of the text would be
    // taken for further fields of the mail. The @ is encoded in the subject but stays in the
    // address.
    MFile::ExecuteMail("support@example.com", T("Hi\r\nBcc: evil@x.org&body=caf\xc3\xa9 50%"));
    EXPECT_EQ(Received(),
              "mailto:support@example.com?subject=Hi%0D%0ABcc%3A%20evil%40x.org%26body%3Dcaf%C3%A9%2050%25");
    // Here the address itself holds ? and =, which would start a field list if they were left
    // alone. An empty subject adds no subject part.
    MFile::ExecuteMail(T("a?cc=b@x.org"), "");
    EXPECT_EQ(Received(), "mailto:a%3Fcc%3Db@x.org");
}

TEST_F(Opener, BrowserShowsTheCorrectedPath)
{
    // The slash at the end is dropped, but the space stays as it is: a folder is handed over as a
    // path and not as an address.
    MFile::ExecuteBrowser(T(dir_ + "/sub dir/"));
    EXPECT_EQ(Received(), dir_ + "/sub dir");
}

TEST_F(Opener, WithoutAnOpenerTheMessageGivesWhatCouldNotBeOpened)
{
    ASSERT_EQ(unlink((dir_ + "/xdg-open").c_str()), 0);
    // PATH now names a folder without any opener, so one installed on the machine is not found
    // either. TearDown puts the old value back.
    setenv("PATH", dir_.c_str(), 1);
    // The folder has to exist, since a missing path given to ExecuteFile leads to the "Could not
    // execute file" message instead.
    ASSERT_EQ(mkdir((dir_ + "/a folder").c_str(), 0700), 0);
    EXPECT_EQ(Thrown([] { MFile::ExecuteWWW(T("https://example.com/a b")); }),
              "No web browser could be started. The address is:\n\nhttps://example.com/a b");
    EXPECT_EQ(Thrown([] { MFile::ExecuteMail("help@example.com", "Hi"); }),
              "No mail program could be started. The address is:\n\nhelp@example.com");
    EXPECT_EQ(Thrown([&] { MFile::ExecuteFile(T(dir_ + "/a folder/"), nullptr, "", 0); }),
              "No file manager could be started. The folder is:\n\n" + dir_ + "/a folder");
}

} // namespace

namespace
{

TEST(DataFolders, ThreadsAskingAtOnceAllGetTheSameFolders)
{
    // Sets the environment before any thread runs, because changing it while others read it is not
    // allowed.
    DataHome::Get();
    constexpr int kThreads = 8;
    // Lets the threads go on together once all eight have arrived, so their lookups overlap as
    // much as possible.
    std::latch start(kThreads);
    // Has its full size from the start. Each thread adds to its own inner list only, so no lock is
    // needed.
    std::vector<std::vector<std::string>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                // Each thread begins at another value, so different folders are asked for at the
                // same moment. Thread 2 asks for 2, 3 and so on, and ends with 0 and 1.
                for (int v = 0; v < SP::Count; ++v)
                    seen[size_t(t)].push_back(PathBytes(SP::Get(SP::Enum((v + t) % SP::Count))));
                // Turns the list to the right by t places so that it begins with value 0 and can
                // be compared with the others. Thread 1 has 1, 2, ..., 0 and gets 0, 1, 2, ...
                // This needs t to be no larger than SP::Count.
                std::rotate(seen[size_t(t)].rbegin(), seen[size_t(t)].rbegin() + t, seen[size_t(t)].rend());
            });
    // The lists may be compared only after every thread has ended, as they are written without a
    // lock.
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[size_t(t)], seen[0]) << t;
}

} // namespace
