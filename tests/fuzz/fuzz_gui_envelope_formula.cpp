// Fuzz target: the expression evaluator window's formula to points. The
// first byte gives the point count (2 .. 256 after the cut), the rest is
// the formula (each byte one unit). A formula that parses gives at most
// that many points, all finite and within the ranges, in rising X order.
#include "graphs/envelope/MExpressionEvaluator.h"
#include "text/MString.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int const count = 2 + data[0] % 255;
    MStringT<60> text;
    int const length = static_cast<int>(size - 1);
    text.PrepareToModifyAndResize(length);
    MChar* units = text.GetBuffer();
    for (int i = 0; i < length; ++i)
        units[i] = MChar(static_cast<char>(data[i + 1]));
    text.SetLength(length);

    MEnvelopeCSV::Range const range{-1, 2, -0.5, 0.5};
    std::vector<MEnvelopeCSV::Point> points;
    if (!MExpressionEvaluator::BuildPoints(text, count, range, points))
        return 0;
    if (points.size() > static_cast<std::size_t>(count))
        std::abort();
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        MEnvelopeCSV::Point const& point = points[i];
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || point.x < range.minX - 1e-12 ||
            point.x > range.maxX + 1e-12 || point.y < range.minY || point.y > range.maxY)
            std::abort();
        if (i > 0 && !(points[i - 1].x < point.x))
            std::abort();
    }
    return 0;
}
