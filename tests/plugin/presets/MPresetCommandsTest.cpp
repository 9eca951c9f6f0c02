// The preset window's headless commands against a scripted window: every
// call with its texts verbatim, for ok, cancel, "No", Escape and failures,
// on a database in a data home of the test's own.
#include "PresetTestSupport.h"

#include "files/MPresetBackup.h"
#include "kernel/xml/XmlTestSupport.h"
#include "presets/MPresetCommands.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlLoadBounds.h"
#include "support/plugin/ScriptedPresetCommandUI.h"

#include <memory>

namespace
{
namespace PresetCommandsTest
{

using namespace PresetTest;
using ScriptedPresetUI::Answer;
using ScriptedPresetUI::ScriptedPresetCommandUI;
using Choice = MPresetCommandUI::AddOrReplace;
using Lines = std::vector<std::string>;

// Gives the tests a tree to copy from, save or inspect, separate from any manager's document. The
// caller owns it.
std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, xml);
    auto document = std::make_unique<MXmlItem>();
    document->LoadXML(stream);
    return document;
}

// The tree without values (stored presets are packed): element names, a
// preset's "info", another element's "Name" (attribute keys ignore case, so
// a preset's "name" would read as "Name").
std::string Shape(MXmlItem const& item)
{
    std::string out = Text(item.GetName());
    char const* const key = out == "preset" ? "info" : "Name";
    // An attribute that is present but empty prints as "[]", an absent one prints nothing, so the
    // import tests can tell a removed info from an emptied one.
    if (item.GetAttributes().Find(MStringT<60>(key)) != nullptr)
        out += std::string("[") + Text(item.GetAttribute(MStringT<60>(key), MStringT<60>())) + "]";
    if (item.GetSubItemCount() > 0)
    {
        out += "{";
        // Siblings are printed in document order, so a shape also pins where an import placed its
        // elements. A folder "Pads" holding one plain preset reads "Directory[Pads]{preset}".
        for (MXmlItem const* c = item.GetFirstSubItem(); c != nullptr; c = c->GetNext())
            out += Shape(*c) + (c->GetNext() != nullptr ? " " : "");
        out += "}";
    }
    return out;
}

// Joins the texts around MCompany, so the expected window texts follow that constant instead of
// repeating its value.
std::string Vendor(std::string const& before, std::string const& after)
{
    return before + MCompany + after;
}

// Each expected call is one line with its fields joined by "|", the kind of window first. The
// scripted window records its calls in this form, and the tests compare whole lines.
std::string const BackupWindow = "file save|BackupPresets|" + Vendor("Backup presets for all ", " software") +
                                 "|Preset backup files|presetbackup|/|62";
std::string const RestoreWindow = "file load|BackupRestorePresets|" +
                                  Vendor("Restore presets from backup for all ", " software") +
                                  "|Preset backup files|presetbackup|/|62";
std::string const RestoreQuestion = "yesno|" +
                                    Vendor("Are you sure you want to replace all preset files for every ",
                                           " software with the contents of the backup?") +
                                    "|default yes";
std::string const ExportWindow = "file save|ExportPresets|Export a preset directory|Preset files|mpresets|/|62";
// Shares the "ExportPresets" key with the export window but ends in an info field, whose text
// comes back in the answer and goes in front of the imported presets' infos.
std::string const ImportWindow =
    "file load|ExportPresets|Import a preset directory|Preset files|mpresets|/|62|info field";
std::string const ImportQuestion = "question|Do you want to replace the contents of the selected folder or add the "
                                   "imported presets next to existing presets?|Add|Replace|Cancel|default 2";
std::string const ImportAllWindow = "folder|ImportAllFiles|Import all files from a directory|/";

// Accepts a file or folder window with a path. With an empty path it also serves as the "yes" to
// the restore question, which needs no path.
Answer Ok(std::string path, std::string info = std::string())
{
    Answer answer;
    answer.ok = true;
    answer.path = std::move(path);
    answer.info = std::move(info);
    return answer;
}

// An answer left at its defaults: a closed file or folder window, and also the "No" to the restore
// question.
Answer Cancelled()
{
    return Answer();
}

// Answers the add-or-replace question only, which is why ok and path stay at their defaults.
Answer Chosen(Choice choice)
{
    Answer answer;
    answer.choice = choice;
    return answer;
}

