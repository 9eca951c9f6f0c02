/*
 * Turns linear spectra into what the analyzer displays show: a curve or bars with peak labels and
 * colour strips, or a scrolling colour history. For the curve, ProcessSource shapes one spectrum
 * in interpolator.spectrum, then Paint converts it to 0..1 ratios in interpolator.display, which
 * the painters read, so the fetch must come before the paint. The sonogram goes another way:
 * BlockProcessed only counts frames under a lock, and Paint turns the count into rows of a ring of
 * raw spectra, draws changed rows into bitmaps and blits them. There the interpolator is scratch
 * space that each drawn row overwrites.
 */
#include "analyzer/MSpectralAnalyzerGraphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "graphs/MGraphEditor.h"
#include "runtime/MException.h"
#include "spectrum/MLogScaleConvertor.h"
#include "text/MLocale.h"
#include "threads/MLock.h"

using MAnalyzerGraphs = MSpectralAnalyzerT<float, 1024>;

namespace MSpectralAnalyzerGraphsDetail
{
constexpr int Points = MAnalyzerGraphs::Points;
constexpr double Tolerance = 1e-10;

int Pixel(double p)
{
    return int(std::lround(std::clamp(p, -1e9, 1e9)));
}

MColor WithAlpha(MColor color, double alpha)
{
    color.A = std::uint8_t(std::clamp(alpha, 0.0, 255.0));
    return color;
}
} // namespace MSpectralAnalyzerGraphsDetail

// --- GraphBaseC ----------------------------------------------------------------

MAnalyzerGraphs::GraphBaseC::GraphBaseC()
{
    color = MColor(255, 255, 255, 0);
    opacity = 1.0f;
    flags = MGraph::Visible | MGraph::FollowZoomX | MGraph::FollowZoomY;
}

void MAnalyzerGraphs::GraphBaseC::ProcessBeforeMax()
{
    ProcessResultPre(interpolator.spectrum);
}

void MAnalyzerGraphs::GraphBaseC::ProcessBeforePainting()
{
    Normalize(interpolator.spectrum);
}

// With a decay, each point becomes the larger of the fresh value and the previous held value
// scaled by sqrt(decay): decay 0.25 gives k = 0.5, so a held 0.8 falls to 0.4 and still hides a
// fresh 0.3. The maximum is taken before any normalisation.
float MAnalyzerGraphs::GraphBaseC::ProcessSource()
{
    Spectrum& linear = interpolator.spectrum;
    if (decay != nullptr)
    {
        ProcessInput(fresh);
        if (analyzer != nullptr)
            analyzer->PostProcessResults(fresh);
        float const k = float(std::sqrt(std::max(*decay, 0.0)));
        for (int i = 0; i < Points; ++i)
            held[i] = std::max(held[i] * k, fresh[i]);
        // The shaping below works on this copy. Slope and gain applied to held itself would be
        // applied again at the next call.
        linear = held;
    }
    else
    {
        ProcessInput(linear);
        if (analyzer != nullptr)
            analyzer->PostProcessResults(linear);
    }
    ProcessBeforeMax();
    maximum = *std::max_element(linear.values, linear.values + Points);
    return maximum;
}

double MAnalyzerGraphs::GraphBaseC::GetFloor() const
{
    double const floor = analyzer != nullptr ? analyzer->displayFloor : -80.0;
    return floor < -1.0 ? floor : -1.0;
}

void MAnalyzerGraphs::GraphBaseC::MakeDisplayRatios()
{
    Spectrum& display = interpolator.display;
    display = interpolator.spectrum;
    display.ConvertTodB();
    double const floor = GetFloor();
    double const factor = -1.0 / floor;
    // With floor -80 the factor is 1/80: -20 dB gives 60/80 = 0.75, levels at or below -80 dB give
    // 0, and levels above 0 dB stop at 1.
    for (float& v : display.values)
        v = float(std::clamp((double(v) - floor) * factor, 0.0, 1.0));
}

// --- GraphFunctionBase ---------------------------------------------------------

MAnalyzerGraphs::GraphFunctionBase::GraphFunctionBase()
{
    // The curve follows the editor's X view; its Y range is the fixed 0..1
    // of the display ratios.
    Set(MGraph::FollowZoomY, false);
}

