// The preset window's backup, restore, export, import and report commands.
#include "presets/MPresetCommands.h"

#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MPresetBackup.h"
#include "presets/MPresetCommandUI.h"
#include "presets/MPresetManager.h"
#include "runtime/MException.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

char const* const MPresetCommands::StaleMessage =
    "The presets were changed by another instance in the meantime and have been read again. Nothing was changed.";

namespace
{
namespace PresetCommands
{

constexpr MStringKey InfoKey("info");
constexpr int FileWindowOptions = 62;

// Built on the first call rather than at program start, so it does not depend on the order in
// which static objects of different files are initialised.
MStringT<60> const& PresetElementName()
{
    static MStringT<60> const text("preset");
    return text;
}

MStringT<60> Vendor(char const* pattern)
{
    return MStringFormatter(MStringT<60>(pattern)).arg(MCompany).GetString();
}

// infoField keeps its default false; ImportDirectory switches it on afterwards. windowName is the
// name the window's state is stored under, so export and import, which both pass "ExportPresets",
// share one state, while backup and restore each have their own.
MPresetCommandUI::FileRequest Request(bool save, char const* windowName, MStringT<60> const& caption,
                                      char const* typeName, char const* typeExtension)
{
    MPresetCommandUI::FileRequest request;
    request.save = save;
    request.windowName = MStringT<60>(windowName);
    request.caption = caption;
    request.typeName = MStringT<60>(typeName);
    request.typeExtension = MStringT<60>(typeExtension);
    request.root = MStringT<60>("/");
    request.options = FileWindowOptions;
    return request;
}

MPresetCommandUI::FileRequest BackupRequest(bool save)
{
    return save ? Request(true, "BackupPresets", Vendor("Backup presets for all {0} software"), "Preset backup files",
                          "presetbackup")
                : Request(false, "BackupRestorePresets", Vendor("Restore presets from backup for all {0} software"),
                          "Preset backup files", "presetbackup");
}

// The commands call this from their callbacks, so the selection at the time of the answer counts,
// not the one when the command began. The reference points into a document that LoadXMLForced
// reads again, so do not keep it across a Reread or a refused change.
MXmlItem& Folder(MPresetManager& manager, MPresetCommandUI& ui)
{
    MXmlItem* const selected = ui.GetSelectedFolder();
    return selected != nullptr ? *selected : manager.GetDocument();
}

// The busy cursor for a scope: on when asked, off again on every way out.
class BusyCursor
{
public:
    // Construction leaves the cursor alone; only On shows it. Copying is deleted because each
    // copy's destructor would switch the cursor off as well.
    explicit BusyCursor(MPresetCommandUI& theUI) : ui(theUI) {}
    BusyCursor(BusyCursor const&) = delete;
    BusyCursor& operator=(BusyCursor const&) = delete;
    ~BusyCursor() { Off(); }
    void On()
    {
        ui.SetBusy(true);
        busy = true;
    }
    void Off()
    {
        // The flag makes a second Off do nothing. Counted relies on this: it calls Off before its
        // message, and the destructor calls it again at the end of the scope.
        if (busy)
            ui.SetBusy(false);
        busy = false;
    }

private:
    MPresetCommandUI& ui;
    bool busy = false;
};

// After a refused or failed change: the database as stored, shown again.
void Reread(MPresetManager& manager, MPresetCommandUI& ui)
{
    // The load comes first because the tree is rebuilt from the document it reads. It can throw,
    // so BackupRestore, which calls this outside Rereading, catches the MException itself.
    manager.LoadXMLForced();
    ui.ReloadTree();
}

// The change's outcome: true when it was applied (saved, or in memory only
// on an unbound manager); a stale database is read again and refused.
bool Applied(MPresetManager::ChangeResult result, MPresetManager& manager, MPresetCommandUI& ui)
{
    // The tree is not rebuilt here. The callers do that after either result, since a stale
    // database has just been replaced by a newly read document that the tree does not show yet.
    if (result != MPresetManager::ChangeResult::Stale)
        return true;
    manager.LoadXMLForced();
    ui.ShowError(MStringT<60>(MPresetCommands::StaleMessage));
    return false;
}

// text + the preset's former information, white space cut off both ends.
void PrefixInfo(MXmlItem& document, MStringT<60> const& text)
{
    MXmlItem::IteratorRecursive it;
    it.Reset(document);
    while (++it)
    {
        if (it->GetName() != PresetElementName())
            continue;
        // The two texts are joined without a separator, so a space or line break between them has
        // to come from the texts themselves: "Pack 1 " and "Warm pad\n" give "Pack 1 Warm pad". A
        // preset without the attribute gets the new text alone.
        MStringT<60> info = text;
        info << it->GetAttribute(InfoKey, MStringT<60>());
        info.CutOffFromBeginningT(MStringT<60>::CutOffClassificators::Whitespace());
        info.CutOffFromEndT(MStringT<60>::CutOffClassificators::Whitespace());
        it->SetAttribute(InfoKey, MVariant(info));
    }
}

// "A" to "Z" folded: the author table's keys.
std::u16string Folded(MStringT<60> const& text)
{
    std::u16string key;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        // Works on single UTF-16 units and changes only the 26 ASCII letters. "ALPHA" and "Alpha"
        // therefore share the key "alpha", while an accented capital and its small form stay two
        // different keys.
        char16_t unit = text[i];
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        key.push_back(unit);
    }
    return key;
}

// Runs work, which counts what it did, under the busy cursor; the count
// goes into the success message, a failure is shown.
template <class Work>
void Counted(MPresetCommandUI& ui, char const* success, Work const& work)
{
    // Declared outside the try block so that the handler can still switch the cursor off before it
    // shows the error. An exception of another type passes through, and the destructor then
    // restores the cursor.
    BusyCursor busy(ui);
    try
    {
        busy.On();
        int const count = work();
        // Off before the message, or the busy cursor would stay on while the user reads it.
        busy.Off();
        ui.ShowInfo(MStringFormatter(success).arg(count));
    }
    catch (MException const& e)
    {
        busy.Off();
        ui.ShowError(e.GetMessage());
    }
}

} // namespace PresetCommands
} // namespace

