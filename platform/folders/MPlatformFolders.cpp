#include "MPlatformFolders.h"
#include "MPlatformFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Removes trailing separators, keeping a lone "/".
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An environment value usable as a folder: set, and absolute (relative values
// are invalid by the XDG rules and are ignored).
bool AbsoluteEnvironment(char const* name, std::string& value)
{
    char const* text = std::getenv(name);
    if (text == nullptr || text[0] != '/')
        return false;
    value = WithoutTrailingSlash(text);
    return true;
}

// The account record of the process's user, read with the re-entrant call.
bool AccountEntry(std::string* home, std::string* name)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    for (;;)
    {
        passwd entry;
        passwd* result = nullptr;
        int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < (1u << 20))
        {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || result == nullptr)
            return false;
        if (home != nullptr)
            *home = entry.pw_dir != nullptr ? entry.pw_dir : "";
        if (name != nullptr)
            *name = entry.pw_name != nullptr ? entry.pw_name : "";
        return true;
    }
}

bool IsFolder(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HomeChild(char const* child)
{
    std::string home = MPlatformFolders::Home();
    if (home == "/")
        home.clear();
    return home + "/" + child;
}

// Looks key up in user-dirs.dirs. Its lines read KEY="$HOME/Name" or
// KEY="/absolute"; inside the quotes a backslash escapes the next character.
bool UserDirsEntry(char const* key, std::string& value)
{
    std::string config;
    if (!AbsoluteEnvironment("XDG_CONFIG_HOME", config))
        config = HomeChild(".config");
    // Read at load: a pipe or a device in its place must not block.
    int const fd = MPlatformFiles::OpenRegular((config + "/user-dirs.dirs").c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    FILE* file = ::fdopen(fd, "r");
    if (file == nullptr)
    {
        ::close(fd);
        return false;
    }
    std::string const prefix = std::string(key) + "=";
    bool found = false;
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr)
    {
        char const* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (std::strncmp(p, prefix.c_str(), prefix.size()) != 0)
            continue;
        p += prefix.size();
        if (*p != '"')
            continue;
        ++p;
        std::string text;
        while (*p != '\0' && *p != '"' && *p != '\n')
        {
            if (*p == '\\' && p[1] != '\0')
                ++p;
            text += *p++;
        }
        if (text.compare(0, 5, "$HOME") == 0 && (text.size() == 5 || text[5] == '/'))
        {
            std::string home = MPlatformFolders::Home();
            text = (home == "/" ? std::string() : home) + text.substr(5);
            if (text.empty())
                text.assign(1, '/'); // not = "/": GCC 12 warns falsely on it
        }
        if (!text.empty() && text[0] == '/')
        {
            value = WithoutTrailingSlash(text);
            found = true; // the last matching line wins, as the shell would read it
        }
    }
    std::fclose(file);
    return found;
}

std::string UserFolder(char const* key, char const* conventional)
{
    std::string value;
    if (AbsoluteEnvironment(key, value) || UserDirsEntry(key, value))
        return value;
    return HomeChild(conventional);
}

} // namespace

std::string MPlatformFolders::Home()
{
    char const* text = std::getenv("HOME");
    if (text != nullptr && text[0] != '\0')
        return WithoutTrailingSlash(text);
    std::string home;
    if (AccountEntry(&home, nullptr) && !home.empty())
        return WithoutTrailingSlash(home);
    return std::string();
}

std::string MPlatformFolders::UserData()
{
    std::string value;
    return AbsoluteEnvironment("XDG_DATA_HOME", value) ? value : HomeChild(".local/share");
}

std::string MPlatformFolders::GlobalData()
{
    if (char const* list = std::getenv("XDG_DATA_DIRS"))
    {
        // The first entry that is an absolute path; empty and relative
        // entries are skipped.
        char const* start = list;
        for (;;)
        {
            char const* end = std::strchr(start, ':');
            std::string entry = end ? std::string(start, end) : std::string(start);
            if (!entry.empty() && entry[0] == '/')
                return WithoutTrailingSlash(entry);
            if (end == nullptr)
                break;
            start = end + 1;
        }
    }
    return "/usr/local/share";
}

std::string MPlatformFolders::State()
{
    std::string value;
    return AbsoluteEnvironment("XDG_STATE_HOME", value) ? value : HomeChild(".local/state");
}

std::string MPlatformFolders::Documents()
{
    return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
}
std::string MPlatformFolders::Desktop()
{
    return UserFolder("XDG_DESKTOP_DIR", "Desktop");
}
std::string MPlatformFolders::Downloads()
{
    return UserFolder("XDG_DOWNLOAD_DIR", "Downloads");
}
std::string MPlatformFolders::Music()
{
    return UserFolder("XDG_MUSIC_DIR", "Music");
}
std::string MPlatformFolders::Videos()
{
    return UserFolder("XDG_VIDEOS_DIR", "Videos");
}
std::string MPlatformFolders::Pictures()
{
    return UserFolder("XDG_PICTURES_DIR", "Pictures");
}

std::string MPlatformFolders::SharedDocuments()
{
    return GlobalData();
}

std::string MPlatformFolders::Applications()
{
    return "/usr/share/applications";
}
std::string MPlatformFolders::SystemLibrary()
{
    return "/usr/lib";
}
std::string MPlatformFolders::Fonts()
{
    return "/usr/share/fonts";
}
std::string MPlatformFolders::Users()
{
    return "/home";
}

std::string MPlatformFolders::Volumes()
{
    // udisks mounts removable volumes below /run/media/<user> on some
    // distributions and /media/<user> on others.
    std::string user;
    if (AccountEntry(nullptr, &user) && !user.empty())
    {
        for (char const* base : {"/run/media/", "/media/"})
        {
            std::string path = base + user;
            if (IsFolder(path))
                return path;
        }
    }
    return "/media";
}
