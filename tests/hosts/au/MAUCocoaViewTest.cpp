// The Audio Unit view factory's refusals: the unit's private property that
// cannot be read, is read with the wrong size or names no adapter; and the
// view class's fixed answers; the bundle the view description names, three
// path components above the module file, and the URL object that carries it.
// On the X server: the view the test host asks for shows the test plug-in's
// editor, and the host dropping it tells the editor.
#include "au/MAUCocoaView.h"
#include "au/MAUCocoaViewInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AUElement.h"
#include "MAUTestHost.h"
#include "MHostTestPlugin.h"
#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "plugin/MEditorWindowInstall.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestStyle.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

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

class X11AUCocoaView : public MX11Test
{
};

// Ten rounds of a host that asks the view description and then the view,
// puts the view into its own window and drops it again: the view is the
// editor's X11 view showing the software drawer's pixels; dropping it
// marks the editor not displayed and takes the X window away while the
// window object stays. A stale or null address is ignored.
TEST_F(X11AUCocoaView, TheHostsViewShowsTheEditorAndDroppingItTellsTheEditor)
{
    InstallEditorWindowServices();
    if (MAudioPlugin::AllowStyleChangeToFit == -1)
        MAudioPlugin::AllowStyleChangeToFit = 1;
    MX11TestDisplay display;
    MX11TestGui gui;
    MHostTestPlugin::Settings const saved = MHostTestPlugin::Next;
    MHostTestPlugin::Next.editor = true;
    MAUTestHost host(MAUTestHost::AudioComponent);
    OSStatus const opened = host.Open();
    MHostTestPlugin::Next = saved;
    ASSERT_EQ(opened, noErr);
    MAudioPlugin* const plugin = host.Adapter()->GetPlugin();
    ASSERT_NE(plugin, nullptr);
    // The unit's module starts its GUI on the test's window system, as the
    // product's plug-in starts it with its own style.
    auto* const module = dynamic_cast<MWindowsModule*>(plugin->GetModule());
    ASSERT_NE(module, nullptr);
    {
        MTestMessages const keep;
        module->InitMWindows(nullptr, new MTestStyle, nullptr);
    }
    ASSERT_NE(module->RootControl, nullptr);

    int const w = MHostTestPlugin::EditorWidth, h = MHostTestPlugin::EditorHeight;
    xcb_window_t const parent = display.CreateHostParent(400, 300);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        void* const view = host.OpenView();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(plugin->GetShared().windowDisplayed);
        ASSERT_NE(plugin->pluginWindow, nullptr);
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*plugin->pluginWindow);
        ASSERT_NE(d, nullptr);
        auto const shown = xcb_window_t(std::uintptr_t(view));
        EXPECT_EQ(d->View, shown);
        // The host embeds the view in its window as an XEmbed embedder does.
        xcb_reparent_window(display.Get(), shown, parent, 0, 0);
        display.SendClientMessage(shown, display.Atom("_XEMBED"), {0, 0 /* EMBEDDED_NOTIFY */, 0, parent, 0});
        EXPECT_TRUE(gui.WaitFor(
            [&]
            {
                std::vector<xcb_window_t> const children = display.Children(parent);
                if (children.size() != 1 || children[0] != shown || !display.IsMapped(shown) ||
                    d->BackBuffer.Width != w || d->BackBuffer.Height != h)
                    return false;
                std::vector<std::uint32_t> const pixels = display.ReadPixels(shown, w, h);
                if (pixels.size() != std::size_t(w) * std::size_t(h))
                    return false;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        MColor const c = d->BackBuffer.PixelAt(x, y);
                        if (pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] !=
                            (std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B))
                            return false;
                    }
                return pixels[0] == MHostTestPlugin::EditorColour &&
                       pixels[std::size_t(w) * std::size_t(h) - 1] == MHostTestPlugin::EditorColour;
            }))
            << "a mapped child of the host's window showing the drawer's pixels";

        host.CloseView();
        EXPECT_FALSE(plugin->GetShared().windowDisplayed) << "the editor knows the view is gone";
        EXPECT_NE(plugin->pluginWindow, nullptr) << "the window object stays for the next view";
        EXPECT_TRUE(gui.WaitFor([&] { return display.Children(parent).empty(); })) << "the X window goes";
    }

    void* address = nullptr;
    UInt32 size = sizeof address;
    ASSERT_EQ(host.GetProperty(MAudioPluginAUAdapter::AdapterProperty, kAudioUnitScope_Global, 0, &address, size),
              noErr);
    EXPECT_EQ(host.Close(), noErr);
    MAUReleaseCocoaGUI(address);
    MAUReleaseCocoaGUI(nullptr);
    gui.Settle();
    EXPECT_TRUE(display.Exists(parent));
    EXPECT_FALSE(gui.system.GetConnection()->HasError());
}
} // namespace MAUCocoaViewTest
