// Captions of the textured style: descriptor geometry at the style's size,
// the caption queries, the caption row (user buttons by order, spacers,
// the standard buttons per control kind), the caption text's rectangle
// and clip, double clicks on the caption through the recording window
// system, the pictures of caption_reference.py, and the teardown of
// captioned controls.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#include "support/gui/MTestText.h"
#endif
#include "styles/MTexturedStyleCaptions.h"

#include "core/MCaptionButton.h"
#include "core/MCaptionButtonEnable.h"
#include "values/MTypeStorage.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "drawer/MDrawerToMBitmap.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "layouts/MLayout.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestTexturedStyle.h"
#include "files/MPathFormat.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace MTexturedStyleCaptionsTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using Instance = MTexturedStyle::ControlCaptionInstance;
using V = MVector2DT<int>;
using R = MRectT<int>;

// The test style with the textured style's own caption heights.
class CaptionStyle : public MTestTexturedStyle
{
public:
    int GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char withoutTopBorder) override
    {
        // The qualified call goes straight to MTexturedStyle and passes over the version of the
        // test style in between, so the tests below measure real heights.
        return MTexturedStyle::GetCaptionHeight(type, caption, withoutTopBorder);
    }
};

void LoadPainter(MTexturedStyle& style, MTexturedStyle::ControlWithCaptionPainter& painter, std::string const& xml)
{
    // The parsed element is destroyed when this function returns, so Load has to take out of it
    // whatever the painter needs later.
    std::unique_ptr<MXmlItem> element = MTestTexturedStyle::ParseXml(xml);
    painter.Load(*element, style);
}

MBitmap Solid(int width, int height, MColor colour)
{
    MBitmap bitmap(MVector2DT<int>(width, height));
    bitmap.Fill(colour);
    return bitmap;
}

using MTestText::Str;

// Gives null both when the control carries nothing under the tag and when the tagged object is of
// another class. Tests that need the instance assert it before going on.
Instance* InstanceOf(MControl& control)
{
    return dynamic_cast<Instance*>(control.GetTagSet().Get(Instance::CaptionTag));
}

// The names of the caption row's shown buttons and spacers, left to right
// (the row's order; the reversed row places the text area at the left).
std::vector<std::string> Row(MControl& control)
{
    Instance* const instance = InstanceOf(control);
    // An empty result can mean no instance, no panel or no layout as well as a row with nothing
    // shown. A test that expects an empty row therefore has to check the instance on its own.
    if (instance == nullptr || instance->panel == nullptr || instance->panel->Layouts.GetCount() == 0)
        return {};
    // The buttons are looked for in the last layout of the caption panel; a layout added behind it
    // would make this function read the wrong row.
    MLayoutBase& row = *instance->panel->Layouts[instance->panel->Layouts.GetCount() - 1];
    std::vector<std::string> names;
    // Starts below zero so that a first button placed at position 0 passes the order check.
    int previous = -1;
    for (int i = 0; i < row.controls.GetCount(); ++i)
    {
        MControl* const c = row.controls[i];
        // The text area is part of the same row but not a button, and hidden controls are left out
        // before the position check, so their positions do not matter.
        if (c == instance->panel->content || !c->Has(CF::Visible))
            continue;
        // Equal positions pass. EXPECT is needed here because the ASSERT macros return without a
        // value and so do not compile in a function that returns one.
        EXPECT_LE(previous, c->Position.x) << "placed left to right";
        previous = c->Position.x;
        // Spacers have no name worth comparing and appear as a bar, so {"b0", "|", "b1"} reads as
        // a gap between two buttons.
        names.push_back(dynamic_cast<Instance::MSpacer*>(c) != nullptr ? std::string("|") : Str(c->ID));
    }
    return names;
}

// A style whose windows and panels carry a caption band: small 12 pixels,
// normal 20 (top border 3), large 30; the panel descriptor insets its
// caption panel by 2, 1, 3 and 1 pixels.
char const* const WindowXml = "<window><normalcaption captionheight='20' topborder='3'/>"
                              "<smallcaption captionheight='12'/><largecaption captionheight='30'/></window>";
// On a control 120 pixels wide the caption panel starts at (2, 1) and measures 120 - 2 - 3 = 115
// by 20 - 1 - 1 = 18.
char const* const PanelXml = "<panel><normalcaption captionheight='20' contentleftborder='2' contenttopborder='1'"
                             " contentrightborder='3' contentbottomborder='1'/></panel>";

// The aliases are repeated as members because the TEST_F bodies stand outside the namespace: as
// classes derived from this one they find the short names here.
class Fixture : public ::testing::Test
{
protected:
    using CF = MTexturedStyleCaptionsTest::CF;
    using WF = MTexturedStyleCaptionsTest::WF;
    using Instance = MTexturedStyleCaptionsTest::Instance;
    using V = MTexturedStyleCaptionsTest::V;
    using R = MTexturedStyleCaptionsTest::R;
    // Static forwarders for the same reason as the aliases, so a test body can call InstanceOf and
    // Row unqualified.
    static Instance* InstanceOf(MControl& control) { return MTexturedStyleCaptionsTest::InstanceOf(control); }
    static std::vector<std::string> Row(MControl& control) { return MTexturedStyleCaptionsTest::Row(control); }

    // Loads both painters before any window exists. A test may load a painter again with other
    // attributes, as the caption text test does for each of its cases.
    Fixture()
    {
        LoadPainter(style, style.CaptionPainters->Window, WindowXml);
        LoadPainter(style, style.CaptionPainters->Panel, PanelXml);
    }

    // A top-level window in the caption style, of a fixed size.
    std::unique_ptr<MControl> Window(char const* id, MCaptionType::Enum caption = MCaptionType::Normal)
    {
        // The window refers to the fixture's style, so it must be gone before the fixture is.
        // Tests keep it in a local variable, which sees to that.
        auto window = std::make_unique<MControl>(gui.root, MStringT<60>(id));
        // With automatic sizing left on, the layout could change the 200 by 100 pixels that the
        // expected positions and widths are worked out from.
        window->Set(CF::AutoSize, false);
        window->Set(CF::AutoDetectMinimalWidth, false);
        window->Set(CF::AutoDetectMinimalHeight, false);
        window->Size = {200, 100};
        // Keeps the ResizableX and ResizableY values a test sets from being replaced by detected
        // ones.
        window->Set(WF::AutoDetectResizability, false);
        window->ControlType = MControlType::Window;
        window->CaptionType = caption;
        window->SetStyle(&style);
        return window;
    }

    // The button is made with new and no test deletes it; the returned pointer is for looking at
    // it while its control lives. The default flags are those of a freshly made MCaptionButton.
    // Tests clear bit 0 for a hidden button and add 0x400 to ask for a spacer.
    MCaptionButton* AddButton(MControl& control, char const* name, int order, std::uint32_t flags = 0x1d3)
    {
        auto* button = new MCaptionButton(MStringT<60>(name));
        // The order is kept in eight bits: 255 is the highest key, and 256 would wrap round to 0.
        button->Order = static_cast<std::uint8_t>(order);
        button->Flags = flags;
        control.AddUserCaptionButton(button);
        return button;
    }