// Four presets in all: r1 at the root, p1 and p2 in Pads, z in Randomizer, which plays the hidden
// folder in the export and import tests. Counts further down build on these four.
char const* const DatabaseXml = "<cmd><preset name=\"r1\" info=\"one\"/>"
                                "<Directory Name=\"Pads\"><preset name=\"p1\"/><preset name=\"p2\" info=\"x\"/>"
                                "</Directory><Directory Name=\"Randomizer\"><preset name=\"z\"/></Directory></cmd>";
// The root reads "cmdpresets" and not "cmd", because Seed copies only the children of the parsed
// element into the manager's own document.
char const* const DatabaseShape =
    "cmdpresets{preset[one] Directory[Pads]{preset preset[x]} Directory[Randomizer]{preset}}";
// Holds three presets, counting the one in the sub-folder, hence the "3 new presets" expected
// below. The blanks before "old" show when an info is trimmed, and "pads" differs from the
// database's "Pads" only in case. The outer folder "Other" is never inserted, only its children.
char const* const ImportXml = "<Directory Name=\"Other\"><preset name=\"i1\" info=\"  old\"/><preset name=\"i2\"/>"
                              "<Directory Name=\"pads\"><preset name=\"i3\"/></Directory></Directory>";

class PresetCommands : public DataHomeTest
{
protected:
    void SetUp() override
    {
        // The data home has to exist before the manager is initialized and Seed saves the first
        // cmd.presets into it.
        DataHomeTest::SetUp();
        manager.Initialize(owner, MStringT<60>("cmd"), nullptr, MStringT<60>());
        Seed(manager, DatabaseXml);
    }

    // The document replaced by xml's children and saved.
    static void Seed(MPresetManager& into, std::string const& xml)
    {
        auto const parsed = Parse(xml);
        // Reads the stored file first, since a change based on an outdated document is refused as
        // stale. That lets Seed reset the database even after another manager or a restore has
        // written it.
        into.LoadXML();
        // Returning true from the change asks for the save, and anything but Saved fails the test.
        // The ASSERT leaves only Seed, not the test that called it.
        ASSERT_EQ(into.ChangeShown(
                      [&](MXmlItem& document)
                      {
                          document.DeleteAllSubItems();
                          for (MXmlItem const* child = parsed->GetFirstSubItem(); child != nullptr;
                               child = child->GetNext())
                              *document.AddSubItem(child->GetName()) = *child;
                          return true;
                      }),
                  MPresetManager::ChangeResult::Saved);
    }

    // The database as stored, read by another manager.
    std::string Stored()
    {
        // A fresh manager starts from the file, so a change that exists only in the fixture's own
        // document does not show up here.
        MPresetManager reader;
        reader.Initialize(owner, MStringT<60>("cmd"), nullptr, MStringT<60>());
        reader.LoadXML();
        return Shape(reader.GetDocument());
    }

    // Searches the root's direct children only, with exact case, and returns null if none matches.
    // The pointer goes into the live document, so it must be fetched again after each Seed or
    // reload, which replace the elements.
    MXmlItem* FolderNamed(char const* name)
    {
        for (MXmlItem* child = manager.GetDocument().GetFirstSubItem(); child != nullptr; child = child->GetNext())
            if (Text(child->GetAttribute(MStringT<60>("Name"), MStringT<60>())) == name)
                return child;
        return nullptr;
    }

    // Saves the XML in the file form the import reads, under the test's root folder. A name with a
    // folder in it needs that folder to exist already.
    std::string WriteImport(std::string const& name, std::string const& xml)
    {
        std::string const path = root + "/" + name;
        Parse(xml)->SaveMBX(M(path), 1);
        return path;
    }

    // Declared before the manager, which is initialized with it, so it is destroyed after the
    // manager.
    Owner owner;
    MPresetManager manager;
    ScriptedPresetCommandUI ui;
};

// ---------------------------------------------------------------------------
// Backup and restore

