/*
 * Holds a text, a folder path or a file path, and lets a ratio 0..1 step through the files beside
 * a file path. UpdateFileList resolves the text, lists its folder and finds the current file's
 * entry; the ratio methods work on that list. The audio thread only leaves its pick as an index in
 * automatedIndex, and TakeOverAutomation turns it into a new text when another call needs it. The
 * lock guards text, list and index; ResolvePath and TakeOverAutomation expect it to be held, while
 * UpdateFileList takes it itself.
 */
#include "parameters/MParameterText.h"

#include "events/MRealTimeScope.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "values/MValueCurve.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <cmath>

constinit MServiceSlot<MParameterTextEditors> MParameterTextEditors::Installed;

namespace
{
// Whether a path leaves its base: absolute, home-relative, a drive, or with
// a ".." step anywhere.
bool LeavesBase(MStringT<60> const& path)
{
    int const length = path.GetLength();
    if (length == 0)
        return false;
    MChar const first = path[0];
    if (first == u'/' || first == u'\\' || first == u'~')
        return true;
    if (length >= 2 && path[1] == u':')
        return true;
    int start = 0;
    // Runs one past the end so that a last step without a separator is tested too. In "a/.." the
    // step starts at 2 and ends at 4, a length of 2, and matches; "a/..b" has a step of 3 and does
    // not.
    for (int i = 0; i <= length; ++i)
    {
        if (i == length || path[i] == u'/' || path[i] == u'\\')
        {
            if (i - start == 2 && path[start] == u'.' && path[start + 1] == u'.')
                return true;
            start = i + 1;
        }
    }
    return false;
}

// The path of a file next to the one path names: path's folder part (none
// for a bare name) joined with name.
MStringT<60> SiblingPath(MStringT<60> const& path, MStringT<60> const& name)
{
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == u'/' || path[i] == u'\\')
            cut = i;
    if (cut < 0)
        return name;
    MStringT<60> folder(path);
    // Keeps the separator: "Kits/a.wav" with "b.wav" is cut to "Kits/" and becomes "Kits/b.wav".
    folder.SetLength(cut + 1);
    folder << name;
    return folder;
}
} // namespace

MParameterText::MParameterText() = default;

MParameterText::~MParameterText() = default;

void MParameterText::SetT(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id, MStringT<4> const& help_,
                          MStringT<60> const& text_, int type, MFileFilter const* filter)
{
    Initialize(plugin, name_, id, MStringT<60>(help_));
    SetFlag(FlagStepped, true);
    SetFlag(FlagFollowsEditor, false);
    // Only a file path has a list for a ratio to step through.
    SetFlag(FlagNotAutomated, type != TypeFilePath);
    std::uint8_t kind = static_cast<std::uint8_t>(kindFlags & ~(KindFolder | KindFile | KindMultiLine));
    if (type == TypeFolderPath)
        kind |= KindFolder;
    else if (type == TypeFilePath)
        kind |= KindFile;
    {
        MLockerT<1> locker(lock);
        kindFlags = kind;
        text = text_;
        declaredText = text_;
        customPath = 0;
        fileFilter = filter;
        fileIndex = -1;
        // A pick still waiting would refer to the text declared before this one.
        automatedIndex.store(-1, std::memory_order_relaxed);
    }
    minVisibleRows = 8;
    UpdateFileList();
}

MStringT<60> MParameterText::ResolvePath() const
{
    // A path from the host's state may not reach outside the base folder;
    // only the user's own choice of a custom path may.
    if (!customPath && LeavesBase(text))
        return MStringT<60>();
    MStringT<60> const base = customPath ? MStringT<60>("/") : baseFolder;
    return MPathFormat<0>::GetCorrectPath(MPathFormat<0>::AppendPath(base, text));
}

MStringT<60> MParameterText::GetFullPath()
{
    MLockerT<1> locker(lock);
    TakeOverAutomation();
    return ResolvePath();
}

void MParameterText::TakeOverAutomation()
{
    // The exchange reads and clears the pick in one step, so it is applied once; -1 means none is
    // waiting.
    int const chosen = automatedIndex.exchange(-1, std::memory_order_acq_rel);
    if (chosen < 0 || chosen >= fileList.GetCount())
        return;
    text = SiblingPath(text, fileList[chosen]);
}

