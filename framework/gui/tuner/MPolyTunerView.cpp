/*
 * Draws a tuner display into one control and switches it by atomic flags. Each repaint picks one
 * of three pictures: a dim notice while the tuner is off, a cell per tuned string, or the single
 * tuner's note over a meter. IsStringView makes the choice from the flags and the latest poly
 * results, and PaintStrings relies on it for a poly tuner that is not null. Both painters divide
 * ClientRect with inclusive edges, hence the + 1 in widths and heights. Own fonts are loaded
 * during painting, when the size they derive from has changed.
 */
#include "tuner/MPolyTunerView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFontProcessor.h"
#include "fonts/MFontStyle.h"
#include "pitch/MPolyTuner.h"
#include "pitch/MTuner.h"
#include "runtime/MException.h"
#include "text/MLocale.h"
#include "text/MRenderingDrawer.h"

namespace
{

constexpr char TunerViewCentred = MTextFlags::AlignCenter | MTextFlags::AlignVCenter | MTextFlags::SingleLine;

// Halves go to the even neighbour in the default rounding mode: 12.5 gives 12 and 13.5 gives 14.
int TunerViewNearest(double x)
{
    return static_cast<int>(std::nearbyint(x));
}

// Each part must lie in 0 to 255, since the casts keep just the low eight bits; callers cap a
// computed alpha with std::min first.
MColor TunerViewColor(int r, int g, int b, int a)
{
    return MColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a));
}

// Adding alphaScale once more lets an opaque color come out at exactly the scale: A = 255 with 80
// gives 20480 >> 8 = 80, where 255 * 80 >> 8 would give 79.
MColor TunerViewWithAlpha(MColor color, int alphaScale)
{
    color.A = std::uint8_t((color.A * alphaScale + alphaScale) >> 8);
    return color;
}

} // namespace

// Stores the tuner pointers without following them; a derived class that holds the tuners as
// members depends on this, as they are not constructed yet. The size limit is only lowered, so a
// smaller one from the base stays.
MPolyTunerView::MPolyTunerView(MControl& parent, MStringT<60> const& name, MPolyTuner* poly, MTuner* single)
    : MControl(parent, name), singleTuner(single), polyTuner(poly)
{
    ControlType = MControlType::Display;
    MaximalSize = {std::min(MaximalSize.x, 300), std::min(MaximalSize.y, 100)};
    SetFont(MStdFont::Large1);
}

// Must not touch the tuners: where a derived class holds them as members, they are already
// destroyed when this runs.
MPolyTunerView::~MPolyTunerView()
{
    noteFont.Clear();
    valueFont.Clear();
    stringFont.Clear();
}

// A single atomic step per change, so that a click toggling TunerOn at the same moment is not
// lost. Relaxed order is enough because no other data is published through the flags.
void MPolyTunerView::SetFlag(Flag flag, bool on)
{
    if (on)
        flags.fetch_or(flag, std::memory_order_relaxed);
    else
        flags.fetch_and(std::uint8_t(~flag), std::memory_order_relaxed);
}

int MPolyTunerView::Event(MSystemEventParams const& event)
{
    // A double click counts like a press, so a quick second click switches back instead of being
    // swallowed. The base handler does not see a click that toggled.
    if (IsFlag(ClickToggles) &&
        (event.type == MSystemEventParams::LeftPress || event.type == MSystemEventParams::LeftDoubleClick))
    {
        // The editor's periodic invalidation repaints it.
        flags.fetch_xor(TunerOn, std::memory_order_relaxed);
        return 1;
    }
    return MControl::Event(event);
}

void MPolyTunerView::LoadOwnFont(MFont& font, double height, double width, double (&loaded)[2])
{
    // Each size is asked for once: a face that cannot be had leaves the
    // font empty (the style's font is used) until the size changes.
    if (loaded[0] == height && loaded[1] == width)
        return;
    // Recorded before the attempt, so that a failed load counts as asked for too. The record
    // starts as 0, 0 and -0.0 equals 0, so a control too narrow for a font (W / 4 = 0) returns
    // above and loads nothing.
    loaded[0] = height;
    loaded[1] = width;
    MFontStyle style;
    style.Name = MStringT<60>("Roboto");
    style.AnyStyle = 1;
    style.Height = height;
    style.Width = width;
    try
    {
        font.Load(style);
    }
    catch (MException const&)
    {
        font.Clear();
    }
}

