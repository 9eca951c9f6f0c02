// The documentation export: a test driver (a context over a small window
// tree, one page written) checked against a hand-written page, the help
// mark-up conversion and the icon-tag rule as tables, pictures without a
// window picture, the restored screenshot after a throw, the preparation
// and the documentation callbacks.
#include "core/MControl.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bitmap/MBitmap.h"
#include "content/MContent.h"
#include "controls/MControlContent.h"
#include "core/MCaptionButton.h"
#include "core/MControlWithForwardGenerateDocCallback.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "help/MDocumentationContext.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MTestGui.h"
#include "xml/MXmlItem.h"

namespace MDocumentationTest
{
using MTestText::Owned;
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using MTestText::Str;
namespace fs = std::filesystem;

// A control that describes its kind, as the value controls do.
struct KindControl : MControl
{
    KindControl(MControl& parent, char const* id, char const* kind) : MControl(parent, MStringT<60>(id)), kind(kind) {}
    // The page turns what is set here into a block per kind: the name attribute becomes both the
    // block's heading and its key in controlKinds, the control attribute goes through the help
    // mark-up conversion, and the two item elements become the list. The page test compares that
    // block word for word, so a change of these texts has to be made there too.
    void GetHelpInfo(MXmlItem& item) override
    {
        MControl::GetHelpInfo(item);
        item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>(kind)));
        item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlAttribute)),
                          MVariant(MStringT<60>("A <control>round</control> control.")));
        for (char const* line : {"Drag it", "Wheel it"})
            item.AddSubItem(MStringT<60>(HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(line)));
    }
    // Borrowed, not copied: the string has to outlive the control, which the literals passed by
    // the tests do.
    char const* kind;
};

// Sets the geometry directly, with no layout pass. The position is in window coordinates, not
// relative to the parent: the page test puts a panel at (0, 100), and the panel's child "a", drawn
// 10 pixels in and 10 down, at (10, 110). An empty help text gives a control that gets no entry of
// its own, like "knobLabel" there.
MControl* Make(MControl& parent, char const* id, int type, MVector2DT<int> at, MVector2DT<int> size, char const* help)
{
    auto* control = new MControl(parent, MStringT<60>(id));
    control->ControlType = type;
    control->WindowPosition = at;
    control->Size = size;
    control->Help = MStringT<60>(help);
    return control;
}

// The driver: a context writing into memory, pictures into a folder of the
// test's data home, headings from level 1.
class Fixture : public ::testing::Test
{
protected:
    // The body runs once the members below exist, so it can take the folder from gui's data home
    // and the address of stream. The folder has to be there before the first picture is written,
    // and the name numbering looks at the files already in it.
    Fixture()
    {
        // The size of the fake window picture the controls' pictures are cut from. Where a control
        // reaches beyond it, its picture is filled with white.
        gui.system.screenshotSize = {1200, 300};
        images = gui.dataHome.Root() + "/doc/images";
        fs::create_directories(images);
        context.output = &stream;
        context.imagesFolder = Owned(images);
        context.level = 1;
        // An odd size that no control in the tests has, so a caption button's picture of 13 by 11
        // must come from its own content and not from the window picture.
        buttonImage.Create({13, 11});
    }
    // Holds what was written since the fixture was made or the stream was last cleared, so the
    // results of several GenerateDoc calls stand one after the other.
    std::string Output() const
    {
        return std::string(reinterpret_cast<char const*>(stream.GetData()), static_cast<std::size_t>(stream.GetSize()));
    }
    // A set, because the order in which a directory is listed is not fixed; the tests compare the
    // complete set, so one picture too many fails as well as one missing.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (auto const& entry : fs::directory_iterator(images))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Reads the file back from the folder, so a size can be told apart from the width attribute in
    // the page, which is scaled.
    MVector2DT<int> PictureSize(std::string const& name) const
    {
        MBitmap back;
        back.LoadPNG(Owned(images + "/" + name));
        return {back.Width, back.Height};
    }
    // The button is handed to the owner and the pointer is returned for further set-up, such as
    // its Flags or its OnGenerateDoc event. The border is set to nothing so that the picture has
    // exactly the image's 13 by 11 pixels.
    MCaptionButton* Button(MControl& owner, char const* name, char const* help)
    {
        auto* button = new MCaptionButton(MStringT<60>(name));
        button->Help = MStringT<60>(help);
        button->Content = MContent(buttonImage, MSet<unsigned char>());
        button->Content.Edit().SetBorderSize({0, 0});
        owner.AddUserCaptionButton(button);
        return button;
    }
    // The converted help text of a plain control documented without a
    // window picture: what its paragraph holds.
    std::string Paragraph(char const* help)
    {
        MControl window(gui.root, MStringT<60>("W"));
        MControl* probe = Make(window, "probe", 7, {0, 0}, {10, 10}, "");
        probe->Help = Owned(help);
        // Rows of a table share one stream; without this the search below would find the first
        // row's paragraph again.
        stream.Clear();
        // Calls the inner step directly, so no window picture is taken and context.screenshot
        // stays null. The heading then holds an empty picture tag and no file is written, which
        // lets a table run many rows without filling the folder.
        probe->GenerateDoc_(context, MStringT<60>());
        std::string const out = Output();
        // The first opening and the last closing tag are taken, so line breaks and further tags
        // inside the converted help stay part of the result.
        std::size_t const start = out.find("<p>\n");
        std::size_t const end = out.rfind("\n</p>");
        // The third test keeps the length below from wrapping round, as it is unsigned. For an
        // opening tag followed directly by the closing one, start is 0 and end is 3, less than 4.
        // The whole output is returned then, so the failed comparison shows what was written.
        if (start == std::string::npos || end == std::string::npos || end < start + 4)
            return "(no paragraph) " + out;
        // The opening tag with its line break is 4 characters long. With a paragraph holding just
        // "x", start is 0 and end is 5, which leaves the one character at 4.
        return out.substr(start + 4, end - start - 4);
    }