// Keeps the candidates in descending order by insertion and copies the first count of them to out,
// returning how many were written. All-zero ratios give none, because a point must exceed a tenth
// of the largest value. Two equal neighbours at the top give none either, since the comparisons
// are strict.
int MAnalyzerGraphs::GraphFunctionBase::FindPeaks(float const* r, int* out, int count)
{
    using MSpectralAnalyzerGraphsDetail::Tolerance;
    float const top = *std::max_element(r, r + Points);
    int found = 0;
    int candidates[Points];
    // The bounds keep r[i - 2] and r[i + 2] inside the array, and PeakFrequency relies on them for
    // its own neighbours.
    for (int i = 2; i <= Points - 3; ++i)
        if (r[i] - Tolerance > 0.1 * top && r[i] > r[i - 2] && r[i] > r[i - 1] && r[i] > r[i + 1] && r[i] > r[i + 2])
        {
            // Stable: a later candidate moves ahead only when it is larger
            // by more than the tolerance.
            int k = found++;
            while (k > 0 && r[i] > r[candidates[k - 1]] + Tolerance)
            {
                candidates[k] = candidates[k - 1];
                --k;
            }
            candidates[k] = i;
        }
    int const n = std::min(found, count);
    std::copy(candidates, candidates + n, out);
    return n;
}

// Fits a parabola through the exponentials of three neighbouring ratios and takes its vertex as an
// offset in points, applied to log10 of the frequency with the spacing on the side it leans to.
// Exponentials 1.5, 2.0 and 1.7 give a = -0.8 and delta = -0.2 / -1.6 = 0.125, an eighth of the
// way to the next point.
double MAnalyzerGraphs::GraphFunctionBase::PeakFrequency(float const* r, float const* f, int i)
{
    double const ym = std::exp(double(r[i - 1])), y0 = std::exp(double(r[i])), yp = std::exp(double(r[i + 1]));
    double const a = yp + ym - 2.0 * y0;
    double const centre = std::log10(double(f[i]));
    // Three nearly equal values have no usable vertex and would make the division below blow up.
    if (std::fabs(a / 2.0) < MSpectralAnalyzerGraphsDetail::Tolerance)
        return f[i];
    double const delta = (ym - yp) / (2.0 * a);
    double const spacing = delta >= 0.0 ? std::log10(double(f[i + 1])) - centre : centre - std::log10(double(f[i - 1]));
    return std::pow(10.0, centre + delta * spacing);
}

// Needs a non-null analyzer, which Paint checks before the call, and up-to-date display ratios.
// Labels are recorded first and painted afterwards; without a font they keep the 40 by 24 default
// size and are not painted.
void MAnalyzerGraphs::GraphFunctionBase::PaintPeaks(MGraphEditor& editor, MDrawer& drawer, MColor color)
{
    labelCount = 0;
    MLogScaleConvertor<float> const* const convertor = analyzer->GetConvertor();
    if (convertor == nullptr || convertor->GetFrequencyList().GetCount() != Points)
        return;
    float const* const frequencies = convertor->GetFrequencyList().GetFrequencies();
    float const* const r = interpolator.display.values;
    int found[MaxLabels];
    int const n = FindPeaks(r, found, MaxLabels);
    MRectT<int> const field = editor.field;
    MFont* const font = editor.GetFontObject();
    int const luminance = (color.R * 19595 + color.G * 38469 + color.B * 7471) / 65536;
    for (int k = 0; k < n; ++k)
    {
        int const i = found[k];
        double const frequency = PeakFrequency(r, frequencies, i);
        int const x = MSpectralAnalyzerGraphsDetail::Pixel(ColumnOf(double(i) / (Points - 1)));
        int const y = MSpectralAnalyzerGraphsDetail::Pixel(RowOf(r[i]));
        // The negated range test also rejects a NaN frequency. A skipped peak takes no label slot
        // but still uses up its k, so later labels keep the fainter alpha of their rank.
        if (!(frequency >= 20.0 && frequency <= 20000.0) || x < field.x1 || x > field.x2 || y < field.y1 ||
            y > field.y2)
            continue;
        PeakLabel& label = labels[labelCount++];
        label.point = i;
        label.frequency = frequency;
        label.text = MFREQUENCYTOSTRING(frequency);
        label.text << MStringT<60>("\n") << MFREQUENCYTOSTRINGASNOTE(frequency);
        label.alpha = int(std::clamp((255.0 - 31.0 * k) * opacity, 0.0, 255.0));
        MVector2DT<int> size{40, 24};
        if (font != nullptr)
        {
            MVector2DT<int> const measured = font->GetTextSize(label.text);
            size = {measured.x + 4, measured.y + 4};
        }
        // Centred on the peak, 20 pixels above it, kept in the field.
        int left = x - size.x / 2;
        int top = y - 20 - size.y;
        // The max is applied last, so a box wider than the field starts at its left edge. In a
        // field 0..199, a box 44 wide for a peak at x = 190 wants left 168 and is moved to 156,
        // ending at 199.
        left = std::max(field.x1, std::min(left, field.x2 - size.x + 1));
        top = std::max(field.y1, std::min(top, field.y2 - size.y + 1));
        label.box = {left, top, left + size.x - 1, top + size.y - 1};
    }
    if (font == nullptr)
        return;
    // The weakest first, the strongest on top.
    for (int k = labelCount - 1; k >= 0; --k)
    {
        PeakLabel& label = labels[k];
        bool const dark = luminance < 128;
        MColor text =
            dark ? MColor(255, 255, 255, std::uint8_t(label.alpha)) : MColor(0, 0, 0, std::uint8_t(label.alpha));
        MColor box =
            dark ? MColor(0, 0, 0, std::uint8_t(label.alpha)) : MColor(255, 255, 255, std::uint8_t(label.alpha));
        MStringT<60> content = label.text;
        editor.PaintText(drawer, content, text, box, *font, label.box);
    }
}

