// The five standard message bitmaps of the built-in style: a coloured badge
// with a white sign, in a 48-unit square.
#include "MSkinArt.h"

namespace MSkinArt
{

// An index outside the table gives an empty string rather than null. The order of the names must
// match the cases of DrawMessageBitmap.
char const* MessageBitmapName(int bitmap)
{
    static char const* const names[MessageBitmapCount] = {"yes", "no", "notice", "question", "exclamation"};
    return bitmap >= 0 && bitmap < MessageBitmapCount ? names[bitmap] : "";
}

// Later shapes cover earlier ones, so each case paints shade, then body, then sign. An unknown
// index adds nothing to the painting.
void DrawMessageBitmap(int bitmap, Painting& painting)
{
    MColor const white(255, 255, 255, 255);
    MColor const shade(0, 0, 0, 70);
    auto badge = [&](MColor color)
    {
        // The same disc one unit lower, painted first, so that only a thin crescent of shade shows
        // below the badge.
        painting.Paint(Disc(24, 25, 21), shade);
        painting.Paint(Disc(24, 24, 21), color);
    };
    switch (bitmap)
    {
    case 0: // yes
        badge(MColor(46, 160, 78, 255));
        painting.Paint(Stroke({{13, 25}, {21, 33}, {35, 16}}, 5.5), white);
        break;
    case 1: // no
        badge(MColor(204, 52, 48, 255));
        painting.Paint(Stroke({{15, 15}, {33, 33}}, 5.5), white);
        painting.Paint(Stroke({{15, 33}, {33, 15}}, 5.5), white);
        break;
    case 2: // notice
        badge(MColor(44, 112, 204, 255));
        painting.Paint(Disc(24, 13.5, 3.2), white);
        painting.Paint(Stroke({{24, 21}, {24, 35}}, 5.5), white);
        break;
    case 3: // question
        badge(MColor(44, 112, 204, 255));
        // The hook runs clockwise from the left over the top; 400 is 40 degrees past a full turn,
        // which ends it near (29.4, 22.5), where the next stroke takes over.
        painting.Paint(Arc(24, 18, 7, 180, 400, 5), white);
        painting.Paint(Stroke({{29.5, 23}, {24, 27}, {24, 29}}, 5), white);
        painting.Paint(Disc(24, 35.5, 3), white);
        break;
    case 4: // exclamation
        // This sign has a triangle instead of the round badge, so it lays down its own shade,
        // grown further than the yellow body to show around it.
        painting.Paint(Polygon({{24, 3}, {46, 43}, {2, 43}}), shade, 1.5);
        painting.Paint(Polygon({{24, 3}, {45, 42}, {3, 42}}), MColor(236, 176, 28, 255), 1.0);
        painting.Paint(Polygon({{21.5, 15}, {26.5, 15}, {25.5, 31}, {22.5, 31}}), MColor(40, 32, 16, 255));
        painting.Paint(Disc(24, 36, 2.8), MColor(40, 32, 16, 255));
        break;
    default:
        break;
    }
}

} // namespace MSkinArt