    // The GUI goes last: fonts loaded into the style need its font engine.
    MTestGui gui;
    // Refers into gui and therefore has to stay declared after it.
    MRecordingWindowSystem& system = gui.system;
    CaptionStyle style;
};
} // namespace MTexturedStyleCaptionsTest

using TexturedStyleCaptions = MTexturedStyleCaptionsTest::Fixture;

// --- Descriptors ----------------------------------------------------------------

namespace MTexturedStyleCaptionsTest
{
// One row of the table below: the inputs up to the caption attributes, then the descriptor values
// expected from them. The rows are filled by position, so the order of the fields matters.
struct GeometryCase
{
    char const* name;
    double resize;
    int oversampling;
    // Attributes that describe the painter's rectangle. They end up in the same normalcaption
    // element as the caption attributes and are kept apart just for reading.
    char const* body;
    char const* caption;
    // Expected values in pixels after conversion. The two heights come first, then the top border,
    // the side borders, and the content's top and bottom borders.
    int height, imageHeight, top, left, right, contentTop, contentBottom;
};
} // namespace MTexturedStyleCaptionsTest

// Each case loads one painter from text and reads the descriptor of its normal caption. No control
// is made and nothing is painted, so what is checked is the conversion done while loading.
TEST(TexturedStyleCaptionDescriptor, SizesFollowTheStyleSizeAndTheOversampling)
{
    using MTexturedStyleCaptionsTest::GeometryCase;
    // An oversampled height of 40 gives 40 * 1 / 2 = 20 at 100 % and 40 * 2 / 2 = 40 at 200 %.
    // Unscaled, the content borders 2 and 2 keep their size, the 24 - 4 = 20 between them become
    // 40, and the 30 - 24 = 6 below the image become 12: 56 in all, 44 of them image. For the side
    // borders, 2 + 1 = 3 pixels on the left belong to the painter and stay, the other 7 - 3 = 4
    // double, giving 11; on the right 2 - 1 = 1 stays and 6 double, giving 13.
    GeometryCase const cases[] = {
        // An oversampled body: every size is converted and divided.
        {"oversampled at 100 %", 1.0, 2, "", "captionheight='40'", 20, 20, 0, 0, 0, 0, 0},
        {"oversampled at 200 %", 2.0, 2, "", "captionheight='40' topborder='3' contentleftborder='5'", 40, 40, 3, 5, 0,
         0, 0},
        // Unscaled images: the band around its content borders, the part
        // below the band on its own.
        {"unscaled at 200 %", 2.0, 1, "",
         "captionheight='30' captionimageheight='24' contenttopborder='2' contentbottomborder='2'", 4 + 40 + 12, 4 + 40,
         0, 0, 0, 2, 2},
        {"side borders beside the painter's rectangle", 2.0, 1, "rectangleborderx='2' rectangleofsx='1'",
         "contentleftborder='7' contentrightborder='7'", 0, 0, 0, 3 + 8, 1 + 12, 0, 0},
        {"side borders kept", 2.0, 1, "",
         "contentleftborder='7' contentrightborder='7' resizeleftborder='0'"
         " resizerightborder='0'",
         0, 0, 0, 7, 7, 0, 0},
        {"top and bottom borders when asked", 2.0, 1, "rectanglebordery='1'",
         "contenttopborder='5' contentbottomborder='3' resizetopborder='1' resizebottomborder='1' topborder='4'", 0, 0,
         8, 0, 0, 1 + 8, 6},
        {"nothing given", 1.0, 1, "", "", 0, 0, 0, 0, 0, 0, 0},
    };
    for (GeometryCase const& row : cases)
    {
        SCOPED_TRACE(row.name);
        MTestTexturedStyle style;
        // Has to be set before the painter is loaded, because the sizes are converted during
        // loading; a later change would not reach the descriptor.
        style.ResizeFactor = row.resize;
        // The image is registered before the load, since the XML refers to it by this name.
        style.AddImage(MStringT<60>("body"), MTexturedStyleCaptionsTest::Solid(4, 4, MColor(9, 9, 9, 255)));
        // An unscaled case names no image at all, which leaves the image element empty; the
        // oversampling then counts as 1.
        std::string const image = row.oversampling > 1 ? "<normal><image id='body' Oversampling='" +
                                                             std::to_string(row.oversampling) + "'/></normal>"
                                                       : std::string();
        MTexturedStyle::ControlWithCaptionPainter painter;
        MTexturedStyleCaptionsTest::LoadPainter(style, painter,
                                                "<panel><image>" + image + "</image><normalcaption " + row.body + " " +
                                                    row.caption + "/></panel>");
        // A reference into the painter, which must stay alive while the values are compared.
        MTexturedStyle::CaptionDescriptor const& d = painter.normal;
        EXPECT_EQ(row.height, d.captionHeight);
        EXPECT_EQ(row.imageHeight, d.captionImageHeight);
        EXPECT_EQ(row.top, d.topBorder);
        EXPECT_EQ(row.left, d.contentLeftBorder);
        EXPECT_EQ(row.right, d.contentRightBorder);
        EXPECT_EQ(row.contentTop, d.contentTopBorder);
        EXPECT_EQ(row.contentBottom, d.contentBottomBorder);
    }
}

TEST(TexturedStyleCaptionDescriptor, FlagsAndFontTakeTheirDefaultsAndKeywords)
{
    // One element covers three situations: a small caption with every attribute given, a large one
    // with a font keyword that does not exist, and no normal caption at all.
    MTestTexturedStyle style;
    MTexturedStyle::ControlWithCaptionPainter painter;
    MTexturedStyleCaptionsTest::LoadPainter(
        style, painter,
        "<panel><smallcaption captionfont='bold' painthighcaption='0' centertext='0' captiontextcolorbw='0'"
        " backgroundundercaption='1' captiontextoffset='-2'/><largecaption captionfont='nosuchfont'/></panel>");
    EXPECT_EQ(MStdFont::Bold, painter.small.captionFont);
    EXPECT_EQ(0, painter.small.paintHighCaption);
    EXPECT_EQ(0, painter.small.centerText);
    EXPECT_EQ(0, painter.small.captionTextColorBW);
    EXPECT_EQ(1, painter.small.backgroundUnderCaption);
    EXPECT_EQ(-2, painter.small.captionTextOffset);
    EXPECT_EQ(MStdFont::Normal, painter.large.captionFont) << "an unknown keyword gives font 0";
    // The normal caption is absent: every default.
    EXPECT_EQ(MStdFont::Normal, painter.normal.captionFont);
    // These defaults are the opposite of what the small caption was given above. An attribute that
    // is not read, or a default that leaks from one caption to another, therefore shows up in one
    // of the two groups.
    EXPECT_EQ(1, painter.normal.paintHighCaption);
    EXPECT_EQ(1, painter.normal.centerText);
    EXPECT_EQ(1, painter.normal.captionTextColorBW);
    EXPECT_EQ(0, painter.normal.backgroundUnderCaption);
}

