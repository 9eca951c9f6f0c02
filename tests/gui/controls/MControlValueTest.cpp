// The value-bound control on the control test rig with a recording value:
// the interval order and its text, the styled content, the value bar, the
// report order of resets and of the default menu, the value-set windows and
// the plain menu, cycling, the text-entry prompts and the view state.
#include "controls/MControlValue.h"
#include "controls/MControlBuilding.h"

#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "controls/MSwitcher.h"
#include "controls/MTracker.h"
#include "controls/MSpacer.h"
#include "controls/MStatic.h"
#include "core/MWindows.h"
#include "dialogs/MEditTextDialog.h"
#include "layouts/MLayoutSide.h"
#include "menus/MMenu.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MTestText.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MControlValueTest
{
using MTestText::Owned;
// A text copied into the string (a char pointer alone is kept as a
// literal).
using Ev = MSystemEventParams;
using MTestText::Str;

// A value that records what the control asks of it: SetRatio, SetDefault,
// SetAvailableValue and SetText_, with scripted available values (their
// texts), optimal column count, text and default state.
class RecordingValue : public MValue
{
public:
    // With the default arguments the ratio equals defaultRatio, so a value built without a ratio
    // starts in its default state. The items are the texts of the available values; an empty list
    // means there are none to choose.
    explicit RecordingValue(std::vector<std::string> items = {}, double ratio = 0.5, bool isDiscrete = true)
        : items(std::move(items)), ratio(ratio)
    {
        // The flag is inherited from MValue, so it is assigned in the body; a constructor's
        // initialiser list can name only its own class's members and direct bases.
        discrete = isDiscrete;
    }

    // Counts the call even when the ratio is already at the default, and returns true only if the
    // ratio moved. Tests can thus tell "was asked to reset" (defaults) from "did change" (the
    // result).
    bool SetDefault() override
    {
        ++defaults;
        bool const changed = ratio != defaultRatio;
        ratio = defaultRatio;
        return changed;
    }
    bool IsDefault() const override { return ratio == defaultRatio; }
    void LoadDefinition(MXmlItem&) override {}
    // The scripted text wins while it is not empty; otherwise the ratio is shown with two
    // decimals, so 0.2 reads "0.20". The interval texts expected below, such as "0.20 .. 0.70",
    // are built from this.
    MStringT<60> GetText_() const override
    {
        if (!text.empty())
            return Owned(text);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", ratio);
        // The text has to be copied because buffer is a local array that ends with this call.
        return Owned(buffer);
    }
    // The entered text is recorded but not parsed: whatever it says, the ratio becomes 0.25 and
    // the answer is true. Expect 0.25, not the typed number, after a text entry or a loaded state.
    bool SetText_(MStringT<60> const& entered) override
    {
        texts.push_back(Str(entered));
        ratio = 0.25;
        return true;
    }
    void EnsureRange() override { ++ensures; }
    bool UpDown(int, int) override { return false; }
    bool Increase(int) override { return false; }
    double GetRatio() const override { return ratio; }
    // Records the request before comparing, so a call that changes nothing still shows up in
    // ratios. The ratio is taken as given, without a range check.
    bool SetRatio(double r) override
    {
        ratios.push_back(r);
        bool const changed = r != ratio;
        ratio = r;
        return changed;
    }
    MStringT<60> GetRatioText(double) const override { return MStringT<60>(); }
    double ParseRatioText(MStringT<60> const&) const override { return 0.0; }
    int GetAvailableValueCount() override { return int(items.size()); }
    // The index is not checked, so it must lie in 0 to items.size() - 1.
    MContent GetAvailableValueContent(int index) override
    {
        return MContent(Owned(items[std::size_t(index)]), MSet<char>(24));
    }
    // Spreads the indices evenly over 0 to 1: of five items, index 4 gives 4 / 4 = 1.0 and index 1
    // gives 1 / 4 = 0.25. With one item or none the ratio is 0, which avoids dividing by zero. The
    // index is not checked, so a stray one passed on by the control would appear in chosen.
    bool SetAvailableValue(int index) override
    {
        chosen.push_back(index);
        ratio = items.size() > 1 ? double(index) / double(items.size() - 1) : 0.0;
        return true;
    }
    int GetOptimalColumnCount() override { return columns; }
    double GetOrigin() const override { return origin; }

    std::vector<std::string> items;
    // Tests write this field directly to move the value behind the control's back: no entry in
    // ratios and no event results, so whatever is recorded afterwards was done by the control.
    double ratio;
    double defaultRatio = 0.5;
    double origin = 0.0;
    int columns = 0;
    std::string text;
    int defaults = 0;
    int ensures = 0;
    std::vector<double> ratios;
    std::vector<int> chosen;
    std::vector<std::string> texts;
};

// Receives the control's OnChange and OnStateRestored events and counts them apart. The counts add
// up over a test, so later expectations include the earlier steps.
class Counter : public MEventTarget
{
public:
    void OnChange(MOnNotifyParams&) { ++changes; }
    void OnState(MOnNotifyParams&) { ++states; }
    int changes = 0;
    int states = 0;
};

// Builds the texts stem0, stem1 and so on, so Items(3) gives "v0", "v1", "v2". The number in each
// text equals the value's index, which makes the expected menus easy to read.
std::vector<std::string> Items(int count, char const* stem = "v")
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back(stem + std::to_string(i));
    return items;
}

