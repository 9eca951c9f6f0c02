// The caption's developer aids: numbered window screenshots in the user
// data folder's "SCREENSHOTS", the structure dump in the log folder, both
// with file-safe names, and their failures shown as errors.
#include "support/gui/MDialogRecorder.h"
#include "core/MControl.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap/MBitmap.h"
#include "content/MContent.h"
#include "core/MWindowsModule.h"
#include "dialogs/MDialogs.h"
#include "files/MFile.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"
#include "xml/MXmlItem.h"

namespace MControlScreenshotTest
{
using MTestText::Str;
namespace fs = std::filesystem;

// A text holding its own copy of the bytes (a text made from a pointer
// keeps only the pointer).
MStringT<60> Text(std::string const& bytes)
{
    MStringT<60> text;
    text << bytes.c_str();
    return text;
}

// The content and caption are copied into strings, so an entry stays readable after the dialog's
// own objects are gone. The control is kept as a bare pointer and serves for comparing addresses.
struct Error
{
    MControl* control;
    std::string text;
    int flags;
    std::string caption;
};
// The recorder takes a plain function, which can hold no fixture, so this pointer leads it to the
// running test's list. RecordError uses it without a null check: errors may be reported only while
// a Fixture lives.
std::vector<Error>* Errors = nullptr;
void RecordError(MControl* control, MContent& content, MStringT<60> const& caption)
{
    Errors->push_back({control, Str(content.GetText()), int(content.GetTextFlags()), Str(caption)});
}

// A module of its own name, as a plug-in's module is named after its file.
struct NamedModule : MWindowsModule
{
    explicit NamedModule(std::string const& name, std::string const& folder)
    {
        // The path goes in before Initialize(), as the module is named after it. No such file is
        // created: "Drift" in folder F just gives the path "F/Drift.so".
        SetModulePath(Text(folder + "/" + name + ".so"));
        Initialize();
    }
};

void Touch(std::string const& path)
{
    // The temporary stream is closed at the end of the statement, so the file is on disk when the
    // call returns. It holds exactly one byte, which later tells a placeholder from a real
    // picture. The folder must exist already, as a stream creates none.
    std::ofstream(path) << "x";
}

class Fixture : public ::testing::Test
{
protected:
    Fixture()
    {
        Errors = &errors;
        // Width and height differ, so a picture with its sides swapped would be noticed.
        gui.system.screenshotSize = {6, 4};
    }
    ~Fixture() override { Errors = nullptr; }
    std::string Shots() const { return gui.dataHome.Data("SCREENSHOTS"); }

    MTestGui gui;
    std::vector<Error> errors;
    MDialogRecorder recorder{nullptr, &RecordError};
};
} // namespace MControlScreenshotTest

using Screenshot = MControlScreenshotTest::Fixture;
namespace SF = MControlScreenshotTest;

// The maker is the product's vendor (MCompany); "V" in a row stands for its
// name, "v" for it in lower case and "^" in upper case. Another firm's name
// stays.
TEST_F(Screenshot, TheMakersNameIsRemovedWhereverItStandsIgnoringCase)
{
    struct Row
    {
        char const* name;
        char const* expected;
    };
    // The name goes only where a blank follows it, so "VDrift" stays whole. Repeated names all go
    // ("V V X" gives "X"), but a text that is nothing but the name is kept rather than emptied.
    Row const rows[] = {
        {"V Driftchamber", "Driftchamber"},
        {"v Driftchamber", "Driftchamber"},
        {"^ Drift", "Drift"},
        {"Big V Drift", "Big Drift"},
        {"VDrift", "VDrift"},
        {"V V X", "X"},
        {"V", "V"},
        {"", ""},
        {"Quillford Driftchamber", "Quillford Driftchamber"},
    };
    std::string const vendor = MCompany;
    ASSERT_FALSE(vendor.empty());
    // Were the vendor "Ab", "^ Drift" would become "AB Drift" and "v" would become "ab". Expected
    // texts pass through here too, so a row may use the three marks only where it means the
    // vendor.
    auto const expand = [&](char const* pattern)
    {
        std::string text;
        for (char const* p = pattern; *p != 0; ++p)
            if (*p == 'V' || *p == 'v' || *p == '^')
                for (char c : vendor)
                    text += *p == 'V' ? c : char(*p == 'v' ? std::tolower(c) : std::toupper(c));
            else
                text += *p;
        return text;
    };
    for (Row const& row : rows)
        EXPECT_EQ(SF::Str(MControl::StripMakerName(MStringT<60>(expand(row.name).c_str()))), expand(row.expected))
            << row.name;
}