TEST_F(TexturedStyleCaptions, CaptionHeightAndDescriptorByTypeAndCaption)
{
    using T = MControlType;
    using C = MCaptionType;
    struct Case
    {
        T::Enum type;
        // An int rather than the enum so that the table can hold 4 and -1, values that name no
        // caption.
        int caption;
        // Height with the top border and without it. The normal window caption has 20 + 3 = 23 and
        // 20; the others have no top border, so both numbers agree.
        int full, withoutTop;
    };
    Case const cases[] = {
        {T::Window, C::Small, 12, 12}, {T::Window, C::Normal, 23, 20}, {T::Window, C::Large, 30, 30},
        {T::Window, C::None, 0, 0},    {T::Window, 4, 0, 0},           {T::Window, -1, 0, 0},
        {T::Panel, C::Normal, 20, 20}, {T::Static, C::Normal, 0, 0},   {T::Button, C::Large, 0, 0},
        {T::Control, C::Normal, 0, 0}, {T::Display, C::Normal, 0, 0},
    };
    for (Case const& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.caption));
        auto const caption = static_cast<C::Enum>(row.caption);
        EXPECT_EQ(row.full, style.GetCaptionHeight(row.type, caption, 0));
        EXPECT_EQ(row.withoutTop, style.GetCaptionHeight(row.type, caption, 1));
        // A height of zero normally goes with a missing descriptor. Control and Display are the
        // exceptions: they have a painter to point to, but nothing has been loaded into it, so the
        // descriptor exists and its height is still 0.
        EXPECT_EQ(row.full == 0 && row.type != T::Control && row.type != T::Display,
                  style.GetCaptionDescriptor(row.type, caption) == nullptr);
    }
    // Addresses are compared, not contents: the style has to hand out the painter's own
    // descriptor, so that loading a painter again is seen through it.
    EXPECT_EQ(&style.CaptionPainters->Window.large, style.GetCaptionDescriptor(T::Window, C::Large));
    // Display and editor use the control painter until their own is named.
    EXPECT_EQ(&style.CaptionPainters->Control.normal, style.GetCaptionDescriptor(T::Display, C::Normal));
    EXPECT_EQ(&style.CaptionPainters->Control.small, style.GetCaptionDescriptor(T::Editor, C::Small));
    // Has to come after the check above, which relies on Display still falling back to the control
    // painter.
    style.CaptionPainters->DisplayPainter = &style.CaptionPainters->Display;
    EXPECT_EQ(&style.CaptionPainters->Display.normal, style.GetCaptionDescriptor(T::Display, C::Normal));
    // Only the top border: no heights given.
    MTexturedStyleCaptionsTest::LoadPainter(style, style.CaptionPainters->Menu,
                                            "<menu><normalcaption topborder='5'/></menu>");
    // With no height given, the border's 5 pixels are the whole caption, and leaving the border
    // out leaves nothing.
    EXPECT_EQ(5, style.GetCaptionHeight(T::Menu, C::Normal, 0));
    EXPECT_EQ(0, style.GetCaptionHeight(T::Menu, C::Normal, 1));
}

// --- The caption row ----------------------------------------------------------------

TEST_F(TexturedStyleCaptions, ThePanelFillsTheBandInsideItsContentBorders)
{
    // One window and one panel inside it show the two placements side by side: the window has no
    // content borders, the panel has a different one on nearly every side.
    auto window = Window("Main");
    // Made with the window as its parent and not deleted by the test.
    auto* panel = new MControl(*window, MStringT<60>("Box"));
    panel->ControlType = MControlType::Panel;
    panel->CaptionType = MCaptionType::Normal;
    panel->Set(CF::AutoSize, false);
    panel->Size = {120, 60};
    window->FirstInitialize();

    Instance* const own = InstanceOf(*window);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(V(0, 0), own->panel->Position);
    // The full width by the bare caption height: the top border of 3 is not added for this window.
    EXPECT_EQ(V(200, 20), own->panel->Size);
    EXPECT_TRUE(own->panel->Has(CF::OverlayControl));
    EXPECT_TRUE(own->panel->Has(CF::IgnoreParentEnable));
    EXPECT_FALSE(own->panel->Has(WF::EnableSaveState));
    // The text area takes no share of the spare width in the layout.
    EXPECT_EQ(0, own->panel->content->LayoutRatio.x);

    Instance* const inner = InstanceOf(*panel);
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(V(2, 1), inner->panel->Position);
    // The left and right borders come off the width, 120 - 2 - 3 = 115, the top and bottom ones
    // off the height, 20 - 1 - 1 = 18.
    EXPECT_EQ(V(120 - 2 - 3, 20 - 1 - 1), inner->panel->Size);
    EXPECT_EQ(20, window->ClientRect.y1) << "a top-level window leaves the top border out";

    // A second set-up keeps the one instance; a caption of none hides the panel.
    window->FirstInitialize();
    // Compares the pointer: building a second instance would leave other holders of the first one
    // with a stale address.
    EXPECT_EQ(own, InstanceOf(*window));
    // Taking the caption away hides the panel and keeps the instance, so the two pointers read
    // earlier stay usable for the checks that follow.
    panel->SetCaptionType(MCaptionType::None);
    EXPECT_EQ(inner, InstanceOf(*panel));
    EXPECT_FALSE(inner->panel->Has(CF::Visible));
}

