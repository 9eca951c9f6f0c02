// The piano picker of a frequency value's text-entry window on a real X
// server (the display of DISPLAY) driven with XTest: a click on a key
// writes the key's frequency into the field, a click on "Ok" hands it to
// the value. Without a display the test is skipped with the reason.
#include "dialogs/MValueTextEditors.h"

#include "DriftBuildPaths.h"
#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "controls/MPiano.h"
#include "dialogs/MEditTextDialog.h"
#include "events/MEvent.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MEdit.h"
#include "values/MValueFrequency.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

namespace X11ValueTextEditorsTest
{
using CF = MControl::ControlFlag;

// The reference text of key at tuning 440 ("key", key, tuning, text).
std::string KeyText(int key)
{
    std::ifstream file(DRIFT_VALUE_TEXT_EDITORS_REFERENCE);
    std::string const head = "key\t" + std::to_string(key) + "\t440.0\t";
    for (std::string line; std::getline(file, line);)
        if (line.rfind(head, 0) == 0)
            return line.substr(head.size());
    return std::string();
}

// A left click with the real pointer at (x, y) on the root window.
void ClickAt(MX11TestDisplay& display, MX11TestGui& gui, int x, int y)
{
    display.WarpPointer(x, y);
    gui.Settle();
    display.FakeButton(1, true);
    gui.Settle();
    display.FakeButton(1, false);
    gui.Settle();
}

// Waits for done, running what the clicks queued on the global processor.
bool WaitFor(MX11TestGui& gui, std::function<bool()> const& done)
{
    return gui.WaitFor(
        [&]
        {
            MEventProcessor::Global.ExecuteEvents();
            return done();
        });
}
} // namespace X11ValueTextEditorsTest

class X11ValueTextEditors : public MX11Test
{
};

TEST_F(X11ValueTextEditors, AClickedKeyWritesItsFrequencyAndOkSetsTheValue)
{
    namespace T = X11ValueTextEditorsTest;
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(T::CF::AutoSize, false);
        window.Size = {240, 80};
        auto* const value = new MValueFrequencyLinear(MValueFrequencyLinear::Storage(440.0), 20, 20000);
        auto& button = *new MValueButton(window, MStringT<60>("Frequency"), value, 1);
        button.Set(T::CF::AutoSize, false);
        button.Position = {20, 20};
        button.Size = {200, 24};
        gui.ShowTopWindow(window, "Pickers");

        button.ShowEditText(0);
        ASSERT_NE(button.EditTextDialog, nullptr);
        auto& dialog = static_cast<MEditTextDialog&>(*button.EditTextDialog);
        ASSERT_TRUE(T::WaitFor(gui,
                               [&]
                               {
                                   MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(dialog);
                                   return d != nullptr && display.IsMapped(d->Frame);
                               }));
        gui.Settle();
        auto* const editor = dynamic_cast<MValueFrequencyTextEditorPiano*>(dialog.CustomArea->SubControls[0]);
        ASSERT_NE(editor, nullptr);
        MPiano& piano = *editor->Piano;
        ASSERT_EQ(piano.GetSelected(), 69) << "the key of 440 Hz";

        // Key 72 (C5), three semitones above the marked key in the middle.
        piano.ComputeKeys();
        MRectT<int> const key = piano.UpperKeys[72];
        ASSERT_GE(key.x1, piano.ClientRect.x1);
        ASSERT_LE(key.x2, piano.ClientRect.x2);
        std::string const expected = T::KeyText(72);
        ASSERT_FALSE(expected.empty()) << DRIFT_VALUE_TEXT_EDITORS_REFERENCE;
        MVector2DT<int> const at = display.OnRoot(dialog);
        ASSERT_NE(at.x, -1);
        T::ClickAt(display, gui, at.x + piano.WindowPosition.x + (key.x1 + key.x2) / 2,
                   at.y + piano.WindowPosition.y + (key.y1 + key.y2) / 2);
        EXPECT_TRUE(T::WaitFor(gui, [&] { return MTestText::Str(dialog.GetText()) == expected; }))
            << MTestText::Str(dialog.GetText());
        EXPECT_EQ(piano.GetSelected(), 72);

        MButton& ok = *dialog.Ok;
        T::ClickAt(display, gui, at.x + ok.WindowPosition.x + ok.Size.x / 2,
                   at.y + ok.WindowPosition.y + ok.Size.y / 2);
        EXPECT_TRUE(T::WaitFor(gui, [&] { return std::fabs(value->GetValue() - std::stod(expected)) < 1e-6; }))
            << value->GetValue();
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
