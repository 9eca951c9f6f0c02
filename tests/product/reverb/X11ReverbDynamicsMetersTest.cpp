// The reverb's dynamics meter panel in a window on the test display, fed a
// 0 dBFS burst through a level view the way the block feeds it: the bar
// on the server is as high as the meter's level says (and red above the
// threshold), and the time graph's columns stand as high as the source's
// time buffer says.
#include "reverb/MVastcavePlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "graphs/MGraphEditor.h"
#include "meters/MMeterClassic.h"
#include "meters/MMeterViews.h"
#include "meters/MMeters.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

namespace X11ReverbDynamicsMetersTest
{

using V = MVector2DT<int>;
using LevelView = MMeters::MViewMT<MMeters::MSourceSingleValueMultiChannelMaximize, MMeters::MMeterClassic,
                                   MMeters::MTimeGraphSingle>;

int R(std::uint32_t p)
{
    return int((p >> 16) & 255);
}
int G(std::uint32_t p)
{
    return int((p >> 8) & 255);
}
int B(std::uint32_t p)
{
    return int(p & 255);
}
// The fixed colours blended over the window's background.
bool IsRed(std::uint32_t p)
{
    return R(p) - G(p) > 100;
}
bool IsGreen(std::uint32_t p)
{
    return G(p) > 100 && G(p) - R(p) > 50 && G(p) - B(p) > 50;
}

// Opaque black under the panel: the test style paints no backgrounds, and
// the bar meter paints over what lies under it.
class Backdrop : public MControl
{
public:
    Backdrop(MControl& parent, MStringT<60> const& id) : MControl(parent, id) { ControlType = MControlType::Panel; }
    void Paint(MDrawer& drawer) override { drawer.FillRectangle(ClientRect, MColor(0, 0, 0, 255), MColorOp::Copy); }
};

// The reverb module as a host sets it up, stereo at 48 kHz.
struct Reverb
{
    Reverb() : params(nullptr, "Vastcave", "Reverb"), plugin(params)
    {
        if (MAudioPluginBase::AutomationCompatibilityMode == -1)
        {
            MAudioPluginBase::AutomationCompatibilityMode = 0;
            MAudioPlugin::SurroundActivated = 0;
            MAudioPlugin::AmbisonicsActivated = 0;
        }
        plugin.InitializePluginFeatures();
        plugin.sampleRate = 48000.0;
        plugin.interfaceSampleRate = 48000.0;
        plugin.oversamplingFactor = 1;
        plugin.dspChannels = 2;
        plugin.processingChannels = 2;
        plugin.maxBlockSize = 1024;
        plugin.SetupBasicPlugin();
    }
    MPluginCreateParams params;
    MVastcavePlugin plugin;
};

// samples of value on both channels in blocks of at most 64, as the
// module's block feeds them.
void Feed(MMeters& panel, LevelView& view, float value, int samples)
{
    std::vector<float> block(64, value);
    float* data[] = {block.data(), block.data()};
    for (int done = 0; done < samples; done += 64)
    {
        panel.ApplyRequests();
        view.ProcessChannels(data, std::min(64, samples - done), 2);
    }
}

class X11ReverbDynamicsMeters : public MX11Test
{
};

TEST_F(X11ReverbDynamicsMeters, BarAndTimeGraphShowTheBurst)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    gui.style.ColorAnswer = [](MStdColor::Enum colour, MControl*, MControlState::Set)
    {
        if (colour == MStdColor::Shape)
            return MColor(40, 200, 120, 255);
        if (colour == MStdColor::Red)
            return MColor(250, 20, 10, 255);
        if (colour == MStdColor::Green)
            return MColor(30, 200, 40, 255);
        return MColor(0, 0, 0, 255);
    };
    Reverb reverb;
    MMeters& panel = reverb.plugin.dynamics.meters;
    ASSERT_NE(panel.lock, nullptr) << "the module's set-up gives the panel its lock";
    LevelView view;
    view.CreateObjects(MStringT<60>("Peak"), MStringT<60>("Peak"));
    view.AddObjects(panel);
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {400, 240};
        auto* const backdrop = new Backdrop(window, MStringT<60>("Backdrop"));
        window.SetClientLayout(backdrop);
        MControl& area = panel.CreateDisplay(*backdrop);
        backdrop->SetClientLayout(&area);
        // The panel's refreshes repaint the window.
        panel.refreshControls[0] = &window;
        // No grid or scales in the editor: only the graph paints there.
        panel.graphEditor->flags = 0;
        // The module's set-up, now with the view's objects in the panel.
        panel.Initialize(2, 48000.0);
        panel.Reset();
        gui.ShowTopWindow(window, "Meters", {400, 240});
        panel.LoadUpdateGUI();
        gui.Tick();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(gui.WaitFor([&] { return display.IsMapped(d->View); }));
        auto pixels = [&]
        {
            gui.Tick();
            gui.Settle();
            return display.ReadPixels(d->View, window.Size.x, window.Size.y);
        };

