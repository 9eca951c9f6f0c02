// The pop-up menus that the control tree and the controls open through the
// presenter seam: the menus install theirs as the library loads, an empty
// seam opens nothing, and the default-value menu hands its items to the
// presenter and acts on the value chosen.
#include "core/MPopupMenuPresenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/MControlValue.h"
#include "core/MControl.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"

namespace MPopupMenuPresenterTest
{
struct Opened
{
    std::string id;
    std::vector<std::string> texts;
    std::vector<long long> values;
};

// Records each menu and closes it at once with Choice.
class Recorder final : public MPopupMenuPresenter
{
public:
    bool Open(MControl&, MStringT<60> const& id, Item const* items, int count,
              std::function<void(long long chosen)> done) override
    {
        Opened menu{MTestText::Str(id), {}, {}};
        for (int i = 0; i < count; ++i)
        {
            menu.texts.emplace_back(items[i].Text);
            menu.values.push_back(items[i].Value);
        }
        opened.push_back(menu);
        done(Choice);
        return true;
    }
    long long Choice = -1;
    std::vector<Opened> opened;
};

// Empties the seam for a scope and puts back what was installed.
struct EmptySeam
{
    MPopupMenuPresenter* const previous = MPopupMenuPresenter::Menus.Install(nullptr);
    ~EmptySeam() { MPopupMenuPresenter::Menus.Install(previous); }
};

TEST(PopupMenuPresenter, TheMenusInstallTheirPopupMenu)
{
    EXPECT_NE(MPopupMenuPresenter::Menus.Get(), nullptr);
}

TEST(PopupMenuPresenter, AnEmptySeamOpensNothingAndNeverCallsBack)
{
    MControlTestRig rig;
    EmptySeam const empty;
    bool called = false;
    MPopupMenuPresenter::Item const item = {"Help", "", MStdIcon::Help, 2};
    EXPECT_FALSE(MOpenPopupMenu(*rig.Window, MStringT<60>("Help"), &item, 1, [&](long long) { called = true; }));
    EXPECT_FALSE(called);
    int resets = 0;
    EXPECT_FALSE(MRunDefaultValueMenu(
        *rig.Window, MStringT<60>(), [&] { ++resets; }, nullptr));
    EXPECT_EQ(resets, 0);
}

TEST(PopupMenuPresenter, TheDefaultValueMenuActsOnTheChosenItem)
{
    struct Case
    {
        bool withHelp;
        long long choice;
        bool answer;
        int resets;
        int helps;
    };
    Case const cases[] = {
        {true, 1, true, 1, 0},  {true, 2, true, 0, 1},    {true, -1, false, 0, 0},
        {false, 1, true, 1, 0}, {false, -1, false, 0, 0},
    };
    MControlTestRig rig;
    for (Case const& c : cases)
    {
        Recorder recorder;
        recorder.Choice = c.choice;
        MScopedService<MPopupMenuPresenter> const scope(MPopupMenuPresenter::Menus, recorder);
        int resets = 0, helps = 0;
        std::function<void()> help;
        if (c.withHelp)
            help = [&]
            {
                ++helps;
            };
        bool const answer = MRunDefaultValueMenu(
            *rig.Window, MStringT<60>("Values"), [&] { ++resets; }, help);
        SCOPED_TRACE(testing::Message() << "help " << c.withHelp << ", choice " << c.choice);
        ASSERT_EQ(recorder.opened.size(), 1u);
        EXPECT_EQ(recorder.opened[0].id, "Values");
        std::vector<std::string> texts = {"Default value"};
        std::vector<long long> values = {1};
        if (c.withHelp)
        {
            texts.push_back("Help");
            values.push_back(2);
        }
        EXPECT_EQ(recorder.opened[0].texts, texts);
        EXPECT_EQ(recorder.opened[0].values, values);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(resets, c.resets);
        EXPECT_EQ(helps, c.helps);
    }
}
} // namespace MPopupMenuPresenterTest
