// The zoomer: zooming about the centre and about a point, the range kept
// by Actualise, the scroll-bar mapping onto 0 .. 2^30 - 1, scrolling, the
// lock and its button, the buttons' enabled states and icon borders, the
// help page and the saved state.
#include "controls/MZoomer.h"

#include "controls/MButton.h"
#include "controls/MScrollBar.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace MZoomerTest
{
// Counts notifications only: the handler ignores its parameters, so the tests check how often the
// zoomer reports a change. The base MEventTarget lets OnChange.Add take the object together with
// the member function.
class Counter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

// A horizontal zoomer over [minimum, maximum] with all four buttons.
struct Scene
{
    // The zoomer starts with its page equal to the whole range, so a test that needs another page
    // or position calls SetAll afterwards. The counter is attached once the zoomer is built and so
    // counts only what the test itself causes.
    Scene(double minimum, double maximum, double minimalPage = 1)
    {
        zoomer = new MZoomer(*rig.Window, MStringT<60>("Z"), MOrientation::Horizontal, minimum, maximum, MSet<char>(15),
                             minimalPage);
        zoomer->OnChange.Add(&counter, &Counter::OnNotify);
    }
    MControlTestRig rig;
    Counter counter;
    MZoomer* zoomer = nullptr;
};

TEST(Zoomer, TheWholeRangeDisablesZoomingOutAndTheScrollBarAndOneZoomInTakesAFifth)
{
    Scene s(0, 100);
    MZoomer& z = *s.zoomer;
    EXPECT_EQ(z.PageSize, 100);
    EXPECT_FALSE(z.ZoomOutButton->IsEnabled());
    EXPECT_FALSE(z.ZoomDefaultButton->IsEnabled());
    EXPECT_TRUE(z.ZoomInButton->IsEnabled());
    EXPECT_FALSE(z.ScrollBar->IsEnabled());
    // 1073741823 is 2^30 - 1, the full length of the bar's own scale, whatever the zoomer's range
    // is.
    EXPECT_EQ(z.ScrollBar->PageSize, 1073741823) << "the thumb fills the bar";
    // The first argument asks for the OnChange notification, the second forces the zoom past a
    // lock. The page becomes 100 x 0.8 = 80, and the 20 that are lost are split evenly on both
    // sides, so the position moves from 0 to 10.
    z.ZoomIn(true, false);
    EXPECT_DOUBLE_EQ(z.PageSize, 80);
    EXPECT_DOUBLE_EQ(z.Position, 10);
    EXPECT_TRUE(z.ScrollBar->IsEnabled());
    EXPECT_TRUE(z.ZoomOutButton->IsEnabled());
    EXPECT_EQ(s.counter.changes, 1);
    // Zooming out divides by 0.8 and so undoes one step exactly: 80 / 0.8 = 100, whereas adding a
    // fifth would give 96.
    z.ZoomOut(false, false);
    EXPECT_DOUBLE_EQ(z.PageSize, 100);
    EXPECT_DOUBLE_EQ(z.Position, 0);
    EXPECT_EQ(s.counter.changes, 1) << "no notification asked";
}

TEST(Zoomer, ActualiseBringsPageAndPositionBackIntoTheRange)
{
    struct Case
    {
        double minimum, maximum, position, page, minimalPage;
        double expectedPosition, expectedPage;
    };
    // In order: a page of 10 at 95 would end at 105, so the position drops to 100 - 10 = 90; a
    // negative position rises to the minimum; a page of 500 shrinks to the range; a page of 0.5
    // grows to the minimal page 1. With equal ends the minimal page is 0, so an empty page is
    // kept.
    Case const cases[] = {
        {0, 100, 95, 10, 1, 90, 10}, {0, 100, -5, 10, 1, 0, 10}, {0, 100, 0, 500, 1, 0, 100},
        {0, 100, 50, 0.5, 1, 50, 1}, {5, 5, 5, 0, 0, 5, 0}, // equal ends
    };
    for (Case const& c : cases)
    {
        Scene s(0, 100, c.minimalPage);
        // The scene's own range is replaced here; only the minimal page comes from the
        // constructor.
        s.zoomer->SetAll(c.minimum, c.maximum, c.position, c.page, 0);
        EXPECT_DOUBLE_EQ(s.zoomer->Position, c.expectedPosition) << c.position;
        EXPECT_DOUBLE_EQ(s.zoomer->PageSize, c.expectedPage) << c.page;
    }
}

TEST(Zoomer, ZoomingInStopsAtTheMinimalPageAndDisablesTheButton)
{
    Scene s(0, 100, 30);
    // The pages run 80, 64, 51.2, 40.96, 32.768, and the sixth step would give about 26.2, which
    // is held at 30. The remaining steps show that the page stays there.
    for (int i = 0; i < 10; ++i)
        s.zoomer->ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(s.zoomer->PageSize, 30);
    EXPECT_FALSE(s.zoomer->ZoomInButton->IsEnabled());
}

TEST(Zoomer, TheScrollBarMapsTheRangeOntoThirtyBits)
{
    {
        // A range without width would make the scale 1073741823 / 0, so it is treated as a width
        // of 1. The page is 0 here, yet the thumb keeps a length of 1.
        Scene flat(7, 7, 0);
        EXPECT_DOUBLE_EQ(flat.zoomer->Scale(), 1073741823.0) << "no division by zero";
        EXPECT_EQ(flat.zoomer->ScrollBar->PageSize, 1);
    }
    // One GUI module at a time: the equal ends' scene is gone.
    Scene s(100, 200);
    // The scale is 1073741823 / 100 = 10737418.23. The position gives 25 x scale = 268435455.75,
    // which is cut to a whole number, while the page gives 50 x scale = 536870911.5 and goes up to
    // 536870912. The two values are not rounded alike.
    s.zoomer->SetAll(100, 200, 125, 50, 0);
    EXPECT_EQ(s.zoomer->ScrollBar->ScrollPosition, 268435455);
    EXPECT_EQ(s.zoomer->ScrollBar->PageSize, 536870912);
    // step = trunc(scale x page x 0.15)
    EXPECT_EQ(s.zoomer->ScrollBar->Increase, int(std::trunc(1073741823.0 / 100 * 50 * 0.15)));
    // Setting the bar's position and running its change event at once takes the path back from the
    // bar to the zoomer: 0 on the bar becomes the minimum 100, and one notification goes out. The
    // SetAll above, with 0 as its last argument, added none.
    s.zoomer->ScrollBar->ScrollPosition = 0;
    s.zoomer->ScrollBar->ExecuteOnChangeImmediately();
    EXPECT_DOUBLE_EQ(s.zoomer->Position, 100);
    EXPECT_EQ(s.counter.changes, 1);
}

TEST(Zoomer, ZoomInAtAPositionKeepsThatPoint)
{
    Scene s(0, 100);
    // The point keeps its relative place in the page: 50 lies halfway in 0 .. 100, so the new
    // start is 50 - 0.5 x 80 = 10.
    s.zoomer->ZoomInAtPos(50, 0, 0);
    EXPECT_DOUBLE_EQ(s.zoomer->PageSize, 80);
    EXPECT_DOUBLE_EQ(s.zoomer->Position, 10);
    // The point 10 is now the start of the page, at fraction 0, so only the far end moves: the
    // page shrinks from 80 to 64, and zooming out at the same point restores it.
    s.zoomer->ZoomInAtPos(10, 0, 0);
    EXPECT_DOUBLE_EQ(s.zoomer->Position, 10) << "the point 10 stays at the start";
    s.zoomer->ZoomOutAtPos(10, 0, 0);
    EXPECT_DOUBLE_EQ(s.zoomer->PageSize, 80);
    EXPECT_DOUBLE_EQ(s.zoomer->Position, 10);
}

TEST(Zoomer, TheLockStopsZoomingUnlessForced)
{
    Scene s(0, 100);
    s.zoomer->SetLocked(char(1), 0);
    EXPECT_FALSE(s.zoomer->ZoomInButton->IsEnabled());
    EXPECT_TRUE(s.zoomer->ZoomLockButton->IsEnabled());
    EXPECT_TRUE(s.zoomer->ZoomLockButton->IsSwitched()) << "the button shows the lock";
    s.zoomer->ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(s.zoomer->PageSize, 100);
    // The forced zoom goes through although the lock is still set: 100 x 0.8 = 80.
    s.zoomer->ZoomIn(false, true);
    EXPECT_DOUBLE_EQ(s.zoomer->PageSize, 80);
    char outside = 0;
    // Given a pointer, the zoomer takes the caller's char as its lock in place of the value 1 set
    // before. That char is 0, so the zoomer is unlocked at once, and the lock button holds the
    // same address, not a copy.
    s.zoomer->SetLocked(&outside, 0);
    EXPECT_FALSE(s.zoomer->IsLocked());
    EXPECT_EQ(s.zoomer->ZoomLockButton->SwitchedChar, &outside);
    s.zoomer->ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(s.zoomer->PageSize, 64);
}

TEST(Zoomer, ScrollMovesTheThumbStepByStepWithinTheBar)
{
    // Scale 1; step trunc(30 x 0.15) = 4; thumb at 10.
    Scene s(0, 1073741823);
    // The range is as wide as the bar's scale, so zoomer units and bar units are the same and the
    // numbers below can be compared directly.
    s.zoomer->SetAll(0, 1073741823, 10, 30, 0);
    ASSERT_EQ(s.zoomer->ScrollBar->ScrollPosition, 10);
    ASSERT_EQ(s.zoomer->ScrollBar->Increase, 4);
    // A positive count moves towards the start, and the second argument asks for notifications: 10
    // - 4 = 6, then 6 - 4 = 2, one change for each step.
    s.zoomer->Scroll(2, true);
    EXPECT_EQ(s.zoomer->ScrollBar->ScrollPosition, 2);
    EXPECT_DOUBLE_EQ(s.zoomer->Position, 2);
    EXPECT_EQ(s.counter.changes, 2) << "each step that moves";
    // From 2 the first step would reach -2 and is held at 0, and the later steps have nowhere to
    // go. Without the notification flag the counter stays at 2.
    s.zoomer->Scroll(3, false);
    EXPECT_EQ(s.zoomer->ScrollBar->ScrollPosition, 0) << "limited to the range";
    EXPECT_EQ(s.counter.changes, 2);
}

TEST(Zoomer, TheStateRoundTripsAndABrokenStateIsIgnored)
{
    MXmlItem state(MStringT<60>("Z"));
    {
        Scene s(0, 100);
        // These values differ from the 0 .. 100 that the second scene is built with, so the checks
        // there can pass only if the state was really loaded.
        s.zoomer->SetAll(10, 110, 30, 40, 0);
        EXPECT_TRUE(s.zoomer->SaveState(state));
    }
    Scene t(0, 100);
    t.zoomer->LoadState(state);
    EXPECT_DOUBLE_EQ(t.zoomer->Minimum, 10);
    EXPECT_DOUBLE_EQ(t.zoomer->Maximum, 110);
    EXPECT_DOUBLE_EQ(t.zoomer->Position, 30);
    EXPECT_DOUBLE_EQ(t.zoomer->PageSize, 40);

    // The page is not a number and the minimum 50 lies above the maximum 20. Comparisons with NaN
    // are false, so ordinary limiting might let it through into the position; hence the finite
    // check at the end. The range and page loaded before must survive.
    MXmlItem broken(MStringT<60>("Z"));
    broken.SetAttribute(MStringAndHashT<24>(MStringT<60>("pagesize")), MVariant(std::nan("")));
    broken.SetAttribute(MStringAndHashT<24>(MStringT<60>("mmin")), MVariant(50.0));
    broken.SetAttribute(MStringAndHashT<24>(MStringT<60>("mmax")), MVariant(20.0));
    t.zoomer->LoadState(broken);
    EXPECT_DOUBLE_EQ(t.zoomer->Minimum, 10);
    EXPECT_DOUBLE_EQ(t.zoomer->Maximum, 110);
    EXPECT_DOUBLE_EQ(t.zoomer->PageSize, 40);
    EXPECT_TRUE(std::isfinite(t.zoomer->Position));
}

TEST(Zoomer, TheDefinitionReadsItsRangeAndBuildsTheBarAndAllButtons)
{
    MControlTestRig rig;
    // With only a window and a name the zoomer has no scroll bar yet; LoadDefinition builds the
    // parts after reading the item.
    auto* z = new MZoomer(*rig.Window, MStringT<60>("Z"));
    EXPECT_EQ(z->ScrollBar, nullptr);
    MXmlItem item(MStringT<60>("zoomer"));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("mmin")), MVariant(0.0));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("mmax")), MVariant(10.0));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("pagesize")), MVariant(4.0));
    // A page of 4 at 8 would end at 12, beyond the maximum 10, so the position is brought back to
    // 10 - 4 = 6.
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("position")), MVariant(8.0));
    z->LoadDefinition(item);
    EXPECT_EQ(z->Orientation, MOrientation::Vertical) << "absent: vertical";
    ASSERT_NE(z->ScrollBar, nullptr);
    EXPECT_EQ(z->ScrollBar->ControlType, 16);
    EXPECT_NE(z->ZoomLockButton, nullptr);
    EXPECT_DOUBLE_EQ(z->Position, 6);
}
// The lock button is a switch on the zoomer's lock: a real click on it
// toggles the lock (a caller's char too), and its queued handler updates
// the zoom buttons.
TEST(Zoomer, ClickingTheLockButtonTogglesTheLock)
{
    using E = MSystemEventParams;
    Scene s(0, 100);
    MZoomer& z = *s.zoomer;
    // Automatic sizing is switched off here and on the buttons so that the sizes set by hand hold
    // and the click has a known area to hit.
    z.Set(MControl::ControlFlag::AutoSize, false);
    z.Size = {120, 20};
    for (MButton* b : {z.ZoomInButton, z.ZoomOutButton, z.ZoomDefaultButton, z.ZoomLockButton})
    {
        b->Set(MControl::ControlFlag::AutoSize, false);
        b->Size = {16, 20};
    }
    s.rig.Initialize();
    MButton& lock = *z.ZoomLockButton;
    // Half of 16 x 20 is (8, 10), the middle of the button. The window position is read after
    // Initialize, when the layout is in place.
    MVector2DT<int> const at(lock.WindowPosition.x + 8, lock.WindowPosition.y + 10);
    auto const click = [&]
    {
        s.rig.Inject(E::LeftPress, at, E::FlagLeftButton);
        s.rig.Inject(E::LeftRelease, at);
        // The handler of the click is queued, so the zoom buttons' states may be checked only
        // after the pump has run it.
        s.rig.Pump();
    };
    click();
    EXPECT_TRUE(z.IsLocked());
    EXPECT_TRUE(lock.IsSwitched());
    EXPECT_FALSE(z.ZoomInButton->IsEnabled()) << "the handler updated the buttons";
    EXPECT_TRUE(lock.IsEnabled());
    click();
    EXPECT_FALSE(z.IsLocked());
    EXPECT_TRUE(z.ZoomInButton->IsEnabled());
    char outside = 0;
    z.SetLocked(&outside, 0);
    click();
    EXPECT_EQ(outside, 1) << "the caller's lock";
    EXPECT_FALSE(z.ZoomInButton->IsEnabled());
}

