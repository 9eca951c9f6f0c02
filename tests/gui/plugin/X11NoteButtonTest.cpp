// A note button under the real pointer (XTest on the test run's X server):
// the press at the button's top row plays its note at full velocity, the
// release ends the same note; the same through a note button that the
// product editor made from its definition, pressed a quarter down.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MPluginServices.h"
#include "bitmap/MBitmapRepository.h"
#include "controls/MContentReference.h"
#include "controls/MControlValue.h"
#include "events/MSystemEventParams.h"
#include "midi/MMIDINoteParams.h"
#include "plugin/MCustomEditor.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

namespace X11NoteButtonTest
{
using E = MSystemEventParams;

// A button whose value is 1 while it is held and 0 after the release, each
// change raised at once: what the editor's note switches do.
class HeldSwitch : public MControlValue
{
public:
    HeldSwitch(MControl& parent, int note)
        : MControlValue(parent, MStringT<60>("Note"), new MStandInValue(2, true, 0.0), 1)
    {
        GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(note)), false);
    }
    int Event(MSystemEventParams const& event) override
    {
        if (event.type == E::LeftPress || event.type == E::LeftRelease)
        {
            Value->SetRatio(event.type == E::LeftPress ? 1.0 : 0.0);
            ExecuteOnChangeImmediately();
            return 1;
        }
        return MControlValue::Event(event);
    }
};

class NotePlugin : public CorePlugin
{
public:
    void ProcessNotePerform(MMIDINoteParams& params, char) override { played.push_back(params); }
    std::vector<MMIDINoteParams> played;
};

// The GUI's hooks installed (and the pointer's put back after).
class Fixture : public MX11Fixture<CoreTest>
{
protected:
    Fixture() : savedEditor(MEditorServices::Installed.Get()) { MPluginGuiInstaller::Install(); }
    ~Fixture() override { MEditorServices::Installed.Install(savedEditor); }

    MEditorServices* savedEditor;
};

// An editor window of 120 x 80 with the plug-in's note button at
// (30, 20) .. (69, 59).
struct Scene
{
    Scene() : window(gui.root, MStringT<60>("Editor"))
    {
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {120, 80};
        button = &MContentReference::Place(*new HeldSwitch(window, 64), MRectT<int>(30, 20, 69, 59));
        button->OnChange.Add(&plugin, &MAudioPlugin::OnClickGenerateNote);
        gui.ShowTopWindow(window, "Notes");
        placed = gui.system.GetPositionAndSize(window);
    }
    ~Scene()
    {
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    NotePlugin plugin;
    MControl window;
    HeldSwitch* button = nullptr;
    MRectT<int> placed;
};

// A solid picture registered once under its name.
void Register(char const* name, int width, int height)
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    if (repository.Get(MStringT<60>(name)) != nullptr)
        return;
    auto* item = new MBitmapOnDemand;
    item->bitmap.Create({width, height});
    item->bitmap.Fill(MColor(40, 90, 140, 255));
    item->loaded = 1;
    repository.Add(MStringT<60>(name), item);
}

// The product editor as a top-level window with one note button of the
// definition, 80 x 80 design pixels at (100, 60) on a 400 x 240 background.
struct EditorScene
{
    EditorScene()
    {
        Register("X11NoteTestBackground", 400, 240);
        Register("X11NoteTestButton", 80, 80);
        definition = MTestTexturedStyle::ParseXml(
            "<plugin Background='X11NoteTestBackground'><control type='generatenote' target='Kick' note='36' "
            "pos='100,60' image='X11NoteTestButton' count='1'/></plugin>");
        editor = std::make_unique<MAudioPlugin::MCustomEditor>(gui.root, MStringT<60>("Editor"), plugin);
        editor->Load(definition.get());
        gui.ShowTopWindow(*editor, "Editor", editor->Size, {40, 40}, 1);
        editor->InitializeControl();
        editor->Invalidate();
        gui.Tick();
        gui.Settle();
        placed = gui.system.GetPositionAndSize(*editor);
    }
    ~EditorScene()
    {
        display.WarpPointer(0, 0);
        editor->DestroySystemWindow();
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    NotePlugin plugin;
    std::unique_ptr<MXmlItem> definition;
    std::unique_ptr<MAudioPlugin::MCustomEditor> editor;
    MRectT<int> placed;
};
} // namespace X11NoteButtonTest

using X11NoteButton = X11NoteButtonTest::Fixture;

TEST_F(X11NoteButton, APressAtTheTopRowPlaysFullVelocityAndTheReleaseEndsTheNote)
{
    X11NoteButtonTest::Scene s;
    s.display.WarpPointer(s.placed.x1 + 50, s.placed.y1 + 20);
    s.gui.Settle();

    s.display.FakeButton(1, true);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.plugin.played.size() == 1; })) << "no press arrived";
    EXPECT_EQ(int(s.plugin.played[0].note), 64);
    EXPECT_EQ(int(s.plugin.played[0].kind), MMIDINoteParams::NoteOn);
    EXPECT_DOUBLE_EQ(s.plugin.played[0].velocity, 1.0);

    s.display.FakeButton(1, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.plugin.played.size() == 2; })) << "no release arrived";
    EXPECT_EQ(int(s.plugin.played[1].note), 64);
    EXPECT_EQ(int(s.plugin.played[1].kind), MMIDINoteParams::NoteOff);
}

TEST_F(X11NoteButton, TheEditorsNoteButtonPlaysAtTheVelocityOfThePressedRow)
{
    X11NoteButtonTest::EditorScene s;
    ASSERT_EQ(s.editor->items.GetCount(), 1);
    MControl& button = *s.editor->items[0].control;
    int const height = button.Size.y;
    ASSERT_GT(height, 0);
    ASSERT_EQ(height % 4, 0) << "a quarter row exactly";
    // A quarter down from the top row: three quarters of full velocity.
    s.display.WarpPointer(s.placed.x1 + button.WindowPosition.x + 2,
                          s.placed.y1 + button.WindowPosition.y + height / 4);
    s.gui.Settle();

    s.display.FakeButton(1, true);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.plugin.played.size() == 1; })) << "no press arrived";
    EXPECT_EQ(int(s.plugin.played[0].note), 36);
    EXPECT_EQ(int(s.plugin.played[0].kind), MMIDINoteParams::NoteOn);
    EXPECT_DOUBLE_EQ(s.plugin.played[0].velocity, 0.75);

    s.display.FakeButton(1, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.plugin.played.size() == 2; })) << "no release arrived";
    EXPECT_EQ(int(s.plugin.played[1].note), 36);
    EXPECT_EQ(int(s.plugin.played[1].kind), MMIDINoteParams::NoteOff);
}