TEST_F(PresetCommands, BackupReportsTheDatabaseFilesAndRestoreWritesThemBack)
{
    // Together with the cmd.presets that SetUp saved, the first two make the three files reported.
    // The .mpresets file is a folder export and is neither counted nor restored.
    WriteBytes(Data("mcolor.presets"), "colour bytes");
    WriteBytes(Data("MADSRpresets.xml"), "<adsr/>");
    WriteBytes(Data("x.mpresets"), "not a database");
    std::string const before = ReadBytes(Data("cmd.presets"));
    std::string const backup = root + "/all.presetbackup";

    ui.script = {Ok(backup)};
    MPresetCommands::Backup(manager, ui);
    EXPECT_EQ(ui.calls,
              (Lines{BackupWindow, "busy on", "busy off", "info|Backup has been successful for 3 preset files."}));

    // Into an emptied data folder: the databases come back byte for byte,
    // the folder export does not.
    for (char const* name : {"mcolor.presets", "MADSRpresets.xml", "x.mpresets", "cmd.presets"})
        fs::remove(Data(name));
    ui.calls.clear();
    // The first answer picks the backup, the second says yes to replacing the files.
    ui.script = {Ok(backup), Ok("")};
    MPresetCommands::BackupRestore(manager, ui);
    EXPECT_EQ(ui.calls, (Lines{RestoreWindow, RestoreQuestion, "busy on", "busy off",
                               "info|Restore has been successful, processed 3 preset files.", "reload"}));
    EXPECT_EQ(ReadBytes(Data("mcolor.presets")), "colour bytes");
    EXPECT_EQ(ReadBytes(Data("MADSRpresets.xml")), "<adsr/>");
    EXPECT_EQ(ReadBytes(Data("cmd.presets")), before);
    EXPECT_FALSE(fs::exists(Data("x.mpresets")));
    EXPECT_EQ(Shape(manager.GetDocument()), DatabaseShape) << "the window's database is read again";
}

TEST_F(PresetCommands, BackupAndRestoreSequences)
{
    std::string const backup = root + "/b.presetbackup";
    // Only cmd.presets exists in the data folder at this point, so exactly one file goes in.
    ASSERT_EQ(MPresetBackup::Create(M(Data()), M(backup)), 1);
    std::string const damaged = root + "/damaged.presetbackup";
    WriteBytes(damaged, "no container");
    // The expected error texts come from running the same operation directly, so the table does
    // not repeat their wording. The two ASSERTs below make sure that something was thrown, as
    // ErrorOf would otherwise hand back "<no exception>" as the text to compare.
    std::string const damagedMessage = ErrorOf([&] { MPresetBackup::Restore(M(damaged), M(root + "/scratch")); });
    std::string const unwritable = root + "/missing/b.presetbackup";
    std::string const unwritableMessage = ErrorOf([&] { MPresetBackup::Create(M(Data()), M(unwritable)); });
    ASSERT_NE(damagedMessage, "<no exception>");
    ASSERT_NE(unwritableMessage, "<no exception>");

    // The two ways to back out of a restore differ: cancelling the file window still reloads the
    // database, while "No" to the question does not. A damaged container fails after the question,
    // and the database is read again then too.
    struct
    {
        char const* what;
        bool restore;
        std::deque<Answer> script;
        Lines calls;
        bool reread; // the window's database was read again
    } const cases[] = {
        {"backup cancelled", false, {Cancelled()}, {BackupWindow}, false},
        {"backup into a folder that is not there",
         false,
         {Ok(unwritable)},
         {BackupWindow, "busy on", "busy off", "error|" + unwritableMessage},
         false},
        {"restore window cancelled still reads again", true, {Cancelled()}, {RestoreWindow, "reload"}, true},
        {"No reads nothing again", true, {Ok(backup), Cancelled()}, {RestoreWindow, RestoreQuestion}, false},
        {"restore",
         true,
         {Ok(backup), Ok("")},
         {RestoreWindow, RestoreQuestion, "busy on", "busy off",
          "info|Restore has been successful, processed 1 preset files.", "reload"},
         true},
        {"damaged container",
         true,
         {Ok(damaged), Ok("")},
         {RestoreWindow, RestoreQuestion, "busy on", "busy off", "error|" + damagedMessage, "reload"},
         true},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the document in memory is emptied, the file keeps its presets. A bare "cmdpresets"
        // afterwards therefore proves that nothing was read.
        manager.GetDocument().DeleteAllSubItems(); // only a read brings the presets back
        ui.calls.clear();
        ui.script = c.script;
        if (c.restore)
            MPresetCommands::BackupRestore(manager, ui);
        else
            MPresetCommands::Backup(manager, ui);
        EXPECT_EQ(ui.calls, c.calls);
        // A leftover answer would mean that a window the case expects was never opened.
        EXPECT_TRUE(ui.script.empty());
        EXPECT_EQ(Shape(manager.GetDocument()), c.reread ? DatabaseShape : "cmdpresets");
        Seed(manager, DatabaseXml);
    }
}

