/*
 * Draws one period of the edited oscillator shape and, when it was given a phase, turns drags,
 * wheel steps and double clicks into phase changes. Paint renders the sample table anew, completes
 * its guard entries, reads it through the interpolator into a polygon and lays the highlight
 * column and the depth note on top. Event writes the phase itself or through ChangePhase, and the
 * change event follows both ways. Painting does not read the phase; without one, events go on to
 * the base class.
 */
#include "graphs/oscillator/MOscillatorViewer.h"

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MSet.h"
#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "geometry/MLineParams.h"
#include "geometry/MRect.h"
#include "modulators/MOscillator.h"
#include "oscillators/MOscillatorTransformation.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "text/MLocale.h"
#include "text/MString.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

MOscillatorViewer::MOscillatorViewer(MControl& parent, MOscillator& theOscillator, double* thePhase)
    : MControl(parent, MStringT<60>("Viewer")), interpolator{samples + 1}, oscillator(&theOscillator),
      phase(thePhase), samples{}
{
    Set(ControlFlag::TabStop, false);
    ControlType = MControlType::NoBackground;
    MinimalClientSize.y = 170;
    theOscillator.onHighlightPosition.AddAvoidDuplicates(this, &MControl::OnPerformInvalidate);
}

MOscillatorViewer::~MOscillatorViewer() = default;

void MOscillatorViewer::GetMinimalClientAreaSize(int& width, int& height)
{
    MStyle* const style = GetWindowStyle();
    width = 1;
    height = style != nullptr ? style->ConvertStandardY(92) : 92;
}

void MOscillatorViewer::Paint(MDrawer& drawer)
{
    MRectT<int> const r = ClientRect;
    if (r.x2 < r.x1 || r.y2 < r.y1)
        return;
    MColor const base = drawer.GetColor(MStdColor::Shape);
    int const a = base.A;
    MColor midline = base;
    // Five sixteenths of the shape colour's alpha: 255 gives (256 * 5) >> 4 = 80.
    midline.A = std::uint8_t(((a + 1) * 5) >> 4);
    int const ym = (r.y1 + r.y2) / 2;
    drawer.Line(MVector2DT<int>(r.x1 + 5, ym), MVector2DT<int>(r.x2 - 5, ym),
                MLineParams{midline, 1, MColorOp::AlphaBlend});

    constexpr int table = MOscillatorInterpolator::TableSize;
    oscillator->RenderEdited(samples + 1);
    // The table was rendered to entries 1..table. The entry before it takes the last sample and
    // the two after it the first two, so interpolation across either end of the period continues
    // cyclically. This has to follow the rendering, or the guards would hold the previous shape.
    samples[0] = samples[table];
    samples[table + 1] = samples[1];
    samples[table + 2] = samples[2];

    int const curveAlpha = ((a + 1) * 200) >> 8;
    // Five pixels stay free on either side: a client from 0 to 109 gives n = 100 and points at x 5
    // to 104. A narrow client makes n zero or negative, so the size test below guards the division
    // by n.
    int const n = r.x2 - r.x1 - 9;
    points.Clear();
    if (r.x2 - r.x1 >= 10 && r.y2 - r.y1 >= 11)
    {
        // Screen widths stay far below this; a wider client is read in runs.
        constexpr int run = 2048;
        float buffer[run];
        int const h = r.y2 - 1 - r.y1;
        int const amplitude = (h - 8) / 2;
        // For y from 0 to 109, h is 108, the amplitude 50 and the centre 54, so samples of -1..1
        // span y 4 to 104.
        int const centre = r.y2 - 5 - amplitude;
        double position = 0.0;
        for (int start = 0; start < n; start += run)
        {
            int const count = std::min(run, n - start);
            // The returned position is handed to the next run, so the curve continues without a
            // jump where one buffer ends.
            position = MOscillatorTransformation::ProcessSamples(interpolator, transformation, buffer, position,
                                                                 1.0 / n, transformationAmount, 0.0, count, 0);
            for (int i = 0; i < count; ++i)
                points.Add(MVector2DT<double>{double(r.x1 + 5 + start + i), centre - double(buffer[i]) * amplitude});
        }
        MColor fill = base;
        fill.A = std::uint8_t(((a + 1) * 100) >> 8);
        drawer.PaintHorizontalGraph(points, ym, fill, fill, MColorOp::AlphaBlend, MVector2DT<int>(0, 0));
        MColor line = base;
        line.A = std::uint8_t(curveAlpha);
        drawer.PaintHorizontalPolyLine(points, MLineParams{line, drawer.ConvertStandardX(3), MColorOp::AlphaBlend},
                                       MVector2DT<int>(0, 0));
    }

    // Written by the modulator processing; read once.
    double p = oscillator->highlightPosition.load(std::memory_order_relaxed);
    if (MOscillator::ShowHighlightPosition.load(std::memory_order_relaxed) && p >= 0.0)
    {
        // Positions above 1 wrap into the period, 2.25 becoming 0.25; exactly 1 stays at the right
        // end. Negative ones show no column.
        if (p > 1.0)
            p -= std::floor(p);
        int const x = r.x1 + 5 + int(std::lround(n * p));
        MColor column = base;
        column.A = std::uint8_t((((curveAlpha + 1) * 100) >> 8) & 127);
        drawer.FillRectangle(MRectT<int>(x, r.y1 + 1, x, r.y2 - 1), column, MColorOp::AlphaBlend);
    }

    double const depth = oscillator->editedNormal.customSampleDepth;
    if (depth > 1e-8)
    {
        drawer.AlignedTextOut(drawer.GetFont(MStdFont::Normal), MRectT<int>(r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1),
                              GetDepthText(depth), MSet<char>(char(4)), drawer.GetColor(MStdColor::Red),
                              MColorOp::AlphaBlend);
    }
}