// One control in a 200 x 60 rig window, bound to one value or to a pair forming an interval. The
// values are handed over with the owning argument 1, so the control disposes of them. The value
// and maximum pointers here merely observe: they do not follow a later SetValue or LoadDefinition
// and must not be used once the control has let go of the objects.
struct Scene
{
    // Members are initialised in the order of their declaration, so rig must stay declared before
    // control, whose initialiser uses rig.Window.
    explicit Scene(RecordingValue* value, RecordingValue* maximum = nullptr)
        : rig({200, 60}), value(value), maximum(maximum),
          control(*new MControlValue(*rig.Window, MStringT<60>("Val"), value, 1, maximum, 1))
    {
        // Without automatic sizing the control keeps the position and size set here, which the
        // pixel checks of the value bar build on.
        control.Set(MControl::ControlFlag::AutoSize, false);
        control.Position = {10, 10};
        control.Size = {100, 20};
        control.OnChange.Add(&counter, &Counter::OnChange);
        control.OnStateRestored.Add(&counter, &Counter::OnState);
        rig.Initialize();
        // Clears what setting up may have reported, so a test counts only its own change events.
        // The states count is not cleared here.
        counter.changes = 0;
    }
    // Reads the content as it stands without refreshing it. A test that wrote to a value's ratio
    // must first call something that rebuilds the content, such as ActualiseContent or a paint.
    std::string Shown() { return Str(control.GetContentRef().GetText()); }
    MControlTestRig rig;
    RecordingValue* value;
    RecordingValue* maximum;
    MControlValue& control;
    Counter counter;
};

// The interval starts in order and is then reversed through the fields, which raises no event.
// ActualiseContent has to exchange the two ratios and report that as one change, not one per
// value; a second call finds 0.2 below 0.7 and stays silent.
TEST(ControlValue, AReversedIntervalIsSwappedOnceWithOneChangeEvent)
{
    Scene s(new RecordingValue({}, 0.2), new RecordingValue({}, 0.7));
    s.value->ratio = 0.7;
    s.maximum->ratio = 0.2;
    s.control.ActualiseContent();
    EXPECT_EQ(s.value->ratio, 0.2);
    EXPECT_EQ(s.maximum->ratio, 0.7);
    EXPECT_EQ(s.counter.changes, 1);
    EXPECT_EQ(s.Shown(), "0.20 .. 0.70");
    s.control.ActualiseContent();
    EXPECT_EQ(s.counter.changes, 1) << "in order now";
}

TEST(ControlValue, KeepOrderShowsTheReversedInterval)
{
    Scene s(new RecordingValue({}, 0.2), new RecordingValue({}, 0.7));
    // The option must be set before the ratios are reversed and the content is refreshed, as
    // ActualiseContent would otherwise swap them.
    s.control.SetOption(MControlValue::Option::KeepOrder, true);
    s.value->ratio = 0.7;
    s.maximum->ratio = 0.2;
    s.control.ActualiseContent();
    EXPECT_EQ(s.value->ratio, 0.7);
    EXPECT_EQ(s.counter.changes, 0);
    EXPECT_EQ(s.Shown(), "0.70 .. 0.20");
    EXPECT_EQ(s.control.GetContentRef().GetTextFlags(), 25);
}

// Drawing and measuring may refresh the shown text but must not touch the values, or a mere
// repaint would raise change events. The swap is left to Actualise, called at the end.
TEST(ControlValue, PaintingAReversedIntervalNeverEditsIt)
{
    Scene s(new RecordingValue({}, 0.2), new RecordingValue({}, 0.7));
    s.value->ratio = 0.7;
    s.maximum->ratio = 0.2;
    for (int frame = 0; frame < 100; ++frame)
        s.rig.Paint();
    int width = 0, height = 0;
    s.control.GetMinimalClientAreaSize(width, height);
    EXPECT_EQ(s.counter.changes, 0);
    // An empty list shows that SetRatio was not called at all, not even with an unchanged ratio.
    EXPECT_TRUE(s.value->ratios.empty());
    EXPECT_EQ(s.Shown(), "0.70 .. 0.20");
    // The next user step puts it in order.
    s.control.Actualise();
    EXPECT_EQ(s.counter.changes, 1);
    EXPECT_EQ(s.value->ratio, 0.2);
}

TEST(ControlValue, ContentWithoutValueOrOfASingleValue)
{
    Scene s(nullptr);
    s.control.ActualiseContent();
    EXPECT_EQ(s.Shown(), "");
    EXPECT_EQ(s.control.GetContentRef().GetTextFlags(), 24);
    // SetValue rebuilds the content itself: the next line reads the new text with no
    // ActualiseContent in between.
    s.control.SetValue(new RecordingValue({}, 0.3), 1);
    EXPECT_EQ(s.Shown(), "0.30");
    EXPECT_EQ(s.control.GetContentRef().GetTextFlags(), 25);
    EXPECT_EQ(s.control.GetContentRef().GetData()->TextColor, MStdColor::Text) << "no colour metric";
}

