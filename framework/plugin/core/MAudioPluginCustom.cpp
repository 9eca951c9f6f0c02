// The definition-driven plug-in: its preset identifiers, A/B comparison,
// oversampling choice, module entries and preset files (one XML file per
// preset in a folder tree per preset identifier, below the user's
// documents folder).
//
// Folders and names reach the preset-file operations from host state, from
// preset files ("Presets") and from the preset window, so they are outside
// input: a folder must be relative without ".." steps, a name a single plain
// file name, and the resolved path (symbolic links followed) must lie inside
// the identifier's presets folder.

#include "MPlatformFolders.h"
#include "MPluginServices.h"
#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "core/MCustomPluginData.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "modulation/MMultiParameter.h"
#include "modulation/MParamLock.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

constexpr MStringKey NameKey("name");
constexpr MStringKey MaxOversamplingKey("maxoversampling");
constexpr MStringKey ResizableKey("resizable");

bool IsBlank(MChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// One piece of a "presetid" list: blanks trimmed, an optional "-" and the
// digits that follow up to the first other character (none: 0); false for
// an empty piece.
bool ReadNumber(MStringT<60> const& piece, int& number)
{
    int start = 0;
    int end = piece.GetLength();
    while (start < end && IsBlank(piece[start]))
        ++start;
    while (end > start && IsBlank(piece[end - 1]))
        --end;
    if (start == end)
        return false;
    bool negative = false;
    if (piece[start] == u'-')
    {
        negative = true;
        ++start;
    }
    long long value = 0;
    for (int i = start; i < end && piece[i] >= u'0' && piece[i] <= u'9'; ++i)
        value = value < 100000000 ? value * 10 + (piece[i] - u'0') : value;
    number = static_cast<int>(negative ? -value : value);
    return true;
}

// The multiparameters a preset identifier covers: its list, or the public
// ones for the main preset; only those that exist.
std::vector<int> CoveredBy(MAudioPlugin::MCustomPluginData& data, int index, int existing)
{
    std::vector<int> out;
    if (index >= 1 && index - 1 < data.presetIDMultiParameters.GetCount())
    {
        auto const& list = *data.presetIDMultiParameters[index - 1];
        for (int i = 0; i < list.GetCount(); ++i)
            if (list[i] >= 0 && list[i] < existing)
                out.push_back(list[i]);
        return out;
    }
    for (int i = 0; i < data.GetPublicMulti() && i < existing; ++i)
        out.push_back(i);
    return out;
}

} // namespace

void MAudioPlugin::InitializeCustomPlugin()
{
    MCustomPluginData& data = *customPluginData;
    int const n = data.GetPublicMulti();
    for (MXmlItem* child = data.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (MStringCompare::CompareStrings(child->GetName(), 0, MStringT<60>("presetid"), 0,
                                           MStringCompare::MaximumCount) != 0)
            continue;
        MStringT<60> const id = child->GetExistingAttribute(NameKey).GetString();
        data.AddPresetID(id);
        auto* list = new MStaticList<std::int32_t, 0>();
        data.presetIDMultiParameters.Add(list);
        MStringT<60> const text = child->GetValue().GetString();
        int start = 0;
        for (int i = 0; i <= text.GetLength(); ++i)
        {
            if (i < text.GetLength() && text[i] != u',')
                continue;
            int number = 0;
            // Numbers that name no public multiparameter would index past
            // the slots and the list of multiparameters: they are dropped.
            if (ReadNumber(text.GetSubString(start, i - start), number) && number >= 1 && number <= n)
                list->Add(number - 1);
            start = i + 1;
        }
    }
    for (auto& slot : data.slotValues)
    {
        slot.Clear();
        slot.SetCountZeroIfChanged(n);
    }
    int m = data.GetDefinitionInt(MaxOversamplingKey, 8);
    int k = 0;
    if (m >= 2)
    {
        k = 1;
        while (m > 3)
        {
            m /= 2;
            ++k;
        }
    }
    data.oversampling.SetMinimum(0);
    data.oversampling.SetMaximum(k);
    data.oversampling.OnRangeChanged();
    resizableEditor = data.GetDefinitionInt(ResizableKey, 1) != 0;
}

