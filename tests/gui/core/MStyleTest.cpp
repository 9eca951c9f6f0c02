// The plain style's answers (the bodies every concrete style inherits
// unless it overrides them), its resource folder and its sharing.
#include "core/MStyle.h"

#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "files/MFile.h"
#include "runtime/MException.h"
#include "support/gui/MTestStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace MStyleTest
{
// A test style that counts its destructions.
class CountedStyle : public MTestStyle
{
public:
    explicit CountedStyle(int& deleted) : deleted(deleted) {}
    ~CountedStyle() override { ++deleted; }
    // Refers to the test's own counter, which must outlive the style: the destructor writes to it,
    // and the test reads it once the style is gone.
    int& deleted;
};

std::string Text(MStringT<60> const& text)
{
    std::string out;
    // Narrows character by character, so it suits only the plain ASCII texts compared here.
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    return out;
}

TEST(MStyle, TheLastOfTwoReleasesDeletesTheStyle)
{
    int deleted = 0;
    MStyle* const style = new CountedStyle(deleted);
    // A new style starts at 0, not 1, so its creator holds no reference until the first
    // AddReference.
    EXPECT_EQ(style->GetReferenceCount(), 0);
    EXPECT_EQ(style->AddReference(), 1);
    EXPECT_EQ(style->AddReference(), 2);
    EXPECT_EQ(style->Release(), 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(style->GetReferenceCount(), 1);
    // This call destroys the style, so from here on only the outside counter may be read, not the
    // pointer.
    EXPECT_EQ(style->Release(), 0);
    EXPECT_EQ(deleted, 1);
}

TEST(MStyle, DuplicateOfAStyleThatCannotCloneThrowsTheNotImplementedService)
{
    MTestStyle style;
    try
    {
        // The qualified call skips virtual dispatch, so the base body runs whatever a derived
        // style overrides.
        style.MStyle::Duplicate();
        FAIL() << "Duplicate returned";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Service \"Clone style\" is not implemented.");
        EXPECT_EQ(e.GetCode(), MException::NotImplemented);
    }
}

// Every window gets the style itself; the answers of the plain bodies.
TEST(MStyle, PlainBodiesAnswerNeutrallyAndRecordTheModule)
{
    MTestStyle style;
    MControl root;
    MControl first(root, "First");
    MControl second(root, "Second");
    EXPECT_EQ(&style.MStyle::GetStyleForWindow(first), &style);
    EXPECT_EQ(&style.MStyle::GetStyleForWindow(second), &style);
    EXPECT_EQ(style.MStyle::ConvertStandardX(17), 17);
    EXPECT_EQ(style.MStyle::ConvertStandardY(-4), -4);
    EXPECT_EQ(style.MStyle::GetResizeFactor(), 1.0);
    EXPECT_EQ(style.MStyle::GetTextShadowAlpha(first), 255);
    EXPECT_EQ(style.MStyle::GetInactiveColor(&first), MColor());
    EXPECT_EQ(style.MStyle::AdjustColor(MColor(1, 2, 3, 4), &first, MControlState::Focused), MColor(1, 2, 3, 4));
    EXPECT_EQ(style.MStyle::GetDefaultLayoutBorder(first), MVector2DT<int>(0, 0));
    EXPECT_EQ(style.MStyle::ShowConfiguration(first), nullptr);
    MXmlItem configuration;
    EXPECT_FALSE(style.MStyle::IsSameConfiguration(configuration));

    MWindowsModule module;
    // Null until Initialize, which then keeps the address of the very module passed in.
    EXPECT_EQ(style.GetModule(), nullptr);
    style.Initialize(module);
    EXPECT_EQ(style.GetModule(), &module);
}

// With no folder of its own the style looks in "MStyles" of the
// program-wide data folder; a folder given is returned as it stands.
TEST(MStyle, ResourcePathIsTheGivenFolderElseMStylesOfTheGlobalDataFolder)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path const root = fs::temp_directory_path() / ("drift-style-" + std::to_string(::getpid()));
    fs::create_directories(root);
    // setenv may invalidate the pointer from getenv, so the text is copied first; afterwards the
    // pointer serves only for the null check.
    char const* const saved = std::getenv("XDG_DATA_DIRS");
    std::string const savedValue = saved != nullptr ? saved : "";
    setenv("XDG_DATA_DIRS", root.c_str(), 1);
    MFile::SystemPath::Reset();

    MTestStyle style;
    // With root /tmp/drift-style-42 the answer is /tmp/drift-style-42/Tarvolin/MStyles, although
    // the test creates only the root.
    EXPECT_EQ(Text(style.GetResourcePath()), (root / "Tarvolin" / "MStyles").string());
    style.SetResourceFolder(MStringT<60>("/opt/skins/"));
    EXPECT_EQ(Text(style.GetResourcePath()), "/opt/skins/");

    // An unset variable and an empty one both leave savedValue empty, so the pointer decides
    // between setting and unsetting.
    if (saved != nullptr)
        setenv("XDG_DATA_DIRS", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
    MFile::SystemPath::Reset();
    fs::remove_all(root);
}
} // namespace MStyleTest