// Without a single tuner to fall back on, the automatic view stays on the strings. A negative
// pitch marks a string that is not in use; it does not count even when detected, so with fewer
// than five strings in use the automatic view shows the note.
bool MPolyTunerView::IsStringView() const
{
    if (polyTuner == nullptr || IsFlag(NoteViewOnly))
        return false;
    if (!IsFlag(AutomaticView) || singleTuner == nullptr)
        return true;
    MPolyTuner::Results results;
    polyTuner->GetResults(results);
    int detected = 0;
    for (int s = 0; s < MPolyTuner::StringCount; ++s)
        if (polyTuner->stringPitches[s] >= 0 && results.detected[s] != 0)
            ++detected;
    return detected >= 5;
}

void MPolyTunerView::Paint(MDrawer& drawer)
{
    if (!IsOn())
    {
        MColor const shape = TunerViewWithAlpha(drawer.GetColor(MStdColor::Shape), 80);
        drawer.AlignedTextOut(drawer.GetFont(MStdFont::Normal), ClientRect, MStringT<60>("Disabled"),
                              MSet<char>(TunerViewCentred), shape, MColorOp::AlphaBlend);
        return;
    }
    if (IsStringView())
        PaintStrings(drawer);
    else
        PaintNote(drawer);
}

void MPolyTunerView::PaintStrings(MDrawer& drawer)
{
    MPolyTuner& poly = *polyTuner;
    MRectT<int> const r = ClientRect;
    int const W = r.x2 - r.x1 + 1;
    int const H = r.y2 - r.y1 + 1;
    int n = 0;
    for (int s = 0; s < MPolyTuner::StringCount; ++s)
        if (poly.stringPitches[s] >= 0)
            ++n;
    // Also guards the divisions by n below.
    if (n == 0 || W <= 0 || H <= 0)
        return;
    bool const columns = IsFlag(Columns);
    MFont* font = &drawer.GetFont(Font);
    if (IsFlag(OwnFonts))
    {
        // Columns are fitted by width, rows by 80% of their height: H = 100 with 6 strings gives
        // 100 / 6 = 16, times 0.8 = 12.8, so 13.
        if (columns)
            LoadOwnFont(stringFont, 0, -double(W / n), stringFontSize);
        else
            LoadOwnFont(stringFont, -double(TunerViewNearest((H / n) * 0.8)), 0, stringFontSize);
        if (stringFont.Processor != nullptr)
            font = &stringFont;
    }
    int const lineHeight = font->Processor != nullptr ? font->Processor->LineHeight : 0;
    // The strip in the middle of a cell that is kept free for the name; the deviation bar starts
    // at its edge and grows outwards.
    int const band = columns ? lineHeight * 3 / 2 : font->GetTextWidth(MStringT<60>("XX"));
    int const g2 = drawer.ConvertStandardX(2);
    MColor const undetected = TunerViewWithAlpha(drawer.GetColor(MStdColor::Shape), 30);
    MPolyTuner::Results results;
    poly.GetResults(results);

    // Dividing what remains by the cells left spreads the rounding, so the cells fill the area
    // exactly: 100 pixels for 6 strings become 16, 16, 17, 17, 17, 17.
    int remaining = columns ? W : H;
    int left = n;
    int edge = columns ? r.x1 : r.y2; // the next cell starts here
    for (int i = 0; i < MPolyTuner::StringCount; ++i)
    {
        // Taken from the string's index, not from its cell, so a string keeps its colour when
        // others are out of use: string 0 has 255, string 1 has 208.
        std::uint8_t const hue = std::uint8_t(255 - 47 * i);
        if (poly.stringPitches[i] < 0)
            continue;
        int const extent = remaining / left;
        remaining -= extent;
        --left;
        MRectT<int> cell = r;
        if (columns)
        {
            cell.x1 = edge + g2;
            cell.x2 = edge + extent - 1 - g2;
            edge += extent;
        }
        else
        {
            cell.y2 = edge - g2;
            cell.y1 = edge - extent + 1 + g2;
            edge -= extent;
        }
        MStringT<60> const name = MNoteToString(poly.stringPitches[i]);
        if (results.detected[i] == 0)
        {
            drawer.AlignedTextOut(*font, cell, name, MSet<char>(TunerViewCentred), undetected, MColorOp::AlphaBlend);
            continue;
        }
        MColor color;
        color.SetHSV(hue, std::uint8_t(128), std::uint8_t(128));
        color.A = 255;
        color = drawer.AdjustColor(color);
        double const d = results.deviation[i];
        if (std::fabs(d) >= 0.01)
        {
            // The bar is full from a deviation of 0.25 on. At 0.1, v is 0.4, and 50 free pixels
            // beside the name give a bar of 20. Positive values point up in columns and right in
            // rows.
            double const v = std::clamp(4 * d, -1.0, 1.0);
            MRectT<int> bar = cell;
            if (columns)
            {
                int const bandTop = cell.y1 + (cell.y2 - cell.y1 + 1 - band) / 2;
                int const bandBottom = bandTop + band - 1;
                if (v > 0)
                {
                    bar.y2 = bandTop - 1;
                    bar.y1 = bandTop - TunerViewNearest(v * (bandTop - cell.y1));
                }
                else
                {
                    bar.y1 = bandBottom + 1;
                    bar.y2 = bandBottom + TunerViewNearest(-v * (cell.y2 - bandBottom));
                }
            }
            else
            {
                int const bandLeft = cell.x1 + (cell.x2 - cell.x1 + 1 - band) / 2;
                int const bandRight = bandLeft + band - 1;
                if (v > 0)
                {
                    bar.x1 = bandRight + 1;
                    bar.x2 = bandRight + TunerViewNearest(v * (cell.x2 - bandRight));
                }
                else
                {
                    bar.x2 = bandLeft - 1;
                    bar.x1 = bandLeft - TunerViewNearest(-v * (bandLeft - cell.x1));
                }
            }
            // A length that rounds to 0, or a cell smaller than the name's band, leaves the edges
            // crossed; such a bar is skipped.
            if (bar.x2 >= bar.x1 && bar.y2 >= bar.y1)
                drawer.FillRectangle(bar, color, MColorOp::AlphaBlend);
        }
        drawer.AlignedTextOut(*font, cell, name, MSet<char>(TunerViewCentred), color, MColorOp::AlphaBlend);
    }
}