    // The order matters: members are destroyed from the last to the first, so context goes before
    // the stream it points to, and gui, whose data home holds the picture folder, goes last.
    MTestGui gui;
    std::string images;
    MMemoryStream stream;
    MDocumentationContext context;
    MBitmap buttonImage;
};
} // namespace MDocumentationTest

using Documentation = MDocumentationTest::Fixture;
namespace DT = MDocumentationTest;

// Eight calls share one context, and six of them write something. The page, the recorded ids, the
// kinds, the files and the picture sizes are then checked together, because each depends on what
// the calls before left in the context and in the folder.
TEST_F(Documentation, ThePageOfAWindowTreeMatchesItsHandWrittenText)
{
    using DT::Make;
    MControl main(gui.root, MStringT<60>("Main"));
    main.ControlType = MControlType::Window;
    // Widths in the page are three quarters of the pixel width, with an upper limit: 1200 would
    // give 900 and is written as 800, while the picture file keeps its 1200 pixels.
    main.Size = {1200, 300};
    main.Help = MStringT<60>("The <name>main</name> window.");
    main.CaptionType = MCaptionType::Normal;
    Button(main, "store", "<name>Store</name> keeps <img icon=\"s\"> it.");
    Button(main, "recall", "Recalls <value>it</value>.");
    // 0x153 is 0x100 + 0x40 + 0x10 + 0x03, so the bit 0x80 is clear, and the button is left out
    // although it has a help text.
    Button(main, "off", "<name>Off</name> is not listed.")->Flags = 0x153;

    MControl* label = Make(main, "knobLabel", MControlType::Static, {10, 10}, {90, 20}, "");
    auto* knob = new DT::KindControl(main, "knob", "Knob");
    knob->ControlType = MControlType::Knob;
    knob->WindowPosition = {100, 10};
    knob->Size = {100, 20};
    knob->Help = MStringT<60>("Turns <img icon=\"k\"> the <cred>amount</cred>.");
    // With a label the picture covers both controls: the label spans x from 10 to 100 and the knob
    // from 100 to 200, so the picture runs from 10 to 200 and is 190 pixels wide. The height stays
    // 20, as both have the same top and bottom.
    knob->LabelControl = label;
    auto* knob2 = new DT::KindControl(main, "knob2", "Knob");
    knob2->ControlType = MControlType::Knob;
    knob2->WindowPosition = {100, 40};
    // 101 pixels scale to 75.75, which rounds to 76; together with the 142.5 of the first knob
    // this tells rounding from cutting off.
    knob2->Size = {101, 20};
    knob2->Help = MStringT<60>("Second.");

    MControl* panel = Make(main, "panel", MControlType::Panel, {0, 100}, {100, 50},
                           "<name><img icon=\"p\"> Panel</name> groups <p>things</p>.");
    // This child and the next two have help texts and still must not show up in the page: one is
    // invisible, one has no height, and one has IgnoreParentEnable set. The flag is what decides
    // for the last, since its size and visibility would do.
    Make(*panel, "hidden", MControlType::Static, {0, 100}, {10, 10}, "Hidden.")->Set(DT::CF::Visible, false);
    Make(*panel, "flat", MControlType::Static, {0, 100}, {50, 0}, "Flat.");
    Make(*panel, "bar", MControlType::Static, {0, 100}, {50, 10}, "Bar.")->Set(DT::CF::IgnoreParentEnable, true);
    // The picture of an Empty control covers its sub-controls and not its own 100 by 50. "a" spans
    // (10, 110) to (30, 120) and "b" spans (40, 120) to (70, 130), which together give 60 by 20,
    // shown at 45.
    MControl* group = Make(*panel, "group", MControlType::Empty, {0, 100}, {100, 50}, "Group.");
    Make(*group, "a", MControlType::Static, {10, 110}, {20, 10}, "A <shortcut>Ctrl+A</shortcut>");
    Make(*group, "b", MControlType::Static, {40, 120}, {30, 10}, "<name>B</name>");

    MControl settings(gui.root, MStringT<60>("Settings"));
    settings.ControlType = MControlType::Window;
    settings.Size = {400, 200};
    settings.Help = MStringT<60>("<name>Settings</name> page.");
    // The owner decides about the kinds: because settings is an owned window, the "Mode" kind of
    // its selector adds no block to controlKinds, although the selector itself is documented.
    settings.OwnerWindow = &main;
    auto* mode = new DT::KindControl(settings, "mode", "Mode");
    mode->ControlType = MControlType::Selector;
    mode->Size = {40, 20};
    mode->Help = MStringT<60>("Mode.");

    MControl tiny(gui.root, MStringT<60>("tiny"));
    tiny.ControlType = MControlType::Window;
    // Eight by eight is just large enough for a container; the test of small controls below has a
    // 7 by 7 panel that is not.
    tiny.Size = {8, 8};
    tiny.Help = MStringT<60>("Tiny.");
    MControl other(gui.root, MStringT<60>("other"));
    other.ControlType = MControlType::Window;
    other.Size = {16, 16};
    other.Help = MStringT<60>("<name>Other thing</name>");

    main.GenerateDoc(context, MStringT<60>("Main"), 0);
    settings.GenerateDoc(context, MStringT<60>("settings"), 1);
    // This call and the next write nothing. The id is already recorded, and ids are compared
    // without regard to case, so "main" counts as "Main".
    main.GenerateDoc(context, MStringT<60>("Main"), 0);
    main.GenerateDoc(context, MStringT<60>("main"), 0);
    // The id "#" is neither looked up nor recorded, so a window can be written any number of times
    // with it.
    tiny.GenerateDoc(context, MStringT<60>("#"), 0);
    tiny.GenerateDoc(context, MStringT<60>("#"), 0);
    // With -1 the state of the context decides about nesting. No page is under way here, so the
    // window gets a container of its own; Opener below passes -1 from inside a page and gets a
    // subwindow block.
    other.GenerateDoc(context, MStringT<60>(), -1);
    knob2->GenerateDoc(context, MStringT<60>("part"), 2);
    settings.OwnerWindow = nullptr;

    std::string const shot = "<div align=\"center\"><img class=\"mainscreenshot\"  src=\"images/";
    // The page is compared as one string, down to the blank lines, the two spaces after the class
    // attribute and the carriage returns round a subwindow block. Any change to the generator's
    // white space has to be repeated here.
    std::string const page =
        // The main window: a container at level 1, its caption buttons (the
        // second one under the first one's name part; the third one lacks
        // flag bit 7), then its sub-controls.
        "\n\n\n<div class=\"container1\">\n<h1>Main</h1>\n" + shot +
        "Main.png\" width=\"800\" /></div>\n"
        "\n<p>\nThe <span class=\"name\">main</span> window.\n</p>"
        "\n\n<h6><img src=\"images/Main_store.png\" />\nStore</h6>"
        "\n<p>\n<span class=\"name\">Store</span> keeps This it.\n</p>"
        "\n\n<h6><img src=\"images/Main_recall.png\" />\nStore</h6>"
        "\n<p>\nRecalls <span class=\"value\">it</span>.\n</p>"
        // The knob with its label: 190 pixels wide, shown at 142 (142.5 to
        // the even neighbour); the second knob 101 pixels, shown at 76.
        "\n\n<h6><img src=\"images/Main_knob.png\" width=\"142\" />\nknob</h6>"
        "\n<p>\nTurns This the <span class=\"cred\">amount</span>.\n</p>"
        "\n\n<h6><img src=\"images/Main_knob2.png\" width=\"76\" />\nknob2</h6>"
        "\n<p>\nSecond.\n</p>"
        // The panel at level 2: its heading's icon is its first picture,
        // the main picture the numbered second one; hidden, flat and
        // caption-panel children are left out.
        "\n\n\n<div class=\"container2\">\n<h2><img src=\"images/Main_panel.png\" width=\"75\" /> Panel</h2>\n" +
        shot +
        "Main_panel0.png\" width=\"75\" /></div>\n"
        "\n<p>\n<span class=\"name\"> Panel</span> groups <br />things.\n</p>"
        "\n\n<h6><img src=\"images/Main_panel_group.png\" width=\"45\" />\ngroup</h6>"
        "\n<p>\nGroup.\n</p>"
        "\n\n<h6><img src=\"images/Main_panel_group_a.png\" width=\"15\" />\na</h6>"
        "\n<p>\nA <span class=\"shortcut\">Ctrl+A</span>\n</p>"
        "\n\n<h6><img src=\"images/Main_panel_group_b.png\" width=\"22\" />\nB</h6>"
        "\n<p>\n<span class=\"name\">B</span>\n</p>"
        "</div></div>"
        // The settings window nested in the page: a subwindow block, no
        // container of its own.
        "<div class=\"subwindow\">\r\n"
        "\n<h1>Settings</h1>\n" +
        shot +
        "Settings.png\" width=\"300\" /></div>\n"
        "\n<p>\n<span class=\"name\">Settings</span> page.\n</p>"
        "\n\n<h6><img src=\"images/Settings_mode.png\" width=\"30\" />\nmode</h6>"
        "\n<p>\nMode.\n</p>"
        "</div>\r\n"
        // "#" twice: both written, the pictures numbered.
        "\n\n\n<div class=\"container1\">\n<h1>tiny</h1>\n" +
        shot +
        "tiny.png\" width=\"6\" /></div>\n"
        "\n<p>\nTiny.\n</p></div>"
        "\n\n\n<div class=\"container1\">\n<h1>tiny</h1>\n" +
        shot +
        "tiny0.png\" width=\"6\" /></div>\n"
        "\n<p>\nTiny.\n</p></div>"
        // An empty id is the name; the lower-case title gives way to the
        // name part.
        "\n\n\n<div class=\"container1\">\n<h1>Other thing</h1>\n" +
        shot +
        "other.png\" width=\"12\" /></div>\n"
        "\n<p>\n<span class=\"name\">Other thing</span>\n</p></div>"
        // A control that is not a window, nested.
        "\n\n<h6><img src=\"images/Main_knob20.png\" width=\"76\" />\nknob2</h6>"
        "\n<p>\nSecond.\n</p>";
    EXPECT_EQ(Output(), page);

    std::vector<std::string> ids;
    for (int i = 0; i < context.windowIDs.GetCount(); ++i)
        ids.push_back(DT::Str(context.windowIDs[i]));
    // The list is sorted and not in call order: "settings" was documented second and stands last.
    // The empty id was recorded as the window's name, "other".
    EXPECT_EQ(ids, (std::vector<std::string>{"Main", "other", "part", "settings"}));

    ASSERT_EQ(context.controlKinds.GetCount(), 1) << "one block per kind, none from an owned window";
    MStringT<60> const* block = context.controlKinds.Get(MStringT<60>("Knob"));
    ASSERT_NE(block, nullptr);
    // Two knobs share the kind, and the block keeps the first one's picture, a file with its own
    // prefix beside the knob's normal picture.
    EXPECT_EQ(DT::Str(*block), "<h3>Knob</h3>\n\n<div align=\"center\"><img src=\"images/CONTROLS_Main_knob.png\" "
                               "width=\"142\" /></div>\n\n<div class=\"controltypeinfo\">A <span "
                               "class=\"control\">round</span> control.</div>\n\n<ul><li>Drag it</li>\n<li>Wheel "
                               "it</li>\n</ul>");

    // A name that is taken gets a number from 0 on. So Main_panel0.png is the panel's second
    // picture, and Main_knob20.png is the second picture of knob2, not the picture of a knob 20.
    EXPECT_EQ(Files(), (std::set<std::string>{"Main.png", "Main_store.png", "Main_recall.png", "Main_knob.png",
                                              "CONTROLS_Main_knob.png", "Main_knob2.png", "Main_panel.png",
                                              "Main_panel0.png", "Main_panel_group.png", "Main_panel_group_a.png",
                                              "Main_panel_group_b.png", "Settings.png", "Settings_mode.png", "tiny.png",
                                              "tiny0.png", "other.png", "Main_knob20.png"}));
    struct Picture
    {
        char const* name;
        int width;
        int height;
    };
    // The files hold unscaled pixels: 190 here against a width of 142 in the page, and 1200
    // against 800.
    for (Picture const& p : {Picture{"Main.png", 1200, 300}, Picture{"Main_knob.png", 190, 20},
                             Picture{"Main_knob2.png", 101, 20}, Picture{"Main_panel_group.png", 60, 20},
                             Picture{"Main_store.png", 13, 11}, Picture{"Settings.png", 400, 200}})
    {
        MVector2DT<int> const size = PictureSize(p.name);
        EXPECT_EQ(size.x, p.width) << p.name;
        EXPECT_EQ(size.y, p.height) << p.name;
    }
    // The context has to come back balanced, or the next window would be taken for a nested one or
    // get a deeper heading.
    EXPECT_EQ(context.depth, 0);
    EXPECT_EQ(context.level, 1);
    EXPECT_EQ(context.screenshot, nullptr);
}

