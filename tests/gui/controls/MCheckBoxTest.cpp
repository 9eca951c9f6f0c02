// Check boxes and radio groups on the control test rig: presses on and
// beside the box, the click orders of two- and three-state boxes, groups,
// the reset and its menu, the definition and the saved state, out-of-range
// states, and groups and boxes destroyed in either order.
#include "controls/MCheckBox.h"

#include "controls/MBuiltinStyleScene.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "menus/MMenu.h"
#include "support/gui/MMenuTestChoice.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MCheckBoxTest
{
using E = MSystemEventParams;
using V = MVector2DT<int>;

// Counts every notification whatever its sender, so the boxes of one Scene share a single total.
class Counter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

// A box that counts its repaint requests.
class Counted : public MCheckBox
{
public:
    using MCheckBox::MCheckBox;
    // Counts before forwarding, so a request is recorded whatever the base class then does with
    // it.
    void Invalidate() override
    {
        ++repaints;
        MCheckBox::Invalidate();
    }
    int repaints = 0;
};

// A box of 20 x 10 at (10, 5) in the rig's window, its change events
// counted.
struct Scene
{
    Scene()
    {
        // This setting is static and outlives the scene. Setting it here and again in the
        // destructor keeps a test that turns it on from changing the next one.
        MWindows::RightClickDefault = false;
        box = Add(V{10, 5}, char(0));
    }
    ~Scene()
    {
        // The destructor body runs before the members are destroyed, so the rig's system still
        // exists here.
        rig.gui.system.modalStep = nullptr;
        MWindows::RightClickDefault = false;
    }
    // Adds a further box to the same window and counter. The scene deletes no box; it keeps a raw
    // pointer to the first one.
    Counted* Add(V at, MTypeStorage<char, char> check)
    {
        auto* b = new Counted(*rig.Window, MStringT<60>("B"), MContent("x", MSet<char>(24)), check);
        // With automatic sizing on, the size set below might not last, and the edge tests count on
        // exactly 20 x 10.
        b->Set(MControl::ControlFlag::AutoSize, false);
        b->Position = at;
        b->Size = {20, 10};
        b->OnChange.Add(&counter, &Counter::OnNotify);
        return b;
    }
    // Hands the press straight to the box, bypassing the window, so that points beside the box
    // reach it too. The box-relative point becomes a window point: (19, 9) in the box at (10, 5)
    // is sent as (29, 14).
    int Press(MCheckBox& b, V local)
    {
        MSystemEventParams event;
        event.control = rig.Window.get();
        event.type = E::LeftPress;
        event.pos = V(b.WindowPosition.x + local.x, b.WindowPosition.y + local.y);
        event.flags = E::FlagLeftButton;
        return b.Event(event);
    }
    MControlTestRig rig;
    Counter counter;
    Counted* box = nullptr;
};

TEST(CheckBox, ANewBoxSetsItsLookAndNormalisesItsStartState)
{
    struct Case
    {
        int start, expected;
    };
    // Out-of-range starts are not simply clamped: -3 becomes 1, not 0, while 7 becomes 2.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{-3, 1}, Case{7, 2}})
    {
        MControlTestRig rig;
        char outside = char(c.start);
        MCheckBox own(*rig.Window, MStringT<60>("A"), MContent(), MTypeStorage<char, char>(char(c.start)));
        // Given an address instead of a value, the box works on the caller's char, so the
        // corrected state shows up in outside.
        MCheckBox bound(*rig.Window, MStringT<60>("B"), MContent(), MTypeStorage<char, char>(&outside));
        EXPECT_EQ(own.GetCheck(), c.expected) << c.start;
        EXPECT_EQ(int(outside), c.expected) << "written back to the caller's char";
        EXPECT_EQ(bound.DefaultCheck, c.expected);
        EXPECT_EQ(own.ControlType, int(MControlType::CheckBox));
        EXPECT_EQ(own.LayoutRatio.y, 0);
        EXPECT_EQ(int(own.Opacity), 180);
        EXPECT_TRUE(own.Has(MControl::ControlFlag::HoverHighlight));
        EXPECT_EQ(own.GetCursor(V(0, 0), nullptr), int(MStdCursor::Link));
    }
}

// A press changes the box at once (no release needed) and only inside it;
// the last pixel column and row belong to the box.
TEST(CheckBox, APressTogglesOnlyInsideTheBoxAndRaisesTheChangeAtOnce)
{
    struct Case
    {
        V local;
        // Serves as both the state and the number of change events, because a box starting at 0
        // reaches 1 with one event.
        int expected;
    };
    // The box is 20 x 10, so (19, 9) is its last pixel; x = 20, y = 10 and x = -1 are each one
    // step outside.
    for (Case c : {Case{{0, 0}, 1}, Case{{19, 9}, 1}, Case{{20, 5}, 0}, Case{{5, 10}, 0}, Case{{-1, 5}, 0}})
    {
        Scene s;
        s.rig.Initialize();
        EXPECT_EQ(s.Press(*s.box, c.local), 1) << "handled in any case";
        EXPECT_EQ(int(s.box->GetCheck()), c.expected) << c.local.x << "," << c.local.y;
        EXPECT_EQ(s.counter.changes, c.expected);
    }
}

TEST(CheckBox, ClicksCycleTwoOrThreeStatesAndReturnClicksToo)
{
    Scene s;
    s.rig.Initialize();
    s.box->ThreeState = true;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
    {
        // These points are in the window: (15, 8) is (5, 3) inside the box at (10, 5).
        s.rig.Inject(E::LeftPress, V(15, 8), E::FlagLeftButton);
        s.rig.Inject(E::LeftRelease, V(15, 8));
        seen.push_back(s.box->GetCheck());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // Four presses and four releases give four changes, so the releases add none.
    EXPECT_EQ(s.counter.changes, 4);
    s.box->ThreeState = false;
    // SetCheck accepts state 2 even with ThreeState off, which is how a two-state box gets there.
    s.box->SetCheck(char(2));
    s.box->Click(V(0, 0));
    EXPECT_EQ(int(s.box->GetCheck()), 0) << "a two-state box in state 2 goes off";
    MSystemEventParams key;
    key.type = E::KeyDown;
    key.key = E::KeyReturn;
    EXPECT_EQ(s.box->Event(key), 1);
    EXPECT_EQ(int(s.box->GetCheck()), 1);
    // The key release is reported as handled but leaves the state alone, so one keystroke makes
    // one change.
    key.type = E::KeyUp;
    EXPECT_EQ(s.box->Event(key), 1);
    EXPECT_EQ(int(s.box->GetCheck()), 1);
}

TEST(CheckBox, AGroupKeepsOneBoxOnAndAClickAlwaysRaisesTheChange)
{
    Scene s;
    Counted* second = s.Add(V{10, 20}, char(0));
    s.box->SetCheck(char(1));
    // Declared after the scene, so the group is destroyed first, while its boxes still exist.
    MCheckBoxGroup group;
    group.Add(*s.box);
    group.Add(*second);
    // The group takes a box that is already on as its current one.
    EXPECT_EQ(group.Current, s.box);
    s.rig.Initialize();
    // Clears repaints requested during setup, so that the counts below come from the click alone.
    s.box->repaints = second->repaints = 0;
    second->Click(V(0, 0));
    EXPECT_EQ(int(second->GetCheck()), 1);
    EXPECT_EQ(int(s.box->GetCheck()), 0);
    EXPECT_EQ(group.Current, second);
    EXPECT_GE(s.box->repaints, 1) << "both changed boxes repaint";
    EXPECT_GE(second->repaints, 1);
    s.box->repaints = 0;
    second->Click(V(0, 0));
    EXPECT_EQ(int(second->GetCheck()), 1) << "clicking the on radio button leaves it on";
    EXPECT_EQ(int(s.box->GetCheck()), 0);
    EXPECT_EQ(s.box->repaints, 0) << "unchanged: no repaint";
    // Both boxes share the counter. Two clicks give two changes, so the box switched off by the
    // group raised none, and the click that changed no state still raised one.
    EXPECT_EQ(s.counter.changes, 2);
    s.box->SetCheck(char(1));
    EXPECT_EQ(int(second->GetCheck()), 0) << "SetCheck runs the group step";
    EXPECT_EQ(s.counter.changes, 2) << "SetCheck raises nothing";
}

TEST(CheckBox, AnOnBoxAddedToAGroupWithACurrentBoxGoesOff)
{
    Scene s;
    Counted* later = s.Add(V{10, 20}, char(1));
    s.box->SetCheck(char(1));
    MCheckBoxGroup group;
    group.Add(*s.box);
    // The current box wins over the newcomer, so the order of the two Add calls decides which box
    // stays on.
    group.Add(*later);
    EXPECT_EQ(int(later->GetCheck()), 0);
    EXPECT_EQ(int(s.box->GetCheck()), 1);
    EXPECT_EQ(group.Current, s.box);
}

// The answer ChooseReset gives to the next menu: 1 picks the first item, -1 closes the menu
// without a choice.
long long LastMenuItems = 0;
// Texts of the last menu shown. When a test clears it and it stays empty, no menu was opened.
std::vector<std::string> MenuTexts;
// A plain function cannot capture anything, so its answer and the texts it sees pass through the
// two globals above.
long long ChooseReset(MMenu& menu)
{
    MenuTexts.clear();
    for (int i = 0; i < menu.GetItemCount(); ++i)
        MenuTexts.push_back(MTestText::Str(menu.GetMenuItem(i)->Text));
    return LastMenuItems;
}

TEST(CheckBox, DefaultResetsOnceAndTheRightClickMenuFollowsTheSetting)
{
    Scene s;
    s.rig.Initialize();
    // Without an event Default resets directly and opens no menu. It returns whether it reset the
    // box, and an unneeded reset raises no change.
    EXPECT_FALSE(s.box->Default(nullptr)) << "already at the default";
    EXPECT_EQ(s.counter.changes, 0);
    s.box->SetCheck(char(1));
    EXPECT_TRUE(s.box->Default(nullptr));
    EXPECT_EQ(int(s.box->GetCheck()), 0);
    EXPECT_EQ(s.counter.changes, 1);

    // A plain right release opens the menu; without help only its reset.
    MChooseInMenus(s.rig.gui.system, &ChooseReset);
    LastMenuItems = 1;
    s.box->SetCheck(char(1));
    MSystemEventParams release;
    release.type = E::RightRelease;
    EXPECT_EQ(s.box->Event(release), 1);
    EXPECT_EQ(MenuTexts, (std::vector<std::string>{"Default value"}));
    EXPECT_EQ(int(s.box->GetCheck()), 0) << "item 1 resets";
    // A help text adds a second item to the menu.
    s.box->Help = "What it does";
    s.box->SetCheck(char(1));
    LastMenuItems = -1;
    EXPECT_FALSE(s.box->Default(&release)) << "menu closed without a choice";
    EXPECT_EQ(MenuTexts, (std::vector<std::string>{"Default value", "Help"}));
    EXPECT_EQ(int(s.box->GetCheck()), 1);
    // Command + right click resets without a menu; with the setting on, the
    // reverse.
    MenuTexts.clear();
    release.flags = E::FlagCommand;
    EXPECT_TRUE(s.box->Default(&release));
    EXPECT_TRUE(MenuTexts.empty());
    MWindows::RightClickDefault = true;
    // The reset above turned the box off. It must be on again, or the false below could just mean
    // that it was already at its default.
    s.box->SetCheck(char(1));
    EXPECT_FALSE(s.box->Default(&release)) << "the menu, closed";
    EXPECT_FALSE(MenuTexts.empty());
    release.flags = 0;
    MenuTexts.clear();
    // The closed menu left the box on, so this direct reset has something to do and returns true.
    EXPECT_TRUE(s.box->Default(&release));
    EXPECT_TRUE(MenuTexts.empty());
}

TEST(CheckBox, DefinitionAndStateReadTheirAttributesIntoRange)
{
    Scene s;
    MXmlItem def(MStringT<60>("checkbox"));
    // Flags are read from bit 0: 3 has it set and gives true, while 2 below does not and gives
    // false.
    def.SetAttribute(MStringAndHashT<24>("threestate"), MVariant(3));
    def.SetAttribute(MStringAndHashT<24>("radiobutton"), MVariant(2));
    // 258 keeps its low eight bits, which gives 2.
    def.SetAttribute(MStringAndHashT<24>("default"), MVariant(2 + 256));
    def.SetAttribute(MStringAndHashT<24>("check"), MVariant(9));
    s.box->LoadDefinition(def);
    EXPECT_TRUE(s.box->ThreeState);
    EXPECT_FALSE(s.box->RadioButton) << "lowest bit only";
    EXPECT_EQ(s.box->DefaultCheck, 2) << "8-bit";
    EXPECT_EQ(int(s.box->GetCheck()), 2) << "9 brought into range";

    MXmlItem saved(MStringT<60>("B"));
    s.box->SetCheck(char(1));
    EXPECT_TRUE(s.box->SaveState(saved));
    ASSERT_TRUE(saved.HasAttribute(MStringAndHashT<24>("check")));
    // GetAttribute takes no name here; it reads the attribute that HasAttribute has just found, so
    // that call must come first.
    EXPECT_EQ(saved.GetAttribute().GetInt32(), 1);
    s.box->SetCheck(char(0));
    s.box->LoadState(saved);
    EXPECT_EQ(int(s.box->GetCheck()), 1);
    // The default is 2 from the definition above, so the fallback can be told from the current
    // state 1.
    MXmlItem empty(MStringT<60>("B"));
    s.box->LoadState(empty);
    EXPECT_EQ(int(s.box->GetCheck()), 2) << "without \"check\": the default state";
    MXmlItem tampered(MStringT<60>("B"));
    tampered.SetAttribute(MStringAndHashT<24>("check"), MVariant(7));
    s.box->LoadState(tampered);
    EXPECT_EQ(int(s.box->GetCheck()), 2);
    EXPECT_EQ(s.counter.changes, 0) << "neither definition nor state raises the change";
}

// GetImage refuses an unknown state; a caller's char set behind the box's
// back still paints, as off, instead of ending the paint pass. Painted in
// the built-in style, whose box marks tell the states apart.
TEST(CheckBox, AnUnknownStatePaintsAsOffAndGetImageRefusesIt)
{
    MControlTestRig rig({40, 20});
    // Declared after the rig and therefore destroyed before it, although window and drawer hold
    // plain pointers to it. That is why the window is reset at the end of the test.
    std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(rig.gui.module);
    if (style == nullptr)
        GTEST_SKIP() << "the built-in style was not built";
    rig.Window->Style = style.get();
    rig.Drawer.Style = style.get();
    char outside = 0;
    auto* box = new MCheckBox(*rig.Window, MStringT<60>("B"), MContent(), &outside);
    box->Set(MControl::ControlFlag::AutoSize, false);
    box->Position = {2, 2};
    box->Size = {30, 16};
    rig.Initialize();
    auto const picture = [&](int state)
    {
        // Writes the state past SetCheck, so the box does not learn of it and has to be
        // invalidated by hand.
        outside = char(state);
        box->Invalidate();
        rig.Paint();
        MBitmap const& b = rig.Bitmap;
        // Copies the pixels, 40 x 20 x 4 = 3200 bytes, because the next paint reuses the bitmap.
        return std::vector<unsigned char>(b.Pixels, b.Pixels + std::size_t(b.Width) * std::size_t(b.Height) * 4);
    };
    auto const off = picture(0);
    EXPECT_NE(picture(1), off) << "the on mark shows";
    EXPECT_NE(picture(2), off) << "the grayed mark shows";
    EXPECT_EQ(picture(7), off) << "an unknown state paints as off";
    // Caught by hand instead of with EXPECT_THROW, so that the message can be compared as well.
    try
    {
        box->GetImage(7);
        ADD_FAILURE() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(MTestText::Str(e.GetMessage()), "Invalid checkbox state to get image to.");
    }
    // State 2 is valid but has no image here, so the result is null and nothing is thrown.
    EXPECT_EQ(box->GetImage(2), nullptr);
    // The window goes before its style.
    rig.Window.reset();
}

TEST(CheckBox, GroupsAndBoxesUnlinkWhicheverIsDestroyedFirst)
{
    MControlTestRig rig;
    {
        auto group = std::make_unique<MCheckBoxGroup>();
        auto box = std::make_unique<MCheckBox>(*rig.Window, MStringT<60>("A"), MContent(), char(1));
        group->Add(*box);
        group.reset();
        EXPECT_EQ(box->Group, nullptr);
        // Without its group the box toggles again and goes off; in a group, a click would have
        // left it on.
        box->Click(V(0, 0));
        EXPECT_EQ(int(box->GetCheck()), 0);
    }
    {
        MCheckBoxGroup group;
        auto a = std::make_unique<MCheckBox>(*rig.Window, MStringT<60>("A"), MContent(), char(1));
        auto b = std::make_unique<MCheckBox>(*rig.Window, MStringT<60>("B"), MContent(), char(0));
        group.Add(*a);
        group.Add(*b);
        a.reset();
        EXPECT_EQ(group.Boxes, (std::vector<MCheckBox*>{b.get()}));
        // The destroyed box was the current one. The group does not pass that role to b, which is
        // off; the click below does.
        EXPECT_EQ(group.Current, nullptr);
        b->Click(V(0, 0));
        EXPECT_EQ(group.Current, b.get());
    }
}
} // namespace MCheckBoxTest