// Between the ends each channel is (button * mix + shape * (255 - mix)) >> 8. For mix 128 the red
// is (250 * 128 + 10 * 127) >> 8 = 33270 >> 8 = 129. The ends must give the exact colours, which
// the formula alone would miss: at 255 it yields 63750 >> 8 = 249 instead of 250. A mix above 255
// counts as 255, and the alpha comes from the shape, so 200 and not 77.
TEST(ControlValue, ColourMixTable)
{
    MColor const shape(10, 20, 30, 200);
    MColor const button(250, 130, 90, 77);
    struct Case
    {
        int mix;
        MColor expected;
    } const cases[] = {
        {0, shape},
        {255, MColor(250, 130, 90, 200)},
        {128, MColor((250 * 128 + 10 * 127) >> 8, (130 * 128 + 20 * 127) >> 8, (90 * 128 + 30 * 127) >> 8, 200)},
        {1, MColor((250 + 10 * 254) >> 8, (130 + 20 * 254) >> 8, (90 + 30 * 254) >> 8, 200)},
        {400, MColor(250, 130, 90, 200)},
    };
    for (Case const& c : cases)
    {
        MColor const got = MControlValue::MixValueColor(shape, button, c.mix);
        EXPECT_EQ(got.R, c.expected.R) << c.mix;
        EXPECT_EQ(got.G, c.expected.G) << c.mix;
        EXPECT_EQ(got.B, c.expected.B) << c.mix;
        EXPECT_EQ(got.A, c.expected.A) << c.mix;
    }
}

// Goes through three sources of the content's look in turn: the control's own ContentOpacity, the
// style metrics once they are named, and neither when StyledContent is off.
TEST(ControlValue, StyledContentTakesTheOpacityAndColourMetrics)
{
    Scene s(new RecordingValue({}, 0.3));
    MTestStyle& style = s.rig.gui.style;
    style.Metrics[MStyleMetrics::UnitAlphaValueButton] = 140;
    style.Metrics[MStyleMetrics::UnitColorizeValueButton] = 200;
    style.ValueButtonColor = MColor(255, 0, 0, 127);
    // Answers every colour query with the same blue, so red in the result can come only from
    // ValueButtonColor. The alpha of 99 marks which of the two colours supplies the final alpha.
    style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(0, 0, 255, 99);
    };
    s.control.ContentOpacity = 90;
    s.control.ActualiseContent();
    EXPECT_EQ(s.control.GetContentRef().GetData()->TextAlpha, 90) << "no opacity metric: the byte";
    // Once a metric is named, the style's 140 takes the place of the control's own 90.
    s.control.OpacityMetric = MStyleMetrics::UnitAlphaValueButton;
    s.control.ColorMetric = MStyleMetrics::UnitColorizeValueButton;
    s.control.ActualiseContent();
    MContentData const& data = *s.control.GetContentRef().GetData();
    EXPECT_EQ(data.TextAlpha, 140);
    EXPECT_EQ(data.ImageAlpha, 140);
    // mix = 200 * (127 + 1) >> 8 = 100.
    EXPECT_EQ(int(data.TextColor), -1);
    // With the mix of 100 the red is 25500 >> 8 = 99 and the blue, weighted by 255 - 100 = 155, is
    // 39525 >> 8 = 154.
    EXPECT_EQ(data.Color.R, (255 * 100) >> 8);
    EXPECT_EQ(data.Color.G, 0);
    EXPECT_EQ(data.Color.B, (255 * 155) >> 8);
    EXPECT_EQ(data.Color.A, 99);
    // The metrics and the ContentOpacity of 90 stay set, yet the text returns to full opacity,
    // since the option switches both off together.
    s.control.SetOption(MControlValue::Option::StyledContent, false);
    s.control.ActualiseContent();
    EXPECT_EQ(s.control.GetContentRef().GetData()->TextAlpha, 255);
}

// The bar must begin at the origin's ratio rather than at the edge. The test samples its first and
// last pixel and the neighbour just outside each, so a shift by a single pixel fails. Only the red
// channel is compared, the bar's colour being pure red.
TEST(ControlValue, TheValueBarSpansFromTheOriginToTheVisualRatio)
{
    Scene s(new RecordingValue({}, 0.75));
    s.value->origin = 0.25;
    s.rig.gui.style.ValueButtonColor = MColor(255, 0, 0, 255);
    s.control.SetOption(MControlValue::Option::ValueBar, true);
    s.rig.Paint();
    // The rectangle is relative to the control, so the control's position is added to reach window
    // pixels. It is read after painting and reused for the vertical bar below.
    MRectT<int> const r = s.control.ClientRect;
    int const x0 = s.control.Position.x + r.x1;
    int const y = s.control.Position.y + (r.y1 + r.y2) / 2;
    int const w = r.x2 - r.x1;
    int const a = x0 + int(std::rint(0.25 * w));
    int const b = x0 + int(std::rint(0.75 * w));
    EXPECT_EQ(s.rig.Pixel(a, y).R, 255);
    EXPECT_EQ(s.rig.Pixel(b, y).R, 255);
    EXPECT_NE(s.rig.Pixel(a - 1, y).R, 255);
    EXPECT_NE(s.rig.Pixel(b + 1, y).R, 255);
    // Vertical: from the bottom up.
    s.control.SetOption(MControlValue::Option::HorizontalBar, false);
    s.rig.Paint();
    int const x = s.control.Position.x + (r.x1 + r.x2) / 2;
    int const h = r.y2 - r.y1;
    int const bottom = s.control.Position.y + r.y2;
    // Vertical ratios count upwards from the lower edge while y grows downwards, hence the
    // subtraction. The ratio 0.5 lies inside the bar from 0.25 to 0.75; the lower edge itself
    // stands for ratio 0, outside it.
    EXPECT_EQ(s.rig.Pixel(x, bottom - int(std::rint(0.5 * h))).R, 255);
    EXPECT_NE(s.rig.Pixel(x, bottom).R, 255) << "below the origin";
}