// ---------------------------------------------------------------------------
// Export and import

TEST_F(PresetCommands, ExportOfTheRootRoundTripsEveryFolder)
{
    std::string const path = root + "/all.mpresets";
    // No folder is selected yet, which stands for the root and exports the whole document.
    ui.script = {Cancelled()};
    MPresetCommands::ExportDirectory(manager, ui);
    EXPECT_EQ(ui.calls, (Lines{ExportWindow}));
    EXPECT_FALSE(fs::exists(path));

    ui.calls.clear();
    ui.script = {Ok(path)};
    std::string const stored = ReadBytes(Data("cmd.presets"));
    MPresetCommands::ExportDirectory(manager, ui);
    EXPECT_EQ(ui.calls, (Lines{ExportWindow}));
    MXmlItem exported;
    exported.Load(M(path));
    // Dump compares the values as well, where Shape would show only names and infos.
    EXPECT_EQ(XmlTest::Dump(exported), XmlTest::Dump(manager.GetDocument())) << "hidden folders included";
    EXPECT_EQ(ReadBytes(Data("cmd.presets")), stored) << "the database is untouched";

    // One folder: its own element.
    ui.calls.clear();
    ui.script = {Ok(path)};
    ui.selectedFolder = FolderNamed("Pads");
    MPresetCommands::ExportDirectory(manager, ui);
    exported.Load(M(path));
    EXPECT_EQ(Shape(exported), "Directory[Pads]{preset preset[x]}");

    ui.calls.clear();
    // The folder does not exist, so the save fails. The message depends on the failure, and only
    // its "error|" start is checked: rfind from position 0 matches at the very beginning or not at
    // all.
    ui.script = {Ok(root + "/missing/x.mpresets")};
    MPresetCommands::ExportDirectory(manager, ui);
    ASSERT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[1].rfind("error|", 0), 0u) << ui.calls[1];
}

