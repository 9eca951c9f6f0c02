/*
 * Draws a vertical marker at the current detector level: Paint takes the square root of the
 * published value, derives the visible axis range from the editor's view, and lets Column map it
 * to a pixel or refuse.
 */
#include "reverb/MVastcaveDynamicsGraphs.h"

#include <cmath>

#include "drawer/MDrawer.h"
#include "geometry/MLineParams.h"
#include "graphs/MGraphEditor.h"
#include "reverb/MVastcavePlugin.h"

MVastcaveLevelGraph::MVastcaveLevelGraph()
{
    stdColor = MStdColor::Enum(1);
    color = MColor(255, 255, 255, 0);
    opacity = 1.0f;
    flags = std::uint8_t(0x73 | (flags & 0x80));
}

bool MVastcaveLevelGraph::Column(double level, double minimum, double maximum, int left, int right, double& x)
{
    // The negated test also rejects a NaN level, and an empty range is refused before the division
    // below.
    if (!(level >= minimum && level <= maximum) || !(maximum > minimum))
        return false;
    x = left + (level - minimum) * (right - left) / (maximum - minimum);
    return x >= left && x <= right;
}

void MVastcaveLevelGraph::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    if (owner == nullptr)
        return;
    MColor c = GetColorValue(editor, drawer);
    // Scales alpha down: 255 becomes 25600 / 256 = 100, and 0 stays 0.
    c.A = std::uint8_t((c.A * 100 + 100) / 256);
    double const level = std::sqrt(std::max(owner->dynamics.detectorLevel.load(std::memory_order_relaxed), 0.0));
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    GetRange(x0, x1, y0, y1);
    double const minimum = x0 + double(editor.viewMinX) * (x1 - x0);
    double const maximum = x0 + double(editor.viewMaxX) * (x1 - x0);
    MRectT<int> const& f = editor.field;
    double x = 0;
    if (!Column(level, minimum, maximum, f.x1, f.x2, x))
        return;
    drawer.LineF({x, double(f.y1)}, {x, double(f.y2)}, MLineParams{c, 1, MColorOp::AlphaBlend});
}