// The menus the control runs modally: their item texts, and the scripted
// choice (the value of the item to choose; -1 closes without one).
std::vector<std::vector<std::string>> Menus;

// Answers each menu that is run modally with a fixed choice and records its item texts in Menus.
// Create it after the Scene, so that it is destroyed first and its reference to the rig's window
// system still holds in the destructor.
struct MenuScript
{
    MenuScript(MRecordingWindowSystem& system, long long choice) : system(system)
    {
        // Menus lives at namespace level and outlasts a test, so it is emptied here; Menus[0] is
        // then the first menu opened under this script.
        Menus.clear();
        MChooseInMenus(system,
                       [choice](MMenu& menu)
                       {
                           std::vector<std::string> texts;
                           for (int i = 0; i < menu.GetItemCount(); ++i)
                               texts.push_back(Str(menu.GetMenuItem(i)->Text));
                           Menus.push_back(texts);
                           return choice;
                       });
    }
    // Takes the scripted step out of the system and puts the static RightClickDefault back to
    // false; left set, it would carry over into the tests that follow.
    ~MenuScript()
    {
        system.modalStep = nullptr;
        MWindows::RightClickDefault = false;
    }
    MRecordingWindowSystem& system;
};

// The table says that Command held alone inverts the setting, while with any other modifiers the
// setting stands as it is. With the setting off, Command resets but Command and Shift opens the
// menu; with it on, Command opens the menu but Command and Option resets.
TEST(ControlValue, RightClickOpensTheMenuOrResetsByTheSetting)
{
    struct Case
    {
        bool setting;
        std::uint8_t flags;
        bool menu;
    } const cases[] = {
        {false, 0, true},
        {false, Ev::FlagCommand, false},
        {false, Ev::FlagCommand | Ev::FlagShift, true},
        {false, Ev::FlagOption, true},
        {true, 0, false},
        {true, Ev::FlagCommand, true},
        {true, Ev::FlagCommand | Ev::FlagOption, false},
    };
    for (Case const& c : cases)
    {
        // Both ratios start away from the default of 0.5, so a reset changes both values; it must
        // still be reported as one change event.
        Scene s(new RecordingValue({}, 0.9), new RecordingValue({}, 0.95));
        MenuScript const script(s.rig.gui.system, -1);
        MWindows::RightClickDefault = c.setting;
        Ev event;
        event.type = Ev::RightRelease;
        event.flags = c.flags;
        bool const answer = s.control.Default(&event);
        EXPECT_EQ(Menus.size(), c.menu ? 1u : 0u) << c.setting << " " << int(c.flags);
        // An opened menu counts as handled even when it is closed without a choice, although
        // DefaultMenu itself then returns false.
        EXPECT_EQ(answer, true);
        EXPECT_EQ(s.value->defaults, c.menu ? 0 : 1);
        EXPECT_EQ(s.maximum->defaults, c.menu ? 0 : 1);
        EXPECT_EQ(s.counter.changes, c.menu ? 0 : 1);
    }
}

// The result of Default tells whether a value changed, while the event tells that a reset took
// place. Here the value already sits at 0.5, so the answer is false and the event comes all the
// same.
TEST(ControlValue, ResetReportsAChangeEventEvenWithoutChange)
{
    {
        Scene s(new RecordingValue({}, 0.5));
        EXPECT_FALSE(s.control.Default(nullptr));
        EXPECT_EQ(s.value->defaults, 1);
        EXPECT_EQ(s.counter.changes, 1);
    }
    // Without a value only the maximum is reset, and a null event always
    // resets.
    Scene t(nullptr);
    EXPECT_FALSE(t.control.Default(nullptr));
    EXPECT_EQ(t.counter.changes, 1);
}

// The scripted choice is an item's value, not its position: 1 resets and 2 is the help item.
// DefaultMenu returns true when an item was chosen, whether or not it changed the value.
TEST(ControlValue, TheDefaultMenuResetsOnItsFirstItemAndOffersHelpWithAHelpText)
{
    Scene s(new RecordingValue({}, 0.9));
    {
        MenuScript const script(s.rig.gui.system, 1);
        EXPECT_TRUE(s.control.DefaultMenu());
        ASSERT_EQ(Menus.size(), 1u);
        EXPECT_EQ(Menus[0], (std::vector<std::string>{"Default value"}));
        EXPECT_EQ(s.value->ratio, 0.5);
        EXPECT_EQ(s.counter.changes, 1);
    }
    s.control.Help = "The decay time.";
    {
        MenuScript const script(s.rig.gui.system, -1);
        // The first block reset the ratio to 0.5, so it is moved away again to make an unwanted
        // reset visible.
        s.value->ratio = 0.9;
        EXPECT_FALSE(s.control.DefaultMenu());
        EXPECT_EQ(Menus[0], (std::vector<std::string>{"Default value", "Help"}));
        EXPECT_EQ(s.value->ratio, 0.9) << "closed without a choice";
        EXPECT_EQ(s.counter.changes, 1);
    }
    {
        MenuScript const script(s.rig.gui.system, 2);
        EXPECT_TRUE(s.control.DefaultMenu()) << "help";
        // Still the one reset from the first block: choosing help must not reset the value.
        EXPECT_EQ(s.value->defaults, 1);
    }
}