TEST_F(PresetCommands, ImportSequencesChangeOnlyOnAddOrReplace)
{
    std::string const file = WriteImport("in.mpresets", ImportXml);
    std::string const broken = root + "/broken.mpresets";
    WriteBytes(broken, "\x01\x02 not a document");
    // Loading the same file directly yields the message the command is expected to show.
    std::string const brokenMessage = ErrorOf(
        [&]
        {
            MXmlItem item;
            item.Load(M(broken));
        });
    // An info text is put before the old info with one blank between them, then the result is cut
    // at both ends. "  By me " with "  old" gives "By me   old", whose inner blanks stay, and a
    // preset without info gets "By me". Three blanks with "  old" leave just "old", and with no
    // old info nothing remains, so the attribute goes. Without any info text "  old" stays as it
    // is.
    struct
    {
        char const* what;
        char const* folder; // selected; null: none (the root)
        std::deque<Answer> script;
        Lines calls;
        std::string stored;
    } const cases[] = {
        {"file window cancelled", "Pads", {Cancelled()}, {ImportWindow}, DatabaseShape},
        {"Escape on the question imports nothing",
         "Pads",
         {Ok(file), Chosen(Choice::Closed)},
         {ImportWindow, ImportQuestion},
         DatabaseShape},
        {"Cancel imports nothing",
         "Pads",
         {Ok(file), Chosen(Choice::Cancel)},
         {ImportWindow, ImportQuestion},
         DatabaseShape},
        {"Add merges the file's children",
         "Pads",
         {Ok(file), Chosen(Choice::Add)},
         {ImportWindow, ImportQuestion, "info|3 new presets have been added.", "reload"},
         "cmdpresets{preset[one] Directory[Pads]{preset preset[x] preset[  old] preset Directory[pads]{preset}} "
         "Directory[Randomizer]{preset}}"},
        {"Replace into a folder keeps its name",
         "Pads",
         {Ok(file), Chosen(Choice::Replace)},
         {ImportWindow, ImportQuestion, "info|The contents have been replaced with 3 new presets.", "reload"},
         "cmdpresets{preset[one] Directory[Pads]{preset[  old] preset Directory[pads]{preset}} "
         "Directory[Randomizer]{preset}}"},
        {"Replace into the root replaces hidden folders too",
         nullptr,
         {Ok(file), Chosen(Choice::Replace)},
         {ImportWindow, ImportQuestion, "info|The contents have been replaced with 3 new presets.", "reload"},
         "cmdpresets{preset[  old] preset Directory[pads]{preset}}"},
        {"an info text goes in front, cut at both ends",
         "Pads",
         {Ok(file, "  By me "), Chosen(Choice::Replace)},
         {ImportWindow, ImportQuestion, "info|The contents have been replaced with 3 new presets.", "reload"},
         "cmdpresets{preset[one] Directory[Pads]{preset[By me   old] preset[By me] Directory[pads]{preset[By me]}} "
         "Directory[Randomizer]{preset}}"},
        {"blanks only merely cut the old info (an empty one goes)",
         "Pads",
         {Ok(file, "   "), Chosen(Choice::Replace)},
         {ImportWindow, ImportQuestion, "info|The contents have been replaced with 3 new presets.", "reload"},
         "cmdpresets{preset[one] Directory[Pads]{preset[old] preset Directory[pads]{preset}} "
         "Directory[Randomizer]{preset}}"},
        {"an unreadable file is shown and the database read again",
         "Pads",
         {Ok(broken)},
         {ImportWindow, "error|" + brokenMessage, "reload"},
         DatabaseShape},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Seed(manager, DatabaseXml);
        ui.calls.clear();
        ui.script = c.script;
        // Looked up after Seed, which has just rebuilt the folders; a pointer from the previous
        // case would be dangling.
        ui.selectedFolder = c.folder != nullptr ? FolderNamed(c.folder) : nullptr;
        MPresetCommands::ImportDirectory(manager, ui);
        EXPECT_EQ(ui.calls, c.calls);
        EXPECT_TRUE(ui.script.empty());
        // The file and the document in memory are checked separately, since a change that was
        // never saved, or a save that was never read back, would show in only one of them.
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(Shape(manager.GetDocument()), c.stored);
    }
}

TEST_F(PresetCommands, ImportFailuresAndAStaleDatabaseApplyNothing)
{
    // A nameless preset with content ends the merge; the database is read
    // again, so nothing of the file stays.
    std::string const nameless =
        WriteImport("nameless.mpresets", "<x><preset name=\"a\"/><preset><part/></preset></x>");
    // Preset "a" comes before the nameless one and can be merged before the error, so it is the
    // reload that takes it out of the document again.
    ui.script = {Ok(nameless), Chosen(Choice::Add)};
    MPresetCommands::ImportDirectory(manager, ui);
    EXPECT_EQ(ui.calls, (Lines{ImportWindow, ImportQuestion, "error|Cannot merge presets without names.", "reload"}));
    EXPECT_EQ(Shape(manager.GetDocument()), DatabaseShape);
    EXPECT_EQ(Stored(), DatabaseShape);

    // Another instance saved after the window showed the database.
    std::string const file = WriteImport("in.mpresets", ImportXml);
    MPresetManager other;
    other.Initialize(owner, MStringT<60>("cmd"), nullptr, MStringT<60>());
    // This save happens after the fixture's manager last read the file, which makes its document
    // stale. The import then has to give up its Replace and show the other instance's preset
    // instead.
    Seed(other, "<cmd><preset name=\"elsewhere\"/></cmd>");
    ui.calls.clear();
    ui.script = {Ok(file), Chosen(Choice::Replace)};
    MPresetCommands::ImportDirectory(manager, ui);
    EXPECT_EQ(ui.calls,
              (Lines{ImportWindow, ImportQuestion, std::string("error|") + MPresetCommands::StaleMessage, "reload"}));
    EXPECT_EQ(Stored(), "cmdpresets{preset}");
    EXPECT_EQ(PresetNames(manager.GetDocument()), (std::vector<std::string>{"elsewhere"}));
}