void MParameterText::UpdateFileList()
{
    if (!IsFileKind())
        return;
    MLockerT<1> locker(lock);
    // Must come before the list is cleared, because the pick is an index into the old list.
    TakeOverAutomation();
    MStringT<60> const full = ResolvePath();
    // This method runs on many calls, and this test spares reading the folder each time. Files
    // added to the folder later are therefore not seen until the path changes.
    if (!resolvedPath.IsEmpty() && full == resolvedPath)
        return;
    resolvedPath = full;
    fileList.Clear();
    // Stays 0 when the current file is not found in the list.
    fileIndex = 0;
    if (full.IsEmpty())
        return;
    MStringT<60> const fileName = MPathFormat<0>::ExtractFileName(full);
    MStringT<60> const folder = MPathFormat<0>::ExtractPath(full);
    try
    {
        MFile::GetFileList(0, 1, folder, folder, 0, fileList, fileFilter);
    }
    catch (MException const&)
    {
        // An unreadable folder offers no files.
        fileList.Clear();
    }
    for (int i = 0; i < fileList.GetCount(); ++i)
    {
        if (fileList[i] == fileName)
        {
            fileIndex = i;
            break;
        }
    }
}

int MParameterText::EntryOf(double ratio, int count)
{
    // Written as a negation so that NaN also becomes 0.
    if (!(ratio > 0.0))
        ratio = 0.0;
    if (ratio > 1.0)
        ratio = 1.0;
    // With 5 files the ratio 0.6 gives 4 * 0.6 = 2.4, so entry 2. Callers make sure that count is
    // above 0, as an empty list has no valid entry.
    long long const k = MValueCurve::RoundEven((count - 1) * ratio);
    return static_cast<int>(k < 0 ? 0 : (k >= count ? count - 1 : k));
}

bool MParameterText::SetParameterEdited(double ratio)
{
    if (!IsFileKind())
        return false;
    bool changed = false;
    if (MRealTimeScope::IsActive())
    {
        // The audio thread never lists a folder nor composes a text.
        if (lock.Enter(false))
        {
            // The list is used as last built; a busy lock drops this ratio instead of making the
            // audio thread wait.
            int const count = fileList.GetCount();
            if (count > 0)
            {
                int const k = EntryOf(ratio, count);
                if (k != fileIndex)
                {
                    fileIndex = k;
                    // The text still names the old file until TakeOverAutomation runs, so methods
                    // that read it call that first.
                    automatedIndex.store(k, std::memory_order_release);
                    changed = true;
                }
            }
            lock.Exit();
        }
    }
    else
    {
        // Called before locking, as it takes the lock itself; it also applies a waiting pick, so
        // the comparison below starts from the current file.
        UpdateFileList();
        MLockerT<1> locker(lock);
        int const count = fileList.GetCount();
        if (count > 0)
        {
            int const k = EntryOf(ratio, count);
            if (k != fileIndex)
            {
                fileIndex = k;
                text = SiblingPath(text, fileList[k]);
                // Moves along with the text, so that the next UpdateFileList finds the path
                // unchanged and does not list the same folder again.
                resolvedPath = ResolvePath();
                changed = true;
            }
        }
    }
    // Queued even when the entry stayed the same; only the return value tells the difference.
    QueueChange();
    return changed;
}

double MParameterText::GetParameterEdited()
{
    if (!IsFileKind())
        return 0.0;
    if (MRealTimeScope::IsActive())
    {
        if (!lock.Enter(false))
            return 0.0;
        int const count = fileList.GetCount();
        // The inverse of EntryOf: entry 3 of 5 gives 3 / 4 = 0.75. Fewer than two files give 0,
        // which also avoids dividing by zero.
        double const ratio = count >= 2 ? static_cast<double>(fileIndex) / (count - 1) : 0.0;
        lock.Exit();
        return ratio;
    }
    UpdateFileList();
    MLockerT<1> locker(lock);
    int const count = fileList.GetCount();
    return count >= 2 ? static_cast<double>(fileIndex) / (count - 1) : 0.0;
}

MStringT<60> MParameterText::GetParameterValueTextFrom01(double ratio)
{
    if (!IsFileKind())
        return MStringT<60>();
    if (!MRealTimeScope::IsActive())
        UpdateFileList();
    MLockerT<1> locker(lock);
    int const count = fileList.GetCount();
    if (count == 0)
        return MStringT<60>("Undefined");
    return MPathFormat<0>::ExtractFileNameNoExt(fileList[EntryOf(ratio, count)]);
}