// Each button's icon keeps a border of 4 of its own along the zoomer's
// axis; across it the style's content border applies.
TEST(Zoomer, ButtonIconsHaveABorderOfFourAlongTheAxis)
{
    MControlTestRig rig;
    // 7 and 9 differ from each other and from the zoomer's own 4, so a mixed-up axis or source
    // shows in the result.
    rig.gui.style.Metrics[MStyleMetrics::XBorderInMContent] = 7;
    rig.gui.style.Metrics[MStyleMetrics::YBorderInMContent] = 9;
    struct Case
    {
        MOrientation::Enum orientation;
        int x, y;
    };
    for (Case c : {Case{MOrientation::Horizontal, 4, 9}, Case{MOrientation::Vertical, 7, 4}})
    {
        // The zoomer is a local object: it is gone before the next orientation is built on the
        // same window, and the rig outlives both.
        MZoomer z(*rig.Window, MStringT<60>("Z"), c.orientation, 0, 1, MSet<char>(15), 0.1);
        for (MButton* b : {z.ZoomInButton, z.ZoomOutButton, z.ZoomDefaultButton, z.ZoomLockButton})
        {
            ASSERT_NE(b->Content.GetData(), nullptr);
            EXPECT_EQ(b->Content.GetData()->GetBorderSizeX(rig.Drawer), c.x) << int(c.orientation);
            EXPECT_EQ(b->Content.GetData()->GetBorderSizeY(rig.Drawer), c.y) << int(c.orientation);
        }
    }
}