// Colours each visible column by the curve's value there. As a strip it takes one band counted up
// from the bottom: with bands of 10 pixels and a field ending at 199, stripIndex 0 covers rows
// 190..199 and 1 covers 180..189. As a fill it takes the whole field at half the opacity.
void MAnalyzerGraphs::GraphFunctionBase::PaintColorValues(MGraphEditor& editor, MDrawer& drawer)
{
    if (ramp == nullptr)
        return;
    MRectT<int> const saved = drawer.GetClipRect();
    MRectT<int> const field = editor.field;
    int const height = drawer.ConvertStandardY(10);
    int const bottom = field.y2 - stripIndex * height;
    bool const whole = showColorValuesFill != 0;
    double const scale = whole ? 0.5 * opacity : opacity;
    int const top = whole ? field.y1 : bottom - height + 1;
    int const low = whole ? field.y2 : bottom;
    // Neighbouring columns of one colour are filled as one rectangle.
    int runStart = 0;
    MColor runColor(0, 0, 0, 0);
    auto flush = [&](int end)
    {
        // Also covers an empty column range: the loop does not run and runColor still has its
        // initial alpha of 0.
        if (runColor.A != 0 && end >= runStart)
            drawer.FillRectangle(MRectT<int>(runStart, top, end, low), runColor, MColorOp::AlphaBlend);
    };
    int const first = std::max(field.x1, saved.x1), last = std::min(field.x2, saved.x2);
    for (int x = first; x <= last; ++x)
    {
        double const v = std::clamp(double(interpolator.GetValue(ValueAtColumn(x))), 0.0, 1.0);
        MColor c = ramp->GetColor(v);
        c = MSpectralAnalyzerGraphsDetail::WithAlpha(c, double(c.A) * scale);
        if (x == first || c.GetWord() != runColor.GetWord())
        {
            if (x != first)
                flush(x - 1);
            runStart = x;
            runColor = c;
        }
    }
    flush(last);
}

// Normalisation has to come first, because MakeDisplayRatios copies the linear spectrum and
// everything after it reads the copy. Labels and colour values are painted before the base class
// draws, so the curve lies over them. In bar mode both are skipped, and the reset labelCount
// leaves no labels of an earlier paint.
void MAnalyzerGraphs::GraphFunctionBase::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (IsNormalize())
        ProcessBeforePainting();
    MakeDisplayRatios();
    int const width = editor.field.x2 - editor.field.x1 + 1;
    interpolator.Choose(std::fabs(double(editor.viewMaxX) - double(editor.viewMinX)), width);
    barCount = GetBarGraphCount();
    labelCount = 0;
    bool const bars = viewType != nullptr && *viewType != 0;
    if (!bars)
    {
        float const* const r = interpolator.display.values;
        if (analyzer != nullptr && peaks && *std::max_element(r, r + Points) > 1e-10f)
            PaintPeaks(editor, drawer, GetColorValue(editor, drawer));
        if (showColorValues || showColorValuesFill)
            PaintColorValues(editor, drawer);
    }
    MFunctionGraphT<GraphBaseC>::Paint(editor, drawer);
}