// Steps wrap at both ends of the list. From index 0 of five, -1 leads to 4; from there, 2 leads to
// 6, which wraps to 1. A continuous value and an interval are left alone, even with a list of five
// to step through.
TEST(ControlValue, CycleValueWrapsDiscreteSingleValuesOnly)
{
    {
        Scene s(new RecordingValue(Items(5), 0.0));
        s.control.CycleValue(-1);
        EXPECT_EQ(s.value->chosen, (std::vector<int>{4}));
        EXPECT_EQ(s.counter.changes, 1);
        s.control.CycleValue(2);
        EXPECT_EQ(s.value->chosen, (std::vector<int>{4, 1}));
    }
    {
        // The list is the same as above and only the discrete flag differs, so the flag alone
        // decides here.
        Scene continuous(new RecordingValue(Items(5), 0.0, false));
        continuous.control.CycleValue(1);
        EXPECT_TRUE(continuous.value->chosen.empty());
    }
    Scene interval(new RecordingValue(Items(5), 0.0), new RecordingValue(Items(5), 1.0));
    interval.control.CycleValue(1);
    EXPECT_TRUE(interval.value->chosen.empty());
    EXPECT_EQ(interval.counter.changes, 0);
}

// The window a value-set choice opens, described by its layouts: "T" for a
// top row, "L" for a column, then its controls: a button as its id and
// text ("2=v2", "*" before a bold one), a header as "<text>", a spacer as
// "_".
std::string DescribeWindow(MControl& window)
{
    std::string out;
    for (int i = 0; i < window.Layouts.GetCount(); ++i)
    {
        // The layouts are described in the order of the window's list, as are the controls within
        // each, so the expected strings fix the order as well as the content. A layout that is not
        // an MLayoutTop is written as "L".
        MLayoutBase& layout = *window.Layouts[i];
        out += i ? " " : "";
        out += dynamic_cast<MLayoutTop*>(&layout) != nullptr ? "T[" : "L[";
        for (int c = 0; c < layout.controls.GetCount(); ++c)
        {
            MControl& control = *layout.controls[c];
            out += c ? "," : "";
            if (auto* button = dynamic_cast<MButton*>(&control))
            {
                MContentData const* data = button->GetContentRef().GetData();
                // The outer parentheses keep the conditional apart from the additions: without
                // them the id and text would join only its second branch. A control of no known
                // kind is written as "?", so an unexpected one fails the comparison.
                out += (data != nullptr && data->Font == MStdFont::Bold ? "*" : "") + Str(button->ID) + "=" +
                       Str(button->GetContentRef().GetText());
            }
            else if (auto* header = dynamic_cast<MStatic*>(&control))
                out += "<" + Str(header->GetContentRef().GetText()) + ">";
            else if (dynamic_cast<MSpacer*>(&control) != nullptr)
                out += "_";
            else
                out += "?";
        }
        out += "]";
    }
    return out;
}

// Runs ShowValueSetMenu with a modal loop that describes the window and
// clicks the button with id click ("" closes without one).
struct WindowScript
{
    // The step captures this and writes windowId and described into the script, so the script must
    // stay in place until ShowValueSetMenu returns. If no window runs modally both strings stay
    // empty, which tests use to show that no button window appeared.
    WindowScript(Scene& scene, std::string click) : scene(scene)
    {
        scene.rig.gui.system.modalStep = [this, click](MControl& window)
        {
            windowId = Str(window.ID);
            described = DescribeWindow(window);
            for (int i = 0; i < window.SubControls.GetCount(); ++i)
                if (auto* button = dynamic_cast<MButton*>(window.SubControls[i]);
                    button != nullptr && Str(button->ID) == click)
                {
                    EXPECT_EQ(button->ControlType, MControlType::NoBackground);
                    button->Click({0, 0});
                    // A click on the wanted button is left to end the window by itself; returning
                    // here skips the Cancel below, meant for when no button matches.
                    return;
                }
            window.EndModal(MModalValue::Cancel);
        };
    }
    ~WindowScript() { scene.rig.gui.system.modalStep = nullptr; }
    Scene& scene;
    std::string windowId;
    std::string described;
};

// Ten values in four columns make two full rows and a last row of 10 - 8 = 2, left short rather
// than padded. The button ids are the value indices, so clicking "2" must choose index 2.
TEST(ControlValue, AGridOfTenValuesInFourColumnsHasRowsOfFourFourAndTwo)
{
    Scene s(new RecordingValue(Items(10), 0.0));
    s.value->columns = 4;
    WindowScript script(s, "2");
    // Counted before the menu opens, to show afterwards that its window no longer stands in the
    // list.
    int const windows = MWindows::Instance->Windows.GetCount();
    s.control.ShowValueSetMenu();
    EXPECT_EQ(script.windowId, "ValMenu");
    EXPECT_EQ(script.described, "T[0=v0,1=v1,2=v2,3=v3] T[4=v4,5=v5,6=v6,7=v7] T[8=v8,9=v9]");
    EXPECT_EQ(s.value->chosen, (std::vector<int>{2}));
    EXPECT_EQ(s.counter.changes, 1);
    EXPECT_EQ(MWindows::Instance->Windows.GetCount(), windows) << "the window went";
}

