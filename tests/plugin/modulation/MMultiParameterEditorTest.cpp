#include "modulation/MMultiParameter.h"
#include "modulation/MMultiParameterEditorHooks.h"

#include "MultiParameterTestSupport.h"

#include "kernel/events/MEventTestSupport.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMultiParameterEditorTestFile
{

namespace
{

using namespace MultiParameterTest;
using SwitcherValue = MP::SwitcherValue;

// What the GUI would have done to each stand-in control.
struct ControlState
{
    bool enabled = true;
    bool visible = true;
    int calls = 0;
};
std::map<MControl const*, ControlState> appliedStates;

void RecordControlState(MControl& control, bool enabled, bool visible)
{
    ControlState& state = appliedStates[&control];
    state.enabled = enabled;
    state.visible = visible;
    ++state.calls;
}

// Stand-ins for controls: the multiparameter hands them to the hook and
// never looks inside.
struct StandIns
{
    alignas(16) unsigned char bytes[3][32] = {};
    MControl* operator[](int i) { return reinterpret_cast<MControl*>(bytes[i]); }
};

class MultiParameterEditorTest : public EventLockTest
{
protected:
    void SetUp() override
    {
        EventLockTest::SetUp();
        appliedStates.clear();
        MMultiParameterEditorHooks::ApplyControlState = &RecordControlState;
    }
    void TearDown() override
    {
        for (int i = 0; i < plugin.multiParameters.GetCount(); ++i)
            plugin.M(i).DestroyActiveControls();
        MMultiParameterEditorHooks::ApplyControlState = nullptr;
        EventLockTest::TearDown();
    }

    static void Steps(MP& m, int count) { m.stepCount.SetParameterEdited((count - 1) / 999.0); }
    static void Banks(MP& m, int count, bool cyclic)
    {
        m.mode = MMultiParameterMode::Banks;
        m.SetBankCount(count);
        m.cyclic = cyclic ? 1 : 0;
    }
    // The switcher list as the editor makes it; the test owns the value as
    // the control would.
    SwitcherValue& Switcher(MP& m)
    {
        SwitcherValue* value = m.InitializeSwitcherList(m.switcherItems, m.switcherValue);
        owned.emplace_back(value);
        return *value;
    }

    MultiPlugin plugin;
    StandIns controls;
    std::vector<std::unique_ptr<SwitcherValue>> owned;
};

std::string ItemText(MP const& m, int i)
{
    return Text(m.switcherItems[i]->GetText());
}

bool IsRich(MP const& m, int i)
{
    MContentData const* data = m.switcherItems[i]->GetData();
    return data != nullptr && data->Has(MContentData::HasSTML);
}

// ---------------------------------------------------------------------------
// the enabled and visible state of the controls

TEST_F(MultiParameterEditorTest, ControlsFollowTheEnabledAndVisibleRules)
{
    struct Case
    {
        char const* name;
        bool enabledOn;
        bool visibleOn;
        bool advanced;
        double enabler; // < 0: none
        int enablerSteps;
        bool hideOnBypass;
        bool bypassed;
        bool expectEnabled;
        bool expectVisible;
    };
    Case const cases[] = {
        {"plain", true, true, false, -1, 1, false, false, true, true},
        {"enabled off", false, true, false, -1, 1, false, false, false, true},
        {"visible off", true, false, false, -1, 1, false, false, true, false},
        {"advanced", true, true, true, -1, 1, false, false, false, false},
        {"enabler at 0.4", true, true, false, 0.4, 1, false, false, false, true},
        {"enabler at 0.5", true, true, false, 0.5, 1, false, false, true, true},
        {"enabler snapped up to 0.5", true, true, false, 0.3, 3, false, false, true, true},
        {"enabler snapped down to 0", true, true, false, 0.2, 3, false, false, false, true},
        {"enabled off over an enabler at 1", false, true, false, 1.0, 1, false, false, false, true},
        {"hidden on bypass, bypassed", true, true, false, -1, 1, true, true, true, false},
        {"hidden on bypass, not bypassed", true, true, false, -1, 1, true, false, true, true},
        {"bypassed, not hidden on bypass", true, true, false, -1, 1, false, true, true, true},
    };
    MP& m = plugin.M(0);
    MP& enabler = plugin.M(1);
    for (Case const& c : cases)
    {
        appliedStates.clear();
        m.activeControls.Clear();
        m.activeControls.Add(controls[0]);
        m.activeControls.Add(controls[1]);
        m.enabled.SetParameterEdited(c.enabledOn ? 1.0 : 0.0);
        m.visible.SetParameterEdited(c.visibleOn ? 1.0 : 0.0);
        m.advanced = c.advanced ? 1 : 0;
        Steps(enabler, c.enablerSteps);
        enabler.SetLoadedValue(c.enabler < 0 ? 0.0 : c.enabler);
        m.enablingMultiParameter = c.enabler < 0 ? nullptr : &enabler;
        m.hideOnBypass = c.hideOnBypass ? 1 : 0;
        plugin.bypass.SetParameterEdited(c.bypassed ? 1.0 : 0.0);
        m.UpdateGUI(false);
        for (int i = 0; i < 2; ++i)
        {
            ControlState const& state = appliedStates[controls[i]];
            EXPECT_GE(state.calls, 1) << c.name;
            EXPECT_EQ(state.enabled, c.expectEnabled) << c.name;
            EXPECT_EQ(state.visible, c.expectVisible) << c.name;
        }
    }
}

TEST_F(MultiParameterEditorTest, AnUnsetControlHookIsLoggedOnce)
{
    MMultiParameterEditorHooks::ApplyControlState = nullptr;
    MMultiParameterEditorHooks::RearmMissingReport();
    plugin.M(0).activeControls.Add(controls[0]);
    plugin.M(1).activeControls.Add(controls[1]);
    testing::internal::CaptureStderr();
    plugin.M(0).UpdateGUI(false);
    plugin.M(0).UpdateGUI(false);
    plugin.M(1).UpdateGUI(false);
    std::string const log = testing::internal::GetCapturedStderr();
    std::string const entry = "ApplyControlState";
    auto const first = log.find(entry);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(entry, first + 1), std::string::npos) << log;
    EXPECT_TRUE(appliedStates.empty());
}

// ---------------------------------------------------------------------------
// the switcher list

TEST_F(MultiParameterEditorTest, SwitcherItemsFollowTheModeAndTheNames)
{
    struct Case
    {
        char const* name;
        std::function<void(MP&)> setUp;
        double value;
        double defaultValue;
        std::vector<std::string> texts; // "<rich>": an STML item
        int index;
        int defaultIndex;
    };
    Case const cases[] = {
        {"bank names, an empty one numbered, a check text first",
         [](MP& m)
         {
             Banks(m, 3, false);
             m.bankNames[0] = "Room";
             m.bankNames[2] = "Plate";
             m.bankNameChecks[0] = "Small room";
             m.valueMode = MMultiParameterValueMode::ByBankName;
         },
         0.25,
         0.75,
         {"Small room", "2", "Plate"},
         0,
         2},
        {"a check text with mark-up",
         [](MP& m)
         {
             Banks(m, 3, false);
             m.bankNames[0] = "Room";
             m.bankNameChecks[2] = "~<b>Plate</b>";
             m.valueMode = MMultiParameterValueMode::ByBankName;
         },
         0.75,
         0.5,
         {"Room", "2", "<rich>"},
         2,
         1},
        {"by bank number",
         [](MP& m)
         {
             Banks(m, 3, false);
             m.bankNames[1] = "Hall";
             m.valueMode = MMultiParameterValueMode::ByBankNumber;
         },
         0.5,
         0.0,
         {"1", "2", "3"},
         1,
         0},
        {"four cyclic banks at 1 wrap to the first",
         [](MP& m)
         {
             Banks(m, 4, true);
             m.valueMode = MMultiParameterValueMode::ByBankName;
         },
         1.0,
         1.0,
         {"1", "2", "3", "4"},
         0,
         3},
        {"one step still offers both ends", [](MP& m) { Steps(m, 1); }, 0.7, 0.5, {"0.00%", "100.0%"}, 1, 0},
        {"five steps", [](MP& m) { Steps(m, 5); }, 0.375, 0.5, {"0.00%", "25.0%", "50.0%", "75.0%", "100.0%"}, 2, 2},
    };
    for (Case const& c : cases)
    {
        MP& m = plugin.M(0);
        m.SetUndefined();
        c.setUp(m);
        m.defaultValue = c.defaultValue;
        m.SetLoadedValue(c.value);
        SwitcherValue& value = Switcher(m);
        EXPECT_EQ(m.switcherValue.Get(), &value) << c.name;
        ASSERT_EQ(m.switcherItems.GetCount(), static_cast<int>(c.texts.size())) << c.name;
        EXPECT_EQ(value.GetItemCount(), m.switcherItems.GetCount()) << c.name;
        for (int i = 0; i < m.switcherItems.GetCount(); ++i)
        {
            EXPECT_EQ(IsRich(m, i), c.texts[i] == "<rich>") << c.name << " " << i;
            if (c.texts[i] != "<rich>")
                EXPECT_EQ(ItemText(m, i), c.texts[i]) << c.name << " " << i;
        }
        EXPECT_EQ(value.GetIndex(), c.index) << c.name;
        EXPECT_EQ(value.GetDefaultIndex(), c.defaultIndex) << c.name;
        EXPECT_EQ(Text(MStringT<60>(value.GetKey())), "value") << c.name;

        // A second call keeps the list and the value as they are.
        m.SetLoadedValue(c.value > 0.5 ? 0.0 : 1.0);
        EXPECT_EQ(m.InitializeSwitcherList(m.switcherItems, m.switcherValue), &value) << c.name;
        EXPECT_EQ(m.switcherItems.GetCount(), static_cast<int>(c.texts.size())) << c.name;
        EXPECT_EQ(value.GetIndex(), c.index) << c.name;
        m.DestroyActiveControls();
    }
}

TEST_F(MultiParameterEditorTest, TheRefreshMovesTheSwitcherToTheValue)
{
    struct Case
    {
        char const* name;
        int banks; // 0: steps
        bool cyclic;
        int steps;
        double value;
        int index;
    };
    Case const cases[] = {
        {"banks at the top", 4, false, 1, 1.0, 3},
        {"cyclic banks at the top", 4, true, 1, 1.0, 0},
        {"cyclic banks, a half to even", 4, true, 1, 0.625, 2},
        {"banks, a half to even", 3, false, 1, 0.75, 2},
        {"steps snapped to the grid", 0, false, 5, 0.6, 2},
        {"one step", 0, false, 1, 0.8, 1},
    };
    for (Case const& c : cases)
    {
        MP& m = plugin.M(0);
        m.SetUndefined();
        if (c.banks > 0)
            Banks(m, c.banks, c.cyclic);
        Steps(m, c.steps);
        m.SetLoadedValue(0.0);
        SwitcherValue& value = Switcher(m);
        ASSERT_EQ(value.GetIndex(), 0) << c.name;
        m.SetLoadedValue(c.value);
        m.UpdateGUI(false);
        EXPECT_EQ(value.GetIndex(), c.index) << c.name;
        m.DestroyActiveControls();
    }
}

TEST_F(MultiParameterEditorTest, ReleasingTheControlsForgetsThemAndDeletesTheItems)
{
    using Release = void (MP::*)();
    for (Release release : {&MP::DestroyActiveControls, &MP::DestroyActiveControlsCustom})
    {
        MP& m = plugin.M(0);
        Banks(m, 3, false);
        m.activeControls.Add(controls[0]);
        m.enablingMultiParameter = &plugin.M(1);
        SwitcherValue& value = Switcher(m);
        (m.*release)();
        EXPECT_EQ(m.activeControls.GetCount(), 0);
        EXPECT_EQ(m.switcherValue.Get(), nullptr);
        EXPECT_EQ(m.enablingMultiParameter, nullptr);
        EXPECT_EQ(m.switcherItems.GetCount(), 0);
        // The value the control still owns reads no deleted item.
        EXPECT_TRUE(value.GetContent().IsEmpty());
        appliedStates.clear();
        m.UpdateGUI(false);
        EXPECT_TRUE(appliedStates.empty()) << "a forgotten control is not touched";
        // A new editor gets a new list.
        EXPECT_NE(&Switcher(m), nullptr);
        EXPECT_EQ(m.switcherItems.GetCount(), 3);
        m.DestroyActiveControls();
    }
}

} // namespace

} // namespace MMultiParameterEditorTestFile