// An import is outside input: one that would make the database too large to
// be read again is refused by the save, with nothing written.
TEST_F(PresetCommands, ImportPastTheDocumentBoundWritesNothing)
{
    // Twenty presets with infos of 80 characters make the file grow by an amount that can be
    // measured, and the bound is derived from that growth.
    std::string xml = "<x>";
    for (int i = 0; i < 20; ++i)
        xml += "<preset name=\"big" + std::to_string(i) + "\" info=\"" + std::string(80, 'i') + "\"/>";
    std::string const file = WriteImport("big.mpresets", xml + "</x>");
    auto const before = static_cast<long long>(ReadBytes(Data("cmd.presets")).size());
    ui.script = {Ok(file), Chosen(Choice::Add)};
    MPresetCommands::ImportDirectory(manager, ui);
    std::string const once = ReadBytes(Data("cmd.presets"));
    auto const grown = static_cast<long long>(once.size()) - before;
    // Without growth the bound below would equal the current size and the second import would
    // prove nothing.
    ASSERT_GT(grown, 0);

    // The limit lies half a growth above the present file. With 1000 bytes before and 3000 after
    // the first import, the growth is 2000 and the limit 4000: the stored file can still be read,
    // but a second import heading for about 5000 is refused.
    struct Bound
    {
        explicit Bound(long long bytes) { MLibraryInternals::MXmlLoadBounds::documentBytes = bytes; }
        // The limit is shared by everything that loads XML in this process, so it is put back by a
        // destructor, which also runs when an ASSERT leaves the test early.
        ~Bound() { MLibraryInternals::MXmlLoadBounds::documentBytes = MXmlItem::MaxDocumentBytes; }
    } const bound(static_cast<long long>(once.size()) + grown / 2);
    ui.calls.clear();
    ui.script = {Ok(file), Chosen(Choice::Add)};
    MPresetCommands::ImportDirectory(manager, ui);
    // Window, question, error and reload; the count is asserted first because the lines below
    // index into the list.
    ASSERT_EQ(ui.calls.size(), 4u);
    EXPECT_EQ(ui.calls[2], "error|The presets were not saved: the preset file \"" + Data("cmd.presets") +
                               "\" would grow too large to be read again. The file was left unchanged.");
    EXPECT_EQ(ui.calls[3], "reload");
    EXPECT_EQ(ReadBytes(Data("cmd.presets")), once);
    // The four seeded presets and the twenty of the first import; the refused second twenty are
    // gone from memory as well.
    EXPECT_EQ(PresetNames(manager.GetDocument()).size(), 24u) << "the document as stored";
}

TEST_F(PresetCommands, ImportAllAddsEveryExportBelowTheFolderWithCategories)
{
    // The numbers in the file names tell natural order from plain text order, which would put
    // "item 10" before "item 2". One export lies in a sub-folder to show that the search goes
    // down.
    std::string const folder = root + "/exports";
    fs::create_directories(folder + "/sub");
    Parse("<x><Directory Name=\"Deep Bass\"><preset name=\"b1\"/></Directory></x>")
        ->SaveMBX(M(folder + "/sub/item 10.mpresets"), 1);
    Parse("<x><Directory Name=\"Soft Pads\"><preset name=\"s1\"/></Directory><preset name=\"top\"/></x>")
        ->SaveMBX(M(folder + "/item 9.mpresets"), 1);
    WriteBytes(folder + "/item 2.mpresets", "broken");
    Parse("<x><preset name=\"first\"/><Directory><preset name=\"lost\"/></Directory></x>")
        ->SaveMBX(M(folder + "/item 1.mpresets"), 1);
    WriteBytes(folder + "/ignored.txt", "text");
    std::string const brokenMessage = ErrorOf(
        [&]
        {
            MXmlItem item;
            item.Load(M(folder + "/item 2.mpresets"));
        });

    // In natural order: item 1 adds "first", then fails at its nameless
    // folder (what it merged stays, uncounted); item 2 cannot be read; item 9
    // adds "top" and a new "Pad" (not the existing "Pads"); item 10 "Bass".
    ui.script = {Ok(folder)};
    MPresetCommands::ImportDirectoryAll(manager, ui);
    // Item 2's read error is shown before item 1's merge error, although item 1 comes first by
    // name. The three presets counted are s1, top and b1.
    EXPECT_EQ(ui.calls,
              (Lines{ImportAllWindow, "error|" + brokenMessage, "error|Could not find required attribute (Name).",
                     "info|3 new presets have been added.", "reload"}));
    // The two plain presets are "first" and "top". The latter lands before the new "Pad" folder
    // although its file lists the folder first.
    EXPECT_EQ(Stored(), "cmdpresets{preset[one] Directory[Pads]{preset preset[x]} Directory[Randomizer]{preset} "
                        "preset preset Directory[Pad]{preset} Directory[Bass]{preset}}");

    // A cancelled window and a folder without exports still save.
    for (bool cancel : {true, false})
    {
        ui.calls.clear();
        ui.script = {cancel ? Cancelled() : Ok(root + "/home")};
        MPresetCommands::ImportDirectoryAll(manager, ui);
        EXPECT_EQ(ui.calls, cancel ? (Lines{ImportAllWindow, "reload"})
                                   : (Lines{ImportAllWindow, "info|0 new presets have been added.", "reload"}));
    }
}

