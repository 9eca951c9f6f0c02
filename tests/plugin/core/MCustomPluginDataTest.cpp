#include <gtest/gtest.h>

#include <string>

#include "core/MCustomPluginData.h"
#include "core/MTunerViewSlot.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"

namespace
{

using Data = MAudioPlugin::MCustomPluginData;

// Counts the editor objects a custom data destroys.
int destroyedTuners = 0;

// The plug-in core holds the views by a declaration only; the GUI library
// deletes them through its installed services, which the test replaces.
struct CountingTuner
{
};

// Only destruction matters to these tests, so the other operations do nothing. They must not touch
// the view, because the pointer really leads to a CountingTuner.
class CountingTunerServices final : public MTunerViewServices
{
public:
    void Destroy(MPolyTunerViewWithProcessors* view) override
    {
        ++destroyedTuners;
        // Cast back to the type that was allocated, since deleting through the view type would be
        // undefined behaviour.
        delete reinterpret_cast<CountingTuner*>(view);
    }
    void Initialize(MPolyTunerViewWithProcessors&, double) override {}
    void Feed(MPolyTunerViewWithProcessors&, float*, int) override {}
    void Invalidate(MPolyTunerViewWithProcessors&) override {}
};

// The pointer may only be stored and handed back to Destroy; using it as a real view is invalid.
// Whoever receives it owns it.
MPolyTunerViewWithProcessors* NewCountingTuner()
{
    return reinterpret_cast<MPolyTunerViewWithProcessors*>(new CountingTuner);
}

// Numbers go in as text too, so a test can also supply one that does not parse, such as "x".
void Set(Data& data, char const* name, char const* value)
{
    data.SetAttribute(MStringT<24>(name), MVariant(MStringT<60>(value)));
}

} // namespace

// The empty preset ID takes index 0 from the start, so both slots already have one folder and one
// name entry to match it.
TEST(CustomPluginData, AFreshObjectHoldsTheEmptyPresetIDWithINITInBothSlots)
{
    Data data;
    EXPECT_EQ(data.selectedSlot, 0);
    EXPECT_EQ(data.otherSlotInitialized, 0);
    ASSERT_EQ(data.presetIDs.GetCount(), 1);
    EXPECT_TRUE(data.presetIDs[0].IsEmpty());
    EXPECT_EQ(data.presetIDMultiParameters.GetCount(), 0);
    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ(data.slotValues[slot].GetCount(), 0);
        ASSERT_EQ(data.presetFolders[slot].GetCount(), 1);
        EXPECT_TRUE(data.presetFolders[slot][0].IsEmpty());
        ASSERT_EQ(data.presetNames[slot].GetCount(), 1);
        EXPECT_EQ(Text(data.presetNames[slot][0]), "INIT");
        Data::SwitchValue& value = data.slotSwitches[slot];
        EXPECT_EQ(value.GetValue(), 0);
        EXPECT_EQ(value.GetMinimum(), 0);
        EXPECT_EQ(value.GetMaximum(), 1);
        EXPECT_EQ(value.GetInc(), 1);
        EXPECT_EQ(value.GetMaxInc(), 10);
        EXPECT_EQ(Text(value.GetKey()), "value");
    }
    EXPECT_EQ(data.oversampling.GetValue(), 0);
    EXPECT_EQ(data.oversampling.GetMinimum(), 0);
    EXPECT_EQ(data.oversampling.GetMaximum(), 3);
    EXPECT_EQ(data.oversampling.GetInc(), 1);
    EXPECT_EQ(data.oversampling.GetMaxInc(), 10);
    EXPECT_EQ(Text(data.oversampling.GetKey()), "value");
    EXPECT_EQ(data.storedModules.GetCount(), 0);
    EXPECT_EQ(data.analyzersActive, 0);
    for (int i = 0; i < Data::AnalyzerCount; ++i)
    {
        EXPECT_EQ(data.analyzers[i].Get(), nullptr);
        EXPECT_EQ(data.tunerViews[i].Get(), nullptr);
    }
    // The A switch shows slot A once the plug-in updates the switches.
    data.slotSwitches[0].SetValue(data.selectedSlot == 0 ? 1 : 0);
    EXPECT_EQ(Text(data.slotSwitches[0].GetText_()), "1");
}

