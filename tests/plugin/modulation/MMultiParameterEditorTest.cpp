#include "modulation/MMultiParameter.h"

#include "MultiParameterTestSupport.h"

#include "kernel/events/MEventTestSupport.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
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

class MultiParameterEditorTest : public EventLockTest
{
protected:
    void SetUp() override { EventLockTest::SetUp(); }
    void TearDown() override
    {
        for (int i = 0; i < plugin.multiParameters.GetCount(); ++i)
            plugin.M(i).switcherItems.Clear();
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
        m.switcherItems.Clear();
        m.switcherValue = MPtr<SwitcherValue, false>();
    }
}

} // namespace

} // namespace MMultiParameterEditorTestFile