TEST(ControlValue, AWindowClosedWithoutAButtonChangesNothing)
{
    Scene s(new RecordingValue(Items(10), 0.0));
    s.value->columns = 4;
    WindowScript script(s, "");
    s.control.ShowValueSetMenu();
    EXPECT_TRUE(s.value->chosen.empty());
    EXPECT_EQ(s.counter.changes, 0);
}

// The run sharing the first word "Hall" gets a column of its own under that heading, and the
// values before it go into a column with an empty heading. As the expected texts show, the shared
// word is dropped where the rest starts with a capital or a digit ("Large", "2", "Wide") and kept
// before a small letter ("Hall small", "Hall x").
TEST(ControlValue, TwentyFiveValuesWithARunOfFiveGetAFirstWordColumn)
{
    std::vector<std::string> items = Items(25);
    char const* const run[] = {"Hall Large", "Hall small", "Hall 2", "Hall x", "Hall Wide"};
    // Replaces the last five texts, indices 20 to 24; the twenty before them keep their plain
    // names.
    for (int i = 0; i < 5; ++i)
        items[std::size_t(20 + i)] = run[i];
    // The current value (index 21) is marked.
    Scene s(new RecordingValue(items, 21.0 / 24.0));
    WindowScript script(s, "24");
    s.control.ShowValueSetMenu();
    std::string expected = "L[<>,_";
    for (int i = 0; i < 20; ++i)
        expected += "," + std::to_string(i) + "=v" + std::to_string(i);
    // The middle layout holds nothing but a spacer and separates the two columns. The ids run on
    // across the columns, so a button still carries its index in the whole list.
    expected += "] L[_] L[<Hall>,_,20=Large,*21=Hall small,22=2,23=Hall x,24=Wide]";
    EXPECT_EQ(script.described, expected);
    EXPECT_EQ(s.value->chosen, (std::vector<int>{24}));
}

// The part before "#" becomes the heading and the part after it the button's text, trimmed of the
// blanks around the mark. Three values are enough for this, unlike columns by first word, and the
// current value at index 0 is not set in bold.
TEST(ControlValue, HashTextsGetAColumnPerGroup)
{
    Scene s(new RecordingValue({"Rooms # Small", "Rooms # Large", "Halls # Big"}, 0.0));
    WindowScript script(s, "1");
    s.control.ShowValueSetMenu();
    EXPECT_EQ(script.described, "L[<Rooms>,_,0=Small,1=Large] L[_] L[<Halls>,_,2=Big]") << "no current mark";
    EXPECT_EQ(s.value->chosen, (std::vector<int>{1}));
}

// Two ways to miss the columns: 19 values are too few even with six that share a first word, and
// 40 values have no shared word at all. The ratio 1.0 makes the last item the current one.
TEST(ControlValue, SmallOrUngroupedSetsGetThePlainMenu)
{
    for (int count : {19, 40})
    {
        std::vector<std::string> items = Items(count);
        if (count == 19)
            for (int i = 0; i < 6; ++i)
                items[std::size_t(i)] = "Hall " + std::to_string(i);
        Scene s(new RecordingValue(items, 1.0));
        WindowScript script(s, "0");
        s.control.ShowValueSetMenu();
        EXPECT_EQ(script.windowId, "") << "no button window";
        // This menu is still open when ShowValueSetMenu returns, so the test drives it through the
        // control's ValueSetMenu pointer instead of a modal step.
        auto* const menu = static_cast<MMenu*>(s.control.ValueSetMenu);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetItemCount(), count);
        EXPECT_EQ(menu->GetMenuItem(count - 1)->Value, count - 1);
        EXPECT_EQ(menu->ColumnCount, count == 40 ? 1 : menu->ColumnCount);
        // The current value (the last) is bold and red.
        MContentData const* const current = menu->GetMenuItem(count - 1)->Content.GetData();
        EXPECT_EQ(current->Font, MStdFont::Bold);
        EXPECT_EQ(current->TextColor, MStdColor::Red);
        EXPECT_NE(menu->GetMenuItem(0)->Content.GetData()->Font, MStdFont::Bold);
        // The choice arrives with the menu's close notification.
        menu->Current = 3;
        menu->ExecuteSelected();
        EXPECT_TRUE(s.value->chosen.empty()) << "not before the notification runs";
        s.rig.Pump();
        EXPECT_EQ(s.value->chosen, (std::vector<int>{3}));
        EXPECT_EQ(s.counter.changes, 1);
        // A second menu replaces the first; closed without a choice it
        // changes nothing.
        s.control.ShowValueSetMenu();
        ASSERT_NE(s.control.ValueSetMenu, nullptr);
        // From here on menu serves only as an address to compare; it must not be used to reach the
        // first menu, which has been replaced.
        EXPECT_NE(s.control.ValueSetMenu, menu);
        static_cast<MMenu*>(s.control.ValueSetMenu)->CloseMenuWindows(MModalValue::Cancel);
        s.rig.Pump();
        EXPECT_EQ(s.value->chosen.size(), 1u);
        EXPECT_EQ(s.counter.changes, 1);
    }
}

