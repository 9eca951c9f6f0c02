#include "files/MPresetBackup.h"

#include <memory>

#include "runtime/MException.h"
#include "files/MFile.h"
#include "resources/MLargeResourceLibrary.h"
#include "files/MPathFormat.h"
#include "text/MStringList.h"
#include "streams/MBoundedReadStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlReader.h"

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
}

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
        MStringT<60> relative = element->GetAttribute(MStringT<60>(MLargeResourceLibrary::AttributePath),
                                                      MStringT<60>());
        if (!IsSafeEntryPath(relative))
            continue;
        std::unique_ptr<MLargeResourceLibrary::MLoader> loader(library.GetFile(*element));
        MStringT<60> target = MPathFormat<0>::AppendPath(folder, relative);
        MStringT<60> parent = MPathFormat<0>::ExtractPath(target);
        if (!MFile::Exists(parent))
            MFile::CreatePath(parent);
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
