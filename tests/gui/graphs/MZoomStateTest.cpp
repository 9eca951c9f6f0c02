// The zoom state's stored form: attributes only away from their defaults,
// the element removed when empty, the limits of loaded bounds, defaults for
// missing attributes and for numbers a stored file should not hold.
#include "graphs/MZoomState.h"

#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MZoomStateTest
{
// Runs one call, Store, in both directions: a MXmlStore built with true makes it write the state
// into the tree under root, one built with false makes it read the state back. Save checks then
// inspect the "Zoom" element, while load checks plant attributes first and inspect the state's
// fields afterwards.
MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}

MXmlItem* Zoom(MXmlItem& root)
{
    return root.GetExistingSubItem(MStringT<60>("Zoom"));
}

TEST(ZoomState, SavesOnlyWhatDiffersFromTheDefaults)
{
    {
        MXmlItem root(MStringT<60>("root"));
        MZoomState state;
        // Each value lies 5e-11 off its default of 0 or 1, so the default check has to allow a
        // tolerance; exact equality would write two attributes.
        state.MinX = 5e-11;
        state.MaxY = 1 - 5e-11;
        MXmlStore store(root, true);
        state.Store(store, MStringT<60>("Zoom"));
        EXPECT_EQ(Zoom(root), nullptr) << "defaults leave no element";
    }
    MXmlItem root(MStringT<60>("root"));
    MZoomState state;
    state.MinX = 0.25;
    MXmlStore store(root, true);
    state.Store(store, MStringT<60>("Zoom"));
    ASSERT_NE(Zoom(root), nullptr);
    EXPECT_EQ(Zoom(root)->GetAttributeCount(), 1);
    ASSERT_TRUE(Zoom(root)->HasAttribute(Key("MinX")));
    // GetAttribute takes no key: it reads the attribute that the HasAttribute call before it
    // found, so the two must stay in this order.
    EXPECT_EQ(Zoom(root)->GetAttribute().GetDouble(), 0.25);

    state.LX = 1;
    state.MaxY = 0.5;
    state.Store(store, MStringT<60>("Zoom"));
    // MinX from the first save plus LX and MaxY: saving again into the same element adds no
    // duplicate.
    EXPECT_EQ(Zoom(root)->GetAttributeCount(), 3);
    ASSERT_TRUE(Zoom(root)->HasAttribute(Key("LX")));
    EXPECT_EQ(Zoom(root)->GetAttribute().GetInt32(), 1);
}

TEST(ZoomState, LoadsWithinTheLimitsAndResetsWhatIsMissingOrNotANumber)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        char const* what;
        char const* minX;
        char const* maxX;
        double maxY; // a double attribute, NaN for none
        double expectedMinX, expectedMaxX, expectedMaxY;
    };
    // In the second row MinX 1 is cut to 1 - 1e-10, then MaxX 0.5, now below it, is raised to MinX
    // + 1e-10. In the fifth, MaxY -1 ends 1e-10 above the missing MinY's 0.
    Case const cases[] = {
        {"a view", "0.25", "0.5", 0.75, 0.25, 0.5, 0.75},
        {"MinX 1 MaxX 0.5", "1", "0.5", 0.75, 0.9999999999, 0.9999999999 + 1e-10, 0.75},
        {"missing MaxY resets", "0.25", "0.5", nan, 0.25, 0.5, 1},
        {"nan text", "nan", "0.5", 2, 0, 0.5, 1},
        {"negative minimum", "-3", "0.5", -1, 0, 0.5, 1e-10},
        {"infinite maximum", "0.25", "0.5", std::numeric_limits<double>::infinity(), 0.25, 0.5, 1},
    };
    for (Case const& c : cases)
    {
        MXmlItem root(MStringT<60>("root"));
        MXmlItem* const zoom = root.GetSubItem(MStringT<60>("Zoom"));
        zoom->SetAttribute(Key("MinX"), MVariant(MStringT<60>(c.minX)));
        zoom->SetAttribute(Key("MaxX"), MVariant(MStringT<60>(c.maxX)));
        if (!std::isnan(c.maxY))
            zoom->SetAttribute(Key("MaxY"), MVariant(c.maxY));
        MZoomState state;
        // Values off the defaults, so that a load which merely skipped missing attributes would
        // leave 0.125 and 0.0625 behind and fail.
        state.MaxY = 0.125;
        state.MinY = 0.0625;
        MXmlStore store(root, false);
        state.Store(store, MStringT<60>("Zoom"));
        // The tolerance absorbs rounding yet stays far below the 1e-10 gap being tested.
        EXPECT_NEAR(state.MinX, c.expectedMinX, 1e-15) << c.what;
        EXPECT_NEAR(state.MaxX, c.expectedMaxX, 1e-15) << c.what;
        EXPECT_NEAR(state.MaxY, c.expectedMaxY, 1e-15) << c.what;
        EXPECT_EQ(state.MinY, 0) << c.what << ": missing MinY resets";
        EXPECT_TRUE(std::isfinite(state.MinX) && std::isfinite(state.MaxX)) << c.what;
    }
    {
        MXmlItem root(MStringT<60>("root"));
        // A NaN stored as a number, which the table cannot express because its NaN means no
        // attribute.
        root.GetSubItem(MStringT<60>("Zoom"))->SetAttribute(Key("MinY"), MVariant(nan));
        MZoomState state;
        MXmlStore store(root, false);
        state.Store(store, MStringT<60>("Zoom"));
        EXPECT_EQ(state.MinY, 0) << "a NaN number";
        EXPECT_EQ(state.MaxY, 1);
    }
    // A missing element loads the defaults.
    MXmlItem root(MStringT<60>("root"));
    MZoomState state;
    state.MinX = 0.5;
    state.LY = 1;
    MXmlStore store(root, false);
    state.Store(store, MStringT<60>("Zoom"));
    EXPECT_EQ(state.MinX, 0);
    EXPECT_EQ(state.LY, 0);
    // Loading must not create the element it looked for.
    EXPECT_EQ(Zoom(root), nullptr);
}
} // namespace MZoomStateTest
