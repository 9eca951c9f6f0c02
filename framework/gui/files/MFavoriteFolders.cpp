/*
 * Keeps the user's list of folders as "Path" children of one small XML document. Read, Add and
 * Remove each build a fresh document and load the file into it, so no state passes from one call
 * to the next. Add and Remove then change that document and hand it to Save, all under a lock
 * taken before the load.
 */
#include "files/MFavoriteFolders.h"

#include "files/MFile.h"
#include "files/MFileLock.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

namespace MFavoriteFoldersParts
{
MStringT<60> const& TopName()
{
    static MStringT<60> const name("FavouritePaths");
    return name;
}

MStringT<60> const& PathName()
{
    static MStringT<60> const name("Path");
    return name;
}

void Save(MXmlItem const& document, MStringT<60> const& file)
{
    // A first favourite may come before the data folder exists.
    MFile::CreatePath(MPathFormat<0>::ExtractPath(file));
    document.SaveXML(file, 0);
}
} // namespace MFavoriteFoldersParts

MStringT<60> MFavoriteFolders::GetFilePath()
{
    return MFile::GetDataPath_File_User_RootLevel(MStringT<60>("FavouritePaths.xml"));
}

void MFavoriteFolders::Read(MStringList& paths)
{
    namespace P = MFavoriteFoldersParts;
    paths.Clear();
    try
    {
        MXmlItem document(P::TopName());
        document.Load(GetFilePath());
        for (MXmlItem* child = document.GetFirstSubItem(); child != nullptr; child = child->GetNext())
            if (child->GetName() == P::PathName())
                paths.Add(child->GetValue().GetString());
    }
    catch (MException const&)
    {
        // The loop may have added some paths before the exception, so the list is emptied again:
        // the caller gets the whole list or none.
        paths.Clear();
    }
}

void MFavoriteFolders::Add(MStringT<60> const& path)
{
    namespace P = MFavoriteFoldersParts;
    MStringT<60> const file = GetFilePath();
    MFileLock const lock(file);
    MXmlItem document(P::TopName());
    try
    {
        document.Load(file);
    }
    catch (MException const&)
    {
        // Drops whatever the failed load left behind, so the new entry starts a clean list under
        // the usual top name.
        document.Clear();
        document.SetName(P::TopName());
    }
    document.AddSubItem(P::PathName())->SetValue(MVariant(path));
    P::Save(document, file);
}

bool MFavoriteFolders::Remove(MStringT<60> const& path)
{
    namespace P = MFavoriteFoldersParts;
    MStringT<60> const file = GetFilePath();
    MFileLock const lock(file);
    MXmlItem document(P::TopName());
    // Not caught, unlike in Add: an unreadable file ends the call here, before Save could replace
    // it.
    document.Load(file);
    MXmlItem* const found = document.GetExistingSubItemWithValue(P::PathName(), path);
    if (found == nullptr)
        return false;
    document.DeleteSubItem(*found);
    P::Save(document, file);
    return true;
}
