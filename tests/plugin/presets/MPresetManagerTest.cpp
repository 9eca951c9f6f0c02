/*
 * Runs preset managers against real files below the fixture's root. Initialize only binds a
 * manager to a file; LoadXML reads that file when it differs from what was last seen; Change
 * brings the document up to date under the file lock, edits and saves it, while ChangeShown
 * refuses to edit a document that is out of date. The seen stamp and the generation number show
 * what happened: a new generation means that the document was replaced. Other tests cover
 * unreadable files, size bounds and the former file format. The last two store and load the small
 * record that names the current preset.
 */
#include "PresetTestSupport.h"

#include <optional>
#include <fcntl.h>
#include <sys/stat.h>

#include "support/plugin/MInertPresetManagerGui.h"
#include "files/MFileLock.h"
#include "kernel/text/MStringTestSupport.h"
#include "streams/MMemoryStream.h"
#include "presets/MPresetManager.h"
#include "xml/MXmlLoadBounds.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPresetManagerTestFile
{

namespace
{

using namespace PresetTest;
using Result = MPresetManager::ChangeResult;

class PresetManagerTest : public DataHomeTest
{
protected:
    // A manager of the database name, read once.
    void Bind(MPresetManager& manager, char const* name = "mcolor", std::string const& path = "")
    {
        // Only binds; reading starts when the test calls LoadXML or Change. An empty path lets the
        // name choose the file.
        manager.Initialize(owner, MStringT<60>(name), nullptr, M(path));
    }

    Owner owner;
};

// The database file written as a document of the given text (any form the
// reader takes).
void WriteDocument(std::string const& path, char const* xml)
{
    // Goes past the manager on purpose, so the file's stamp is one that no manager has seen yet.
    WriteBytes(path, xml);
}

TEST_F(PresetManagerTest, AnUnboundManagerReadsWritesAndCreatesNothing)
{
    MPresetManager manager;
    // The first round uses a manager that was never initialized, the second one bound to an empty
    // name and path. Both must behave alike.
    for (int bound = 0; bound < 2; ++bound)
    {
        if (bound)
            manager.Initialize(owner, MStringT<60>(), nullptr, MStringT<60>());
        EXPECT_FALSE(manager.IsBound());
        manager.LoadXML();
        manager.LoadXMLForced();
        // The edit is applied to the document in memory even though there is no file to save to,
        // hence Unchanged and not Saved. Binding to nothing again keeps the document, so after two
        // rounds each name is there twice.
        EXPECT_EQ(manager.Change(AddPreset{"Kept in memory"}), Result::Unchanged);
        EXPECT_EQ(manager.ChangeShown(AddPreset{"Shown"}), Result::Unchanged);
        EXPECT_EQ(manager.Save(), Result::Unchanged);
        manager.UpdateXMLTime();
    }
    EXPECT_EQ(PresetNames(manager.GetDocument()),
              (std::vector<std::string>{"Kept in memory", "Shown", "Kept in memory", "Shown"}));
    // Checked after all the calls, so it covers reading, both kinds of change, saving and updating
    // the time.
    EXPECT_FALSE(fs::exists(root + "/data")) << "no data folder made";
    EXPECT_TRUE(manager.GetFilePathInUse().IsEmpty());
}

TEST_F(PresetManagerTest, ANewManagerHasItsDefaultsAndReadsNothingUntilAsked)
{
    MPresetManager manager;
    // The stamp of a manager that has read nothing: a fixed early date and size 0.
    MFileStamp const& seen = manager.GetSeenStamp();
    EXPECT_EQ(Text(seen.modified.GetString()), "1980-01-01 00:00:00");
    EXPECT_EQ(seen.size, 0);
    EXPECT_EQ(Text(manager.GetCaptionText()), "Presets");
    EXPECT_EQ(Text(manager.GetOnlineExchangeAddress()), std::string(MCompanyWWW) + "/presetexchange.php");
    EXPECT_EQ(manager.GetShowName(), 1);
    // The same object, not an equal copy: changes to the state show in the current preset at once.
    EXPECT_EQ(&manager.GetCurrentPreset(), &manager.GetState());
    EXPECT_EQ(manager.GetPresetWindow(), nullptr);
    EXPECT_EQ(manager.GetPresetsButton(), nullptr);
    Bind(manager);
    EXPECT_TRUE(manager.IsBound());
    EXPECT_FALSE(fs::exists(root + "/data")) << "binding reads nothing";
}

TEST_F(PresetManagerTest, PathsFollowTheNameOrTheExplicitPath)
{
    std::string const explicitPath = root + "/elsewhere/my.db";
    struct
    {
        std::string path;
        // The former file's name always follows the database name, but its full path is empty when
        // an explicit path is given. There is then no former file to fall back on.
        std::string file, fileName, previousName, previous;
    } const cases[] = {
        {"", Data("mcolor.presets"), "mcolor.presets", "mcolorpresets.xml", Data("mcolorpresets.xml")},
        {explicitPath, explicitPath, "my.db", "mcolorpresets.xml", ""},
    };
    for (auto const& c : cases)
    {
        MPresetManager manager;
        Bind(manager, "mcolor", c.path);
        EXPECT_EQ(Text(manager.GetPresetFilePath()), c.file);
        EXPECT_EQ(Text(manager.GetPresetFileName()), c.fileName);
        EXPECT_EQ(Text(manager.GetPresetFileNamePrev()), c.previousName);
        EXPECT_EQ(Text(manager.GetPresetFilePathPrev()), c.previous);
    }
}

TEST_F(PresetManagerTest, AMachineWideDatabaseIsCopiedToTheUserOnFirstUse)
{
    // Only the machine-wide folder has the database at first, so the presets and the user's file
    // found after loading must come from it.
    WriteDocument(Global() + "/MADSR.presets", "<MADSRpresets><preset name=\"Factory\"/></MADSRpresets>");
    MPresetManager manager;
    Bind(manager, "MADSR");
    manager.LoadXML();
    EXPECT_EQ(PresetNames(manager.GetDocument()), std::vector<std::string>{"Factory"});
    EXPECT_TRUE(fs::exists(Data("MADSR.presets")));
    // The original stays as the text it was; later changes go to the user's copy.
    EXPECT_EQ(ReadBytes(Global() + "/MADSR.presets"), "<MADSRpresets><preset name=\"Factory\"/></MADSRpresets>");
}

TEST_F(PresetManagerTest, WithAnExplicitPathNoFormerFileIsRead)
{
    // Placed where a manager bound by name alone would find it, so an empty document shows that
    // the explicit path rules it out.
    WriteDocument(Data("mcolorpresets.xml"), "<mcolorpresets><preset name=\"Old\"/></mcolorpresets>");
    MPresetManager manager;
    Bind(manager, "mcolor", root + "/elsewhere/my.db");
    manager.LoadXML();
    EXPECT_TRUE(PresetNames(manager.GetDocument()).empty());
    // Even with nothing read, the root element is named after the database and not after the file
    // "my.db".
    EXPECT_EQ(Text(manager.GetDocument().GetName()), "mcolorpresets");
    // Made only now, so the reading above had to cope with a path whose folder did not exist.
    fs::create_directories(root + "/elsewhere");
    EXPECT_EQ(manager.Change(AddPreset{"New"}), Result::Saved);
    EXPECT_TRUE(fs::exists(root + "/elsewhere/my.db"));
    EXPECT_TRUE(fs::exists(root + "/elsewhere/my.db.lock")) << "the lock file beside the database";
}

TEST_F(PresetManagerTest, InitializeWithTheSameBindingKeepsTheDocumentAndTheWindow)
{
    // Static because a method of a local class cannot use the function's ordinary variables. It is
    // set to zero separately, as a static keeps its value if the test runs again in the same
    // process.
    static int destroyed = 0;
    destroyed = 0;
    struct CountingGui final : MInertPresetManagerGui
    {
        void DestroyPresetWindow(MPresetManager::MPresetWindow*) override { ++destroyed; }
    } gui;
    // Optional, so that the replacement can be ended before the test does.
    std::optional<MScopedService<MPresetManagerGui>> installed;
    installed.emplace(MPresetManagerGui::Installed, gui);
    alignas(8) static char window[8];
    // Only an address to compare; there is no window behind it, so nothing may use it as one.
    auto* const fakeWindow = reinterpret_cast<MPresetManager::MPresetWindow*>(window);

    WriteDocument(Data("mcolor.presets"), "<mcolorpresets><preset name=\"A\"/></mcolorpresets>");
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    manager.SetPresetWindow(fakeWindow);
    unsigned long long const generation = manager.GetGeneration();
    Owner other;
    alignas(8) char control[8];
    // Name and path are unchanged, so only the owner and the parent control are exchanged. The
    // document, its generation and the open window stay.
    manager.Initialize(other, MStringT<60>("mcolor"), reinterpret_cast<MControl*>(control), MStringT<60>());
    EXPECT_EQ(manager.GetOwner(), &other);
    EXPECT_EQ(manager.GetParent(), reinterpret_cast<MControl*>(control));
    EXPECT_EQ(manager.GetGeneration(), generation);
    EXPECT_EQ(PresetNames(manager.GetDocument()), std::vector<std::string>{"A"});
    EXPECT_EQ(manager.GetPresetWindow(), fakeWindow);
    EXPECT_EQ(destroyed, 0);

    // Another name (a name differing only in case names another file).
    manager.Initialize(other, MStringT<60>("MColor"), nullptr, MStringT<60>());
    // The new binding drops what belonged to the old one: the document is emptied under a new
    // generation and the window is destroyed, which raises the count from 0 to 1.
    EXPECT_NE(manager.GetGeneration(), generation);
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 0);
    EXPECT_EQ(Text(manager.GetDocument().GetName()), "mcolorpresets") << "the root keeps its name";
    EXPECT_EQ(manager.GetPresetWindow(), nullptr);
    EXPECT_EQ(destroyed, 1);
    // A save before reading finds the other file unread: nothing replaced.
    WriteDocument(Data("MColor.presets"), "<MColorpresets><preset name=\"B\"/></MColorpresets>");
    // The manager has not read the new file, so its stamp does not match what is on disk. Saving
    // here would put an empty document in place of preset B.
    EXPECT_EQ(manager.Save(), Result::Stale);
    EXPECT_EQ(ReadBytes(Data("MColor.presets")), "<MColorpresets><preset name=\"B\"/></MColorpresets>");
    manager.LoadXML();
    EXPECT_EQ(PresetNames(manager.GetDocument()), std::vector<std::string>{"B"});

    manager.SetPresetWindow(fakeWindow);
    {
        // Ends with this block, and its destructor hands the window to the counting gui, which
        // makes the count 2.
        MPresetManager gone;
        gone.SetPresetWindow(fakeWindow);
    }
    EXPECT_EQ(destroyed, 2) << "the window goes with its manager";
    installed.reset();
    // Takes the made-up address away from the manager before its destructor runs, which would
    // otherwise pass it to whatever gui is installed by then.
    manager.SetPresetWindow(nullptr);
}

TEST_F(PresetManagerTest, TheOwnWriteIsNotReadBack)
{
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    EXPECT_FALSE(fs::exists(Data("mcolor.presets"))) << "nothing written before the first change";
    EXPECT_EQ(manager.Change(AddPreset{"A"}), Result::Saved);
    EXPECT_TRUE(manager.GetDocument().HasPresetMark());
    // Taken after the first save. The manager remembers the stamp of its own write, so neither the
    // loads nor the second change below find anything new to read, and the number stays.
    unsigned long long const generation = manager.GetGeneration();
    manager.LoadXML();
    EXPECT_EQ(manager.GetGeneration(), generation);
    EXPECT_EQ(manager.Change(AddPreset{"B"}), Result::Saved);
    manager.LoadXML();
    EXPECT_EQ(manager.GetGeneration(), generation);
    EXPECT_EQ(PresetNames(manager.GetDocument()), (std::vector<std::string>{"A", "B"}));
    manager.LoadXMLForced();
    // The content is the same as before, so only the generation can tell that the file was read
    // again.
    EXPECT_NE(manager.GetGeneration(), generation) << "the forced reading reads whatever the stamp";
    EXPECT_EQ(PresetNames(manager.GetDocument()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(PresetManagerTest, AnOutsideRewriteOfEqualSizeAndTimeIsReadByItsInode)
{
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    ASSERT_EQ(manager.Change(AddPreset{"Alpha"}), Result::Saved);
    std::string const file = Data("mcolor.presets");
    // Keeps the access and modification times, so that the replacement file can be given exactly
    // the same ones.
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    // The same bytes but one name, in a new file renamed into place, its
    // time set back to the old one to the nanosecond.
    std::string bytes = ReadBytes(file);
    size_t const at = bytes.find("Alpha");
    ASSERT_NE(at, std::string::npos);
    // Both names have five letters, so the file size and any lengths stored in the file still fit.
    bytes.replace(at, 5, "Omega");
    WriteBytes(file + ".new", bytes);
    timespec const times[2] = {before.st_atim, before.st_mtim};
    // Set before the rename, so the file already has its old time when it appears under the
    // database's name.
    ASSERT_EQ(utimensat(AT_FDCWD, (file + ".new").c_str(), times, 0), 0);
    ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
    MFileStamp const now = MFile::GetFileStamp(M(file));
    // These three checks prove the setup: size and time agree with what the manager saw and only
    // the inode differs. Without them the reading below could have happened for another reason.
    EXPECT_EQ(now.size, manager.GetSeenStamp().size);
    EXPECT_EQ(now.modified.DateTimeToNanoSeconds(), manager.GetSeenStamp().modified.DateTimeToNanoSeconds());
    EXPECT_NE(now.inode, manager.GetSeenStamp().inode);

    unsigned long long const generation = manager.GetGeneration();
    manager.LoadXML();
    EXPECT_NE(manager.GetGeneration(), generation);
    // The packed preset's name on the element was replaced, its content
    // still says "Alpha": the element is what lists show.
    EXPECT_EQ(PresetNames(manager.GetDocument()), std::vector<std::string>{"Omega"});
}

TEST_F(PresetManagerTest, TwoManagersOfOneDatabaseKeepEachOthersChanges)
{
    MPresetManager first, second;
    Bind(first);
    Bind(second);
    // Both managers read before either writes, so each holds a document that the other's change
    // makes out of date.
    first.LoadXML();
    second.LoadXML();
    EXPECT_EQ(first.Change(AddPreset{"First"}), Result::Saved);
    // The second manager's document lacks "First" at this point. Saving that document as it was
    // would lose the preset; reading again before the edit keeps both.
    EXPECT_EQ(second.Change(AddPreset{"Second"}), Result::Saved) << "a quick change reads the file under the lock";
    first.LoadXML();
    EXPECT_EQ(PresetNames(first.GetDocument()), (std::vector<std::string>{"First", "Second"}));

    // A change of what the first showed before the second wrote is stale.
    EXPECT_EQ(second.Change(AddPreset{"Third"}), Result::Saved);
    // Tells a change refused beforehand from one that was made and then not saved: the edit must
    // not even be called.
    bool applied = false;
    EXPECT_EQ(first.ChangeShown(
                  [&](MXmlItem& root)
                  {
                      applied = true;
                      return AddPreset{"Lost"}(root);
                  }),
              Result::Stale);
    EXPECT_FALSE(applied);
    // Edits the document directly, without Change, so that Save itself has to notice the newer
    // file. The forced load then throws this edit away, which is why its name is missing from the
    // list below.
    AddPreset{"Edited in memory"}(first.GetDocument());
    EXPECT_EQ(first.Save(), Result::Stale) << "the save steps themselves refuse a stale document";
    first.LoadXMLForced();
    EXPECT_EQ(PresetNames(first.GetDocument()), (std::vector<std::string>{"First", "Second", "Third"}));
    AddPreset const fourth{"Fourth"};
    // Accepted this time, because the document was read after the last outside write.
    EXPECT_EQ(first.ChangeShown(fourth), Result::Saved);
    second.LoadXML();
    EXPECT_EQ(PresetNames(second.GetDocument()), (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
    // An edit that returns false reports that it changed nothing, and the manager then has nothing
    // to save.
    EXPECT_EQ(first.Change([](MXmlItem&) { return false; }), Result::Unchanged);
}

TEST_F(PresetManagerTest, AnUnpackedFileIsPackedAndWrittenBackOnce)
{
    std::string const file = Data("mcolor.presets");
    // A current file in plain text, with one preset at the top and one in a folder, so both must
    // be found and packed while loading.
    WriteDocument(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mcolorpresets><preset name=\"A\" Hue=\"1\"/>"
                        "<Directory Name=\"F\"><preset name=\"B\" info=\"b\"/></Directory></mcolorpresets>");
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    std::string const written = ReadBytes(file);
    ASSERT_EQ(written.substr(0, 4), std::string("\0MBX", 4));
    // The manager must take over the stamp of the file it wrote back. Otherwise the next LoadXML
    // would see a foreign change and read its own output again.
    EXPECT_EQ(manager.GetSeenStamp(), MFile::GetFileStamp(M(file))) << "the write-back is the own write";
    unsigned long long const generation = manager.GetGeneration();
    manager.LoadXML();
    EXPECT_EQ(manager.GetGeneration(), generation);
    EXPECT_EQ(ReadBytes(file), written);

    MPresetManager other;
    // For this manager the packed file is new, yet packing finds nothing left to do, so the bytes
    // stay the same.
    Bind(other);
    other.LoadXML();
    EXPECT_EQ(ReadBytes(file), written) << "a packed file is not written again";
    EXPECT_EQ(PresetNames(other.GetDocument()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(PresetManagerTest, TheTextFormIsWrittenWhileMBXIsDisabled)
{
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    // The switch is shared by the whole process, so it is on just for this change. The result is
    // kept in a variable and checked only after the switch is off again.
    MXmlItem::DisableMBX = 1;
    Result const result = manager.Change(
        [](MXmlItem& root)
        {
            MXmlItem* preset = root.AddSubItem(MStringT<60>("preset"));
            preset->SetAttribute(MStringT<60>("name"), MVariant("T"));
            preset->AddSubItem(MStringT<60>("state"))->SetAttribute(MStringT<60>("X"), MVariant("1"));
            return true;
        });
    MXmlItem::DisableMBX = 0;
    EXPECT_EQ(result, Result::Saved);
    EXPECT_EQ(ReadBytes(Data("mcolor.presets")).substr(0, 5), "<?xml");
    MXmlItem* const preset = manager.GetDocument().GetFirstSubItem();
    ASSERT_NE(preset, nullptr);
    MMemoryStream content;
    // The packed content inside the preset follows the switch too: it is text, like the file
    // around it.
    preset->GetValue(content, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(content.GetData()), 5), "<?xml");
    MPresetManager reader;
    Bind(reader);
    // Reads with the switch off, so a file written as text remains readable under the normal
    // setting.
    reader.LoadXML();
    EXPECT_EQ(PresetNames(reader.GetDocument()), std::vector<std::string>{"T"});
}

// A file that exists but cannot be read: nothing replaces its presets until
// it reads again.
TEST_F(PresetManagerTest, AnUnreadableFileBlocksSavingUntilItReadsAgain)
{
    std::string const file = Data("mcolor.presets");
    std::string good;
    {
        MPresetManager writer;
        Bind(writer);
        writer.LoadXML();
        ASSERT_EQ(writer.Change(AddPreset{"Precious"}), Result::Saved);
        // A valid database in its stored form. The cases below cut it in half or read it under a
        // small bound, and it also serves as the repaired file.
        good = ReadBytes(file);
    }
    std::string const expected = "The preset file \"" + file +
                                 "\" could not be read, so it was left unchanged and nothing was saved. Move it "
                                 "elsewhere to start afresh with an empty one.";
    struct
    {
        char const* what;
        std::string bytes;
        long long bound; // the reader's bound while reading; 0 for the standard one
    } const cases[] = {
        {"garbage", "\x01\x02 not a document at all", 0},
        {"truncated MBX", good.substr(0, good.size() / 2), 0},
        {"over the reader's bound", good, 16},
    };
    for (auto const& c : cases)
    {
        // Written before the manager exists, so its first reading already meets the bad file.
        WriteBytes(file, c.bytes);
        MPresetManager manager;
        Bind(manager);
        if (c.bound != 0)
            MLibraryInternals::MXmlLoadBounds::documentBytes = c.bound;
        manager.LoadXML();
        // The flag sets this apart from a file that is merely missing: in both cases the document
        // is empty, but here presets may still exist on disk.
        EXPECT_TRUE(manager.IsFileUnreadable()) << c.what;
        EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 0) << c.what;
        // Change, ChangeShown and Save must all refuse with the same message, for each of them
        // could replace the file.
        EXPECT_EQ(ErrorOf([&] { manager.Change(AddPreset{"New"}); }), expected) << c.what;
        EXPECT_EQ(ErrorOf([&] { manager.ChangeShown(AddPreset{"New"}); }), expected) << c.what;
        // Puts a preset into the empty document, so that Save has something it could wrongly write
        // over the file.
        AddPreset{"New"}(manager.GetDocument());
        EXPECT_EQ(ErrorOf([&] { manager.Save(); }), expected) << c.what;
        // Reading is tried again on each load. A second failure must keep the block and not take
        // the unchanged stamp for a file that is up to date.
        manager.LoadXML();
        EXPECT_EQ(ErrorOf([&] { manager.Save(); }), expected) << c.what << ": tried again, still unreadable";
        EXPECT_EQ(ReadBytes(file), c.bytes) << c.what;

        // Repaired (or, past the bound, read by a reader that takes it): the
        // next reading lifts the block.
        MLibraryInternals::MXmlLoadBounds::documentBytes = MXmlItem::MaxDocumentBytes;
        WriteBytes(file, good);
        manager.LoadXML();
        EXPECT_FALSE(manager.IsFileUnreadable()) << c.what;
        // Change starts from the repaired content, so "Precious" comes first and the "New" added
        // to the blocked document is gone: the list has it once, not twice.
        EXPECT_EQ(manager.Change(AddPreset{"New"}), Result::Saved) << c.what;
        EXPECT_EQ(PresetNames(manager.GetDocument()), (std::vector<std::string>{"Precious", "New"})) << c.what;
        WriteBytes(file, good);
    }

    // Moved away: a fresh start.
    WriteBytes(file, "garbage");
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    EXPECT_TRUE(manager.IsFileUnreadable());
    fs::rename(file, file + ".damaged");
    // No LoadXML comes between: Change itself finds the file gone, lifts the block and starts an
    // empty database, while the damaged file keeps its bytes under its new name.
    EXPECT_EQ(manager.Change(AddPreset{"Fresh"}), Result::Saved);
    EXPECT_EQ(PresetNames(manager.GetDocument()), std::vector<std::string>{"Fresh"});
    EXPECT_EQ(ReadBytes(file + ".damaged"), "garbage");
}

TEST_F(PresetManagerTest, ASaveThatTheReaderCouldNotLoadAgainIsRefused)
{
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    ASSERT_EQ(manager.Change(AddPreset{"Small"}), Result::Saved);
    std::string const file = Data("mcolor.presets");
    std::string const before = ReadBytes(file);
    // Lowered only after the small database was saved, so the refusal below comes from the size of
    // the new preset.
    MLibraryInternals::MXmlLoadBounds::documentBytes = 1024;
    std::string const error = ErrorOf(
        [&]
        {
            manager.Change(
                [](MXmlItem& root)
                {
                    MXmlItem* preset = root.AddSubItem(MStringT<60>("preset"));
                    preset->SetAttribute(MStringT<60>("name"), MVariant("Large"));
                    // 2000 characters take more than 1024 bytes on their own, so the saved
                    // document must pass the bound.
                    preset->SetAttribute(MStringT<60>("Data"), MVariant(Wide(std::string(2000, 'x').c_str())));
                    return true;
                });
        });
    // Put back before the checks, since the bound is shared by the process. ErrorOf has caught the
    // exception, so this line is reached.
    MLibraryInternals::MXmlLoadBounds::documentBytes = MXmlItem::MaxDocumentBytes;
    EXPECT_EQ(error, "The presets were not saved: the preset file \"" + file +
                         "\" would grow too large to be read again. The file was left unchanged.");
    // The size is judged before the database is replaced, so the earlier presets survive the
    // refusal.
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(PresetManagerTest, TheFormerFileIsReadUntilTheFirstChangeAndNeverWritten)
{
    std::string const former = Data("mcolorpresets.xml");
    char const* const text = "<mcolorpresets><preset name=\"Old\" Hue=\"3\"/></mcolorpresets>";
    // Only the former file exists here, so every preset found by the first load must come from it.
    WriteDocument(former, text);
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    unsigned long long const generation = manager.GetGeneration();
    EXPECT_EQ(PresetNames(manager.GetDocument()), std::vector<std::string>{"Old"});
    EXPECT_FALSE(manager.GetDocument().GetFirstSubItem()->HasAttribute(MStringT<60>("compressed")))
        << "nothing packed from the former file";
    EXPECT_FALSE(fs::exists(Data("mcolor.presets")));
    manager.LoadXML();
    EXPECT_NE(manager.GetGeneration(), generation) << "read on every LoadXML while the current file is missing";
    MPresetManager forced;
    Bind(forced);
    // The forced reading looks at the current file alone, which is still missing, and so ends with
    // an empty document.
    forced.LoadXMLForced();
    EXPECT_TRUE(PresetNames(forced.GetDocument()).empty()) << "the forced reading knows no former file";

    // The change starts from the former file's presets, so the new file holds "Old" as well as
    // "New". From then on the current file exists and is the one read.
    EXPECT_EQ(manager.Change(AddPreset{"New"}), Result::Saved);
    EXPECT_EQ(ReadBytes(former), text);
    MPresetManager reader;
    Bind(reader);
    reader.LoadXML();
    EXPECT_EQ(PresetNames(reader.GetDocument()), (std::vector<std::string>{"Old", "New"}));
}

TEST_F(PresetManagerTest, TheFileLockIsReentrantAcrossManagersOfOneThread)
{
    MPresetManager first, second;
    Bind(first);
    Bind(second);
    first.LoadXML();
    // Held until the test ends. Each Change below takes the same lock again in this thread; if
    // that were not allowed, it would wait for a lock that its own caller holds.
    MFileLock held(first.GetPresetFilePath());
    EXPECT_TRUE(held.IsHeld());
    EXPECT_EQ(first.Change(AddPreset{"A"}), Result::Saved);
    // Reads the file again first, so "A" is kept even though this manager had never loaded
    // anything.
    EXPECT_EQ(second.Change(AddPreset{"B"}), Result::Saved);
    EXPECT_EQ(PresetNames(second.GetDocument()), (std::vector<std::string>{"A", "B"}));
}

} // namespace

} // namespace MPresetManagerTestFile

// The state record's stored form: the ID only when set, never the name;
// loading derives the name from the text after the ID's last "~" unless an
// older document carries "CurrentPresetName".
TEST(PresetManagerState, StoresTheIDAndDerivesTheName)
{
    // The name is what follows the last "~": "Pads~Soft~Wide" gives "Wide", an ID without "~" is
    // the name itself, and "Pads~" gives an empty name. A stored name goes before the derived one,
    // even when there is no ID.
    struct Case
    {
        char const* id;         // attribute "CurrentPresetID" (null: none)
        char const* storedName; // attribute "CurrentPresetName" (null: none)
        char const* expectedName;
    } const cases[] = {
        {"Pads~Soft~Wide", nullptr, "Wide"},
        {"Wide", nullptr, "Wide"},
        {"Pads~", nullptr, ""},
        {"~", nullptr, ""},
        {nullptr, nullptr, ""},
        {"Pads~Soft~Wide", "My wide pad", "My wide pad"},
        {nullptr, "Only a name", "Only a name"},
    };
    for (Case const& c : cases)
    {
        MXmlItem element("S");
        if (c.id != nullptr)
            element.SetAttribute(MStringAndHashT<24>("CurrentPresetID"), MVariant(MStringT<60>(c.id)));
        if (c.storedName != nullptr)
            element.SetAttribute(MStringAndHashT<24>("CurrentPresetName"), MVariant(MStringT<60>(c.storedName)));
        MPresetManagerState state;
        // Filled beforehand, so that a missing attribute must clear the field: with neither
        // attribute present, both texts have to end up empty.
        state.currentPresetID = "stale";
        state.currentPresetName = "stale";
        // The second argument gives the direction, false for loading and true for saving. The same
        // Store call serves both.
        MXmlStore loading(element, false);
        state.Store(loading);
        EXPECT_EQ(Text(state.currentPresetID), c.id != nullptr ? c.id : "") << (c.id ? c.id : "(none)");
        EXPECT_EQ(Text(state.currentPresetName), c.expectedName) << (c.id ? c.id : "(none)");
    }
}

TEST(PresetManagerState, ASaveWritesOnlyASetIDAndLoadsBackWithTheDerivedName)
{
    MStringAndHashT<24> const idKey("CurrentPresetID");
    MStringAndHashT<24> const nameKey("CurrentPresetName");
    for (char const* id : {"Pads~Soft~Wide", "Wide", "Pads~", ""})
    {
        MPresetManagerState state;
        state.currentPresetID = id;
        // Differs from every name the IDs below would give, so it would be noticed if it were
        // saved and came back.
        state.currentPresetName = "Shown name";
        MXmlItem element("S");
        MXmlStore saving(element, true);
        state.Store(saving);
        EXPECT_FALSE(element.HasAttribute(nameKey)) << id;
        // An empty ID writes no attribute at all, and loading turns the missing attribute back
        // into an empty text.
        EXPECT_EQ(element.HasAttribute(idKey), *id != 0) << id;

        MPresetManagerState loaded;
        MXmlStore loading(element, false);
        loaded.Store(loading);
        std::string const text(id);
        // The expected name is worked out here separately. For "Pads~" the "~" is at 4, and the
        // rest from position 5, the end of the text, is empty.
        std::size_t const tilde = text.rfind('~');
        EXPECT_EQ(Text(loaded.currentPresetID), text);
        EXPECT_EQ(Text(loaded.currentPresetName), tilde == std::string::npos ? text : text.substr(tilde + 1)) << id;
    }
}
