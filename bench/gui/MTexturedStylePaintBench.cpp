// The background painting of a window of 300 controls with the textured
// style's painters, at 100 and 200 percent: 20 x 15 controls of three
// kinds (a panel with 6-pixel corners and a rounded outline, a button with
// 4-pixel corners repeated edges and a recolouring by the control's colour,
// a knob filmstrip of 16 frames), a third of them colourised in one of four
// colours, each painted through a view at its place as the window's
// renderer does. The recoloured copies are made before the loop (a warm
// cache). The ratio "vs_direct_blits" is the time of stretching the very
// bitmaps each painter paints (the recoloured copy, the frame) onto the
// same rectangles with one StretchBlt each, over the painters' time (below
// 1: painting takes longer); it shows what the state choice, the nine
// slices, the cache search and the rectangles cost over the bare blits.
#include "styles/MTexturedStyle.h"

#include "core/MControl.h"
#include "drawer/MDrawerToMBitmap.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MTexturedStylePaintBench
{
using ControlPainter = MTexturedStyle::ControlPainter;
using Painter = MTexturedStyle::Painter;

constexpr int Columns = 20;
constexpr int Rows = 15;
constexpr int FirstType = 7;

// A picture with some variation and soft alpha at its border.
MBitmap Art(int width, int height, int seed)
{
    MBitmap bitmap(MVector2DT<int>(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            bool const edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            bitmap.PixelAt(x, y) = MColor(static_cast<std::uint8_t>(40 + (x * 7 + seed) % 160),
                                          static_cast<std::uint8_t>(60 + (y * 5 + seed) % 150),
                                          static_cast<std::uint8_t>(90 + (x + y + seed) % 120), edge ? 128 : 255);
        }
    return bitmap;
}

// The test style painting each control with the control painter of its
// type.
class BenchStyle : public MTestTexturedStyle
{
public:
    bool PaintBackground(MControl& control, MDrawer& drawer) override
    {
        ControlPainter& painter = painters[control.ControlType - FirstType];
        painter.Paint(control, drawer, MRectT<int>(0, 0, control.Size.x - 1, control.Size.y - 1),
                      control.GetControlState(), 1);
        return true;
    }

    ControlPainter painters[3];
};

struct Window
{
    explicit Window(double zoom)
    {
        style.ResizeFactor = zoom;
        style.AddImage(MStringT<60>("panel"), Art(24, 24, 1));
        style.AddImage(MStringT<60>("button"), Art(16, 16, 2));
        style.AddImage(MStringT<60>("strip"), Art(32, 32 * 16, 3));
        char const* const xml[3] = {
            "<x cornertype='Round' cornersize='3' color='20304080' rectanglecolor='FFFFFF40'>"
            "<normal><image id='panel' hcorner='6' vcorner='6'/></normal></x>",
            "<x cornertype='Normal' gradient='0'><normal changecolorbycolorize='160'><image id='button'"
            " hcorner='4' vcorner='4' hfill='HPattern' vfill='VPattern'/></normal>"
            "<hl changecolorbycolorize='160'><image id='button' hcorner='4' vcorner='4'/></hl></x>",
            "<x cornertype='Normal'><normal><image id='strip'/></normal></x>"};
        for (int i = 0; i < 3; ++i)
        {
            std::unique_ptr<MXmlItem> element = MTestTexturedStyle::ParseXml(xml[i]);
            style.painters[i].Load(*element, style, 1);
        }
        for (Painter& state : style.painters[2].painters)
            state.valuePointer = &value;

        window = std::make_unique<MControl>(root, MStringT<60>("Window"));
        window->Style = &style;
        int const w = style.ConvertStandardX(48), h = style.ConvertStandardY(32);
        MColor const colours[4] = {MColor(255, 0, 0, 200), MColor(0, 200, 0, 255), MColor(0, 0, 255, 160),
                                   MColor(200, 200, 0, 255)};
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c)
            {
                auto* control = new MControl(*window, MStringT<60>("Control"));
                int const index = r * Columns + c;
                control->ControlType = FirstType + index % 3;
                control->Position = {c * w, r * h};
                control->Size = {w - 2, h - 2};
                control->Colorize =
                    index % 3 == 1 ? static_cast<std::int32_t>(colours[(index / 3) % 4].GetWord()) : 0x808080;
                controls.push_back(control);
            }
        target.Create(MVector2DT<int>(Columns * w, Rows * h));
        target.Fill(MColor(20, 20, 20, 255));
        drawer = std::make_unique<MDrawerToMBitmap>(&target);
        Paint();
        for (MControl* control : controls)
            bitmaps.push_back(&PaintedBitmap(*control));
    }

    void Paint()
    {
        for (MControl* control : controls)
        {
            MDrawer view(drawer.get(), control->Position);
            style.PaintBackground(*control, view);
        }
    }

    void Reference()
    {
        for (std::size_t i = 0; i < controls.size(); ++i)
        {
            MControl const& c = *controls[i];
            MBitmap& b = *bitmaps[i];
            int const frame = c.ControlType == FirstType + 2 ? b.Width : b.Height;
            drawer->StretchBlt(
                MRectT<int>(c.Position.x, c.Position.y, c.Position.x + c.Size.x - 1, c.Position.y + c.Size.y - 1), b,
                MRectT<int>(0, 0, b.Width - 1, frame - 1), 255, MColorOp::AlphaBlend);
        }
    }

    // The bitmap the control's normal painter paints: its image, or the
    // copy recoloured for the control's colour.
    MBitmap& PaintedBitmap(MControl& control)
    {
        Painter::Image& image = *style.painters[control.ControlType - FirstType].painters[0].images[0];
        MColor const z = control.GetColorizeValue();
        for (Painter::ColorizedBitmap* copy : image.colorizedBitmaps)
            if (z.A != 0 && copy->color == z)
                return copy->bitmap;
        return image.bitmap;
    }

    BenchStyle style;
    double value = 0.4;
    MControl root;
    std::unique_ptr<MControl> window;
    std::vector<MControl*> controls;
    std::vector<MBitmap*> bitmaps;
    MBitmap target;
    std::unique_ptr<MDrawerToMBitmap> drawer;
};

void PaintBackgroundOf300Controls(benchmark::State& state)
{
    Window window(state.range(0) / 100.0);
    auto const ours = [&]
    {
        window.Paint();
        benchmark::DoNotOptimize(window.target.Pixels);
    };
    auto const direct = [&]
    {
        window.Reference();
        benchmark::DoNotOptimize(window.target.Pixels);
    };
    for (auto _ : state)
        ours();
    AudioBench::ReportRatio(state, "vs_direct_blits", ours, direct, 10);
}

BENCHMARK(PaintBackgroundOf300Controls)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
} // namespace MTexturedStylePaintBench
