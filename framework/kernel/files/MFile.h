#pragma once

#include "text/MDateTime.h"
#include "text/MString.h"

class MStringList;
class MBitmap; // graphics; the icon operations are completed by the graphics library

// The vendor name (8-bit text) that names the vendor folder inside both data
// folders: "Tarvolin".
extern char const* MCompany;
// The product's web address (8-bit text, no trailing "/"): a value of the
// build (DRIFT_VENDOR_URL), empty when not configured. Hosts show it with
// the vendor name.
extern char const* const MCompanyWWW;
// The vendor's support address: a value of the build (DRIFT_VENDOR_EMAIL),
// empty when not configured. Hosts show it; the editor writes to it.
extern char const* const MCompanyEmail;
// The product version text ("2.1"), shown to hosts and in the editor.
extern char const* const MVersion;
// The vendor's web host of the editor's version-check page (8-bit text, no
// scheme, no "/"): a value of the build (DRIFT_VERSION_CHECK_HOST).
extern char const* const MVersionCheckHost;

// What tells one state of a file from another without reading it: its size,
// its content-modification time, and the device and inode that hold it.
// Every atomic save puts a new inode in the file's place, so a rewrite of
// equal size within one tick of the file system's clock is still told
// apart. The default stamp (1980-01-01 00:00:00, size 0, no device, no
// inode) stands for no file. Plain value; any thread.
struct MFileStamp
{
    MDateTime modified;
    long long size = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;

    // All four equal, the times compared to the microsecond.
    bool operator==(MFileStamp const& other) const;
};

// What a folder listing asks of a file filter: whether a file name (or, when
// a single file is listed, its path) passes. Implemented by MFileFilter.
class MFileFilterBase
{
public:
    virtual ~MFileFilterBase() = default;
    virtual char Is(MStringT<60> const& name) const = 0;
};

// One entry of a folder listing. Ordinary entries get Name and Directory;
// the special entries of the root and users listings also set PathName (show
// only the last part of Name) and SystemFolder (a well-known user folder).
// Callers start from a descriptor whose flags are cleared.
struct MFileDescriptor
{
    MStringT<60> Name;
    char Directory = 0;
    char PathName = 0;
    char SystemFolder = 0;
};

// Operations on the file system as a whole: questions about a path, folders
// made one level or a whole chain at a time, rename, delete, copy of files
// and folder trees, listings, well-known and data folders, and handing files
// and links to the desktop. Paths may be given in any form that
// MPathFormat<0>::GetCorrectPath understands; messages quote the path as the
// caller gave it. Failures throw MException (code 0 unless noted). Holds no
// state except the well-known-folder table; any thread may call.
class MFile
{
public:
    MFile() = delete;

    // Extension masks of the built-in file classes ("ext;ext;...").
    static char const* const AudioFileMask;
    static char const* const ImageFileMask;
    static char const* const TextFileMask;
    // The file whose image a folder (and every folder below it) is shown with.
    static char const* const DirectoryIconFileName;

    // Asked before each folder of a listing is read; false leaves that folder
    // and everything below it out.
    class GetFileListProgress
    {
    public:
        virtual char Progress(MStringT<60> const& path) = 0;

    protected:
        ~GetFileListProgress() = default;
    };

    // Lists the entries directly inside one folder (never "." and ".."),
    // folders and/or files, files through the optional filter. Listing "/"
    // also yields the home, desktop, documents and downloads folders as full
    // paths after the real entries; listing the users folder ("/home") that
    // shows nothing yields the user's home folder. Owns its open folder
    // handle until destroyed; one thread at a time.
    class Iterator
    {
    public:
        Iterator(MStringT<60> const& path, char folders, char files, MFileFilterBase const* filter);
        ~Iterator();
        Iterator(Iterator const&) = delete;
        Iterator& operator=(Iterator const&) = delete;

        // Fills the descriptor and returns 1 for the next entry, 0 at the end.
        template <typename Descriptor>
        char GetNext(Descriptor& descriptor);

    private:
        char Next(MStringT<60>& name, char& directory, char& pathName, char& systemFolder);

        MStringT<60> path;
        char folders;
        char files;
        MFileFilterBase const* filter;
        int position; // next special entry; -1: none left
        int mode;     // 0 ordinary, 1 users folder, 2 root, 3 users fallback
        void* folder; // the open folder handle, null when not opened
        char volumes; // every entry counts as a folder
        int count;    // ordinary entries returned so far
    };