void MAudioPlugin::CustomPerformRandom(MStringT<60> const& id, char smart)
{
    UndoStoreSettings(false);
    MCustomPluginData& data = *customPluginData;
    int const index = data.GetPresetIDIndex(id);
    for (int i : CoveredBy(data, index, multiParameters.GetCount()))
        multiParameters[i]->Randomize(smart);
}

void MAudioPlugin::CustomCopyMultiToAB()
{
    MCustomPluginData& data = *customPluginData;
    int const current = data.selectedSlot != 0 ? 1 : 0;
    auto& values = data.slotValues[current];
    int const n = data.GetPublicMulti();
    if (values.GetCount() < n)
        values.SetCountZeroIfChanged(n);
    for (int i = 0; i < n && i < multiParameters.GetCount(); ++i)
        values[i] = multiParameters[i]->GetParameter().GetParameterEdited();
    if (!data.otherSlotInitialized)
    {
        data.slotValues[1 - current] = values;
        data.otherSlotInitialized = 1;
    }
}

void MAudioPlugin::CustomCopyABToMulti(char process)
{
    MCustomPluginData& data = *customPluginData;
    auto const& values = data.slotValues[data.selectedSlot != 0 ? 1 : 0];
    int const n = data.GetPublicMulti();
    for (int i = 0; i < n && i < multiParameters.GetCount() && i < values.GetCount(); ++i)
    {
        MMultiParameter& multi = *multiParameters[i];
        if (!multi.storable)
            continue;
        multi.SetLoadedValue(values[i]);
        multi.UpdateAfterLoading();
        // A trigger that is firing keeps its targets as they are.
        if (!multi.IsLoadedFromValues(false))
            continue;
        multi.NotifyValueChange();
        multi.Process(process, 1);
    }
}

void MAudioPlugin::CustomUpdateSelectedBValues()
{
    MCustomPluginData& data = *customPluginData;
    data.slotSwitches[0].SetValue(data.selectedSlot == 0 ? 1 : 0);
    data.slotSwitches[1].SetValue(data.selectedSlot != 0 ? 1 : 0);
}

void MAudioPlugin::CustomPerformAB()
{
    MCustomPluginData& data = *customPluginData;
    CustomCopyMultiToAB();
    data.selectedSlot = data.selectedSlot != 0 ? 0 : 1;
    CustomUpdateSelectedBValues();
    CustomCopyABToMulti(1);
}

void MAudioPlugin::CustomPerformCopyAB()
{
    MCustomPluginData& data = *customPluginData;
    CustomCopyMultiToAB();
    int const current = data.selectedSlot != 0 ? 1 : 0;
    int const other = 1 - current;
    data.slotValues[other] = data.slotValues[current];
    data.presetNames[other] = data.presetNames[current];
    data.presetFolders[other] = data.presetFolders[current];
}

void MAudioPlugin::CustomUpdateOversampling(char setup)
{
    SetOversamplingFactor(1 << (customPluginData->oversampling.GetValue() & 31));
    if (setup)
        SetupAndUpdateLatency();
}

void MAudioPlugin::CustomStoreModules(MXmlStore& store)
{
    MCustomPluginData& data = *customPluginData;
    bool const preset = store.IsPreset();
    for (int i = 0; i < data.storedModules.GetCount(); ++i)
    {
        MCustomStoreModule& entry = *data.storedModules[i];
        if ((!entry.storeInPresets && preset) || entry.plugin == nullptr)
            continue;
        MXmlItem* const element = store.GetItem().GetSubItem(entry.identifier);
        MXmlStore nested(*element, store.IsSaving());
        entry.plugin->Store(nested);
    }
}

