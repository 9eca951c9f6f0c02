// MFile::GetFileIcon over a home folder of the test's own: folder icon
// files up the tree, the well-known folders, files by their extension,
// and the caches that hand out one bitmap per image.
#include "artwork/MFileIcons.h"

#include "bitmap/MBitmap.h"
#include "files/MFile.h"
#include "kernel/text/MStringTestSupport.h"
#include "streams/MMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MFileIconTest
{
namespace fs = std::filesystem;

// HOME and the XDG folders pointed at a temporary folder for the test, and
// put back afterwards.
class FileIcons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (char const* name :
             {"HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        {
            char const* value = std::getenv(name);
            // The value is copied into a string because the pointer from getenv() may not survive
            // the changes to the environment that follow. The flag keeps a variable that was unset
            // apart from one that was set but empty.
            saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
        // A writable array, since mkdtemp() replaces the X characters in place; root takes the
        // finished name only afterwards.
        char pattern[] = "/tmp/drift-icons-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root + "/home");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        // Comes after the last change to the environment, so that the system folders are looked up
        // from the new values and not from the user's own.
        MFile::SystemPath::Reset();
    }
    // Runs even when the assertion in SetUp() fails. Root is then still empty and remove_all()
    // finds nothing to delete, while the variables are restored all the same.
    void TearDown() override
    {
        for (Saved const& s : saved)
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        MFile::SystemPath::Reset();
        std::error_code ignored;
        // The overload with an error code reports a failed deletion there instead of throwing out
        // of the test.
        fs::remove_all(root, ignored);
    }

    MBitmap* Icon(std::string const& path) { return MFile::GetFileIcon(MStringT<60>(path.c_str()), work); }

    // The bytes of a built-in icon decoded.
    static std::vector<unsigned char> Pixels(unsigned char const* data, int size)
    {
        MMemoryStream stream;
        stream.Attach(const_cast<unsigned char*>(data), size);
        MBitmap bitmap;
        bitmap.LoadMIMG(stream);
        return Bytes(bitmap);
    }
    // Copies the pixels, so the result outlives the local bitmap in Pixels(). Four bytes per pixel
    // and no padding between rows: a 32 by 32 icon gives 4096 bytes. The cast comes first so that
    // the product is computed in size_t.
    static std::vector<unsigned char> Bytes(MBitmap const& b)
    {
        return std::vector<unsigned char>(b.Pixels, b.Pixels + std::size_t(b.Width) * b.Height * 4);
    }

    struct Saved
    {
        char const* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    std::string root;
    MBitmap work;
};

TEST_F(FileIcons, FilesGetTheIconOfTheirKindOnceDecoded)
{
    struct Case
    {
        char const* name;
        unsigned char const* data;
        int size;
    } const cases[] = {
        {"take.wav", MFileIcon_fileaudio, MFileIcon_fileaudioSize},
        {"TAKE.FLAC", MFileIcon_fileaudio, MFileIcon_fileaudioSize},
        {"skin.png", MFileIcon_fileimage, MFileIcon_fileimageSize},
        {"notes.txt", MFileIcon_filetext, MFileIcon_filetextSize},
        {"patch.xyz", MFileIcon_file, MFileIcon_fileSize},
        {"README", MFileIcon_file, MFileIcon_fileSize},
    };
    // None of these files is ever created, so the icon has to follow from the name alone. Upper
    // case is treated like lower case, and an unknown extension or none at all gives the plain
    // file icon.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MBitmap* icon = Icon(root + "/" + c.name);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->Width, 32);
        EXPECT_EQ(icon->ScaleDivisor, 2);
        EXPECT_EQ(Bytes(*icon), Pixels(c.data, c.size));
        // Compares pointers, not pixels: the same kind of file in another folder must get the very
        // same bitmap, so a cache per path would fail here.
        EXPECT_EQ(Icon(root + "/other/" + c.name), icon);
    }
}

TEST_F(FileIcons, WellKnownFoldersGetTheirOwnIcons)
{
    std::string const home = root + "/home";
    MBitmap* homeIcon = Icon(home);
    ASSERT_NE(homeIcon, nullptr);
    EXPECT_EQ(Bytes(*homeIcon), Pixels(MFileIcon_home, MFileIcon_homeSize));
    struct Case
    {
        MFile::SystemPath::Enum folder;
        unsigned char const* data;
        int size;
    } const cases[] = {
        {MFile::SystemPath::Documents, MFileIcon_documents, MFileIcon_documentsSize},
        {MFile::SystemPath::Downloads, MFileIcon_downloads, MFileIcon_downloadsSize},
        {MFile::SystemPath::Desktop, MFileIcon_desktop, MFileIcon_desktopSize},
    };
    for (Case const& c : cases)
    {
        std::string const path = Text(MFile::SystemPath::Get(c.folder));
        // With a start position of 0, rfind() matches only at the beginning, which makes this a
        // prefix test. It must be an assertion, because the folder is created below and that must
        // not happen outside the temporary home.
        ASSERT_EQ(path.rfind(home, 0), 0u) << path;
        // The user's folders are looked up, never made: the icon is for
        // the folder the user has.
        EXPECT_FALSE(fs::exists(path)) << path;
        fs::create_directories(path);
        MBitmap* icon = Icon(path);
        ASSERT_NE(icon, nullptr) << path;
        EXPECT_EQ(Bytes(*icon), Pixels(c.data, c.size)) << path;
    }
    // An ordinary folder, neither well known nor holding an icon file, falls back to the general
    // folder icon.
    fs::create_directories(home + "/Projects");
    MBitmap* folder = Icon(home + "/Projects");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Bytes(*folder), Pixels(MFileIcon_folder, MFileIcon_folderSize));
    EXPECT_EQ(folder->ScaleDivisor, 2);
}

TEST_F(FileIcons, AFolderIconFileServesEveryFolderBelowIt)
{
    std::string const top = root + "/home/Library";
    fs::create_directories(top + "/Reverbs/Halls");
    // A size and colour unlike the 32 pixel built-in icons, so that the checks below can tell the
    // picture from a fallback.
    MBitmap picture(MVector2DT<int>(24, 20));
    picture.Fill(MColor(10, 200, 30, 255));
    picture.SavePNG(MStringT<60>((top + "/.directoryicon").c_str()));
    MBitmap* icon = Icon(top + "/Reverbs/Halls");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width, 24);
    EXPECT_EQ(icon->ScaleDivisor, 2);
    EXPECT_EQ(icon->PixelAt(3, 3), MColor(10, 200, 30, 255));
    // Three folders, one pointer: the bitmap belongs to the icon file that was found, not to the
    // folder that was asked about.
    EXPECT_EQ(Icon(top), icon);
    EXPECT_EQ(Icon(top + "/Reverbs"), icon);

    // A narrow picture keeps its density; an unreadable one gives no icon.
    std::string const small = root + "/home/Small";
    fs::create_directories(small);
    MBitmap tiny(MVector2DT<int>(16, 16));
    tiny.SavePNG(MStringT<60>((small + "/.directoryicon").c_str()));
    ASSERT_NE(Icon(small), nullptr);
    // Sixteen pixels across gives a divisor of 1, where the 24 pixel picture above gave 2.
    EXPECT_EQ(Icon(small)->ScaleDivisor, 1);
    std::string const broken = root + "/home/Broken";
    fs::create_directories(broken);
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the icon is requested.
    std::ofstream(broken + "/.directoryicon") << "not a picture";
    // An icon file that can't be decoded still ends the search: the result is null, not the
    // general folder icon.
    EXPECT_EQ(Icon(broken), nullptr);
}
} // namespace MFileIconTest