TEST_F(TexturedStyleCaptions, UserButtonsGoByOrderWithSpacersBeforeTheStandardButtons)
{
    struct Case
    {
        char const* name;
        // In the order in which they are added, which decides between equal keys.
        std::vector<std::pair<int, std::uint32_t>> buttons; // order, flags
        std::vector<std::string> row;
    };
    std::uint32_t const plain = 0x1d3, spaced = 0x1d3 | 0x400;
    // Keys compare as unsigned bytes: 157, 10 and 255 give b1, b0, b2, while a signed comparison
    // would put 157 and 255 before 10. The spacer flag puts the bar after the flagged button, and
    // has no effect on the button that comes first in the row.
    Case const cases[] = {
        {"by order", {{2, plain}, {157, plain}, {0, plain}}, {"b2", "b0", "b1"}},
        {"keys above 127 after the small ones", {{157, plain}, {10, plain}, {255, plain}}, {"b1", "b0", "b2"}},
        {"equal keys above 127 keep the order of adding",
         {{165, plain}, {165, plain}, {156, plain}},
         {"b2", "b0", "b1"}},
        {"equal orders keep the order of adding", {{1, plain}, {1, plain}, {0, plain}}, {"b2", "b0", "b1"}},
        {"first gets no spacer", {{0, spaced}, {0, plain}}, {"b0", "b1"}},
        {"second gets one after it", {{0, plain}, {0, spaced}, {0, plain}}, {"b0", "b1", "|", "b2"}},
        {"a hidden button keeps its place empty", {{0, plain}, {0, plain & ~1u}}, {"b0"}},
    };
    for (Case const& row : cases)
    {
        SCOPED_TRACE(row.name);
        auto window = Window("Main");
        // Without standard buttons the row holds just what the case added.
        window->CaptionButtons = 0;
        // Three names, so a case may list three buttons at most; a fourth would read past the
        // array.
        char const* const names[] = {"b0", "b1", "b2"};
        for (std::size_t i = 0; i < row.buttons.size(); ++i)
            AddButton(*window, names[i], row.buttons[i].first, row.buttons[i].second);
        window->FirstInitialize();
        EXPECT_EQ(row.row, MTexturedStyleCaptionsTest::Row(*window));
        // Checks the link in both directions for hidden buttons too: the caption button knows its
        // control, the style finds the same control, and the control's tag leads back to the
        // button.
        for (int i = 0; i < window->UserCaptionButtons.GetCount(); ++i)
        {
            MCaptionButton& b = *window->UserCaptionButtons[i];
            ASSERT_NE(nullptr, b.Control);
            EXPECT_EQ(b.Control, style.GetCaptionButtonControl(*window, b));
            EXPECT_EQ(&b, b.Control->GetTagSet().Get(MCaptionButton::ControlTag));
        }
    }
}

TEST_F(TexturedStyleCaptions, StandardButtonsShowByControlKindAndButtonSet)
{
    struct Case
    {
        char const* name;
        // When topLevel is false the expected row is that of a panel inside the window, not of the
        // window itself.
        bool topLevel, collapsable, resizable;
        // The set of standard buttons the control asks for. It is an upper limit: 0x1f on a panel
        // still shows no more than Collapse, and 0x01 leaves just Close.
        std::uint8_t set;
        std::vector<std::string> row;
    };
    Case const cases[] = {
        {"top-level window", true, false, true, 0x1f, {"Minimize", "Maximize", "Close"}},
        {"collapsable window", true, true, true, 0x1f, {"Collapse", "Minimize", "Maximize", "Close"}},
        {"not resizable", true, false, false, 0x1f, {"Minimize", "Close"}},
        {"close only", true, true, true, 0x01, {"Close"}},
        {"a panel never closes, minimises or maximises", false, true, true, 0x1f, {"Collapse"}},
        {"a panel without collapse", false, false, true, 0x1f, {}},
    };
    for (Case const& row : cases)
    {
        SCOPED_TRACE(row.name);
        auto window = Window("Main");
        MControl* target = window.get();
        if (!row.topLevel)
        {
            target = new MControl(*window, MStringT<60>("Box"));
            target->ControlType = MControlType::Panel;
            target->CaptionType = MCaptionType::Normal;
            target->Set(CF::AutoSize, false);
            target->Size = {120, 60};
            // The panel is then the one control with a caption, so a button in its row cannot have
            // come from the window's.
            window->CaptionType = MCaptionType::None;
        }
        target->Set(CF::Collapsable, row.collapsable);
        target->CaptionButtons = row.set;
        // Set on the window even when the target is the panel. For a top-level target it decides
        // whether Maximize is shown.
        window->Set(WF::ResizableX, row.resizable);
        window->Set(WF::ResizableY, row.resizable);
        window->Set(WF::AutoDetectResizability, false);
        gui.GiveSystemWindow(*window);
        // Bit 0 is cleared, so this user button is hidden. It must neither appear in the row nor
        // disturb the standard buttons.
        AddButton(*target, "user", 0, 0x1d3 & ~1u);
        window->FirstInitialize();
        EXPECT_EQ(row.row, MTexturedStyleCaptionsTest::Row(*target));
        Instance* const instance = InstanceOf(*target);
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(nullptr, instance->helpButton.Get());
        // Each standard button shows its standard icon.
        std::pair<Instance::MCaptionButtonControl*, int> const icons[] = {{instance->collapseButton, 31},
                                                                          {instance->minimizeButton, 29},
                                                                          {instance->maximizeButton, 33},
                                                                          {instance->closeButton, 26}};
        // A case builds just the buttons it shows, so a null pointer is skipped here; the row
        // compared above already covers which ones exist.
        for (auto const& [button, icon] : icons)
            if (button != nullptr)
            {
                MContentData const* const data = button->Content.GetData();
                ASSERT_NE(nullptr, data);
                EXPECT_EQ(MContentData::StdIcon, data->ImageKind);
                EXPECT_EQ(icon, data->Image.Number);
            }
    }
}

// Next to the top-level row of the test above, Minimize is the one that goes missing. The embedded
// flag has to be set before the caption is built.
TEST_F(TexturedStyleCaptions, AnEmbeddedWindowShowsNoMinimizeButton)
{
    auto window = Window("Editor");
    gui.GiveSystemWindow(*window);
    window->Set(WF::HostEmbedded, true);
    window->FirstInitialize();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"Maximize", "Close"}), Row(*window));
}

TEST_F(TexturedStyleCaptions, UserButtonControlsTakeTheButtonsTextsAndFlags)
{
    auto window = Window("Main");
    // 0x20 makes the button a switch. Without 0x4000 its content is drawn at the reduced opacity
    // of 180 checked below.
    MCaptionButton* switchButton = AddButton(*window, "switch", 0, 0x1d3 | 0x20 | 0x1000);
    switchButton->Help = MStringT<60>("Toggle");
    switchButton->SubControlHelpItem = false;
    switchButton->SwitchedContent = MContent("on", MSet<char>());
    // Clearing 0x2 and adding 0x8 and 0x4000 gives a disabled control without background, its
    // content at the full 255.
    MCaptionButton* flat = AddButton(*window, "flat", 1, (0x1d3 & ~0x2u) | 0x8 | 0x4000);
    window->FirstInitialize();

    // The controls are read after FirstInitialize, which builds them from the texts and flags set
    // above.
    auto* const s = dynamic_cast<Instance::MCaptionButtonControl*>(switchButton->Control);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ("Toggle", MTexturedStyleCaptionsTest::Str(s->Help));
    EXPECT_FALSE(s->Has(CF::SubControlHelpItem));
    EXPECT_TRUE((s->Options & MButton::Switchable) != 0);
    EXPECT_TRUE(s->HasSwitchedContent);
    EXPECT_EQ(180, s->ContentOpacity);
    EXPECT_EQ(MControlType::CaptionButton, s->ControlType);
    EXPECT_FALSE(s->Has(CF::TabStop));
    // The button control's switched state is the caption button's.
    switchButton->SetSwitched(true);
    // The control is asked without another initialisation in between, so the state is shared and
    // not copied while building.
    EXPECT_TRUE(s->IsSwitched());

    auto* const f = dynamic_cast<Instance::MCaptionButtonControl*>(flat->Control);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(MControlType::NoBackground, f->ControlType);
    EXPECT_EQ(255, f->ContentOpacity);
    EXPECT_FALSE(f->Has(CF::Enabled));
}

