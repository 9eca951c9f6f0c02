#include "support/gui/MTestDataHome.h"

#include "files/MFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

MTestDataHome::MTestDataHome(char const* prefix)
{
    namespace fs = std::filesystem;
    for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    {
        char const* value = std::getenv(name);
        saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root = pattern;
    fs::create_directories(root + "/home");
    fs::create_directories(root + "/global");
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root + "/global").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
    MFile::SystemPath::Reset();
}

MTestDataHome::~MTestDataHome()
{
    // Each data home puts back the environment it found, so homes must end
    // in the reverse order of their start: one that ends while a later one
    // still stands would put back this home's folders after their removal,
    // and whatever asked for the program's folders next would create them
    // again. The programs that use these homes are not all test programs
    // (the fuzz targets are not), so the fault ends the program with its
    // message.
    char const* const home = std::getenv("HOME");
    if (home == nullptr || root + "/home" != home)
    {
        std::fprintf(stderr, "the data home %s ends while a later one still stands\n", root.c_str());
        std::abort();
    }
    for (Saved const& s : saved)
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    MFile::SystemPath::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
