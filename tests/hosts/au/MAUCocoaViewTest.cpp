// The Audio Unit view factory's refusals: the unit's private property that
// cannot be read, is read with the wrong size or names no adapter; and the
// view class's fixed answers; the bundle the view description names, three
// path components above the module file, and the URL object that carries it.
#include "au/MAUCocoaView.h"
#include "au/MAUCocoaViewInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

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
// Three components up from the module file, trailing slashes aside; no
// bundle for a path with fewer components or only the root above.
TEST(AUCocoaView, TheBundleIsThreeComponentsAboveTheModuleFile)
{
    struct Case
    {
        char const* file;
        char const* bundle;
    } const cases[] = {
        {"/Library/Audio/Plug-Ins/Components/Driftchamber.component/Contents/MacOS/Driftchamber",
         "/Library/Audio/Plug-Ins/Components/Driftchamber.component"},
        {"/home/u/X.component/Contents/MacOS/X", "/home/u/X.component"},
        {"rel/X.component/Contents/MacOS/X", "rel/X.component"},
        {"/a//b/Contents/MacOS/X", "/a//b"},
        {"/b/Contents/MacOS/X", "/b"},
        {"/Contents/MacOS/X", ""},
        {"Contents/MacOS/X", ""},
        {"MacOS/X", ""},
        {"X", ""},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MAUBundleOfModuleFile(c.file), c.bundle) << c.file;
}

// The description names this program's bundle (three components above its
// own file, read from /proc) as a folder URL and the view class, one
// reference each for the host, and counts the request.
TEST(AUCocoaView, TheDescriptionNamesTheBundleAndTheViewClass)
{
    char self[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
    std::string const expected = MAUBundleOfModuleFile(self);
    ASSERT_FALSE(expected.empty());
    int const before = MAudioUnitCocoaViewInfoRequests();
    AudioUnitCocoaViewInfo info{};
    ASSERT_TRUE(MCreateAudioUnitCocoaViewInfo(info));
    EXPECT_EQ(MAudioUnitCocoaViewInfoRequests(), before + 1);
    ASSERT_NE(info.mCocoaAUViewBundleLocation, nullptr);
    ASSERT_NE(info.mCocoaAUViewClass[0], nullptr);
    EXPECT_EQ(CFGetTypeID(info.mCocoaAUViewBundleLocation), CFURLGetTypeID());
    EXPECT_EQ(CFURLHasDirectoryPath(info.mCocoaAUViewBundleLocation), 1);
    std::uint8_t path[PATH_MAX];
    ASSERT_EQ(CFURLGetFileSystemRepresentation(info.mCocoaAUViewBundleLocation, 1, path, sizeof path), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(path)), expected);
    char name[64];
    ASSERT_EQ(CFStringGetCString(info.mCocoaAUViewClass[0], name, sizeof name, kCFStringEncodingUTF8), 1);
    EXPECT_STREQ(name, "DriftchamberCocoaView");
    EXPECT_EQ(CFGetRetainCount(info.mCocoaAUViewBundleLocation), 1);
    EXPECT_EQ(CFGetRetainCount(info.mCocoaAUViewClass[0]), 1);
    CFRelease(info.mCocoaAUViewBundleLocation);
    CFRelease(info.mCocoaAUViewClass[0]);
}

// The URL object: its path back whole or not at all, its kind, equality by
// path and kind, nothing for no bytes.
TEST(AUCocoaView, AFileURLKeepsItsPathAndKind)
{
    std::string const text = "/a/b.component";
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(text.data());
    CFURLRef const folder = CFURLCreateFromFileSystemRepresentation(nullptr, bytes, CFIndex(text.size()), 1);
    CFURLRef const same = CFURLCreateFromFileSystemRepresentation(nullptr, bytes, CFIndex(text.size()), 1);
    CFURLRef const file = CFURLCreateFromFileSystemRepresentation(nullptr, bytes, CFIndex(text.size()), 0);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(CFEqual(folder, same), 1);
    EXPECT_EQ(CFEqual(folder, file), 0);
    EXPECT_EQ(CFURLHasDirectoryPath(file), 0);
    std::uint8_t buffer[32];
    std::memset(buffer, 0x55, sizeof buffer);
    EXPECT_EQ(CFURLGetFileSystemRepresentation(folder, 1, buffer, CFIndex(text.size())), 0) << "no room for the zero";
    EXPECT_EQ(buffer[0], 0x55);
    EXPECT_EQ(CFURLGetFileSystemRepresentation(folder, 1, buffer, CFIndex(text.size() + 1)), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(buffer)), text);
    CFStringRef const string = CFStringCreateWithCString(nullptr, "/a", kCFStringEncodingUTF8);
    EXPECT_EQ(CFURLGetFileSystemRepresentation(reinterpret_cast<CFURLRef>(string), 1, buffer, 32), 0);
    EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, bytes, 0, 1), nullptr);
    EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, nullptr, 4, 1), nullptr);
    for (CFTypeRef o : {CFTypeRef(folder), CFTypeRef(same), CFTypeRef(file), CFTypeRef(string)})
        CFRelease(o);
}
} // namespace MAUCocoaViewTest