TEST_F(Screenshot, FileNamesKeepToOneFolderEntry)
{
    struct Row
    {
        char const* name;
        char const* expected;
    };
    // Letters, digits, '-', '_' and '.' stay, and each other byte becomes one '_'. "../x" gives
    // ".._x": the dots remain, but without the slash they no longer lead to the parent folder.
    // Bytes above 127 count as other, so "\xe9t\xe9" gives "_t_".
    Row const rows[] = {{"Driftchamber", "Driftchamber"}, {"../x", ".._x"},    {"a/b", "a_b"}, {"a b:c", "a_b_c"},
                        {"x-1_y.z", "x-1_y.z"},           {"\xe9t\xe9", "_t_"}};
    for (Row const& row : rows)
        EXPECT_EQ(SF::Str(MControl::MakeSafeFileName(MStringT<60>(row.name))), row.expected) << row.name;
    // Both names consist of permitted characters, so replacing would leave them as they are, and
    // they would still mean a folder. They are refused with an exception instead.
    EXPECT_THROW(MControl::MakeSafeFileName(MStringT<60>("..")), MException);
    EXPECT_THROW(MControl::MakeSafeFileName(MStringT<60>(".")), MException);
}

TEST_F(Screenshot, ScreenshotsTakeTheFirstFreeNumberAndOverwriteNinetyNine)
{
    SF::NamedModule module(std::string(MCompany) + " Driftchamber", gui.dataHome.Root());
    MControl window(gui.root, MStringT<60>("W"));
    window.Module = &module;
    // The module's name begins with the maker's name, yet neither the folder nor the files carry
    // it.
    std::string const folder = Shots() + "/Driftchamber";
    // Always two digits: 7 gives "07" and 42 gives "42". The arithmetic holds for 0 to 99 only.
    auto const file = [&](int i)
    {
        return folder + "/Driftchamber" + char('0' + i / 10) + char('0' + i % 10) + ".png";
    };

    // The first call has to create the folder as well as number 00. The placeholders below rely on
    // that folder.
    window.GenerateScreenshot();
    ASSERT_TRUE(SF::fs::exists(file(0))) << file(0);
    // With 00 from the call above, 00 to 41 are now taken and 42 is the first free number.
    for (int i = 1; i <= 41; ++i)
        SF::Touch(file(i));
    window.GenerateScreenshot();
    EXPECT_TRUE(SF::fs::exists(file(42)));
    MBitmap back;
    back.LoadPNG(SF::Text(file(42)));
    EXPECT_EQ(back.Width, 6);
    EXPECT_EQ(back.Height, 4);

    for (int i = 43; i <= 99; ++i)
        SF::Touch(file(i));
    window.GenerateScreenshot();
    EXPECT_GT(SF::fs::file_size(file(99)), 1u) << "99 is written over with the picture";
    // The hundred entries are 00 to 99, so the last call added no file under a further number.
    EXPECT_EQ(std::distance(SF::fs::directory_iterator(folder), SF::fs::directory_iterator()), 100);
    EXPECT_TRUE(errors.empty());
    window.Module = &gui.module;
}

TEST_F(Screenshot, AnEmptyPictureIsShownAsAnError)
{
    // An empty picture makes the PNG saving fail. The form without a parameter catches that
    // failure and shows it over the window itself, so the test sees a recorded error and no
    // exception.
    gui.system.screenshotSize = {0, 0};
    MControl window(gui.root, MStringT<60>("W"));
    window.GenerateScreenshot();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].control, &window);
    EXPECT_EQ(errors[0].text, "Empty image cannot be saved to PNG.");
    EXPECT_EQ(errors[0].flags, 0x18);
    EXPECT_EQ(errors[0].caption, "");
}