TEST_F(Documentation, ContainersBeyondLevelFiveUseFiveAndSmallOnesAreNoContainers)
{
    MControl deep(gui.root, MStringT<60>("deep"));
    deep.ControlType = MControlType::Window;
    deep.Size = {100, 100};
    DT::Make(deep, "inner", MControlType::Panel, {0, 0}, {50, 1200}, "Inner.");
    // HelpRoot makes a container of a Static control, even at a height of 1, while the 7 by 7
    // panel below is written as a plain h6 entry despite its type.
    DT::Make(deep, "root", MControlType::Static, {0, 0}, {8, 1}, "Root.")->Set(DT::CF::HelpRoot, true);
    DT::Make(deep, "small", MControlType::Panel, {0, 0}, {7, 7}, "Small.");
    // The limit of five applies to the tags written, not to the stored level: the window and its
    // sub-controls both come out as level 5, and the context has its 7 back at the end.
    context.level = 7;
    deep.GenerateDoc(context, MStringT<60>("deep"), 0);
    std::string const shot = "<div align=\"center\"><img class=\"mainscreenshot\"  src=\"images/";
    // The window has no help of its own: a section without paragraph,
    // written for the help of its sub-controls.
    EXPECT_EQ(Output(), "\n\n\n<div class=\"container5\">\n<h5>deep</h5>\n" + shot +
                            "deep.png\" width=\"75\" /></div>\n"
                            "\n\n\n<div class=\"container5\">\n<h5>inner</h5>\n" +
                            shot + "deep_inner.png\" width=\"38\" /></div>\n\n<p>\nInner.\n</p></div>" +
                            "\n\n\n<div class=\"container5\">\n<h5>root</h5>\n" + shot +
                            "deep_root.png\" width=\"6\" /></div>\n\n<p>\nRoot.\n</p></div>"
                            "\n\n<h6><img src=\"images/deep_small.png\" width=\"5\" />\nsmall</h6>\n<p>\nSmall.\n</p>"
                            "</div>");
    MBitmap inner;
    // The window picture is 300 pixels high and the control 1200, so the last row copied from it
    // is 299, and row 300 is the first that shows the filling.
    inner.LoadPNG(DT::Owned(images + "/deep_inner.png"));
    ASSERT_EQ(inner.Width, 50);
    ASSERT_EQ(inner.Height, 1200) << "the picture has the control's size";
    EXPECT_EQ(inner.PixelAt(0, 299).GetWord(), MColor(128, 128, 128, 255).GetWord()) << "the window's pixels";
    EXPECT_EQ(inner.PixelAt(0, 300).GetWord(), MColor(255, 255, 255, 255).GetWord()) << "white beyond them";
    EXPECT_EQ(context.level, 7);
}