TEST(Zoomer, TheHelpPageNamesTheZoomerAndItsFourButtons)
{
    Scene s(0, 1);
    EXPECT_TRUE(s.zoomer->HasHelpInfo());
    MXmlItem page(MStringT<60>("help"));
    s.zoomer->GetHelpInfo(page);
    auto const attribute = [&page](char const* name)
    {
        return MTestText::Str(page.GetAttribute(MStringAndHashT<24>(MStringT<60>(name)), MStringT<60>()));
    };
    EXPECT_EQ(attribute("controlname"), "Zoomer");
    EXPECT_EQ(attribute("control"), "Zoomer provides a simple way to zoom and move in an enlargeable view. ");
    std::vector<std::string> entries;
    // The entries are collected in page order, so one comparison of the whole list checks their
    // number, order and text.
    for (MXmlItem* i = page.GetFirstSubItem(); i != nullptr; i = i->GetNext())
        entries.push_back(MTestText::Str(i->GetValue().GetString()));
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "<control><img icon=zoomin> Plus button</control> zooms-in.",
                           "<control><img icon=zoomout> Minus button</control> zooms-out.",
                           "<control><img icon=zoomdefault> Zoom default button</control> zooms to the default ratio, "
                           "which typically means full zoom-out.",
                           "<control><img icon=lock> Lock button</control> locks the zoom ratio.",
                       }));
}
} // namespace MZoomerTest
