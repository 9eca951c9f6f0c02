// The product's skin images: buttons and switches in two frames (off above,
// on below), dice, knob backgrounds with their value arcs in blue, green and
// orange, slider grooves and highlights, the toolbar box, the value field,
// the pink cross of the XY pad and the editor's background. Painted through
// the software drawer on a Canvas, from smooth shapes (signed distances),
// the base style's icon drawings and the drawer's own rectangles, gradients
// and framed rectangles.
#include "MSkinArt.h"

#include "artwork/MEmbeddedImageList.h"
#include "drawer/MRectangleDrawParams.h"
#include "drawer/MStyleEnums.h"
#include "fonts/MFont.h"
#include "fonts/MFontStyle.h"
#include "text/MRenderingDrawer.h"
#include "runtime/MException.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MSkinArt
{
namespace
{

MColor const Blue(64, 156, 255, 255);
MColor const Green(84, 206, 128, 255);
MColor const Orange(255, 152, 56, 255);
MColor const Pink(255, 96, 176, 255);
MColor const Ink1(214, 220, 230, 255); // glyphs on dark ground
MColor const Rim(96, 104, 120, 255);

MColor WithAlpha(MColor c, int a)
{
    return MColor(c.R, c.G, c.B, static_cast<std::uint8_t>(a));
}

// The colour t of the way from a to b.
MColor Mix(MColor a, MColor b, double t)
{
    auto const m = [t](int x, int y)
    {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return MColor(m(a.R, b.R), m(a.G, b.G), m(a.B, b.B), m(a.A, b.A));
}

// ---- Shared pieces -----------------------------------------------------------

// A rounded button filling a 64 x 64 frame whose top is oy: a body lit from
// above, a rim, and for the on state a ring of the accent colour.
void ButtonFrame(Canvas& canvas, int oy, bool on, MColor accent)
{
    double const top = oy + 4, bottom = oy + 60;
    auto const body = [=](double x, double y)
    {
        return BoxDistance(x, y, 4, top, 60, bottom, 12);
    };
    MRectT<int> const area(0, oy, 63, oy + 63);
    // A soft shadow under the body.
    canvas.Fill([=](double x, double y)
                { return Cover(BoxDistance(x, y, 4, top + 2, 60, bottom + 2, 12) / 2.5) * 0.6; },
                MColor(8, 9, 12, 255), area);
    MColor const low = on ? Mix(MColor(30, 34, 42, 255), accent, 0.35) : MColor(38, 42, 50, 255);
    MColor const high = on ? Mix(MColor(30, 34, 42, 255), accent, 0.6) : MColor(66, 72, 85, 255);
    canvas.Fill([=](double x, double y) { return Cover(body(x, y)); }, low, area);
    canvas.Fill([=](double x, double y)
                { return Cover(body(x, y)) * std::clamp((bottom - y) / (bottom - top), 0.0, 1.0); },
                high, area);
    canvas.Fill([=](double x, double y) { return Cover(std::fabs(body(x, y)) - 0.75); }, on ? accent : Rim, area);
}

// The base style's icon drawing as a glyph of 32 pixels in the middle of a
// frame.
Ink IconInk(MStdIcon::Enum icon)
{
    Ink ink(IconUnits);
    DrawIcon(icon, ink);
    return ink;
}

// The letters of the A and B switches in the icons' 26-unit square.
Ink LetterInk(char letter)
{
    Ink ink(IconUnits);
    if (letter == 'A')
    {
        ink.Add(Stroke({{6, 22}, {13, 4}, {20, 22}}, 3.2));
        ink.Add(Stroke({{9, 15.5}, {17, 15.5}}, 2.8));
    }
    else
    {
        ink.Add(Stroke({{8, 4}, {8, 22}}, 3.2));
        ink.Add(Stroke({{8, 4}, {14, 4}, {17, 5.2}, {18.2, 7.6}, {17, 10.4}, {14, 12.5}, {8, 12.5}}, 3.0));
        ink.Add(Stroke({{8, 12.5}, {15, 12.5}, {18.5, 14}, {19.8, 17.2}, {18.5, 20.5}, {15, 22}, {8, 22}}, 3.0));
    }
    return ink;
}

// A two-frame switch: the glyph grey when off, in the accent when on.
void Switch(Canvas& canvas, Ink const& glyph, MColor accent)
{
    for (int frame = 0; frame < 2; ++frame)
    {
        ButtonFrame(canvas, frame * 64, frame == 1, accent);
        canvas.Draw(glyph, 32, 16, frame * 64 + 16, frame == 1 ? Mix(accent, MColor(255, 255, 255, 255), 0.55) : Ink1);
    }
}

void Arrow(Canvas& canvas, MStdIcon::Enum icon)
{
    Switch(canvas, IconInk(icon), Blue);
}

// A die in two frames: ivory with dark pips, and the accent with white pips.
void Die(Canvas& canvas, int pips)
{
    for (int frame = 0; frame < 2; ++frame)
    {
        double const oy = frame * 64;
        MRectT<int> const area(0, frame * 64, 63, frame * 64 + 63);
        canvas.Fill([=](double x, double y)
                    { return Cover(BoxDistance(x, y, 6, oy + 8, 58, oy + 60, 11) / 2.0) * 0.5; },
                    MColor(6, 7, 9, 255), area);
        MColor const face = frame == 0 ? MColor(236, 232, 222, 255) : Blue;
        canvas.Fill([=](double x, double y) { return Cover(BoxDistance(x, y, 6, oy + 6, 58, oy + 58, 11)); }, face,
                    area);
        canvas.Fill([=](double x, double y)
                    { return Cover(std::fabs(BoxDistance(x, y, 6, oy + 6, 58, oy + 58, 11)) - 0.6); },
                    frame == 0 ? MColor(170, 164, 150, 255) : MColor(150, 205, 255, 255), area);
        MColor const pip = frame == 0 ? MColor(40, 44, 52, 255) : MColor(255, 255, 255, 255);
        auto const draw = [&](Point p)
        {
            canvas.Fill([=](double x, double y) { return Cover(DiscDistance(x, y, p.x, p.y + oy, 5.5)); }, pip, area);
        };
        // The middle pip of an odd count, then the corners two at a time.
        if (pips % 2 == 1)
            draw({32, 32});
        Point const corners[] = {{18, 46}, {46, 18}, {18, 18}, {46, 46}};
        int const cornerCount = pips >= 5 ? 4 : pips >= 3 ? 2 : 0;
        for (int i = 0; i < cornerCount; ++i)
            draw(corners[i]);
    }
}

// The knobs' value sweep: 300 degrees from lower left over the top to lower
// right.
constexpr double SweepFrom = 120.0, SweepTo = 420.0;

void KnobBackground(Canvas& canvas, int size, MColor accent)
{
    double const s = size, c = s / 2;
    double const track = 0.44 * s, trackWidth = 0.05 * s;
    canvas.Fill([=](double x, double y) { return Cover(DiscDistance(x, y, c, c + 0.015 * s, 0.37 * s) / 3.0) * 0.7; },
                MColor(6, 7, 9, 255));
    canvas.Fill([=](double x, double y)
                { return Cover(ArcDistance(x, y, c, c, track, SweepFrom, SweepTo) - trackWidth / 2); },
                WithAlpha(Mix(MColor(20, 22, 27, 255), accent, 0.3), 255));
    // Scale dots beyond the track, eleven over the sweep.
    for (int i = 0; i <= 10; ++i)
    {
        double const a = (SweepFrom + (SweepTo - SweepFrom) * i / 10) * 3.14159265358979323846 / 180.0;
        double const px = c + 0.485 * s * std::cos(a), py = c + 0.485 * s * std::sin(a);
        canvas.Fill([=](double x, double y) { return Cover(DiscDistance(x, y, px, py, 0.01 * s + 0.4)); },
                    WithAlpha(Ink1, 150));
    }
    double const r = 0.34 * s;
    canvas.Fill([=](double x, double y) { return Cover(DiscDistance(x, y, c, c, r)); }, MColor(40, 44, 53, 255));
    canvas.Fill([=](double x, double y)
                { return Cover(DiscDistance(x, y, c, c, r)) * std::clamp((c + r - y) / (2 * r), 0.0, 1.0); },
                MColor(74, 81, 96, 255));
    canvas.Fill([=](double x, double y) { return Cover(std::fabs(DiscDistance(x, y, c, c, r)) - 0.75); }, Rim);
    double const cap = 0.25 * s;
    canvas.Fill([=](double x, double y)
                { return Cover(DiscDistance(x, y, c, c, cap)) * std::clamp((y - (c - cap)) / (2 * cap), 0.0, 1.0); },
                MColor(34, 38, 46, 255));
    canvas.Fill([=](double x, double y) { return Cover(std::fabs(DiscDistance(x, y, c, c, cap)) - 0.5) * 0.6; },
                MColor(20, 22, 27, 255));
}

// The value arc over the background's track: a glow and a bright core.
void KnobArc(Canvas& canvas, int size, MColor accent)
{
    double const s = size, c = s / 2;
    double const track = 0.44 * s, trackWidth = 0.05 * s;
    canvas.Fill([=](double x, double y)
                { return Cover((ArcDistance(x, y, c, c, track, SweepFrom, SweepTo) - trackWidth) / 2.0) * 0.35; },
                accent);
    canvas.Fill([=](double x, double y)
                { return Cover(ArcDistance(x, y, c, c, track, SweepFrom, SweepTo) - trackWidth / 2); },
                accent);
    canvas.Fill([=](double x, double y)
                { return Cover(ArcDistance(x, y, c, c, track - trackWidth / 6, SweepFrom, SweepTo) - trackWidth / 8); },
                WithAlpha(Mix(accent, MColor(255, 255, 255, 255), 0.5), 140));
}

// A groove along the segment a-b, and the lit part of a slider over it.
void Groove(Canvas& canvas, Point a, Point b)
{
    canvas.Fill([=](double x, double y) { return Cover(SegmentDistanceTo(x, y, a, b) - 5.5); },
                MColor(16, 18, 22, 255));
    canvas.Fill([=](double x, double y) { return Cover(std::fabs(SegmentDistanceTo(x, y, a, b) - 5.5) - 0.6); },
                MColor(74, 82, 96, 255));
}

void Highlight(Canvas& canvas, Point a, Point b)
{
    canvas.Fill([=](double x, double y) { return Cover((SegmentDistanceTo(x, y, a, b) - 6.0) / 3.0) * 0.45; }, Blue);
    canvas.Fill([=](double x, double y) { return Cover(SegmentDistanceTo(x, y, a, b) - 4.0); }, Blue);
    canvas.Fill([=](double x, double y) { return Cover(SegmentDistanceTo(x, y, a, b) - 1.2); },
                MColor(170, 215, 255, 200));
}

// ---- The images -----------------------------------------------------------------

void BoxToolbar(Canvas& canvas)
{
    auto const box = [](double x, double y)
    {
        return BoxDistance(x, y, 0.5, 0.5, 127.5, 63.5, 8);
    };
    canvas.Layer(
        [](MDrawer& drawer, Tint const& tint)
        {
            drawer.FillRectangleGradient(MRectT<int>(0, 0, 127, 63), tint(MColor(64, 70, 83, 255)),
                                         tint(MColor(38, 42, 50, 255)), MOrientation::Vertical, tint.Op());
        });
    canvas.Erase([=](double x, double y) { return 1.0 - Cover(box(x, y)); }, canvas.Whole());
    canvas.Fill([=](double x, double y) { return Cover(std::fabs(box(x, y)) - 0.6); }, Rim);
    canvas.Fill([](double x, double y) { return (y > 2 && y < 3 && x > 8 && x < 120) ? 1.0 : 0.0; },
                MColor(130, 138, 154, 140));
}

void CrossPink(Canvas& canvas)
{
    double const c = 400;
    // Glow and core of both lines.
    canvas.Fill([=](double x, double) { return Cover((std::fabs(x - c) - 1.5) / 4.0) * 0.3; }, Pink,
                MRectT<int>(380, 0, 419, 799));
    canvas.Fill([=](double, double y) { return Cover((std::fabs(y - c) - 1.5) / 4.0) * 0.3; }, Pink,
                MRectT<int>(0, 380, 799, 419));
    canvas.Fill([=](double x, double) { return Cover(std::fabs(x - c) - 1.0); }, Pink, MRectT<int>(396, 0, 403, 799));
    canvas.Fill([=](double, double y) { return Cover(std::fabs(y - c) - 1.0); }, Pink, MRectT<int>(0, 396, 799, 403));
    // Ticks every 40 pixels along both lines.
    for (int i = 40; i < 800; i += 40)
    {
        if (i == 400)
            continue;
        canvas.Layer(
            [i](MDrawer& drawer, Tint const& tint)
            {
                MColor const color = tint(WithAlpha(Pink, 170));
                drawer.FillRectangle(MRectT<int>(392, i - 1, 407, i), color, tint.Op());
                drawer.FillRectangle(MRectT<int>(i - 1, 392, i, 407), color, tint.Op());
            });
    }
    // Rings about the centre and its dot.
    for (double r : {60.0, 160.0})
        canvas.Fill([=](double x, double y) { return Cover(std::fabs(DiscDistance(x, y, c, c, r)) - 1.25); },
                    WithAlpha(Pink, 210), MRectT<int>(int(c - r - 4), int(c - r - 4), int(c + r + 4), int(c + r + 4)));
    canvas.Fill([=](double x, double y) { return Cover(DiscDistance(x, y, c, c, 7)); }, Pink,
                MRectT<int>(390, 390, 409, 409));
}

// One line of text centred in rect in Roboto of the given pixel height,
// through the drawer's own text output.
void Label(MDrawer& drawer, Tint const& t, MRectT<int> rect, char const* text, int pixels, bool bold, MColor color)
{
    MFont font;
    MFontStyle style;
    style.Name = MStringT<60>("Roboto");
    style.Bold = bold ? 1 : 0;
    style.AnyStyle = 1;
    style.Height = -pixels;
    font.Load(style);
    drawer.AlignedTextOut(
        font, rect, MStringT<60>(text),
        MSet<char>(static_cast<char>(MTextFlags::AlignCenter | MTextFlags::AlignVCenter | MTextFlags::SingleLine)),
        t(color), t.Op());
}

// The editor's background, drawn to the product definition's layout: the
// header with the preset name's field, the level row, and four panels
// (space, XY pad, colour, dynamics) with their titles at the bottom and
// each control's label under it. Every rectangle below is one of the
// definition's controls or the room it leaves.
void Background(Canvas& canvas)
{
    // The font library is open for the labels only.
    struct Fonts
    {
        Fonts() { MFont::Init(); }
        ~Fonts() { MFont::Close(); }
        Fonts(Fonts const&) = delete;
        Fonts& operator=(Fonts const&) = delete;
    } const fonts;
    canvas.Layer(
        [](MDrawer& drawer, Tint const& t)
        {
            MColorOp::Enum const op = t.Op();
            drawer.FillRectangleGradient(MRectT<int>(0, 0, 2047, 767), t(MColor(40, 44, 53, 255)),
                                         t(MColor(22, 25, 30, 255)), MOrientation::Vertical, op);
            // The header bar and the preset name's field.
            drawer.FillRectangleGradientFull(MRectT<int>(0, 0, 2047, 95), t(MColor(56, 62, 74, 255)),
                                             t(MColor(36, 40, 48, 255)), MGradientType::Vertical, op);
            drawer.FillRectangle(MRectT<int>(0, 95, 2047, 95), t(MColor(14, 16, 19, 255)), op);
            drawer.FillRectangle(MRectT<int>(0, 96, 2047, 96), t(MColor(72, 80, 94, 255)), op);
            MRectangleDrawParams field;
            field.Rect = MRectT<int>(108, 20, 419, 75);
            field.CornerType = MCornerType::Round;
            field.BorderOp = op;
            field.FillOp = op;
            field.CornerSize = 8;
            field.BorderWidth = 1;
            field.BorderColor = t(MColor(80, 88, 104, 255));
            field.FillColor = t(MColor(20, 23, 28, 255));
            field.FillColor2 = field.FillColor;
            drawer.PaintRectangle(field);

            MColor const ink(150, 160, 176, 255), title(200, 208, 222, 255);
            // The level row: a label under each box and link switch.
            struct Named
            {
                MRectT<int> rect;
                char const* text;
            };
            Named const levels[] = {{{32, 178, 159, 200}, "WET"},     {{160, 178, 255, 200}, "LINK"},
                                    {{256, 178, 383, 200}, "DRY"},    {{1600, 178, 1727, 200}, "IN"},
                                    {{1728, 178, 1823, 200}, "LINK"}, {{1824, 178, 1951, 200}, "OUT"}};
            for (Named const& n : levels)
                Label(drawer, t, n.rect, n.text, 18, false, ink);

            // The panels and their titles.
            Named const panels[] = {{{24, 208, 639, 711}, "SPACE"},
                                    {{656, 200, 1135, 711}, "XY PAD"},
                                    {{1144, 200, 1655, 711}, "COLOUR"},
                                    {{1664, 200, 2023, 711}, "DYNAMICS"}};
            for (Named const& n : panels)
            {
                MRectangleDrawParams panel;
                panel.Rect = MRectT<int>(n.rect.x1, 200, n.rect.x2, n.rect.y2);
                panel.CornerType = MCornerType::Round;
                panel.BorderOp = op;
                panel.FillOp = op;
                panel.CornerSize = 10;
                panel.BorderWidth = 1;
                panel.BorderColor = t(MColor(66, 73, 87, 255));
                panel.FillColor = t(MColor(44, 49, 59, 255));
                panel.FillColor2 = panel.FillColor;
                drawer.PaintRectangle(panel);
                Label(drawer, t, MRectT<int>(n.rect.x2 - 260, 676, n.rect.x2 - 12, 704), n.text, 24, true, title);
            }
            // The pad's well.
            drawer.FillRectangle(MRectT<int>(672, 208, 1055, 591), t(MColor(26, 29, 35, 255)), op);

            // The sliders' grooves: the sliders draw only their highlight.
            for (MRectT<int> const groove : {MRectT<int>(676, 627, 955, 636), MRectT<int>(1091, 212, 1100, 427),
                                             MRectT<int>(1963, 212, 1972, 427)})
            {
                MRectangleDrawParams track;
                track.Rect = groove;
                track.CornerType = MCornerType::Round;
                track.BorderOp = op;
                track.FillOp = op;
                track.CornerSize = 4;
                track.BorderWidth = 1;
                track.BorderColor = t(MColor(70, 78, 92, 255));
                track.FillColor = t(MColor(16, 18, 22, 255));
                track.FillColor2 = track.FillColor;
                drawer.PaintRectangle(track);
            }

            // The labels under the knobs, sliders and switches.
            Named const labels[] = {{{96, 436, 319, 464}, "TIME"},          {{352, 436, 575, 464}, "SIZE"},
                                    {{64, 644, 223, 670}, "DAMP"},          {{256, 644, 415, 670}, "EARLY/LATE"},
                                    {{448, 644, 607, 670}, "PAR/SER"},      {{1056, 500, 1135, 524}, "Y"},
                                    {{1056, 612, 1135, 648}, "X"},          {{1152, 436, 1375, 464}, "FILTER"},
                                    {{1408, 436, 1631, 464}, "TILT"},       {{1152, 644, 1311, 670}, "PREDELAY"},
                                    {{1312, 644, 1471, 670}, "MODULATION"}, {{1472, 644, 1631, 670}, "RESONATE"},
                                    {{1680, 436, 1903, 464}, "FOCUS"},      {{1904, 500, 2023, 524}, "INERTIA"},
                                    {{1712, 644, 1871, 670}, "DUCK"},       {{1904, 596, 2000, 620}, "LIMITER"}};
            for (Named const& n : labels)
                Label(drawer, t, n.rect, n.text, 18, false, ink);

            // The footer under the panels.
            drawer.FillRectangle(MRectT<int>(0, 724, 2047, 724), t(MColor(62, 69, 82, 255)), op);
        });
}

void SwitchUpgrade(Canvas& canvas)
{
    Point const a{24, 24}, b{504, 24};
    canvas.Fill(
        [=](double x, double y) {
            return Cover((SegmentDistanceTo(x, y, a, {b.x, b.y + 2}) - 21) / 2.0) * 0.6;
        },
        MColor(6, 7, 9, 255));
    MColor const low(36, 96, 170, 255), high(86, 170, 255, 255);
    canvas.Fill([=](double x, double y) { return Cover(SegmentDistanceTo(x, y, a, b) - 21); }, low);
    canvas.Fill([=](double x, double y)
                { return Cover(SegmentDistanceTo(x, y, a, b) - 21) * std::clamp((45 - y) / 42, 0.0, 1.0); },
                high);
    canvas.Fill([=](double x, double y) { return Cover(std::fabs(SegmentDistanceTo(x, y, a, b) - 21) - 0.75); },
                MColor(170, 215, 255, 255));
    // Chevrons pointing up along the button, between two upload glyphs.
    Ink const upload = IconInk(MStdIcon::Upload);
    canvas.Draw(upload, 32, 20, 8, MColor(255, 255, 255, 255));
    canvas.Draw(upload, 32, 476, 8, MColor(255, 255, 255, 255));
    for (int i = 0; i < 9; ++i)
    {
        double const x0 = 96 + i * 40;
        canvas.Fill(
            [=](double x, double y)
            {
                return Cover(SegmentDistanceTo(x, y, {x0, 30}, {x0 + 10, 18}) - 2.0) +
                       Cover(SegmentDistanceTo(x, y, {x0 + 10, 18}, {x0 + 20, 30}) - 2.0);
            },
            MColor(220, 238, 255, 200), MRectT<int>(int(x0) - 4, 12, int(x0) + 24, 36));
    }
}

void ValueBackground(Canvas& canvas)
{
    auto const box = [](double x, double y)
    {
        return BoxDistance(x, y, 0.5, 0.5, 95.5, 31.5, 6);
    };
    canvas.Fill([=](double x, double y) { return Cover(box(x, y)); }, MColor(20, 23, 28, 255));
    canvas.Fill([=](double x, double y) { return Cover(box(x, y)) * std::clamp((10 - y) / 9, 0.0, 1.0) * 0.6; },
                MColor(4, 5, 7, 255));
    canvas.Fill([=](double x, double y) { return Cover(std::fabs(box(x, y)) - 0.6); }, MColor(66, 73, 86, 255));
}

struct Entry
{
    char const* name;
    void (*draw)(Canvas&);
};

Entry const Entries[] = {
    {"ArrowBack",
     [](Canvas& c)
     {
         Arrow(c, MStdIcon::Left);
     }},
    {"ArrowForward",
     [](Canvas& c)
     {
         Arrow(c, MStdIcon::Right);
     }},
    {"BoxToolbar", BoxToolbar},
    {"CrossPinkL", CrossPink},
    {"DiceFive",
     [](Canvas& c)
     {
         Die(c, 5);
     }},
    {"DiceOne",
     [](Canvas& c)
     {
         Die(c, 1);
     }},
    {"DiceThree",
     [](Canvas& c)
     {
         Die(c, 3);
     }},
    {"KnobBlueArcM",
     [](Canvas& c)
     {
         KnobArc(c, 224, Blue);
     }},
    {"KnobBlueArcS",
     [](Canvas& c)
     {
         KnobArc(c, 160, Blue);
     }},
    {"KnobBlueBackgroundM",
     [](Canvas& c)
     {
         KnobBackground(c, 224, Blue);
     }},
    {"KnobBlueBackgroundS",
     [](Canvas& c)
     {
         KnobBackground(c, 160, Blue);
     }},
    {"KnobGreenArcM",
     [](Canvas& c)
     {
         KnobArc(c, 224, Green);
     }},
    {"KnobGreenBackgroundM",
     [](Canvas& c)
     {
         KnobBackground(c, 224, Green);
     }},
    {"KnobOrangeArcM",
     [](Canvas& c)
     {
         KnobArc(c, 224, Orange);
     }},
    {"KnobOrangeBackgroundM",
     [](Canvas& c)
     {
         KnobBackground(c, 224, Orange);
     }},
    {"plugin", Background},
    {"SliderBlueHorizontalBackgroundL",
     [](Canvas& c)
     {
         Groove(c, {16, 16}, {272, 16});
     }},
    {"SliderBlueHorizontalHighlightL",
     [](Canvas& c)
     {
         Highlight(c, {16, 16}, {272, 16});
     }},
    {"SliderBlueVerticalBackgroundM",
     [](Canvas& c)
     {
         Groove(c, {16, 16}, {16, 208});
     }},
    {"SliderBlueVerticalHighlightM",
     [](Canvas& c)
     {
         Highlight(c, {16, 16}, {16, 208});
     }},
    {"SwitchA",
     [](Canvas& c)
     {
         Switch(c, LetterInk('A'), Blue);
     }},
    {"SwitchActivate",
     [](Canvas& c)
     {
         Switch(c, IconInk(MStdIcon::Enable), Green);
     }},
    {"SwitchB",
     [](Canvas& c)
     {
         Switch(c, LetterInk('B'), Blue);
     }},
    {"SwitchBypass",
     [](Canvas& c)
     {
         Switch(c, IconInk(MStdIcon::Bypass), Orange);
     }},
    {"SwitchCopy",
     [](Canvas& c)
     {
         Switch(c, IconInk(MStdIcon::ClipboardCopy), Blue);
     }},
    {"SwitchLimiter",
     [](Canvas& c)
     {
         Switch(c, IconInk(MStdIcon::Normalize), Orange);
     }},
    {"SwitchLink",
     [](Canvas& c)
     {
         Switch(c, IconInk(MStdIcon::Link), Blue);
     }},
    {"SwitchPanic",
     [](Canvas& c)
     {
         Switch(c, IconInk(MStdIcon::Panic), MColor(255, 84, 84, 255));
     }},
    {"SwitchUpgrade", SwitchUpgrade},
    {"ValueBackground", ValueBackground},
};

// The listed names and sizes, in the list's order.
struct Listed
{
    char const* name;
    int width, height;
};
#define MSKINART_LISTED(name, width, height) {#name, width, height},
Listed const SkinList[] = {MSKIN_IMAGES(MSKINART_LISTED)};
#undef MSKINART_LISTED

Entry const& EntryFor(int image)
{
    for (Entry const& entry : Entries)
        if (std::strcmp(entry.name, SkinList[image].name) == 0)
            return entry;
    throw MException(MStringT<60>("a listed skin image has no drawing"));
}

} // namespace

int SkinImageCount()
{
    return int(std::size(SkinList));
}

char const* SkinImageName(int image)
{
    return SkinList[image].name;
}

void DrawSkinImage(int image, MBitmap& picture)
{
    Canvas canvas(SkinList[image].width, SkinList[image].height);
    EntryFor(image).draw(canvas);
    canvas.Finish(picture);
}

} // namespace MSkinArt