// --- GraphSonogramBase ---------------------------------------------------------

MAnalyzerGraphs::GraphSonogramBase::GraphSonogramBase()
{
    Clear();
}

MAnalyzerGraphs::GraphSonogramBase::~GraphSonogramBase()
{
    RemoveFromAllStates();
}

// Zero rows cannot match a positive field height, so the next paint builds a new ring and redraws.
// Until then rowsReady keeps BlockProcessed from queuing frames. The guard named held hides the
// base's Spectrum member of that name.
void MAnalyzerGraphs::GraphSonogramBase::Clear()
{
    MLockerT<1> held(lock);
    ring.clear();
    bitmaps.clear();
    rows = writeIndex = drawnIndex = 0;
    pending = 0;
    rowsReady = 0;
    dropped.store(0, std::memory_order_relaxed);
    cacheWidth = -1;
    std::fill(std::begin(cacheColors), std::end(cacheColors), 0xFFFFFFFFu);
}

int MAnalyzerGraphs::GraphSonogramBase::GetPendingCount()
{
    MLockerT<1> held(lock);
    return pending;
}

// Frames that get the lock before the first paint are neither queued nor counted as dropped. The
// state itself is not read.
void MAnalyzerGraphs::GraphSonogramBase::BlockProcessed(State&)
{
    if (!lock.EnterInLine(false))
    {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Only once a paint sized the ring.
    if (rowsReady > 0)
    {
        if (pending >= MaxPending)
            dropped.fetch_add(1, std::memory_order_relaxed);
        else
            ++pending;
    }
    lock.ExitInLine();
}

// Recomputes the pixels from the raw spectrum in the ring, so changed slope, gain, floor or
// colours reach old rows too. Row 130 lands in bitmap 2 at y = 2. Exceptions end here, so one
// failing row does not stop the paint.
void MAnalyzerGraphs::GraphSonogramBase::CreateBitmap(MGraphEditor& editor, int index)
{
    try
    {
        int const width = editor.field.x2 - editor.field.x1 + 1;
        if (width <= 0 || index < 0 || index >= rows)
            return;
        std::unique_ptr<MBitmap>& bitmap = bitmaps[std::size_t(index / BitmapRows)];
        // A bitmap holds 64 rows: it is made only when missing or of another
        // width, so that drawing one row keeps the others.
        if (bitmap == nullptr || bitmap->Width != width)
        {
            bitmap = std::make_unique<MBitmap>();
            bitmap->Create({width, BitmapRows});
            bitmap->Fill(MColor(0, 0, 0, 0));
        }
        interpolator.spectrum = ring[std::size_t(index)];
        if (analyzer != nullptr)
            analyzer->PostProcessResults(interpolator.spectrum);
        ProcessResultPre(interpolator.spectrum);
        MakeDisplayRatios();
        double const minX = editor.viewMinX, maxX = editor.viewMaxX;
        interpolator.Choose(std::fabs(maxX - minX), width);
        int const y = index % BitmapRows;
        for (int x = 0; x < width; ++x)
        {
            double const fx = width > 1 ? minX + (maxX - minX) * double(x) / double(width - 1) : minX;
            double const v = std::clamp(double(interpolator.GetValue(fx)), 0.0, 1.0);
            bitmap->PixelAt(x, y) = ramp != nullptr ? ramp->GetColor(v) : MColor(0, 0, 0, 0);
        }
        bitmap->SetModified();
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("Sonogram::CreateBitmap");
    }
}

void MAnalyzerGraphs::GraphSonogramBase::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    using MSpectralAnalyzerGraphsDetail::Tolerance;
    MRectT<int> const field = editor.field;
    int const height = field.y2 - field.y1 + 1;
    int const width = field.x2 - field.x1 + 1;
    if (height <= 0 || width <= 0)
        return;
    rowsDrawn = 0;

    // The frames that arrived: the ring takes them as rows. The count is
    // read under the lock, where Clear may have zeroed the rows.
    int arrived = 0;
    {
        MLockerT<1> held(lock);
        if (rows > 0)
            arrived = pending;
        pending = 0;
    }
    bool redraw = false;
    if (arrived > 0)
    {
        ProcessInput(row);
        for (int k = 0; k < arrived; ++k)
        {
            // writeIndex is the next row to write and also the oldest one. With 100 rows,
            // writeIndex 98 and 3 arrivals, rows 98, 99 and 0 are written and writeIndex ends at
            // 1.
            writeIndex = (writeIndex + 1) % rows;
            ring[std::size_t((writeIndex + rows - 1) % rows)] = row;
        }
        // A whole turn of the ring or more: every row changed.
        if (arrived >= rows)
            redraw = true;
        else
            while (drawnIndex != writeIndex)
            {
                CreateBitmap(editor, drawnIndex);
                ++rowsDrawn;
                drawnIndex = (drawnIndex + 1) % rows;
            }
    }

    double const slopeNow = GetSlope(), gainNow = GetGain();
    double const smoothingNow = smoother != nullptr ? smoother->GetWidth() : 0.0;
    double const minX = editor.viewMinX, maxX = editor.viewMaxX;
    double const floorNow = GetFloor();
    auto differs = [](double a, double b)
    {
        // Written as a negation so that a NaN counts as a change.
        return !(std::fabs(a - b) < Tolerance);
    };
    bool const resized = height != rows;
    redraw = redraw || resized || width != cacheWidth || differs(slopeNow, cacheSlope) || differs(gainNow, cacheGain) ||
             differs(smoothingNow, cacheSmoothing) || differs(minX, cacheMinX) || differs(maxX, cacheMaxX) ||
             differs(floorNow, cacheFloor);
    for (int i = 0; i < 5; ++i)
    {
        std::uint32_t const word = ramp != nullptr ? ramp->colors[i].GetWord() : 0u;
        redraw = redraw || word != cacheColors[i];
    }
    if (redraw)
    {
        cacheSlope = slopeNow;
        cacheGain = gainNow;
        cacheSmoothing = smoothingNow;
        cacheMinX = minX;
        cacheMaxX = maxX;
        cacheFloor = floorNow;
        cacheWidth = width;
        for (int i = 0; i < 5; ++i)
            cacheColors[i] = ramp != nullptr ? ramp->colors[i].GetWord() : 0u;
        if (resized)
        {
            // Allocated before the lock is taken, and the swapped-out vectors are freed after the
            // guard is gone, which keeps the time BlockProcessed finds it busy short. The bitmap
            // count rounds up, so 100 rows need 2. A new height starts with an empty history.
            std::vector<Spectrum> newRing(static_cast<std::size_t>(height));
            std::vector<std::unique_ptr<MBitmap>> newBitmaps(std::size_t((height - 1 + BitmapRows) / BitmapRows));
            MLockerT<1> held(lock);
            writeIndex = drawnIndex = 0;
            ring.swap(newRing);
            bitmaps.swap(newBitmaps);
            rows = height;
            rowsReady = 1;
            pending = 0;
        }
        for (int r = 0; r < rows; ++r)
            CreateBitmap(editor, r);
        rowsDrawn = rows;
        drawnIndex = writeIndex;
    }

    // Oldest at the top: ring rows writeIndex .. R - 1, then 0 .. writeIndex - 1.
    int const standardAlpha = drawer.GetColor(MStdColor::Shape).A;
    int const alpha = int(std::clamp(double(opacity) * 255.0, 0.0, 255.0)) * standardAlpha / 255;
    if (alpha <= 0)
        return;
    int y = field.y1;
    auto blit = [&](int from, int to)
    {
        // Splits the range at bitmap edges: 50 to 130 is drawn as rows 50..63, 64..127 and
        // 128..129. Since y is captured by reference, the second call continues below the first,
        // and a missing bitmap leaves a gap of the right height.
        while (from < to)
        {
            int const b = from / BitmapRows;
            int const end = std::min(to, (b + 1) * BitmapRows);
            MBitmap* const bitmap = bitmaps[std::size_t(b)].get();
            int const count = end - from;
            if (bitmap != nullptr)
                drawer.BitBlt(MRectT<int>(field.x1, y, field.x1 + bitmap->Width - 1, y + count - 1), *bitmap,
                              MVector2DT<int>(0, from % BitmapRows), std::uint8_t(alpha), MColorOp::AlphaBlend);
            y += count;
            from = end;
        }
    };
    blit(writeIndex, rows);
    blit(0, writeIndex);
}
