// The VST 3 editor view without a display (the recording window system):
// which views are made, platform types, sizes both ways and the guards on
// resize requests, the parameter under a point and the host's context
// menu for a parameter.
#include "vst3/MVST3Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "parameters/MParameterDouble.h"
#include "controls/MKnob.h"
#include "text/MEdit.h"
#include "plugin/MEditorWindowInstall.h"
#include "plugin/MPluginWindow.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "vst3/MVST3RunLoop.h"
#include "MVST3PollFrame.h"
#include "windowsystem/MWindowSystemX11.h"
#include "linux/MRunLoop.h"
#include <poll.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include "values/MValuePercents.h"

namespace MVST3EditorTest
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// A plug-in whose editor window is 1000 x 600 with one control, at 10, 10
// and 50 x 50, bound to its parameter "Mix".
class EditorPlugin : public MAudioPlugin
{
public:
    explicit EditorPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
    {
        mix.SetD(this, "Mix", "Mix", "How much of the effect is heard.");
    }
    // Nothing to set up here: the fixtures install the editor window services and create the GUI
    // before a view is made.
    bool InitializeMWindows() override { return true; }
    bool HasEditorSupport() const override { return true; }
    // The control is made as a child of the window, and the plug-in keeps only a plain pointer to
    // it for the tests. No call is made until a view needs the window, so knob is null up to then.
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const&) override
    {
        auto* const window = new MPluginWindow(parent, MStringT<60>("Editor"), *this);
        window->Size = {1000, 600};
        knob = new MControl(*window, MStringT<60>("Knob"));
        knob->Position = {10, 10};
        knob->Size = {50, 50};
        // This binding is what GetParameterByControl, and with it the view's findParameter, goes
        // by. Without it the control would be found under the point but lead to no parameter.
        mix.RegisterEditor(*knob);
        return window;
    }

    MParameterDoubleT<MValuePercents> mix;
    MControl* knob = nullptr;
};

// An editor drawn at the window's zoom, as a style derived per factor
// draws it: its least size is 500 x 300 points, in pixels that times the
// window's factor; it takes no other size.
class ZoomingWindow : public MAudioPlugin::MPluginWindow
{
public:
    using MAudioPlugin::MPluginWindow::MPluginWindow;
    // Overwrites the size passed in, so a minimum worked out before has no effect. At factor 1 the
    // result is 500 x 300, at 1.5 it is 750 x 450 and at 2 it is 1000 x 600. With no window system
    // the factor is taken as 1.
    void PostProcessMinimalSize(MVector2DT<int>& size) override
    {
        MWindowSystem* const system = MWindows::GetWindowSystem();
        double const factor = system != nullptr ? system->GetDPIFactor(*this) : 1.0;
        size = {int(std::lround(500 * factor)), int(std::lround(300 * factor))};
    }
};

class ZoomingPlugin : public EditorPlugin
{
public:
    using EditorPlugin::EditorPlugin;
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const&) override
    {
        // Sets no Size: the window gets its 500 x 300 from the minimum above. The inherited knob
        // stays null, as this editor has no control.
        return new ZoomingWindow(parent, MStringT<60>("Editor"), *this);
    }
};

// An editor whose knob at 20, 20 (100 x 100) edits "Mix" itself: the
// knob shows the parameter's own value.
class KnobPlugin : public EditorPlugin
{
public:
    using EditorPlugin::EditorPlugin;
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const&) override
    {
        auto* const window = new MPluginWindow(parent, MStringT<60>("Editor"), *this);
        knob = new MKnob(*window, MStringT<60>("Knob"), mix.GetValue(), 0);
        // Automatic sizing is switched off so that the 100 x 100 set below holds; the drag and the
        // parameter lookup both count on those exact pixels.
        knob->Set(MControl::ControlFlag::AutoSize, false);
        knob->Position = {20, 20};
        knob->Size = {100, 100};
        mix.RegisterEditor(*knob);
        return window;
    }
};

// An editor with one text field at 10, 10 (200 x 24).
class FieldPlugin : public EditorPlugin
{
public:
    using EditorPlugin::EditorPlugin;
    // The field is bound to no parameter, so the text typed into it is the only thing a forwarded
    // key can change.
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const&) override
    {
        auto* const window = new MPluginWindow(parent, MStringT<60>("Editor"), *this);
        field = new MEdit(*window, MStringT<60>("Field"), MStringT<60>(), 0);
        field->Set(MControl::ControlFlag::AutoSize, false);
        field->Position = {10, 10};
        field->Size = {200, 24};
        return window;
    }
    MEdit* field = nullptr;
};

