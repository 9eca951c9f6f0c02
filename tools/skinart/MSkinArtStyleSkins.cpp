// The bitmaps of the textured style: rounded panels and buttons, a knob
// filmstrip, tracker, check box, scroll bar and tab parts, in one of two
// colour sets. Every part is drawn in pixel units on a square painting and
// cut to its size.
#include "MSkinArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MSkinArt
{
namespace
{
// The rows of Palettes fill these fields by position, so reordering them would silently swap
// colours.
struct Palette
{
    MColor face, edge, light, shade, accent, mark;
};

// The row index is the set number, in the same order as in StyleSkinSetName.
Palette const Palettes[StyleSkinSetCount] = {
    // The built-in set: slate panels, a blue accent.
    {MColor(58, 62, 70, 255), MColor(28, 30, 34, 255), MColor(92, 98, 110, 255), MColor(40, 43, 49, 255),
     MColor(60, 140, 220, 255), MColor(236, 240, 246, 255)},
    // "Neon": near-black panels, a magenta accent.
    {MColor(24, 20, 32, 255), MColor(8, 6, 12, 255), MColor(56, 44, 72, 255), MColor(16, 12, 22, 255),
     MColor(236, 60, 200, 255), MColor(250, 230, 255, 255)},
};

// The name is also the key by which DrawStyleSkinPart picks the drawing code, so renaming a part
// means changing both places.
struct Part
{
    char const* name;
    int width, height;
};

// A row's index is its public part number, so inserting one shifts those after it. A row without a
// matching branch in DrawStyleSkinPart comes out fully transparent. The knob's height is 32 frames
// of 40, which the loops there rely on.
Part const Parts[] = {
    {"panel", 24, 24},    {"control", 24, 24},       {"edit", 16, 16},        {"button", 24, 24},
    {"buttonhl", 24, 24}, {"buttonclicked", 24, 24}, {"caption", 24, 22},     {"knob", 40, 40 * 32},
    {"track", 24, 6},     {"trackselector", 24, 6},  {"trackbutton", 10, 16}, {"checkbox", 14, 14},
    {"checkon", 14, 14},  {"radio", 14, 14},         {"radioon", 14, 14},     {"scrollbar", 12, 24},
    {"locator", 12, 24},  {"tab", 24, 20},           {"tabselected", 24, 20}, {"menu", 24, 24},
};
constexpr int PartCount = sizeof(Parts) / sizeof(Parts[0]);

MColor MixChannels(MColor a, MColor b, double t)
{
    auto const channel = [t](int x, int y)
    {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return MColor(channel(a.R, b.R), channel(a.G, b.G), channel(a.B, b.B), channel(a.A, b.A));
}

// A rounded box with an edge and a lighter upper half.
void Box(Painting& p, double w, double h, double r, MColor edge, MColor face, MColor light)
{
    // Painted from back to front: the face, inset by one unit, leaves a one-unit edge visible, and
    // its radius shrinks by one to keep the corners concentric.
    p.Paint(RoundBox(0, 0, w, h, r), edge);
    p.Paint(RoundBox(1, 1, w - 1, h - 1, r - 1), face);
    p.Paint(RoundBox(1, 1, w - 1, h / 2, r - 1), MixChannels(face, light, 0.35));
}

// One knob frame at ratio v: a disc, its ring and the pointer.
void KnobFrame(Painting& p, double v, Palette const& c)
{
    // With y pointing down, ratio 0 points to the lower left (135), 0.5 straight up (270) and 1 to
    // the lower right (405).
    double const angle = 135.0 + 270.0 * v;
    p.Paint(Disc(20, 20, 18), c.edge);
    p.Paint(Disc(20, 20, 16.5), c.face);
    p.Paint(Disc(20, 19, 12), MixChannels(c.face, c.light, 0.5));
    // At ratio 0 the arc's round caps would still leave a dot of accent colour.
    if (v > 0.0)
        p.Paint(Arc(20, 20, 17.2, 135.0, angle, 2.2), c.accent);
    double const rad = angle * std::numbers::pi / 180.0;
    p.Paint(
        Stroke({{20 + 5 * std::cos(rad), 20 + 5 * std::sin(rad)}, {20 + 11 * std::cos(rad), 20 + 11 * std::sin(rad)}},
               2.6),
        c.mark);
}

// The part on a square painting of side, cut to width x height.
void Render(Painting const& painting, int side, int width, int height, MBitmap& picture)
{
    // Rendering side by side pixels keeps one unit equal to one pixel on both axes; a 24 x 6 part
    // rendered directly would be squashed. The top left corner is then copied, so side must be at
    // least both width and height.
    MBitmap square;
    painting.Render(side, side, square, 4);
    picture.Create({width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.PixelAt(x, y) = square.PixelAt(x, y);
}
} // namespace

char const* StyleSkinSetName(int set)
{
    return set == 1 ? "neon" : "builtin";
}

int StyleSkinPartCount()
{
    return PartCount;
}

char const* StyleSkinPartName(int part)
{
    // An index out of range yields an empty string, not a null pointer.
    return part >= 0 && part < PartCount ? Parts[part].name : "";
}

void DrawStyleSkinPart(int part, int set, MBitmap& picture)
{
    // Indices out of range are clamped here, so they draw the nearest valid set or part.
    Palette const& c = Palettes[std::clamp(set, 0, StyleSkinSetCount - 1)];
    Part const& info = Parts[std::clamp(part, 0, PartCount - 1)];
    std::string const name = info.name;
    double const w = info.width, h = info.height;
    // The strip is rendered frame by frame; as one square painting it would take 1280 x 1280
    // pixels.
    if (name == "knob")
    {
        // 32 frames from 0 to 1, one under the other.
        picture.Create({info.width, info.height});
        for (int frame = 0; frame < 32; ++frame)
        {
            Painting painting(40);
            // Dividing by 31.0 makes the last frame reach exactly 1 and avoids integer division.
            KnobFrame(painting, frame / 31.0, c);
            MBitmap image;
            painting.Render(40, 40, image, 4);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    picture.PixelAt(x, frame * 40 + y) = image.PixelAt(x, y);
        }
        return;
    }
    int const side = std::max(info.width, info.height);
    Painting p(side);
    if (name == "panel")
        Box(p, w, h, 5, c.edge, c.face, c.light);
    else if (name == "control")
        Box(p, w, h, 4, c.edge, c.shade, c.face);
    else if (name == "edit" || name == "menu")
        Box(p, w, h, 3, c.edge, MixChannels(c.shade, c.edge, 0.5), c.shade);
    else if (name == "button")
        Box(p, w, h, 5, c.edge, c.light, c.mark);
    else if (name == "buttonhl")
        Box(p, w, h, 5, c.edge, MixChannels(c.light, c.accent, 0.3), c.mark);
    else if (name == "buttonclicked")
        Box(p, w, h, 5, c.edge, c.accent, c.light);
    else if (name == "caption" || name == "tab" || name == "tabselected")
    {
        MColor const band = name == "tab" ? c.shade : c.accent;
        // The box runs 6 units past the bottom so that its lower rounding is cut off and the part
        // ends square. For the caption, 22 high, the rounding starts at 28 - 5 = 23.
        p.Paint(RoundBox(0, 0, w, h + 6, 5), c.edge);
        p.Paint(RoundBox(1, 1, w - 1, h + 6, 4), band);
        p.Paint(RoundBox(1, 1, w - 1, h / 2, 4), MixChannels(band, c.mark, 0.2));
    }
    else if (name == "track")
        p.Paint(RoundBox(0, 0, w, h, 3), c.edge);
    else if (name == "trackselector")
        p.Paint(RoundBox(0, 0, w, h, 3), c.accent);
    else if (name == "trackbutton")
        Box(p, w, h, 3, c.edge, c.light, c.mark);
    else if (name == "checkbox")
        Box(p, w, h, 3, c.edge, c.shade, c.face);
    else if (name == "checkon")
    {
        // The same box as for checkbox, so only the tick differs between the two states.
        Box(p, w, h, 3, c.edge, c.shade, c.face);
        p.Paint(Stroke({{3.5, 7.5}, {6, 10}, {10.5, 4}}, 2.2), c.accent);
    }
    else if (name == "radio" || name == "radioon")
    {
        // The centre and radii are fixed numbers that fit the 14 x 14 size in Parts.
        p.Paint(Disc(7, 7, 7), c.edge);
        p.Paint(Disc(7, 7, 6), c.shade);
        if (name == "radioon")
            p.Paint(Disc(7, 7, 3.2), c.accent);
    }
    else if (name == "scrollbar")
        p.Paint(RoundBox(0, 0, w, h, 6), c.shade);
    else if (name == "locator")
        Box(p, w, h, 5, c.edge, c.light, c.mark);
    Render(p, side, info.width, info.height, picture);
}

} // namespace MSkinArt
