// A window of 64 knobs and 32 horizontal trackers painted by the textured
// style's knob skin and tracker descriptor, each through a view at its
// place as the window's renderer does: knobs of 48 x 40 with a background,
// a face strip of 64 frames, a value arc and a pointer, at values spread
// over their travel; trackers of 120 x 16 with track, selector and
// pointer. The ratio "vs_direct_blits" is the time of the very blits the
// painters end in (background, frame, arc sector and pointer of each knob;
// the clipped track, selector and pointer of each tracker) made directly
// onto the same rectangles, over the descriptors' time (below 1: the
// descriptors take longer); it shows what the geometry, the state choice
// and the text set-up cost over the bare blits.
#include "styles/MTexturedStyle.h"

#include "controls/MKnob.h"
#include "controls/MTracker.h"
#include "drawer/MDrawerToMBitmap.h"
#include "core/MDrawerUsingStyle.h"
#include "support/gui/MTestTexturedStyle.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MTexturedStyleKnobBench
{
using Number = MValueNumber<double, double, 0, 0>;
using ControlPainter = MTexturedStyle::ControlPainter;

constexpr int KnobColumns = 8;
constexpr int KnobRows = 8;
constexpr int Trackers = 32;
// Side of the square knob art. The offsets 12, 8 and 11 in Reference are worked out from 24 by
// hand and have to be changed with it.
constexpr int Face = 24;
constexpr int Frames = 64;

// Makes a repeatable pattern whose channels stay within a byte: red 40 to 199, green 60 to 209,
// blue 90 to 209. Every third diagonal has alpha 160, so the blits have translucent pixels to
// blend and cannot be plain copies.
MBitmap Art(int width, int height, int seed)
{
    MBitmap bitmap(MVector2DT<int>(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.PixelAt(x, y) = MColor(static_cast<std::uint8_t>(40 + (x * 7 + seed) % 160),
                                          static_cast<std::uint8_t>(60 + (y * 5 + seed) % 150),
                                          static_cast<std::uint8_t>(90 + (x + y + seed) % 120),
                                          static_cast<std::uint8_t>((x + y) % 3 == 0 ? 160 : 255));
    return bitmap;
}

struct Window
{
    Window()
    {
        // The frames are stacked downwards, so the strip is 24 x 1536 and frame n starts at row 24
        // * n. The images are added before the descriptors below refer to them by id.
        style.AddImage(MStringT<60>("face"), Art(Face, Face * Frames, 1));
        style.AddImage(MStringT<60>("back"), Art(Face, Face, 2));
        style.AddImage(MStringT<60>("ring"), Art(Face, Face, 3));
        style.AddImage(MStringT<60>("dot"), Art(4, 4, 4));
        style.AddImage(MStringT<60>("track"), Art(116, 16, 5));
        style.AddImage(MStringT<60>("selector"), Art(116, 16, 6));
        style.AddImage(MStringT<60>("thumb"), Art(6, 16, 7));
        Load("<knob hasbackground='1' hasarc='1' enablepointer='1'><image><normal><image id='face'/></normal>"
             "</image><imagebackground><normal><image id='back'/></normal></imagebackground><imagearc><normal>"
             "<image id='ring'/></normal></imagearc><selector><normal><image id='dot'/></normal></selector></knob>",
             [this](MXmlItem& e) { style.Knob.Load(e, style, 0); });
        // The border of 2 on both sides leaves 120 - 4 = 116 pixels, the width of the track and
        // selector art.
        Load("<tracker bordersize='2' enablepointer='1'><image><normal><image id='track'/></normal></image>"
             "<selector><normal><image id='selector'/></normal></selector><pointer><normal><image id='thumb'/>"
             "</normal></pointer></tracker>",
             [this](MXmlItem& e) { style.Tracker.Load(e, style); });

        window = std::make_unique<MControl>(root, MStringT<60>("Window"));
        window->Style = &style;
        for (int i = 0; i < KnobColumns * KnobRows; ++i)
        {
            // Values run evenly from 0.0 for knob 0 to 1.0 for knob 63, so the knobs spread over
            // all 64 frames. The vector keeps bare pointers for the paint loops.
            auto* knob = new MKnob(*window, MStringT<60>("Knob"),
                                   new Number(Number::Storage(i / double(KnobColumns * KnobRows - 1)), 0.0, 1.0), 1);
            // Cells of 50 x 42 leave a gap of 2 pixels around knobs of 48 x 40. Knob 10, for
            // example, is in column 2 of row 1, at (100, 42).
            knob->Position = {(i % KnobColumns) * 50, (i / KnobColumns) * 42};
            knob->Size = {48, 40};
            knobs.push_back(knob);
        }
        for (int i = 0; i < Trackers; ++i)
        {
            auto* tracker = new MTracker(*window, MStringT<60>("Tracker"),
                                         new Number(Number::Storage(i / double(Trackers - 1)), 0.0, 1.0), 1);
            // Trackers go three to a row below the knobs, from y = 336. The last one, 31, lands in
            // row 10 at (122, 516), which is why the target is made 11 tracker rows high.
            tracker->Position = {(i % 3) * 122, KnobRows * 42 + (i / 3) * 18};
            tracker->Size = {120, 16};
            trackers.push_back(tracker);
        }
        target.Create(MVector2DT<int>(KnobColumns * 50, KnobRows * 42 + 11 * 18));
        target.Fill(MColor(20, 20, 20, 255));
        drawer = std::make_unique<MDrawerUsingStyle<MDrawerToMBitmap>>(&target);
        drawer->Style = &style;
    }

    // The parsed element lives only until this returns, so the body must not keep a reference to
    // it.
    template <class Body>
    void Load(char const* xml, Body&& body)
    {
        std::unique_ptr<MXmlItem> element = MTestTexturedStyle::ParseXml(xml);
        body(*element);
    }

    void Paint()
    {
        for (MKnob* knob : knobs)
        {
            // The view shifts the origin to the control's place, so the descriptors work in the
            // control's own coordinates, starting at (0, 0).
            MDrawerUsingStyle<MDrawer> view(drawer.get(), knob->Position);
            view.Style = &style;
            view.Control = knob;
            view.ControlState = MControlState::Enabled;
            style.Knob.Paint(style, view, *knob, 0, MControlState::Enabled);
        }
        for (MTracker* tracker : trackers)
        {
            MDrawerUsingStyle<MDrawer> view(drawer.get(), tracker->Position);
            view.Style = &style;
            view.Control = tracker;
            view.ControlState = MControlState::Enabled;
            style.Tracker.Paint(*tracker, view, MTexturedStyle::NoValue, tracker->Value->GetRatioVisual(),
                                MRectT<int>(0, 0, tracker->Size.x - 1, tracker->Size.y - 1), MControlState::Enabled, 0);
        }
    }

    // First image of the painter's normal state. Nothing is checked here: it relies on the XML in
    // the constructor giving every part used by Reference a normal image.
    static MBitmap& Bitmap(ControlPainter& painter)
    {
        return painter.painters[ControlPainter::Normal].images[0]->bitmap;
    }

    // The same blits, placed by hand: the face square of 24 at (12, 8), the
    // pointer at the default angles, the tracker's span from 2 and its
    // pointer.
    void Reference()
    {
        MTexturedStyle::RotatorDescriptor& skin = style.Knob;
        MRectT<int> const whole(0, 0, Face - 1, Face - 1);
        for (MKnob* knob : knobs)
        {
            double const v = knob->Value->GetRatioVisual();
            // The face is centred in the knob: (48 - 24) / 2 = 12 across and (40 - 24) / 2 = 8
            // down.
            int const x = knob->Position.x + 12, y = knob->Position.y + 8;
            MRectT<int> const square(x, y, x + Face - 1, y + Face - 1);
            drawer->BitBlt(square, Bitmap(skin.background), MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
            // Rounds to the nearest frame: ratio 0 picks frame 0 and ratio 1 frame 63, the last in
            // the strip, so the source never runs past its end.
            int const frame = static_cast<int>(std::nearbyint((Frames - 1) * v));
            drawer->BitBlt(square, Bitmap(skin.face), MVector2DT<int>(0, frame * Face), 255, MColorOp::AlphaBlend);
            // Three quarters of a turn. The arc sector starts at pi / 4 and grows with the ratio,
            // from empty at 0 to an end of 7 pi / 4 at 1.
            double const travel = 1.5 * std::numbers::pi;
            drawer->StretchBltArc(square, Bitmap(skin.arc), whole, std::numbers::pi / 4,
                                  std::numbers::pi / 4 + v * travel, 255, MColorOp::AlphaBlend);
            // The pointer measures its angle from another zero than the arc, hence the start at
            // -pi / 4. Here 11 is the middle of the face and 2 half of the 4-pixel dot. Ratio 0
            // puts the dot at (x + 5, y + 13), low on the left; 0.5 at (x + 9, y + 3), at the top;
            // and 1 at (x + 13, y + 13), low on the right.
            double const a = -std::numbers::pi / 4 + travel * v;
            int const px = x + 11 - 2 + static_cast<int>(std::trunc(std::cos(a) * -12)) / 2;
            int const py = y + 11 - 2 + static_cast<int>(std::trunc(std::sin(a) * -12)) / 2;
            drawer->BitBlt(MRectT<int>(px, py, px + 3, py + 3), Bitmap(skin.pointer), MVector2DT<int>(0, 0), 255,
                           MColorOp::AlphaBlend);
        }
        for (MTracker* tracker : trackers)
        {
            int const x = tracker->Position.x, y = tracker->Position.y;
            // Last column of the selector, from 5 at ratio 0 through 59 at 0.5 to 113 at 1.
            int const high = 5 + static_cast<int>(108 * tracker->Value->GetRatioVisual());
            MRectT<int> const clip = drawer->GetClipRect();
            // Track and selector are drawn to the same rectangle and only the clip differs: the
            // track shows from high + 1, the selector up to high. They meet without overlapping,
            // and neither picture is scaled as the value changes.
            drawer->SetClipRect(MRectT<int>(x + high + 1, y, x + 117, y + 15));
            drawer->BitBlt(MRectT<int>(x + 2, y, x + 117, y + 15), Bitmap(style.Tracker.track), MVector2DT<int>(0, 0),
                           255, MColorOp::AlphaBlend);
            drawer->SetClipRect(MRectT<int>(x + 2, y, x + high, y + 15));
            drawer->BitBlt(MRectT<int>(x + 2, y, x + 117, y + 15), Bitmap(style.Tracker.selector),
                           MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
            // The old clip has to be back before the pointer is drawn. The pointer covers high - 3
            // to high + 2, so the selector's clip would cut off its last two columns.
            drawer->SetClipRect(clip);
            drawer->BitBlt(MRectT<int>(x + high - 3, y, x + high + 2, y + 15), Bitmap(style.Tracker.pointer),
                           MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
        }
    }

    // Members are destroyed in reverse order: the drawer goes before the bitmap it paints into,
    // and the window before its root and the style it points to.
    MTestTexturedStyle style;
    MControl root;
    std::unique_ptr<MControl> window;
    std::vector<MKnob*> knobs;
    std::vector<MTracker*> trackers;
    MBitmap target;
    std::unique_ptr<MDrawerUsingStyle<MDrawerToMBitmap>> drawer;
};

void PaintKnobsAndTrackers(benchmark::State& state)
{
    // The art, the skins and all controls are made here, outside the timed calls. Both lambdas
    // then draw onto the same target, which is not cleared between passes.
    Window window;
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

BENCHMARK(PaintKnobsAndTrackers)->Unit(benchmark::kMicrosecond);
} // namespace MTexturedStyleKnobBench
