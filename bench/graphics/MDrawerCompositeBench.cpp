// The composite operations and control content on the software drawer in
// one synthetic editor frame of 1000 x 700: 50 framed, rounded panels
// (PaintRectangle), 30 knob skins of nine pieces stretched to 80 x 80
// (StretchBltWithCorners) and 200 centred value texts (MContent::Paint,
// DejaVu Sans 13 pixels). Its ratio is against the plainest paint of the
// same area, one opaque FillRectangleFast of the whole frame
// ("vs_fill_frame", reference time / ours: what a frame of skins costs in
// whole-frame fills).
#include "bitmap/MBitmap.h"
#include "content/MContent.h"
#include "drawer/MDrawerToMBitmap.h"
#include "drawer/MRectangleDrawParams.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "streams/MFileStream.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../audio/AudioBenchSupport.h"
#include "GraphicsBenchSupport.h"

namespace MDrawerCompositeBench
{
std::string const Font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int FrameWidth = 1000, FrameHeight = 700;

struct FontSystem
{
    FontSystem() { MFont::Init(); }
    ~FontSystem() { MFont::Close(); }
};

// The software drawer with the little style that content asks for.
struct StyleDrawer : MDrawerToMBitmap
{
    explicit StyleDrawer(MBitmap* bitmap) : MDrawerToMBitmap(bitmap)
    {
        MFileStream stream(MPathText::Decode(Font), 1u << MStream::OpenRead);
        font.LoadFile(stream, 0, 0, -13.0, 0.0);
    }
    MFont& GetFont(MStdFont::Enum) override { return font; }
    MColor GetColor(MStdColor::Enum) override { return MColor(220, 226, 236, 255); }
    int GetMetrics(MStyleMetrics::Enum metric) override
    {
        return metric == MStyleMetrics::XBorderInMContent ? 2 : metric == MStyleMetrics::XSpaceInMContent ? 4 : 0;
    }
    int ConvertStandardX(int x) override { return x; }
    int ConvertStandardY(int y) override { return y; }

    MFont font;
};

// A 40 x 40 knob skin: a dark ground, a lit ring and a transparent corner.
MBitmap KnobSkin()
{
    MBitmap skin(MVector2DT<int>(40, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            int const d2 = (x - 20) * (x - 20) + (y - 20) * (y - 20);
            skin.PixelAt(x, y) = d2 > 400   ? MColor(0, 0, 0, 0)
                                 : d2 > 300 ? MColor(64, 156, 255, 255)
                                            : MColor(std::uint8_t(40 + y), 44, 53, 255);
        }
    return skin;
}

void SkinnedFrame(benchmark::State& state)
{
    static FontSystem fonts;
    if (!std::filesystem::exists(Font))
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    MBitmap target = GraphicsBench::GradientTarget(FrameWidth, FrameHeight);
    StyleDrawer drawer(&target);
    MBitmap knob = KnobSkin();
    MContent const value("Decay 2.40 s", 16);
    MAlignment::Set const centred = MAlignment::Center;

    auto const ours = [&]
    {
        // Ten panels across, five down, each 100 x 140.
        for (int i = 0; i < 50; ++i)
        {
            MRectangleDrawParams panel;
            int const x = (i % 10) * 100, y = (i / 10) * 140;
            panel.Rect = MRectT<int>(x + 2, y + 2, x + 97, y + 137);
            panel.CornerType = MCornerType::Round;
            panel.CornerSize = 8;
            panel.BorderWidth = 1;
            panel.BorderColor = MColor(86, 94, 110, 255);
            panel.FillColor = MColor(44, 49, 59, 230);
            panel.FillColor2 = panel.FillColor;
            drawer.PaintRectangle(panel);
        }
        for (int i = 0; i < 30; ++i)
        {
            int const x = (i % 10) * 100 + 10, y = (i / 10) * 140 + 10;
            drawer.StretchBltWithCorners(MRectT<int>(x, y, x + 79, y + 79), knob, MRectT<int>(0, 0, 39, 39),
                                         MVector2DT<int>(8, 8), MBitmapFill::Stretch, MBitmapFill::Stretch,
                                         MBitmapFill::Stretch, 255, MColorOp::AlphaBlend, 1.0);
        }
        // Four value fields in every panel.
        for (int i = 0; i < 200; ++i)
        {
            int const panel = i / 4, row = i % 4;
            int const x = (panel % 10) * 100, y = (panel / 10) * 140 + 92 + row * 11;
            value.Paint(drawer, MRectT<int>(x + 4, y, x + 95, y + 10), &centred);
        }
        benchmark::DoNotOptimize(target.Pixels);
    };
    ours();
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * FrameWidth * FrameHeight);
    AudioBench::ReportRatio(
        state, "vs_fill_frame", ours,
        [&]
        {
            target.FillRectangleFast(MRectT<int>(0, 0, FrameWidth - 1, FrameHeight - 1), MColor(30, 34, 41, 255));
            benchmark::DoNotOptimize(target.Pixels);
        },
        5);
}

BENCHMARK(SkinnedFrame)->Unit(benchmark::kMicrosecond);
} // namespace MDrawerCompositeBench
