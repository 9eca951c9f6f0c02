/*
 * Checks the path operations of MPathFormat<0> and the text conversion of MPathText against tables
 * of UTF-8 input and expected UTF-8 output. Inputs are decoded to MStringT<60>, run through one
 * operation and encoded again for the comparison, so the path tests also lean on the conversion,
 * which the last test checks on its own. GetCorrectPath depends on process state, namely HOME and
 * the working folder. Its tests therefore set HOME for one scope or build the expected text from
 * getcwd.
 */
#include "files/MPathFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{

using Path = MPathFormat<0>;

MStringT<60> FromUtf8(char const* utf8)
{
    return MPathText::Decode(utf8);
}
std::string Encoded(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

// Sets or clears an environment variable for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(char const* theName, char const* value) : name(theName)
    {
        // Copied into a string before the change, because setenv and unsetenv may invalidate the
        // pointer getenv returned.
        if (char const* theOld = std::getenv(theName))
            old = theOld;
        if (value)
            setenv(theName, value, 1);
        else
            unsetenv(theName);
    }
    ~ScopedEnvironment()
    {
        if (old)
            setenv(name, old->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept for the destructor, so the name must outlive this object, as a
    // literal does.
    char const* name;
    // Empty means the variable was not set at all, which the destructor restores with unsetenv. A
    // variable set to "" is held as an empty string instead.
    std::optional<std::string> old;
};

struct UnaryCase
{
    char const* path;
    char const* expected;
};

// Takes a plain function pointer, so it fits operations with one text argument; those with two
// loop over their own tables. EXPECT_EQ lets the remaining rows run after a mismatch, and the
// message names the operation and input.
void ExpectAll(char const* what, MStringT<60> (*operation)(MStringT<60> const&), std::initializer_list<UnaryCase> cases)
{
    for (auto const& c : cases)
        EXPECT_EQ(Encoded(operation(FromUtf8(c.path))), c.expected) << what << "('" << c.path << "')";
}

TEST(PathFormat, SplittingOperationsFollowTheLastSeparator)
{
    // A backslash separates too: a\b/c is cut at the backslash although a slash follows, giving
    // "b/c" here and "a" from ExtractPath.
    ExpectAll("ExtractFileName", Path::ExtractFileName,
              {{"", ""},
               {"name", "name"},
               {"/a/b.txt", "b.txt"},
               {"/a/b/", ""},
               {"a\\b/c", "b/c"},
               {"/jos\xc3\xa9/caf\xc3\xa9.xml", "caf\xc3\xa9.xml"}});
    // "/" is the result both for a name without a separator and for one directly below the root.
    ExpectAll("ExtractPath", Path::ExtractPath,
              {{"", "/"},
               {"name", "/"},
               {"/name", "/"},
               {"/a/b/", "/a/b"},
               {"/a/b.txt", "/a"},
               {"a\\b/c", "a"},
               {"a/b", "a"}});
    // Only a dot in the file name counts, so "/a.b/c" has no extension. A leading dot does count:
    // ".settings" is all extension. "a." and "" both give an empty text.
    ExpectAll(
        "ExtractExtension", Path::ExtractExtension,
        {{"/a/b.txt", "txt"}, {"/a.b/c", ""}, {".settings", "settings"}, {"a.", ""}, {"a.tar.gz", "gz"}, {"", ""}});
    ExpectAll("ExtractFileNameNoExt", Path::ExtractFileNameNoExt,
              {{"/a/b.txt", "b"}, {".settings", ""}, {"/a.b/c", "c"}, {"x.tar.gz", "x.tar"}});
    // With an empty extension the path comes back whole, dot included: "a." stays "a.", while
    // "/a/.settings" loses its whole name.
    ExpectAll("ExtractFilePathNoExt", Path::ExtractFilePathNoExt,
              {{"/a/b.txt", "/a/b"}, {"a.", "a."}, {"/a.b/c", "/a.b/c"}, {"/a/.settings", "/a/"}});
}

TEST(PathFormat, ChangeExtensionReplacesOnlyTheFileNamesExtension)
{
    // The dot is written even for an empty extension, so "/a/b.txt" becomes "/a/b.". A dot in a
    // folder name is left alone.
    struct
    {
        char const* path;
        char const* extension;
        char const* expected;
    } const cases[] = {
        {"/a/b.txt", "wav", "/a/b.wav"},
        {"/a.d/b", "wav", "/a.d/b.wav"},
        {"b", "wav", "b.wav"},
        {".settings", "x", ".x"},
        {"/a.b/c", "x", "/a.b/c.x"},
        {"/a/b.txt", "", "/a/b."},
        {"", "x", ".x"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Encoded(Path::ChangeExtension(FromUtf8(c.path), FromUtf8(c.extension))), c.expected)
            << c.path << " " << c.extension;

    EXPECT_EQ(Encoded(Path::AppendExtension(FromUtf8("/a/b.txt"), FromUtf8("bak"))), "/a/b.txt.bak");
    EXPECT_EQ(Encoded(Path::AppendExtension(FromUtf8("a"), FromUtf8(""))), "a.");
}

TEST(PathFormat, AppendPathJoinsAndClimbsLeadingParentSteps)
{
    // At most one slash is absorbed at the joint: "/a" + "//b" keeps two. Each leading ".." of the
    // name removes the last piece of the path, so "/a/b/c" + "../../x" drops c, then b. A path
    // that already ends in ".." is not shortened, and ".." after another piece, as in "./c/../d",
    // is copied as it stands.
    struct
    {
        char const* path;
        char const* name;
        char const* expected;
    } const cases[] = {
        {"", "x", "x"},
        {"/a", "", "/a"},
        {"/", "", "/"},
        {"/", "x", "/x"},
        {"/", "/x", "/x"},
        {"\\", "x", "\\x"},
        {"/a/", "x", "/a/x"},
        {"/a", "/b", "/a/b"},
        {"/a", "//b", "/a//b"},
        {"/a", "/", "/a"},
        {"a\\", "b", "a\\/b"},
        {"/a/b", "..", "/a/"},
        {"/a/b", "../c", "/a/c"},
        {"/a/b/c", "../../x", "/a/x"},
        {"/a", "../../c", "/../c"}, // the climb stops at the root
        {"a", "../../c", "../c"},
        {"../", "../x", "../../x"}, // relative climbs survive
        {"x/../", "../y", "x/../../y"},
        {"/a/b", "./c/../d", "/a/b/./c/../d"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Encoded(Path::AppendPath(FromUtf8(c.path), FromUtf8(c.name))), c.expected)
            << "'" << c.path << "' + '" << c.name << "'";
}

TEST(PathFormat, RelativePathClimbsOutOfTheBaseAndIgnoresCase)
{
    // Shared leading pieces are dropped, then each piece left in the base gives one "..": from
    // "/a/d" to "/a/b/c", "a" is shared, "d" gives "..", and "b/c" follows. Accents are ignored
    // like case. A base without pieces, or a relative path against an absolute base, returns the
    // path unchanged.
    struct
    {
        char const* path;
        char const* base;
        char const* expected;
    } const cases[] = {
        {"/a/b/c", "/a/d", "../b/c"}, {"/a/b/c", "/a", "b/c"}, {"/a", "/a/b/c", "../.."},
        {"/x/y", "/z", "../x/y"},     {"/A/b", "/a/B", ""},    {"/Caf\xc3\xa9/x", "/cafe", "x"},
        {"/a/b", "/", "/a/b"},        {"/a/b", "", "/a/b"},    {"x/y", "/z", "x/y"},
        {"/a/b", "/a/b/", ""}, // a trailing "/" gives no piece
    };
    for (auto const& c : cases)
        EXPECT_EQ(Encoded(Path::GetRelativePath(FromUtf8(c.path), FromUtf8(c.base))), c.expected)
            << c.path << " from " << c.base;
}

TEST(PathFormat, CorrectPathMakesAbsoluteWithoutNormalising)
{
    ScopedEnvironment home("HOME", "/home/jos\xc3\xa9");
    // One trailing separator goes, so "/a//" keeps a slash, and "/" itself stays. The tilde is
    // replaced as plain text, hence "~x" runs straight on from the home folder.
    struct
    {
        char const* path;
        char const* expected;
    } const cases[] = {
        {"", "/"},
        {"/", "/"},
        {"/a/b/", "/a/b"},
        {"/a//", "/a/"},
        {"\\a\\b", "/a/b"},
        {"/a/./b/../c", "/a/./b/../c"},
        {"/MiXed/Case", "/MiXed/Case"},
        {"~/x", "/home/jos\xc3\xa9/x"},
        {"~", "/home/jos\xc3\xa9"},
        {"~x", "/home/jos\xc3\xa9x"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Encoded(Path::GetCorrectPath(FromUtf8(c.path))), c.expected) << "'" << c.path << "'";

    // UTF-8 in the home folder decodes to proper units, not bytes.
    MStringT<60> const corrected = Path::GetCorrectPath(FromUtf8("~/a"));
    // "/home/josé/a" has 12 units but 13 bytes in UTF-8; the accented letter sits at index 9,
    // after "/home/jos".
    EXPECT_EQ(corrected.GetLength(), 12);
    EXPECT_EQ(char16_t(corrected[9]), u'\u00e9');
}

TEST(PathFormat, CorrectPathWithoutHomeDropsTheTilde)
{
    ScopedEnvironment home("HOME", nullptr);
    EXPECT_EQ(Encoded(Path::GetCorrectPath(FromUtf8("~/x"))), "/x");

    // This object records HOME as unset. Destructors run in reverse order, so it unsets HOME first
    // and the outer object then puts back the value from before the test.
    ScopedEnvironment slash("HOME", "/home/u/");
    EXPECT_EQ(Encoded(Path::GetCorrectPath(FromUtf8("~/x"))), "/home/u//x"); // the home value is used as it is
}

TEST(PathFormat, CorrectPathPutsRelativePathsBelowTheWorkingFolder)
{
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    std::string folder = buffer;
    // The root already ends in a slash; adding another would make the expected text "//x".
    if (folder != "/")
        folder += "/";
    EXPECT_EQ(Encoded(Path::GetCorrectPath(FromUtf8("x"))), folder + "x");
    EXPECT_EQ(Encoded(Path::GetCorrectPath(FromUtf8("a\\b\\"))), folder + "a/b");
}

TEST(PathText, NamesThatAreNotUtf8SurviveTheRoundTrip)
{
    // The bad names hold bytes that never occur in UTF-8, a lone lead byte, an overlong form of
    // "/" and an encoded surrogate. Linux file names are plain bytes, so decoding must keep enough
    // to give the same bytes back, or such a file could not be opened again.
    char const* const names[] = {
        "plain", "caf\xc3\xa9",      "\xf0\x9f\x8e\xb5 note", "bad\xff\xfe byte",
        "\xc3",  "over\xc0\xaflong", "surrogate\xed\xa0\x80",
    };
    for (char const* name : names)
        EXPECT_EQ(Encoded(FromUtf8(name)), name);

    // Valid UTF-8 decodes to the code points' units.
    std::u16string const expected = u"caf\u00e9 \U0001F3B5";
    // The last character lies above U+FFFF and takes a surrogate pair, so 10 bytes become 7 units.
    EXPECT_EQ(MPathText::Units(FromUtf8("caf\xc3\xa9 \xf0\x9f\x8e\xb5")), expected);
    // A literal text goes to the system as its own bytes.
    EXPECT_EQ(MPathText::Encode(MStringT<60>("/tmp/x")), "/tmp/x");
}

} // namespace
