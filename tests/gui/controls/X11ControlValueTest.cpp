// The value-bound control on a real display: its value bar and interval
// text as the server shows them equal the headless rig's picture, and a
// hundred repaints of a reversed interval edit nothing.
#include "controls/MControlValue.h"

#include "controls/MKnob.h"
#include "menus/MMenu.h"
#include <xkbcommon/xkbcommon-keysyms.h>

#include "drawer/MDrawer.h"
#include "streams/MFileStream.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "values/MValue.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace X11ControlValueTest
{
// A fixed value for the picture: ratio, origin and text.
class FixedValue : public MValue
{
public:
    // The pointer is kept as it is, not copied, so the text must outlive the value; the callers
    // here pass string literals.
    FixedValue(double ratio, char const* text) : ratio(ratio), text(text) {}
    bool SetDefault() override { return false; }
    void LoadDefinition(MXmlItem&) override {}
    MStringT<60> GetText_() const override { return MStringT<60>(text); }
    bool SetText_(MStringT<60> const&) override { return false; }
    void EnsureRange() override {}
    bool UpDown(int, int) override { return false; }
    bool Increase(int) override { return false; }
    double GetRatio() const override { return ratio; }
    // The call is counted before the ratio is stored, so writing back the same ratio counts too.
    // That is how the test notices a repaint that edits the value without changing it.
    bool SetRatio(double r) override
    {
        ++sets;
        ratio = r;
        return true;
    }
    MStringT<60> GetRatioText(double) const override { return MStringT<60>(); }
    double ParseRatioText(MStringT<60> const&) const override { return 0.0; }
    int GetAvailableValueCount() override { return 0; }
    double GetOrigin() const override { return 0.2; }

    double ratio;
    char const* text;
    int sets = 0;
};

// A window that fills itself with one colour.
class Backdrop : public MControl
{
public:
    explicit Backdrop(MControl& parent) : MControl(parent, MStringT<60>("W")) {}
    bool PaintBackground(MDrawer& drawer) override
    {
        // The corners are inclusive: a 160 by 40 window is filled from 0,0 to 159,39. Every pixel
        // the control leaves bare thus has a known colour in both pictures.
        drawer.FillRectangle(MRectT<int>(0, 0, Size.x - 1, Size.y - 1), MColor(30, 30, 60, 255), MColorOp::Copy);
        return true;
    }
};

// Counts the change notifications of the control it is added to; it tells how often a change was
// announced, not which value changed.
class Counter : public MEventTarget
{
public:
    void OnChange(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

// Both the headless and the server scene take their colours and fonts from here. A setting made
// for only one of them would show up as differing pixels.
void Answer(MTestStyle& style)
{
    style.ValueButtonColor = MColor(200, 40, 40, 160);
    // The lambda captures nothing, so the style can keep it after this function returns.
    style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
    {
        return color == MStdColor::Shape ? MColor(20, 200, 90, 255) : MColor(230, 230, 230, 255);
    };
    MControlTestRig::LoadFonts(style);
}

// The scene: a reversed interval with its value bar in a 160 by 40 window.
MControlValue& Build(MControl& window, FixedValue*& low, Counter& counter)
{
    window.Set(MControl::ControlFlag::AutoSize, false);
    window.Size = {160, 40};
    // Handed back through the reference parameter so that the test can read its count of writes
    // later. At 0.7 it lies above the 0.2 bound as the maximum, which makes the interval a
    // reversed one.
    low = new FixedValue(0.7, "0.70");
    auto& control = *new MControlValue(window, MStringT<60>("Val"), nullptr, 0);
    // Bound in reverse order with KeepOrder on, so that nothing puts them in
    // order before the repaints.
    control.SetOption(MControlValue::Option::KeepOrder, true);
    control.MaxValue = new FixedValue(0.2, "0.20");
    control.OwnsMaxValue = 1;
    control.SetValue(low, 1);
    control.Set(MControl::ControlFlag::AutoSize, false);
    control.Position = {10, 10};
    control.Size = {140, 20};
    control.SetOption(MControlValue::Option::ValueBar, true);
    // These two select the metrics that the test fills with 200 and 255. They must be the same two
    // in both GUIs, or the bars are painted differently.
    control.OpacityMetric = MStyleMetrics::UnitAlphaValueButton;
    control.ColorMetric = MStyleMetrics::UnitColorizeValueButton;
    // Added after both ends are bound, so nothing announced during the set-up is counted.
    control.OnChange.Add(&counter, &Counter::OnChange);
    return control;
}

class X11ControlValue : public MX11Test
{
};

TEST_F(X11ControlValue, TheServerShowsTheHeadlessPictureAndRepaintsEditNothing)
{
    std::vector<std::uint32_t> headless;
    {
        // The rig lives in this inner block and is gone before the X11 GUI is made, because only
        // one GUI module may exist at a time. Only the pixel words outlive it.
        MControlTestRig rig({160, 40});
        rig.Window.reset(new Backdrop(rig.gui.root));
        Answer(rig.gui.style);
        rig.gui.style.Metrics[MStyleMetrics::UnitAlphaValueButton] = 200;
        rig.gui.style.Metrics[MStyleMetrics::UnitColorizeValueButton] = 255;
        FixedValue* low = nullptr;
        Counter counter;
        Build(*rig.Window, low, counter);
        rig.Initialize();
        rig.Paint();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 160; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                // Row by row, with alpha dropped: the backdrop 30, 30, 60 becomes 0x1E1E3C, and
                // pixel 100,20 lands at index 20 * 160 + 100 = 3300.
                headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    Answer(gui.style);
    gui.style.Metrics[MStyleMetrics::UnitAlphaValueButton] = 200;
    gui.style.Metrics[MStyleMetrics::UnitColorizeValueButton] = 255;
    {
        // The window sits in its own block so that it is destroyed before the GUI it belongs to.
        Backdrop window(gui.root);
        FixedValue* low = nullptr;
        Counter counter;
        MControlValue& control = Build(window, low, counter);
        gui.ShowTopWindow(window, "Value", {160, 40});
        // Now in order on every later step: the reversed ends are only shown.
        control.SetOption(MControlValue::Option::KeepOrder, false);
        for (int frame = 0; frame < 100; ++frame)
        {
            // Marks the control dirty again in each round; without it the later ticks would have
            // nothing of this control to repaint.
            control.Invalidate();
            gui.Tick();
        }
        gui.Settle();
        // Two separate checks: the counter sees announced changes, while the count of writes also
        // catches one made silently.
        EXPECT_EQ(counter.changes, 0);
        EXPECT_EQ(low->sets, 0);
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, 160, 40);
        // Has to stop the test on a mismatch, since the loop below indexes both pictures with the
        // same i.
        ASSERT_EQ(shown.size(), headless.size());
        int wrong = 0;
        // Each differing pixel is counted but only the first five are reported. The index is
        // turned back into coordinates: 3300 gives x = 3300 % 160 = 100 and y = 3300 / 160 = 20.
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != headless[i] && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << i % 160 << "," << i / 160 << ": server " << std::hex << shown[i]
                              << ", headless " << headless[i];
        EXPECT_EQ(wrong, 0);
        // The bar is there: the value-button colour over the backdrop.
        EXPECT_NE(shown[std::size_t(20) * 160 + 100], shown[std::size_t(20) * 160 + 145]);
        window.DestroySystemWindow();
    }
}
// An enumeration of five values for the value button.
class EnumValue : public FixedValue
{
public:
    EnumValue() : FixedValue(0.5, "") { discrete = true; }
    MStringT<60> GetText_() const override { return MStringT<60>(Names[Index()]); }
    int GetAvailableValueCount() override { return 5; }
    // The index is not checked and must be 0 to 4, matching the count given above and the length
    // of Names.
    MContent GetAvailableValueContent(int index) override { return MContent(Names[index], MSet<char>(24)); }
    // Stores the ratio directly instead of through SetRatio, so a choice is recorded in chosen and
    // not in sets. Index 4 gives 4 / 4.0 = 1.0.
    bool SetAvailableValue(int index) override
    {
        chosen.push_back(index);
        ratio = index / 4.0;
        return true;
    }
    double GetOrigin() const override { return 0.0; }
    // Adding 0.5 rounds to the nearest step: the initial 0.5 gives int(2.5) = 2, "Mid", and 1.0
    // gives int(4.5) = 4, "Max". A ratio outside 0 to 1 could index past Names.
    int Index() const { return int(ratio * 4.0 + 0.5); }

    static constexpr char const* Names[5] = {"Off", "Low", "Mid", "High", "Max"};
    std::vector<int> chosen;
};

// Shift + click on a value button of five values opens the plain value menu
// as a pop-up window with the current value in bold and red; a real click
// on an item chooses it, and the button shows the new value.
TEST_F(X11ControlValue, AValueButtonsMenuIsAPopupWhoseItemChoosesTheValue)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    Answer(gui.style);
    MColor const red(250, 10, 10, 255);
    // Replaces the colour answer installed just before. Red must be a colour nothing else is
    // given, because the test finds the current row by looking for exactly this value.
    gui.style.ColorAnswer = [red](MStdColor::Enum color, MControl*, MControlState::Set)
    {
        return color == MStdColor::Red    ? red
               : color == MStdColor::Text ? MColor(230, 230, 230, 255)
                                          : MColor(20, 200, 90, 255);
    };
    {
        Backdrop window(gui.root);
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {200, 60};
        auto* const value = new EnumValue();
        auto& button = *new MValueButton(window, MStringT<60>("VB"), value, 1);
        button.Set(MControl::ControlFlag::AutoSize, false);
        button.Position = {20, 20};
        button.Size = {160, 20};
        Counter counter;
        button.OnChange.Add(&counter, &Counter::OnChange);
        gui.ShowTopWindow(window, "Values", {200, 60});
        MVector2DT<int> const at = display.OnRoot(window);
        ASSERT_GE(at.x, 0);
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        // Taken while the button still shows "Mid", for the comparison at the end.
        std::vector<std::uint32_t> const before = display.ReadPixels(d->View, 200, 60);

        // The button covers 20 to 179 across and 20 to 39 down, so 60,30 is a point inside it,
        // 40,10 in its own coordinates.
        display.WarpPointer(at.x + 60, at.y + 30);
        gui.Settle();
        // Shift goes down before the button and comes up after it, so that both the press and the
        // release happen with Shift held.
        display.FakeKey(XKB_KEY_Shift_L, true);
        display.FakeButton(1, true);
        display.FakeButton(1, false);
        display.FakeKey(XKB_KEY_Shift_L, false);
        ASSERT_TRUE(gui.WaitFor([&] { return button.ValueSetMenu != nullptr; }));
        auto& menu = static_cast<MMenu&>(*button.ValueSetMenu);
        // The menu object can exist before its system window does, so the window is waited for
        // separately.
        ASSERT_TRUE(gui.WaitFor([&] { return MWindowSystemX11::GetDescriptor(menu) != nullptr; }));
        gui.Settle();
        for (int i = 0; i < 5; ++i)
            gui.Tick();
        gui.Settle();
        MX11WindowDescriptor* const m = MWindowSystemX11::GetDescriptor(menu);
        ASSERT_NE(m, nullptr);
        // A window with a frame is mapped through that frame; without one, the view itself is
        // asked.
        EXPECT_TRUE(display.IsMapped(m->Frame != 0 ? m->Frame : m->View));
        ASSERT_EQ(menu.GetItemCount(), 5);
        // The current value's row holds the red text, no other row does.
        MRectT<int> const current = menu.GetItemRect(2);
        // An empty rectangle would make the row test below meaningless.
        ASSERT_GT(current.y2, current.y1);
        std::vector<std::uint32_t> const shown = display.ReadPixels(m->View, menu.Size.x, menu.Size.y);
        ASSERT_EQ(shown.size(), std::size_t(menu.Size.x) * std::size_t(menu.Size.y));
        int inside = 0, outside = 0;
        std::uint32_t const want = std::uint32_t(red.R) << 16 | std::uint32_t(red.G) << 8 | red.B;
        // Only the row decides, with both of its ends included; the column of a red pixel does not
        // matter.
        for (int y = 0; y < menu.Size.y; ++y)
            for (int x = 0; x < menu.Size.x; ++x)
                if (shown[std::size_t(y) * std::size_t(menu.Size.x) + std::size_t(x)] == want)
                    ++(y >= current.y1 && y <= current.y2 ? inside : outside);
        // Both checks are needed: the first fails if no row is red, the second if another row is
        // red as well.
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);

        // Click the fifth item.
        MRectT<int> const last = menu.GetItemRect(4);
        // Item rectangles are relative to the menu, while the pointer moves in root coordinates,
        // so the menu's own place is added to the middle of the item.
        MVector2DT<int> const menuAt = display.OnRoot(menu);
        display.WarpPointer(menuAt.x + (last.x1 + last.x2) / 2, menuAt.y + (last.y1 + last.y2) / 2);
        gui.Settle();
        display.FakeButton(1, true);
        display.FakeButton(1, false);
        ASSERT_TRUE(gui.WaitFor(
            [&]
            {
                gui.Tick();
                return !value->chosen.empty();
            }));
        // Comparing the whole list also rules out a second choice from the same click.
        EXPECT_EQ(value->chosen, (std::vector<int>{4}));
        EXPECT_EQ(counter.changes, 1);
        for (int i = 0; i < 3; ++i)
            gui.Tick();
        gui.Settle();
        EXPECT_FALSE(display.IsMapped(m->Frame != 0 ? m->Frame : m->View)) << "the menu closed";
        std::vector<std::uint32_t> const after = display.ReadPixels(d->View, 200, 60);
        EXPECT_NE(before, after) << "the button shows the new value";
        window.DestroySystemWindow();
    }
}
} // namespace X11ControlValueTest
