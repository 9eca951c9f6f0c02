/*
 * Finds the file a piece of code was loaded from and, by looking at path text alone, the VST3
 * bundle around it. ObjectPathOf asks the loader and makes the name absolute; BundleOf then climbs
 * three folders and checks their names.
 */
#include "MPlatformBundle.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{
// The folder part of path without the final "/"; "" when there is none.
std::string Parent(std::string const& path)
{
    std::string::size_type slash = path.find_last_of('/');
    // "/a.so" gives "/", "a.so" gives "".
    if (slash == std::string::npos || slash == 0)
        return slash == 0 ? std::string("/") : std::string();
    return path.substr(0, slash);
}

std::string NameOf(std::string const& path)
{
    std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(std::string const& text, char const* suffix)
{
    std::size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        char c = text[text.size() - n + i];
        // Only ASCII capitals in text are lowered, so suffix must be given in lower case.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != suffix[i])
            return false;
    }
    return true;
}

std::string WorkingFolder()
{
    std::vector<char> buffer(4096);
    for (;;)
    {
        if (getcwd(buffer.data(), buffer.size()) != nullptr)
            return buffer.data();
        // The buffer doubles from 4096 bytes up to 1 MiB; after that the folder counts as unknown.
        if (buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}
} // namespace

std::string MPlatformBundle::ObjectPathOf(void const* address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0)
        return std::string();
    std::string path(info.dli_fname);
    if (path[0] != '/')
    {
        // Without a working folder the answer is "" rather than a relative path.
        std::string folder = WorkingFolder();
        if (folder.empty())
            return std::string();
        path = folder + (folder.back() == '/' ? "" : "/") + path;
    }
    return path;
}

std::string MPlatformBundle::BundleOf(std::string const& objectPath)
{
    std::string architecture = Parent(objectPath);
    std::string contents = Parent(architecture);
    std::string root = Parent(contents);
    // A path with too few folders is its own bundle.
    if (architecture.empty() || contents.empty() || root.empty() || root == "/")
        return objectPath;
    if (NameOf(contents) != "Contents" || !EndsWithNoCase(NameOf(root), ".vst3"))
        return objectPath;
    return root;
}