// ---------------------------------------------------------------------------
// Windows that answer when they close

// Inside a host the windows answer after the command has returned: each
// command then asks its first window only and changes nothing, every
// answer opens the next window or finishes the work, and in the end the
// calls and the database are those of the same command answered at once;
// a window that never answers leaves the database as it was.
TEST_F(PresetCommands, AnswersThatComeWhenTheWindowsCloseActThen)
{
    std::string const exports = root + "/exports";
    fs::create_directories(exports);
    // Lies inside the exports folder, so the same file serves the single imports and is the one
    // export that "import all" finds.
    std::string const import = WriteImport("exports/in.mpresets", ImportXml);
    std::string const backup = root + "/later.presetbackup";
    using Command = void (*)(MPresetManager&, MPresetCommandUI&);
    // The order of the cases matters: "backup" writes the file that "restore" then reads, and it
    // holds the seeded database.
    struct
    {
        char const* what;
        Command command;
        std::deque<Answer> script;
    } const cases[] = {
        {"backup", &MPresetCommands::Backup, {Ok(backup)}},
        {"restore", &MPresetCommands::BackupRestore, {Ok(backup), Ok("")}},
        {"export", &MPresetCommands::ExportDirectory, {Ok(root + "/out.mpresets")}},
        {"import, replace", &MPresetCommands::ImportDirectory, {Ok(import, "new "), Chosen(Choice::Replace)}},
        {"import, add", &MPresetCommands::ImportDirectory, {Ok(import), Chosen(Choice::Add)}},
        {"import all", &MPresetCommands::ImportDirectoryAll, {Ok(exports)}},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Seed(manager, DatabaseXml);
        ui.calls.clear();
        ui.script = c.script;
        c.command(manager, ui);
        // Copied, as the reference for the deferred run below; the file is read at the same moment
        // for the same reason.
        Lines const atOnce = ui.calls;
        std::string const storedAtOnce = Stored();

        Seed(manager, DatabaseXml);
        // A window of its own keeps the deferred calls apart from the reference. Like ui it has no
        // folder selected, so both runs work on the root.
        ScriptedPresetCommandUI later;
        later.deferAnswers = true;
        later.script = c.script;
        c.command(manager, later);
        // Only the first window may have opened so far, even for commands that go on to ask a
        // second question.
        ASSERT_EQ(later.calls.size(), 1u);
        EXPECT_EQ(later.calls[0], atOnce[0]);
        EXPECT_EQ(Stored(), DatabaseShape) << "nothing before the first answer";
        std::size_t answers = 0;
        // Each round delivers one waiting answer, which may open the next window and so queue
        // another. The loop ends when none waits, and the count must match the script: two for a
        // restore, one for a backup.
        while (later.AnswerNext())
            ++answers;
        EXPECT_EQ(answers, c.script.size());
        EXPECT_EQ(later.calls, atOnce);
        EXPECT_EQ(Stored(), storedAtOnce);

        // Seeded again because the deferred run may have changed the database. The inner scope
        // destroys the window while its answer still waits, and the database is checked only after
        // that.
        Seed(manager, DatabaseXml);
        {
            ScriptedPresetCommandUI never;
            never.deferAnswers = true;
            never.script = c.script;
            c.command(manager, never);
            EXPECT_EQ(never.Waiting(), 1u);
        }
        EXPECT_EQ(Stored(), DatabaseShape) << "an unanswered window changes nothing";
    }
}

// ---------------------------------------------------------------------------
// Author report and the exchange buttons

