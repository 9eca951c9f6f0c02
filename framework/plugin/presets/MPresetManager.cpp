#include "presets/MPresetManager.h"
#include "presets/MPresetElements.h"

#include "MPluginServices.h"
#include "core/MPresetBase.h"
#include "files/MFileLock.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "streams/MFileStream.h"
#include "streams/MMemoryStream.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlLoadBounds.h"
#include "xml/MXmlStore.h"
#include "text/MStringCompare.h"

constinit MServiceSlot<MPresetManagerGui> MPresetManagerGui::Installed;

namespace
{

constexpr MStringKey NameKey("name");
constexpr MStringKey InfoKey("info");
constexpr MStringKey FavouriteKey("Favourite");
constexpr MStringKey ExchangeIndexKey("ExchangeIndex");
constexpr MStringKey CompressedKey("compressed");

MStringT<60> const& PresetName()
{
    static MStringT<60> const text("preset");
    return text;
}

MStringT<60> Joined(MStringT<60> const& text, char const* tail)
{
    MStringT<60> result = text;
    result << tail;
    return result;
}

// The element after element in document order below root, its children
// first when enter is set.
MXmlItem* NextInDocument(MXmlItem* element, MXmlItem& root, bool enter)
{
    if (enter && element->GetFirstSubItem() != nullptr)
        return element->GetFirstSubItem();
    while (element != &root)
    {
        if (element->GetNext() != nullptr)
            return element->GetNext();
        element = element->GetParent();
    }
    return nullptr;
}

MXmlItem* FirstFolder(MXmlItem& parent)
{
    for (MXmlItem* child = parent.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (MPresetElements::IsDirectory(*child))
            return child;
    return nullptr;
}

bool IsPreset(MXmlItem const& element)
{
    return MStringCompare::CompareStrings(element.GetName(), 0, PresetName(), 0, MStringCompare::MaximumCount) == 0;
}

// The packed form: the whole element as MBX without zlib in its value, and
// on it only the attributes that lists and menus read.
void Pack(MXmlItem& preset)
{
    MStringT<60> const name = preset.GetAttribute(NameKey, MStringT<60>());
    MStringT<60> const info = preset.GetAttribute(InfoKey, MStringT<60>());
    bool const favourite = preset.HasAttribute(FavouriteKey);
    bool const exchanged = preset.HasAttribute(ExchangeIndexKey);
    MMemoryStream content;
    preset.SaveMBX(content, 0);
    preset.Clear();
    preset.SetAttribute(NameKey, MVariant(name));
    if (!info.IsEmpty())
        preset.SetAttribute(InfoKey, MVariant(info));
    preset.SetAttribute(CompressedKey, MVariant("1"));
    if (favourite)
        preset.SetAttribute(FavouriteKey, MVariant("1"));
    if (exchanged)
        preset.SetAttribute(ExchangeIndexKey, MVariant("0"));
    preset.GetValue().SetBuffer(content.GetData(), content.GetSize(), 0);
}

[[noreturn]] void FailUnreadable(MStringT<60> const& path)
{
    throw MException(MStringFormatter("The preset file \"{0}\" could not be read, so it was left unchanged and "
                                      "nothing was saved. Move it elsewhere to start afresh with an empty one.")
                         .arg(path));
}

[[noreturn]] void FailTooLarge(MStringT<60> const& path)
{
    throw MException(MStringFormatter("The presets were not saved: the preset file \"{0}\" would grow too large to "
                                      "be read again. The file was left unchanged.")
                         .arg(path));
}

} // namespace

// ---------------------------------------------------------------------------
// MPresetManagerState

void MPresetManagerState::Store(MXmlStore& store)
{
    MXmlItem& item = store.GetItem();
    MStringAndHashT<24> const idKey("CurrentPresetID");
    MStringAndHashT<24> const nameKey("CurrentPresetName");
    if (store.IsSaving())
    {
        // The name follows from the ID; it is not written.
        if (!currentPresetID.IsEmpty())
            item.SetAttribute(idKey, MVariant(currentPresetID));
        return;
    }
    currentPresetID = item.HasAttribute(idKey) ? MStringT<60>(item.GetAttribute().GetString()) : MStringT<60>();
    // Documents written before the name was dropped still carry it.
    if (item.HasAttribute(nameKey))
    {
        currentPresetName = item.GetAttribute().GetString();
        return;
    }
    int const length = currentPresetID.GetLength();
    int const tilde = currentPresetID.SearchFromEndCST(MStringT<60>("~"), length);
    currentPresetName = tilde >= 0 ? currentPresetID.GetSubString(tilde + 1, length - tilde - 1) : currentPresetID;
}

// ---------------------------------------------------------------------------
// Binding and paths

MPresetManager::MPresetManager()
    : onlineExchangeAddress(Joined(MStringT<60>(MCompanyWWW), "/presetexchange.php")), captionText("Presets")
{
}

MPresetManager::~MPresetManager()
{
    DestroyPresetWindow();
}

long long MPresetManager::GetDocumentBound()
{
    return MLibraryInternals::DocumentBound();
}

void MPresetManager::Initialize(MPresetBase& owner_, MStringT<60> const& name_, MControl* ownerControl_,
                                MStringT<60> const& path_)
{
    owner = &owner_;
    ownerControl = ownerControl_;
    // Database names and paths name files, whose names differ in case.
    if (MSameUnits(name, name_) && MSameUnits(path, path_))
        return;
    document.Clear();
    ++generation;
    name = name_;
    path = path_;
    // Nothing of the other file is carried over: neither its path (a save
    // before the next read would write the emptied document there) nor its
    // unreadable mark. The seen stamp stays; it is another file's, so a save
    // before reading finds the new file changed.
    filePathInUse = MStringT<60>();
    unreadable = false;
    DestroyPresetWindow();
}

MStringT<60> MPresetManager::GetPresetFilePath() const
{
    if (!path.IsEmpty())
        return path;
    return MModule::GetDataPath_File_User_RootLevel(GetPresetFileName());
}

MStringT<60> MPresetManager::GetPresetFileName() const
{
    if (!path.IsEmpty())
        return MPathFormat<0>::ExtractFileName(path);
    return Joined(name, ".presets");
}

MStringT<60> MPresetManager::GetPresetFileNamePrev() const
{
    return Joined(name, "presets.xml");
}

MStringT<60> MPresetManager::GetPresetFilePathPrev() const
{
    if (!path.IsEmpty())
        return MStringT<60>();
    return MModule::GetDataPath_File_User_RootLevel(GetPresetFileNamePrev());
}

// ---------------------------------------------------------------------------
// Reading

void MPresetManager::LoadXML()
{
    if (!IsBound())
        return;
    filePathInUse = GetPresetFilePath();
    // An empty document is always read again, and so is a file that could
    // not be read: a repaired file lifts the block whatever its stamp.
    if (!unreadable && (document.GetAttributeCount() > 0 || document.GetSubItemCount() > 0))
    {
        try
        {
            if (MFile::GetFileStamp(filePathInUse) == seenStamp)
                return;
        }
        catch (MException const&)
        {
        }
        catch (...)
        {
            MReportUnexpectedException("LoadXML test cache");
        }
    }
    ReadFile(true, true);
}

void MPresetManager::LoadXMLForced()
{
    if (!IsBound())
        return;
    filePathInUse = GetPresetFilePath();
    ReadFile(false, false);
}

void MPresetManager::ReadFile(bool previous, bool markFirst)
{
    ++generation;
    MStringT<60> const rootName = Joined(name, "presets");
    auto empty = [&]
    {
        document.Clear();
        document.SetName(rootName);
    };
    empty();
    if (markFirst)
        document.SetPresetMark(true);
    // The stamp of what is read is taken before reading: a write in between
    // makes the next LoadXML read again, where a stamp taken afterwards
    // would hide that write and let the next save replace it.
    MFileStamp read;
    bool stamped = false;
    try
    {
        read = MFile::GetFileStamp(filePathInUse);
        stamped = true;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("LoadXML test cache");
    }
    // Until the reading succeeds, saving is blocked, whatever ends it.
    unreadable = true;
    bool loaded = false;
    try
    {
        document.Load(filePathInUse);
        loaded = true;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        empty();
        document.SetPresetMark(true);
        throw;
    }
    if (loaded)
    {
        unreadable = false;
        seenStamp = read;
        int changed = 0;
        try
        {
            changed = Compress(document);
        }
        catch (MException const&)
        {
            // A preset that cannot be written as MBX stays as it was; a save
            // will report it.
        }
        if (changed != 0)
            WriteBack(read);
    }
    else
    {
        empty();
        // A file that was missing when the reading began and exists now
        // was written meanwhile (another instance's first save): it counts
        // as missing, and the next LoadXML reads it.
        if (stamped && MFile::Exists(filePathInUse))
        {
            // Damaged, truncated, not permitted or past the bound: the file
            // keeps its presets, and the empty document may not replace it.
            seenStamp = stamped ? read : MFileStamp();
        }
        else
        {
            unreadable = false;
            seenStamp = MFileStamp();
            MStringT<60> const former = previous ? GetPresetFilePathPrev() : MStringT<60>();
            if (!former.IsEmpty() && MFile::Exists(former))
            {
                try
                {
                    document.Load(former);
                }
                catch (MException const&)
                {
                    empty();
                }
            }
        }
    }
    document.SetPresetMark(true);
}

void MPresetManager::WriteBack(MFileStamp const& read)
{
    try
    {
        MFileLock lock(filePathInUse);
        if (!(CurrentStamp() == read))
            return; // another writer came first; the recorded stamp has the next LoadXML read its file
        WriteDocument(filePathInUse);
        UpdateXMLTime();
    }
    catch (MException const&)
    {
        // The file keeps its unpacked form; the next change writes it packed.
    }
}

void MPresetManager::UpdateXMLTime()
{
    if (!IsBound())
        return;
    try
    {
        seenStamp = MFile::GetFileStamp(filePathInUse);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("LoadXML test cache");
    }
}

MFileStamp MPresetManager::CurrentStamp() const
{
    try
    {
        return MFile::GetFileStamp(filePathInUse);
    }
    catch (MException const&)
    {
        return MFileStamp();
    }
}

// ---------------------------------------------------------------------------
// Packing

int MPresetManager::Compress(MXmlItem& root)
{
    int changed = 0;
    MXmlItem* exchange =
        root.GetExistingSubItem(MPresetElements::DirectoryName(), MStringT<60>("Name"), MVariant("ONLINE EXCHANGE"));
    if (exchange != nullptr)
    {
        // Each folder's children move to the end in their order, so folders
        // nested deeper come up and are dissolved in turn.
        while (MXmlItem* folder = FirstFolder(*exchange))
        {
            while (MXmlItem* child = folder->GetFirstSubItem())
            {
                folder->DeleteSubItem(*child, 1);
                exchange->AppendSubItem(child);
            }
            exchange->DeleteSubItem(*folder);
            changed = 1;
        }
    }
    // The root is the database itself, never one of its presets.
    MXmlItem* element = NextInDocument(&root, root, true);
    while (element != nullptr)
    {
        if (IsPreset(*element))
        {
            if (element->HasAttribute(NameKey))
            {
                if (!element->HasAttribute(CompressedKey))
                {
                    Pack(*element);
                    ++changed;
                }
            }
            else if (element->GetAttributeCount() == 0 && element->GetSubItemCount() == 0)
            {
                MXmlItem* const next = NextInDocument(element, root, false);
                element->GetParent()->DeleteSubItem(*element);
                element = next;
                continue;
            }
            else
            {
                // A preset that cannot be told apart from others: the file is
                // not rewritten by the reading.
                return 0;
            }
        }
        element = NextInDocument(element, root, true);
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Changing and saving

void MPresetManager::CheckReadable() const
{
    if (unreadable)
        FailUnreadable(filePathInUse);
}

void MPresetManager::WriteDocument(MStringT<60> const& target)
{
    MMemoryStream memory;
    document.SaveMBX(memory, 0);
    if (memory.GetSize() > GetDocumentBound())
        FailTooLarge(target);
    MAtomicFileStream file(target);
    file.Write(memory.GetData(), memory.GetSize());
    file.Commit();
}

MPresetManager::ChangeResult MPresetManager::Save()
{
    if (!IsBound())
        return ChangeResult::Unchanged;
    if (filePathInUse.IsEmpty())
        filePathInUse = GetPresetFilePath();
    MFileLock lock(filePathInUse);
    CheckReadable();
    if (!(CurrentStamp() == seenStamp))
        return ChangeResult::Stale;
    document.SetPresetMark(true);
    Compress(document);
    WriteDocument(filePathInUse);
    UpdateXMLTime();
    return ChangeResult::Saved;
}

MPresetManager::ChangeResult MPresetManager::RunChange(bool read, bool (*apply)(void*, MXmlItem&), void* context)
{
    if (!IsBound())
    {
        apply(context, document);
        return ChangeResult::Unchanged;
    }
    if (read || filePathInUse.IsEmpty())
        filePathInUse = GetPresetFilePath();
    MFileLock lock(filePathInUse);
    if (read)
        LoadXML();
    CheckReadable();
    if (!read && !(CurrentStamp() == seenStamp))
        return ChangeResult::Stale;
    if (!apply(context, document))
        return ChangeResult::Unchanged;
    return Save();
}

// ---------------------------------------------------------------------------
// Identifiers and the flat preset list

namespace
{

// Folders carry "Name", presets "name": keys match without regard to case,
// so one lookup reads both.
constexpr MStringKey FolderNameKey("Name");

MStringT<60> const& FolderNameText()
{
    static MStringT<60> const text("Name");
    return text;
}

MStringT<60> const& PresetNameText()
{
    static MStringT<60> const text("name");
    return text;
}

int PositionIn(MPointerList<MXmlItem, 0> const& list, MXmlItem const* element)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == element)
            return i;
    return -1;
}

MStringT<60> Decimal(long long value)
{
    MStringT<60> text;
    text.InitializeInt(value, 10, 0, MChar(u'0'));
    return text;
}

// An optional "-", then the digits from start up to the first other unit;
// no digits read as 0. Saturates far beyond any list's count.
long long ReadDecimal(MStringT<60> const& text, int start)
{
    bool negative = false;
    if (start < text.GetLength() && text[start] == MChar(u'-'))
    {
        negative = true;
        ++start;
    }
    long long value = 0;
    for (int i = start; i < text.GetLength() && text[i] >= MChar(u'0') && text[i] <= MChar(u'9'); ++i)
        if (value < (1ll << 40))
            value = value * 10 + (text[i] - MChar(u'0'));
    return negative ? -value : value;
}

} // namespace

int MPresetManager::MDirectoryItem::Compare(MDirectoryItem const& other) const
{
    MStringT<60> const mine = folder->GetAttribute(FolderNameKey, MStringT<60>());
    MStringT<60> const theirs = other.folder->GetAttribute(FolderNameKey, MStringT<60>());
    return MStringCompare::CompareStrings(mine, 0, theirs, 0, MStringCompare::MaximumCount);
}

void MPresetManager::GetPresetList(MXmlItem& folder, MPointerList<MXmlItem, 0>& list, char skipRandomizer)
{
    MXmlItem const* randomizer = nullptr;
    MXmlItem const* randomizerMulti = nullptr;
    if (skipRandomizer != 0)
    {
        randomizer =
            folder.GetExistingSubItem(MPresetElements::DirectoryName(), FolderNameText(), MVariant("Randomizer"));
        randomizerMulti =
            folder.GetExistingSubItem(MPresetElements::DirectoryName(), FolderNameText(), MVariant("Randomizer Multi"));
    }
    MStaticList<MDirectoryItem, 16> folders;
    for (MXmlItem* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (IsPreset(*child))
            list.Add(child);
        else if (MPresetElements::IsDirectory(*child) && child != randomizer && child != randomizerMulti)
            folders.Add(MDirectoryItem(*child));
    }
    folders.MergeSort();
    for (MDirectoryItem const& sub : folders)
        GetPresetList(sub.GetFolder(), list, 0);
}

int MPresetManager::GetPresetIndexByID(MXmlItem const& root, MPointerList<MXmlItem, 0> const& list, MStringT<60> id)
{
    if (id.IsEmpty())
        return -1;
    if (id[0] == MChar(u'~'))
    {
        long long const position = ReadDecimal(id, 1);
        return position >= 0 && position < list.GetCount() ? static_cast<int>(position) : -1;
    }
    MXmlItem const* folder = &root;
    int start = 0;
    for (;;)
    {
        int end = start;
        while (end < id.GetLength() && id[end] != MChar(u'~'))
            ++end;
        MVariant const part(id.GetSubString(start, end - start));
        if (end == id.GetLength())
        {
            MXmlItem const* preset = folder->GetExistingSubItem(PresetName(), PresetNameText(), part);
            return preset == nullptr ? -1 : PositionIn(list, preset);
        }
        folder = folder->GetExistingSubItem(MPresetElements::DirectoryName(), FolderNameText(), part);
        if (folder == nullptr)
            return -1;
        start = end + 1;
    }
}

MStringT<60> MPresetManager::GetPresetID(MXmlItem const& preset, MPointerList<MXmlItem, 0> const& list)
{
    if (preset.HasAttribute(NameKey))
        return GetPresetIDBase(preset, MChar(u'~'));
    MStringT<60> id("~");
    id << Decimal(PositionIn(list, &preset));
    return id;
}

MStringT<60> MPresetManager::GetPresetIDBase(MXmlItem const& preset, MChar)
{
    MStringT<60> id = preset.GetAttribute(NameKey, MStringT<60>());
    // Every enclosing folder, never the root (the one without a parent).
    for (MXmlItem const* folder = preset.GetParent(); folder != nullptr && folder->GetParent() != nullptr;
         folder = folder->GetParent())
    {
        MStringT<60> path = folder->GetAttribute(FolderNameKey, MStringT<60>());
        path << MChar(u'~') << id;
        id = path;
    }
    return id;
}

// ---------------------------------------------------------------------------
// A preset's content and its owner

namespace
{

MStringAndHashT<24> SharedKey(int number)
{
    MStringT<60> text("SharedAttribute");
    text << Decimal(number);
    return MStringAndHashT<24>(text);
}

// The shared attributes onto target, stored's own first, then (with
// keepTarget) what target holds already, then stored's direct parent's;
// the first number on none of them ends the set.
void CopyShared(MXmlItem const& stored, MXmlItem& target, bool keepTarget)
{
    MXmlItem const* const folder = stored.GetParent();
    for (int number = 0; number < 100; ++number)
    {
        MStringAndHashT<24> const key = SharedKey(number);
        if (stored.HasAttribute(key))
        {
            if (&stored != &target)
                target.SetAttribute(key, stored.GetAttribute());
        }
        else if (keepTarget && target.HasAttribute(key))
        {
        }
        else if (folder != nullptr && folder->HasAttribute(key))
            target.SetAttribute(key, folder->GetAttribute());
        else
            return;
    }
}

// The preset mark on a document's top element while an owner reads it,
// cleared however the reading ends.
class PresetMarkScope
{
public:
    explicit PresetMarkScope(MXmlItem& top) : top(top) { top.SetPresetMark(true); }
    ~PresetMarkScope() { top.SetPresetMark(false); }
    PresetMarkScope(PresetMarkScope const&) = delete;
    PresetMarkScope& operator=(PresetMarkScope const&) = delete;

private:
    MXmlItem& top;
};

} // namespace

void MPresetManager::LoadPresetXML(MXmlItem const& preset, MXmlItem& target)
{
    if (!preset.HasAttribute(CompressedKey))
    {
        if (&target != &preset)
            target = preset;
        return;
    }
    MMemoryStream content;
    preset.GetValue(content, 1);
    target.Load(content);
}

void MPresetManager::ExtractPreset(MXmlItem const& preset, MXmlItem& target)
{
    LoadPresetXML(preset, target);
    CopyShared(preset, target, true);
}

void MPresetManager::CopySharedAttributes(MXmlItem const& stored, MXmlItem& target)
{
    CopyShared(stored, target, false);
}

bool MPresetManager::LoadPreset(MXmlItem& preset, MControl* control)
{
    if (!IsBound() || owner == nullptr)
        return false;
    // A document of its own, also for an unpacked preset: the folder's
    // shared attributes go onto it, never onto the database.
    MXmlItem content;
    ExtractPreset(preset, content);
    bool loaded = false;
    {
        PresetMarkScope const mark(content);
        try
        {
            loaded = owner->LoadPreset(content, control);
        }
        catch (MException const&)
        {
            loaded = false;
        }
    }
    if (!loaded)
        return false;
    NotifyPresetLoaded();
    return true;
}

void MPresetManager::NotifyPresetLoaded()
{
    MOnNotifyParams notice(nullptr, ownerControl, 0);
    onPresetLoaded.ExecuteImmediately(notice);
    if (MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
        ownerControl != nullptr && controls != nullptr)
        controls->InitializeWindow(*ownerControl);
}

int MPresetManager::SetExchangeIndex(MXmlItem& folder, char overwrite, MStringT<60> const& value)
{
    int count = 0;
    for (MXmlItem* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!IsPreset(*child) || (overwrite == 0 && child->HasAttribute(ExchangeIndexKey)))
            continue;
        child->SetAttribute(ExchangeIndexKey, MVariant(value));
        ++count;
    }
    for (MXmlItem* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (MPresetElements::IsDirectory(*child))
            count += SetExchangeIndex(*child, overwrite, value);
    return count;
}

MStringT<60> MPresetManager::GetPresetName(MXmlItem const& preset)
{
    if (preset.HasAttribute(NameKey))
        return preset.GetAttribute().GetString();
    return GetPresetIDFromAttributes(preset);
}

MStringT<60> MPresetManager::GetPresetIDFromAttributes(MXmlItem const& preset)
{
    if (preset.GetSubItemCount() > 0)
        throw MException("Cannot merge presets without names.");
    if (!preset.GetValue().IsEmpty() && preset.HasAttribute(CompressedKey) && preset.GetAttribute().GetInt64() != 0)
        return preset.GetValue().GetString();
    MStringAndHashT<24> const exchange(ExchangeIndexKey);
    MStringT<60> key;
    for (MAttribute const* a = preset.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
    {
        if (a->Matches(exchange))
            continue;
        key << a->GetName().GetString() << "=" << a->GetValue().GetString() << ";";
    }
    return key;
}

// ---------------------------------------------------------------------------
// What the GUI library does

void MPresetManager::UpdatePresetName()
{
    if (MPresetManagerGui* const gui = MPresetManagerGui::Installed.Get())
        gui->UpdatePresetName(*this);
}

void MPresetManager::DestroyPresetWindow()
{
    MPresetWindow* const window = presetWindow;
    presetWindow = nullptr;
    MPresetManagerGui* const gui = MPresetManagerGui::Installed.Get();
    if (window != nullptr && gui != nullptr)
        gui->DestroyPresetWindow(window);
}

void MPresetManager::ShowPresetWindow(MControl& control, char modal)
{
    if (MPresetManagerGui* const gui = MPresetManagerGui::Installed.Get())
        gui->ShowPresetWindow(*this, control, modal);
}

char MPresetManager::ShowRootMenu(MControl& control, char withEdit)
{
    MPresetManagerGui* const gui = MPresetManagerGui::Installed.Get();
    return gui != nullptr ? gui->ShowRootMenu(*this, control, withEdit) : 0;
}
