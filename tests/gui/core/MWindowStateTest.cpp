// Window state through the recording window system and a data home of its
// own: the file a window writes when it is hidden (MBX, or text XML while
// MBX is off) and reads at its first pass, positions fitted back onto the
// screen, the maximized rules, the cases that write nothing, and presets
// that never move, resize or collapse the window.
#include "core/MControl.h"

#include "core/MCaptionButton.h"
#include "core/MWindows.h"
#include "files/MPathFormat.h"
#include "support/gui/MTestGui.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace MWindowStateTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using V = MVector2DT<int>;

std::string Text(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}

// Counts the resets it is asked for.
class Probe : public MControl
{
public:
    Probe(MControl& parent, char const* id) : MControl(parent, MStringT<60>(id)) {}
    void SetDefaultState() override
    {
        ++defaults;
        MControl::SetDefaultState();
    }
    int defaults = 0;
};

// A window Main of 640 x 480 standard units at (120, 80) (not centred,
// resizable both ways) holding the collapsable panel Options, the plain
// control Plain, an unnamed panel with the collapsable Deep, the probe
// Reset and the caption button Pin that keeps its state.
struct Scene
{
    explicit Scene(MTestGui& gui, char const* id = "Main")
    {
        window = std::make_unique<MControl>(gui.root, MStringT<60>(id));
        window->Set(CF::AutoSize, false);
        window->Set(WF::MoveToScreenCenter, false);
        window->Set(WF::AutoDetectResizability, false);
        options = new MControl(*window, MStringT<60>("Options"));
        options->Set(CF::Collapsable, true);
        new MControl(*window, MStringT<60>("Plain"));
        auto* unnamed = new MControl(*window, MStringT<60>());
        deep = new MControl(*unnamed, MStringT<60>("Deep"));
        deep->Set(CF::Collapsable, true);
        reset = new Probe(*window, "Reset");
        pin = new MCaptionButton(MStringT<60>("Pin"), 1);
        window->AddUserCaptionButton(pin);
        window->MakeWindow(nullptr, MStringT<60>(id), 1, {120, 80}, {640, 480}, 0);
    }

    std::unique_ptr<MControl> window;
    MControl* options = nullptr;
    MControl* deep = nullptr;
    Probe* reset = nullptr;
    MCaptionButton* pin = nullptr;
};

class Fixture : public ::testing::Test
{
protected:
    using CF = MWindowStateTest::CF;
    using WF = MWindowStateTest::WF;
    using V = MWindowStateTest::V;
    using Scene = MWindowStateTest::Scene;
    static std::string Text(MStringT<60> const& text) { return MWindowStateTest::Text(text); }
    static MStringAndHashT<24> Key(char const* name) { return MWindowStateTest::Key(name); }

    void SetUp() override
    {
        gui.style.ResizeFactor = 2.0;
        gui.style.StandardScale = 2;
    }
    void TearDown() override { MXmlItem::DisableMBX = 0; }

