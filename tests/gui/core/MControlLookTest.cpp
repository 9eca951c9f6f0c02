// The control's look: which style answers, style changes and what they drop
// and rebuild, the font, colours and colorize colour, the state handed to
// the style, and the container a control sits in.
#include "core/MControl.h"

#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace MControlLookTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;

// Whether control is among the controls a style wrote down.
bool Among(std::vector<MControl*> const& controls, MControl const* control)
{
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

class Fixture : public ::testing::Test
{
protected:
    using CF = MControlLookTest::CF;
    using WF = MControlLookTest::WF;

    Fixture()
    {
        module.DefaultStyle = &moduleStyle;
        root.Module = &module;
    }

    MTestStyle moduleStyle;
    MTestStyle ownStyle;
    MTestGui gui;
    MRecordingWindowSystem& system = gui.system;
    MWindowsModule module;
    MControl root;
};
} // namespace MControlLookTest

using ControlLook = MControlLookTest::Fixture;

// A window without a style of its own and everything in it, and the root,
// are drawn with the module's default style; a window's own style serves its
// whole tree; every question goes to the style's instance for the window.
TEST_F(ControlLook, TheMainStyleIsTheWindowsOwnElseTheModulesDefault)
{
    MControl window(root, MStringT<60>("Window"));
    MControl child(window, MStringT<60>("Child"));
    EXPECT_EQ(root.GetMainStyle(), &moduleStyle);
    EXPECT_EQ(window.GetMainStyle(), &moduleStyle);
    EXPECT_EQ(child.GetMainStyle(), &moduleStyle);
    window.Style = &ownStyle;
    EXPECT_EQ(child.GetMainStyle(), &ownStyle);
    child.Style = &moduleStyle;
    EXPECT_EQ(child.GetMainStyle(), &ownStyle) << "a control never uses its own Style";
    MTestStyle variant;
    ownStyle.WindowVariant = &variant;
    EXPECT_EQ(child.GetWindowStyle(), &variant);
    module.DefaultStyle = nullptr;
    MControl bare(root, MStringT<60>("Bare"));
    EXPECT_EQ(bare.GetMainStyle(), nullptr);
    EXPECT_EQ(bare.GetFontObject(), nullptr);
    EXPECT_EQ(bare.GetColor(MStdColor::Text), MColor());
}

// A new style drops the old one's resources from every control it had
// initialised, then initialises the window again with the new one; the
// style already in use changes nothing.
TEST_F(ControlLook, SetStyleDeInitialisesTheTreeAndInitialisesItAgain)
{
    MControl window(root, MStringT<60>("Window"));
    MControl panel(window, MStringT<60>("Panel"));
    MControl button(panel, MStringT<60>("Button"));
    MControl hidden(window, MStringT<60>("Hidden"));
    hidden.SetVisible(0);
    window.FirstInitialize();
    EXPECT_TRUE(button.Has(CF::StyleInitialized));
    EXPECT_FALSE(hidden.Has(CF::StyleInitialized)) << "invisible sub-trees are skipped";

    window.SetStyle(&moduleStyle);
    EXPECT_TRUE(moduleStyle.Destroyed.empty()) << "the style in use: nothing happens";

    moduleStyle.Initialized.clear();
    window.SetStyle(&ownStyle);
    EXPECT_EQ(moduleStyle.Destroyed, (std::vector<MControl*>{&window, &panel, &button}));
    EXPECT_EQ(window.GetMainStyle(), &ownStyle);
    EXPECT_TRUE(moduleStyle.Initialized.empty());
    EXPECT_TRUE(MControlLookTest::Among(ownStyle.Initialized, &window));
    EXPECT_TRUE(MControlLookTest::Among(ownStyle.Initialized, &button));
    EXPECT_TRUE(button.Has(CF::StyleInitialized));

    // Another window's style: nothing for null or for the same Style.
    MControl other(root, MStringT<60>("Other"));
    ownStyle.Destroyed.clear();
    window.SetStyle(static_cast<MControl*>(nullptr));
    other.Style = &ownStyle;
    window.SetStyle(&other);
    EXPECT_TRUE(ownStyle.Destroyed.empty());
    other.Style = nullptr;
    window.SetStyle(&other);
    EXPECT_EQ(window.Style, nullptr);
    EXPECT_EQ(window.GetMainStyle(), &moduleStyle);
    EXPECT_EQ(ownStyle.Destroyed.size(), 3u);
}

