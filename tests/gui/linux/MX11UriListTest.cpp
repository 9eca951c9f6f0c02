// Dropped URI lists come from other programs: only local file URIs become
// paths, decoded, in order; everything else is left out, and oversized data
// gives nothing.
#include "linux/MX11UriList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MX11UriListTest
{
using Paths = std::vector<std::string>;

struct Row
{
    char const* name;
    std::string data;
    Paths expected;
};
} // namespace MX11UriListTest

TEST(X11UriList, OnlyLocalFileUrisBecomePathsInOrder)
{
    using MX11UriListTest::Paths;
    // %C3%A9 and %c3%a9 give the same two bytes, so hex digits are read in either case. A refused
    // entry is dropped alone: the line after a%00b still gives /ok.
    MX11UriListTest::Row const rows[] = {
        {"one local file", "file:///tmp/a.wav\r\n", {"/tmp/a.wav"}},
        {"no final line end", "file:///tmp/a.wav", {"/tmp/a.wav"}},
        {"LF only, in order", "file:///b\nfile:///a\n", {"/b", "/a"}},
        {"localhost and this host", "file://localhost/x\r\nfile://studio/y\r\n", {"/x", "/y"}},
        {"another host is left out", "file://elsewhere/x\r\nfile:///y\r\n", {"/y"}},
        {"other schemes are left out", "http://studio/x\r\nsmb://studio/y\r\nfile:///z\r\n", {"/z"}},
        {"the scheme ignores case", "FILE:///up\r\n", {"/up"}},
        {"comments and blank lines", "# a comment\r\n\r\nfile:///c\r\n", {"/c"}},
        {"percent escapes", "file:///My%20Samples/%C3%A9t%c3%a9.wav\r\n", {"/My Samples/\xc3\xa9t\xc3\xa9.wav"}},
        {"an encoded NUL is refused", "file:///a%00b\r\nfile:///ok\r\n", {"/ok"}},
        {"a bad escape is refused", "file:///a%zz\r\nfile:///a%2\r\nfile:///b%\r\n", {}},
        {"no path after the host", "file://localhost\r\n", {}},
        {"too short", "file:/\r\n", {}},
        {"empty", "", {}},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MX11UriList::LocalPaths(row.data, "studio"), row.expected);
    }
}

TEST(X11UriList, TheListAndTheDataAreCapped)
{
    std::string many;
    for (std::size_t i = 0; i < MX11UriList::MaxEntries + 10; ++i)
        many += "file:///f" + std::to_string(i) + "\r\n";
    std::vector<std::string> const paths = MX11UriList::LocalPaths(many, "");
    ASSERT_EQ(paths.size(), MX11UriList::MaxEntries);
    // The first entries are kept and the tail is dropped, so the last path carries the index
    // MaxEntries - 1.
    EXPECT_EQ(paths.back(), "/f" + std::to_string(MX11UriList::MaxEntries - 1));
    // Remote entries count towards the cap too.
    std::string const remoteFirst = std::string("file://far/x\r\n").append(many);
    // The remote entry yields no path but uses up one place, which leaves one fewer for the local
    // ones.
    EXPECT_EQ(MX11UriList::LocalPaths(remoteFirst, "").size(), MX11UriList::MaxEntries - 1);
    std::string big = "file:///a\r\n";
    // The '#' filling forms a comment line after the one entry, so size alone decides: one byte
    // over the limit gives nothing at all, not even the entry at the front, while exactly MaxBytes
    // gives the path.
    big.resize(MX11UriList::MaxBytes + 1, '#');
    EXPECT_TRUE(MX11UriList::LocalPaths(big, "").empty());
    big.resize(MX11UriList::MaxBytes);
    EXPECT_EQ(MX11UriList::LocalPaths(big, ""), std::vector<std::string>{"/a"});
}
