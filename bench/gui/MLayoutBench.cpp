// Layout passes of the layout managers while a window is resized: a window
// of 500 controls (a top strip of 10, a left strip of 9 and, as the client
// control, a panel whose grid of 4 ratio columns holds 480) measured
// (DetectMinimalSize) and laid out (InitializeAllControls, every control's
// ExecuteLayout) at a width that changes every pass; and the grid's
// ExecuteLayout alone. Each reports "vs_plain_rectangles": the time of a
// plain loop that writes the same rectangles into an array (the strips'
// and columns' shares computed in the same integer steps), over the
// pass's time (above 1: the pass is faster). It shows what the tree walk,
// the measuring, the virtual calls and the style's questions cost over the
// bare placement. A pass allocates nothing (the GUI tests check it).
#include "core/MControl.h"

#include "core/MWindowsModule.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutSide.h"
#include "support/gui/MTestStyle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MLayoutBench
{
constexpr int TopLeaves = 10;
constexpr int LeftLeaves = 9;
constexpr int Columns = 4;
constexpr int GridLeaves = 480;
constexpr int Height = 2000;
constexpr int Spacing = 2;
constexpr int GridSpacing = 3;

// A leaf whose content needs 38 x 8: 40 x 10 in the style's frame.
class Leaf : public MControl
{
public:
    explicit Leaf(MControl& parent) : MControl(parent, MStringT<60>("Leaf")) {}
    void GetMinimalClientAreaSize(int& width, int& height) override
    {
        width = 38;
        height = 8;
    }
};

struct Window
{
    Window()
    {
        style.Border = {1, 1};
        style.Metrics[MStyleMetrics::DefLayoutSpace] = Spacing;
        style.Metrics[MStyleMetrics::DefGridLayoutSpace] = GridSpacing;
        style.Initialized.reserve(1 << 16);
        module.DefaultStyle = &style;
        root.Module = &module;
        window = std::make_unique<MControl>(root, MStringT<60>("Window"));
        window->Set(MControl::ControlFlag::AutoSize, false);
        window->Size = {800, Height};
        auto* top = new MLayoutTop(*window);
        for (int i = 0; i < TopLeaves; ++i)
            top->Add(*new Leaf(*window));
        auto* left = new MLayoutLeft(*window);
        for (int i = 0; i < LeftLeaves; ++i)
            left->Add(*new Leaf(*window));
        panel = new MControl(*window, MStringT<60>("Panel"));
        window->SetClientLayout(panel);
        grid = new MLayoutGrid(*panel, Columns);
        for (int i = 0; i < GridLeaves; ++i)
            grid->Add(*new Leaf(*panel));
        window->Set(MControl::ControlFlag::Initialized, true);
        Pass(800);
    }

    void Pass(int width)
    {
        window->Size.x = width;
        style.Initialized.clear();
        window->DetectMinimalSize();
        window->InitializeAllControls();
    }

    MTestStyle style;
    MWindowsModule module;
    MControl root;
    std::unique_ptr<MControl> window;
    MControl* panel = nullptr;
    MLayoutGrid* grid = nullptr;
};

// Shares of available among n equal ratios, each of what is left.
template <class Out>
void Shares(long long available, int n, Out&& out)
{
    long long ratioLeft = 100LL * n;
    for (int i = 0; i < n; ++i)
    {
        long long const length = 100 * available / ratioLeft;
        available -= length;
        ratioLeft -= 100;
        out(i, int(length));
    }
}

// The same rectangles, each in its parent's coordinates, from the sizes
// alone: the strips' cells, the panel, the grid's cells.
struct Rectangles
{
    std::vector<MRectT<int>> out = std::vector<MRectT<int>>(TopLeaves + LeftLeaves + 1 + GridLeaves);

    void WriteGrid(int panelWidth, int first)
    {
        int edges[Columns];
        int edge = 1;
        Shares(panelWidth - 2 - (Columns - 1) * GridSpacing, Columns,
               [&](int c, int length)
               {
                   edge += length + GridSpacing;
                   edges[c] = edge;
               });
        int n = first;
        for (int r = 0; r < GridLeaves / Columns; ++r)
        {
            int const y = 1 + r * (10 + Spacing);
            for (int c = 0; c < Columns; ++c)
                out[n++] = MRectT<int>(c == 0 ? 1 : edges[c - 1], y, edges[c] - GridSpacing - 1, y + 9);
        }
    }

    void Write(int width)
    {
        int n = 0, x = 1, y = 13;
        Shares(width - 2 - (TopLeaves - 1) * Spacing, TopLeaves,
               [&](int, int length)
               {
                   out[n++] = MRectT<int>(x, 1, x + length - 1, 10);
                   x += length + Spacing;
               });
        Shares(Height - 14 - (LeftLeaves - 1) * Spacing, LeftLeaves,
               [&](int, int length)
               {
                   out[n++] = MRectT<int>(1, y, 40, y + length - 1);
                   y += length + Spacing;
               });
        out[n++] = MRectT<int>(43, 13, width - 2, Height - 2);
        WriteGrid(width - 44, n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }

    // Whether the window's controls lie at these rectangles, in the order
    // they were made.
    bool Match(Window& w, int width)
    {
        Write(width);
        int n = 0;
        for (int i = 0; i < w.window->SubControls.GetCount(); ++i)
            if (!(w.window->SubControls[i]->GetRect() == out[n++]))
                return false;
        for (int i = 0; i < w.panel->SubControls.GetCount(); ++i)
            if (!(w.panel->SubControls[i]->GetRect() == out[n++]))
                return false;
        return n == int(out.size());
    }
};

void ResizeAWindowOfSideAndGridLayoutsOf500Controls(benchmark::State& state)
{
    Window w;
    Rectangles plain;
    w.Pass(804);
    if (!plain.Match(w, 804))
    {
        state.SkipWithError("the pass and the plain loop place different rectangles");
        return;
    }
    int width = 800;
    auto const ours = [&]
    {
        w.Pass(width);
        width ^= 4;
        benchmark::ClobberMemory();
    };
    auto const reference = [&]
    {
        plain.Write(width);
        width ^= 4;
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * 500);
    AudioBench::ReportRatio(state, "vs_plain_rectangles", ours, reference, 20);
}

void GridExecuteLayoutOf480Controls(benchmark::State& state)
{
    Window w;
    Rectangles plain;
    MRectT<int> const area = w.panel->FullClientRect;
    int const panelWidth = w.panel->Size.x;
    auto const ours = [&]
    {
        benchmark::DoNotOptimize(w.grid->ExecuteLayout(*w.panel, area));
        benchmark::ClobberMemory();
    };
    ours();
    plain.WriteGrid(panelWidth, 0);
    for (int i = 0; i < GridLeaves; ++i)
        if (!(w.panel->SubControls[i]->GetRect() == plain.out[i]))
        {
            state.SkipWithError("the grid and the plain loop place different rectangles");
            return;
        }
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * GridLeaves);
    AudioBench::ReportRatio(
        state, "vs_plain_rectangles", ours,
        [&]
        {
            plain.WriteGrid(panelWidth, 0);
            benchmark::DoNotOptimize(plain.out.data());
            benchmark::ClobberMemory();
        },
        100);
}

BENCHMARK(ResizeAWindowOfSideAndGridLayoutsOf500Controls)->Unit(benchmark::kMicrosecond);
BENCHMARK(GridExecuteLayoutOf480Controls)->Unit(benchmark::kMicrosecond);
} // namespace MLayoutBench