MStringT<60> MParameterText::GetParameterValueText()
{
    MLockerT<1> locker(lock);
    TakeOverAutomation();
    return MPathFormat<0>::ExtractFileNameNoExt(text);
}

MStringT<60> MParameterText::GetText()
{
    MLockerT<1> locker(lock);
    TakeOverAutomation();
    return text;
}

void MParameterText::SetText(MStringT<60> const& newText)
{
    {
        MLockerT<1> locker(lock);
        // A waiting pick would otherwise replace the file name in the new text at the next
        // TakeOverAutomation.
        automatedIndex.store(-1, std::memory_order_relaxed);
        text = newText;
    }
    UpdateFileList();
}

void MParameterText::SetCustomPath(bool on)
{
    {
        MLockerT<1> locker(lock);
        customPath = on ? 1 : 0;
    }
    // The switch changes the folder the text is resolved against, so the list may have to be
    // rebuilt.
    UpdateFileList();
}

int MParameterText::GetFileCount()
{
    MLockerT<1> locker(lock);
    return fileList.GetCount();
}

void MParameterText::Store(MXmlStore& store, char trimmed)
{
    if (!IsStored())
        return;
    // Saving uses form 1 of the identifier; loading uses it only if the store reports new
    // parameter IDs, and form 0 otherwise.
    MStringT<60> const name_ = GetStorageIdentifier(store.IsSaving() || store.HasNewParameterIDs() ? 1 : 0, trimmed);
    MStringT<60> customName(name_);
    customName << "CustomPath";
    MStringAndHashT<24> const key(name_);
    MStringAndHashT<24> const customKey(customName);
    if (store.IsSaving())
    {
        MLockerT<1> locker(lock);
        // Makes the saved text name the file that automation chose last.
        TakeOverAutomation();
        store->SetAttribute(key, MVariant(text));
        if (IsFileKind() && customPath)
            store->SetAttribute(customKey, MVariant("1"));
        return;
    }
    {
        MLockerT<1> locker(lock);
        automatedIndex.store(-1, std::memory_order_relaxed);
        // A missing attribute keeps what the module declared.
        text = store->HasAttribute(key) ? store->GetAttribute().GetString() : declaredText;
        // Only an enabled custom path is saved, so a missing attribute loads as off.
        if (IsFileKind())
            customPath = store->HasAttribute(customKey) && store->GetAttribute().GetInt32() != 0 ? 1 : 0;
    }
    UpdateFileList();
}

MControl* MParameterText::CreateParameterEditorNoLabel(MControl& parent, MPtr<MControl, false>& editor_,
                                                       MParameterControlType::Enum* type)
{
    MParameterTextEditors* const editors = MParameterTextEditors::Installed.Get();
    if (editors == nullptr)
        return nullptr;
    MControl* const control = editors->CreateEditor(*this, parent, editor_, type);
    // The change handlers below find the control again through GetEditor.
    if (control != nullptr)
        SetEditor(control);
    return control;
}

void MParameterText::ReportEditorText(MStringT<60> const& newText)
{
    // Stored before the notice goes out, so listeners that ask for the text get the new one.
    SetText(newText);
    NotifyChanged(1, 0, 0);
}

void MParameterText::OnChangeFilePath(MOnNotifyParams&)
{
    MParameterTextEditors* const editors = MParameterTextEditors::Installed.Get();
    // Does nothing without both a control and the installed service, which is what reads the text
    // out of the control.
    if (MControl* const editor = GetEditor(); editor != nullptr && editors != nullptr)
        ReportEditorText(editors->ReadEditor(*this, *editor));
}

void MParameterText::OnChangeDirectoryPath(MOnNotifyParams& params)
{
    OnChangeFilePath(params);
}

void MParameterText::OnChangeNormal(MOnNotifyParams& params)
{
    OnChangeFilePath(params);
}

void MParameterText::OnChangeUpdateEditorHandler(MOnNotifyParams&)
{
    // The opposite direction to OnChangeFilePath: the control is refreshed from the parameter.
    MParameterTextEditors* const editors = MParameterTextEditors::Installed.Get();
    if (MControl* const editor = GetEditor(); editor != nullptr && editors != nullptr)
        editors->RefreshEditor(*this, *editor);
}