// The button's switched state is taken over while initialising: the system's state is changed
// behind the window's back, and the second FirstInitialize has to pick it up.
TEST_F(TexturedStyleCaptions, MaximizeButtonFollowsTheMaximizedState)
{
    auto window = Window("Main");
    gui.GiveSystemWindow(*window);
    window->FirstInitialize();
    Instance* const instance = InstanceOf(*window);
    ASSERT_NE(nullptr, instance->maximizeButton.Get());
    EXPECT_FALSE(instance->maximizeButton->IsSwitched());
    system.maximized = true;
    window->FirstInitialize();
    EXPECT_TRUE(instance->maximizeButton->IsSwitched());
    EXPECT_TRUE((instance->maximizeButton->Options & MButton::Switchable) != 0);
}

// --- Double clicks on the caption -----------------------------------------------------

namespace MTexturedStyleCaptionsTest
{
// The position is in window coordinates. Whether Command is held is not part of this event; tests
// set that in the recording system.
MSystemEventParams DoubleClick(V pos)
{
    MSystemEventParams event;
    event.type = MSystemEventParams::LeftDoubleClick;
    event.pos = pos;
    return event;
}
} // namespace MTexturedStyleCaptionsTest

TEST_F(TexturedStyleCaptions, DoubleClickOnACollapsablePanelTogglesIt)
{
    auto window = Window("Main");
    // Leaves the panel's caption as the one that can answer the click.
    window->CaptionType = MCaptionType::None;
    gui.GiveSystemWindow(*window);
    auto* panel = new MControl(*window, MStringT<60>("Box"));
    panel->ControlType = MControlType::Panel;
    panel->CaptionType = MCaptionType::Normal;
    panel->Set(CF::Collapsable, true);
    panel->Set(CF::AutoSize, false);
    panel->Size = {120, 60};
    window->FirstInitialize();
    // Five pixels down lies inside the panel's band of 20. The position is read after
    // FirstInitialize because the layout places the panel there.
    V const inCaption(panel->WindowPosition.x + 40, panel->WindowPosition.y + 5);
    window->EventDispatcher(MTexturedStyleCaptionsTest::DoubleClick(inCaption));
    EXPECT_TRUE(panel->IsCollapsed());
    // The same point is used again, so the caption has to stay where it was while the panel is
    // collapsed.
    window->EventDispatcher(MTexturedStyleCaptionsTest::DoubleClick(inCaption));
    EXPECT_FALSE(panel->IsCollapsed());
    EXPECT_TRUE(system.Calls("Maximize").empty());
}

TEST_F(TexturedStyleCaptions, DoubleClickOnAWindowCaptionMaximizesOrShrinks)
{
    // The table separates the two effects: the calls that reach the system window, and whether the
    // window falls back to its minimal size. Command while maximised is the case with both.
    struct Case
    {
        char const* name;
        bool resizable;
        int buttons;
        bool maximized;
        std::vector<std::string> calls;
        bool shrinks;
    };
    Case const cases[] = {
        {"resizable: maximise", true, 0, false, {"Maximize Main"}, false},
        {"resizable and maximised: restore", true, 0, true, {"UnMaximize Main"}, false},
        {"Command held: shrink", true, MSystemEventParams::FlagCommand, false, {}, true},
        {"Command held while maximised: restore and shrink",
         true,
         MSystemEventParams::FlagCommand,
         true,
         {"UnMaximize Main"},
         true},
        {"not resizable: shrink", false, 0, false, {}, true},
    };
    for (Case const& row : cases)
    {
        SCOPED_TRACE(row.name);
        auto window = Window("Main");
        // Turns on again what Window() switched off, because shrinking goes to the minimal size
        // and that has to be detected.
        window->Set(CF::AutoSize, true);
        window->Set(CF::AutoDetectMinimalWidth, true);
        window->Set(CF::AutoDetectMinimalHeight, true);
        window->Set(WF::ResizableX, row.resizable);
        window->Set(WF::ResizableY, row.resizable);
        window->CaptionButtons = 2;
        gui.GiveSystemWindow(*window);
        window->FirstInitialize();
        // Makes the window larger than its minimum after the layout, so that shrinking and staying
        // as it is give different sizes.
        window->SetSize({300, 150});
        // Drops what was recorded during set-up; the list then holds the effects of the click
        // alone.
        system.calls.clear();
        system.buttons = row.buttons;
        system.maximized = row.maximized;
        // Five pixels down is inside the 20 pixels of the caption.
        window->EventDispatcher(MTexturedStyleCaptionsTest::DoubleClick(V(60, 5)));
        std::vector<std::string> maximizing;
        // Other system calls may be recorded as well, so just the ones that begin with either word
        // are compared. Searching backwards from position 0 tests for a prefix: "UnMaximize Main"
        // does not match "Maximize".
        for (std::string const& call : system.calls)
            if (call.rfind("Maximize", 0) == 0 || call.rfind("UnMaximize", 0) == 0)
                maximizing.push_back(call);
        EXPECT_EQ(row.calls, maximizing);
        if (row.shrinks)
            EXPECT_EQ(window->MinimalSize, window->Size);
        else
            EXPECT_EQ(V(300, 150), window->Size);
    }
}

// --- The caption text -------------------------------------------------------------------

namespace MTexturedStyleCaptionsTest
{
std::string const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Records the caption text's rectangle, clip and colour.
class TextDrawer : public MDrawer
{
public:
    // The clip is merely stored and handed back, which is enough to see what the painting code
    // sets and whether it restores it.
    MRectT<int> GetClipRect() const override { return clip; }
    void SetClipRect(MRectT<int> const& rect) override { clip = rect; }
    void AlignedTextOutCore(MFont&, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags, MColor color,
                            MColorOp::Enum) override
    {
        // Takes the clip as it is at the moment of the call, since the painting code gives the old
        // one back afterwards.
        texts.push_back({rect, clip, Str(text), static_cast<int>(flags.GetBits()), color});
    }

    struct Text
    {
        MRectT<int> rect, clip;
        std::string text;
        int flags;
        MColor colour;
    };
    std::vector<Text> texts;
    // Much larger than the caption, so a clip that was not restored is easy to tell from this one.
    MRectT<int> clip{0, 0, 999, 999};
};

// A window whose control state can throw.
class ThrowingWindow : public MControl
{
public:
    using MControl::MControl;
    // A way into the middle of the painting: the caption code asks for the control state, and the
    // exception comes out of that call.
    MControlState::Set GetControlState() override
    {
        if (throwWhat == 1)
            throw MException(MStringT<60>("expected"));
        if (throwWhat == 2)
            throw std::runtime_error("unexpected");
        return MControl::GetControlState();
    }
    // 1 throws the library's own exception, 2 a standard one, anything else behaves as usual. It
    // starts at 0 so that the window can be initialised first.
    int throwWhat = 0;
};
} // namespace MTexturedStyleCaptionsTest

