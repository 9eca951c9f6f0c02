/*
 * Runs the MFile operations on real files in a temporary folder and compares the results with what
 * streams, POSIX calls and std::filesystem see there. The Files fixture makes the folder and fixes
 * the umask before each test and undoes both afterwards. Paths start as UTF-8 names relative to
 * the test root: At gives the absolute bytes for direct calls, P the same path as text for MFile.
 * Failures are compared as whole messages, which Thrown fetches from the exception, so the wording
 * and the quoted path are part of what is tested.
 */
#include "MFile.h"

#include "MException.h"
#include "MPathFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Path = MPathFormat<0>;

// T and S are meant as exact inverses, even for bytes that are not UTF-8: the iterator test
// expects a name holding 0xff to come out of S unchanged.
MStringT<60> T(std::string const& utf8) { return MPathText::Decode(utf8); }
std::string S(MStringT<60> const& text) { return MPathText::Encode(text); }

void Write(std::string const& path, std::string const& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // when Write returns. Old content is replaced. The folder must exist already, because a failed
    // open is not reported.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as "", just like an empty one; where the difference matters, the tests ask
// fs::exists as well.
std::string Read(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // Inserting an empty buffer sets the failbit of text, but str() still returns "", so empty
    // files need no case of their own.
    text << in.rdbuf();
    return text.str();
}

std::string Message(MException const& e) { return S(e.GetMessage()); }

// The message of the MException that body throws; "" when it throws none.
template <typename Body>
std::string Thrown(Body&& body)
{
    // Exceptions of other types pass through and fail the test in the framework, so a wrong
    // exception type is not mistaken for "no error".
    try
    {
        body();
    }
    catch (MException const& e)
    {
        return Message(e);
    }
    return "";
}

// A fresh temporary folder with a non-ASCII name, removed afterwards.
class Files : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/drift-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        // The literal is split because a hex escape takes in all hex digits that follow it, and
        // "e" is one; the bytes c3 a9 are one accented letter in UTF-8.
        root_ = base_ + "/tr\xc3\xa9" "e";
        ASSERT_EQ(mkdir(root_.c_str(), 0777), 0);
        // With a fixed mask the tests can expect exact modes: folders 0777 less 022 give 0755,
        // files 0666 less 022 give 0644. The mask belongs to the whole process, so the old one is
        // kept for TearDown.
        oldMask_ = umask(022);
    }
    void TearDown() override
    {
        umask(oldMask_);
        std::error_code ignored;
        // Removing entries needs the owner's rights on the folder, so they are added first. The
        // error_code overloads keep a failed cleanup from throwing out of TearDown.
        fs::permissions(base_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(base_, ignored);
    }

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
    EXPECT_TRUE(MFile::Exists(P("dangling")));   // the link itself exists
    EXPECT_FALSE(MFile::Exists(P("nothing")));
    EXPECT_TRUE(MFile::IsDirectory(P("folder")));
    EXPECT_FALSE(MFile::IsDirectory(P("file.txt")));
    EXPECT_TRUE(MFile::IsPathAccessible(P("folder")));
    EXPECT_EQ(MFile::GetFileSize(P("file.txt")), 5);
    EXPECT_EQ(MFile::GetFileSize(P("nothing")), -1);
    // stat gives a size for folders too, but GetFileSize answers -1 for them, as for a missing
    // path.
    EXPECT_EQ(MFile::GetFileSize(P("folder")), -1);

    // With an empty folder argument the leading dot of the name decides; the empty name checks
    // that a first character is not taken for granted.
    EXPECT_TRUE(MFile::IsHidden(MStringT<60>(), ".profile"));
    EXPECT_FALSE(MFile::IsHidden(MStringT<60>(), "profile"));
    EXPECT_FALSE(MFile::IsHidden(MStringT<60>(), ""));

    MFile::SetFilePermissions(P("file.txt"), 0600);
    struct stat info;
    ASSERT_EQ(stat(At("file.txt").c_str(), &info), 0);
    // st_mode also holds the file type: 0100600 & 07777 leaves 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    MFile::SetFilePermissions(P("nothing"), 0600);   // no object: no effect, no error
}

