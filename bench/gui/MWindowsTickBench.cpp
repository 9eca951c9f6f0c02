// The GUI timer's idle tick and a software repaint of a whole window.
//
// IdleTick: one tick of the registry with three registered windows, none
// dirty, no listener, no deferred event and an empty invalidate queue. The
// ratio "vs_empty_call" is the time of an empty function called through a
// pointer over the tick's (far below 1: what the tick costs in calls); it
// shows the fixed cost of a tick when the GUI has nothing to do.
//
// SoftwareRepaint: a full paint pass of a 1000 x 700 window of 300 controls
// (a 20 x 15 grid of tiles over the window's background) into the bitmap
// drawer, every control filling its rectangle. The ratio "vs_memcpy" is
// the time of copying the window's 2.8 MB of pixels with memcpy over the
// pass's (the pass writes every pixel about twice).
#include "core/MControl.h"

#include "bitmap/MBitmap.h"
#include "core/MWindows.h"
#include "drawer/MDrawerToMBitmap.h"
#include "support/gui/MTestGui.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MWindowsTickBench
{
// Fills its rectangle with its colour.
class Tile : public MControl
{
public:
    Tile(MControl& parent, MColor color) : MControl(parent, MStringT<60>("Tile")), color(color)
    {
        Set(ControlFlag::AutoSize, false);
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        MVector2DT<int> const size = GetEffectiveSize();
        drawer.FillRectangle(MRectT<int>(0, 0, size.x - 1, size.y - 1), color, MColorOp::Copy);
        return true;
    }
    MColor color;
};

std::unique_ptr<Tile> Window(MTestGui& gui, MVector2DT<int> size)
{
    auto window = std::make_unique<Tile>(gui.root, MColor(40, 40, 40, 255));
    window->Size = size;
    gui.GiveSystemWindow(*window);
    window->Set(MControl::ControlFlag::Initialized, true);
    return window;
}

__attribute__((noinline)) void Empty() {}
void (*volatile EmptyCall)() = &Empty;

void IdleTick(benchmark::State& state)
{
    MTestGui gui;
    std::vector<std::unique_ptr<Tile>> windows;
    for (int i = 0; i < 3; ++i)
    {
        windows.push_back(Window(gui, {200, 100}));
        windows.back()->InitializeAllControls();
    }
    MWindows& registry = *MWindows::Instance;
    auto const tick = [&]
    {
        registry.OnTimer();
    };
    for (auto _ : state)
        tick();
    AudioBench::ReportRatio(
        state, "vs_empty_call", tick, [] { EmptyCall(); }, 10000);
}

void SoftwareRepaint(benchmark::State& state)
{
    MTestGui gui;
    MVector2DT<int> const size{1000, 700};
    MBitmap bitmap(size);
    MDrawerToMBitmap drawer(&bitmap);
    gui.system.drawer = &drawer;
    auto window = Window(gui, size);
    for (int row = 0; row < 15; ++row)
        for (int column = 0; column < 20; ++column)
        {
            auto* tile = new Tile(*window, MColor(std::uint8_t(column * 12), std::uint8_t(row * 16), 128, 255));
            tile->Position = {column * 50, row * 46};
            tile->Size = {48, 44};
        }
    window->InitializeAllControls();
    std::vector<unsigned char> copy(std::size_t(size.x) * std::size_t(size.y) * 4);
    auto const pass = [&]
    {
        window->PerformPaintDispatch();
        benchmark::ClobberMemory();
    };
    auto const reference = [&]
    {
        std::memcpy(copy.data(), bitmap.Pixels, copy.size());
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        pass();
    state.SetItemsProcessed(state.iterations() * 301);
    AudioBench::ReportRatio(state, "vs_memcpy", pass, reference, 20);
}

BENCHMARK(IdleTick);
BENCHMARK(SoftwareRepaint)->Unit(benchmark::kMicrosecond);
} // namespace MWindowsTickBench