namespace MDocumentationTest
{
// A module named after its file, as a plug-in's module is.
struct NamedModule : MWindowsModule
{
    // No such file is created; the path is there just for its name. The heading takes the last
    // part without the extension, so ".../Driftchamber Doc.so" gives "Driftchamber Doc".
    explicit NamedModule(std::string const& path)
    {
        SetModulePath(Owned(path));
        Initialize();
    }
};
} // namespace MDocumentationTest

TEST_F(Documentation, ThePluginWindowIsHeadedByTheModulesName)
{
    DT::NamedModule module(gui.dataHome.Root() + "/Driftchamber Doc.so");
    MControl window(gui.root, MStringT<60>("editor"));
    window.Module = &module;
    window.ControlType = MControlType::Window;
    window.Size = {16, 16};
    window.Help = MStringT<60>("<name>Not this</name> one.");
    window.Set(DT::CF::PluginWindow, true);
    // Two titles for the same window: "#" does not start with a capital, so the module's name is
    // used, while "Title" does and wins over it. The name part of the help text is passed over in
    // both cases.
    window.GenerateDoc(context, MStringT<60>("#"), 0);
    window.GenerateDoc(context, MStringT<60>("Title"), 0);
    // Back to the rig's module before the checks, so the window no longer points to the local one
    // when it is destroyed.
    window.Module = &gui.module;
    std::string const out = Output();
    std::size_t const first = out.find("<h1>");
    ASSERT_NE(first, std::string::npos) << out;
    // Thirty characters: 4 for the opening tag, 16 for the name, 5 for the closing tag, the line
    // break and the 4 of the next tag's start. This shows that nothing follows the name in the
    // heading.
    EXPECT_EQ(out.substr(first, 30), "<h1>Driftchamber Doc</h1>\n<div");
    EXPECT_NE(out.find("<h1>Title</h1>", first), std::string::npos) << "a capital title comes first";
}

