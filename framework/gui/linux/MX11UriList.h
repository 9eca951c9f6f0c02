#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The local file paths of a dropped "text/uri-list" (RFC 2483: one URI a
// line, CR LF or LF, '#' lines are comments). The data comes from another
// program: only file:// URIs whose host is empty, "localhost" or this
// machine's host name count, percent-decoded; a URI with a bad escape or an
// encoded NUL, any other scheme or host, is left out. At most MaxEntries
// lines are read, and data longer than MaxBytes gives no paths at all.
class MX11UriList
{
public:
    static constexpr std::size_t MaxEntries = 4096;
    static constexpr std::size_t MaxBytes = std::size_t(1) << 20;

    // hostName: this machine's name (gethostname), compared exactly.
    static std::vector<std::string> LocalPaths(std::string_view data, std::string_view hostName);
    // This machine's host name; empty when it cannot be read.
    static std::string HostName();
};