void MPresetCommands::Backup(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    (void)manager;
    // The callback may run after Backup has returned, so it captures only ui, which must outlive
    // the window. The inner work may capture by reference, path included, because Counted runs it
    // before returning. The manager plays no part: the backup is made from the user data folder,
    // not from the loaded document.
    ui.ChooseFile(
        BackupRequest(true),
        [&ui](bool ok, MStringT<60> const& path, MStringT<60> const&)
        {
            if (!ok)
                return;
            Counted(ui, "Backup has been successful for {0} preset files.",
                    [&] { return MPresetBackup::Create(MFile::SystemPath::Get(MFile::SystemPath::UserData), path); });
        });
}

void MPresetCommands::BackupRestore(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    // The database is read again after a restore, a failure or a cancelled
    // file window; not after "No".
    auto const reread = [&manager, &ui]
    {
        try
        {
            Reread(manager, ui);
        }
        catch (MException const& e)
        {
            ui.ShowError(e.GetMessage());
        }
    };
    // reread is captured by value in both callbacks, and path is copied into the second one. With
    // a modeless window this function, and later the first callback, have already returned when
    // the answer comes, so references to their locals would dangle.
    ui.ChooseFile(BackupRequest(false),
                  [&ui, reread](bool ok, MStringT<60> const& path, MStringT<60> const&)
                  {
                      if (!ok)
                      {
                          reread();
                          return;
                      }
                      ui.AskYesNo(
                          Vendor("Are you sure you want to replace all preset files for every {0} software with "
                                 "the contents of the backup?"),
                          true,
                          [&ui, reread, path](bool yes)
                          {
                              if (!yes)
                                  return;
                              Counted(ui, "Restore has been successful, processed {0} preset files.",
                                      [&] {
                                          return MPresetBackup::Restore(
                                              path, MFile::SystemPath::Get(MFile::SystemPath::UserData));
                                      });
                              // Counted shows an MException instead of passing it on, so this line
                              // is reached after a failed restore too. That matters because a
                              // restore that stopped half way may already have replaced some
                              // files.
                              reread();
                          });
                  });
}