TEST_F(TexturedStyleCaptions, CaptionTextIsCentredWhereItFitsAndCutFromTheLeftWhereNot)
{
    using namespace MTexturedStyleCaptionsTest;
    if (!std::filesystem::exists(DejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    {
        // The open mode is a set of bits, so the enumerator is shifted into its place. The block
        // closes the file once the font is loaded.
        MFileStream file(MPathText::Decode(DejaVuSans), 1u << MStream::OpenRead);
        style.Fonts[MStdFont::Normal].LoadFile(file, 0, 0, -12.0, 0.0);
    }
    struct Case
    {
        char const* name;
        char const* caption;
        char const* attributes;
        // The text is centred when the style asks for it and there is room; fits is about the room
        // alone, so a short text with centertext='0' fits and still stays at the left.
        bool centred, fits;
        int offset;
    };
    Case const cases[] = {
        {"short text centred", "Hi", "", true, true, 0},
        {"wide text from the left edge", "A caption far too wide for the two hundred pixels of its window", "", false,
         false, 0},
        {"not centred", "Hi", "centertext='0'", false, true, 0},
        {"moved down", "Hi", "centertext='0' captiontextoffset='3'", false, true, 3},
    };
    for (Case const& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Loads the window painter again for each case, before the window that uses it is made.
        LoadPainter(style, style.CaptionPainters->Window,
                    std::string("<window><normalcaption captionheight='20' ") + row.attributes + "/></window>");
        auto window = Window("Main");
        window->CaptionButtons = 0;
        // The text area is measured for a short text; a wider one given
        // after the layout does not fit it.
        window->Caption = MStringT<60>("Hi");
        window->FirstInitialize();
        window->Caption = MStringT<60>(row.caption);
        Instance* const instance = InstanceOf(*window);
        ASSERT_NE(nullptr, instance);
        // The expected rectangles are built from this area, whose left edge is asserted to be 0.
        R const area = instance->panel->content->ClientRect;
        ASSERT_EQ(0, area.x1);
        TextDrawer drawer;
        // Given a known value here so that the last check of the loop can tell whether painting
        // left it changed.
        window->Set(CF::AllowUpperCase, false);
        style.PaintCaptionContent(*window, drawer);
        ASSERT_EQ(1u, drawer.texts.size());
        TextDrawer::Text const& text = drawer.texts[0];
        int const width = style.Fonts[MStdFont::Normal].GetTextWidth(window->Caption);
        // The right edge is inclusive, hence the + 1. An area from 0 to 199 with a text 150 wide
        // leaves 50 to spare; d is then 25 and the text's rectangle runs from 25 to 174.
        int const spare = area.x2 - area.x1 + 1 - width;
        int const d = row.centred ? spare / 2 : 0;
        EXPECT_EQ(R(area.x1 + d, area.y1 + row.offset, area.x2 - d, area.y2 + row.offset), text.rect);
        // The clip keeps the full width of the area even for centred text, and moves down with the
        // offset like the text does.
        EXPECT_EQ(R(area.x1, area.y1 + row.offset, area.x2, area.y2 + row.offset), text.clip);
        EXPECT_EQ(row.fits, spare > 0);
        // The same flags are expected for centred and uncentred text, so the centring comes from
        // the rectangle and not from the drawing call.
        EXPECT_EQ(0x18, text.flags);
        EXPECT_EQ(MColor(255, 255, 255, 255), text.colour);
        EXPECT_EQ(R(0, 0, 999, 999), drawer.clip) << "the clip is given back";
        EXPECT_FALSE(window->Has(CF::AllowUpperCase)) << "the upper-case flag is given back";
    }
}

TEST_F(TexturedStyleCaptions, ExceptionsWhilePaintingTheCaptionGiveBackClipAndUpperCase)
{
    using namespace MTexturedStyleCaptionsTest;
    // Built by hand since Window() makes a plain MControl and this test needs the class that
    // throws.
    auto window = std::make_unique<ThrowingWindow>(gui.root, MStringT<60>("Main"));
    window->Set(CF::AutoSize, false);
    window->Size = {200, 100};
    window->ControlType = MControlType::Window;
    window->CaptionType = MCaptionType::Normal;
    window->CaptionButtons = 0;
    window->Caption = MStringT<60>("Title");
    window->SetStyle(&style);
    window->FirstInitialize();
    // The window's flag and the caption's differ on purpose: painting has to switch the flag, so a
    // missing restore after the exception becomes visible.
    window->Set(CF::AllowUpperCase, true);
    window->Set(CF::CaptionAllowUpperCase, false);
    for (int what : {1, 2})
    {
        SCOPED_TRACE(what);
        // A new log for each pass, so the second one does not see messages of the first.
        MFatalExceptionLog log;
        window->throwWhat = what;
        TextDrawer drawer;
        style.PaintCaptionContent(*window, drawer);
        // The exception comes before any text is drawn, and PaintCaptionContent lets neither kind
        // out.
        EXPECT_TRUE(drawer.texts.empty());
        EXPECT_EQ(R(0, 0, 999, 999), drawer.clip);
        EXPECT_TRUE(window->Has(CF::AllowUpperCase));
        EXPECT_EQ(MStdFont::Normal, window->Font);
        // An MException is swallowed quietly; any other exception leaves one line in the fatal
        // log.
        if (what == 1)
            EXPECT_TRUE(log.Texts().empty());
        else
            EXPECT_EQ(std::vector<std::string>{"SYSTEM EXCEPTION! PaintCaption"}, log.Texts());
    }
    // Makes the control state harmless again before the window is torn down, where an exception
    // could end the whole test run.
    window->throwWhat = 0;
}

// --- Pictures ---------------------------------------------------------------------------

namespace MTexturedStyleCaptionsTest
{
// Without the macro the path is empty, no file opens, and the test fails on the number of pictures
// read.
std::string ReferencePath()
{
#ifdef DRIFT_CAPTION_REFERENCE
    return DRIFT_CAPTION_REFERENCE;
#else
    return std::string();
#endif
}

struct Picture
{
    std::string name, xml;
    int collapsed = 0, width = 0, height = 0;
    // Four bytes a pixel, row by row from the top. The comparison uses the first three as red,
    // green and blue.
    std::vector<unsigned char> expected;
};

// The file starts with eight identifying bytes and a count. Each picture then has its name, its
// XML, the collapsed flag, width and height, and the pixels. A wrong start or missing pixels give
// an empty list.
std::vector<Picture> ReadPictures(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    // All or nothing: when fewer than n bytes are left, neither the output nor the position
    // changes.
    auto take = [&bytes, &at](void* out, std::size_t n)
    {
        if (at + n > bytes.size())
            return false;
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return true;
    };
    // The bytes are copied as they stand, so the file has to be in the byte order of the machine.
    // At the end of the data the result is 0.
    auto u32 = [&take]
    {
        std::uint32_t v = 0;
        take(&v, 4);
        return v;
    };
    // A length in four bytes followed by that many characters, without a terminating zero in the
    // file.
    auto text = [&]
    {
        std::uint32_t const n = u32();
        std::string s(n, '\0');
        take(s.data(), n);
        return s;
    };
    std::vector<Picture> out;
    char magic[8] = {};
    if (!take(magic, 8) || std::memcmp(magic, "DCCAPT01", 8) != 0)
        return out;
    std::uint32_t const count = u32();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Picture p;
        p.name = text();
        p.xml = text();
        p.collapsed = static_cast<int>(u32());
        p.width = static_cast<int>(u32());
        p.height = static_cast<int>(u32());
        // The width is widened first so that the whole product is worked out in size_t. A picture
        // of 40 by 20 needs 3200 bytes.
        p.expected.resize(std::size_t(p.width) * p.height * 4);
        // One cut-off picture discards those already read, so the test reports a damaged file
        // instead of comparing a part of it.
        if (!take(p.expected.data(), p.expected.size()))
            return {};
        out.push_back(std::move(p));
    }
    return out;
}
} // namespace MTexturedStyleCaptionsTest

TEST_F(TexturedStyleCaptions, BackgroundAndBandMatchTheReferencePictures)
{
    using namespace MTexturedStyleCaptionsTest;
    std::vector<Picture> const pictures = ReadPictures(ReferencePath());
    // The exact number guards the loop below, which would pass without comparing anything if the
    // list were empty.
    ASSERT_EQ(4u, pictures.size()) << "the reference file " << ReferencePath() << " is missing or damaged";
    for (Picture const& p : pictures)
    {
        SCOPED_TRACE(p.name);
        MTexturedStyle::ControlWithCaptionPainter painter;
        LoadPainter(style, painter, p.xml);
        MControl control(gui.root, MStringT<60>("Box"));
        control.ControlType = MControlType::Panel;
        control.CaptionType = MCaptionType::Normal;
        control.OwnCollapsed = static_cast<char>(p.collapsed);
        control.Style = &style;
        // The painting goes over this dark grey, and pixels the painter leaves alone keep it. The
        // reference pictures have to assume the same ground.
        MBitmap target = Solid(p.width, p.height, MColor(30, 30, 30, 255));
        MDrawerToMBitmap drawer(&target);
        // The rectangle's right and bottom edges are inclusive, hence the - 1 on both.
        painter.Paint(control, drawer, style, R(0, 0, p.width - 1, p.height - 1), MControlState::Enabled);
        int mismatches = 0;
        std::string first;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
            {
                // In a picture 10 wide, the pixel at x 3, y 2 starts at byte (2 * 10 + 3) * 4 =
                // 92.
                unsigned char const* want = &p.expected[(std::size_t(y) * p.width + x) * 4];
                MColor const got = target.PixelAt(x, y);
                // Alpha is left out of the comparison.
                if (got.R != want[0] || got.G != want[1] || got.B != want[2])
                {
                    // The counter goes up for every difference, while the text is built for the
                    // first one alone, which keeps the failure message short.
                    if (mismatches++ == 0)
                        first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got.R) + " " +
                                std::to_string(got.G) + " " + std::to_string(got.B);
                }
            }
        EXPECT_EQ(0, mismatches) << "first at " << first;
    }
}

