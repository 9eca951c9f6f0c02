// A note button under the real pointer (XTest on the test run's X server):
// the press at the button's top row plays its note at full velocity, the
// release ends the same note.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MPluginHooks.h"
#include "controls/MContentReference.h"
#include "controls/MControlValue.h"
#include "events/MSystemEventParams.h"
#include "midi/MMIDINoteParams.h"
#include "plugin/MPluginGuiHooks.h"
#include "plugin/core/CoreTestSupport.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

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
class Fixture : public CoreTest
{
protected:
    Fixture() : savedPointer(MPluginHooks::GetControlPointer) { MPluginGuiHooks::Install(); }
    ~Fixture() override { MPluginHooks::GetControlPointer = savedPointer; }

    bool (*savedPointer)(MControl&, MPluginHooks::ControlPointer&);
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
        window.MakeWindow(nullptr, MStringT<60>("Notes"), 0, {40, 40}, {0, 0}, 0);
        window.Show();
        gui.Settle();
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
} // namespace X11NoteButtonTest

using X11NoteButton = X11NoteButtonTest::Fixture;

TEST_F(X11NoteButton, APressAtTheTopRowPlaysFullVelocityAndTheReleaseEndsTheNote)
{
    std::string const why = MX11TestDisplay::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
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