TEST_F(Documentation, PictureNamesAreCutToTheFolderAndLoseTheirSlashes)
{
    MControl window(gui.root, DT::Owned("a/" + std::string(68, 'a')));
    window.Size = {100, 100};
    MControl* parent = &window;
    // An id is cut to 56 characters before its slash is dropped: "a/" and 54 more letters remain,
    // and without the slash that is 55. The four ids below have no slash and keep 56 each, joined
    // by underscores, so the full name has 55 + 4 * 57 = 283 characters.
    std::string expected(55, 'a');
    for (char c : {'b', 'c', 'd', 'e'})
    {
        parent = DT::Make(*parent, "", MControlType::Static, {0, 0}, {4, 4}, "");
        parent->ID = DT::Owned(std::string(70, c));
        expected += "_" + std::string(56, c);
    }
    parent->Help = MStringT<60>("Deepest.");
    parent->GenerateDoc(context, MStringT<60>("#"), 0);
    // Folder and name share 250 characters, to which the separator and ".png" are added. The
    // subtraction is unsigned: with a folder path of more than 250 characters it would wrap to a
    // huge number, and the assertion below would stop the test before substr gets it.
    std::size_t const room = 250 - images.size();
    ASSERT_LT(room, expected.size()) << "the test's folder leaves less room than the name needs";
    EXPECT_EQ(Files(), (std::set<std::string>{expected.substr(0, room) + ".png"}));
}