// --- Teardown --------------------------------------------------------------------------------

// Run under AddressSanitizer: every way a captioned window with user
// buttons goes must leave no link to a control that is gone.
TEST_F(TexturedStyleCaptions, CaptionedWindowsWithUserButtonsGoWithoutDanglingLinks)
{
    for (int way = 0; way < 5; ++way)
    {
        SCOPED_TRACE(way);
        auto window = Window("Main");
        gui.GiveSystemWindow(*window);
        auto* panel = new MControl(*window, MStringT<60>("Box"));
        panel->ControlType = MControlType::Panel;
        panel->CaptionType = MCaptionType::Normal;
        panel->Set(CF::AutoSize, false);
        panel->Size = {120, 60};
        // Window and panel both get a pair, so the links are tested at two levels of the tree.
        // "two" has the lower order and goes first; being first it gets no spacer, so the row
        // reads two, one, bar.
        for (MControl* c : {window.get(), panel})
        {
            AddButton(*c, "one", 1, 0x1d3 | 0x400);
            AddButton(*c, "two", 0, 0x1d3 | 0x400);
        }
        window->FirstInitialize();
        ASSERT_NE(nullptr, window->UserCaptionButtons[0]->Control);
        switch (way)
        {
        case 0: // the plain destruction
            break;
        case 1: // the style forgets the window first
            // The style's own way out removes the instance and clears the buttons' links at once,
            // while the window lives on.
            window->DeInitializeStyle();
            EXPECT_EQ(nullptr, InstanceOf(*window));
            EXPECT_EQ(nullptr, window->UserCaptionButtons[0]->Control);
            break;
        case 2: // the sub-controls go without the style's knowledge
            // With the flags cleared, the controls are destroyed as if the style had not set them
            // up. The instance stays on the window, but its panel pointer has to become null by
            // itself.
            window->Set(CF::StyleInitialized, false);
            panel->Set(CF::StyleInitialized, false);
            window->DestroyControls(0);
            EXPECT_EQ(nullptr, InstanceOf(*window)->panel);
            EXPECT_EQ(nullptr, window->UserCaptionButtons[0]->Control);
            // The caption buttons outlive the controls that showed them, so the second set-up can
            // build the same row again.
            window->FirstInitialize();
            EXPECT_NE(nullptr, InstanceOf(*window)->panel) << "a new panel is built";
            EXPECT_EQ((std::vector<std::string>{"two", "one", "|", "Minimize", "Maximize", "Close"}), Row(*window));
            break;
        case 3: // a partial rebuild keeps the caption panel
            // Unlike the call with 0 above, this one is expected to spare the caption panel; the
            // row must come out complete and without doubled buttons.
            window->DestroyControls(1);
            window->FirstInitialize();
            EXPECT_EQ((std::vector<std::string>{"two", "one", "|", "Minimize", "Maximize", "Close"}), Row(*window));
            break;
        case 4: // the window is destroyed while its style is no longer there
            // The destruction at the end of this pass can then not reach the style through the
            // window, and the links have to be cleared without its help.
            window->Style = nullptr;
            break;
        }
    }
}

// --- The "Enable" switch -----------------------------------------------------------

namespace MTexturedStyleCaptionsTest
{
// A caption owner that counts its initialisations.
class RecordingOwner : public MControl
{
public:
    explicit RecordingOwner(MControl& parent) : MControl(parent, MStringT<60>("Owner")) {}
    void InitializeControl() override
    {
        // Counts before passing the call on, so that the test can tell one initialisation by a
        // click from none or two.
        ++initialised;
        MControl::InitializeControl();
    }
    int initialised = 0;
};
} // namespace MTexturedStyleCaptionsTest

