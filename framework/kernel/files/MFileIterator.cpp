/*
 * Walks folders with opendir and readdir and gathers what it finds as paths in a string list.
 * GetFileList corrects the path, works out the prefix the entries are shown with, and sorts once
 * the walk is over. GetFileListRecursed starts the chain of visited folders, and ListRecursed goes
 * down the tree with one Iterator per folder. The Iterator gives the real entries first and may
 * then add the user's own folders, depending on which folder it was opened for.
 */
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
    // A refusal ends this folder only: the loop of the folder above goes on and asks again for its
    // next subfolder.
    if (progress != nullptr && !progress->Progress(path))
        return;
    // An MException ends the listing of this folder, but what it has already added stays in the
    // list.
    Dropping("MFile::GetFileListRecursed",
             [&]
             {
                 // A recursive walk needs the subfolders even when the caller wants files only, so
                 // they are asked for here and kept out of the list below.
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
                     // The chain holds only the folders on the current way down, so a folder
                     // reached through two links side by side is listed under both.
                     chain.Leave();
                 }
             });
}

} // namespace

void MFile::GetFileList(char folders, char files, MStringT<60> base, MStringT<60> path, char recursive,
                        MStringList& list, MFileFilterBase const* filter, GetFileListProgress* progress)
{
    path = Path::GetCorrectPath(path);
    // With base "/a" and path "/a/b", the prefix is "b" and a file x.wav is listed as "b/x.wav".
    // When both are the same folder the prefix is empty and the bare names are listed.
    MStringT<60> const prefix = base.IsEmpty() ? path : Path::GetRelativePath(path, Path::GetCorrectPath(base));
    if (IsDirectory(path))
    {
        GetFileListRecursed(folders, files, path, prefix, recursive, list, filter, progress);
        // Entries arrive in the order readdir gives them, so a direct call of GetFileListRecursed
        // leaves them unsorted.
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
    // The start folder goes in first, so that a link further down that leads back to it is
    // recognised.
    chain.Enter(SystemBytes(path));
    ListRecursed(folders, files, path, prefix, recursive, list, filter, progress, chain);
}

void MFile::GetDriveList(MStringList& list)
{
    GetFileList(1, 0, MStringT<60>(), MPathText::Decode(MPlatformFolders::Volumes()), 0, list);
}

MFile::Iterator::Iterator(MStringT<60> const& thePath, char theFolders, char theFiles, MFileFilterBase const* theFilter)
    : path(thePath), folders(theFolders), files(theFiles), filter(theFilter), position(-1), mode(0), folder(nullptr),
      volumes(0), count(0)
{
    MStringT<60> const corrected = Path::GetCorrectPath(thePath);
    if (corrected.GetLength() > 1)
    {
        if (corrected == MPathText::Decode(MPlatformFolders::Users()))
        {
            position = 0;
            mode = 1;
        }
        volumes = corrected == MPathText::Decode(MPlatformFolders::Volumes());
    }
    else
    {
        // The root: its real entries, then the user's well-known folders.
        position = 0;
        // From here on, a position of 0 or more means that Next may still add entries of its own,
        // and -1 that it may not.
        mode = 2;
    }
    // A folder that cannot be opened is not reported: Next then finds no real entries and goes
    // straight to the added ones.
    folder = opendir(MPathText::Encode(corrected).c_str());
}

MFile::Iterator::~Iterator()
{
    if (folder != nullptr)
        closedir(static_cast<DIR*>(folder));
}

// Returns 1 with an entry filled in, or 0 at the end. For a real entry only name and directory are
// written; the other two flags keep the caller's values.
char MFile::Iterator::Next(MStringT<60>& name, char& directory, char& pathName, char& systemFolder)
{
    if (folder != nullptr)
    {
        DIR* theFolder = static_cast<DIR*>(folder);
        while (dirent* entry = readdir(theFolder))
        {
            char const* bytes = entry->d_name;
            if (std::strcmp(bytes, ".") == 0 || std::strcmp(bytes, "..") == 0)
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            {
                struct stat info;
                // Follows the link, so a link to a folder counts as a folder, while a broken link
                // counts as a file.
                isFolder = fstatat(dirfd(theFolder), bytes, &info, 0) == 0 && S_ISDIR(info.st_mode);
            }
            isFolder = isFolder || volumes;
            MStringT<60> const text = MPathText::Decode(bytes);
            // The filter is asked about files only; a folder passes whenever folders are wanted.
            if (isFolder ? !folders : !files || (filter != nullptr && !filter->Is(text)))
                continue;
            name = text;
            directory = isFolder;
            ++count;
            return 1;
        }
        closedir(theFolder);
        folder = nullptr;
    }
    // The users' folder gave nothing, perhaps because it may not be read, so the user's home is
    // offered as its one entry.
    if (mode == 1 && count == 0)
        mode = 3;
    if ((mode != 3 && mode != 2) || position < 0)
        return 0;
    if (mode == 3)
    {
        name = Path::ExtractFileName(SystemPath::Get(SystemPath::Home));
        directory = pathName = systemFolder = 1;
        position = -1;
        return folders ? 1 : 0;
    }
    static SystemPath::Enum const rootEntries[] = {SystemPath::Home, SystemPath::DesktopAlias, SystemPath::Documents,
                                                   SystemPath::Downloads};
    if (!folders || position >= int(std::size(rootEntries)))
    {
        position = -1;
        return 0;
    }
    name = SystemPath::Get(rootEntries[position++]);
    directory = pathName = systemFolder = 1;
    return 1;
}

template <typename Descriptor>
char MFile::Iterator::GetNext(Descriptor& descriptor)
{
    return Next(descriptor.Name, descriptor.Directory, descriptor.PathName, descriptor.SystemFolder);
}

// The template's body is in this source file, so another descriptor type needs its own line here
// to link.
template char MFile::Iterator::GetNext<MFileDescriptor>(MFileDescriptor&);