TEST(PresetAuthorReport, TextsAsTheyStand)
{
    // A preset counts as undefined when its info is absent or has no "Author:" mark. In the second
    // case one of three presets has the mark, hence "Undefined: 2", and the name runs up to the
    // line feed, so its blank and carriage return stay in the report.
    struct
    {
        char const* what;
        char const* xml;
        char const* report;
        char const* firstInfo = nullptr; // set on the first preset
    } const cases[] = {
        {"no presets", "<db><Directory Name=\"E\"/></db>", "Total: 0\nUndefined: 0\n\n"},
        {"a mark mid-line, up to the line break, untrimmed", "<db><preset/><preset info=\"none\"/><preset/></db>",
         "Total: 3\nUndefined: 2\n\nAnn \r: 1", "Pad by Author: Ann \r\nmore"},
        {"only the first of two marks", "<db><preset info=\"Author: Bo Author: Cy\"/></db>",
         "Total: 1\nUndefined: 0\n\nBo Author: Cy: 1"},
        {"case merged under the first form, in sub-folders too",
         "<db><preset info=\"author: ann\"/><Directory><preset info=\"AUTHOR: ANN\"/></Directory></db>",
         "Total: 2\nUndefined: 0\n\nann: 2"},
        {"an empty author", "<db><preset info=\"x Author: \"/></db>", "Total: 1\nUndefined: 0\n\n: 1"},
        {"a longer name sorts before its prefix (blank before colon)",
         "<db><preset info=\"Author: Ann\"/><preset info=\"Author: Ann B\"/><preset info=\"Author: Zed\"/>"
         "<preset info=\"Author: Ann\"/></db>",
         "Total: 4\nUndefined: 0\n\nAnn B: 1\nAnn: 2\nZed: 1"},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto const document = Parse(c.xml);
        // This info contains a line break, so it is set on the parsed tree and does not depend on
        // how XML text treats line breaks in attributes.
        if (c.firstInfo != nullptr)
            document->GetFirstSubItem()->SetAttribute(MStringT<60>("info"), MVariant(M(c.firstInfo)));
        EXPECT_EQ(Text(MPresetCommands::GetAuthorReport(*document)), c.report);
    }
}

TEST_F(PresetCommands, AuthorReportGoesToTheClipboardThenIsShown)
{
    // One author sits at the root and one in folder F: with nothing selected both are counted,
    // while selecting F narrows the report to Bo.
    Seed(manager, "<cmd><preset info=\"Author: Ann\"/><Directory Name=\"F\"><preset info=\"Author: Bo\"/>"
                  "</Directory></cmd>");
    MPresetCommands::AuthorReport(manager, ui);
    EXPECT_EQ(ui.calls, (Lines{"clipboard|Total: 2\nUndefined: 0\n\nAnn: 1\nBo: 1",
                               "info|Total: 2\nUndefined: 0\n\nAnn: 1\nBo: 1"}));
    ui.calls.clear();
    ui.selectedFolder = FolderNamed("F");
    MPresetCommands::AuthorReport(manager, ui);
    EXPECT_EQ(ui.calls, (Lines{"clipboard|Total: 1\nUndefined: 0\n\nBo: 1", "info|Total: 1\nUndefined: 0\n\nBo: 1"}));
}

TEST_F(PresetCommands, ExchangeButtonsOnlyRebuildTheTree)
{
    // Without a selected preset the exchange button does nothing, whereas the download button
    // rebuilds the tree even then. When the rebuild fails, the error is shown and the rebuild is
    // tried once more, which works here because only one failure is scripted.
    struct
    {
        bool download;
        bool presetSelected;
        int reloadFailures;
        Lines calls;
    } const cases[] = {
        {false, false, 0, {}},
        {false, true, 0, {"reload"}},
        {false, true, 1, {"reload", "error|reload failed", "reload"}},
        {true, false, 0, {"reload"}},
        {true, false, 1, {"reload", "error|reload failed", "reload"}},
    };
    for (auto const& c : cases)
    {
        ui.calls.clear();
        ui.presetSelected = c.presetSelected;
        ui.reloadFailures = c.reloadFailures;
        if (c.download)
            MPresetCommands::OnlinePresetExchangeDownload(manager, ui);
        else
            MPresetCommands::OnlinePresetExchange(manager, ui);
        EXPECT_EQ(ui.calls, c.calls);
    }
}

} // namespace PresetCommandsTest
} // namespace
