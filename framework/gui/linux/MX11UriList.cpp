/*
 * Turns a dropped URI list into decoded paths: LocalPaths cuts the data into lines and PathOf
 * checks and decodes each one. No state is kept between calls, and a line that fails is dropped
 * without stopping the rest.
 */
#include "MX11UriList.h"

#include "text/MString.h"

#include <unistd.h>

namespace MX11UriListDetail
{
bool IsLocalHost(std::string_view host, std::string_view hostName)
{
    return host.empty() || host == "localhost" || (!hostName.empty() && host == hostName);
}

// The path of one URI line, or false when it is not a local file.
bool PathOf(std::string_view uri, std::string_view hostName, std::string& path)
{
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size())
        return false;
    // Setting bit 0x20 on the first four characters lets the scheme name match in either case: 'F'
    // (0x46) becomes 'f' (0x66).
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (char(uri[i] | (i < 4 ? 0x20 : 0)) != scheme[i])
            return false;
    std::string_view rest = uri.substr(scheme.size());
    std::size_t const slash = rest.find('/');
    if (slash == std::string_view::npos || !IsLocalHost(rest.substr(0, slash), hostName))
        return false;
    rest = rest.substr(slash);
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        char c = rest[i];
        if (c == '%')
        {
            // Both digits must exist: "/%4" has size 3, and at i = 1 the test 3 >= 3 refuses it.
            if (i + 2 >= rest.size())
                return false;
            int const high = MChar(rest[i + 1]).GetHexaValue();
            int const low = MChar(rest[i + 2]).GetHexaValue();
            if (high < 0 || low < 0)
                return false;
            // "%C3" gives 12 * 16 + 3 = 195, one byte, so multi-byte characters are rebuilt byte
            // by byte.
            c = char(high * 16 + low);
            i += 2;
        }
        if (c == 0)
            return false;
        path += c;
    }
    return true;
}
} // namespace MX11UriListDetail

std::vector<std::string> MX11UriList::LocalPaths(std::string_view data, std::string_view hostName)
{
    std::vector<std::string> paths;
    if (data.size() > MaxBytes)
        return paths;
    std::size_t entries = 0;
    std::string path;
    while (!data.empty() && entries < MaxEntries)
    {
        std::size_t const end = data.find('\n');
        std::string_view line = data.substr(0, end);
        data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // Refused URIs count too; blank lines and comments do not.
        ++entries;
        if (MX11UriListDetail::PathOf(line, hostName, path))
            paths.push_back(path);
    }
    return paths;
}

std::string MX11UriList::HostName()
{
    char name[256] = {};
    // The last byte stays 0, so the name is terminated even if it was cut.
    if (::gethostname(name, sizeof name - 1) != 0)
        return "";
    return name;
}
