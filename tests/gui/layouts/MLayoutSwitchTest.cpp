// The switch layout: one page over the whole area at a time, minimal sizes
// with or without the hidden pages, and switching pages with a single
// re-initialisation.
#include "layouts/MLayoutSwitch.h"

#include "layouts/MLayoutSide.h"
#include "support/gui/MLayoutTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace MLayoutSwitchTest
{
using namespace MLayoutTestRig;

class Fixture : public ::testing::Test
{
protected:
    // A page of minimal size minimal that fills what it gets.
    MControl& Page(MControl& parent, V minimal)
    {
        MControl& c = Rig::Setup(*new MControl(parent, MStringT<60>("Page")), {0, 0}, {100, 100}, {0, 0});
        c.MinimalSize = minimal;
        return c;
    }

    int TimesInitialized(MControl const& control) const
    {
        return int(std::count(rig.style.Initialized.begin(), rig.style.Initialized.end(), &control));
    }

    Rig rig;
    MControl& window = *rig.window;
};

using SwitchLayout = Fixture;

TEST_F(SwitchLayout, TheFirstVisiblePageTakesTheAreaAndHiddenPagesLeaveItToTheNext)
{
    auto& pages = *new MLayoutSwitch(window);
    R const area(5, 6, 105, 76);
    EXPECT_EQ(pages.ExecuteLayout(window, area), area);
    MControl& a = Page(window, {10, 10});
    MControl& b = Page(window, {10, 10});
    MControl& c = Page(window, {10, 10});
    for (MControl* page : {&a, &b, &c})
        pages.Add(*page);
    a.Set(CF::Visible, false);
    EXPECT_EQ(pages.ExecuteLayout(window, area), R(0, 0, -1, -1));
    EXPECT_EQ(RectOf(b), area);
    EXPECT_EQ(RectOf(c), R(0, 0, -1, -1)); // only the first visible page is placed
    b.Set(CF::Visible, false);
    c.Set(CF::Visible, false);
    EXPECT_EQ(pages.ExecuteLayout(window, area), area);
}

TEST_F(SwitchLayout, TheMinimalSizeCoversTheHiddenPagesOnlyWhenTheyCount)
{
    auto& pages = *new MLayoutSwitch(window, 0);
    MControl& shown = Page(window, {30, 10});
    MControl& hidden = Page(window, {50, 40});
    hidden.Set(CF::Visible, false);
    auto& plastic = Rig::Setup(*new Plastic(window), {0, 0}, {100, 100}, {0, 0});
    plastic.MinimalSize = {4, 4};
    pages.Add(shown);
    pages.Add(hidden);
    pages.Add(plastic);
    struct Case
    {
        char countHidden;
        int width, height;
    } const cases[] = {
        // The plastic page's width follows the height: 10 less the frame of
        // 2 x 2, twice that, and the frame of 1 x 2: 14.
        {0, 30, 10},
        // 40 high: 36 of client, 72 wide, 74 with the frame.
        {1, 74, 40},
    };
    for (auto const& c : cases)
    {
        pages.countHidden = c.countHidden;
        int v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        pages.GetMinSize(window, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        int const expected[8] = {1, 2, std::max(3, c.width), std::max(4, c.height), 0, 0, 0, 0};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(v[i], expected[i]) << int(c.countHidden) << " " << i;
    }
}

TEST_F(SwitchLayout, ShowControlShowsOnePageAndHidesTheOthersOrAll)
{
    auto& pages = *new MLayoutSwitch(window);
    MControl& a = Page(window, {10, 10});
    MControl& b = Page(window, {10, 10});
    pages.Add(a);
    pages.Add(b);
    pages.ShowControl(&b, 0);
    EXPECT_FALSE(a.Has(CF::Visible));
    EXPECT_TRUE(b.Has(CF::Visible));
    pages.ShowControl(nullptr, 0);
    EXPECT_FALSE(a.Has(CF::Visible));
    EXPECT_FALSE(b.Has(CF::Visible));
    auto& empty = *new MLayoutSwitch(window);
    empty.ShowControl(nullptr, 1);
}

// On an initialised window, switching the pages of a panel re-initialises
// the panel once, not the window and not once per page; pages of the
// window itself re-initialise the window once.
TEST_F(SwitchLayout, SwitchingPagesReinitialisesTheirParentOnce)
{
    auto& top = *new MLayoutTop(window);
    MControl& panel = Rig::Setup(*new MControl(window, MStringT<60>("Panel")), {0, 0}, {100, 100}, {0, 0});
    top.Add(panel);
    auto& pages = *new MLayoutSwitch(panel);
    MControl& a = Page(panel, {10, 10});
    MControl& b = Page(panel, {10, 10});
    MControl& c = Page(panel, {10, 10});
    for (MControl* page : {&a, &b, &c})
        pages.Add(*page);
    window.FirstInitialize();
    ASSERT_TRUE(window.Has(CF::Initialized));

    rig.style.Initialized.clear();
    pages.ShowControl(&b, 0);
    EXPECT_TRUE(rig.style.Initialized.empty());
    pages.ShowControl(&c, 1);
    EXPECT_EQ(TimesInitialized(panel), 1);
    EXPECT_EQ(TimesInitialized(window), 0);
    EXPECT_EQ(TimesInitialized(c), 1);
    EXPECT_TRUE(window.Has(CF::Initialized));

    auto& windowPages = *new MLayoutSwitch(window);
    MControl& d = Page(window, {10, 10});
    MControl& e = Page(window, {10, 10});
    windowPages.Add(d);
    windowPages.Add(e);
    rig.style.Initialized.clear();
    windowPages.ShowControl(&d, 1);
    EXPECT_EQ(TimesInitialized(window), 1);
    EXPECT_FALSE(e.Has(CF::Visible));
}

TEST_F(SwitchLayout, ResizabilityIsEveryPagesVisibleOrNot)
{
    auto& pages = *new MLayoutSwitch(window);
    auto& a = Rig::Setup(*new Resizing(window, 1), {0, 0}, {0, 0}, {0, 0});
    auto& b = Rig::Setup(*new Resizing(window, 2), {0, 0}, {0, 0}, {0, 0});
    b.Set(CF::Visible, false);
    pages.Add(a);
    EXPECT_EQ(pages.DetectResizability(), 1);
    pages.Add(b);
    EXPECT_EQ(pages.DetectResizability(), 3);
}
} // namespace MLayoutSwitchTest
