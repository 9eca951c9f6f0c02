#include "files/MFile.h"
#include "files/MFileInternals.h"

#include "MPlatformFolders.h"
#include "runtime/MException.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace MLibraryInternals::Files;

// ---- Listing folders

namespace
{

void ListRecursed(char folders, char files, MStringT<60> const& path, MStringT<60> const& prefix, char recursive,
                  MStringList& list, MFileFilterBase const* filter, MFile::GetFileListProgress* progress,
                  FolderChain& chain)
{
    if (progress != nullptr && !progress->Progress(path))
        return;
    Dropping("MFile::GetFileListRecursed",
             [&]
             {
                 MFile::Iterator it(path, folders || recursive, files, filter);
                 MFileDescriptor entry;
                 while (it.GetNext(entry))
                 {
                     MStringT<60> const item = Path::AppendPath(prefix, entry.Name);
                     if (!entry.Directory)
                     {
                         list.Add(item);
                         continue;
                     }
                     if (folders)
                         list.Add(item);
                     if (!recursive)
                         continue;
                     MStringT<60> const sub = Path::AppendPath(path, entry.Name);
                     // A link back up the tree is listed as an entry but not entered.
                     if (!chain.Enter(SystemBytes(sub)))
                         continue;
                     ListRecursed(folders, files, sub, item, recursive, list, filter, progress, chain);
                     chain.Leave();
                 }
             });
}

} // namespace

void MFile::GetFileList(char folders, char files, MStringT<60> base, MStringT<60> path, char recursive,
                        MStringList& list, MFileFilterBase const* filter, GetFileListProgress* progress)
{
    path = Path::GetCorrectPath(path);
    MStringT<60> const prefix = base.IsEmpty() ? path : Path::GetRelativePath(path, Path::GetCorrectPath(base));
    if (IsDirectory(path))
    {
        GetFileListRecursed(folders, files, path, prefix, recursive, list, filter, progress);
        list.SortAlphaNum();
    }
    else if (files && Exists(path) && (filter == nullptr || filter->Is(path)))
    {
        list.Add(prefix);
    }
}

void MFile::GetFileListRecursed(char folders, char files, MStringT<60> const& path, MStringT<60> const& prefix,
                                char recursive, MStringList& list, MFileFilterBase const* filter,
                                GetFileListProgress* progress)
{
    FolderChain chain;
    chain.Enter(SystemBytes(path));
    ListRecursed(folders, files, path, prefix, recursive, list, filter, progress, chain);
}

void MFile::GetDriveList(MStringList& list)
{
    GetFileList(1, 0, MStringT<60>(), MPathText::Decode(MPlatformFolders::Volumes()), 0, list);
}

MFile::Iterator::Iterator(MStringT<60> const& path, char folders, char files, MFileFilterBase const* filter)
    : mPath(path), mFolders(folders), mFiles(files), mFilter(filter), mPosition(-1), mMode(0), mFolder(nullptr),
      mVolumes(0), mCount(0)
{
    MStringT<60> const corrected = Path::GetCorrectPath(path);
    if (corrected.GetLength() > 1)
    {
        if (corrected == MPathText::Decode(MPlatformFolders::Users()))
        {
            mPosition = 0;
            mMode = 1;
        }
        mVolumes = corrected == MPathText::Decode(MPlatformFolders::Volumes());
    }
    else
    {
        // The root: its real entries, then the user's well-known folders.
        mPosition = 0;
        mMode = 2;
    }
    mFolder = opendir(MPathText::Encode(corrected).c_str());
}

MFile::Iterator::~Iterator()
{
    if (mFolder != nullptr)
        closedir(static_cast<DIR*>(mFolder));
}

char MFile::Iterator::Next(MStringT<60>& name, char& directory, char& pathName, char& systemFolder)
{
    if (mFolder != nullptr)
    {
        DIR* folder = static_cast<DIR*>(mFolder);
        while (dirent* entry = readdir(folder))
        {
            char const* bytes = entry->d_name;
            if (std::strcmp(bytes, ".") == 0 || std::strcmp(bytes, "..") == 0)
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            {
                struct stat info;
                isFolder = fstatat(dirfd(folder), bytes, &info, 0) == 0 && S_ISDIR(info.st_mode);
            }
            isFolder = isFolder || mVolumes;
            MStringT<60> const text = MPathText::Decode(bytes);
            if (isFolder ? !mFolders : !mFiles || (mFilter != nullptr && !mFilter->Is(text)))
                continue;
            name = text;
            directory = isFolder;
            ++mCount;
            return 1;
        }
        closedir(folder);
        mFolder = nullptr;
    }
    if (mMode == 1 && mCount == 0)
        mMode = 3;
    if ((mMode != 3 && mMode != 2) || mPosition < 0)
        return 0;
    if (mMode == 3)
    {
        name = Path::ExtractFileName(SystemPath::Get(SystemPath::Home));
        directory = pathName = systemFolder = 1;
        mPosition = -1;
        return mFolders ? 1 : 0;
    }
    static SystemPath::Enum const rootEntries[] = {SystemPath::Home, SystemPath::DesktopAlias, SystemPath::Documents,
                                                   SystemPath::Downloads};
    if (!mFolders || mPosition >= int(std::size(rootEntries)))
    {
        mPosition = -1;
        return 0;
    }
    name = SystemPath::Get(rootEntries[mPosition++]);
    directory = pathName = systemFolder = 1;
    return 1;
}

template <typename Descriptor>
char MFile::Iterator::GetNext(Descriptor& descriptor)
{
    return Next(descriptor.Name, descriptor.Directory, descriptor.PathName, descriptor.SystemFolder);
}

template char MFile::Iterator::GetNext<MFileDescriptor>(MFileDescriptor&);