// A frame that records resize requests and, like a host, answers each with
// onSize on the view.
class Frame : public IPlugFrame
{
public:
    // Answers from inside the request, so the view gets onSize while its own resizeView call is
    // still running. The request is recorded first; a view that sent the host's answer back would
    // therefore leave a second entry in requests.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override
    {
        requests.push_back({rect->getWidth(), rect->getHeight()});
        if (view != nullptr)
            view->onSize(rect);
        return kResultOk;
    }
    // Offers no further interface, so a view asking this frame for a run loop gets none. The tests
    // that need one use PollHost instead.
    tresult PLUGIN_API queryInterface(TUID const, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // Fixed counts: the frame lives on the test's stack and must not be deleted by a release.
    uint32 PLUGIN_API addRef() override { return 2; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<MVector2DT<int>> requests;
};

// The host's menu: items as added, and where it popped up.
class Menu : public IContextMenu
{
public:
    struct Entry
    {
        std::string name;
        int32 tag;
        int32 flags;
        // A counted reference, taken in addItem and given back in the destructor.
        IContextMenuTarget* target;
    };
    int32 PLUGIN_API getItemCount() override { return int32(entries.size()); }
    tresult PLUGIN_API getItem(int32, Item&, IContextMenuTarget**) override { return kNotImplemented; }
    tresult PLUGIN_API addItem(Item const& item, IContextMenuTarget* target) override
    {
        std::string name;
        // The name is a fixed array of 128 UTF-16 units, so the loop stops at the terminator or at
        // the array's end, whichever comes first. Narrowing each unit to char is enough for the
        // plain ASCII names the test compares.
        for (int i = 0; i < 128 && item.name[i] != 0; ++i)
            name += char(item.name[i]);
        // The menu outlasts the call that filled it, so it needs its own reference; the test runs
        // an item's command long after the menu was shown.
        if (target != nullptr)
            target->addRef();
        entries.push_back({name, item.tag, item.flags, target});
        return kResultOk;
    }
    tresult PLUGIN_API removeItem(Item const&, IContextMenuTarget*) override { return kNotImplemented; }
    // Returns at once without choosing an item, where a real host would wait for the user. The
    // test calls the target itself later.
    tresult PLUGIN_API popup(UCoord x, UCoord y) override
    {
        popups.push_back({x, y});
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(TUID const, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    // Counts only and deletes nothing, because the handler's menus vector owns the object. That is
    // why the test can still read the entries of a menu whose count has reached 0.
    uint32 PLUGIN_API release() override { return --references; }
    ~Menu()
    {
        for (Entry const& e : entries)
            if (e.target != nullptr)
                e.target->release();
    }

    std::vector<Entry> entries;
    std::vector<MVector2DT<int>> popups;
    // Starts with the one reference that createContextMenu hands to its caller, so a single
    // release by the view brings it to 0.
    uint32 references = 1;
};

// A component handler that offers IComponentHandler3 and hands out one
// menu per request.
class Handler : public IComponentHandler, public IComponentHandler3
{
public:
    tresult PLUGIN_API beginEdit(ParamID id) override
    {
        edits += "b" + std::to_string(id);
        return kResultOk;
    }
    // The value is dropped: the log is about which calls arrive and in what order. For parameter
    // 0, a gesture with two values reads "b0p0p0e0".
    tresult PLUGIN_API performEdit(ParamID id, ParamValue) override
    {
        edits += "p" + std::to_string(id);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
        edits += "e" + std::to_string(id);
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    IContextMenu* PLUGIN_API createContextMenu(IPlugView* view, ParamID const* id) override
    {
        // A request without a parameter is recorded as -1, which no parameter index can equal.
        asked.push_back(id != nullptr ? int(*id) : -1);
        views.push_back(view);
        menus.emplace_back(std::make_unique<Menu>());
        return menus.back().get();
    }
    // Both bases derive from FUnknown, so each answer is cast to its own base first. A query for
    // plain FUnknown always gets the IComponentHandler side, which keeps the object's identity the
    // same for every caller.
    tresult PLUGIN_API queryInterface(TUID const iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler3::iid))
        {
            *obj = static_cast<IComponentHandler3*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IComponentHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 2; }
    uint32 PLUGIN_API release() override { return 1; }

    // The edit calls in order: "b", "p" or "e" and the parameter's id.
    std::string edits;
    std::vector<int> asked;
    std::vector<IPlugView*> views;
    // Held by pointer so that a menu keeps its address when the vector grows, and kept until
    // cleared so that earlier menus stay readable.
    std::vector<std::unique_ptr<Menu>> menus;
};

// Fixture for the tests that need no display. It keeps plain pointers to the plug-in and its
// adapter and ends the adapter with one release.
class VST3Editor : public ::testing::Test
{
protected:
    VST3Editor()
    {
        InstallEditorWindowServices();
        // Only -1 is replaced, so a value set earlier in the same process stays as it is.
        if (MAudioPlugin::AllowStyleChangeToFit == -1)
            MAudioPlugin::AllowStyleChangeToFit = 1;
        plugin = new EditorPlugin(params);
        adapter = new MAudioPluginVST3Adapter(*plugin);
    }
    ~VST3Editor() override
    {
        adapter->setComponentHandler(nullptr);
        // The release goes through one named interface, as the adapter implements several of them.
        static_cast<IAudioProcessor*>(adapter)->release();
    }

    // The caller owns the one reference the view is created with and must release it. If no view
    // is made, the dynamic_cast passes the null on.
    MAudioPluginVST3Adapter::MEditor* MakeView()
    {
        IPlugView* const view = adapter->createView(ViewType::kEditor);
        return dynamic_cast<MAudioPluginVST3Adapter::MEditor*>(view);
    }

    // Has to stand before params, whose initializer takes the address of its module; members are
    // built in the order they are declared.
    MTestGui gui;
    MPluginCreateParams params{&gui.module, "EditorPlugin", "Tests"};
    EditorPlugin* plugin = nullptr;
    MAudioPluginVST3Adapter* adapter = nullptr;
    // Only its address is used, as a parent handle that is not null; no window stands behind it.
    int hostWindow = 0;
};

// Only "editor" makes a view; each is registered and the latest is
// current; destroying the older keeps the newer current, destroying the
// current leaves none. Only X11 embedding is offered.
TEST_F(VST3Editor, MakesEditorViewsOnlyAndOffersX11EmbeddingAlone)
{
    EXPECT_EQ(adapter->createView("other"), nullptr);
    EXPECT_EQ(adapter->createView(nullptr), nullptr);
    // Runs both orders because the outcome differs: the current view changes only when the newest
    // one goes.
    for (bool olderGoesFirst : {true, false})
    {
        MAudioPluginVST3Adapter::MEditor* const older = MakeView();
        MAudioPluginVST3Adapter::MEditor* const newer = MakeView();
        ASSERT_NE(older, nullptr);
        ASSERT_NE(newer, nullptr);
        EXPECT_EQ(adapter->GetLiveViewCount(), 2);
        EXPECT_EQ(adapter->GetCurrentView(), newer);
        if (olderGoesFirst)
        {
            older->release();
            EXPECT_EQ(adapter->GetCurrentView(), newer);
            newer->release();
        }
        else
        {
            newer->release();
            // The older view is still alive here, yet it does not become current again.
            EXPECT_EQ(adapter->GetCurrentView(), nullptr);
            older->release();
        }
        EXPECT_EQ(adapter->GetLiveViewCount(), 0);
        EXPECT_EQ(adapter->GetCurrentView(), nullptr);
    }

    MAudioPluginVST3Adapter::MEditor* const view = MakeView();
    struct Type
    {
        char const* name;
        tresult expected;
    };
    for (Type const t : {Type{"X11EmbedWindowID", kResultTrue}, Type{"NSView", kResultFalse},
                         Type{"HWND", kResultFalse}, Type{nullptr, kResultFalse}})
        EXPECT_EQ(view->isPlatformTypeSupported(t.name), t.expected) << (t.name != nullptr ? t.name : "null");
    EXPECT_STREQ(view->isA(), "MEditor");
    // The second argument says whether base classes count. The view is a CPluginView by
    // inheritance only, so the answer changes from true to false with it.
    EXPECT_TRUE(view->isTypeOf("CPluginView", true));
    EXPECT_FALSE(view->isTypeOf("CPluginView", false));
    void* finder = nullptr;
    EXPECT_EQ(view->queryInterface(IParameterFinder::iid, &finder), kResultOk);
    EXPECT_EQ(finder, static_cast<IParameterFinder*>(view));
    // Gives back the reference queryInterface added. The view lives on with the one from MakeView,
    // which the next release ends.
    view->release();

    EXPECT_EQ(view->attached(&hostWindow, "NSView"), kResultFalse);
    view->release();
    EXPECT_EQ(plugin->pluginWindow, nullptr) << "a refused type makes no window";
}

// Sizes at factor 1 (X pixels on both sides): the report with its 4-or-less
// rule, the host's size taken as it is, the minimum raised to; requests
// inside attached and during the host's onSize are not sent, one request
// from the plug-in is.
TEST_F(VST3Editor, SizesAndResizeRequestsKeepTheirGuards)
{
    MAudioPluginVST3Adapter::MEditor* const view = MakeView();
    Frame frame;
    view->setFrame(&frame);
    EXPECT_FALSE(adapter->ChangeEditorSize({800, 500})) << "no window yet";

    // Starts with four odd values so that a getSize that left one of them alone would show in the
    // sizes or in the zero left and top checked further down.
    ViewRect rect(1, 2, 3, 4);
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    ASSERT_NE(plugin->pluginWindow, nullptr) << "asking the size makes the window";
    EXPECT_EQ(MVector2DT<int>(rect.getWidth(), rect.getHeight()), plugin->pluginWindow->GetEffectiveSize());
    ASSERT_EQ(view->attached(&hostWindow, kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_TRUE(frame.requests.empty()) << "attaching asks the host for nothing";
    MControl& window = *plugin->pluginWindow;

    struct Case
    {
        MVector2DT<int> size;
        MVector2DT<int> reported;
    };
    // The sides are judged one by one: {8, 3} keeps its 8 and loses its 3, {4, 5} loses its 4 and
    // keeps its 5. At factor 1 no rounding comes into it.
    for (Case const c :
         {Case{{1000, 600}, {1000, 600}}, Case{{3, 600}, {0, 600}}, Case{{8, 3}, {8, 0}}, Case{{4, 5}, {0, 5}}})
    {
        // Written straight into the window, past ChangeEditorSize, so the next getSize has to read
        // the live size and no request goes to the host.
        window.Size = c.size;
        ASSERT_EQ(view->getSize(&rect), kResultOk);
        EXPECT_EQ(MVector2DT<int>(rect.getWidth(), rect.getHeight()), c.reported);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
    }

    ViewRect hostSize(0, 0, 700, 400);
    // The answer is kResultFalse although the size is taken, as the next check shows. The result
    // therefore does not tell whether the resize worked.
    EXPECT_EQ(view->onSize(&hostSize), kResultFalse);
    EXPECT_EQ(window.Size, MVector2DT<int>(700, 400));
    EXPECT_TRUE(frame.requests.empty()) << "the host's own resize is not sent back";

    window.MinimalSize = {300, 200};
    ViewRect small(10, 20, 110, 120);
    // Only the right and bottom edges move: the 100 x 100 rectangle at 10, 20 grows to 300 x 200
    // and keeps its corner, so it ends at 310, 220.
    EXPECT_EQ(view->checkSizeConstraint(&small), kResultOk);
    EXPECT_EQ(small.left, 10);
    EXPECT_EQ(small.getWidth(), 300);
    EXPECT_EQ(small.getHeight(), 200);
    // The host is told that the user may not resize the view, which does not stop the plug-in from
    // asking for a size itself, as the next step does.
    EXPECT_EQ(view->canResize(), kResultFalse);

    // The host answers with onSize inside resizeView: one request.
    EXPECT_TRUE(adapter->ChangeEditorSize({800, 500}));
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(frame.requests[0], MVector2DT<int>(800, 500));
    EXPECT_EQ(window.Size, MVector2DT<int>(800, 500));

    // Detaching answers kResultFalse as well; that it took place is seen from windowDisplayed.
    EXPECT_EQ(view->removed(), kResultFalse);
    EXPECT_FALSE(plugin->GetShared().windowDisplayed);
    EXPECT_NE(plugin->pluginWindow, nullptr) << "the window object stays";
    view->setFrame(nullptr);
    EXPECT_FALSE(adapter->ChangeEditorSize({800, 500})) << "no frame";
    EXPECT_EQ(frame.requests.size(), 1u);
    view->release();
}

// The parameter under a point is the one its control is bound to.
TEST_F(VST3Editor, FindsTheParameterUnderAPoint)
{
    MAudioPluginVST3Adapter::MEditor* const view = MakeView();
    ASSERT_EQ(view->attached(&hostWindow, kPlatformTypeX11EmbedWindowID), kResultOk);
    int const index = plugin->GetParameterIndex(plugin->mix);
    ASSERT_GE(index, 0);
    EXPECT_EQ(MParameter::GetParameterByControl(*plugin->knob), &plugin->mix);
    // An unlikely index as a marker: a miss must leave the caller's variable untouched, which the
    // last check proves.
    ParamID found = 12345;
    // 30, 30 lies on the control, which covers 10 to 60 both ways. 500, 500 is still inside the
    // 1000 x 600 window but has no control under it.
    EXPECT_EQ(view->findParameter(30, 30, found), kResultOk);
    EXPECT_EQ(found, ParamID(index));
    found = 12345;
    EXPECT_EQ(view->findParameter(500, 500, found), kResultFalse);
    EXPECT_EQ(found, 12345u);
    view->removed();
    view->release();
}

// Which presses open the host's menu, under both settings of
// RightClickDefault; the menu's items, and a chosen item's command.
TEST_F(VST3Editor, PressesOpenTheHostsMenuForTheParameter)
{
    Handler handler;
    adapter->setComponentHandler(&handler);
    MAudioPluginVST3Adapter::MEditor* const view = MakeView();
    ASSERT_EQ(view->attached(&hostWindow, kPlatformTypeX11EmbedWindowID), kResultOk);
    int const index = plugin->GetParameterIndex(plugin->mix);

    struct Case
    {
        bool rightClickDefault;
        int type;
        std::uint8_t flags;
        bool opens;
    };
    using E = MSystemEventParams;
    // In these rows a middle press opens the menu under both settings. A right press opens it
    // without a modifier when RightClickDefault is off, and only with a modifier when it is on.
    // Left presses and releases leave it closed.
    Case const cases[] = {
        {false, E::MiddlePress, 0, true},
        {true, E::MiddlePress, 0, true},
        {true, E::MiddlePress, E::FlagShift, true},
        {false, E::RightPress, 0, true},
        {false, E::RightPress, E::FlagShift, false},
        {false, E::RightPress, E::FlagCommand, false},
        {true, E::RightPress, 0, false},
        {true, E::RightPress, E::FlagCommand, true},
        {true, E::RightPress, E::FlagOption, true},
        {true, E::RightPress, E::FlagShift, true},
        {false, E::LeftPress, 0, false},
        {false, E::RightRelease, 0, false},
        {false, E::MiddleRelease, 0, false},
    };
    // The setting is static and shared by the whole process, so the loop's last value must not
    // reach later tests.
    bool const saved = MWindows::RightClickDefault;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rightClickDefault << " " << c.type << " " << int(c.flags));
        MWindows::RightClickDefault = c.rightClickDefault;
        size_t const before = handler.menus.size();
        MSystemEventParams event;
        event.type = c.type;
        event.flags = c.flags;
        event.pos = {33, 44};
        adapter->TouchAutomation(index, event);
        // Has to be an ASSERT: the checks below read the last menu, and with none made there would
        // be no element to read.
        ASSERT_EQ(handler.menus.size(), before + (c.opens ? 1 : 0));
        // An event that opened the menu comes back as TypeNone, which marks it as used up. One
        // that did not keeps its type for whoever handles it next.
        EXPECT_EQ(event.type, c.opens ? int(E::TypeNone) : c.type);
        if (!c.opens)
            continue;
        EXPECT_EQ(handler.asked.back(), index);
        EXPECT_EQ(handler.views.back(), static_cast<IPlugView*>(view));
        Menu const& menu = *handler.menus.back();
        ASSERT_EQ(menu.entries.size(), 2u);
        EXPECT_EQ(menu.entries[0].name, "Default value");
        EXPECT_EQ(menu.entries[0].tag, 1);
        EXPECT_EQ(menu.entries[0].flags, 0);
        EXPECT_EQ(menu.entries[1].name, "Help");
        // The tag is an identifier and not the item's position: the second item carries 4.
        // executeMenuItem takes this tag.
        EXPECT_EQ(menu.entries[1].tag, 4);
        ASSERT_EQ(menu.popups.size(), 1u);
        EXPECT_EQ(menu.popups[0], MVector2DT<int>(33, 44));
        EXPECT_EQ(menu.references, 0u) << "the menu is released";
    }
    MWindows::RightClickDefault = saved;
    MSystemEventParams outside;
    outside.type = E::MiddlePress;
    size_t const before = handler.menus.size();
    // An index past the last parameter must be ignored, even with a press that opens the menu for
    // a valid one.
    adapter->TouchAutomation(100000, outside);
    EXPECT_EQ(handler.menus.size(), before) << "no menu beyond the parameters";

    // "Default value" resets the parameter.
    double const initial = plugin->mix.GetParameterDefaultValue();
    // Picks a value that differs from the default whatever that is: a default of 0.8 leads to 0.1,
    // one of 0.5 or less to 0.9. Without the change the reset would have nothing to show.
    plugin->mix.SetParameterEdited(initial > 0.5 ? 0.1 : 0.9);
    ASSERT_NE(plugin->mix.GetParameterEdited(), initial);
    ASSERT_FALSE(handler.menus.empty());
    // Still valid although the view let go of its menu: the handler owns the menu, and the menu
    // holds a reference to the target.
    IContextMenuTarget* const target = handler.menus.back()->entries[0].target;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->executeMenuItem(1), kResultOk);
    EXPECT_DOUBLE_EQ(plugin->mix.GetParameterEdited(), initial);

    view->removed();
    view->release();
    // Destroys the menus and so releases their targets here, before the fixture lets go of the
    // adapter.
    handler.menus.clear();
}

// A press on a parameter's control begins no gesture, the first value sent
// does, and the left release ends it at once; a release with no gesture
// open, or for an index beyond the parameters, sends nothing.
TEST_F(VST3Editor, ALeftReleaseEndsTheGestureTheFirstValueBegan)
{
    Handler handler;
    adapter->setComponentHandler(&handler);
    MAudioPluginVST3Adapter::MEditor* const view = MakeView();
    ASSERT_EQ(view->attached(&hostWindow, kPlatformTypeX11EmbedWindowID), kResultOk);
    int const index = plugin->GetParameterIndex(plugin->mix);
    ASSERT_GE(index, 0);
    std::string const id = std::to_string(index);
    MSystemEventParams press;
    press.type = MSystemEventParams::LeftPress;
    MSystemEventParams release;
    release.type = MSystemEventParams::LeftRelease;

    adapter->TouchAutomation(index, press);
    EXPECT_EQ(handler.edits, "");
    adapter->SendAutomation(index, 0.25);
    // The second value falls into the gesture the first one opened, so the log gains a "p" but no
    // second "b".
    adapter->SendAutomation(index, 0.5);
    EXPECT_EQ(handler.edits, "b" + id + "p" + id + "p" + id);
    // A release for an index past the parameters must not end the gesture that is open for another
    // one.
    adapter->TouchAutomation(index + 1, release);
    EXPECT_EQ(adapter->GetOpenAutomationCount(), 1) << "a release beyond the parameters";
    adapter->TouchAutomation(index, release);
    EXPECT_EQ(handler.edits, "b" + id + "p" + id + "p" + id + "e" + id);
    EXPECT_EQ(adapter->GetOpenAutomationCount(), 0);
    adapter->TouchAutomation(index, release);
    EXPECT_EQ(handler.edits, "b" + id + "p" + id + "p" + id + "e" + id) << "nothing open";

    view->removed();
    view->release();
}

// A host's loop on poll(2), with a frame that offers it.
using PollHost = MVST3PollFrame;

class X11VST3Editor : public MX11GuiTest
{
protected:
    void SetUpOnDisplay() override
    {
        InstallEditorWindowServices();
        if (MAudioPlugin::AllowStyleChangeToFit == -1)
            MAudioPlugin::AllowStyleChangeToFit = 1;
        OpenDisplayAndGui();
        // Built here and not in the member list, because the GUI module it points to exists only
        // after OpenDisplayAndGui.
        params = std::make_unique<MPluginCreateParams>(&gui->module, "EditorPlugin", "Tests");
        plugin = new EditorPlugin(*params);
        adapter = new MAudioPluginVST3Adapter(*plugin);
    }
    void TearDown() override
    {
        // The adapter stays null when the set-up did not get as far as making it. The order is the
        // reverse of the set-up: adapter, then params, then the GUI whose module params points to.
        if (adapter != nullptr)
            static_cast<IAudioProcessor*>(adapter)->release();
        params.reset();
        CloseDisplayAndGui();
    }

    std::unique_ptr<MPluginCreateParams> params;
    EditorPlugin* plugin = nullptr;
    MAudioPluginVST3Adapter* adapter = nullptr;
};

// Ten rounds of open and close in a host window: the editor is a mapped
// child of the host's window, the X descriptors and the GUI timer run on
// the host's loop while it is attached (the tick at the GUI's period), and
// nothing stays registered after removed; the loop current before comes
// back. A parent the host destroys before removed leaves the connection
// without error.
TEST_F(X11VST3Editor, OpensAndClosesInTheHostWindowOnItsRunLoop)
{
    MRunLoop* const before = MRunLoop::GetCurrent();
    PollHost host;
    // One parent serves all ten rounds, so a child window or registration left over from one round
    // would show up in the next.
    xcb_window_t const parent = display->CreateHostParent(400, 300);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        IPlugView* const view = adapter->createView(ViewType::kEditor);
        ASSERT_NE(view, nullptr);
        view->setFrame(&host);
        // An X window is a 32-bit number, not an address. The host passes the number itself in the
        // pointer, so it is widened through uintptr_t and must not be dereferenced.
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        EXPECT_NE(MRunLoop::GetCurrent(), before);
        EXPECT_TRUE(host.resizes.empty()) << "attaching asks the host for no size";
        EXPECT_EQ(host.fds.size(), gui->system.GetFds().size());
        ASSERT_FALSE(host.timers.empty());
        // Looks for one timer with the GUI's period and does not fix how many timers there are in
        // all.
        EXPECT_TRUE(std::any_of(host.timers.begin(), host.timers.end(),
                                [](PollHost::Timer const& t) { return int(t.period) == MWindows::GetTimerPeriod(); }));
        // Mapping is a request the server carries out later, so the loop has to run until the
        // child shows up. The result is false if it never does.
        EXPECT_TRUE(host.RunUntil(
            [&]
            {
                std::vector<xcb_window_t> const children = display->Children(parent);
                return children.size() == 1 && display->IsMapped(children[0]);
            }));
        // Counts from here, so ticks that came while waiting for the window do not help. Asking
        // for two shows that the timer repeats.
        int const ticks = host.ticks;
        EXPECT_TRUE(host.RunUntil([&] { return host.ticks >= ticks + 2; })) << "the tick runs on the host's loop";
        // Comes before setFrame(nullptr): the view reaches the host's run loop through the frame
        // and has to take its descriptors and timers off it first.
        EXPECT_EQ(view->removed(), kResultFalse);
        view->setFrame(nullptr);
        EXPECT_TRUE(host.fds.empty());
        EXPECT_TRUE(host.timers.empty());
        EXPECT_EQ(MRunLoop::GetCurrent(), before);
        view->release();
        gui->Settle();
        EXPECT_TRUE(display->Children(parent).empty()) << "the view goes on detach";
    }

    xcb_window_t const doomed = display->CreateHostParent(300, 200);
    IPlugView* const view = adapter->createView(ViewType::kEditor);
    view->setFrame(&host);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(doomed)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    // In X, destroying a window destroys its children too, so the editor's own window is gone
    // before the view hears of it.
    display->Destroy(doomed);
    host.RunUntil([&] { return !display->Exists(doomed); });
    // One more pass lets the GUI read what the server sent about the destruction before the view
    // is detached.
    host.RunOnce();
    EXPECT_EQ(view->removed(), kResultFalse);
    view->setFrame(nullptr);
    view->release();
    gui->Settle();
    // A request for a window that no longer exists yields a protocol error, which the connection
    // survives. HasError would report the connection itself as broken, and with it every other
    // editor on it.
    EXPECT_FALSE(gui->system.GetConnection()->HasError());
}

// Two instances with both editors open on two host loops: closing the one
// whose loop runs the GUI hands the X descriptors and the tick to the
// other's loop, which keeps ticking and repainting.
TEST_F(X11VST3Editor, TheOtherEditorKeepsTickingWhenOneCloses)
{
    MPluginCreateParams secondParams(&gui->module, "SecondPlugin", "Tests");
    auto* const secondPlugin = new EditorPlugin(secondParams);
    auto* const second = new MAudioPluginVST3Adapter(*secondPlugin);
    // Two separate loops: what is registered on hostB runs only while the test pumps hostB. A tick
    // counted there can therefore not come from hostA.
    PollHost hostA, hostB;
    xcb_window_t const parentA = display->CreateHostParent(400, 300);
    xcb_window_t const parentB = display->CreateHostParent(400, 300);
    IPlugView* const viewA = adapter->createView(ViewType::kEditor);
    IPlugView* const viewB = second->createView(ViewType::kEditor);
    viewA->setFrame(&hostA);
    viewB->setFrame(&hostB);
    ASSERT_EQ(viewA->attached(reinterpret_cast<void*>(std::uintptr_t(parentA)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    ASSERT_EQ(viewB->attached(reinterpret_cast<void*>(std::uintptr_t(parentB)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    EXPECT_FALSE(hostA.fds.empty());
    EXPECT_TRUE(hostB.fds.empty()) << "the descriptors are watched once";
    EXPECT_TRUE(hostB.timers.empty());
    EXPECT_TRUE(hostA.RunUntil([&] { return hostA.ticks >= 2; }));

    EXPECT_EQ(viewA->removed(), kResultFalse);
    viewA->setFrame(nullptr);
    EXPECT_TRUE(hostA.fds.empty());
    EXPECT_TRUE(hostA.timers.empty());
    // Checked before hostB has run even once, so the handover must take place inside viewA's
    // removed call and not on a later tick.
    EXPECT_EQ(hostB.fds.size(), gui->system.GetFds().size());
    int const ticks = hostB.ticks;
    EXPECT_TRUE(hostB.RunUntil([&] { return hostB.ticks >= ticks + 2; }));
    secondPlugin->pluginWindow->Invalidate();
    EXPECT_TRUE(hostB.RunUntil(
        [&]
        {
            std::vector<xcb_window_t> const children = display->Children(parentB);
            return children.size() == 1 && display->IsMapped(children[0]);
        }));
    EXPECT_EQ(viewB->removed(), kResultFalse);
    viewB->setFrame(nullptr);
    EXPECT_TRUE(hostB.fds.empty());
    viewA->release();
    viewB->release();
    // The fixture releases only its own adapter; the second one was made in this test and is
    // released here.
    static_cast<IAudioProcessor*>(second)->release();
}

// The host's scale 2 on an editor drawn at the window's zoom: its pixel
// size doubles, the host is asked once for it, the host's answer through
// onSize sends nothing back, and the embedded X view takes that size. The
// same scale again changes nothing.
TEST_F(X11VST3Editor, HostScaleTwoDoublesTheEditorAndAsksOnce)
{
    // A static switch, saved so that it can be put back at the end of the test.
    bool const hdpi = MWindows::EnableHDPI;
    MWindows::EnableHDPI = true;
    MPluginCreateParams zoomParams(&gui->module, "ZoomingPlugin", "Tests");
    auto* const zoomPlugin = new ZoomingPlugin(zoomParams);
    auto* const zoomAdapter = new MAudioPluginVST3Adapter(*zoomPlugin);
    PollHost host;
    xcb_window_t const parent = display->CreateHostParent(500, 300);
    IPlugView* const view = zoomAdapter->createView(ViewType::kEditor);
    view->setFrame(&host);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    ViewRect before;
    ASSERT_EQ(view->getSize(&before), kResultOk);
    EXPECT_EQ(MVector2DT<int>(before.getWidth(), before.getHeight()), MVector2DT<int>(500, 300));
    FUnknownPtr<IPlugViewContentScaleSupport> scale(view);
    ASSERT_TRUE(scale);
    // The window's minimum is worked out again at factor 2, lround(500 * 2) by lround(300 * 2),
    // and since that is a new size the frame gets one request for 1000 x 600.
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    ASSERT_EQ(host.resizes.size(), 1u);
    EXPECT_EQ(host.resizes[0], std::make_pair(1000, 600));
    ViewRect after;
    ASSERT_EQ(view->getSize(&after), kResultOk);
    EXPECT_EQ(MVector2DT<int>(after.getWidth(), after.getHeight()), MVector2DT<int>(1000, 600));
    // The test plays the host's answer by hand, with exactly the size asked for. The count checked
    // afterwards covers both this answer and the repeated scale.
    ViewRect answer(0, 0, 1000, 600);
    view->onSize(&answer);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    EXPECT_EQ(host.resizes.size(), 1u) << "the answer and the same scale again ask nothing";
    EXPECT_TRUE(host.RunUntil(
        [&]
        {
            std::vector<xcb_window_t> const children = display->Children(parent);
            return children.size() == 1 && display->Placement(children[0]).GetWidth() == 1000 &&
                   display->Placement(children[0]).GetHeight() == 600;
        }));
    EXPECT_EQ(view->removed(), kResultFalse);
    view->setFrame(nullptr);
    view->release();
    static_cast<IAudioProcessor*>(zoomAdapter)->release();
    gui->Settle();
    EXPECT_FALSE(gui->system.GetConnection()->HasError());
    MWindows::EnableHDPI = hdpi;
}

// A real drag on the embedded editor's knob: the pointer pressed on it and
// moved 40 pixels up raises "Mix", and the host finds that parameter (its
// index) under the knob and none beside it.
TEST_F(X11VST3Editor, ARealDragEditsTheParameterTheHostFindsThere)
{
    MPluginCreateParams knobParams(&gui->module, "KnobPlugin", "Tests");
    auto* const knobPlugin = new KnobPlugin(knobParams);
    auto* const knobAdapter = new MAudioPluginVST3Adapter(*knobPlugin);
    PollHost host;
    xcb_window_t const parent = display->CreateHostParent(300, 300);
    IPlugView* const view = knobAdapter->createView(ViewType::kEditor);
    view->setFrame(&host);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    xcb_window_t child = 0;
    ASSERT_TRUE(host.RunUntil(
        [&]
        {
            std::vector<xcb_window_t> const children = display->Children(parent);
            child = children.size() == 1 && display->IsMapped(children[0]) ? children[0] : 0;
            return child != 0;
        }));
    // The pointer is moved in root coordinates, so the child's origin is translated to the root
    // window first. The reply is allocated by xcb and belongs to the caller, who frees it.
    xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
        display->Get(), xcb_translate_coordinates(display->Get(), child, display->Root(), 0, 0), nullptr);
    ASSERT_NE(at, nullptr);
    // 70, 70 is the middle of the knob, which starts at 20, 20 and is 100 wide and high: 20 + 50.
    int const x = at->dst_x + 70, y = at->dst_y + 70;
    std::free(at);

    double const before = knobPlugin->mix.GetParameterEdited();
    display->WarpPointer(x, y);
    host.RunOnce();
    // The loop runs after the press and after each move, so that the GUI sees them one by one and
    // in order, as in a real drag.
    display->FakeButton(1, true);
    host.RunOnce();
    for (int step = 1; step <= 4; ++step)
    {
        // Goes up by 10, 20, 30 and 40 pixels from the press. The last point is at 30 in the view,
        // still on the knob, which begins at 20.
        display->WarpPointer(x, y - 10 * step);
        host.RunOnce();
    }
    display->FakeButton(1, false);
    // Asks only for a higher value, so the test does not depend on how many pixels make a full
    // turn.
    EXPECT_TRUE(host.RunUntil([&] { return knobPlugin->mix.GetParameterEdited() > before; }));

    struct Case
    {
        int x, y;
        tresult found;
        ParamID id;
    };
    int const index = knobPlugin->GetParameterIndex(knobPlugin->mix);
    ASSERT_GE(index, 0);
    // The points sit close to the knob's edges: it covers 20 to 119 both ways, so 21, 119 still
    // hits and 121, 70 just misses. A miss must leave id at its 12345.
    for (Case const c : {Case{70, 70, kResultOk, ParamID(index)}, Case{21, 119, kResultOk, ParamID(index)},
                         Case{10, 10, kResultFalse, 12345}, Case{121, 70, kResultFalse, 12345}})
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ParamID id = 12345;
        EXPECT_EQ(FUnknownPtr<IParameterFinder>(view)->findParameter(c.x, c.y, id), c.found);
        EXPECT_EQ(id, c.id);
    }
    EXPECT_EQ(view->removed(), kResultFalse);
    view->setFrame(nullptr);
    view->release();
    static_cast<IAudioProcessor*>(knobAdapter)->release();
    gui->Settle();
    EXPECT_FALSE(gui->system.GetConnection()->HasError());
}

// Keys the host forwards reach the focused text field, which takes every
// key it can edit with; keys a read-only field leaves, and a key with no
// keysym, answer false and change nothing.
TEST_F(X11VST3Editor, ForwardedKeysReachTheFocusedTextField)
{
    MPluginCreateParams fieldParams(&gui->module, "FieldPlugin", "Tests");
    auto* const fieldPlugin = new FieldPlugin(fieldParams);
    auto* const fieldAdapter = new MAudioPluginVST3Adapter(*fieldPlugin);
    PollHost host;
    xcb_window_t const parent = display->CreateHostParent(300, 100);
    IPlugView* const view = fieldAdapter->createView(ViewType::kEditor);
    view->setFrame(&host);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    host.RunOnce();
    ASSERT_NE(fieldPlugin->field, nullptr);
    // The rows share one field and build on each other: the text column is the whole content after
    // the row. "h" becomes "hI", and the back space makes it "h" again, so rows cannot be
    // reordered freely.
    struct Case
    {
        char const* name;
        bool editable;
        char16 character;
        int16 virtualKey;
        int16 modifiers;
        bool down;
        // Taken does not mean that the text changed: an editable field also keeps F5 and the
        // release of "h" from the host, while a read-only one leaves the keys to it.
        bool taken;
        char const* text;
    } const cases[] = {
        {"h", true, 'h', 0, 0, true, true, "h"},
        {"h released", true, 'h', 0, 0, false, true, "h"},
        {"shifted I", true, 'I', 0, 1, true, true, "hI"},
        {"F5", true, 0, 44, 0, true, true, "hI"},
        {"back space", true, 0, 1, 0, true, true, "h"},
        {"no keysym", true, 0, 0, 0, true, false, "h"},
        {"F5, field read-only", false, 0, 44, 0, true, false, "h"},
        {"back space, field read-only", false, 0, 1, 0, true, false, "h"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set again for each row, along with the focus, so that where a key goes does not depend
        // on what the row before left behind.
        fieldPlugin->field->SetReadOnly(c.editable ? 0 : 1);
        fieldPlugin->field->SetFocus();
        tresult const answer = c.down ? view->onKeyDown(c.character, c.virtualKey, c.modifiers)
                                      : view->onKeyUp(c.character, c.virtualKey, c.modifiers);
        EXPECT_EQ(answer, c.taken ? kResultTrue : kResultFalse);
        host.RunOnce();
        EXPECT_TRUE(fieldPlugin->field->GetText() == MStringT<60>(c.text));
    }
    EXPECT_EQ(view->removed(), kResultFalse);
    view->setFrame(nullptr);
    view->release();
    static_cast<IAudioProcessor*>(fieldAdapter)->release();
    gui->Settle();
}

} // namespace MVST3EditorTest