    std::string File(char const* id = "Main") const
    {
        return gui.dataHome.Data(std::string("Window_") + id + ".winstate");
    }
    std::string Read(char const* id = "Main") const
    {
        std::ifstream in(File(id), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(std::string const& text, char const* id = "Main") const
    {
        std::filesystem::create_directories(gui.dataHome.Data());
        std::ofstream(File(id), std::ios::binary) << text;
    }
    static std::string Attribute(MXmlItem& item, char const* name)
    {
        return Text(item.GetAttribute(Key(name), MStringT<60>("absent")));
    }

    MTestGui gui;
};
} // namespace MWindowStateTest

using WindowState = MWindowStateTest::Fixture;

// Hiding writes the window's place, its size in standard units, the
// collapsed panel and the checked caption button; controls without an ID
// (with all below them) and controls with nothing to keep are left out.
TEST_F(WindowState, HidingWritesTheStateAsMBXOrAsText)
{
    Scene scene(gui);
    scene.window->Show();
    EXPECT_EQ(scene.window->Size, (V{1280, 960}));
    scene.options->OwnCollapsed = 1;
    scene.deep->OwnCollapsed = 1;
    scene.pin->SetSwitched(true);
    scene.window->Hide();
    std::string const binary = Read();
    ASSERT_FALSE(binary.empty());
    EXPECT_NE(binary.substr(0, 5), "<?xml") << "MBX";
    MXmlItem state;
    state.Load(MPathText::Decode(File()));
    EXPECT_EQ(Text(state.GetName()), "ControlState");
    EXPECT_EQ(Attribute(state, "WindowPos"), "120,80");
    EXPECT_EQ(Attribute(state, "WindowSize"), "640,480");
    EXPECT_EQ(Attribute(state, "Pin"), "1");
    EXPECT_EQ(Attribute(state, "maximized"), "absent");
    EXPECT_EQ(state.GetSubItemCount(), 1);

    MXmlItem::DisableMBX = 1;
    scene.window->Show();
    scene.window->Hide();
    EXPECT_EQ(Read(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<ControlState WindowPos=\"120,80\" WindowSize=\"640,480\" Pin=\"1\">\n"
                      "\t<Options collapsed=\"1\"/>\n"
                      "</ControlState>\n");
}

// A new window object reads the file at its first pass: place, size (in
// its own scale), collapsed panel and caption button; a control whose
// element is missing is reset; the window is not centred.
TEST_F(WindowState, TheFirstPassReadsTheStateBack)
{
    Write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<ControlState WindowPos=\"120,80\" WindowSize=\"500,300\" Pin=\"1\">\n"
          "\t<Options collapsed=\"1\"/>\n"
          "\t<Plain/>\n"
          "</ControlState>\n");
    Scene scene(gui);
    scene.window->Set(WF::MoveToScreenCenter, true);
    scene.window->Show();
    EXPECT_TRUE(scene.window->Has(WF::StateLoaded));
    EXPECT_TRUE(scene.window->Has(WF::PositionRestored));
    EXPECT_EQ(scene.window->Position, (V{120, 80}));
    EXPECT_EQ(scene.window->Size, (V{1000, 600}));
    EXPECT_TRUE(scene.options->IsCollapsed());
    EXPECT_TRUE(scene.pin->IsSwitched());
    EXPECT_TRUE(scene.pin->IsSwitchedSet());
    EXPECT_EQ(scene.reset->defaults, 1);
    EXPECT_TRUE(gui.system.Calls("SetPosition Main").empty()) << "the stored place wins over centring";
    EXPECT_EQ(gui.system.Calls("SetPositionAndSize Main").back(), "SetPositionAndSize Main 120,80,1119,679");
}

// "WindowPos" and "WindowSize" fitted into the screen that holds the place;
// numbers beyond a million are held there before anything is computed.
TEST_F(WindowState, StoredPlacesAreFittedBackOntoTheScreen)
{
    struct Row
    {
        char const* name;
        char const* position;
        char const* size; // null: none
        V expectedPosition;
        V expectedSize;
    } const rows[] = {
        {"fits", "100,50", "300,200", {100, 50}, {600, 400}},
        {"beyond the right edge", "1800,50", "300,200", {1320, 50}, {600, 400}},
        {"larger than the screen", "10,10", "3000,2000", {0, 0}, {1920, 1080}},
        {"a semicolon", "100;200", "300,200", {100, 200}, {600, 400}},
        {"without a size the size stays", "50,60", nullptr, {50, 60}, {1280, 960}},
        {"left of and above the screen", "-50,-60", "300,200", {0, 0}, {600, 400}},
        {"numbers beyond int", "99999999999,5", "2147483647,2147483647", {0, 0}, {1920, 1080}},
        {"no numbers", "abc", "300,200", {0, 0}, {600, 400}},
        {"on the second screen", "3000,100", "300,200", {3000, 100}, {600, 400}},
    };
    gui.system.screens = {MRectT<int>(1920, 0, 3839, 1079)};
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Scene scene(gui);
        scene.window->Set(WF::AutoSaveState, false);
        scene.window->Show();
        MXmlItem state(MStringT<60>("ControlState"));
        state.SetAttribute(Key("WindowPos"), MVariant(row.position));
        if (row.size != nullptr)
            state.SetAttribute(Key("WindowSize"), MVariant(row.size));
        scene.window->LoadState(state);
        EXPECT_EQ(scene.window->Position, row.expectedPosition);
        EXPECT_EQ(scene.window->Size, row.expectedSize);
        EXPECT_TRUE(scene.window->Has(WF::PositionRestored));
    }
}

// "maximized" maximizes a window that may be maximized and is resizable
// both ways, and then its place is not read; for other windows it is
// ignored. It is written while the window system reports the window
// maximized.
TEST_F(WindowState, MaximizedRules)
{
    struct Row
    {
        char const* name;
        bool resizableX;
        bool maximizeButton;
        bool maximized;
    } const rows[] = {
        {"maximizable", true, true, true},
        {"not resizable sideways", false, true, false},
        {"no maximize button", true, false, false},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Scene scene(gui);
        scene.window->Set(WF::AutoSaveState, false);
        scene.window->Set(WF::ResizableX, row.resizableX);
        if (!row.maximizeButton)
            scene.window->CaptionButtons &= std::uint8_t(~2u);
        scene.window->Show();
        gui.system.calls.clear();
        MXmlItem state(MStringT<60>("ControlState"));
        state.SetAttribute(Key("WindowPos"), MVariant("5,6"));
        state.SetAttribute(Key("maximized"), MVariant(std::int32_t(1)));
        scene.window->LoadState(state);
        EXPECT_EQ(gui.system.Calls("Maximize Main").size(), row.maximized ? 1u : 0u);
        EXPECT_EQ(scene.window->Position, (row.maximized ? V{120, 80} : V{5, 6}));
        EXPECT_TRUE(scene.window->Has(WF::PositionRestored));
        gui.system.maximized = false;
    }
    Scene scene(gui);
    scene.window->Show();
    MXmlItem state(MStringT<60>("ControlState"));
    gui.system.maximized = true;
    scene.window->SaveState(state);
    EXPECT_EQ(Attribute(state, "maximized"), "1");
    gui.system.maximized = false;
    scene.window->SaveState(state);
    EXPECT_EQ(Attribute(state, "maximized"), "absent");
}

