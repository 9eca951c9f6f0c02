/*
 * Answers questions about paths and creates, renames, copies and deletes files and folders through
 * Linux system calls, on paths first turned into the system's bytes. The local helpers mostly
 * return success or failure, and the public methods turn a failure into an exception that names
 * the path. Copy and a rename between file systems both go through CopyChecked, which hands a
 * plain file to CopyFile and a folder to CopyTree; that recurses and calls CreatePath and CopyFile
 * in turn. Delete and the last step of such a rename share RemoveObject, which never follows a
 * symbolic link.
 */
#include "files/MFile.h"
#include "files/MFileInternals.h"

#include "runtime/MException.h"
#include "text/MDateTime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace MLibraryInternals::Files;

// The pointer itself is not const, unlike those below, so it can be set to another text at run
// time.
char const* MCompany = "Tarvolin";
#ifndef DRIFT_VENDOR_URL
// The build may define this macro beforehand; without it the text is empty. The macros below work
// the same way.
#define DRIFT_VENDOR_URL ""
#endif
char const* const MCompanyWWW = DRIFT_VENDOR_URL;
#ifndef DRIFT_VENDOR_EMAIL
#define DRIFT_VENDOR_EMAIL ""
#endif
char const* const MCompanyEmail = DRIFT_VENDOR_EMAIL;
char const* const MVersion = "2.1";
#ifndef DRIFT_VERSION_CHECK_HOST
#define DRIFT_VERSION_CHECK_HOST "www.tarvolin.com"
#endif
char const* const MVersionCheckHost = DRIFT_VERSION_CHECK_HOST;

// Extensions without dots, separated by semicolons.
char const* const MFile::AudioFileMask = "wav;rf64;maf;aif;aiff;mp3;flac;aifc;m4a;aac;ac3;caf;mp4;snd;au;sd2";
char const* const MFile::ImageFileMask = "png;jpg;jpeg;tga;mimg";
char const* const MFile::TextFileMask = "txt;rtf;doc;pdf";
char const* const MFile::DirectoryIconFileName = ".directoryicon";

