/*
 * Checks how MPresetBackup packs the preset databases of a folder into an MLargeResourceLibrary
 * container and writes them back. Containers come either from Create or from HandMadeBackup, which
 * can store entry names that Create would not collect. The restore tests compare the count Restore
 * returns, or the error it raises, with what is then on disk. Together they pin down the order of
 * work: entries are filtered by name and by links, content is unpacked before anything is
 * replaced, and each database is written under its own lock file. Two tests call the name checks
 * directly, without touching the disk.
 */
#include "files/MPresetBackup.h"
#include "files/MFileLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "resources/MLargeResourceLibrary.h"
#include "resources/MResourceTestSupport.h"
#include "streams/MMemoryStream.h"
#include "text/MStringList.h"

using namespace ResourceTest;

namespace
{
// A backup container with hand-made entries: (path, content) stored bytes.
Bytes HandMadeBackup(TempFolder const& folder, std::vector<std::pair<std::string, std::string>> const& entries)
{
    MXmlItem definition(MStringT<60>("PresetBackup"));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        // The content is stored on disk under a neutral numbered name, and only the "path"
        // attribute carries the entry name under test. Names such as "../escaped.presets" or ""
        // can thus enter a container without being used as a path while it is built.
        std::string source = "source" + std::to_string(i);
        folder.Write("sources/" + source, entries[i].second);
        MXmlItem* e = definition.AddSubItem(MStringT<60>("file"));
        e->SetAttribute(MStringT<60>("path"), MVariant(MPathText::Decode(entries[i].first)));
        e->SetAttribute(MStringT<60>("srcpath"), MVariant(MPathText::Decode(source)));
    }
    MMemoryStream out;
    MLargeResourceLibrary::MItemResolver resolver;
    MLargeResourceLibrary::Compile(folder.Text("sources"), definition, out, resolver, 3);
    return StreamBytes(out);
}

std::string Content(TempFolder const& folder, std::string const& relative)
{
    Bytes b = folder.Read(relative);
    return std::string(b.begin(), b.end());
}
} // namespace

TEST(PresetBackupPool, KeepsOnlyDatabaseFilesAndRestoresThemWhole)
{
    TempFolder folder;
    // The first two files qualify, by the endings ".presets" and "presets.xml". "x.mpresets" has
    // an "m" where the dot must be, "presets" has no dot, and the last file lies in a subfolder.
    folder.Write("data/mcolor.presets", "colour presets");
    folder.Write("data/MADSRpresets.xml", std::string(100000, 'z'));
    folder.Write("data/x.mpresets", "an export");
    folder.Write("data/presets", "too short");
    folder.Write("data/sub/deep.presets", "not top level");

    MStringList names;
    MPresetBackup::FindPresetFiles(folder.Text("data"), names);
    EXPECT_EQ(2, names.GetCount());

    EXPECT_EQ(2, MPresetBackup::Create(folder.Text("data"), folder.Text("backup.presetbackup")));
    MLargeResourceLibrary library;
    library.Load(folder.Text("backup.presetbackup"));
    EXPECT_EQ("PresetBackup", Plain(library.GetName()));
    EXPECT_EQ(MPresetBackup::CompileFlags, library.GetFlags());

    // Restoring replaces the backed-up files whole and leaves others alone.
    folder.Write("target/mcolor.presets", std::string(500, 'o'));
    folder.Write("target/keep.txt", "kept");
    EXPECT_EQ(2, MPresetBackup::Restore(folder.Text("backup.presetbackup"), folder.Text("target")));
    // The old content was 500 bytes and the new one is 14, so a write that did not cut the file
    // would leave a tail and fail here.
    EXPECT_EQ("colour presets", Content(folder, "target/mcolor.presets"));
    EXPECT_EQ(std::string(100000, 'z'), Content(folder, "target/MADSRpresets.xml"));
    EXPECT_EQ("kept", Content(folder, "target/keep.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.Root / "target/x.mpresets"));
}

TEST(PresetBackupPool, EmptyFolderGivesAnEmptyDefinition)
{
    TempFolder folder;
    // Made by hand, because no file is written into it that would bring the folder into being.
    std::filesystem::create_directories(folder.Root / "data");
    // Zero files is not an error: a container is still written, and it can be loaded and restored
    // like any other.
    EXPECT_EQ(0, MPresetBackup::Create(folder.Text("data"), folder.Text("b.presetbackup")));
    MLargeResourceLibrary library;
    library.Load(folder.Text("b.presetbackup"));
    EXPECT_EQ(0, library.GetSubItemCount());
    EXPECT_EQ(0, MPresetBackup::Restore(folder.Text("b.presetbackup"), folder.Text("data")));
}

// Entries of a backup come from a file anybody may hand over: none of them
// may write outside the folder being restored.
TEST(PresetBackupPool, RestoreWritesOnlyInsideTheTargetFolder)
{
    TempFolder folder;
    // Two of the nine entries are to be written. "..presets" starts with two dots but is a single
    // name with the right ending, so a check that merely looked for ".." at the start would lose
    // it. "nested/inner.presets" stays inside the target and is still refused, for its subfolder.
    Bytes backup = HandMadeBackup(folder, {{"good.presets", "good"},
                                           {"../escaped.presets", "bad"},
                                           {"sub/../../escaped2.presets", "bad"},
                                           {"..\\escaped3.presets", "bad"},
                                           {folder.Path("absolute.presets"), "bad"},
                                           {"~/home.presets", "bad"},
                                           {"", "bad"},
                                           {"nested/inner.presets", "inner"},
                                           {"..presets", "dots in a name"}});
    folder.Write("in.presetbackup", backup);
    std::filesystem::create_directories(folder.Root / "target");

    // Refused entries are skipped without an exception and are not counted.
    EXPECT_EQ(2, MPresetBackup::Restore(folder.Text("in.presetbackup"), folder.Text("target")));
    EXPECT_EQ("good", Content(folder, "target/good.presets"));
    EXPECT_FALSE(std::filesystem::exists(folder.Root / "target/nested")) << "databases live at the top only";
    EXPECT_EQ("dots in a name", Content(folder, "target/..presets"));
    EXPECT_FALSE(std::filesystem::exists(folder.Root / "escaped.presets"));
    EXPECT_FALSE(std::filesystem::exists(folder.Root / "escaped2.presets"));
    EXPECT_FALSE(std::filesystem::exists(folder.Root / "absolute.presets"));
    // Beside each written file its lock file, which restores and preset
    // managers take; nothing else.
    int written = 0, locks = 0;
    // The walk is recursive, so a file in a subfolder would be counted too. extension() gives only
    // the last part, ".lock" for "good.presets.lock".
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder.Root / "target"))
        if (entry.is_regular_file())
            ++(entry.path().extension() == ".lock" ? locks : written);
    // Linux allows a backslash in a file name, so "..\escaped3.presets" could land inside the
    // target as one literal name. The lookups above would miss that, but this count would become
    // 3.
    EXPECT_EQ(2, written);
    EXPECT_EQ(2, locks);
    EXPECT_TRUE(std::filesystem::exists(folder.Root / "target/good.presets.lock"));
}