// Before the window is initialised a style change only measures again.
TEST_F(ControlLook, SetStyleBeforeTheFirstPassOnlyMeasures)
{
    MControl window(root, MStringT<60>("Window"));
    MControl child(window, MStringT<60>("Child"));
    ownStyle.MinimalClient = {30, 20};
    window.SetStyle(&ownStyle);
    EXPECT_FALSE(window.Has(CF::Initialized));
    EXPECT_EQ(window.MinimalSize, (MVector2DT<int>{30, 20}));
    EXPECT_TRUE(ownStyle.Destroyed.empty());
    EXPECT_TRUE(moduleStyle.Destroyed.empty()) << "nothing was initialised with the old style";
}

TEST_F(ControlLook, PrepareChangeStyleDropsPointerFocusAndSizes)
{
    MControl window(root, MStringT<60>("Window"));
    window.Set(CF::HasSystemWindow, true);
    MControl client(window, MStringT<60>("Client"));
    window.SetClientLayout(&client);
    window.FirstInitialize();
    client.Size = {40, 40};
    window.HoverChild = window.FocusControl = window.FocusChild = &client;
    window.PrepareChangeStyle();
    EXPECT_EQ(window.HoverChild, nullptr);
    EXPECT_EQ(window.FocusControl, nullptr);
    EXPECT_EQ(window.FocusChild, nullptr);
    EXPECT_EQ(system.Calls("PrepareChangeStyle"), (std::vector<std::string>{"PrepareChangeStyle Window"}));
    EXPECT_EQ(moduleStyle.Destroyed, (std::vector<MControl*>{&window, &client}));
    EXPECT_EQ(client.Size, (MVector2DT<int>{0, 0}));
    EXPECT_FALSE(window.Has(CF::MinimalSizeDetected));
    window.Set(CF::HasSystemWindow, false);
}

// The font and the colours are the window style's, asked with the control
// and its state (the test style encodes both into the colour).
TEST_F(ControlLook, FontAndColourComeFromTheStyleForTheControlInItsState)
{
    MControl window(root, MStringT<60>("Window"));
    MControl button(window, MStringT<60>("Button"));
    button.ControlType = MControlType::Button;
    button.SetFont(MStdFont::Large3);
    window.FocusControl = &button;
    EXPECT_EQ(button.GetFontObject(), &moduleStyle.Fonts[MStdFont::Large3]);
    EXPECT_EQ(moduleStyle.FontControl, &button);
    EXPECT_EQ(moduleStyle.FontState, MControlState::Enabled | MControlState::Focused);
    EXPECT_EQ(button.GetColor(MStdColor::Shape),
              MColor(MControlType::Button, MStdColor::Shape, MControlState::Enabled | MControlState::Focused, 255));
}

