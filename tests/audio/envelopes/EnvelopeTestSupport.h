#pragma once

// Small helpers of the envelope tests: envelopes built from point tables and
// the reference curves written by make_envelope_fixtures.py.

#include <fstream>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "envelopes/MEnvelope.h"
#include "kernel/text/MStringTestSupport.h"

namespace EnvelopeTest
{
// The shared text helper, also under this namespace's name.
using ::Text;

struct PointSpec
{
    double x;
    double y;
    int type = MEnvelopeItemType::Mode2;
    double curvature = 0.0;
    double curvatureX = 0.0;
    int flags = MEnvelopeItem::NewPointFlags;
    double smoothX1 = 0.0;
    double smoothX2 = 0.0;
    int smoothingType = 0;
};

inline void SetPoints(MEnvelope& envelope, const std::vector<PointSpec>& points)
{
    envelope.items.Clear();
    for (const PointSpec& p : points)
    {
        MEnvelopeItem* item = new MEnvelopeItem(p.x, p.y, p.curvature);
        item->type = static_cast<MEnvelopeItemType::Enum>(p.type);
        item->curvatureX = p.curvatureX;
        item->flags = static_cast<unsigned char>(p.flags);
        item->smoothX1 = p.smoothX1;
        item->smoothX2 = p.smoothX2;
        item->smoothingType = static_cast<MEnvelopeSmoothingType::Enum>(p.smoothingType);
        envelope.items.Add(item);
    }
    // A first advance turns a negative counter into 0, which evaluators
    // never take as unchanged; the tests want a counter that can be.
    envelope.AdvanceChangeCounter();
    if (envelope.changeCounter == 0)
        envelope.AdvanceChangeCounter();
}

// One reference curve: the envelope's points and the curve's value at
// start + k step, with a mark on positions next to a jump.
struct ReferenceCurve
{
    std::string name;
    std::vector<PointSpec> points;
    double start = 0.0;
    double step = 0.0;
    double silentFrom = 0.0;
    double tolerance = 0.0;
    std::vector<double> positions;
    std::vector<double> values;
    std::vector<bool> checked;
};

inline std::vector<ReferenceCurve> ReadReferenceCurves(const std::string& path)
{
    const auto lines = AudioTest::ReadNumberLines(path);
    std::vector<ReferenceCurve> curves;
    size_t i = 0;
    while (i < lines.size())
    {
        const auto& header = lines[i++];
        if (header.size() != 6)
            break;
        ReferenceCurve curve;
        curve.name = "curve " + std::to_string(curves.size());
        const int n = static_cast<int>(header[0]);
        const int count = static_cast<int>(header[1]);
        curve.start = header[2];
        curve.step = header[3];
        curve.silentFrom = header[4];
        curve.tolerance = header[5];
        for (int k = 0; k < n && i < lines.size(); ++k, ++i)
        {
            const auto& p = lines[i];
            if (p.size() != 9)
                return {};
            curve.points.push_back({p[0], p[1], static_cast<int>(p[2]), p[3], p[4], static_cast<int>(p[5]), p[6], p[7],
                                    static_cast<int>(p[8])});
        }
        for (int k = 0; k < count && i < lines.size(); ++k, ++i)
        {
            const auto& s = lines[i];
            if (s.size() != 3)
                return {};
            curve.positions.push_back(s[0]);
            curve.values.push_back(s[1]);
            curve.checked.push_back(s[2] != 0.0);
        }
        curves.push_back(std::move(curve));
    }
    // The comment line before each case names it.
    std::ifstream file(path);
    std::string line;
    size_t named = 0;
    bool first = true;
    while (std::getline(file, line) && named < curves.size())
        if (line.rfind("# ", 0) == 0)
        {
            if (!first)
                curves[named++].name = line.substr(2);
            first = false;
        }
    return curves;
}
} // namespace EnvelopeTest
