// Fuzz target: the envelope CSV import's parse over arbitrary bytes. The
// first byte picks one of a few ranges; every point must be finite and
// within the range, at most one per line, and the parse may throw nothing
// but the point-count MException. The field reader's quick path must read
// the bytes (up to a line end) as GetDouble does.
#include "graphs/envelope/MEnvelopeCSV.h"
#include "runtime/MException.h"
#include "text/MString.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static MEnvelopeCSV::Range const ranges[] = {{0, 1, 0, 1}, {-5, 5, -1, 1}, {20, 20000, -60, 0}, {0, 0, 0, 0}};
    MEnvelopeCSV::Range const range = ranges[data[0] % 4];
    std::string_view const bytes(reinterpret_cast<char const*>(data) + 1, size - 1);
    std::size_t lines = 1;
    for (char c : bytes)
        lines += c == '\n' || c == '\0';
    std::string field;
    for (char c : bytes)
    {
        if (c == '\n' || c == '\0')
            break;
        if (c != '\r')
            field.push_back(c);
    }
    double const slow = MStringT<60>(field.c_str()).GetDouble();
    double const read = MEnvelopeCSV::ReadNumber(field);
    if (std::isnan(read) || read != (std::isnan(slow) ? 0.0 : slow))
        std::abort();

    std::vector<MEnvelopeCSV::Point> points;
    try
    {
        MEnvelopeCSV::Parse(bytes, range, points);
    }
    catch (MException const&)
    {
        if (points.size() < MEnvelopeCSV::MaximumPointCount)
            std::abort();
    }
    if (points.size() > lines)
        std::abort();
    for (MEnvelopeCSV::Point const& point : points)
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || point.x < range.minX || point.x > range.maxX ||
            point.y < range.minY || point.y > range.maxY)
            std::abort();
    return 0;
}