// ValueSetMenu staying null shows that no menu was made. The three cases are a preference switched
// off, a value with no available values and a list one longer than MaxMenuValueCount.
TEST(ControlValue, NoValueSetWithoutTheMenuPreferenceOrAList)
{
    {
        Scene s(new RecordingValue(Items(10), 0.0));
        s.control.ValueMenuPreference = false;
        s.control.ShowValueSetMenu();
        EXPECT_EQ(s.control.ValueSetMenu, nullptr);
    }
    // Continuous, and a range too wide for a list.
    {
        Scene continuous(new RecordingValue({}, 0.0));
        continuous.control.ShowValueSetMenu();
        EXPECT_EQ(continuous.control.ValueSetMenu, nullptr);
    }
    Scene wide(new RecordingValue(Items(MValue::MaxMenuValueCount + 1), 0.0));
    wide.control.ShowValueSetMenu();
    EXPECT_EQ(wide.control.ValueSetMenu, nullptr);
}

// Loading a definition disposes of both old values before the new ones are bound, so s.value and
// s.maximum must not be used afterwards; the checks go through the control's own pointers.
TEST(ControlValue, TheDefinitionReplacesBothValuesByItsChildren)
{
    Scene s(new RecordingValue({}, 0.3), new RecordingValue({}, 0.6));
    MXmlItem definition;
    definition.SetName(MStringT<60>("valuebutton"));
    MXmlItem* const value = definition.AddSubItem(MStringT<60>("value"));
    // The type attribute picks the class of value that is created. A known type gives a value
    // owned by the control, an unknown one leaves the pointer null instead of keeping the old
    // maximum.
    value->SetAttribute(MStringAndHashT<24>(MStringT<60>("type")), MVariant(MStringT<60>("int")));
    definition.AddSubItem(MStringT<60>("maxvalue"))
        ->SetAttribute(MStringAndHashT<24>(MStringT<60>("type")), MVariant(MStringT<60>("nosuchtype")));
    s.control.LoadDefinition(definition);
    ASSERT_NE(s.control.Value, nullptr);
    EXPECT_EQ(dynamic_cast<RecordingValue*>(s.control.Value), nullptr) << "the owned values went";
    EXPECT_EQ(s.control.MaxValue, nullptr) << "an unknown type makes none";
    EXPECT_EQ(s.control.OwnsValue, 1);
    // Binding another value lets go of the owned one.
    s.control.SetValue(new RecordingValue({}, 0.8), 1);
    EXPECT_EQ(s.Shown(), "0.80");
}

// The metrics are read straight after construction, with no value bound and the rig not
// initialised, so each class must set its own pair in its constructor. The three pairs differ, and
// a pair taken from another class would fail.
TEST(ControlValue, TheValueControlsTakeTheirOpacityAndColourMetrics)
{
    MControlTestRig rig({200, 60});
    auto& button = *new MValueButton(*rig.Window, MStringT<60>("B"), nullptr, 0);
    auto& tracker = *new MTracker(*rig.Window, MStringT<60>("T"), nullptr, 0, nullptr, 0);
    auto& switcher = *new MSwitcher(*rig.Window, MStringT<60>("S"), nullptr, 0, 0);
    struct Case
    {
        MControlValue& control;
        int opacity, colour;
    } const cases[] = {
        {button, MStyleMetrics::UnitAlphaValueButton, MStyleMetrics::UnitColorizeValueButton},
        {tracker, MStyleMetrics::UnitAlphaTracker, MStyleMetrics::UnitColorizeTracker},
        {switcher, MStyleMetrics::UnitAlphaSwitcher, MStyleMetrics::UnitColorizeSwitcher},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.control.OpacityMetric, c.opacity) << Str(c.control.ID);
        EXPECT_EQ(c.control.ColorMetric, c.colour) << Str(c.control.ID);
    }
    EXPECT_EQ(button.Opacity, 180);
    EXPECT_TRUE(button.HasOption(MControlValue::Option::ValueBar));
}

// A request to enter the value as text opens a text-entry window over the
// control without waiting: "ValueByText" for the value, "EditDialog" for
// the maximum, the prompt named from the value's label, the current text
// in the field and a Cancel button. An ok hands the text to the value
// (SetText_, EnsureRange, the change event); a second request replaces the
// first window.
TEST(ControlValue, AValueEntryRequestOpensATextWindowThatSetsTheValue)
{
    Scene s(new RecordingValue({}, 0.4), new RecordingValue({}, 0.6));
    // The cases without a label must come first: once created, the label stays with the control
    // and the prompt would carry its name from then on.
    struct Case
    {
        char second;
        bool labelled;
        char const* name;
        char const* caption;
        char const* text;
    } const cases[] = {
        {0, false, "ValueByText", "Enter new value", "0.40"},
        {1, false, "EditDialog", "Enter new maximum value", "0.60"},
        {0, true, "ValueByText", "Enter new value : Decay", "0.40"},
        {1, true, "EditDialog", "Enter new maximum value : Decay", "0.60"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.caption);
        // The name is empty only until the first labelled case has made the label, so the second
        // one does not add another.
        if (c.labelled && s.control.GetValueName(0).IsEmpty())
            MControlBuilding::CreateLabelForControl<MLabel>(*s.rig.Window, MContent("Decay", MSet<char>(24)),
                                                            s.control);
        s.control.ShowEditText(c.second);
        ASSERT_NE(s.control.EditTextDialog, nullptr);
        // The pointer is fetched anew in each round because each request replaces the window of
        // the round before.
        auto& window = static_cast<MEditTextDialog&>(*s.control.EditTextDialog);
        EXPECT_EQ(Str(window.ID), c.name);
        EXPECT_EQ(Str(window.GetCaptionText()), c.caption);
        EXPECT_EQ(Str(window.GetText()), c.text);
        EXPECT_NE(window.Cancel, nullptr);
    }
    RecordingValue& maximum = *s.maximum;
    // The last case of the table asked for the maximum, and its window is still open, so this text
    // goes to the maximum.
    static_cast<MEditTextDialog*>(s.control.EditTextDialog)->Confirm(MStringT<60>("0.9"));
    EXPECT_EQ(maximum.texts, (std::vector<std::string>{"0.9"}));
    // The count is kept as a lower bound rather than compared with a fixed number: the text entry
    // sets the maximum to 0.25, below the value's 0.40, and putting the interval in order may
    // report a change of its own.
    int const afterMaximum = s.counter.changes;
    EXPECT_GE(afterMaximum, 1);
    s.control.ShowEditText(0);
    static_cast<MEditTextDialog*>(s.control.EditTextDialog)->Confirm(MStringT<60>("1.5"));
    EXPECT_EQ(s.value->texts, (std::vector<std::string>{"1.5"}));
    EXPECT_EQ(s.value->ensures, 1);
    EXPECT_GT(s.counter.changes, afterMaximum);
}