// A hostile container: only the bare database names are written, and the
// folder's other files (window settings, favourites, word lists) stay.
TEST(PresetBackupPool, RestoreWritesOnlyDatabaseNames)
{
    TempFolder folder;
    namespace fs = std::filesystem;
    // Only the last three entries are to be written. "y.presets" has an acceptable name and is
    // refused because a link of that name waits in the target.
    Bytes backup = HandMadeBackup(folder, {{folder.Path("abs.presets"), "bad"},
                                           {"../x.presets", "bad"},
                                           {"GPU.xml", "bad"},
                                           {"FavouritePaths.xml", "bad"},
                                           {"WORDLIST1.txt", "bad"},
                                           {"sub/x.presets", "bad"},
                                           {"y.presets", "bad"},
                                           {".", "bad"},
                                           {"A.PRESETS", "upper"},
                                           {"MADSRpresets.xml", "former"},
                                           {"mcolor.presets", "colour"}});
    folder.Write("in.presetbackup", backup);
    folder.Write("target/GPU.xml", "gpu");
    folder.Write("outside.txt", "outside");
    // Comes after the write of "target/GPU.xml", since create_symlink needs the target folder to
    // exist.
    fs::create_symlink(folder.Root / "outside.txt", folder.Root / "target/y.presets");

    EXPECT_EQ(3, MPresetBackup::Restore(folder.Text("in.presetbackup"), folder.Text("target")));
    EXPECT_EQ("upper", Content(folder, "target/A.PRESETS"));
    EXPECT_EQ("former", Content(folder, "target/MADSRpresets.xml"));
    EXPECT_EQ("colour", Content(folder, "target/mcolor.presets"));
    EXPECT_EQ("gpu", Content(folder, "target/GPU.xml"));
    EXPECT_EQ("outside", Content(folder, "outside.txt"));
    // Shows that the link was not replaced by a regular file either; the content check on
    // "outside.txt" alone would not notice that.
    EXPECT_TRUE(fs::is_symlink(folder.Root / "target/y.presets"));
    EXPECT_FALSE(fs::exists(folder.Root / "abs.presets"));
    EXPECT_FALSE(fs::exists(folder.Root / "x.presets"));
    EXPECT_FALSE(fs::exists(folder.Root / "target/sub"));
    EXPECT_FALSE(fs::exists(folder.Root / "target/FavouritePaths.xml"));
    EXPECT_FALSE(fs::exists(folder.Root / "target/WORDLIST1.txt"));
}