// The index of an ID also addresses the folder and name lists of both slots, so adding an ID has
// to extend all of them. Two additions to the initial empty ID give three names per slot, the new
// ones again "INIT" with an empty folder.
TEST(CustomPluginData, PresetIDsAppendInOrderAndUnknownOnesThrow)
{
    Data data;
    data.AddPresetID(MStringT<60>("Drums"));
    data.AddPresetID(MStringT<60>("Vocals"));
    EXPECT_EQ(data.GetPresetIDIndex(MStringT<60>()), 0);
    EXPECT_EQ(data.GetPresetIDIndex(MStringT<60>("Drums")), 1);
    EXPECT_EQ(data.GetPresetIDIndex(MStringT<60>("Vocals")), 2);
    for (int slot = 0; slot < 2; ++slot)
    {
        ASSERT_EQ(data.presetNames[slot].GetCount(), 3);
        EXPECT_EQ(Text(data.presetNames[slot][2]), "INIT");
        EXPECT_TRUE(data.presetFolders[slot][2].IsEmpty());
    }
    // Caught by hand rather than with a throw assertion so that the message can be compared as
    // well.
    try
    {
        data.GetPresetIDIndex(MStringT<60>("Bass"));
        FAIL() << "an unlisted ID has no index";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Unknown preset ID.");
    }
}

TEST(CustomPluginData, DefinitionSwitchesReadTheirDefaultsWhenAbsent)
{
    Data data;
    EXPECT_EQ(data.IsEnablePresetFolders(), 1);
    EXPECT_EQ(data.IsShowPresetFolders(), 0);
    EXPECT_EQ(data.GetPublicMulti(), 0) << "nothing published without \"publicmulti\"";
    // Both attributes are set to the opposite of their defaults, so a getter that ignored them
    // would fail.
    Set(data, "presetfolders", "0");
    Set(data, "presetfoldersshow", "1");
    EXPECT_EQ(data.IsEnablePresetFolders(), 0);
    EXPECT_EQ(data.IsShowPresetFolders(), 1);
}

// The result is the smaller of the two attributes and never below zero: 28 and 26 publish 26,
// while 10 and 26 publish 10. A missing, negative or unreadable number publishes none.
TEST(CustomPluginData, PublishedMultiParametersNeverExceedTheMultiParameters)
{
    struct Case
    {
        char const* multi;
        char const* publicMulti;
        int published;
    } const cases[] = {{"28", "26", 26},   {"28", "28", 28}, {"10", "26", 10}, {nullptr, "26", 0},
                       {"28", nullptr, 0}, {"28", "-3", 0},  {"28", "x", 0}};
    for (Case const& c : cases)
    {
        Data data;
        // A null entry leaves the attribute absent, which is a different case from setting it to
        // some text.
        if (c.multi != nullptr)
            Set(data, "multi", c.multi);
        if (c.publicMulti != nullptr)
            Set(data, "publicmulti", c.publicMulti);
        EXPECT_EQ(data.GetPublicMulti(), c.published)
            << (c.multi ? c.multi : "-") << " / " << (c.publicMulti ? c.publicMulti : "-");
    }
    // Read afresh at every call.
    Data data;
    Set(data, "multi", "28");
    Set(data, "publicmulti", "4");
    EXPECT_EQ(data.GetPublicMulti(), 4);
    Set(data, "publicmulti", "5");
    EXPECT_EQ(data.GetPublicMulti(), 5);
}

TEST(CustomPluginData, DestructionReleasesTheEditorObjects)
{
    // The counter is shared by the whole file, so it is reset before counting.
    destroyedTuners = 0;
    CountingTunerServices counting;
    // Installed outside the inner block so that it is still in place when the data is destroyed
    // there. The service object is declared first and therefore outlives its installation.
    MScopedService const installed(MTunerViewServices::Installed, static_cast<MTunerViewServices&>(counting));
    {
        Data data;
        data.tunerViews[0].Set(NewCountingTuner());
        data.tunerViews[15].Set(NewCountingTuner());
        // Replacing a view deletes the one before.
        data.tunerViews[15].Set(NewCountingTuner());
        // Only the first view of slot 15 is gone at this point; slot 0 and the replacement are
        // still held.
        EXPECT_EQ(destroyedTuners, 1);
        data.analyzers[3].Set(new MSpectralAnalyzerAdvancedT<float, 1024>);
        data.AddSubItem(MStringT<60>("menu"));
    }
    // Leaving the block destroyed the two remaining views, which makes 1 + 2 = 3.
    EXPECT_EQ(destroyedTuners, 3);
    // Deleted through the plug-in core's pointer type, from the heap.
    Data* owned = new Data;
    owned->AddPresetID(MStringT<60>("x"));
    delete owned;
}