// Nothing is written for a dialog that ended with cancel and keeps its
// state only when accepted, for a window destroyed without being hidden,
// and for a window without an ID (every unnamed window would share one
// file).
TEST_F(WindowState, TheCasesThatWriteNothing)
{
    {
        Scene scene(gui);
        scene.window->Set(WF::SaveOnlyWhenAccepted, true);
        scene.window->Show();
        scene.window->ModalResult = MModalValue::Cancel;
        scene.window->Hide();
        EXPECT_FALSE(std::filesystem::exists(File()));
        scene.window->Show();
        scene.window->ModalResult = MModalValue::Ok;
        scene.window->Hide();
        EXPECT_TRUE(std::filesystem::exists(File()));
    }
    {
        Scene scene(gui, "Destroyed");
        scene.window->Show();
    }
    EXPECT_FALSE(std::filesystem::exists(File("Destroyed")));
    {
        Scene scene(gui, "");
        scene.window->Show();
        EXPECT_TRUE(scene.window->GetStateFileName().IsEmpty());
        scene.window->Hide();
        EXPECT_EQ(scene.window->LoadState(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(File("")));
}

// LoadState() answers true without a file and for a damaged one (which
// changes nothing), false when the state was applied.
TEST_F(WindowState, LoadStateAnswersWhetherItFailed)
{
    Scene scene(gui);
    scene.window->Set(WF::AutoSaveState, false);
    scene.window->Show();
    EXPECT_EQ(scene.window->LoadState(), 1);
    Write("<ControlState WindowPos=\"5,5\"");
    EXPECT_EQ(scene.window->LoadState(), 1);
    EXPECT_EQ(scene.window->Position, (V{120, 80}));
    Write("<ControlState WindowPos=\"5,5\"/>");
    EXPECT_EQ(scene.window->LoadState(), 0);
    EXPECT_EQ(scene.window->Position, (V{5, 5}));
}

// A preset keeps the sub-controls' states; loading one never moves,
// resizes, collapses or expands the window, whatever its tree holds.
TEST_F(WindowState, PresetsNeverMoveResizeOrCollapseTheWindow)
{
    Scene scene(gui);
    scene.window->Set(WF::AutoSaveState, false);
    scene.window->Set(CF::Collapsable, true);
    scene.window->Set(WF::SaveSubControlState, false);
    scene.window->Show();
    scene.options->OwnCollapsed = 1;
    MXmlItem preset(MStringT<60>("Preset"));
    ASSERT_TRUE(scene.window->SavePreset(preset, 0, *scene.window, 1, MStringT<60>("One")));
    EXPECT_FALSE(scene.window->Has(WF::SaveSubControlState)) << "restored after saving";
    MXmlItem* saved = preset.GetExistingSubItem(MStringT<60>("state"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Attribute(*saved, "WindowPos"), "120,80");
    ASSERT_NE(saved->GetExistingSubItem(MStringT<60>("Options")), nullptr);

    MXmlItem other(MStringT<60>("Preset"));
    MXmlItem* state = other.GetSubItem(MStringT<60>("state"));
    state->SetAttribute(Key("WindowPos"), MVariant("5,5"));
    state->SetAttribute(Key("WindowSize"), MVariant("100,100"));
    state->SetAttribute(Key("collapsed"), MVariant(std::int32_t(1)));
    state->GetSubItem(MStringT<60>("Options"))->SetAttribute(Key("collapsed"), MVariant(std::int32_t(0)));
    gui.system.calls.clear();
    EXPECT_TRUE(scene.window->LoadPreset(other, nullptr));
    EXPECT_EQ(scene.window->Position, (V{120, 80}));
    EXPECT_EQ(scene.window->Size, (V{1280, 960}));
    EXPECT_FALSE(scene.window->IsCollapsed());
    EXPECT_FALSE(scene.options->IsCollapsed()) << "the sub-controls take the preset";
    EXPECT_TRUE(scene.window->Has(CF::Initialized));
    EXPECT_FALSE(scene.window->Has(WF::SaveSubControlState));
    EXPECT_TRUE(scene.window->Has(WF::SaveWindowPos));
    EXPECT_EQ(gui.system.Calls("InitializeWindowControl").size(), 1u) << "laid out once, at the end";
    EXPECT_TRUE(gui.system.Calls("SetPosition Main").empty());
}
