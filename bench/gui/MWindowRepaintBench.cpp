// A full repaint of a window of 300 standard controls in the built-in style:
// 20 x 15 cells of 60 x 24 pixels holding buttons, static labels and check
// boxes in turn, with short captions ("C0" to "C299"; argument 1) or none
// (argument 0: the frames, the walk and the drawer set-up alone).
//
// WindowRepaint: the window's paint pass (MControl::PerformPaintDispatch)
// into a bitmap through the recording window system's drawer, without a
// display. X11WindowRepaint: what an Expose of the whole window costs on
// the display of DISPLAY (an error without one): MWindowSystemX11's paint of
// the window, the paint pass into its back buffer and the picture put into
// its view, waited for until the server has it.
//
// Both report "vs_fill": the time of filling the window's 1200 x 360 pixels
// with one colour (MBitmap::Fill) over the repaint's, the least a repaint
// of every pixel costs.
#include "controls/MButton.h"
#include "controls/MCheckBox.h"
#include "controls/MStatic.h"

#include "core/MWindows.h"
#include "gui/controls/MBuiltinStyleScene.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MWindowRepaintBench
{
constexpr int Columns = 20;
constexpr int Rows = 15;
constexpr int CellWidth = 60;
constexpr int CellHeight = 24;

// The captions "C0" to "C299": a string made from a char pointer keeps the
// pointer, so the texts live as long as the program.
char const* Caption(int i)
{
    static std::vector<std::string> const captions = []
    {
        std::vector<std::string> made;
        for (int k = 0; k < Columns * Rows; ++k)
        {
            std::string caption(1, 'C');
            caption += std::to_string(k);
            made.push_back(caption);
        }
        return made;
    }();
    return captions[std::size_t(i)].c_str();
}

// The 300 controls under window, with the check boxes' states.
struct Controls
{
    Controls(MControl& window, bool captions)
    {
        for (int i = 0; i < Columns * Rows; ++i)
        {
            MContent const caption = captions ? MContent(Caption(i), MSet<char>(24)) : MContent();
            MControl* control = nullptr;
            if (i % 3 == 0)
                control = new MButton(window, MStringT<60>("B"), caption);
            else if (i % 3 == 1)
                control = new MStatic(window, MStringT<60>("S"), caption, 0);
            else
            {
                checks[std::size_t(i)] = char(i % 2);
                control = new MCheckBox(window, MStringT<60>("K"), caption, &checks[std::size_t(i)]);
            }
            control->Set(MControl::ControlFlag::AutoSize, false);
            control->Position = {(i % Columns) * CellWidth, (i / Columns) * CellHeight};
            control->Size = {CellWidth - 2, CellHeight - 2};
        }
    }

    std::array<char, Columns * Rows> checks{};
};

// The reference: every pixel of a bitmap of the window's size written once.
struct Fill
{
    Fill() { bitmap.Create({Columns * CellWidth, Rows * CellHeight}); }
    void operator()()
    {
        bitmap.Fill(MColor(30, 30, 30, 255));
        benchmark::DoNotOptimize(bitmap.Pixels);
    }
    MBitmap bitmap;
};

void WindowRepaint(benchmark::State& state)
{
    MControlTestRig rig({Columns * CellWidth, Rows * CellHeight});
    std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(rig.gui.module);
    if (style == nullptr)
    {
        state.SkipWithError("the built-in style was not built");
        return;
    }
    rig.Window->Style = style.get();
    rig.Drawer.Style = style.get();
    rig.gui.system.recording = false;
    Controls const controls(*rig.Window, state.range(0) != 0);
    rig.Initialize();
    auto const repaint = [&]
    {
        rig.Window->PerformPaintDispatch();
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    Fill fill;
    for (auto _ : state)
        repaint();
    AudioBench::ReportRatio(state, "vs_fill", repaint, fill, 20);
    // The window goes before its style.
    rig.Window.reset();
}

void X11WindowRepaint(benchmark::State& state)
{
    if (std::string const why = MX11TestDisplay::Unavailable(); !why.empty())
    {
        state.SkipWithError(why.c_str());
        return;
    }
    MX11TestGui gui;
    std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(gui.module);
    if (style == nullptr)
    {
        state.SkipWithError("the built-in style was not built");
        return;
    }
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {Columns * CellWidth, Rows * CellHeight};
        window.Style = style.get();
        Controls const controls(window, state.range(0) != 0);
        window.MakeWindow(nullptr, MStringT<60>("Repaint"), 1, {0, 0}, {0, 0}, 0);
        window.Show();
        gui.Settle();
        MRectT<int> const whole(0, 0, window.Size.x - 1, window.Size.y - 1);
        auto const repaint = [&]
        {
            gui.system.PaintWindow(window, whole);
            gui.system.GetConnection()->Sync();
        };
        Fill fill;
        for (auto _ : state)
            repaint();
        AudioBench::ReportRatio(state, "vs_fill", repaint, fill, 20);
    }
}

BENCHMARK(WindowRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(X11WindowRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace MWindowRepaintBench
