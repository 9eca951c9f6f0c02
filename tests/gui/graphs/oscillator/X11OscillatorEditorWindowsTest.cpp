// The signal generator's advanced settings and harmonics generator windows
// in real windows on the test display: each is shown as a mapped top-level
// window with its panels laid out inside, hidden, and shown again.
#include "graphs/oscillator/MOscillatorEditorAdvanced.h"
#include "graphs/oscillator/MOscillatorEditorHarmonicsGenerator.h"

#include "buffers/MAudioBuffer.h"
#include "core/MControl.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace X11OscillatorEditorWindowsTest
{
// Shows window, checks it is mapped with the named controls laid out inside
// it, hides it and shows it again. (The test style has no knob skin: panels
// of knobs alone measure nothing and are left out.)
void ShowHideShow(MX11TestDisplay& display, MX11TestGui& gui, MControl& window,
                  std::initializer_list<char const*> panels)
{
    window.Show();
    gui.Settle();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(gui.WaitFor([&] { return display.IsMapped(d->Frame); }));
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_NE(display.OnRoot(window).x, -1);
    for (char const* id : panels)
    {
        MControl* const panel = MDialogScript::Find(window, id);
        ASSERT_NE(panel, nullptr) << id;
        MVector2DT<int> const size = panel->GetEffectiveSize();
        EXPECT_GT(size.x, 0) << id;
        EXPECT_GT(size.y, 0) << id;
        EXPECT_LE(panel->WindowPosition.x + size.x, window.Size.x) << id;
    }
    window.CloseWindow();
    gui.Settle();
    EXPECT_TRUE(gui.WaitFor([&] { return !window.IsWindowVisible(); }));
    window.Show();
    gui.Settle();
    EXPECT_TRUE(gui.WaitFor([&] { return window.IsWindowVisible(); }));
    window.DestroySystemWindow();
    gui.Settle();
}

class X11OscillatorEditorWindows : public MX11Test
{
};

TEST_F(X11OscillatorEditorWindows, TheAdvancedSettingsWindowShowsInARealWindow)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    if (!MControlTestRig::LoadFonts(gui.style))
        GTEST_SKIP() << "no DejaVu Sans";
    {
        MOscillator oscillator;
        oscillator.settingsNormal.transformEnable = 1;
        oscillator.highlightPosition.store(0.0);
        MOscillatorEditorAdvanced window(oscillator, gui.root, nullptr);
        ShowHideShow(display, gui, window, {"Settings", "CustomSample", "Harmonics", "Transformations"});
    }
}

TEST_F(X11OscillatorEditorWindows, TheHarmonicsGeneratorWindowShowsInARealWindow)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    if (!MControlTestRig::LoadFonts(gui.style))
        GTEST_SKIP() << "no DejaVu Sans";
    {
        MOscillator oscillator;
        oscillator.loadedSample.Create(1, 48000.0, 9000, false);
        for (int i = 0; i < 9000; ++i)
            oscillator.loadedSample.GetChannel(0)[i] = float(0.5 * std::sin(2 * std::acos(-1.0) * i / 100.0));
        MOscillatorEditorHarmonicsGenerator window(oscillator, gui.root, nullptr, nullptr);
        ShowHideShow(display, gui, window, {"Generator", "SampleAnalyzer", "Sample", "SamplePeriod", "Log"});
    }
}
} // namespace X11OscillatorEditorWindowsTest