void MPresetCommands::ExportDirectory(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    ui.ChooseFile(Request(true, "ExportPresets", MStringT<60>("Export a preset directory"), "Preset files", "mpresets"),
                  [&manager, &ui](bool ok, MStringT<60> const& path, MStringT<60> const&)
                  {
                      if (!ok)
                          return;
                      try
                      {
                          // Writes the folder as it stands in memory. The database is not changed,
                          // so neither ChangeShown nor a reread after an error is needed.
                          Folder(manager, ui).SaveMBX(path, 1);
                      }
                      catch (MException const& e)
                      {
                          ui.ShowError(e.GetMessage());
                      }
                  });
}

namespace
{
namespace PresetCommands
{
// The import's last step, once the question is answered: the file's
// contents replace the folder's or are added next to them.
void ApplyImport(MPresetManager& manager, MPresetCommandUI& ui, MXmlItem& imported, MStringT<60> const& info,
                 bool replace)
{
    // Done while the presets are still in the imported document. After the merge they would be
    // mixed with the folder's own presets, whose information must stay as it is.
    if (!info.IsEmpty())
        PrefixInfo(imported, info);
    MXmlItem& folder = Folder(manager, ui);
    int count = 0;
    MPresetManager::ChangeResult const result = manager.ChangeShown(
        [&](MXmlItem&)
        {
            if (replace)
            {
                // Only the children are exchanged; the folder item itself remains, so the
                // reference stays valid. Each child is copied by creating an item of the same name
                // and assigning to it, which leaves the imported document whole.
                folder.DeleteAllSubItems();
                for (MXmlItem const* child = imported.GetFirstSubItem(); child != nullptr; child = child->GetNext())
                    *folder.AddSubItem(child->GetName()) = *child;
                // Counted in the folder after the copy and through its subfolders: two presets at
                // the top and three in a subfolder give 5. The subfolders themselves are not
                // counted.
                count = folder.GetSubItemCountRecursive(PresetElementName());
            }
            else
                count = MPresetManager::Merge(folder, imported, -1, 2, 0, 0);
            return true;
        });
    // The success message appears only for an applied change. After a stale one Applied has
    // already shown its own message, and count says nothing about the database.
    if (Applied(result, manager, ui))
        ui.ShowInfo(replace ? MStringFormatter("The contents have been replaced with {0} new presets.").arg(count)
                            : MStringFormatter("{0} new presets have been added.").arg(count));
    ui.ReloadTree();
}

// Every folder export file below directory added to the folder.
void ImportAllFrom(MPresetManager& manager, MPresetCommandUI& ui, MStringT<60> const& directory)
{
    MFileFilter filter;
    filter.Add(MStringT<60>("Preset files"), MStringT<60>("mpresets"));
    MStringList files;
    MFile::GetFileList(0, 1, MStringT<60>(), directory, 1, files, &filter);
    // Files are merged one after the other into the same folder, so sorting keeps the result
    // independent of the order in which the listing returned them.
    files.SortAlphaNum();
    // The files are read before the database's lock is taken; what
    // cannot be read is reported and left out.
    std::vector<std::unique_ptr<MXmlItem>> documents;
    for (MStringT<60> const& file : files)
    {
        // The try block is inside the loop, so one unreadable file costs only itself. A document
        // joins the list after Load has returned; if Load throws, the unique_ptr frees it.
        try
        {
            auto document = std::make_unique<MXmlItem>();
            document->Load(file);
            documents.push_back(std::move(document));
        }
        catch (MException const& e)
        {
            ui.ShowError(e.GetMessage());
        }
    }
    MXmlItem& folder = Folder(manager, ui);
    int total = 0;
    MStringList failures;
    MPresetManager::ChangeResult const result = manager.ChangeShown(
        [&](MXmlItem&)
        {
            for (auto const& document : documents)
            {
                // A merge that throws adds nothing to total, and the loop goes on: three files
                // giving 4, an error and 6 make a total of 10 and one failure. The messages are
                // collected rather than shown here, so that no window opens in the middle of the
                // change. They follow once ChangeShown has returned.
                try
                {
                    total += MPresetManager::Merge(folder, *document, -1, 2, 1, 0);
                }
                catch (MException const& e)
                {
                    failures.Add(e.GetMessage());
                }
            }
            return true;
        });
    if (Applied(result, manager, ui))
    {
        for (MStringT<60> const& failure : failures)
            ui.ShowError(failure);
        ui.ShowInfo(MStringFormatter("{0} new presets have been added.").arg(total));
    }
    ui.ReloadTree();
}

// Runs step; an MException is shown and the database read again.
template <class Step>
void Rereading(MPresetManager& manager, MPresetCommandUI& ui, Step const& step)
{
    // Runs step before returning, so callers may pass a lambda that captures their locals by
    // reference. The exception ends here; a caller that must know whether the step succeeded needs
    // a flag of its own, as ImportDirectory has.
    try
    {
        step();
    }
    catch (MException const& e)
    {
        ui.ShowError(e.GetMessage());
        Reread(manager, ui);
    }
}
} // namespace PresetCommands
} // namespace

