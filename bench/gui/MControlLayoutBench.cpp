// The layout pass of a window of 500 controls: 20 panels stacked by a strip
// layout, each stacking 24 controls by a strip layout of its own, with the
// test style's frames. One pass is DetectMinimalSize of the window (every
// control measured, every layout asked) and InitializeAllControls (every
// control's client area laid out and its visible part computed). The ratio
// "vs_plain_rectangles" is the time of a plain loop that writes the same
// 500 rectangles into an array, over the pass's time (above 1: the pass is
// faster); it shows what the tree walk, the virtual calls and the style's
// questions cost over the bare placement.
#include "core/MControl.h"

#include "core/MWindowsModule.h"
#include "support/gui/MTestLayouts.h"
#include "support/gui/MTestStyle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MControlLayoutBench
{
constexpr int Panels = 20;
constexpr int LeavesPerPanel = 24;

// A leaf whose content needs a fixed client size.
class Leaf : public MControl
{
public:
    explicit Leaf(MControl& parent) : MControl(parent, MStringT<60>("Leaf")) {}
    void GetMinimalClientAreaSize(int& width, int& height) override
    {
        width = 40;
        height = 6;
    }
};

struct Tree
{
    Tree()
    {
        style.Border = {2, 2};
        style.CaptionHeight = 12;
        style.Initialized.reserve(1 << 16);
        module.DefaultStyle = &style;
        root.Module = &module;
        window = std::make_unique<MControl>(root, MStringT<60>("Window"));
        window->Set(MControl::ControlFlag::AutoSize, false);
        window->Size = {800, 4000};
        auto* panels = new MTestStripLayout(*window, "panels", 2);
        for (int p = 0; p < Panels; ++p)
        {
            auto* panel = new MControl(*window, MStringT<60>("Panel"));
            panel->CaptionType = 1;
            panels->Add(*panel);
            auto* leaves = new MTestStripLayout(*panel, "leaves", 1);
            for (int l = 0; l < LeavesPerPanel; ++l)
                leaves->Add(*new Leaf(*panel));
        }
        window->Set(MControl::ControlFlag::Initialized, true);
        Pass();
    }

    void Pass()
    {
        style.Initialized.clear();
        window->DetectMinimalSize();
        window->InitializeAllControls();
    }

    MTestStyle style;
    MWindowsModule module;
    MControl root;
    std::unique_ptr<MControl> window;
};

// The same 500 rectangles (each in its parent's coordinates), written by a
// loop that knows the layout: panels 796 wide and 24 x (10 + 1) - 1 high
// in their frame of 2 and caption of 12, 2 apart; leaves 792 x 10, 1 apart.
struct Rectangles
{
    std::vector<MRectT<int>> out = std::vector<MRectT<int>>(Panels + Panels * LeavesPerPanel);

    void Write()
    {
        int n = 0, y = 2;
        int const panelHeight = LeavesPerPanel * 11 - 1 + 2 * 2 + 12;
        for (int p = 0; p < Panels; ++p)
        {
            out[n++] = MRectT<int>(2, y, 797, y + panelHeight - 1);
            for (int l = 0, leafY = 2 + 12; l < LeavesPerPanel; ++l, leafY += 11)
                out[n++] = MRectT<int>(2, leafY, 793, leafY + 9);
            y += panelHeight + 2;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }

    // Whether the pass placed the tree's controls at these rectangles.
    bool Match(MControl& window)
    {
        Write();
        int n = 0;
        for (int p = 0; p < window.SubControls.GetCount(); ++p)
        {
            MControl& panel = *window.SubControls[p];
            if (!(panel.GetRect() == out[n++]))
                return false;
            for (int l = 0; l < panel.SubControls.GetCount(); ++l)
                if (!(panel.SubControls[l]->GetRect() == out[n++]))
                    return false;
        }
        return n == int(out.size());
    }
};

void LayoutPassOfAWindowOf500Controls(benchmark::State& state)
{
    Tree tree;
    Rectangles plain;
    if (!plain.Match(*tree.window))
    {
        state.SkipWithError("the pass and the plain loop place different rectangles");
        return;
    }
    auto const ours = [&]
    {
        tree.Pass();
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * (Panels + Panels * LeavesPerPanel));
    AudioBench::ReportRatio(
        state, "vs_plain_rectangles", ours, [&] { plain.Write(); }, 20);
}

BENCHMARK(LayoutPassOfAWindowOf500Controls)->Unit(benchmark::kMicrosecond);
} // namespace MControlLayoutBench
