#include "files/MFile.h"
#include "files/MFileInternals.h"

#include "MPlatformFolders.h"
#include "runtime/MException.h"
#include "threads/MLock.h"

#include <string>

using namespace MLibraryInternals::Files;

namespace
{

// The well-known-folder table: filled once per process.
struct FolderTable
{
    MLock lock;
    bool filled = false;
    MStringT<60> paths[MFile::SystemPath::Count];
};

FolderTable& Table()
{
    static FolderTable table;
    return table;
}

void FillTable(MStringT<60> (&paths)[MFile::SystemPath::Count])
{
    using P = MFile::SystemPath;
    std::string const company = MCompany;
    std::string const global = MPlatformFolders::GlobalData() + "/" + company;
    std::string const user = MPlatformFolders::UserData() + "/" + company;
    std::string texts[P::Count];
    texts[P::GlobalData] = global;
    texts[P::UserData] = user;
    texts[P::Home] = MPlatformFolders::Home();
    texts[P::SharedDocuments] = MPlatformFolders::SharedDocuments();
    texts[P::Documents] = MPlatformFolders::Documents();
    texts[P::Applications] = MPlatformFolders::Applications();
    texts[P::SystemLibrary] = MPlatformFolders::SystemLibrary();
    texts[P::GlobalMenu] = texts[P::GlobalMenuAlias] = global + "/Menu";
    texts[P::UserMenu] = texts[P::UserMenuAlias] = user + "/Menu";
    texts[P::Desktop] = texts[P::DesktopAlias] = MPlatformFolders::Desktop();
    texts[P::GlobalLib] = texts[P::GlobalLibAlias] = global + "/LIB";
    texts[P::Fonts] = MPlatformFolders::Fonts();
    texts[P::Downloads] = MPlatformFolders::Downloads();
    texts[P::Music] = MPlatformFolders::Music();
    texts[P::Movies] = MPlatformFolders::Videos();
    texts[P::Pictures] = MPlatformFolders::Pictures();
    texts[P::GlobalTemp] = global + "/tmp";
    texts[P::Logs] = MPlatformFolders::State() + "/" + company + "/Logs";
    for (int i = 0; i < P::Count; ++i)
        paths[i] = texts[i].empty() ? MStringT<60>() : Path::GetCorrectPath(MPathText::Decode(texts[i]));
}

// The product's own folders, which Get makes when they are missing. The
// user's folders (home, documents, desktop, downloads, music, videos,
// pictures) and the system's are only looked up: the product writes into
// none of them at once, and a folder it would make there (an empty
// "Documents" at load, a "Desktop" for the file window's root buttons) is
// one the user never asked for. What the product keeps in a folder of the
// user's (the presets in the documents folder) is created with its own
// sub-folder when it is first needed.
bool IsOwnFolder(MFile::SystemPath::Enum value)
{
    using P = MFile::SystemPath;
    switch (value)
    {
    case P::GlobalData:
    case P::UserData:
    case P::GlobalMenu:
    case P::UserMenu:
    case P::GlobalMenuAlias:
    case P::UserMenuAlias:
    case P::GlobalLib:
    case P::GlobalLibAlias:
    case P::GlobalTemp:
    case P::Logs:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Well-known and data folders

MStringT<60> MFile::SystemPath::Get(Enum value)
{
    if (value < 0 || value >= Count)
        return MStringT<60>();
    MStringT<60> result;
    {
        FolderTable& table = Table();
        MLockerT<1> locker(table.lock);
        if (!table.filled)
        {
            table.filled = true;
            FillTable(table.paths);
        }
        result = table.paths[value];
    }
    if (IsOwnFolder(value) && !Exists(result))
    {
        Dropping("MFile::SystemPath::Get", [&] { CreatePath(result); });
        if (value == Logs)
            CreatePath(result);
    }
    return result;
}

void MFile::SystemPath::Reset()
{
    FolderTable& table = Table();
    MLockerT<1> locker(table.lock);
    table.filled = false;
}

MStringT<60> MFile::GetDataPath_User(MStringT<60> sub, char fallback)
{
    MStringT<60> const path = Path::GetCorrectPath(Path::AppendPath(SystemPath::Get(SystemPath::UserData), sub));
    if (Exists(path))
        return path;
    if (fallback)
        return GetDataPath_Global(sub);
    Dropping("MModule::GetDataPath_User", [&] { CreatePath(path); });
    return path;
}

MStringT<60> MFile::GetDataPath_Global(MStringT<60> sub)
{
    MStringT<60> const path = Path::GetCorrectPath(Path::AppendPath(SystemPath::Get(SystemPath::GlobalData), sub));
    // The global folder is usually read-only for the user: not an error.
    Dropping("MModule::GetDataPath_Global", [&] { CreatePath(path); });
    return path;
}

MStringT<60> MFile::GetDataPath_File_User(MStringT<60> const& module, MStringT<60> name)
{
    MStringT<60> const file = Path::AppendPath(GetDataPath_User(module, 0), name);
    if (!Exists(file))
        Dropping("MModule::GetDataPath_File_User", [&] { Copy(GetDataPath_File_Global(module, name), file); });
    return file;
}

MStringT<60> MFile::GetDataPath_File_Global(MStringT<60> const& module, MStringT<60> name)
{
    return Path::AppendPath(GetDataPath_Global(module), name);
}

MStringT<60> MFile::GetDataPath_File_User_RootLevel(MStringT<60> name)
{
    MStringT<60> const file = Path::AppendPath(GetDataPath_User(MStringT<60>(), 0), name);
    if (!Exists(file))
        Dropping("MModule::GetDataPath_File_User", [&] { Copy(GetDataPath_File_Global_RootLevel(name), file); });
    return file;
}

MStringT<60> MFile::GetDataPath_File_Global_RootLevel(MStringT<60> name)
{
    return Path::AppendPath(GetDataPath_Global(MStringT<60>()), name);
}

MStringT<60> MFile::GetLogPath(MStringT<60> name)
{
    return Path::AppendPath(SystemPath::Get(SystemPath::Logs), name);
}