// Goes through two windows, the file window and then the question. The file is loaded between
// them, so an unreadable one is reported without asking. The document is held by a shared_ptr
// because a std::function must be copyable, which a captured unique_ptr would prevent. The
// question's default is button 2, "Cancel".
void MPresetCommands::ImportDirectory(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    MPresetCommandUI::FileRequest request =
        Request(false, "ExportPresets", MStringT<60>("Import a preset directory"), "Preset files", "mpresets");
    request.infoField = true;
    ui.ChooseFile(
        request,
        [&manager, &ui](bool ok, MStringT<60> const& path, MStringT<60> const& info)
        {
            if (!ok)
                return;
            // Kept until the question is answered.
            auto imported = std::make_shared<MXmlItem>();
            bool loaded = false;
            Rereading(manager, ui,
                      [&]
                      {
                          imported->Load(path);
                          // Reached only when Load did not throw; otherwise loaded stays false and
                          // the question is not asked.
                          loaded = true;
                      });
            if (!loaded)
                return;
            // Only the two buttons that say what to do act: "Cancel" and a
            // closing of the window (Escape, the close box) change nothing.
            ui.AskAddOrReplace(
                MStringT<60>("Do you want to replace the contents of the selected folder or add the imported presets "
                             "next to existing presets?"),
                MStringT<60>("Add"), MStringT<60>("Replace"), MStringT<60>("Cancel"), 2,
                [&manager, &ui, imported, info](MPresetCommandUI::AddOrReplace answer)
                {
                    // replace is false for Add, but also for Cancel and Closed, so the next test
                    // is needed to let only Add through with it.
                    bool const replace = answer == MPresetCommandUI::AddOrReplace::Replace;
                    if (!replace && answer != MPresetCommandUI::AddOrReplace::Add)
                        return;
                    // Needs its own Rereading: the one around Load has ended by the time the
                    // answer arrives.
                    Rereading(manager, ui, [&] { ApplyImport(manager, ui, *imported, info, replace); });
                });
        });
}

void MPresetCommands::ImportDirectoryAll(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    ui.ChooseFolder(MStringT<60>("ImportAllFiles"), MStringT<60>("Import all files from a directory"),
                    MStringT<60>("/"),
                    [&manager, &ui](bool ok, MStringT<60> const& directory)
                    {
                        Rereading(manager, ui,
                                  [&]
                                  {
                                      if (ok)
                                      {
                                          ImportAllFrom(manager, ui, directory);
                                          return;
                                      }
                                      // After a cancelled window a change that alters nothing
                                      // still goes through ChangeShown. If another instance has
                                      // changed the presets, the Stale result makes Applied read
                                      // them again, and the tree is then rebuilt from the current
                                      // document.
                                      Applied(manager.ChangeShown([](MXmlItem&) { return true; }), manager, ui);
                                      ui.ReloadTree();
                                  });
                    });
}