// The colorize colour's alpha is its strength; each switch covers its kind
// of control, panels (types up to 6) the one, everything else the other.
TEST_F(ControlLook, ColorizeFollowsTheSwitchOfTheControlsKind)
{
    struct Case
    {
        int type;
        bool colorize, panels;
        int alpha;
    } const cases[] = {
        {MControlType::Button, true, true, 0x40},  {MControlType::Button, false, true, 0},
        {MControlType::Button, true, false, 0x40}, {MControlType::Panel, true, false, 0},
        {MControlType::Panel, false, true, 0x40},  {MControlType::Editor, false, true, 0x40},
        {MControlType::Static, false, true, 0},
    };
    MControl window(root, MStringT<60>("Window"));
    MControl control(window, MStringT<60>("Control"));
    control.Colorize = 0x40102030;
    for (auto const& c : cases)
    {
        control.ControlType = c.type;
        MWindows::EnableColorize = c.colorize;
        MWindows::EnableColorizePanels = c.panels;
        EXPECT_EQ(control.GetColorizeValue(), MColor(0x30, 0x20, 0x10, std::uint8_t(c.alpha)))
            << c.type << c.colorize << c.panels;
    }
    MWindows::EnableColorize = MWindows::EnableColorizePanels = true;
    MControl child(control, MStringT<60>("Child"));
    EXPECT_EQ(child.Colorize, 0x40102030) << "inherited at construction";
}

TEST_F(ControlLook, ControlStateHoldsEnabledFocusedHighlightedAndPressed)
{
    struct Case
    {
        bool enabled, focused, mouseInside, hover, showPressed, leftPressed;
        int state;
    } const cases[] = {
        {true, false, false, false, false, false, 1}, {false, false, false, false, false, false, 0},
        {true, true, false, false, false, false, 3},  {true, false, true, true, false, false, 5},
        {true, false, true, false, false, false, 1},  {true, false, false, true, false, false, 1},
        {true, false, false, false, true, true, 9},   {true, false, false, false, false, true, 1},
        {false, true, true, true, true, true, 14},
    };
    MControl window(root, MStringT<60>("Window"));
    MControl control(window, MStringT<60>("Control"));
    for (auto const& c : cases)
    {
        control.Set(CF::Enabled, c.enabled);
        window.FocusControl = c.focused ? &control : nullptr;
        control.Set(WF::MouseInside, c.mouseInside);
        control.Set(CF::HoverHighlight, c.hover);
        control.Set(CF::ShowPressed, c.showPressed);
        control.Set(CF::LeftPressed, c.leftPressed);
        EXPECT_EQ(int(control.GetControlState()), c.state)
            << c.enabled << c.focused << c.mouseInside << c.hover << c.showPressed << c.leftPressed;
    }
    // Enabled follows IsEnabled: a disabled parent disables the child.
    control.Set(CF::Enabled, true);
    control.Set(WF::MouseInside, false);
    control.Set(CF::ShowPressed, false);
    window.FocusControl = nullptr;
    window.Set(CF::Enabled, false);
    EXPECT_EQ(int(control.GetControlState()), 0);
}

// The nearest container above (never the control itself, never an editor);
// "window" when there is none.
TEST_F(ControlLook, ContainerTypeIsTheNearestContainerAbove)
{
    MControl window(root, MStringT<60>("Window"));
    window.ControlType = MControlType::Window;
    MControl panel(window, MStringT<60>("Panel"));
    panel.ControlType = MControlType::Panel;
    MControl knob(panel, MStringT<60>("Knob"));
    knob.ControlType = MControlType::Knob;
    EXPECT_EQ(knob.GetContainerType(), MControlType::Panel);
    EXPECT_EQ(panel.GetContainerType(), MControlType::Window);

    MControl lone(root, MStringT<60>("Lone"));
    lone.ControlType = MControlType::Button;
    MControl editor(lone, MStringT<60>("Editor"));
    editor.ControlType = MControlType::Editor;
    MControl inner(editor, MStringT<60>("Inner"));
    inner.ControlType = MControlType::Knob;
    MControl leaf(inner, MStringT<60>("Leaf"));
    leaf.ControlType = MControlType::Edit;
    EXPECT_EQ(leaf.GetContainerType(), MControlType::Window) << "buttons, knobs and editors are no containers";
    EXPECT_EQ(lone.GetContainerType(), MControlType::Window);
    MControl inEdit(leaf, MStringT<60>("InEdit"));
    EXPECT_EQ(inEdit.GetContainerType(), MControlType::Edit);
}
