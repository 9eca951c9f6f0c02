// The pull-point graph's paint of 32 bands: each with its guide lines,
// two width markers, a one-sided dynamic-gain marker and its disc, every
// fourth one selected (its ring), in a 800 x 400 editor. The ratio
// "vs_fill" is the time of filling the same bitmap with the drawer's
// rectangle fill over the paint's.
#include "graphs/MPullPointGraph.h"

#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "xml/MXmlStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MPullPointGraphBench
{
struct Band
{
    bool selected = false;
    double X = 0, Y = 0;
    char Enabled = 1;
    double width = 0.5;
    double depth = 0;
};

struct Bands
{
    int GetCount() const { return int(items.size()); }
    Band& operator[](int i) { return items[std::size_t(i)]; }
    void ClampAll() {}
    void Store(MXmlStore&) {}
    std::vector<Band> items;
    double minX = 0, maxX = 1, minY = -24, maxY = 24;
};

class Graph : public MPullPointGraph<Bands>
{
public:
    bool HasWidth(Band const&) const override { return true; }
    double GetWidth(Band const& b) const override { return b.width; }
    bool HasHeight(Band const&) const override { return true; }
    double GetDepth(Band const& b) const override { return b.depth; }
};

void PaintThirtyTwoBands(benchmark::State& state)
{
    MControlTestRig rig({820, 420});
    rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(200, 180, 160, 255);
    };
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->MakePlain();
    editor->Size = {800, 400};
    rig.Initialize();
    Bands bands;
    for (int i = 0; i < 32; ++i)
        bands.items.push_back(Band{i % 4 == 0, (i + 0.5) / 32.0, -20.0 + 40.0 * ((i * 7) % 32) / 31.0, 1, (i % 8) / 7.0,
                                   -24.0 + 48.0 * ((i * 5) % 32) / 31.0});
    static MColor const colors[3] = {{0, 60, 120, 255}, {120, 0, 60, 255}, {60, 120, 0, 255}};
    Graph graph;
    graph.pointFlags = 0x7b7f;
    graph.points = &bands;
    graph.pointColors = colors;
    graph.pointColorCount = 3;
    editor->AddGraph(graph, 0);
    graph.Zoomed(*editor);
    auto const paint = [&]
    {
        graph.Paint(*editor, rig.Drawer);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    auto const reference = [&]
    {
        rig.Drawer.FillRectangle(MRectT<int>(0, 0, 799, 399), MColor(10, 20, 30, 255), MColorOp::Copy);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    for (auto _ : state)
        paint();
    AudioBench::ReportRatio(state, "vs_fill", paint, reference, 20);
}
} // namespace MPullPointGraphBench

BENCHMARK(MPullPointGraphBench::PaintThirtyTwoBands)->Unit(benchmark::kMicrosecond);