// Counts the presets below folder by the author named in their information and returns the report
// as text, changing nothing. The name is what follows the first "Author: " up to the end of that
// line. For "Pad\nAuthor: Alpha\nv2" the mark is found at 4, the rest from 12 on is "Alpha\nv2",
// and the cut at the line break leaves "Alpha".
MStringT<60> MPresetCommands::GetAuthorReport(MXmlItem& folder)
{
    using namespace PresetCommands;
    MStringT<60> const mark("Author: ");
    struct Author
    {
        MStringT<60> name;
        int count = 0;
    };
    std::map<std::u16string, Author> authors;
    int total = 0;
    int undefined = 0;
    MXmlItem::IteratorRecursive it;
    it.Reset(folder);
    while (++it)
    {
        // The folder itself is left out, so only items below it are counted, whatever its own name
        // is.
        if (it.GetCurrent() == &folder ||
            MStringCompare::CompareStrings(it->GetName(), 0, PresetElementName(), 0, MStringCompare::MaximumCount) != 0)
            continue;
        MStringT<60> const info = it->GetAttribute(InfoKey, MStringT<60>());
        ++total;
        int const at = info.SearchT(mark, 0);
        // Position 0 is a valid hit, so only a negative result means there is no mark. A mark with
        // nothing after it is not undefined; it counts for an author with an empty name.
        if (at < 0)
        {
            ++undefined;
            continue;
        }
        MStringT<60> name = info.GetSubString(at + mark.GetLength(), info.GetLength() - at - mark.GetLength());
        for (int i = 0; i < name.GetLength(); ++i)
            if (name[i] == u'\n')
            {
                name = name.GetSubString(0, i);
                break;
            }
        // Indexing creates a missing entry with count 0, so the test below holds for an author's
        // first preset only and keeps that spelling. "ALPHA" followed by "alpha" gives the single
        // line "ALPHA: 2".
        Author& author = authors[Folded(name)];
        if (author.count++ == 0)
            author.name = name;
    }
    MStringList lines;
    for (auto const& entry : authors)
    {
        MStringT<60> line = entry.second.name;
        line << ": " << MStringFormatter("{0}").arg(entry.second.count).GetString();
        lines.Add(line);
    }
    // The map is ordered by the folded keys; the order in the report comes from this sort of the
    // finished lines.
    lines.MergeSort();
    // The author counts add up to total minus undefined: with 5 presets, 2 of them without a mark,
    // the lines below sum to 3.
    MStringT<60> report = MStringFormatter("Total: {0}\nUndefined: {1}\n").arg(total).arg(undefined);
    report << "\n" << lines.GetString(MStringT<60>("\n"));
    return report;
}

void MPresetCommands::AuthorReport(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    try
    {
        MStringT<60> const report = GetAuthorReport(Folder(manager, ui));
        // The result is ignored on purpose of the next line: the report is shown even when there
        // is no clipboard to take it.
        ui.SetClipboardText(report);
        ui.ShowInfo(report);
    }
    catch (MException const& e)
    {
        ui.ShowError(e.GetMessage());
    }
}

void MPresetCommands::OnlinePresetExchange(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    try
    {
        if (ui.HasSelectedPreset())
            ui.ReloadTree();
    }
    catch (MException const& e)
    {
        ui.ShowError(e.GetMessage());
        Reread(manager, ui);
    }
}

void MPresetCommands::OnlinePresetExchangeDownload(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    try
    {
        ui.ReloadTree();
    }
    catch (MException const& e)
    {
        ui.ShowError(e.GetMessage());
        Reread(manager, ui);
    }
}
