// 50 skinned knobs of the product's blue background and arc images painted
// at scale 0.5 (112 x 112 each, values spread over the travel) into a
// software tile each, through its own PaintBackground as the editor
// paints it. The ratio "vs_plain_stretch" is the time of 50 plain
// StretchBlt calls of the same two full-size bitmaps onto the same
// rectangles (background and arc, no arc mask) over the knobs' time
// (below 1: the knobs take longer); it shows what the frame choice, the
// half-size variants and the arc mask cost over bare stretched blits.
#include "custom/MCustomKnob.h"

#include "artwork/MEmbeddedBitmaps.h"
#include "drawer/MDrawerToMBitmap.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MCustomKnobBench
{
constexpr int Knobs = 50;
constexpr int Side = 112;

struct Panel
{
    Panel() : window(root, MStringT<60>("Window"))
    {
        MRegisterEmbeddedBitmaps();
        auto element = MTestTexturedStyle::ParseXml(
            "<gui><control image='KnobBlueBackgroundM' imagearc='KnobBlueArcM' baseangle='0'/></gui>");
        for (int i = 0; i < Knobs; ++i)
        {
            auto knob = std::make_unique<MCustomKnob>(window, MStringT<60>("Knob"),
                                                      new MStandInValue(0, false, i / double(Knobs - 1)), 1);
            knob->LoadCustomDefinition(*element->GetFirstSubItem(), nullptr);
            knob->ScalePair = {0.5, 0.5};
            knob->Size = {Side, Side};
            knobs.push_back(std::move(knob));
        }
        background = MGlobalBitmapRepository().Get(MStringT<60>("KnobBlueBackgroundM"))->GetBitmap();
        arc = MGlobalBitmapRepository().Get(MStringT<60>("KnobBlueArcM"))->GetBitmap();
    }
    // Each knob paints from (0, 0) into a tile of its size, cleared first.
    void Paint()
    {
        for (int i = 0; i < Knobs; ++i)
        {
            tile.Fill(MColor(0, 0, 0, 255));
            MDrawerToMBitmap drawer(&tile);
            knobs[i]->PaintBackground(drawer);
        }
    }
    void Reference()
    {
        for (int i = 0; i < Knobs; ++i)
        {
            tile.Fill(MColor(0, 0, 0, 255));
            MDrawerToMBitmap drawer(&tile);
            MRectT<int> const all(0, 0, Side - 1, Side - 1);
            drawer.StretchBlt(all, *background, MRectT<int>(0, 0, background->Width - 1, background->Height - 1), 255,
                              MColorOp::AlphaBlend);
            drawer.StretchBlt(all, *arc, MRectT<int>(0, 0, arc->Width - 1, arc->Height - 1), 255, MColorOp::AlphaBlend);
        }
    }

    MControl root;
    MControl window;
    std::vector<std::unique_ptr<MCustomKnob>> knobs;
    MBitmap* background = nullptr;
    MBitmap* arc = nullptr;
    MBitmap tile{MVector2DT<int>(Side, Side)};
};

void PaintFiftyKnobs(benchmark::State& state)
{
    Panel panel;
    auto const ours = [&]
    {
        panel.Paint();
        benchmark::DoNotOptimize(panel.tile.Pixels);
    };
    auto const plain = [&]
    {
        panel.Reference();
        benchmark::DoNotOptimize(panel.tile.Pixels);
    };
    for (auto _ : state)
        ours();
    AudioBench::ReportRatio(state, "vs_plain_stretch", ours, plain, 5);
}

BENCHMARK(PaintFiftyKnobs)->Unit(benchmark::kMillisecond);
} // namespace MCustomKnobBench