    // The well-known folders. Get composes the table once per process
    // (under a lock) and returns the corrected path. The product's own
    // folders (the vendor data folders with their "Menu", "LIB" and "tmp",
    // the log folder) are created when missing, and only a log folder that
    // cannot be made is an error; the user's and the system's folders are
    // looked up and never created.
    struct SystemPath
    {
        enum Enum : int
        {
            GlobalData = 0,
            UserData = 1,
            Home = 2,
            SharedDocuments = 3,
            Documents = 4,
            Applications = 5,
            SystemLibrary = 6,
            GlobalMenu = 7,
            UserMenu = 8,
            GlobalMenuAlias = 9,
            UserMenuAlias = 10,
            Desktop = 11,
            DesktopAlias = 12,
            GlobalLib = 13,
            GlobalLibAlias = 14,
            Fonts = 15,
            Downloads = 16,
            Music = 17,
            Movies = 18,
            Pictures = 19,
            GlobalTemp = 20,
            Logs = 21,
            Count = 22
        };

        static MStringT<60> Get(Enum value);
        // Test hook: the table is composed again at the next Get, from the
        // environment as it is then (for tests that point HOME and the XDG
        // folders at folders of their own).
        static void Reset();
    };

    // Questions about a path.
    static char Exists(MStringT<60> const& path);
    static char IsDirectory(MStringT<60> const& path);
    static char IsPathAccessible(MStringT<60> const& path);
    static char IsHidden(MStringT<60> const& path, MStringT<60> const& name);
    // Size of a file in bytes; -1 when it cannot be opened or is no file.
    static long long GetFileSize(MStringT<60> const& path);
    // Fills the records that are not null. Where the file system keeps no
    // creation time, the modification time stands in for it.
    static void GetFileTime(MStringT<60> const& path, MDateTime* created, MDateTime* modified, MDateTime* accessed);
    // The stamp of the file (a link is followed); fails like GetFileTime.
    static MFileStamp GetFileStamp(MStringT<60> const& path);
    static void SetFilePermissions(MStringT<60> const& path, int mode);

    // Folders are made with the process's umask applied.
    static void CreateDir(MStringT<60> const& path);
    static void CreatePath(MStringT<60> const& path);

    // Never replaces an existing target; across file systems the object is
    // copied and then deleted.
    static void Rename(MStringT<60> const& from, MStringT<60> const& to);
    static void DeleteFile(MStringT<60> const& path);
    // Removes a file or a folder with everything inside it (symbolic links
    // are removed, never followed). Refuses "" and "/".
    static void Delete(MStringT<60> const& path);
    static void CopyFile(MStringT<60> const& from, MStringT<60> const& to);
    // Copies a file, or a folder tree depth first; refuses "" and "/" and a
    // target inside the source.
    static void Copy(MStringT<60> const& from, MStringT<60> const& to);

    // Appends the entries of path (relative to base when base is given) and
    // sorts the whole list in natural order. A single file adds itself.
    static void GetFileList(char folders, char files, MStringT<60> base, MStringT<60> path, char recursive,
                            MStringList& list, MFileFilterBase const* filter = nullptr,
                            GetFileListProgress* progress = nullptr);
    static void GetFileListRecursed(char folders, char files, MStringT<60> const& path, MStringT<60> const& prefix,
                                    char recursive, MStringList& list, MFileFilterBase const* filter = nullptr,
                                    GetFileListProgress* progress = nullptr);
    static void GetDriveList(MStringList& list);

    // The icon to show for a path, owned by a cache; defined by the graphics
    // library.
    static MBitmap* GetFileIcon(MStringT<60> path, MBitmap& unused);

    // Opens a folder on the desktop, or runs a program with arguments in a
    // working folder; with wait set returns the program's wait status. A
    // folder that no file manager could be started for throws a message
    // that gives the folder.
    static int ExecuteFile(MStringT<60> file, MStringList const* arguments, MStringT<60> const& folder, char wait,
                           char unused = 0);
    // Hand a web address (or a local file's path, as a file link) and a
    // mail address with its subject to the desktop's opener. When none
    // could be started they throw a message that gives the address.
    static void ExecuteWWW(MStringT<60> const& url);
    static void ExecuteMail(MStringT<60> const& address, MStringT<60> const& subject);
    static void ExecuteBrowser(MStringT<60> const& path);

    // Data paths: the user folder first, the global one as the fallback, and
    // a user copy of a global file made on first use. MModule's data-path
    // members forward here with the module's name.
    static MStringT<60> GetDataPath_User(MStringT<60> sub, char fallback);
    static MStringT<60> GetDataPath_Global(MStringT<60> sub);
    static MStringT<60> GetDataPath_File_User(MStringT<60> const& module, MStringT<60> name);
    static MStringT<60> GetDataPath_File_Global(MStringT<60> const& module, MStringT<60> name);
    static MStringT<60> GetDataPath_File_User_RootLevel(MStringT<60> name);
    static MStringT<60> GetDataPath_File_Global_RootLevel(MStringT<60> name);
    static MStringT<60> GetLogPath(MStringT<60> name);
};