// A name passes if it has no separator and ends in ".presets" or "presets.xml" in either case; the
// bare endings pass as well. ".xml" alone is not enough, which keeps "GPU.xml" out. "C:a.presets"
// and "~a.presets" have the right ending but can lead elsewhere: the first is relative to a
// drive's current folder on Windows, and GetCorrectPath replaces a leading tilde with the home
// folder.
TEST(PresetBackup, DatabaseEntryNames)
{
    struct Case
    {
        char const* path;
        bool written;
    } const cases[] = {
        {"a.presets", true},
        {"MADSRpresets.xml", true},
        {"A.PRESETS", true},
        {".presets", true},
        {"presets.xml", true},
        {"sub/a.presets", false},
        {"sub\\a.presets", false},
        {"./a.presets", false},
        {"/a.presets", false},
        {"../a.presets", false},
        {"GPU.xml", false},
        {"a.mpresets", false},
        {"presets", false},
        {".", false},
        {"..", false},
        {"", false},
        {"C:a.presets", false},
        {"~a.presets", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.written, MPresetBackup::IsDatabaseEntryName(MStringT<60>(c.path))) << c.path;
}

// A looser rule than IsDatabaseEntryName: "sub/a.presets" passes here but not there, so passing
// this check does not mean an entry is restored. Pieces are compared whole, which is why "a..b"
// and "..." pass. A piece equal to ".." is refused without resolving the path, so "a/../b" fails
// although it would end at "b".
TEST(PresetBackup, EntryPathSafety)
{
    struct Case
    {
        char const* path;
        bool safe;
    } const cases[] = {
        {"a.presets", true}, {"sub/a.presets", true}, {"./a", true},       {"a..b", true}, {"...", true},
        {"", false},         {"/etc/passwd", false},  {"\\x", false},      {"..", false},  {"../a", false},
        {"a/..", false},     {"a/../b", false},       {"a\\..\\b", false}, {"~", false},   {"~/a", false},
        {"C:\\a", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.safe, MPresetBackup::IsSafeEntryPath(MStringT<60>(c.path))) << c.path;
}

TEST(PresetBackupPool, DamagedBackupReplacesNothing)
{
    TempFolder folder;
    Bytes backup = HandMadeBackup(folder, {{"a.presets", std::string(5000, 'a')}});
    // Break the compressed entry (the container's first bytes).
    backup[10] ^= 0xff;
    // XOR with 0xff flips all eight bits, so both bytes are sure to change whatever the container
    // holds there.
    backup[11] ^= 0xff;
    folder.Write("bad.presetbackup", backup);
    folder.Write("target/a.presets", "old");
    try
    {
        MPresetBackup::Restore(folder.Text("bad.presetbackup"), folder.Text("target"));
        // Reached only if Restore returns normally; FAIL then leaves the test at once. An
        // exception of another type passes the catch below and is reported by the test framework.
        FAIL() << "no exception";
    }
    catch (MException const&)
    {
    }
    // Holds only if the content is unpacked in full before the old file is touched.
    EXPECT_EQ("old", Content(folder, "target/a.presets"));
}

// A restore writes each database under its lock, as the preset managers'
// changes do: while another holder keeps it past the wait, the file stays.
TEST(PresetBackupPool, RestoreWritesUnderTheDatabasesLock)
{
    TempFolder folder;
    folder.Write("backup.presetbackup", HandMadeBackup(folder, {{"a.presets", "new"}}));
    folder.Write("target/a.presets", "old");
    std::string error;
    {
        // Takes the path of the database itself, not that of the ".lock" file beside it.
        MFileLock held(folder.Text("target/a.presets"));
        // The restore runs on a second thread and so competes with this one for the lock. An
        // exception leaving a thread function would end the whole program, so ErrorText turns it
        // into text inside the thread.
        std::thread restore(
            [&] {
                error = ErrorText(
                    [&] { MPresetBackup::Restore(folder.Text("backup.presetbackup"), folder.Text("target")); });
            });
        // Must stay inside the block: "held" is released at its end, and a restore still waiting
        // could then succeed. Joining also makes it correct to read "error" below without further
        // locking.
        restore.join();
    }
    EXPECT_EQ("The file \"" + (folder.Root / "target/a.presets").string() +
                  "\" is being changed by another program. Please try again in a moment.",
              error);
    EXPECT_EQ("old", Content(folder, "target/a.presets"));
    // The same call succeeds once the lock is free, so the lock alone was what stopped the first
    // one.
    EXPECT_EQ(1, MPresetBackup::Restore(folder.Text("backup.presetbackup"), folder.Text("target")));
    EXPECT_EQ("new", Content(folder, "target/a.presets"));
}

// An entry that inflates past the document bound (a preset database is a
// document) is refused before any file is written or replaced.
TEST(PresetBackupPool, EntryPastTheDocumentBoundIsRefusedBeforeAnythingIsWritten)
{
    TempFolder folder;
    // "a.presets" is small and comes first, so a restore that wrote entry by entry would have
    // replaced it before meeting the large one. The 3 MiB of zeros compress to very little; only
    // their inflated size passes the 1 MiB bound set below.
    Bytes backup = HandMadeBackup(folder, {{"a.presets", "new"}, {"b.presets", std::string(3 << 20, '\0')}});
    folder.Write("bomb.presetbackup", backup);
    folder.Write("target/a.presets", "old");
    // Declared after the container is built, so that the lowered bound applies to the restore and
    // not to the compiling.
    LoweredDocumentBound bound(1 << 20);
    EXPECT_EQ("The document is too large to load.",
              ErrorText([&] { MPresetBackup::Restore(folder.Text("bomb.presetbackup"), folder.Text("target")); }));
    EXPECT_EQ("old", Content(folder, "target/a.presets"));
    EXPECT_FALSE(std::filesystem::exists(folder.Root / "target/b.presets"));
}

// Symbolic links already inside the target folder lead nowhere: an entry
// whose path meets a link (to a folder, to a file, dangling, at any depth)
// is skipped, and nothing is written outside the folder or through a link.
TEST(PresetBackupPool, RestoreWritesNothingThroughLinks)
{
    TempFolder folder;
    // Only "ok.presets" is to be written. The entries with a subfolder already fail the rule for
    // database names, so "filelink.presets" and "dangling.presets" are the ones for which the link
    // itself decides.
    Bytes backup = HandMadeBackup(folder, {{"dirlink/a.presets", "bad"},
                                           {"filelink.presets", "bad"},
                                           {"dangling.presets", "bad"},
                                           {"gone/b.presets", "bad"},
                                           {"real/sublink/c.presets", "bad"},
                                           {"real/ok.presets", "bad"},
                                           {"ok.presets", "fine"}});
    folder.Write("in.presetbackup", backup);
    folder.Write("outside/precious.txt", "precious");
    std::filesystem::create_directories(folder.Root / "target/real");
    namespace fs = std::filesystem;
    fs::create_directory_symlink(folder.Root / "outside", folder.Root / "target/dirlink");
    fs::create_symlink(folder.Root / "outside/precious.txt", folder.Root / "target/filelink.presets");
    // fs::exists follows links and reports false for this one, so a check built on it would take
    // the name as free. Opening it for writing would then create "outside/missing.txt".
    fs::create_symlink(folder.Root / "outside/missing.txt", folder.Root / "target/dangling.presets");
    fs::create_directory_symlink(folder.Root / "outside/nothere", folder.Root / "target/gone");
    fs::create_directory_symlink(folder.Root / "outside", folder.Root / "target/real/sublink");

    EXPECT_EQ(1, MPresetBackup::Restore(folder.Text("in.presetbackup"), folder.Text("target")));
    EXPECT_EQ("fine", Content(folder, "target/ok.presets"));
    // "real" is an ordinary folder, so this entry is skipped for its subfolder and not for a link.
    EXPECT_FALSE(fs::exists(folder.Root / "target/real/ok.presets"));
    EXPECT_EQ("precious", Content(folder, "outside/precious.txt"));
    int outside = 0;
    // Counts whatever regular files lie outside the target, so a lock file created through a
    // folder link would show up as well as a database. "precious.txt" is the one expected.
    for (auto const& entry : fs::recursive_directory_iterator(folder.Root / "outside"))
        outside += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(1, outside);
    EXPECT_FALSE(fs::exists(folder.Root / "outside/missing.txt"));
    EXPECT_FALSE(fs::exists(folder.Root / "outside/nothere"));
    // The links are left as they were.
    EXPECT_TRUE(fs::is_symlink(folder.Root / "target/filelink.presets"));
    // is_symlink looks at the link itself, so it can confirm a dangling link, for which exists
    // would give false.
    EXPECT_TRUE(fs::is_symlink(folder.Root / "target/dangling.presets"));
    EXPECT_TRUE(fs::is_symlink(folder.Root / "target/dirlink"));
}
