#include "files/MPresetBackup.h"

#include <sys/stat.h>

#include <memory>

#include "runtime/MException.h"
#include "files/MFile.h"
#include "files/MFileLock.h"
#include "resources/MLargeResourceLibrary.h"
#include "files/MPathFormat.h"
#include "text/MStringList.h"
#include "streams/MBoundedReadStream.h"
#include "streams/MFileStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"

char const* const MPresetBackup::FileExt = "presetbackup";
char const* const MPresetBackup::RootName = "PresetBackup";

namespace
{
bool EndsWith(MStringT<60> const& name, char const* suffix)
{
    MStringT<60> tail(suffix);
    int start = name.GetLength() - tail.GetLength();
    return start >= 0 && MStringT<60>::CompareStrings(name, start, tail, 0, tail.GetLength()) == 0;
}

bool IsSeparator(char16_t c)
{
    return c == '/' || c == '\\';
}

// Whether path names a symbolic link itself (dangling or not).
bool IsLink(MStringT<60> const& path)
{
    struct stat info;
    return lstat(MPathText::Encode(MPathFormat<0>::GetCorrectPath(path)).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Walks relative below folder one component at a time, creating the
// folders that are missing, and gives the path of the entry's file; empty
// when a component already there is a symbolic link or, short of the last,
// no folder. A restore writes nothing through a link: a link to a folder
// would lead its files outside the target folder, and the atomic replace of
// a linked file replaces the file the link points at.
MStringT<60> PrepareEntryPath(MStringT<60> const& folder, MStringT<60> const& relative)
{
    MStringT<60> path = folder;
    int const n = relative.GetLength();
    int start = 0;
    for (int i = 0; i <= n; ++i)
    {
        if (i < n && !IsSeparator(relative[i]))
            continue;
        MStringT<60> const component = relative.GetSubString(start, i - start);
        start = i + 1;
        if (component.IsEmpty() || (component.GetLength() == 1 && component[0] == '.'))
            continue;
        path = MPathFormat<0>::AppendPath(path, component);
        if (IsLink(path))
            return MStringT<60>();
        if (i == n)
            break;
        if (!MFile::Exists(path))
            MFile::CreateDir(path);
        else if (!MFile::IsDirectory(path))
            return MStringT<60>();
    }
    return path;
}
} // namespace

void MPresetBackup::FindPresetFiles(MStringT<60> const& folder, MStringList& names)
{
    MFile::Iterator listing(folder, 0, 1, nullptr);
    MFileDescriptor entry;
    while (listing.GetNext(entry))
    {
        if (!entry.Directory && (EndsWith(entry.Name, ".presets") || EndsWith(entry.Name, "presets.xml")))
            names.Add(entry.Name);
        entry = MFileDescriptor();
    }
}

int MPresetBackup::Create(MStringT<60> const& folder, MStream& output)
{
    MStringList names;
    FindPresetFiles(folder, names);
    MXmlItem definition{MStringT<60>(RootName)};
    // The names were listed as files: no folder test against the working
    // folder, as the relative names would need.
    for (int i = 0; i < names.GetCount(); ++i)
        definition.AddSubItem(MStringT<60>(MLargeResourceLibrary::FileItemName))
            ->SetAttribute(MStringT<60>(MLargeResourceLibrary::AttributePath), MVariant(names[i]));
    MLargeResourceLibrary::MItemResolver resolver;
    MLargeResourceLibrary::Compile(folder, definition, output, resolver, CompileFlags);
    return names.GetCount();
}

int MPresetBackup::Create(MStringT<60> const& folder, MStringT<60> const& path)
{
    MAtomicFileStream file(path);
    int count = Create(folder, file);
    file.Commit();
    return count;
}

bool MPresetBackup::IsDatabaseEntryName(MStringT<60> const& path)
{
    if (!IsSafeEntryPath(path))
        return false;
    for (int i = 0; i < path.GetLength(); ++i)
        if (IsSeparator(path[i]))
            return false;
    bool const dots = path.GetLength() <= 2 && path[0] == '.' && (path.GetLength() == 1 || path[1] == '.');
    return !dots && (EndsWith(path, ".presets") || EndsWith(path, "presets.xml"));
}

bool MPresetBackup::IsSafeEntryPath(MStringT<60> const& path)
{
    int const n = path.GetLength();
    if (n == 0 || IsSeparator(path[0]) || path[0] == '~')
        return false;
    // A drive or scheme prefix ("C:") is just as absolute elsewhere.
    for (int i = 0; i < n; ++i)
        if (path[i] == ':' || path[i] == 0)
            return false;
    int start = 0;
    for (int i = 0; i <= n; ++i)
    {
        if (i < n && !IsSeparator(path[i]))
            continue;
        if (i - start == 2 && path[start] == '.' && path[start + 1] == '.')
            return false;
        start = i + 1;
    }
    return true;
}

int MPresetBackup::Restore(MStringT<60> const& path, MStringT<60> const& folder)
{
    MLargeResourceLibrary library;
    library.Load(path);
    int count = 0;
    MStringT<60> const fileName(MLargeResourceLibrary::FileItemName);
    // A preset database is a document: a backup with an entry that claims
    // more than the document bound is refused before anything is written,
    // so a small backup cannot inflate into a full disk.
    MStringT<60> const sizeName(MLargeResourceLibrary::AttributeFileSize);
    for (MXmlItem* element = library.GetFirstSubItem(); element != nullptr; element = element->GetNext())
        if (MStringT<60>::CompareStrings(element->GetName(), 0, fileName, 0, 0x7fffffff) == 0 &&
            element->HasAttribute(sizeName) && element->GetAttribute().GetInt64() > MLibraryInternals::DocumentBound())
            throw MStreamLimitExceeded(MLibraryInternals::DocumentTooLargeMessage());
    for (MXmlItem* element = library.GetFirstSubItem(); element != nullptr; element = element->GetNext())
    {
        if (MStringT<60>::CompareStrings(element->GetName(), 0, fileName, 0, 0x7fffffff) != 0)
            continue;
        MStringT<60> relative =
            element->GetAttribute(MStringT<60>(MLargeResourceLibrary::AttributePath), MStringT<60>());
        // Only preset databases come back, and only at the top of the
        // folder, where the backup found them: a backup handed over must not
        // replace the other settings files of the folder nor plant files in
        // sub-folders.
        if (!IsDatabaseEntryName(relative))
            continue;
        std::unique_ptr<MLargeResourceLibrary::MLoader> loader(library.GetFile(*element));
        if (!MFile::Exists(folder))
            MFile::CreatePath(folder);
        MStringT<60> const target = PrepareEntryPath(folder, relative);
        if (target.IsEmpty() || target == folder)
            continue;
        // Under the database's own lock, so that a preset manager's change
        // in between sees the file as changed instead of replacing it.
        MFileLock lock(target);
        MAtomicFileStream file(target);
        long long copied = loader->GetStream().CopyTo(file, 0x7fffffffffffffffLL);
        // A truncated entry must not replace the file it backs up.
        if (copied != loader->GetSize())
            throw MException("Resource library file is corrupt.");
        file.Commit();
        ++count;
    }
    return count;
}
