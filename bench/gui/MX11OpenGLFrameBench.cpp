// One frame of a window of 300 controls painted through the OpenGL layer
// (GLX on the display of DISPLAY; Mesa's software rasteriser under Xvfb),
// against the software frame of the same window shown through the X11
// window system, in the same run: the ratio "vs_software_frame" is the
// software frame's time over the OpenGL frame's (above 1: the OpenGL frame
// is faster). Each frame is the whole window repainted and waited for
// until the server has it. Reports an error without a display or GLX.
#include "windowsystem/MX11OpenGLLayer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

namespace MX11OpenGLFrameBench
{
using V = MVector2DT<int>;
using R = MRectT<int>;

// A small control: a fill and a blended bar.
class Cell : public MControl
{
public:
    Cell(MControl& parent, int i) : MControl(parent, MStringT<60>("C")), i(i) { Set(ControlFlag::AutoSize, false); }
    bool PaintBackground(MDrawer& drawer) override
    {
        V const size = GetEffectiveSize();
        drawer.FillRectangle(R(0, 0, size.x - 1, size.y - 1), MColor(std::uint8_t(i * 7), 80, 160, 255),
                             MColorOp::Copy);
        drawer.FillRectangle(R(2, size.y / 2, size.x - 3, size.y - 3), MColor(250, 200, 40, 140), MColorOp::AlphaBlend);
        return true;
    }
    void Paint(MDrawer&) override {}

private:
    int i;
};

class Window : public MControl
{
public:
    explicit Window(MControl& parent) : MControl(parent, MStringT<60>("W")) { Set(ControlFlag::AutoSize, false); }
    bool PaintBackground(MDrawer& drawer) override
    {
        V const size = GetEffectiveSize();
        drawer.FillRectangle(R(0, 0, size.x - 1, size.y - 1), MColor(20, 20, 24, 255), MColorOp::Copy);
        return true;
    }
    void Paint(MDrawer&) override {}
};

// 300 cells of 40 x 30 in 20 columns: a 800 x 450 window.
std::unique_ptr<Window> Make(MX11TestGui& gui, MX11TestDisplay& display, bool gpu,
                             std::vector<std::unique_ptr<Cell>>& cells)
{
    MWindows::EnableGPU = gpu ? 1 : 0;
    auto window = std::make_unique<Window>(gui.root);
    window->Size = {800, 450};
    window->MakeWindow(nullptr, MStringT<60>("Frame bench"), 1, {0, 0}, {0, 0}, 1);
    for (int i = 0; i < 300; ++i)
    {
        cells.push_back(std::make_unique<Cell>(*window, i));
        cells.back()->Position = {(i % 20) * 40, (i / 20) * 30};
        cells.back()->Size = {38, 28};
    }
    xcb_window_t const parent = display.CreateHostParent(800, 450);
    window->SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
    window->Show();
    gui.Settle();
    return window;
}

void OpenGLFrameOf300Controls(benchmark::State& state)
{
    if (!MX11TestDisplay::Unavailable().empty())
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    MX11TestDisplay display;
    MX11TestGui gui;
    std::vector<std::unique_ptr<Cell>> cells;
    std::unique_ptr<Window> soft = Make(gui, display, false, cells);
    std::unique_ptr<Window> gl = Make(gui, display, true, cells);
    auto const frame = [&](Window& window)
    {
        window.Invalidate();
        window.Update();
        gui.system.GetConnection()->Sync();
    };
    frame(*gl);
    if (MWindowSystemX11::GetDescriptor(*gl)->Layer == nullptr)
    {
        state.SkipWithError("no GLX context on this display");
        return;
    }
    for (auto _ : state)
        frame(*gl);
    AudioBench::ReportRatio(
        state, "vs_software_frame", [&] { frame(*gl); }, [&] { frame(*soft); }, 10);
    cells.clear();
    gl.reset();
    soft.reset();
    MWindows::EnableGPU = 0;
}

BENCHMARK(OpenGLFrameOf300Controls)->Unit(benchmark::kMillisecond);
} // namespace MX11OpenGLFrameBench
