// 32 stereo bar meters (64 vertical bars of 8 x 60 pixels, pitch 4, one
// two-colour range each at levels spread over the scale) painted into a
// software tile. The ratio "vs_plain_fills" is the time of one plain
// FillRectangle per segment the meters draw (background and lit ones,
// three lines each at pitch 4) over the meters' time (below 1: the meters
// take longer); it shows what the segment arithmetic, the colour rules and
// the range snapshots cost over the bare fills.
#include "meters/MBarMeter.h"

#include "bitmap/MBitmap.h"
#include "drawer/MDrawerToMBitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MBarMeterBench
{
constexpr int Bars = 64;
constexpr int Width = 8;
constexpr int Height = 60;

// A tile drawer with fixed colours and standard units as pixels, in place
// of a style.
class TileDrawer : public MDrawerToMBitmap
{
public:
    using MDrawerToMBitmap::MDrawerToMBitmap;
    MColor GetColor(MStdColor::Enum color) override
    {
        return color == MStdColor::Red ? MColor(250, 20, 10, 255) : MColor(90, 140, 200, 255);
    }
    int ConvertStandardY(int y) override { return y; }
};

struct Panel
{
    Panel() : window(root, MStringT<60>("Window"))
    {
        for (int i = 0; i < Bars; ++i)
        {
            auto meter = std::make_unique<MBarMeter>(window, MStringT<60>("Meter"));
            meter->ClientRect = MRectT<int>(0, 0, Width - 1, Height - 1);
            meter->Size = MVector2DT<int>(Width, Height);
            meter->LineSize = 4;
            auto range = std::make_unique<MBarMeter::Range2Colors>();
            range->ValueStorage = MTypeStorage<double, double>(i / double(Bars - 1));
            meter->Ranges.push_back(range.get());
            meters.push_back(std::move(meter));
            ranges.push_back(std::move(range));
        }
    }
    void Paint()
    {
        TileDrawer drawer(&tile);
        for (auto& meter : meters)
            meter->Paint(drawer);
    }
    // The same lines as plain fills: every background position and every
    // lit one, three one-pixel lines each.
    void Reference()
    {
        TileDrawer drawer(&tile);
        int const g = std::max(1, drawer.ConvertStandardY(4));
        int const n = (Height - 1) / g;
        for (int i = 0; i < Bars; ++i)
        {
            int const lit = static_cast<int>(std::nearbyint(i / double(Bars - 1) * n)) + 1;
            for (int k = 0; k < n + 1 + lit; ++k)
            {
                int const y = Height - 1 - g * (k % (n + 1));
                for (int line = 0; line < 3; ++line)
                    drawer.FillRectangle(MRectT<int>(0, y - line, Width - 1, y - line), MColor(90, 140, 200, 200),
                                         MColorOp::AlphaBlend);
            }
        }
    }

    MControl root;
    MControl window;
    std::vector<std::unique_ptr<MBarMeter>> meters;
    std::vector<std::unique_ptr<MBarMeter::Range2Colors>> ranges;
    MBitmap tile{MVector2DT<int>(Width, Height)};
};

void PaintThirtyTwoStereoMeters(benchmark::State& state)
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
    AudioBench::ReportRatio(state, "vs_plain_fills", ours, plain, 20);
}

BENCHMARK(PaintThirtyTwoStereoMeters)->Unit(benchmark::kMicrosecond);
} // namespace MBarMeterBench
