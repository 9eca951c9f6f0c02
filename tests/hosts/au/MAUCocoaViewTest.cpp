// The Audio Unit view factory's refusals: the unit's private property that
// cannot be read, is read with the wrong size or names no adapter; and the
// view class's fixed answers.
#include "au/MAUCocoaView.h"

#include <gtest/gtest.h>

#include <cstring>

#include "AUElement.h"

namespace MAUCocoaViewTest
{
// What the fake unit's GetProperty answers for the adapter's property.
struct Answer
{
    OSStatus status;
    UInt32 size;
};
Answer Current{noErr, 8};
int Asked = 0;

OSStatus GetProperty(void*, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                     UInt32* size)
{
    ++Asked;
    if (id != MAudioPluginAUAdapter::AdapterProperty || scope != kAudioUnitScope_Global || element != 0)
        return kAudioUnitErr_InvalidProperty;
    void* const none = nullptr;
    std::memcpy(data, &none, sizeof none);
    *size = Current.size;
    return Current.status;
}

AudioComponentMethod Lookup(SInt16 selector)
{
    return selector == kAudioUnitGetPropertySelect ? reinterpret_cast<AudioComponentMethod>(&GetProperty) : nullptr;
}

TEST(AUCocoaView, RefusesUnitsWithoutAReadableAdapter)
{
    AudioComponentPlugInInterface plugIn{nullptr, nullptr, &Lookup, nullptr};
    ComponentInstanceRecord unit{&plugIn};
    Answer const answers[] = {
        {kAudioUnitErr_InvalidProperty, 8}, // the property cannot be read
        {noErr, 4},                         // not an address
        {noErr, 8},                         // no adapter behind it
    };
    for (Answer const& a : answers)
    {
        Current = a;
        int const before = Asked;
        EXPECT_EQ(MAUDispatchCreateCocoaGUI(&unit), nullptr);
        EXPECT_EQ(Asked, before + 1);
        DriftchamberCocoaView view;
        EXPECT_EQ(view.uiViewForAudioUnit(&unit, 400, 300), nullptr);
    }
    EXPECT_EQ(MAUDispatchCreateCocoaGUI(nullptr), nullptr);
    EXPECT_EQ(MAUCreateCocoaGUIImplementation(nullptr), nullptr);
    EXPECT_STREQ(DriftchamberCocoaView::description(), " Cocoa View");
    EXPECT_EQ(DriftchamberCocoaView::interfaceVersion(), 0u);
    EXPECT_EQ(DriftchamberCocoaView().Adapter, nullptr);
}
} // namespace MAUCocoaViewTest
