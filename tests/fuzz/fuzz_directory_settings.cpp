// Fuzz target: the two small files of folder browsing that come from
// outside the program, the input taken as both. As a folder's
// ".dirsettings" it is read on its own and while the folder is listed as a
// child of a tree with icons: the font must stay a standard font and
// nothing may be reported but quietly. As the user's "FavouritePaths.xml"
// it is read for the favourites menu (never failing), then a favourite is
// added and removed, which may fail only with MException; an added
// favourite must be found again and removed where the file reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "drawer/MStyleEnums.h"
#include "files/MDirectoryTreeDynamic.h"
#include "files/MFavoriteFolders.h"
#include "files/MFile.h"
#include "runtime/MException.h"
#include "support/gui/MTestDataHome.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

namespace
{
void Reported(MStringT<60> const&)
{
    // Every failure of these readers is to be quiet.
    std::abort();
}

struct Rig
{
    Rig() : folder(home.Root() + "/browse"), child(folder + "/child")
    {
        MFile::CreatePath(MStringT<60>(child.c_str()));
        MSetFatalExceptionObserver(&Reported);
    }
    MTestDataHome home;
    std::string folder;
    std::string child;
};

void Write(std::string const& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
}

void CheckFont(std::int32_t font)
{
    if (font < -1 || font >= MStdFont::Count)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    FuzzInput::Input input(data, size); // the lowered document bounds

    std::string const settings = rig.child + "/.dirsettings";
    Write(settings, data, size);
    std::int32_t font = -1;
    signed char priority = 0;
    MDirectoryTreeDynamic::ReadSettings(MStringT<60>(settings.c_str()), font, priority);
    CheckFont(font);
    {
        MDirectoryTreeDynamic root(MStringT<60>(rig.folder.c_str()), 0, 1, 0);
        for (MDirectoryTreeDynamic* node : root.GetChildren())
            CheckFont(node->Font);
    }

    MStringT<60> const file = MFavoriteFolders::GetFilePath();
    Write(std::string(MPathText::Encode(file)), data, size);
    MStringList paths;
    MFavoriteFolders::Read(paths);
    MStringT<60> const added("/fuzz/added");
    try
    {
        MFavoriteFolders::Add(added);
    }
    catch (MException const&)
    {
        return 0;
    }
    // Where the written file reads back, the favourite is in it and goes
    // again.
    bool readable = true;
    try
    {
        MXmlItem document;
        document.Load(file);
        if (document.GetExistingSubItemWithValue(MStringT<60>("Path"), added) == nullptr)
            std::abort();
    }
    catch (MException const&)
    {
        readable = false;
    }
    try
    {
        if (!MFavoriteFolders::Remove(added) && readable)
            std::abort();
    }
    catch (MException const&)
    {
        if (readable)
            std::abort();
    }
    return 0;
}
