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

MStringT<60> const& PresetElementName()
{
    static MStringT<60> const text("preset");
    return text;
}

MStringT<60> Vendor(char const* pattern)
{
    return MStringFormatter(MStringT<60>(pattern)).arg(MCompany).GetString();
}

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

MXmlItem& Folder(MPresetManager& manager, MPresetCommandUI& ui)
{
    MXmlItem* const selected = ui.GetSelectedFolder();
    return selected != nullptr ? *selected : manager.GetDocument();
}

// The busy cursor for a scope: on when asked, off again on every way out.
class BusyCursor
{
public:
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
    manager.LoadXMLForced();
    ui.ReloadTree();
}

// The change's outcome: true when it was applied (saved, or in memory only
// on an unbound manager); a stale database is read again and refused.
bool Applied(MPresetManager::ChangeResult result, MPresetManager& manager, MPresetCommandUI& ui)
{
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
        char16_t unit = text[i];
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        key.push_back(unit);
    }
    return key;
}

} // namespace PresetCommands
} // namespace

void MPresetCommands::Backup(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    (void)manager;
    BusyCursor busy(ui);
    try
    {
        MStringT<60> path, info;
        if (!ui.ChooseFile(BackupRequest(true), path, info))
            return;
        busy.On();
        int const count = MPresetBackup::Create(MFile::SystemPath::Get(MFile::SystemPath::UserData), path);
        busy.Off();
        ui.ShowInfo(MStringFormatter("Backup has been successful for {0} preset files.").arg(count));
    }
    catch (MException const& e)
    {
        busy.Off();
        ui.ShowError(e.GetMessage());
    }
}

void MPresetCommands::BackupRestore(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    BusyCursor busy(ui);
    try
    {
        MStringT<60> path, info;
        if (ui.ChooseFile(BackupRequest(false), path, info))
        {
            if (!ui.AskYesNo(Vendor("Are you sure you want to replace all preset files for every {0} software with "
                                    "the contents of the backup?"),
                             true))
                return;
            busy.On();
            int const count = MPresetBackup::Restore(path, MFile::SystemPath::Get(MFile::SystemPath::UserData));
            busy.Off();
            ui.ShowInfo(MStringFormatter("Restore has been successful, processed {0} preset files.").arg(count));
        }
    }
    catch (MException const& e)
    {
        busy.Off();
        ui.ShowError(e.GetMessage());
    }
    try
    {
        Reread(manager, ui);
    }
    catch (MException const& e)
    {
        ui.ShowError(e.GetMessage());
    }
}

void MPresetCommands::ExportDirectory(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    try
    {
        MStringT<60> path, info;
        if (!ui.ChooseFile(
                Request(true, "ExportPresets", MStringT<60>("Export a preset directory"), "Preset files", "mpresets"),
                path, info))
            return;
        Folder(manager, ui).SaveMBX(path, 1);
    }
    catch (MException const& e)
    {
        ui.ShowError(e.GetMessage());
    }
}

void MPresetCommands::ImportDirectory(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    try
    {
        MPresetCommandUI::FileRequest request =
            Request(false, "ExportPresets", MStringT<60>("Import a preset directory"), "Preset files", "mpresets");
        request.infoField = true;
        MStringT<60> path, info;
        if (!ui.ChooseFile(request, path, info))
            return;
        MXmlItem imported;
        imported.Load(path);
        // Only the two buttons that say what to do act: "Cancel" and a
        // closing of the window (Escape, the close box) change nothing.
        MPresetCommandUI::AddOrReplace const answer = ui.AskAddOrReplace(
            MStringT<60>("Do you want to replace the contents of the selected folder or add the imported presets next "
                         "to existing presets?"),
            MStringT<60>("Add"), MStringT<60>("Replace"), MStringT<60>("Cancel"), 2);
        bool const replace = answer == MPresetCommandUI::AddOrReplace::Replace;
        if (!replace && answer != MPresetCommandUI::AddOrReplace::Add)
            return;
        if (!info.IsEmpty())
            PrefixInfo(imported, info);
        MXmlItem& folder = Folder(manager, ui);
        int count = 0;
        MPresetManager::ChangeResult const result = manager.ChangeShown(
            [&](MXmlItem&)
            {
                if (replace)
                {
                    folder.DeleteAllSubItems();
                    for (MXmlItem const* child = imported.GetFirstSubItem(); child != nullptr; child = child->GetNext())
                        *folder.AddSubItem(child->GetName()) = *child;
                    count = folder.GetSubItemCountRecursive(PresetElementName());
                }
                else
                    count = MPresetManager::Merge(folder, imported, -1, 2, 0, 0);
                return true;
            });
        if (Applied(result, manager, ui))
            ui.ShowInfo(replace ? MStringFormatter("The contents have been replaced with {0} new presets.").arg(count)
                                : MStringFormatter("{0} new presets have been added.").arg(count));
        ui.ReloadTree();
    }
    catch (MException const& e)
    {
        ui.ShowError(e.GetMessage());
        Reread(manager, ui);
    }
}

void MPresetCommands::ImportDirectoryAll(MPresetManager& manager, MPresetCommandUI& ui)
{
    using namespace PresetCommands;
    try
    {
        MStringT<60> directory;
        if (!ui.ChooseFolder(MStringT<60>("ImportAllFiles"), MStringT<60>("Import all files from a directory"),
                             MStringT<60>("/"), directory))
        {
            Applied(manager.ChangeShown([](MXmlItem&) { return true; }), manager, ui);
            ui.ReloadTree();
            return;
        }
        MFileFilter filter;
        filter.Add(MStringT<60>("Preset files"), MStringT<60>("mpresets"));
        MStringList files;
        MFile::GetFileList(0, 1, MStringT<60>(), directory, 1, files, &filter);
        files.SortAlphaNum();
        // The files are read before the database's lock is taken; what
        // cannot be read is reported and left out.
        std::vector<std::unique_ptr<MXmlItem>> documents;
        for (MStringT<60> const& file : files)
        {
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
    catch (MException const& e)
    {
        ui.ShowError(e.GetMessage());
        Reread(manager, ui);
    }
}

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
        if (it.GetCurrent() == &folder ||
            MStringCompare::CompareStrings(it->GetName(), 0, PresetElementName(), 0, MStringCompare::MaximumCount) != 0)
            continue;
        MStringT<60> const info = it->GetAttribute(InfoKey, MStringT<60>());
        ++total;
        int const at = info.SearchT(mark, 0);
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
    lines.MergeSort();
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