        // Meter mode: silence, the burst, a little silence.
        auto* const meter = dynamic_cast<MMeters::MMeterClassic*>(panel.meters.at(0));
        ASSERT_NE(meter, nullptr);
        ASSERT_EQ(meter->barMeters.size(), 8u);
        Feed(panel, view, 0.0f, 1280);
        Feed(panel, view, 1.0f, 640);
        Feed(panel, view, 0.0f, 128);
        MBarMeter& bar = *meter->barMeters[0];
        // The test style's bar colour ("shape") is transparent: the lower
        // band is painted green instead.
        meter->levelRanges2[0].ColorIndex1 = MStdColor::Green;
        meter->topRanges2[0].ColorIndex1 = MStdColor::Green;
        MMeters::MSource& source = *panel.sources.at(0);
        std::vector<std::uint32_t> shot;
        auto pixel = [&](int px, int py)
        {
            return shot[std::size_t(py * window.Size.x + px)] & 0xffffff;
        };
        // Every row of the bar's middle column against the drawing rules:
        // one-pixel segments, value v lights the rows from b - round((b - t)
        // v) down; "red" above the threshold 8/9, the lower colour below;
        // the top marker one segment at the top value. Rows next to a
        // boundary are left out.
        auto checkBar = [&](char const* when)
        {
            panel.Update();
            double const shownLevel = meter->levelRanges2[0].Value;
            double const top = meter->topRanges2[0].Start;
            EXPECT_DOUBLE_EQ(shownLevel, source.ConvertMeterValue(source.GetChannelValue(0))) << when;
            EXPECT_DOUBLE_EQ(top, source.ConvertMeterValue(source.GetChannelTopValue(0))) << when;
            shot = pixels();
            EXPECT_EQ(shot.size(), std::size_t(window.Size.x * window.Size.y));
            if (shot.size() != std::size_t(window.Size.x * window.Size.y))
                return;
            V const at = bar.WindowPosition;
            int const x = at.x + (bar.ClientRect.x1 + bar.ClientRect.x2) / 2;
            int const t = at.y + bar.ClientRect.y1, b = at.y + bar.ClientRect.y2;
            EXPECT_GT(b - t, 40) << "a bar tall enough to measure";
            auto row = [&](double v)
            {
                return b - int(std::nearbyint(v * (b - t)));
            };
            int const levelRow = row(shownLevel), thresholdRow = row(8.0 / 9.0), topRow = row(top);
            int wrong = 0, reds = 0, greens = 0;
            for (int y = t; y <= b; ++y)
            {
                auto near = [y](int edge)
                {
                    return std::abs(y - edge) <= 1;
                };
                std::uint32_t const p = pixel(x, y);
                char expected = 'u';
                if (y == topRow)
                    expected = top > 8.0 / 9.0 ? 'r' : 'g';
                else if (near(topRow))
                    continue;
                else if (y >= levelRow)
                    expected = y < thresholdRow ? 'r' : 'g';
                if (near(levelRow) || (y >= levelRow && near(thresholdRow)))
                    continue;
                char const got = IsRed(p) ? 'r' : (IsGreen(p) ? 'g' : 'u');
                reds += got == 'r' ? 1 : 0;
                greens += got == 'g' ? 1 : 0;
                if (got != expected && ++wrong <= 5)
                {
                    ADD_FAILURE() << when << ": row " << y - t << " of " << b - t << " is " << got << " (" << std::hex
                                  << p << std::dec << "), expected " << expected << "; level " << shownLevel << " top "
                                  << top;
                }
            }
            EXPECT_GT(greens, 0) << when;
            EXPECT_GT(reds, 0) << when;
        };
        checkBar("after the burst");
        EXPECT_GT(meter->levelRanges2[0].Value, 8.0 / 9.0) << "the burst reached the meter";
        // The level falls back below the threshold; the held top stays red.
        for (int i = 0; i < 40 && meter->levelRanges2[0].Value > 0.6; ++i)
        {
            Feed(panel, view, 0.0f, 2400);
            panel.Update();
        }
        checkBar("after the release");
        EXPECT_LT(meter->levelRanges2[0].Value, 8.0 / 9.0);

        // Graph mode: the sources realigned, then ten pixels of silence,
        // twenty of the burst and ten of silence.
        panel.mode = 1;
        panel.UpdateMode();
        int const perPixel = panel.GetSamplesPerPixel();
        ASSERT_EQ(perPixel, 240);
        Feed(panel, view, 0.0f, 10 * perPixel);
        Feed(panel, view, 1.0f, 20 * perPixel);
        Feed(panel, view, 0.0f, 10 * perPixel);
        MGraphEditor& editor = *panel.graphEditor;
        panel.Update();
        shot = pixels();
        MMeters::MTimeGraph& graph = *panel.timeGraphs.at(0);
        int const count = graph.timeData.GetCount();
        MRectT<int> const field = editor.field;
        int const width = field.x2 - field.x1 + 1, height = field.y2 - field.y1 + 1;
        ASSERT_EQ(count, width) << "one value per column";
        ASSERT_GT(height, 40);
        int checked = 0, high = 0;
        V const origin = editor.WindowPosition;
        // Columns left of the write-position marker's band.
        for (int i = 0; i < std::min(count, panel.staticPosition - 12); ++i)
        {
            double const v = graph.timeData[i];
            int const expected = field.y1 + int(std::nearbyint((height - 1) * (1.0 - v)));
            int found = -1;
            for (int y = field.y1; y <= field.y2 && found < 0; ++y)
                if (G(pixel(origin.x + field.x1 + i, origin.y + y)) > 40)
                    found = y;
            bool const risingNext = i + 1 < count && graph.timeData[i + 1] >= 0.05;
            if (v < 0.05 && !risingNext)
            {
                // Silence: nothing above the base line.
                EXPECT_TRUE(found < 0 || found >= expected - 1) << "column " << i << " at " << found;
                continue;
            }
            if (v < 0.05)
                continue; // the slope up to the next column
            ++checked;
            high += v > 0.9 ? 1 : 0;
            EXPECT_NEAR(found, expected, 1) << "column " << i << " value " << v;
        }
        EXPECT_GE(high, 15) << "the burst's columns";
        EXPECT_GE(checked, high);
        window.DestroySystemWindow();
    }
}

} // namespace X11ReverbDynamicsMetersTest