// Reached with a null single tuner when the strings are ruled out, hence the test. When GetState
// reports no note, the area stays empty.
void MPolyTunerView::PaintNote(MDrawer& drawer)
{
    if (singleTuner == nullptr)
        return;
    double f = 0, d = 0;
    MStringT<60> note;
    if (!singleTuner->GetState(f, d, note))
        return;
    MRectT<int> const r = ClientRect;
    int const W = r.x2 - r.x1 + 1;
    MFont* big = &drawer.GetFont(MStdFont::Large4);
    MFont* small = &drawer.GetFont(MStdFont::Large3);
    if (IsFlag(OwnFonts))
    {
        LoadOwnFont(noteFont, 0, -double(W / 4), noteFontSize);
        LoadOwnFont(valueFont, 0, -double(W / 8), valueFontSize);
        if (noteFont.Processor != nullptr)
            big = &noteFont;
        if (valueFont.Processor != nullptr)
            small = &valueFont;
    }
    // The deviation is in semitones, so c is in cents: 0.07 shows "+7", and anything that rounds
    // to 0 shows "ok".
    int const c = TunerViewNearest(100 * d);
    MStringT<60> cents("ok");
    if (c != 0)
    {
        cents = MStringT<60>(c > 0 ? "+" : "-");
        cents << MStringT<60>(c > 0 ? c : -c);
    }
    char digits[48] = {};
    // Holding back four bytes leaves room for " Hz" and the closing zero even when the number
    // fills its share; 440 becomes "440.0 Hz".
    auto const written = std::to_chars(digits, digits + sizeof(digits) - 4, f, std::chars_format::fixed, 1);
    char* end = written.ptr;
    for (char const* unit = " Hz"; *unit != 0; ++unit)
        *end++ = *unit;
    *end = 0;
    MStringT<60> frequency;
    frequency << MStringT<60>(static_cast<char const*>(digits));

    MColor const green = TunerViewColor(63, 127, 75, 255);
    MColor const base = d >= 0 ? TunerViewColor(63, 100, 127, 255) : TunerViewColor(127, 64, 64, 255);
    // The text fades from green to the flat or sharp colour and gets there at 0.125, or 12.5
    // cents. At 0.0625, t is 128, about an even mix.
    int const t = TunerViewNearest(std::min(8 * std::fabs(d), 1.0) * 255);
    MColor text = t <= 0 ? green : base;
    if (t > 0 && t < 255)
    {
        text.R = std::uint8_t((base.R * t + green.R * (255 - t)) >> 8);
        text.G = std::uint8_t((base.G * t + green.G * (255 - t)) >> 8);
        text.B = std::uint8_t((base.B * t + green.B * (255 - t)) >> 8);
        text.A = std::uint8_t((base.A * t + green.A * (255 - t)) >> 8);
    }
    MColor const shape = drawer.GetColor(MStdColor::Shape);
    int const ym = (r.y1 + r.y2) / 2;
    int const xc = (r.x1 + r.x2) / 2;
    MRectT<int> const upper(r.x1, r.y1, r.x2, ym);
    MSet<char> const centred(TunerViewCentred);
    // The three-part layout needs note and frequency to take no more than about two fifths of the
    // width each. Otherwise the frequency is dropped, and note and cents share the upper half.
    if (big->GetTextWidth(note) <= 2 * W / 5 && small->GetTextWidth(frequency) < 2 * W / 5)
    {
        drawer.AlignedTextOut(*big, upper, note, centred, text, MColorOp::AlphaBlend);
        MRectT<int> const leftThird(r.x1, r.y1, r.x1 + W / 3, ym);
        // The tint behind the cents deepens with the error: -0.1 gives alpha 100, and from -0.255
        // on it is opaque. The frequency's side does the same for a sharp note.
        if (c < 0)
            drawer.FillRectangle(leftThird, TunerViewColor(127, 64, 64, std::min(TunerViewNearest(-1000 * d), 255)),
                                 MColorOp::AlphaBlend);
        drawer.AlignedTextOut(*small, leftThird, cents, centred, shape, MColorOp::AlphaBlend);
        MRectT<int> const rightThird(r.x2 - W / 3, r.y1, r.x2, ym);
        if (c > 0)
            drawer.FillRectangle(rightThird, TunerViewColor(63, 100, 127, std::min(TunerViewNearest(1000 * d), 255)),
                                 MColorOp::AlphaBlend);
        drawer.AlignedTextOut(*small, rightThird, frequency, centred, shape, MColorOp::AlphaBlend);
    }
    else
    {
        drawer.AlignedTextOut(*big, MRectT<int>(r.x1, r.y1, xc, ym), note, centred, text, MColorOp::AlphaBlend);
        drawer.AlignedTextOut(*big, MRectT<int>(xc + 1, r.y1, r.x2, ym), cents, centred, text, MColorOp::AlphaBlend);
    }

    MRectT<int> const lower(r.x1, ym, r.x2, r.y2);
    drawer.Rectangle(lower, TunerViewColor(0, 0, 0, 100), MColorOp::AlphaBlend);
    int const g = std::max(1, drawer.ConvertStandardX(5));
    // Scaled so that half a semitone reaches the edge: with r.x1 = 0, W = 210 and g = 5, d = 0.5
    // gives m = 100, and the bar ends at 104 + 5 + 100 = 209, which is r.x2.
    int const m = TunerViewNearest((W - 2 * g) * d);
    MColor const barColor = d < -0.02  ? TunerViewColor(127, 64, 64, 240)
                            : d > 0.02 ? TunerViewColor(63, 100, 127, 240)
                                       : TunerViewColor(63, 127, 75, 240);
    if (m > 0)
        drawer.FillRectangle(MRectT<int>(xc + g, ym, xc + g + m, r.y2), barColor, MColorOp::AlphaBlend);
    else if (m < 0)
        drawer.FillRectangle(MRectT<int>(xc - g + m, ym, xc - g, r.y2), barColor, MColorOp::AlphaBlend);
    drawer.FillRectangle(MRectT<int>(xc - g + 1, ym, xc + g - 1, r.y2), TunerViewColor(0, 0, 0, 255),
                         MColorOp::AlphaBlend);
}