namespace
{

using Path = MPathFormat<0>;

constexpr MStringKey CompanyKey("company");

MStringT<60> const& Refused()
{
    static MStringT<60> const text("Invalid preset folder or name.");
    return text;
}

bool HasBadCharacter(std::string const& bytes)
{
    for (unsigned char c : bytes)
        if (c < 0x20 || c == '\\')
            return true;
    return false;
}

// A folder relative to a presets folder: no leading "/" or "~", no ".."
// step, no backslash or control character; empty means the folder itself.
bool IsSafeFolder(MStringT<60> const& folder)
{
    std::string const bytes = MPathText::Encode(folder);
    if (bytes.empty())
        return true;
    if (bytes[0] == '/' || bytes[0] == '~' || HasBadCharacter(bytes))
        return false;
    std::size_t start = 0;
    while (start <= bytes.size())
    {
        std::size_t end = bytes.find('/', start);
        if (end == std::string::npos)
            end = bytes.size();
        if (bytes.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// One plain file name (without the extension).
bool IsSafeName(MStringT<60> const& name)
{
    std::string const bytes = MPathText::Encode(name);
    return !bytes.empty() && bytes != "." && bytes != ".." && bytes.find('/') == std::string::npos &&
           !HasBadCharacter(bytes);
}

// Whether path, with every symbolic link of its existing part resolved,
// lies strictly inside root.
bool LiesInside(MStringT<60> const& path, MStringT<60> const& root)
{
    std::error_code error;
    std::filesystem::path const p = std::filesystem::weakly_canonical(MPathText::Encode(path), error);
    if (error)
        return false;
    std::filesystem::path const r = std::filesystem::weakly_canonical(MPathText::Encode(root), error);
    if (error)
        return false;
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi)
    {
        if (ri->empty())
            continue;
        if (pi == p.end() || *pi != *ri)
            return false;
    }
    for (; pi != p.end(); ++pi)
        if (!pi->empty())
            return true;
    return false;
}

// The element name of an identifier in a main preset's "Presets": its ASCII
// letters and digits.
MStringT<60> ElementName(MStringT<60> id)
{
    id.CutOffInsideT(MStringT<60>::CutOffClassificators::AllExceptAlpha());
    return id;
}

bool IsPresetFile(MStringT<60> const& path)
{
    return MStringCompare::CompareStrings(Path::ExtractExtension(path), 0, MStringT<60>("preset"), 0,
                                          MStringCompare::MaximumCount) == 0;
}

// The preset files below dir that stepping reaches, relative to dir: for
// the main preset (not ofAnIdentifier) without everything inside the other
// identifiers' "@" folders.
MStringList SteppablePresets(MStringT<60> const& dir, bool ofAnIdentifier)
{
    MStringList found;
    MFile::GetFileList(0, 1, dir, dir, 1, found);
    MStringList list;
    for (int i = 0; i < found.GetCount(); ++i)
    {
        MStringT<60> const& entry = found[i];
        if (!IsPresetFile(entry) || (!ofAnIdentifier && entry.SearchCST(MStringT<60>("@"), 0) >= 0))
            continue;
        list.Add(entry);
    }
    return list;
}

bool HoldsPresets(MStringT<60> const& dir, bool ofAnIdentifier)
{
    return MFile::IsDirectory(dir) && SteppablePresets(dir, ofAnIdentifier).GetCount() > 0;
}

// Copies the factory set's preset files, "@" folders included, into the
// user's folder, each with its folders; a file the user already has is
// left as it is. Other files stay behind: the machine-wide factory folder
// is also the module's global data folder.
void SeedPresets(MStringT<60> const& factory, MStringT<60> const& user)
{
    MStringList const files = SteppablePresets(factory, true);
    for (int i = 0; i < files.GetCount(); ++i)
    {
        MStringT<60> const target = Path::AppendPath(user, files[i]);
        if (MFile::Exists(target))
            continue;
        MFile::CreatePath(Path::ExtractPath(target));
        MFile::CopyFile(Path::AppendPath(factory, files[i]), target);
    }
}

void ShowError(MAudioPlugin& plugin, MStringT<60> const& text)
{
    if (MPluginDialogs* const dialogs = MPluginDialogs::Installed.Get())
        dialogs->ShowError(plugin.pluginWindow, text, MStringT<60>());
}

} // namespace

MStringT<60> MAudioPlugin::GetCustomPresetsPath(MStringT<60> const& id, char shared)
{
    MCustomPluginData& data = *customPluginData;
    MStringT<60> path = MPathText::Decode(shared ? MPlatformFolders::SharedDocuments() : MPlatformFolders::Documents());
    MStringT<60> company(MCompany);
    if (data.HasAttribute(CompanyKey))
    {
        company = data.GetAttribute().GetString();
        company.CutOffInsideT(MStringT<60>::CutOffClassificators::Whitespace());
    }
    path = Path::AppendPath(path, company);
    path = Path::AppendPath(path, data.HasAttribute(NameKey) ? data.GetAttribute().GetString() : GetName());
    MStringT<60> folder;
    if (!id.IsEmpty())
    {
        folder = MStringT<60>("@");
        folder << id;
        path = Path::AppendPath(path, folder);
    }
    // The factory folder is read-only here: never created, only read. An
    // install that put no set into the machine-wide data folder leaves the
    // set the module carries with it (a user's copy of the bundle or of the
    // VST 2 module with its presets folder). The machine-wide folder is
    // also the module's global data folder, which the module makes as it
    // starts where it may: only presets there make it the factory set.
    if (shared)
    {
        if (!HoldsPresets(path, !id.IsEmpty()))
        {
            MStringT<60> const beside = GetModule() != nullptr
                                            ? GetModule()->GetFactoryPresetsPath()
                                            : MModule::GetFactoryPresetsPath(MModule::GetOwnModulePath());
            if (!beside.IsEmpty() && MFile::IsDirectory(beside))
                return Path::AppendPath(beside, folder);
        }
        return path;
    }
    // Seeded while the user has no preset of the identifier here: when the
    // folder is missing, and also when it exists but holds none (an earlier
    // call, or the user, made it empty). The user's files are never
    // replaced.
    if (!HoldsPresets(path, !id.IsEmpty()))
    {
        try
        {
            MStringT<60> const factory = GetCustomPresetsPath(id, 1);
            MFile::CreatePath(path);
            if (MFile::IsDirectory(factory))
                SeedPresets(factory, path);
        }
        catch (MException const& e)
        {
            ShowError(*this, e.GetMessage());
        }
    }
    if (!MFile::IsDirectory(path))
        MFile::CreatePath(path);
    return path;
}

MStringT<60>& MAudioPlugin::GetCustomPresetName(MStringT<60> const& id)
{
    MCustomPluginData& data = *customPluginData;
    int const index = data.GetPresetIDIndex(id);
    MStringList& names = data.presetNames[data.selectedSlot != 0 ? 1 : 0];
    if (index >= names.GetCount())
        throw MException(MStringT<60>("Internal preset system failure."));
    return names[index];
}

MStringT<60> MAudioPlugin::GetCustomPresetFileName(MStringT<60> folder, MStringT<60> name, MStringT<60> const& id)
{
    if (!IsSafeFolder(folder) || !IsSafeName(name))
        throw MException(Refused());
    MStringT<60> const root = GetCustomPresetsPath(id, 0);
    MStringT<60> file(name);
    file << ".preset";
    MStringT<60> const path = Path::AppendPath(Path::AppendPath(root, folder), file);
    if (!LiesInside(path, root))
        throw MException(Refused());
    return path;
}

void MAudioPlugin::CustomSavePreset(MXmlItem& doc, MStringT<60> const& id)
{
    MCustomPluginData& data = *customPluginData;
    int const index = data.GetPresetIDIndex(id);
    for (int i : CoveredBy(data, index, multiParameters.GetCount()))
        multiParameters[i]->SaveValue(doc, 1);
    {
        MXmlStore store(doc, true);
        CustomStoreModules(store);
    }
    if (index != 0)
        return;
    MXmlItem& presets = *doc.GetSubItem(MStringT<60>("Presets"));
    int const slot = data.selectedSlot != 0 ? 1 : 0;
    for (int i = 1; i < data.presetIDs.GetCount(); ++i)
    {
        MXmlItem& element = *presets.GetSubItem(ElementName(data.presetIDs[i]));
        element.SetValue(MVariant(data.presetFolders[slot][i]));
        element.SetAttribute(MStringAndHashT<24>(NameKey), MVariant(data.presetNames[slot][i]));
    }
}

void MAudioPlugin::CustomSavePreset(MStringT<60> folder, MStringT<60> name, MStringT<60> const& id)
{
    MCustomPluginData& data = *customPluginData;
    int const index = data.GetPresetIDIndex(id);
    MStringT<60> const path = GetCustomPresetFileName(folder, name, id);
    MFile::CreatePath(Path::ExtractPath(path));
    MXmlItem doc("preset");
    doc.SetPresetMark(true);
    CustomSavePreset(doc, id);
    // Written in full to a temporary file that then replaces the preset in
    // one step: a failed write keeps the old preset.
    doc.SaveXML(path, 0);
    int const slot = data.selectedSlot != 0 ? 1 : 0;
    data.presetFolders[slot][index] = folder;
    data.presetNames[slot][index] = name;
}

void MAudioPlugin::CustomLoadPreset(MXmlItem& doc, MStringT<60> const& id)
{
    MCustomPluginData& data = *customPluginData;
    int const index = data.GetPresetIDIndex(id);
    UndoStoreSettings(false);
    {
        // As a state load: under the state locks, with the parameter
        // locks' record before and restore after, so that locked
        // parameters keep their values whatever the preset holds.
        MAudioPlugin& top = GetRootPlugin();
        MAudioPlugin& lockOwner = HasPluginFlag(FlagSharesHostLocks) ? top : *this;
        MLockerT<1> access(top.GetParameterAccessSynchronizer());
        MLockerT<1> processing(lockOwner.GetProcessingLock());
        MLockerT<1> automationLock(lockOwner.GetAutomationLock());
        auto before = [&]
        {
            if (paramLock != nullptr)
                paramLock->ProcessBefore();
            if (&top != this && top.paramLock != nullptr)
                top.paramLock->ProcessBefore();
        };
        auto after = [&]
        {
            if (paramLock != nullptr)
                paramLock->ProcessAfter();
            if (&top != this && top.paramLock != nullptr)
                top.paramLock->ProcessAfter();
        };
        before();
        try
        {
            {
                MXmlStore store(doc, false);
                CustomStoreModules(store);
            }
            auto& values = data.slotValues[data.selectedSlot != 0 ? 1 : 0];
            for (int i : CoveredBy(data, index, multiParameters.GetCount()))
                multiParameters[i]->LoadValue(doc, &values, 1);
            if (resetOnPreset)
                Panic();
        }
        catch (...)
        {
            after();
            throw;
        }
        after();
    }
    SendAllAutomation();
    if (parent == nullptr && hostInterface != nullptr)
        hostInterface->NotifyPresetChanged();
}

void MAudioPlugin::CustomLoadPreset(MStringT<60> const& id)
{
    MCustomPluginData& data = *customPluginData;
    int const index = data.GetPresetIDIndex(id);
    int const slot = data.selectedSlot != 0 ? 1 : 0;
    MStringT<60>& name = GetCustomPresetName(id);
    MStringT<60>& folder = data.presetFolders[slot][index];
    MStringT<60> path;
    try
    {
        path = GetCustomPresetFileName(folder, name, id);
    }
    catch (MException const&)
    {
        // A current preset that names no place inside the presets folder
        // is forgotten.
        folder = MStringT<60>();
        name = MStringT<60>("INIT");
        throw;
    }
    MXmlItem doc;
    doc.Load(path);
    doc.SetPresetMark(true);
    CustomLoadPreset(doc, id);
    if (index != 0)
        return;
    MXmlItem const* const presets = doc.GetExistingSubItem(MStringT<60>("Presets"));
    for (int i = 1; i < data.presetIDs.GetCount(); ++i)
    {
        MXmlItem const* const element =
            presets != nullptr ? presets->GetExistingSubItem(ElementName(data.presetIDs[i])) : nullptr;
        MStringT<60> entryFolder;
        MStringT<60> entryName;
        if (element != nullptr)
        {
            entryFolder = element->GetValue().GetString();
            if (element->HasAttribute(MStringAndHashT<24>(NameKey)))
                entryName = element->GetAttribute().GetString();
        }
        if (entryName.IsEmpty() || !IsSafeFolder(entryFolder) || !IsSafeName(entryName))
        {
            entryFolder = MStringT<60>();
            entryName = MStringT<60>("INIT");
        }
        data.presetFolders[slot][i] = entryFolder;
        data.presetNames[slot][i] = entryName;
    }
}

void MAudioPlugin::CustomLoadPresetPrevNext(int step, MStringT<60> const& id)
{
    MCustomPluginData& data = *customPluginData;
    int const index = data.GetPresetIDIndex(id);
    MStringT<60> const dir = GetCustomPresetsPath(id, 0);
    MStringList list = SteppablePresets(dir, index != 0);
    list.SortAlphaNum();
    int const count = list.GetCount();
    if (count == 0)
        return;
    int const slot = data.selectedSlot != 0 ? 1 : 0;
    MStringT<60>& folder = data.presetFolders[slot][index];
    MStringT<60>& name = GetCustomPresetName(id);
    MStringT<60> file(name);
    file << ".preset";
    MStringT<60> const current = Path::AppendPath(folder, file);
    int position = 0;
    for (int i = 0; i < count; ++i)
        if (MStringCompare::CompareStrings(list[i], 0, current, 0, MStringCompare::MaximumCount) == 0)
        {
            position = ((count + step + i) % count + count) % count;
            break;
        }
    MStringT<60> const& entry = list[position];
    MStringT<60> const previousFolder = folder;
    MStringT<60> const previousName = name;
    MStringT<60> entryFolder = Path::ExtractPath(entry);
    if (entryFolder == MStringT<60>("/"))
        entryFolder = MStringT<60>();
    folder = entryFolder;
    name = Path::ExtractFileNameNoExt(entry);
    try
    {
        CustomLoadPreset(id);
    }
    catch (...)
    {
        // The preset that did not load does not become the current one.
        data.presetFolders[slot][index] = previousFolder;
        GetCustomPresetName(id) = previousName;
        throw;
    }
}

void MAudioPlugin::CustomLoadPresetPrevNext(int step, MOnNotifyParams& params)
{
    MControl* const control = params.GetControl();
    long long index = 0;
    MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
    if (control == nullptr || controls == nullptr || !controls->GetControlTag(*control, 0, index))
        return;
    MCustomPluginData& data = *customPluginData;
    if (index < 0 || index >= data.presetIDs.GetCount())
        throw MException(MStringT<60>("Unknown preset ID."));
    CustomLoadPresetPrevNext(step, data.presetIDs[static_cast<int>(index)]);
}

void MAudioPlugin::ShowCustomPresets(MControl& parent, MStringT<60> const& id)
{
    try
    {
        MEditorServices* const editorServices = MEditorServices::Installed.Get();
        if (customPresetWindow != nullptr)
        {
            MControl* const window = customPresetWindow;
            bool const shown = editorServices != nullptr && editorServices->IsControlShown(*window);
            customPresetWindow = nullptr;
            if (editorServices != nullptr)
                editorServices->SetControlShown(*window, false);
            if (MPluginControlServices* const controls = MPluginControlServices::Installed.Get())
                controls->DeleteControl(window);
            // A click on an open browser closes it.
            if (shown)
                return;
        }
        if (editorServices == nullptr)
            return;
        customPresetWindow = editorServices->CreateCustomPresetWindow(parent, *this, id);
        if (customPresetWindow != nullptr)
            editorServices->SetControlShown(*customPresetWindow, true);
    }
    catch (MException const& e)
    {
        if (MPluginDialogs* const dialogs = MPluginDialogs::Installed.Get())
            dialogs->ShowError(&parent, e.GetMessage(), MStringT<60>());
    }
}

void MAudioPlugin::CustomFitLoadedState()
{
    MCustomPluginData& data = *customPluginData;
    int const n = data.GetPublicMulti();
    for (auto& values : data.slotValues)
    {
        if (values.GetCount() > n)
            values.DeleteAllFrom(n);
        values.SetCountZeroIfChanged(n);
    }
    int const ids = data.presetIDs.GetCount();
    for (int slot = 0; slot < 2; ++slot)
    {
        MStringList& folders = data.presetFolders[slot];
        MStringList& names = data.presetNames[slot];
        if (folders.GetCount() > ids)
            folders.DeleteAllFrom(ids);
        while (folders.GetCount() < ids)
            folders.Add(MStringT<60>());
        if (names.GetCount() > ids)
            names.DeleteAllFrom(ids);
        while (names.GetCount() < ids)
            names.Add(MStringT<60>("INIT"));
        for (int i = 0; i < ids; ++i)
            if (!IsSafeFolder(folders[i]) || !IsSafeName(names[i]))
            {
                folders[i] = MStringT<60>();
                names[i] = MStringT<60>("INIT");
            }
    }
}

void MAudioPlugin::OnBypassChange(MOnNotifyParams&)
{
    if (hostInterface == nullptr)
        return;
    char const* const state = bypass.GetVariable();
    hostInterface->SendBypassAutomation(state != nullptr ? *state : char(bypass.GetParameterEdited() >= 0.5 ? 1 : 0));
}

void MAudioPlugin::OnUpdateGUIAllMultiParameters(MOnNotifyParams&)
{
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->UpdateGUI(0);
    InitializeEditor();
}