TEST_F(Documentation, HelpMarkUpBecomesHtmlAndConvertingTwiceChangesNothing)
{
    struct Row
    {
        char const* help;
        char const* html;
    };
    // Pairs of help text and expected paragraph. They cover the span classes, the tags that become
    // headings or a line break (the closing p tag vanishes), names in any mix of case, tags that
    // are not known and pass unchanged, and finally text that is already converted and must come
    // back as it is.
    Row const rows[] = {
        {"<name>n</name><shortcut>s</shortcut><shortcutnop>o</shortcutnop><control>c</control><value>v</value>",
         "<span class=\"name\">n</span><span class=\"shortcut\">s</span><span class=\"shortcutnop\">o</span>"
         "<span class=\"control\">c</span><span class=\"value\">v</span>"},
        {"<range>r</range><reference>f</reference><symbol>y</symbol><example>e</example>",
         "<span class=\"range\">r</span><span class=\"reference\">f</span><span class=\"symbol\">y</span>"
         "<span class=\"example\">e</span>"},
        {"<cred>1</cred><cblue>2</cblue><cgreen>3</cgreen>",
         "<span class=\"cred\">1</span><span class=\"cblue\">2</span><span class=\"cgreen\">3</span>"},
        {"<p>a</p><l1>b</l1><l2>c</l2><l3>d</l3><header1>e</header1><header2>f</header2>",
         "<br />a<h3>b</h3><h2>c</h2><h2>d</h2><h3>e</h3><h2>f</h2>"},
        {"<NAME>x</Name> <CGreen>y</CGREEN> <P>z</P> <L3>w</l3>",
         "<span class=\"name\">x</span> <span class=\"cgreen\">y</span> <br />z <h2>w</h2>"},
        {"<b>bold</b> <img src=\"a.png\"> <unknown>", "<b>bold</b> <img src=\"a.png\"> <unknown>"},
        {"<span class=\"name\">x</span><br /><h3>y</h3>", "<span class=\"name\">x</span><br /><h3>y</h3>"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(Paragraph(row.help), row.html) << row.help;
}

TEST_F(Documentation, IconTagsBecomeThisUnlessACapitalOrDigitFollows)
{
    struct Row
    {
        char const* help;
        char const* html;
    };
    // The first character after the tag that is not white space decides, and the white space
    // itself is kept. A capital or a digit drops the tag; a small letter, a comma, another tag or
    // the end of the text turns it into "This". A tag that is never closed swallows the rest of
    // the text.
    Row const rows[] = {
        {"<img icon=\"a\">  turns", "This  turns"},   {"<img icon=\"a\"> Turns", " Turns"},
        {"<img icon=\"a\">5 steps", "5 steps"},       {"<img icon=\"a\">\n\tX", "\n\tX"},
        {"end <img icon=\"a\">", "end This"},         {"<IMG ICON=a>, more", "This, more"},
        {"<img icon=a><img icon=b> x", "ThisThis x"}, {"Go <img icon=\"a\" and never close", "Go This"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(Paragraph(row.help), row.html) << row.help;
}

TEST_F(Documentation, AnUnclosedIconTagInAHeadingTakesTheRestOfTheHeading)
{
    MControl window(gui.root, MStringT<60>("W"));
    // The name part ends at its closing tag, so the heading's text is "Go" with an open icon tag
    // after it. The picture replaces everything from that tag on, and no window picture exists
    // here, so it is the empty one.
    MControl* probe = DT::Make(window, "probe", MControlType::Static, {0, 0}, {10, 10}, "<name>Go <img icon=k</name>");
    probe->GenerateDoc_(context, MStringT<60>());
    EXPECT_EQ(Output().substr(0, 20), "\n\n<h6>Go <img/></h6>");
}

TEST_F(Documentation, AnIdThatLooksLikeAnIconTagIsNotReplacedAgain)
{
    MControl window(gui.root, MStringT<60>("W"));
    window.Size = {20, 20};
    // The id ends up in the picture's file name, so the tag put into the heading contains the very
    // text the icon search looks for. Searching the result again would replace part of the new
    // tag; the width of 3 is three quarters of the control's 4 pixels.
    MControl* odd = DT::Make(window, "<img icon", MControlType::Static, {0, 0}, {4, 4}, "<name><img icon=k> Go</name>");
    odd->GenerateDoc(context, MStringT<60>("#"), 0);
    std::string const heading = "\n\n<h6><img src=\"images/W_<img icon.png\" width=\"3\" /> Go</h6>\n<p>";
    EXPECT_EQ(Output().substr(0, heading.size()), heading);
}

TEST_F(Documentation, AWindowWithoutPictureGivesEmptyPicturesAndNoFiles)
{
    // Overrides the fixture's size, so the window gives no picture. That is not an error: the
    // texts are written as usual, and the picture tags lose their source and width. The caption
    // button loses its picture too, although its content has an image of its own.
    gui.system.screenshotSize = {0, 0};
    MControl window(gui.root, MStringT<60>("Gl"));
    window.ControlType = MControlType::Window;
    window.Size = {100, 100};
    window.Help = MStringT<60>("Drawn with OpenGL.");
    window.CaptionType = MCaptionType::Normal;
    Button(window, "b", "<name>Button</name>");
    DT::Make(window, "c", MControlType::Static, {0, 0}, {10, 10}, "C.");
    window.GenerateDoc(context, MStringT<60>("Gl"), 0);
    EXPECT_EQ(Output(), "\n\n\n<div class=\"container1\">\n<h1>Gl</h1>\n<div align=\"center\"><img "
                        "class=\"mainscreenshot\" /></div>\n\n<p>\nDrawn with OpenGL.\n</p>"
                        "\n\n<h6><img/>\nButton</h6>\n<p>\n<span class=\"name\">Button</span>\n</p>"
                        "\n\n<h6><img/>\nc</h6>\n<p>\nC.\n</p></div>");
    EXPECT_TRUE(Files().empty());
}

TEST_F(Documentation, AThrowRestoresTheScreenshot)
{
    // Serves as a marker: just its address is compared, to show that a throw puts back the bitmap
    // that was set before, and not null.
    MBitmap outer;
    context.screenshot = &outer;
    // Two ways to have nothing to show: a window with a size that is invisible, and a visible one
    // without height. Both give the same message.
    for (bool hidden : {true, false})
    {
        MControl window(gui.root, MStringT<60>(hidden ? "hidden" : "sizeless"));
        window.Size = hidden ? MVector2DT<int>{10, 10} : MVector2DT<int>{10, 0};
        if (hidden)
            window.Set(DT::CF::Visible, false);
        try
        {
            window.GenerateDoc(context, MStringT<60>("#"), 0);
            ADD_FAILURE() << "no exception";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(DT::Str(e.GetMessage()), "Window has been unexpectedly closed.");
        }
        EXPECT_EQ(context.screenshot, &outer);
    }

    MControl child(gui.root, MStringT<60>("w"));
    child.Size = {10, 10};
    // The window itself is fine here, so the exception comes from further inside. An Empty control
    // takes its area from its sub-controls, and the one it has is 0 by 0.
    MControl* empty = DT::Make(child, "e", MControlType::Empty, {0, 0}, {10, 10}, "Nothing covered.");
    DT::Make(*empty, "z", MControlType::Static, {0, 0}, {0, 0}, "");
    EXPECT_THROW(empty->GenerateDoc(context, MStringT<60>("x"), 0), MException) << "an empty picture";
    EXPECT_EQ(context.screenshot, &outer);
    // Unlike the screenshot, depth is not put back by a throw. After three throws it stands at 1,
    // so a context that saw an exception is no longer balanced.
    EXPECT_EQ(context.depth, 1) << "the count stays as it was when the exception left";
}

TEST_F(Documentation, PreparationExpandsEnablesAndStays)
{
    MControl window(gui.root, MStringT<60>("W"));
    MControl* child = new MControl(window, MStringT<60>("c"));
    // Both controls start with the opposite of each state the preparation sets up. It is called on
    // the window alone, so the child's checks show that it goes down the tree; there is no step
    // that turns the states back.
    for (MControl* c : {&window, child})
    {
        c->SetCollapsed(MTypeStorage<char, char>(char(1)));
        c->SetEnabled(0);
        c->Set(DT::WF::CloseOnDeactivation, true);
        c->Set(DT::WF::AutoSaveState, true);
        c->Set(DT::WF::EnableSubControls, false);
    }
    window.PrepareGenerateDoc();
    for (MControl* c : {&window, child})
    {
        EXPECT_FALSE(c->IsCollapsed()) << DT::Str(c->ID);
        EXPECT_TRUE(c->IsEnabled()) << DT::Str(c->ID);
        EXPECT_FALSE(c->Has(DT::WF::CloseOnDeactivation));
        EXPECT_FALSE(c->Has(DT::WF::AutoSaveState));
        EXPECT_TRUE(c->Has(DT::WF::EnableSubControls));
    }
}

namespace MDocumentationTest
{
// Writes the events down in the order they fire. The ending " collapsed" would show that an event
// came before the base class had expanded the control, and " context" appears when the very same
// context object was passed on.
struct Listener : MEventTarget
{
    void Prepared(MOnNotifyParams& params)
    {
        calls.push_back("prepare " + Str(params.Control->ID) + (params.Control->IsCollapsed() ? " collapsed" : ""));
    }
    void Forwarded(MOnItemParams<MDocumentationContext*>& params)
    {
        calls.push_back("forward " + Str(params.Control->ID) + (params.Item == expected ? " context" : ""));
    }
    MDocumentationContext* expected = nullptr;
    std::vector<std::string> calls;
};

// Adds nothing but the base's constructors, so the same test can run over MControl and
// MControlContent as the class underneath.
template <class T>
struct Callback : MControlWithForwardGenerateDocCallback<T>
{
    using MControlWithForwardGenerateDocCallback<T>::MControlWithForwardGenerateDocCallback;
};
} // namespace MDocumentationTest

TEST_F(Documentation, TheCallbackControlFiresItsEventsAfterTheBasePreparation)
{
    MControl window(gui.root, MStringT<60>("W"));
    DT::Listener listener;
    listener.expected = &context;
    auto* plain = new DT::Callback<MControl>(window, MStringT<60>("plain"));
    auto* content = new DT::Callback<MControlContent>(window, MStringT<60>("content"));
    EXPECT_TRUE(content->Content.IsEmpty());
    for (auto* c : std::vector<MControl*>{plain, content})
        c->SetCollapsed(MTypeStorage<char, char>(char(1)));
    plain->OnPrepareGenerateDoc.Add(&listener, &DT::Listener::Prepared);
    plain->OnForwardGenerateDoc.Add(&listener, &DT::Listener::Forwarded);
    content->OnPrepareGenerateDoc.Add(&listener, &DT::Listener::Prepared);
    content->OnForwardGenerateDoc.Add(&listener, &DT::Listener::Forwarded);
    // One call on the window reaches both controls through the tree, whereas the forward events
    // are fired by calling each control directly.
    window.PrepareGenerateDoc();
    plain->ForwardGenerateDoc(context);
    content->ForwardGenerateDoc(context);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"prepare plain", "prepare content", "forward plain context",
                                                        "forward content context"}));
}

TEST_F(Documentation, TheWindowFormShowsDocumentsAndClosesButStaysShownAfterAThrow)
{
    MControl window(gui.root, MStringT<60>("pop"));
    window.ControlType = MControlType::Window;
    window.Help = MStringT<60>("Pop.");
    gui.GiveSystemWindow(window);
    window.Set(DT::CF::Visible, false);
    window.Set(DT::WF::CloseOnDeactivation, true);
    window.Set(DT::WF::AutoSaveState, true);
    // The window has been prepared and shown by the time the missing size makes it throw, which is
    // why both flags are cleared and it stays visible.
    EXPECT_THROW(window.GenerateDocWindow(context, MStringT<60>("#"), 0), MException) << "no size";
    EXPECT_FALSE(window.Has(DT::WF::CloseOnDeactivation));
    EXPECT_FALSE(window.Has(DT::WF::AutoSaveState));
    EXPECT_TRUE(window.Has(DT::CF::Visible)) << "left shown";
    EXPECT_EQ(context.screenshot, nullptr);

    window.SetConstantSize({20, 20});
    // Starts with the window still shown from the failed call and hides it all the same: it does
    // not go back to the visibility it found.
    window.GenerateDocWindow(context, MStringT<60>("pop"), 0);
    EXPECT_FALSE(window.Has(DT::CF::Visible)) << "closed";
    EXPECT_NE(Output().find("<h1>pop</h1>"), std::string::npos) << Output();
    // One file without a number: the call that threw left no picture behind, or this one would be
    // pop0.png.
    EXPECT_EQ(Files(), (std::set<std::string>{"pop.png"}));
}

namespace MDocumentationTest
{
// Documents the window a caption button opens, nested in the page under
// way, and counts the registry's notifications.
struct Opener : MEventTarget
{
    // Runs in the middle of the host's documentation. The context is handed on, so the dialog is
    // written into the same stream at the point the page has reached, before the host's block is
    // closed.
    void Open(MOnItemParams<MDocumentationContext*>& params)
    {
        calls.push_back("open from " + Str(params.Control->ID));
        dialog->GenerateDocWindow(*params.Item, MStringT<60>("dialog"), -1);
    }
    void Notified(MOnNotifyParams& params) { calls.push_back("documenting " + Str(params.Control->ID)); }
    MControl* dialog = nullptr;
    std::vector<std::string> calls;
};

// The switch is static and would reach into the tests that follow, so the destructor clears it
// even when a test leaves early. It writes 0 and not the earlier value, so two of these must not
// be nested.
struct DocumentationSwitch
{
    DocumentationSwitch() { MWindows::EnableDocumentation = 1; }
    ~DocumentationSwitch() { MWindows::EnableDocumentation = 0; }
};
} // namespace MDocumentationTest

TEST_F(Documentation, WithTheSwitchOnButtonsAndHooksDocumentFurtherWindowsInThePage)
{
    DT::DocumentationSwitch const on;
    MControl host(gui.root, MStringT<60>("host"));
    host.ControlType = MControlType::Window;
    host.Help = MStringT<60>("Host.");
    host.CaptionType = MCaptionType::Normal;
    host.SetConstantSize({200, 100});
    // GenerateDoc is called without a preparation by the test; finding the host expanded
    // afterwards shows that it prepares the window itself when the switch is on.
    host.SetCollapsed(MTypeStorage<char, char>(char(1)));
    MControl dialog(gui.root, MStringT<60>("dialog"));
    dialog.ControlType = MControlType::Window;
    dialog.Help = MStringT<60>("Dialog.");
    dialog.SetConstantSize({50, 40});
    gui.GiveSystemWindow(dialog);
    dialog.Set(DT::CF::Visible, false);

    DT::Opener opener;
    opener.dialog = &dialog;
    Button(host, "open", "<name>Open</name> shows the dialog.")->OnGenerateDoc.Add(&opener, &DT::Opener::Open);
    MWindows::Instance->OnDocumentation.Add(&opener, &DT::Opener::Notified);
    DT::Listener listener;
    listener.expected = &context;
    auto* quiet = new DT::Callback<MControl>(host, MStringT<60>("quiet"));
    quiet->Size = {10, 10};
    // Without this flag the control gets no entry in the page, yet its forward event still fires,
    // so a control can pass the documentation on without appearing itself.
    quiet->Set(DT::CF::SubControlHelpItem, false);
    quiet->OnForwardGenerateDoc.Add(&listener, &DT::Listener::Forwarded);
    quiet->OnPrepareGenerateDoc.Add(&listener, &DT::Listener::Prepared);

    host.GenerateDoc(context, MStringT<60>("host"), 0);

    EXPECT_FALSE(host.IsCollapsed()) << "prepared";
    EXPECT_EQ(opener.calls, (std::vector<std::string>{"documenting host", "open from host", "documenting dialog"}));
    // The one GenerateDoc call prepares the control twice before it forwards, so a handler of
    // OnPrepareGenerateDoc has to bear being run again.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"prepare quiet", "prepare quiet", "forward quiet context"}));
    std::string const out = Output();
    // Three positions prove the nesting: the button's heading, then the dialog's block with an h2
    // one level below the host's h1, then the block's end followed directly by the end of the
    // host's container.
    std::size_t const button = out.find("\n\n<h6><img src=\"images/host_open.png\" />\nOpen</h6>");
    std::size_t const block = out.find("<div class=\"subwindow\">\r\n\n<h2>dialog</h2>\n");
    std::size_t const end = out.find("\n<p>\nDialog.\n</p></div>\r\n</div>");
    EXPECT_NE(button, std::string::npos) << out;
    EXPECT_NE(block, std::string::npos) << out;
    EXPECT_NE(end, std::string::npos) << out;
    EXPECT_LT(button, block);
    EXPECT_LT(block, end);
    EXPECT_FALSE(dialog.Has(DT::CF::Visible)) << "closed again";
    std::vector<std::string> ids;
    for (int i = 0; i < context.windowIDs.GetCount(); ++i)
        ids.push_back(DT::Str(context.windowIDs[i]));
    EXPECT_EQ(ids, (std::vector<std::string>{"dialog", "host"}));
}

TEST_F(Documentation, NumberingStopsAtNineHundredNinetyNineWhichIsWrittenOver)
{
    MControl window(gui.root, MStringT<60>("n"));
    window.ControlType = MControlType::Window;
    window.Size = {20, 20};
    window.Help = MStringT<60>("N.");
    // With this one and the loop below, n.png and n0.png to n999.png are taken, 1001 names in all.
    // Their content of one byte is no picture, so reading a width of 20 from n999.png shows that
    // it was replaced, and the size of n998.png that its neighbour was left alone.
    std::ofstream(images + "/n.png") << "x";
    for (int i = 0; i < 1000; ++i)
        std::ofstream(images + "/n" + std::to_string(i) + ".png") << "x";
    window.GenerateDoc(context, MStringT<60>("#"), 0);
    EXPECT_NE(Output().find("src=\"images/n999.png\" width=\"15\" "), std::string::npos) << Output();
    EXPECT_EQ(PictureSize("n999.png").x, 20) << "written over";
    EXPECT_EQ(DT::fs::file_size(images + "/n998.png"), 1u);
}
