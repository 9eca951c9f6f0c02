// The analyzer's displays at 800 x 300: ten spectrum graphs refreshed and
// painted (one tick of the display) against a plain poly-line of the same
// points per graph ("vs_polyline"; the goal is well under 1 ms of the 25 ms
// tick, reported as "tick_ms"), and a sonogram paint with one new row
// against a full redraw of its rows ("vs_full_redraw").
#include "analyzer/MSpectralAnalyzerGraphs.h"

#include "geometry/MLineParams.h"
#include "geometry/MPolygon.h"
#include "graphs/MGraphEditor.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MSpectralAnalyzerGraphsBench
{
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;

class Graph : public Analyzer::GraphFunctionBase
{
public:
    // Each refresh gets the same stored spectrum, so no audio has to be analysed and the input is
    // identical on every tick.
    void ProcessInput(Analyzer::Spectrum& out) override { out = input; }
    Analyzer::Spectrum input;
};

class Sonogram : public Analyzer::GraphSonogramBase
{
public:
    void ProcessInput(Analyzer::Spectrum& out) override { out = input; }
    Analyzer::Spectrum input;
};

// A spectrum with some peaks over a sloping floor.
Analyzer::Spectrum Shape(int seed)
{
    Analyzer::Spectrum s;
    // The sine term is never below -1, so the factor 1.2 + sin stays at 0.2 or more and the floor
    // is positive. The seed shifts the ripple and the spacing of the peaks: seed 0 puts one at
    // bins 0, 97, 194 up to 970, seed 3 at every 100th bin.
    for (int i = 0; i < 1024; ++i)
        s[i] =
            float(0.02 * std::exp(-i / 400.0) * (1.2 + std::sin(i * 0.05 + seed)) + (i % (97 + seed) == 0 ? 0.5 : 0.0));
    return s;
}

// Size and flags are set before the rig is initialised, and callers read the editor's field only
// after this returns. The pointer is not theirs to delete.
MGraphEditor* Editor(MControlTestRig& rig)
{
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->MakePlain();
    editor->flags = 0;
    editor->Size = {800, 300};
    rig.Initialize();
    return editor;
}

void TenGraphsPerTick(benchmark::State& state)
{
    MControlTestRig rig({820, 320});
    MGraphEditor* editor = Editor(rig);
    Analyzer analyzer;
    analyzer.Initialize(48000.0, 1);
    MValueToColor<5> ramp;
    // The editor is given a reference to each graph, so the graphs live on the heap, where growth
    // of the vector does not move them.
    std::vector<std::unique_ptr<Graph>> graphs;
    for (int k = 0; k < 10; ++k)
    {
        auto graph = std::make_unique<Graph>();
        graph->analyzer = &analyzer;
        graph->ramp = &ramp;
        graph->slope = &analyzer.slope;
        graph->smoother = &analyzer.smoother;
        // Only graph 0 has peaks, and graphs 0 and 1 show colour values, so the ten graphs mix the
        // plain and the costlier settings.
        graph->peaks = char(k == 0);
        graph->showColorValues = char(k < 2);
        graph->color = MColor(0, 52, 127, 255);
        graph->opacity = 0.75f;
        graph->input = Shape(k);
        editor->AddGraph(*graph, 0);
        graphs.push_back(std::move(graph));
    }
    // All graphs are refreshed before the first one is painted, so a tick is two passes over the
    // ten graphs.
    auto const tick = [&]
    {
        for (auto& graph : graphs)
            graph->ProcessSource();
        for (auto& graph : graphs)
            graph->Paint(*editor, rig.Drawer);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    // The same columns as plain poly-lines.
    MPolygonT<MVector2DT<double>> line;
    // One point per pixel column, both ends included, with y between 50 and 150 below the top of
    // the field.
    for (int x = editor->field.x1; x <= editor->field.x2; ++x)
        line.Add(MVector2DT<double>{double(x), editor->field.y1 + 100.0 + 50.0 * std::sin(x * 0.03)});
    auto const reference = [&]
    {
        MLineParams params;
        // Alpha 190 is close to the graphs' opacity of 0.75 (0.75 * 255 is about 191), so both
        // sides blend at a similar strength.
        params.Color = MColor(0, 52, 127, 190);
        params.Width = 1;
        params.Op = MColorOp::AlphaBlend;
        for (int k = 0; k < 10; ++k)
            rig.Drawer.PaintHorizontalPolyLine(line, params, MVector2DT<int>{0, 0});
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    for (auto _ : state)
        tick();
    state.counters["tick_ms"] = AudioBench::BestSeconds(tick, 10) * 1000.0;
    AudioBench::ReportRatio(state, "vs_polyline", tick, reference, 10);
}

void SonogramOneNewRow(benchmark::State& state)
{
    MControlTestRig rig({820, 320});
    MGraphEditor* editor = Editor(rig);
    MValueToColor<5> ramp;
    Sonogram sonogram;
    sonogram.ramp = &ramp;
    sonogram.input = Shape(3);
    Analyzer::State analysed;
    editor->AddGraph(sonogram, 0);
    // This first paint is outside the timing, so the measured calls start from a sonogram that has
    // been drawn once.
    sonogram.Paint(*editor, rig.Drawer);
    auto const oneRow = [&]
    {
        sonogram.BlockProcessed(analysed);
        sonogram.Paint(*editor, rig.Drawer);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    double gain = 0.0;
    sonogram.gain = &gain;
    // The gain alternates between 0.0 and 0.5, so each call differs from the one before it.
    // Setting one fixed value would be a change only the first time.
    auto const fullRedraw = [&]
    {
        // A changed setting redraws every row.
        gain = gain == 0.0 ? 0.5 : 0.0;
        sonogram.Paint(*editor, rig.Drawer);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    for (auto _ : state)
        oneRow();
    AudioBench::ReportRatio(state, "vs_full_redraw", oneRow, fullRedraw, 5);
}
} // namespace MSpectralAnalyzerGraphsBench

BENCHMARK(MSpectralAnalyzerGraphsBench::TenGraphsPerTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(MSpectralAnalyzerGraphsBench::SonogramOneNewRow)->Unit(benchmark::kMicrosecond);
