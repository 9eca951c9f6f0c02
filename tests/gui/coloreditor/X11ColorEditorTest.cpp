// The colour editor's parts and the vector editor under the real pointer
// and keyboard (XTest on the test run's X server): a drag across the HSV
// field into the strip, six hexadecimal digits typed and Return, the
// select button's modal editor edited live by a click on its field and
// then cancelled, and a vector dragged around its centre. Without a
// display every test is skipped with the reason.
#include "coloreditor/MColorEditor.h"
#include "coloreditor/MColorEditorField.h"
#include "coloreditor/MColorSelectButton.h"
#include "controls/MVector2DEditor.h"

#include "controls/MContentReference.h"
#include "core/MWindows.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MEdit.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace X11ColorEditorTest
{
using CF = MControl::ControlFlag;
using MContentReference::Place;
using MTestText::Str;

// Controls placed in a real X window are driven by XTest pointer and key events, and the tests
// then read the controls' own state. A Scene owns the display link, the GUI and one window. Show
// must run before Pointer, which adds the window's stored place to the control's. Input takes
// effect asynchronously, so tests poll with WaitFor instead of reading at once. The modal editor
// runs its own loop, so that test hands its input to Steps, which the GUI tick calls from inside
// the loop.
constexpr std::uint32_t KeyReturn = 0xff0d;

// Counts change events without looking at them, so a test can compare how often a control
// reported.
struct Counter : MEventTarget
{
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// The members' order matters: window is built on gui.root, so gui must come before it, and window
// is destroyed first.
struct Scene
{
    explicit Scene(MVector2DT<int> size) : window(gui.root, MStringT<60>("W"))
    {
        window.Set(CF::AutoSize, false);
        window.Size = size;
    }
    ~Scene()
    {
        // The pointer is parked in the screen's corner, so that it does not rest over the window
        // the next test opens.
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
    void Show()
    {
        gui.ShowTopWindow(window, "Colours");
        // The position is read once, after the window is shown. Pointer relies on it, so a window
        // that moved later would be missed.
        placed = gui.system.GetPositionAndSize(window);
    }
    // The pointer to (x, y) of control.
    void Pointer(MControl& control, int x, int y)
    {
        // Screen coordinates are the window's corner plus the control's place in the window plus
        // the offset. For a control at (10, 10), the offset (32, 2) lands 42 right of and 12 below
        // the window's corner.
        display.WarpPointer(placed.x1 + control.WindowPosition.x + x, placed.y1 + control.WindowPosition.y + y);
        gui.Settle();
    }
    // Does not wait for the key to take effect; the caller polls for the result.
    void Type(std::uint32_t keysym)
    {
        display.FakeKey(keysym, true);
        display.FakeKey(keysym, false);
    }
    MX11TestDisplay display;
    MX11TestGui gui;
    MControl window;
    MRectT<int> placed;
};

// The modal colour editor open now; null for none.
MColorEditor* OpenEditor()
{
    MWindows* const registry = MWindows::Instance;
    // Searched from the end, so the modal editor registered last wins. The Modal flag rules out an
    // editor that is open but not modal.
    for (int i = registry->Windows.GetCount() - 1; i >= 0; --i)
        if (auto* const editor = dynamic_cast<MColorEditor*>(registry->Windows[i]);
            editor != nullptr && editor->Has(CF::Modal))
            return editor;
    return nullptr;
}

// Steps run from the GUI timer inside the editor's modal loop, one per
// tick, each once the one before had its effect; the editor is cancelled
// when the steps stall.
struct Steps : MEventTarget
{
    // A step that returns false is tried again at the next tick; one that returns true hands over
    // to the next step and resets the wait.
    void OnTick(MOnNotifyParams&)
    {
        MColorEditor* const editor = OpenEditor();
        if (editor == nullptr || next >= int(steps.size()))
            return;
        // Clicks go to screen positions, so no step may run before the editor's frame is mapped.
        // Ticks up to then do not count as waiting.
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*editor);
        if (d == nullptr || !display->IsMapped(d->Frame))
            return;
        // One step gets 300 tries. The next tick cancels the editor, because otherwise the modal
        // loop would go on and the test would hang instead of failing.
        if (++waited > 300)
        {
            stalled = true;
            editor->EndModal(MModalValue::Cancel);
            return;
        }
        if (steps[std::size_t(next)](*editor))
        {
            ++next;
            waited = 0;
        }
    }
    MX11TestDisplay* display = nullptr;
    std::vector<std::function<bool(MColorEditor&)>> steps;
    int next = 0;
    int waited = 0;
    bool stalled = false;
};
} // namespace X11ColorEditorTest

class X11ColorEditor : public MX11Test
{
};

TEST_F(X11ColorEditor, ADragCrossesTheFieldIntoTheStrip)
{
    namespace T = X11ColorEditorTest;
    T::Scene s({320, 260});
    // The rectangle includes its last row and column, so the field is 312 by 256 pixels and each
    // row stands for one component value.
    auto& field = T::Place(*new MColorEditorField(s.window, MStringT<60>("field")), MRectT<int>(0, 0, 311, 255));
    T::Counter changes;
    field.OnChange.Add(&changes, &T::Counter::OnNotify);
    s.Show();
    s.Pointer(field, 40, 60);
    s.display.FakeButton(1, true);
    // Saturation is x and value is 255 - y: the point (40, 60) gives 40 and 195.
    EXPECT_TRUE(s.gui.WaitFor([&] { return field.Saturation == 40 && field.Value == 195; }))
        << int(field.Saturation) << " " << int(field.Value);
    s.Pointer(field, 100, 100);
    EXPECT_TRUE(s.gui.WaitFor([&] { return field.Saturation == 100 && field.Value == 155; }));
    // The button is still held from the field. In the strip y sets the hue, 255 - 30 = 225, and x
    // plays no part.
    s.Pointer(field, 290, 30);
    EXPECT_TRUE(s.gui.WaitFor([&] { return field.Hue == 225; })) << int(field.Hue);
    EXPECT_EQ(100, field.Saturation) << "the strip leaves the field's components";
    s.display.FakeButton(1, false);
    s.gui.Settle();
    s.Pointer(field, 10, 10);
    EXPECT_EQ(225, field.Hue) << "no change without the button";
    s.gui.Tick();
    // The press and the two moves each change the colour. More events are allowed, as the number
    // of motion reports is not fixed.
    EXPECT_GE(changes.count, 3);
}

TEST_F(X11ColorEditor, HexDigitsTypedAndReturnSetTheColour)
{
    namespace T = X11ColorEditorTest;
    T::Scene s({760, 720});
    auto& editor = T::Place(*new MColorEditor(s.window, MStringT<60>("E"), MTypeStorage<MColor, MColor const&>()),
                            MRectT<int>(0, 0, 759, 719));
    s.Show();
    MEdit& hex = *editor.HexField;
    // The click gives the hex field the focus inside the window; the X focus is set separately
    // below.
    s.Pointer(hex, hex.Size.x / 2, hex.Size.y / 2);
    s.display.FakeButton(1, true);
    s.display.FakeButton(1, false);
    s.gui.Settle();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(s.window);
    ASSERT_NE(nullptr, d);
    // The X server sends keys to the window holding the input focus, and a pointer click does not
    // move that focus by itself. Without this call the digits might never reach the window.
    xcb_set_input_focus(s.display.Get(), XCB_INPUT_FOCUS_PARENT, d->Frame, XCB_CURRENT_TIME);
    s.display.Sync();
    // For these characters the keysym equals the ASCII code, so the keys spell 00ff00.
    for (std::uint32_t key : {0x30u, 0x30u, 0x66u, 0x66u, 0x30u, 0x30u})
        s.Type(key);
    // Length 6 shows that the digits replaced the earlier text and were not added to it.
    EXPECT_TRUE(s.gui.WaitFor([&] { return hex.GetText().GetLength() == 6; })) << T::Str(hex.GetText());
    s.Type(T::KeyReturn);
    // Enter is told through the GUI tick's queue.
    EXPECT_TRUE(s.gui.WaitFor(
        [&]
        {
            s.gui.Tick();
            return editor.GetColor().GetWord() == MColor(0, 255, 0, 255).GetWord();
        }));
    // Six digits leave alpha at 255, and the editor rewrites its text with all eight.
    EXPECT_TRUE(s.gui.WaitFor([&] { return hex.GetText() == MStringT<60>("00ff00ff"); }));
}

// The select button's editor: a click on its field changes the button at
// once, Cancel brings the old colour back with one more change event.
TEST_F(X11ColorEditor, TheSelectDialogCancelledAfterALiveEditRestoresTheColour)
{
    namespace T = X11ColorEditorTest;
    T::Scene s({120, 60});
    auto& button = T::Place(*new MColorSelectButton(s.window, MStringT<60>("S"),
                                                    MTypeStorage<MColor, MColor const&>(MColor(200, 40, 40, 255))),
                            MRectT<int>(10, 10, 89, 39));
    T::Counter changes;
    button.OnChange.Add(&changes, &T::Counter::OnNotify);
    s.Show();
    T::Steps steps;
    steps.display = &s.display;
    MColor live;
    int liveChanges = 0;
    // The editor is a window of its own, so its position is read at each click and the Scene's
    // stored one is not used. Nothing is awaited here, since this runs inside a tick; a later step
    // sees the effect.
    auto click = [&](MControl& window, MControl& control, int x, int y)
    {
        MRectT<int> const frame = s.gui.system.GetPositionAndSize(window);
        s.display.WarpPointer(frame.x1 + control.WindowPosition.x + x, frame.y1 + control.WindowPosition.y + y);
        s.display.FakeButton(1, true);
        s.display.FakeButton(1, false);
    };
    // Done as soon as the click is sent; the next step waits for what it causes.
    steps.steps.push_back(
        [&](MColorEditor& editor)
        {
            click(editor, *editor.Field, 30, 200);
            return true;
        });
    steps.steps.push_back(
        [&](MColorEditor&)
        {
            // Until the button's colour differs from the starting one the edit has not arrived, so
            // the step is repeated. Colour and event count are then kept for comparison after
            // Cancel.
            if (button.GetColor().GetWord() == MColor(200, 40, 40, 255).GetWord())
                return false;
            live = button.GetColor();
            liveChanges = changes.count;
            return true;
        });
    steps.steps.push_back(
        [&](MColorEditor& editor)
        {
            MControl* const cancel = MDialogScript::FindButton(editor, "Cancel");
            if (cancel == nullptr)
                return false;
            click(editor, *cancel, cancel->Size.x / 2, cancel->Size.y / 2);
            return true;
        });
    // Registered before the click, because the modal loop it opens is what runs the steps.
    MWindows::Instance->OnNotify.Add(&steps, &T::Steps::OnTick);
    button.Click({0, 0});
    s.gui.Settle();
    EXPECT_FALSE(steps.stalled);
    // All three steps finished, so the editor was closed by its Cancel button and not by the stall
    // limit.
    EXPECT_EQ(3, steps.next);
    EXPECT_NE(MColor(200, 40, 40, 255).GetWord(), live.GetWord()) << "the button followed the edit";
    EXPECT_EQ(MColor(200, 40, 40, 255).GetWord(), button.GetColor().GetWord());
    s.gui.Settle();
    EXPECT_EQ(liveChanges + 1, changes.count);
    EXPECT_EQ(nullptr, T::OpenEditor());
}

TEST_F(X11ColorEditor, AVectorFollowsTheDraggedPointer)
{
    namespace T = X11ColorEditorTest;
    T::Scene s({100, 100});
    // From 10 to 74 is 65 pixels, so pixel 32 is the exact centre and offsets from it are whole
    // numbers.
    auto& vector = T::Place(*new MVector2DEditor(s.window, MStringT<60>("V"),
                                                 MTypeStorage<MVector2DT<double>, MVector2DT<double> const&>()),
                            MRectT<int>(10, 10, 74, 74));
    T::Counter changes;
    vector.OnChange.Add(&changes, &T::Counter::OnNotify);
    s.Show();
    s.Pointer(vector, 32, 2);
    s.display.FakeButton(1, true);
    // Straight above the centre: the offset (0, -30) is scaled to length 1, giving y = -1.
    EXPECT_TRUE(s.gui.WaitFor([&] { return std::fabs(vector.GetVector().y + 1.0) < 1e-12; }));
    s.Pointer(vector, 62, 32);
    EXPECT_TRUE(s.gui.WaitFor([&] { return std::fabs(vector.GetVector().x - 1.0) < 1e-12; }));
    s.Pointer(vector, 35, 36);
    // The offset (3, 4) has length 5, giving (0.6, 0.8): only the direction counts, not the
    // distance.
    EXPECT_TRUE(s.gui.WaitFor([&] { return std::fabs(vector.GetVector().x - 0.6) < 1e-12; }));
    EXPECT_NEAR(0.8, vector.GetVector().y, 1e-12);
    s.display.FakeButton(1, false);
    s.gui.Settle();
    s.gui.Tick();
    EXPECT_GE(changes.count, 3);
}
