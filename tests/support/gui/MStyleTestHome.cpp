/*
 * Gives the font system a private set of fonts. The constructor saves two fontconfig variables,
 * can point fontconfig at a configuration under the temporary root, copies the fonts and only then
 * starts MFont. The home member is built before the constructor body runs, so the global data path
 * is asked for after the folders have moved.
 */
#include "support/gui/MStyleTestHome.h"

#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

MStyleTestHome::MStyleTestHome(Options const& options)
{
    namespace fs = std::filesystem;
    for (char const* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"})
    {
        char const* value = std::getenv(name);
        // An unset variable is saved as set = false, so the destructor can tell it from one
        // holding an empty text.
        saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
    std::string const& root = home.Root();
    if (options.OwnFontConfig)
    {
        fs::create_directories(root + "/fontconfig");
        for (std::string const& file : options.FontConfigFonts)
            fs::copy_file(file, root + "/fontconfig/" + fs::path(file).filename().string());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // MFont starts.
        std::ofstream(root + "/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << root << "/fontconfig</dir>\n  <cachedir>" << root
            << "/fccache</cachedir>\n</fontconfig>\n";
        setenv("FONTCONFIG_FILE", (root + "/fonts.conf").c_str(), 1);
        unsetenv("FONTCONFIG_PATH");
    }
    fonts = MPathText::Encode(MFile::GetDataPath_Global(MStringT<60>("Fonts")));
    fs::create_directories(fonts);
    for (std::string const& file : options.Fonts)
        fs::copy_file(file, fonts + "/" + fs::path(file).filename().string());
    MFont::Init();
}

// The font settings go back before the data home (a member) puts back the
// folders and removes its own.
MStyleTestHome::~MStyleTestHome()
{
    MFont::Close();
    for (Saved const& s : saved)
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
}
