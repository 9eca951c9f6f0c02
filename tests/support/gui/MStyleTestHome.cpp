#include "support/gui/MStyleTestHome.h"

#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

MStyleTestHome::MStyleTestHome(Options const& options)
{
    namespace fs = std::filesystem;
    for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "FONTCONFIG_FILE", "FONTCONFIG_PATH"})
    {
        char const* value = std::getenv(name);
        saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
    char pattern[] = "/tmp/drift-styles-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root = pattern;
    fs::create_directories(root + "/home");
    fs::create_directories(root + "/global");
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root + "/global").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
    if (options.OwnFontConfig)
    {
        fs::create_directories(root + "/fontconfig");
        for (std::string const& file : options.FontConfigFonts)
            fs::copy_file(file, root + "/fontconfig/" + fs::path(file).filename().string());
        std::ofstream(root + "/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << root << "/fontconfig</dir>\n  <cachedir>" << root
            << "/fccache</cachedir>\n</fontconfig>\n";
        setenv("FONTCONFIG_FILE", (root + "/fonts.conf").c_str(), 1);
        unsetenv("FONTCONFIG_PATH");
    }
    MFile::SystemPath::Reset();
    fonts = MPathText::Encode(MFile::GetDataPath_Global(MStringT<60>("Fonts")));
    fs::create_directories(fonts);
    for (std::string const& file : options.Fonts)
        fs::copy_file(file, fonts + "/" + fs::path(file).filename().string());
    MFont::Init();
}

MStyleTestHome::~MStyleTestHome()
{
    // Test homes end in the reverse order of their start (see
    // MTestDataHome's end).
    char const* const home = std::getenv("HOME");
    if (home == nullptr || root + "/home" != home)
    {
        std::fprintf(stderr, "MStyleTestHome of %s ends while a later test home still stands\n", root.c_str());
        std::abort();
    }
    MFont::Close();
    for (Saved const& s : saved)
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    MFile::SystemPath::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