namespace
{

// Being noreturn, this and its neighbours let a caller go on after the check without a return of
// its own.
[[noreturn]] void FailCreate(MStringT<60> const& path)
{
    Fail("Could not create path \"{0}\".", path);
}
[[noreturn]] void FailDelete(MStringT<60> const& path)
{
    Fail("Could not delete object \"{0}\".", path);
}

[[noreturn]] void FailRename(MStringT<60> const& from, MStringT<60> const& to)
{
    Fail("Could not rename file \"{0}\" to \"{1}\".", from, to);
}

// A copy that would overwrite or swallow its own source.
[[noreturn]] void FailCopy(MStringT<60> const& from, MStringT<60> const& to)
{
    Fail("Could not copy \"{0}\" to \"{1}\".", from, to);
}

// Paths that must never reach a destructive or creating operation: the empty
// text (which would correct to the root) and the root itself.
bool IsEmptyOrRoot(MStringT<60> const& path)
{
    return path.IsEmpty() || SystemBytes(path) == "/";
}

// Looks at the text only: "a/.." and a bare "." give true, "a/..b" gives false. Expects no
// trailing slash, since "a/../" has an empty last step.
bool LastStepIsDot(std::string const& bytes)
{
    size_t const slash = bytes.rfind('/');
    std::string const last = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    return last == "." || last == "..";
}

// stat follows symbolic links, so a link to a folder counts as a folder. A dangling link or a
// failed stat gives false.
bool IsFolderBytes(std::string const& bytes)
{
    struct stat info;
    return stat(bytes.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Resolves the longest existing leading part of a path through the system
// and the rest by its text, so that a target that does not exist yet can be
// compared with an existing source.
std::string CanonicalBytes(std::string const& bytes)
{
    // Steps are cut off the end of head until realpath succeeds. If "/a/b" links to "/c" and "new"
    // does not exist, "/a/b/new/x" puts "x" and then "new" into rest, "/a/b" resolves to "/c", and
    // the result is "/c/new/x".
    std::string head = bytes;
    std::vector<std::string> rest;
    for (;;)
    {
        if (char* resolved = realpath(head.c_str(), nullptr))
        {
            std::string result = resolved;
            // realpath allocates the result with malloc when given a null buffer.
            std::free(resolved);
            // The last step was pushed first, so going backwards restores the path's order.
            for (auto it = rest.rbegin(); it != rest.rend(); ++it)
            {
                if (it->empty() || *it == ".")
                    continue;
                if (*it == "..")
                {
                    size_t const slash = result.rfind('/');
                    // Keeps the root's slash: "/c/d" becomes "/c", but "/c" becomes "/" and "/"
                    // stays as it is.
                    result.erase(slash == 0 ? 1 : slash);
                    continue;
                }
                if (result.back() != '/')
                    result += '/';
                result += *it;
            }
            return result;
        }
        size_t const slash = head.rfind('/');
        // Nothing is left to cut off, so the text comes back unresolved; this also ends the loop.
        if (slash == std::string::npos || head.size() <= 1)
            return bytes;
        rest.push_back(head.substr(slash + 1));
        head.erase(slash == 0 ? 1 : slash);
    }
}

bool IsSameOrInside(std::string const& inner, std::string const& outer)
{
    // The root needs its own case: it already ends in a slash, so the test below would not find
    // one after it.
    if (inner == outer || outer == "/")
        return true;
    // The slash test keeps siblings apart: "/a/bc" begins with "/a/b", but the next character is
    // "c", so it is not inside.
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

// Removes everything inside the open folder; symbolic links are removed as
// links. Takes ownership of fd.
bool RemoveContents(int fd)
{
    // On success the stream owns fd and closedir closes it; only on failure must it be closed
    // here.
    DIR* folder = fdopendir(fd);
    if (folder == nullptr)
    {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = readdir(folder))
    {
        char const* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Some file systems do not report the type and give DT_UNKNOWN, so those entries are
        // looked up. A symbolic link is not a folder in either case and is unlinked below.
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            isFolder = fstatat(dirfd(folder), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder)
        {
            // The folder is opened relative to its parent and never through a link. The recursive
            // call closes child, and the folder must be empty before AT_REMOVEDIR can remove it.
            // Each level of depth holds one descriptor open.
            int const child = openat(dirfd(folder), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = child >= 0 && RemoveContents(child) && unlinkat(dirfd(folder), name, AT_REMOVEDIR) == 0;
        }
        else
        {
            ok = unlinkat(dirfd(folder), name, 0) == 0;
        }
        // The first failure ends the work; entries removed before it stay removed.
        if (!ok)
            break;
    }
    closedir(folder);
    return ok;
}

bool RemoveObject(std::string const& bytes)
{
    // lstat sees the link itself, so a link to a folder is unlinked and the folder behind it is
    // left alone.
    struct stat info;
    if (lstat(bytes.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return unlink(bytes.c_str()) == 0;
    int const fd = open(bytes.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 && RemoveContents(fd) && rmdir(bytes.c_str()) == 0;
}

// The names in a folder, "." and ".." left out; empty when it cannot be read.
std::vector<std::string> FolderNames(std::string const& bytes)
{
    // The whole list is read before the caller works on it, so no folder stays open during the
    // recursion of CopyTree.
    std::vector<std::string> names;
    if (DIR* folder = opendir(bytes.c_str()))
    {
        while (dirent* entry = readdir(folder))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        closedir(folder);
    }
    return names;
}

// Copies a folder tree. With links kept (a move), symbolic links are made
// anew instead of being followed; otherwise their targets are copied, and a
// link back up the tree is skipped. Other special files are left out.
void CopyTree(MStringT<60> const& from, MStringT<60> const& to, bool keepLinks, FolderChain& chain)
{
    // An existing target folder is accepted, so the copy merges into it.
    MFile::CreatePath(to);
    std::string const fromBytes = SystemBytes(from);
    for (std::string const& name : FolderNames(fromBytes))
    {
        MStringT<60> const entry = MPathText::Decode(name);
        MStringT<60> const source = Path::AppendPath(from, entry);
        MStringT<60> const target = Path::AppendPath(to, entry);
        std::string const sourceBytes = fromBytes + "/" + name;
        struct stat info;
        // Must come before the stat below, which follows links and would report the target's type.
        if (keepLinks && lstat(sourceBytes.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        {
            // st_size is the length of the link's text, with some room to spare. readlink adds no
            // terminating zero, so n gives the length.
            std::vector<char> link(size_t(info.st_size) + 256);
            ssize_t const n = readlink(sourceBytes.c_str(), link.data(), link.size() - 1);
            if (n < 0 || symlink(std::string(link.data(), size_t(n)).c_str(), SystemBytes(target).c_str()) != 0)
                FailCopy(source, target);
            continue;
        }
        if (stat(sourceBytes.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            // Leave is called only after a successful Enter. If the recursion throws, it is
            // skipped, but the chain is local to CopyChecked and ends with the exception.
            if (!chain.Enter(sourceBytes))
                continue;
            CopyTree(source, target, keepLinks, chain);
            chain.Leave();
            continue;
        }
        // CopyFile rejects anything but a regular file, so without this skip one socket or pipe
        // would end the whole copy. An entry whose stat fails, such as a dangling link being
        // followed, goes on to CopyFile and does end it.
        if (stat(sourceBytes.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            continue;
        MFile::CopyFile(source, target);
    }
}

void CopyChecked(MStringT<60> const& from, MStringT<60> const& to, bool keepLinks)
{
    if (IsEmptyOrRoot(from) || IsEmptyOrRoot(to))
        FailCopy(from, to);
    std::string const fromBytes = SystemBytes(from);
    if (!IsFolderBytes(fromBytes))
    {
        // No comparison of the paths is needed here, as CopyFile checks for the same file itself.
        MFile::CopyFile(from, to);
        return;
    }
    // Copying "/a" to "/a/b" would copy the new folder into itself. Both sides are resolved first,
    // so a detour through a link is noticed too.
    if (IsSameOrInside(CanonicalBytes(SystemBytes(to)), CanonicalBytes(fromBytes)))
        FailCopy(from, to);
    FolderChain chain;
    // The top folder is entered as well, so that a link back to it is recognised further down.
    chain.Enter(fromBytes);
    CopyTree(from, to, keepLinks, chain);
}

} // namespace

// ---- Questions about a path

// The empty text names nothing (it is not the root).
char MFile::Exists(MStringT<60> const& path)
{
    // lstat makes a dangling link exist, although IsDirectory denies it.
    struct stat info;
    return !path.IsEmpty() && lstat(SystemBytes(path).c_str(), &info) == 0;
}

char MFile::IsDirectory(MStringT<60> const& path)
{
    return !path.IsEmpty() && IsFolderBytes(SystemBytes(path));
}

// Checks no permissions: a folder that cannot be read still counts.
char MFile::IsPathAccessible(MStringT<60> const& path)
{
    return IsDirectory(path);
}

// Goes by the leading dot of the name alone; the folder is not used.
char MFile::IsHidden(MStringT<60> const&, MStringT<60> const& name)
{
    return !name.IsEmpty() && name[0] == u'.';
}

long long MFile::GetFileSize(MStringT<60> const& path)
{
    if (path.IsEmpty())
        return -1;
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer. A file that may not be
    // read gives -1, as opening it fails.
    int const fd = open(SystemBytes(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    long long const size = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? (long long)info.st_size : -1;
    close(fd);
    return size;
}

void MFile::SetFilePermissions(MStringT<60> const& path, int mode)
{
    std::string const bytes = SystemBytes(path);
    struct stat info;
    // A missing path is passed over silently; only a failing chmod throws.
    if (path.IsEmpty() || lstat(bytes.c_str(), &info) != 0)
        return;
    // The mask drops file type bits: 0100644 becomes 0644.
    if (chmod(bytes.c_str(), mode_t(mode) & 07777) != 0)
        Fail("Cannot change file attributes for \"{0}\".", path);
}

void MFile::GetFileTime(MStringT<60> const& path, MDateTime* created, MDateTime* modified, MDateTime* accessed)
{
    struct statx info;
    if (path.IsEmpty() || statx(AT_FDCWD, SystemBytes(path).c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        Fail("Cannot retrieve file time of  \"{0}\".", path);
    // Seconds from 0001-01-01 (the records' day 0) to 1970-01-01.
    constexpr long long UnixEpoch = 719162LL * 86400;
    if (created != nullptr)
    {
        // Not every file system records a creation time; the modification time stands in for it.
        statx_timestamp const& t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
        created->SecondsToDateTime(UnixEpoch + t.tv_sec);
    }
    if (modified != nullptr)
        modified->SecondsToDateTime(UnixEpoch + info.stx_mtime.tv_sec);
    if (accessed != nullptr)
        accessed->SecondsToDateTime(UnixEpoch + info.stx_atime.tv_sec);
}

bool MFileStamp::operator==(MFileStamp const& other) const
{
    // A file replaced by another of equal size and time still differs by its inode.
    return size == other.size && device == other.device && inode == other.inode &&
           modified.DateTimeToNanoSeconds() == other.modified.DateTimeToNanoSeconds();
}

MFileStamp MFile::GetFileStamp(MStringT<60> const& path)
{
    struct statx info;
    if (path.IsEmpty() || statx(AT_FDCWD, SystemBytes(path).c_str(), 0, STATX_BASIC_STATS, &info) != 0)
        Fail("Cannot retrieve file time of  \"{0}\".", path);
    constexpr long long UnixEpoch = 719162LL * 86400;
    MFileStamp stamp;
    stamp.modified.SecondsToDateTime(UnixEpoch + info.stx_mtime.tv_sec);
    // Nanoseconds become microseconds, cut off: 123456789 gives 123456.
    stamp.modified.fraction = int(info.stx_mtime.tv_nsec / 1000);
    stamp.size = (long long)info.stx_size;
    // The major number fills the upper 32 bits: major 8, minor 1 gives 0x800000001.
    stamp.device = (unsigned long long)info.stx_dev_major << 32 | info.stx_dev_minor;
    stamp.inode = (unsigned long long)info.stx_ino;
    return stamp;
}

// ---- Creating folders

void MFile::CreateDir(MStringT<60> const& path)
{
    if (IsEmptyOrRoot(path))
        FailCreate(path);
    std::string const bytes = SystemBytes(path);
    // Makes only the last step, so the parent must exist. An existing folder is a success, also
    // when another process creates it just before mkdir.
    if (IsFolderBytes(bytes))
        return;
    // 0777 so that the process's umask decides the permissions.
    if (mkdir(bytes.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolderBytes(bytes)))
        FailCreate(path);
}

void MFile::CreatePath(MStringT<60> const& path)
{
    if (IsEmptyOrRoot(path))
        FailCreate(path);
    MStringT<60> const corrected = Path::GetCorrectPath(path);
    if (IsFolderBytes(MPathText::Encode(corrected)))
        return;
    std::u16string const units = MPathText::Units(corrected);
    // Creates each leading part in turn: for "/a/b/c" it is "/a" and "/a/b", and the call after
    // the loop makes the whole path. Starting at 1 skips the leading slash.
    for (size_t i = 1; i < units.size(); ++i)
        if (units[i] == u'/' && units[i - 1] != u'/')
            CreateDir(MPathText::FromUnits(std::u16string_view(units).substr(0, i)));
    CreateDir(corrected);
    if (!IsDirectory(corrected))
        FailCreate(path);
}

// ---- Renaming, deleting, copying

void MFile::Rename(MStringT<60> const& from, MStringT<60> const& to)
{
    if (IsEmptyOrRoot(from) || to.IsEmpty())
        FailRename(from, to);
    std::string const source = SystemBytes(from);
    std::string const target = SystemBytes(to);
    struct stat info;
    // Renaming to the same path succeeds without doing anything, provided the object exists.
    if (source == target)
    {
        if (lstat(source.c_str(), &info) != 0)
            FailRename(from, to);
        return;
    }
    // RENAME_NOREPLACE makes the system refuse an existing target in the same step as the rename.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
    {
        // The file system cannot refuse replacement itself: look first.
        if (lstat(target.c_str(), &info) == 0)
            FailRename(from, to);
        if (rename(source.c_str(), target.c_str()) == 0)
            return;
        error = errno;
    }
    // The source must be looked up last: the copy below chooses its way by the type left in info.
    if (error != EXDEV || lstat(target.c_str(), &info) == 0 || lstat(source.c_str(), &info) != 0)
        FailRename(from, to);

    // Another file system: copy, then delete the original. A copy that fails
    // leaves nothing behind; the original stays until the copy is complete.
    try
    {
        if (S_ISDIR(info.st_mode))
            CopyChecked(from, to, true);
        else if (S_ISLNK(info.st_mode))
        {
            std::vector<char> link(size_t(info.st_size) + 256);
            ssize_t const n = readlink(source.c_str(), link.data(), link.size() - 1);
            if (n < 0 || symlink(std::string(link.data(), size_t(n)).c_str(), target.c_str()) != 0)
                FailRename(from, to);
        }
        else
            CopyFile(from, to);
    }
    catch (...)
    {
        // The target was found absent above, so this clears away the partial copy.
        RemoveObject(target);
        FailRename(from, to);
    }
    // The copy is complete by now and stays at the target even if removing the source fails.
    if (!RemoveObject(source))
        FailRename(from, to);
}

void MFile::DeleteFile(MStringT<60> const& path)
{
    // A link to a folder counts as a folder here and is refused; Delete would remove the link.
    if (!path.IsEmpty() && Exists(path) && !IsDirectory(path))
        Delete(path);
    else
        Fail("There is no file \"{0}\".", path);
}

void MFile::Delete(MStringT<60> const& path)
{
    if (IsEmptyOrRoot(path))
        FailDelete(path);
    std::string const bytes = SystemBytes(path);
    // "a/.." or "a/." name another folder than their text suggests; a path
    // that resolves to the root is never emptied.
    if (LastStepIsDot(bytes) || CanonicalBytes(bytes) == "/")
        FailDelete(path);
    if (!RemoveObject(bytes))
        FailDelete(path);
}

void MFile::CopyFile(MStringT<60> const& from, MStringT<60> const& to)
{
    std::string const source = SystemBytes(from);
    std::string const target = SystemBytes(to);
    // O_NONBLOCK lets a pipe open at once, to be refused by the type check; it does not matter for
    // regular files.
    int const in = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (in < 0 || fstat(in, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (in >= 0)
            close(in);
        Fail("File \"{0}\" could not be opened. Make sure that it exists.", from, MException::CannotOpen);
    }
    struct stat existing;
    // Device and inode also expose a hard or symbolic link to the source, whose path looks
    // different. This has to happen before O_TRUNC empties the target.
    if (stat(target.c_str(), &existing) == 0 && existing.st_dev == info.st_dev && existing.st_ino == info.st_ino)
    {
        close(in);
        FailCopy(from, to); // truncating the target would destroy the source
    }
    // 0666 so that the process's umask decides the permissions.
    int const out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
    {
        close(in);
        Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.", to,
             MException::CannotOpen);
    }
    std::vector<char> block(65536);
    for (;;)
    {
        ssize_t const n = read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            close(in);
            close(out);
            Fail("Error reading from file \"{0}\".", from, MException::InputOutputFailure);
        }
        if (n == 0)
            break;
        // write may take less than asked: if 40000 of 65536 bytes go out, the next round writes
        // the remaining 25536.
        for (ssize_t done = 0; done < n;)
        {
            ssize_t const w = write(out, block.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // Zero counts as a failure too, or the loop might never advance.
            if (w <= 0)
            {
                close(in);
                close(out);
                Fail("Error writing to file \"{0}\". Probably the disk is full.", to, MException::InputOutputFailure);
            }
            done += w;
        }
    }
    close(in);
    // Some file systems report a failed write only on close, so its result decides whether the
    // copy succeeded.
    if (close(out) != 0)
        Fail("Error writing to file \"{0}\". Probably the disk is full.", to, MException::InputOutputFailure);
}

void MFile::Copy(MStringT<60> const& from, MStringT<60> const& to)
{
    // Links are followed, so the copy holds the contents of their targets.
    CopyChecked(from, to, false);
}