TEST_F(Screenshot, TheBitmapFormTakesTheWindowsPictureAndCatchesNothing)
{
    MControl window(gui.root, MStringT<60>("W"));
    MControl* child = new MControl(window, MStringT<60>("c"));
    MBitmap bitmap;
    child->GenerateScreenshot(bitmap);
    EXPECT_EQ(bitmap.Width, 6);
    // The picture was asked for from the child, but the call names its window "W".
    EXPECT_EQ(gui.system.calls.back(), "GetScreenshot W");
    gui.system.screenshotSize = {0, 0};
    MBitmap kept;
    // The 2 by 2 size differs from both the empty picture and the earlier 6 by 4 one, so a bitmap
    // that was touched would show.
    kept.Create({2, 2});
    child->GenerateScreenshot(kept);
    EXPECT_EQ(kept.Width, 2) << "no picture: the bitmap stays";
}

TEST_F(Screenshot, HostileDumpNamesStayInTheLogFolder)
{
    // The file "x" is never made; its path only serves to find the log folder.
    MStringT<60> const probe = MFile::GetLogPath(MStringT<60>("x"));
    std::string const logs = SF::fs::path(SF::Str(probe)).parent_path().string();
    // rfind with position 0 asks whether the text begins with the root. Elsewhere the dumps would
    // land outside the folder that the search below walks through.
    if (logs.rfind(gui.dataHome.Root(), 0) != 0)
        GTEST_SKIP() << "the log folder lies outside the test's data home: " << logs;
    for (char const* name : {"../x", "a/b"})
    {
        MControl window(gui.root, MStringT<60>(name));
        window.GenerateControlStructure();
    }
    EXPECT_TRUE(SF::fs::exists(logs + "/ControlStructure_.._x.xml"));
    EXPECT_TRUE(SF::fs::exists(logs + "/ControlStructure_a_b.xml"));
    // The whole data home is searched, so a dump that followed "../" or "a/" into another folder
    // is found too.
    std::vector<std::string> outside;
    for (auto const& entry : SF::fs::recursive_directory_iterator(gui.dataHome.Root()))
        if (entry.path().filename().string().rfind("ControlStructure_", 0) == 0 &&
            entry.path().parent_path().string() != logs)
            outside.push_back(entry.path().string());
    // The message is evaluated only when the check fails, and then the list has a first entry.
    EXPECT_TRUE(outside.empty()) << outside.front();
    MXmlItem back;
    back.Load(SF::Text(logs + "/ControlStructure_a_b.xml"));
    EXPECT_EQ(SF::Str(back.GetName()), "ControlStructure");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Screenshot, TheCaptionsRightClickNeedsCommandAndShiftAndOptionPicksTheDump)
{
    struct Row
    {
        char const* name;
        int buttons;
        bool systemWindow;
        char const* expected;
    };
    // The masks add up: 0x10 for Command and 0x40 for Shift make 0x50, and 0x20 for Option makes
    // 0x70.
    Row const rows[] = {
        {"Command alone", 0x10, true, ""},
        {"Shift alone", 0x40, true, ""},
        {"Command and Shift: screenshot", 0x50, true, "GetScreenshot Mixer"},
        {"with Option: structure dump", 0x70, true, "dump"},
        {"without a system window: nothing", 0x50, false, ""},
    };
    SF::NamedModule module("Drift", gui.dataHome.Root());
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        MControl window(gui.root, MStringT<60>("Mixer"));
        window.Module = &module;
        if (row.systemWindow)
            gui.GiveSystemWindow(window);
        gui.system.buttons = row.buttons;
        // Clearing the calls here, and removing an old dump below, keeps what earlier rows or the
        // setup did from counting for this row.
        gui.system.calls.clear();
        MStringT<60> const dump = MFile::GetLogPath(MStringT<60>("ControlStructure_Mixer.xml"));
        if (MFile::Exists(dump))
            SF::fs::remove(SF::Str(dump));
        MOnNotifyParams params(nullptr, &window);
        window.OnControlCaptionRHandler(params);
        // The dump is looked for first, so "dump" wins over a picture; otherwise the first
        // screenshot call is compared with its window's name.
        std::string const done = MFile::Exists(dump)                         ? "dump"
                                 : gui.system.Calls("GetScreenshot").empty() ? ""
                                                                             : gui.system.Calls("GetScreenshot")[0];
        EXPECT_EQ(done, row.expected);
        window.Module = &gui.module;
    }
}