TEST_F(TexturedStyleCaptions, EnableSwitchTurnsTheOwnersContentsOffAndOn)
{
    using MTexturedStyleCaptionsTest::RecordingOwner;
    auto window = std::make_unique<RecordingOwner>(gui.root);
    window->Set(CF::AutoSize, false);
    window->Size = {300, 100};
    window->ControlType = MControlType::Window;
    window->CaptionType = MCaptionType::Normal;
    window->SetStyle(&style);
    window->CaptionButtons = 0;
    auto* const child = new MControl(*window, MStringT<60>("child"));
    // The switch reads and writes this variable through a pointer, so it has to outlive the window
    // that holds the button.
    char value = 0;
    auto* const enable = new MCaptionButtonEnable(MTypeStorage<char, char>(&value), window.get(), 1, MContent());
    EXPECT_EQ(MTestText::Str(enable->Name), "Enable");
    EXPECT_EQ(enable->Order, 10);
    EXPECT_EQ(enable->Flags & 0x4030u, 0x4020u) << "a switch, full opacity, not with the contents";
    EXPECT_TRUE(enable->KeepState);
    EXPECT_EQ(window->initialised, 0) << "the constructor does not initialise the target";
    window->AddUserCaptionButton(enable);
    // Its default flags 0x1d3 include 0x10, which the switch lacks: this button goes off together
    // with the contents, while the switch does not.
    MCaptionButton* const other = AddButton(*window, "other", 20);
    window->Set(CF::Active, true);
    window->FirstInitialize();
    ASSERT_NE(enable->Control, nullptr);
    ASSERT_NE(other->Control, nullptr);

    // The owner itself stays enabled throughout. The child, the other button and that button's
    // control follow the state, and the switch is exempt, as otherwise nobody could turn the
    // contents on again.
    auto expect = [&](bool on)
    {
        EXPECT_TRUE(window->IsEnabled());
        EXPECT_EQ(window->AreContentsEnabled(), on);
        EXPECT_EQ(child->IsEnabled(), on);
        EXPECT_EQ(other->IsEnabled(), on);
        EXPECT_EQ(other->Control->IsEnabled(), on);
        EXPECT_TRUE(enable->IsEnabled());
        EXPECT_TRUE(enable->Control->IsEnabled()) << "the switch stays clickable";
    };
    {
        SCOPED_TRACE("off at construction");
        expect(false);
    }
    // A click: the button control writes the bound state, then the
    // window's caption handling runs the click event.
    int const before = window->initialised;
    // Stands in for the button control's part of the click. The handler must not toggle the value
    // a second time, which the check after it confirms.
    value = 1;
    // The event names the button's control, not the caption button; the window has to find its way
    // from one to the other.
    MOnNotifyParams click(nullptr, enable->Control);
    window->OnCaptionButtonClickHandler(click);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(window->initialised, before + 1) << "the click initialises the target again";
    {
        SCOPED_TRACE("on after the click");
        expect(true);
    }
    // A change of the variable elsewhere takes effect with the next
    // initialisation.
    value = 0;
    // Writing the variable alone changes nothing on screen, since the switch looks at it when the
    // owner is initialised.
    window->Initialize();
    {
        SCOPED_TRACE("off after initialising again");
        expect(false);
    }
    // Ends the window while the bound variable still exists. Locals go in reverse order, so
    // without this line the variable would be gone first.
    window.reset();
}

TEST_F(TexturedStyleCaptions, EnableSwitchInModeZeroOrWithoutTargetOnlyEnablesOrToggles)
{
    auto window = Window("Main");
    auto* const child = new MControl(*window, MStringT<60>("child"));
    char value = 0;
    // With 0 as the mode the switch acts on the child itself and leaves the child's contents
    // setting alone; with 1, as in the test above, it acts on the contents.
    auto* const enable = new MCaptionButtonEnable(MTypeStorage<char, char>(&value), child, 0, MContent());
    window->AddUserCaptionButton(enable);
    // The variable's 0 already shows on the child here, without any initialisation of the window.
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_TRUE(child->AreContentsEnabled());
    value = 1;
    MOnItemParams<MCaptionButton*> params(nullptr, window.get(), 0, enable);
    // Runs the click event directly, without going through the window's handler.
    enable->OnClick.ExecuteImmediately(params);
    EXPECT_TRUE(child->IsEnabled());

    char alone = 0;
    // Without a target there is nothing to enable. Clicking and initialising must cope with the
    // null pointer, and what remains is a plain toggle of the variable.
    auto* const lonely = new MCaptionButtonEnable(MTypeStorage<char, char>(&alone), nullptr, 1, MContent());
    window->AddUserCaptionButton(lonely);
    lonely->SetSwitched(true);
    lonely->OnClick.ExecuteImmediately(params);
    lonely->InitializeControl();
    EXPECT_EQ(alone, 1);
    // The window holds this button but is not its target, so it keeps its contents enabled.
    EXPECT_TRUE(window->AreContentsEnabled());
    EXPECT_TRUE(child->IsEnabled());
    // Destroys the window, and with it the last use of the two bound variables, before these go
    // out of scope.
    window.reset();
}

TEST_F(TexturedStyleCaptions, CaptionButtonsTakeTheOwnersColourOnlyWithoutAlpha)
{
    auto window = Window("Main");
    // The owner's colour is kept as a signed 32-bit word, hence the cast from the colour's own
    // word.
    window->Colorize = static_cast<std::int32_t>(MColor(10, 20, 30, 255).GetWord());
    // Made without a colour, which leaves the alpha at 0; that marks the button as having no
    // colour of its own.
    auto* const plain = new MCaptionButton(MStringT<60>("plain"), MContent(), 0, MTypeStorage<char, char>(char(0)));
    EXPECT_EQ(plain->Color.A, 0);
    EXPECT_EQ(plain->LayoutRatio, 100);
    EXPECT_EQ(plain->MinimalWidth, 0);
    // The largest 32-bit int, which amounts to no limit on the width.
    EXPECT_EQ(plain->WidthLimit, 2147483647);
    EXPECT_EQ(plain->Flags, 0x1d3u);
    EXPECT_FALSE(plain->KeepState);
    auto* const coloured =
        new MCaptionButton(MStringT<60>("coloured"), 0, MTypeStorage<char, char>(char(0)), MColor(200, 0, 0, 128));
    window->AddUserCaptionButton(plain);
    window->AddUserCaptionButton(coloured);
    // The colour is taken over while the button is being added; no initialisation is needed for
    // it.
    EXPECT_EQ(plain->Color.GetWord(), MColor(10, 20, 30, 255).GetWord());
    // An alpha of 128 is already enough to keep the button's own colour; it need not be opaque.
    EXPECT_EQ(coloured->Color.GetWord(), MColor(200, 0, 0, 128).GetWord());
    window.reset();
}