TEST_F(Files, CreatePathMakesEveryMissingFolderUnderTheUmask)
{
    // The trailing slash must not produce an extra, empty step. The loop below checks the folders
    // in between as well, since they are made by the same call.
    MFile::CreatePath(P("a/b/c/"));
    struct stat info;
    for (char const* folder : {"a", "a/b", "a/b/c"})
    {
        ASSERT_EQ(stat(At(folder).c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0755u) << folder;   // 0777 less the umask 022
    }
    MFile::CreatePath(P("a/b/c"));   // all there: nothing to do
    // CreateDir accepts a folder that is already there, as CreatePath does; an exception here
    // would fail the test.
    MFile::CreateDir(P("a/b/c"));

    // A file where a folder should be: the message names the step that failed.
    Write(At("f"), "");
    EXPECT_EQ(Thrown([&] { MFile::CreatePath(P("f/x/y")); }), "Could not create path \"" + At("f") + "\".");
    // CreateDir makes a single level, so the missing parent is an error, and the message names the
    // whole requested path.
    EXPECT_EQ(Thrown([&] { MFile::CreateDir(P("missing/x")); }),
              "Could not create path \"" + At("missing/x") + "\".");
}

TEST_F(Files, EmptyAndRootPathsAreRefused)
{
    Write(At("keep"), "x");
    // The operations are stored as functions and run in the loop below, so their paths are built
    // and used only after "sub" exists. The text in what identifies a failing row.
    struct { char const* what; std::function<void()> operation; } const cases[] = {
        {"Delete('')", [] { MFile::Delete(""); }},
        {"Delete('/')", [] { MFile::Delete("/"); }},
        {"Delete('//')", [] { MFile::Delete("//"); }},
        {"Delete('a/..')", [&] { MFile::Delete(P("sub/..")); }},
        {"Delete('a/.')", [&] { MFile::Delete(P(".")); }},
        {"DeleteFile('')", [] { MFile::DeleteFile(""); }},
        {"Copy('', x)", [&] { MFile::Copy("", P("x")); }},
        {"Copy(x, '')", [&] { MFile::Copy(P("keep"), ""); }},
        {"Copy('/', x)", [&] { MFile::Copy("/", P("x")); }},
        {"Copy(x, '/')", [&] { MFile::Copy(P("keep"), "/"); }},
        {"CreateDir('')", [] { MFile::CreateDir(""); }},
        {"CreatePath('')", [] { MFile::CreatePath(""); }},
        {"CreatePath('/')", [] { MFile::CreatePath("/"); }},
        {"Rename('', x)", [&] { MFile::Rename("", P("x")); }},
        {"Rename(x, '')", [&] { MFile::Rename(P("keep"), ""); }},
    };
    // Without this folder "sub/.." would fail because it is missing, and the row would prove
    // nothing about the refusal of "..", which here leads back to the test root.
    ASSERT_EQ(mkdir(At("sub").c_str(), 0777), 0);
    for (auto const& c : cases)
        EXPECT_THROW(c.operation(), MException) << c.what;
    // An exception alone is not enough: the source, the folder and the absent target show that
    // nothing was done before the refusal.
    EXPECT_EQ(Read(At("keep")), "x");
    EXPECT_TRUE(fs::is_directory(At("sub")));
    EXPECT_FALSE(fs::exists(At("x")));
}

TEST_F(Files, CopyFileCopiesEveryByteAndNeverTruncatesItsSource)
{
    // The sizes lie just below, at and just above 65536, and 200003 is three such blocks plus 3395
    // bytes, so bytes lost or repeated at such a boundary would show. Size 0 must still empty the
    // target.
    for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(200003)})
    {
        std::string bytes(size, '\0');
        // i * 7 alone repeats after 256 bytes; the slow term i / 251 shifts the pattern, so byte 0
        // is 0 but byte 256 is (1792 + 1) & 0xFF = 1, and swapped blocks are noticed.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 251) & 0xFF);
        Write(At("source"), bytes);
        // For the sources of 0 and 1 bytes this target is longer, so a copy that does not cut the
        // old content off leaves a visible tail.
        Write(At("target"), "old content that is longer than some sources");
        MFile::CopyFile(P("source"), P("target"));
        EXPECT_EQ(Read(At("target")), bytes) << size;
    }
    MFile::CopyFile(P("source"), P("new"));
    struct stat info;
    ASSERT_EQ(stat(At("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);   // 0666 less the umask, never 0777

    // The same file under another name must not be truncated.
    std::string const original = Read(At("source"));
    // Neither a symbolic nor a hard link shares the source's path text, so comparing paths would
    // not reveal that both names lead to the same file; opening the target for writing would then
    // empty the source.
    ASSERT_EQ(symlink(At("source").c_str(), At("alias").c_str()), 0);
    ASSERT_EQ(link(At("source").c_str(), At("hard").c_str()), 0);
    EXPECT_THROW(MFile::CopyFile(P("source"), P("source")), MException);
    EXPECT_THROW(MFile::CopyFile(P("source"), P("alias")), MException);
    EXPECT_THROW(MFile::CopyFile(P("hard"), P("source")), MException);
    EXPECT_EQ(Read(At("source")), original);

    EXPECT_EQ(Thrown([&] { MFile::CopyFile(P("missing"), P("t")); }),
              "File \"" + At("missing") + "\" could not be opened. Make sure that it exists.");
    // Here the source opens, but the folder "no" is missing, so the failure belongs to the target
    // and the message names that path.
    EXPECT_EQ(Thrown([&] { MFile::CopyFile(P("source"), P("no/t")); }),
              "File \"" + At("no/t") + "\" could not be created. Make sure there is no write-protected file "
                                       "already existing.");
}

// The files below a folder, relative, with their contents ("/" marks folders).
std::set<std::string> Tree(std::string const& folder)
{
    // The set sorts the entries, so the order in which the file system delivers them has no effect
    // on comparisons.
    std::set<std::string> entries;
    // The iterator does not follow links to folders by default, so a link back up the tree cannot
    // make this loop endless.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    {
        std::string const relative = it->path().lexically_relative(folder).string();
        // Links must be recognised first, because is_directory follows them and would report a
        // link to a folder as a folder.
        if (it->is_symlink())
            entries.insert(relative + " -> " + fs::read_symlink(it->path()).string());
        else if (it->is_directory())
            entries.insert(relative + "/");
        else
            entries.insert(relative + " = " + Read(it->path()));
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
    ASSERT_EQ(symlink("..", At("src/sub/loop").c_str()), 0);   // a loop back up the tree
    MFile::CreatePath(P("dst/sub"));
    Write(At("dst/a.txt"), "stale content");
    Write(At("dst/only-in-target"), "stays");

    MFile::Copy(P("src"), P("dst"));
    // The target is merged, not replaced: a.txt gets the new content and only-in-target stays.
    // Empty folders are copied, while the link sub/loop is left out, which also keeps the walk
    // finite.
    std::set<std::string> const expected = {
        "a.txt = a", "empty/", "only-in-target = stays", "sub/", "sub/b \xc3\xa9.txt = b", "sub/deeper/",
        "sub/deeper/c = c"};
    EXPECT_EQ(Tree(At("dst")), expected);

    // A single file copies as CopyFile does.
    MFile::Copy(P("src/a.txt"), P("single"));
    EXPECT_EQ(Read(At("single")), "a");
}

TEST_F(Files, CopyRefusesATargetInsideTheSource)
{
    MFile::CreatePath(P("src/sub"));
    Write(At("src/sub/f"), "f");
    // Through this link "alias/sub/x" lies inside the source although its text does not begin with
    // the source path.
    ASSERT_EQ(symlink(At("src").c_str(), At("alias").c_str()), 0);
    // The cases are the source itself, a new name in an existing subfolder, a target whose parent
    // does not exist yet, and a way in through the link.
    for (char const* target : {"src", "src/sub/copy", "src/new/copy", "alias/sub/x"})
        EXPECT_EQ(Thrown([&] { MFile::Copy(P("src"), P(target)); }),
                  "Could not copy \"" + At("src") + "\" to \"" + At(target) + "\".")
            << target;
    // The refusal comes before the first change: no "new/" folder has appeared.
    EXPECT_EQ(Tree(At("src")), (std::set<std::string>{"sub/", "sub/f = f"}));
}

TEST_F(Files, RenameNeverReplacesAnExistingTarget)
{
    Write(At("a"), "a");
    Write(At("b"), "b");
    // A plain rename() would silently replace b, so both contents are read back to show that
    // neither file was touched.
    EXPECT_EQ(Thrown([&] { MFile::Rename(P("a"), P("b")); }),
              "Could not rename file \"" + At("a") + "\" to \"" + At("b") + "\".");
    EXPECT_EQ(Read(At("a")), "a");
    EXPECT_EQ(Read(At("b")), "b");

    MFile::Rename(P("a"), P("c \xc3\xa9"));
    EXPECT_FALSE(fs::exists(At("a")));
    EXPECT_EQ(Read(At("c \xc3\xa9")), "a");

    MFile::CreatePath(P("folder/inner"));
    MFile::Rename(P("folder"), P("moved"));
    EXPECT_TRUE(fs::is_directory(At("moved/inner")));
    EXPECT_THROW(MFile::Rename(P("missing"), P("x")), MException);
    // A folder cannot be moved into its own subtree.
    EXPECT_THROW(MFile::Rename(P("moved"), P("moved/inner/x")), MException);
}

TEST_F(Files, RenameAcrossFileSystemsCopiesThenDeletes)
{
    // rename() cannot cross devices, so the copying path needs a second one; without it the test
    // is skipped. The order of the conditions matters: both stat results must be filled before
    // their st_dev values are compared.
    struct stat tmp, shm;
    if (stat("/dev/shm", &shm) != 0 || stat(root_.c_str(), &tmp) != 0 || tmp.st_dev == shm.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    char pattern[] = "/dev/shm/drift-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // This folder lies outside base_, so TearDown does not reach it and the test removes it itself
    // at the end.
    std::string const other = pattern;

    MFile::CreatePath(P("tree/sub"));
    Write(At("tree/sub/f"), "f");
    ASSERT_EQ(symlink("sub/f", At("tree/link").c_str()), 0);
    Write(At("file"), "file");
    MFile::Rename(P("tree"), T(other + "/tree"));
    MFile::Rename(P("file"), T(other + "/file"));
    EXPECT_FALSE(fs::exists(At("tree")));
    EXPECT_FALSE(fs::exists(At("file")));
    // Unlike Copy, a move carries the link over as a link with its target text unchanged; dropping
    // it would lose data once the source is deleted.
    EXPECT_EQ(Tree(other + "/tree"), (std::set<std::string>{"link -> sub/f", "sub/", "sub/f = f"}));
    EXPECT_EQ(Read(other + "/file"), "file");

    Write(At("again"), "new");
    EXPECT_THROW(MFile::Rename(P("again"), T(other + "/file")), MException);   // no replacement here either
    EXPECT_EQ(Read(other + "/file"), "file");
    // The source may be deleted only after a successful copy, so the refused move must leave it in
    // place.
    EXPECT_EQ(Read(At("again")), "new");
    std::error_code ignored;
    fs::remove_all(other, ignored);
}

TEST_F(Files, DeleteRemovesTreesWithoutFollowingLinks)
{
    MFile::CreatePath(P("outside"));
    Write(At("outside/precious"), "p");
    MFile::CreatePath(P("doomed/sub"));
    Write(At("doomed/sub/f"), "f");
    // One link leads out of the tree and the next leads back up it: following the first would
    // delete foreign files, following the second would not end.
    ASSERT_EQ(symlink(At("outside").c_str(), At("doomed/sub/link").c_str()), 0);
    ASSERT_EQ(symlink("..", At("doomed/loop").c_str()), 0);

    MFile::Delete(P("doomed"));
    EXPECT_FALSE(fs::exists(At("doomed")));
    EXPECT_EQ(Read(At("outside/precious")), "p");

    EXPECT_EQ(Thrown([&] { MFile::Delete(P("doomed")); }), "Could not delete object \"" + At("doomed") + "\".");
    // DeleteFile does not take folders; it reports one as if no file were there.
    EXPECT_EQ(Thrown([&] { MFile::DeleteFile(P("outside")); }), "There is no file \"" + At("outside") + "\".");
    MFile::DeleteFile(P("outside/precious"));
    EXPECT_FALSE(fs::exists(At("outside/precious")));
}

class ExtensionFilter : public MFileFilterBase
{
public:
    // Nonzero keeps the name. The extension is compared without its dot, so "a.txt" yields "txt".
    char Is(MStringT<60> const& name) const override { return S(Path::ExtractExtension(name)) == "txt"; }
};

// Marks folders with a trailing "/" and sorts the names, since a folder is read in no particular
// order.
std::vector<std::string> Listed(MStringT<60> const& folder, char folders, char files, MFileFilterBase const* filter)
{
    std::vector<std::string> names;
    MFile::Iterator it(folder, folders, files, filter);
    MFileDescriptor d;
    while (it.GetNext(d))
        names.push_back(S(d.Name) + (d.Directory ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Files, IteratorListsFoldersAndFilteredFiles)
{
    MFile::CreatePath(P("list/sub"));
    Write(At("list/a.txt"), "");
    Write(At("list/b.wav"), "");
    Write(At("list/.hidden.txt"), "");
    Write(At("list/raw\xff.txt"), "");   // not UTF-8
    ASSERT_EQ(symlink("sub", At("list/link").c_str()), 0);

    ExtensionFilter const filter;
    using V = std::vector<std::string>;
    // The link to a folder counts as a folder here, and hidden names are listed like others.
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
        if (S(d.Name) == "raw\xff.txt")
            found = MFile::Exists(Path::AppendPath(P("list"), d.Name));
    EXPECT_TRUE(found);
}

} // namespace