MStringT<60> MOscillatorViewer::GetDepthText(double depth)
{
    MStringT<60> text("Custom sample depth: ");
    text << Locale.PercentsToString(depth);
    return text;
}

// The event fires even when the limit leaves the phase as it was.
void MOscillatorViewer::ChangePhase(double delta)
{
    *phase = std::clamp(*phase + delta, -1.0, 1.0);
    ExecuteOnChangeImmediately();
}

int MOscillatorViewer::Event(MSystemEventParams const& event)
{
    using Ev = MSystemEventParams;
    if (phase == nullptr)
    {
        if (event.type == Ev::LeftPress)
            dragging = 0;
        return MControl::Event(event);
    }
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    switch (event.type)
    {
    case Ev::LeftPress:
        dragging = 1;
        dragOrigin = point;
        return 1;
    case Ev::LeftRelease:
        dragging = 0;
        return 1;
    case Ev::LeftDoubleClick:
        *phase = 0.0;
        ExecuteOnChangeImmediately();
        return 1;
    case Ev::MouseMove:
    {
        if (dragging == 0)
            break;
        // Both client edges are inclusive, hence the + 1: dragging 50 pixels in a client 200 wide
        // adds 0.25.
        int const width = ClientRect.x2 - ClientRect.x1 + 1;
        if (width > 0)
            ChangePhase(double(point.x - dragOrigin.x) / width);
        // A move that ends on the origin, as putting the pointer back can cause, must not set the
        // pointer again.
        if (point.x == dragOrigin.x && point.y == dragOrigin.y)
            return 1;
        dragOrigin = SetCursorPos(dragOrigin, point, char(event.contact > 0));
        return 1;
    }
    case Ev::Wheel:
    {
        if ((event.flags & (Ev::FlagCommand | Ev::FlagOption | Ev::FlagShift)) != 0)
            break;
        int const d = event.wheel;
        // Whole notches count 120 each, so 240 gives 2 steps; smaller movements, such as 30 or
        // -30, still give one step in their direction.
        int const steps = (d > 119 || d < -119) ? d / 120 : (d > 0) - (d < 0);
        ChangePhase(steps * 0.01);
        return 1;
    }
    default:
        break;
    }
    return MControl::Event(event);
}

int MOscillatorViewer::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    if (dragging != 0)
        return MStdCursor::Hollow;
    if (phase != nullptr)
        return MStdCursor::ArrowLR;
    return MControl::GetCursor(position, cursor);
}
