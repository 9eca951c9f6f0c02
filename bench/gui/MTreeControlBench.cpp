// The tree control over a tree of N open items (N / 100 top-level items of
// 99 children each, N = 1 000 and 10 000), scrolled to the middle, in a
// window of 25 rows.
//
// PaintVisibleRows: the control's Paint of the whole client area (the rows
// that meet the clip, with their texts in DejaVu Sans; the test style's
// row painters draw nothing). ActualiseState: the recount of the rows for
// the window, the scroll bar included.
//
// The ratio "vs_walk" is the time of a plain pre-order walk over the same
// links (every item's children list, no tree code) over the subject's: the
// paint's ratio grows with N (it walks only the visible rows, the walk
// every item), ActualiseState's stays a fraction of one walk at both sizes
// (it walks the shown items once).
#include "lists/MTreeControl.h"

#include "controls/MScrollBar.h"
#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../audio/AudioBenchSupport.h"

namespace MTreeControlBench
{
struct Scene
{
    explicit Scene(int count) : rig({300, 400})
    {
        fonts = rig.LoadFonts();
        rig.gui.style.Metrics[MStyleMetrics::DefaultTreeItemHeight] = 16;
        rig.gui.style.Metrics[MStyleMetrics::TreeItemCheckBoxSize] = 9;
        tree = new MTreeControl(*rig.Window, MStringT<60>("Tree"));
        tree->Set(MControl::ControlFlag::AutoSize, false);
        tree->Size = {300, 400};
        tree->ScrollBar->MinimalClientSize = {12, 0};
        MTreeControlItem* const root = tree->CreateRoot();
        for (int top = 0; top < count / 100; ++top)
        {
            MTreeControlItem* const branch = root->AddChild(new MTreeControlItem);
            branch->Content.SetTextValue(MStringT<60>(("Branch " + std::to_string(top)).c_str()));
            for (int leaf = 0; leaf < 99; ++leaf)
            {
                MTreeControlItem* const item = branch->AddChild(new MTreeControlItem);
                item->Content.SetTextValue(MStringT<60>(("Item " + std::to_string(leaf)).c_str()));
            }
        }
        tree->DetectMinimalSize();
        rig.Initialize();
        tree->ScrollTo(tree->NthVisibleItem(count / 2));
    }

    MControlTestRig rig;
    MTreeControl* tree = nullptr;
    bool fonts = false;
};

__attribute__((noinline)) int PlainWalk(MTreeControlItem* item)
{
    int count = 1;
    for (MTreeControlItem* child : item->GetChildren())
        count += PlainWalk(child);
    return count;
}

void PaintVisibleRows(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    if (!scene.fonts)
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    MRectT<int> const all(0, 0, 299, 399);
    auto const paint = [&]
    {
        scene.rig.Drawer.SetClipRect(all);
        scene.tree->Paint(scene.rig.Drawer);
        benchmark::ClobberMemory();
    };
    auto const walk = [&]
    {
        benchmark::DoNotOptimize(PlainWalk(scene.tree->GetRoot()));
    };
    for (auto _ : state)
        paint();
    state.SetItemsProcessed(state.iterations() * scene.tree->VisibleRows);
    AudioBench::ReportRatio(state, "vs_walk", paint, walk, 20);
}

void ActualiseState(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    auto const actualise = [&]
    {
        scene.tree->ActualiseState();
        benchmark::ClobberMemory();
    };
    auto const walk = [&]
    {
        benchmark::DoNotOptimize(PlainWalk(scene.tree->GetRoot()));
    };
    for (auto _ : state)
        actualise();
    state.SetItemsProcessed(state.iterations() * scene.tree->TotalRows);
    AudioBench::ReportRatio(state, "vs_walk", actualise, walk, 20);
}

BENCHMARK(PaintVisibleRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ActualiseState)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace MTreeControlBench