TEST(ControlValue, NoTextEntryWithoutItsValue)
{
    Scene s(nullptr);
    s.control.ShowEditText(0);
    s.control.ShowEditText(1);
    EXPECT_EQ(s.control.EditTextDialog, nullptr);
}

// Covers both directions: values at their default leave no child in the state, and values away
// from it are written as text and come back through SetText_.
TEST(ControlValue, StateKeepsNoEmptyValueChildAndRoundTrips)
{
    Scene s(new RecordingValue({}, 0.5), new RecordingValue({}, 0.5));
    MXmlItem state;
    state.SetName(MStringT<60>("Val"));
    s.control.SaveState(state);
    EXPECT_EQ(state.GetExistingSubItem(MStringT<60>("Value")), nullptr) << "at its default: nothing stored";
    EXPECT_EQ(state.GetExistingSubItem(MStringT<60>("MaxValue")), nullptr);
    s.value->text = "low";
    // The ratio has to leave 0.5 as well, because IsDefault looks at the ratio and not at the
    // text; a value still at its default would not be stored.
    s.value->ratio = 0.1;
    s.maximum->text = "high";
    s.maximum->ratio = 0.9;
    MXmlItem saved;
    EXPECT_TRUE(s.control.SaveState(saved));
    ASSERT_NE(saved.GetExistingSubItem(MStringT<60>("Value")), nullptr);
    ASSERT_NE(saved.GetExistingSubItem(MStringT<60>("MaxValue")), nullptr);
    s.control.LoadState(saved);
    EXPECT_EQ(s.value->texts, (std::vector<std::string>{"low"}));
    EXPECT_EQ(s.maximum->texts, (std::vector<std::string>{"high"}));
    EXPECT_EQ(s.counter.states, 1);
}

// An index in "selected" takes precedence over the "Value" child, which is then not applied. With
// five values the valid indices are 0 to 4, so 5 is the first one past the end.
TEST(ControlValue, SelectedWinsOverTheValueChildAndAStrayIndexIsHarmless)
{
    Scene s(new RecordingValue(Items(5), 0.0));
    MXmlItem state;
    state.SetAttribute(MStringAndHashT<24>(MStringT<60>("selected")), MVariant(3));
    state.AddSubItem(MStringT<60>("Value"))
        ->SetAttribute(MStringAndHashT<24>(MStringT<60>("value")), MVariant(MStringT<60>("v1")));
    s.control.LoadState(state);
    EXPECT_EQ(s.value->chosen, (std::vector<int>{3}));
    EXPECT_TRUE(s.value->texts.empty()) << "the child is not read";
    EXPECT_EQ(s.counter.states, 1);
    for (int stray : {999, -1, 5})
    {
        MXmlItem bad;
        bad.SetAttribute(MStringAndHashT<24>(MStringT<60>("selected")), MVariant(stray));
        s.control.LoadState(bad);
    }
    EXPECT_EQ(s.value->chosen, (std::vector<int>{3}));
    // One event from the valid state and three from the stray ones: a load is reported even when
    // its index is ignored.
    EXPECT_EQ(s.counter.states, 4);
}

// With no "Value" child the attributes of the state element itself are read.
TEST(ControlValue, StateWithoutAValueChildLoadsFromTheElement)
{
    Scene s(new RecordingValue({}, 0.9));
    MXmlItem state;
    state.SetAttribute(MStringAndHashT<24>(MStringT<60>("value")), MVariant(MStringT<60>("direct")));
    s.control.LoadState(state);
    EXPECT_EQ(s.value->texts, (std::vector<std::string>{"direct"}));
    MXmlItem empty;
    s.control.LoadState(empty);
    // Loading "direct" left the ratio at 0.25, so 0.5 here proves a real reset and not an
    // untouched value.
    EXPECT_EQ(s.value->ratio, 0.5) << "a missing attribute restores the default";
    s.value->ratio = 0.9;
    s.control.SetDefaultState();
    EXPECT_EQ(s.value->ratio, 0.5);
    // Two loads and SetDefaultState: restoring the default state raises the same event as a load.
    EXPECT_EQ(s.counter.states, 3);
}
} // namespace MControlValueTest
