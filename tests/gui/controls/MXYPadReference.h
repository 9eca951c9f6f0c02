#pragma once

// The XY pad's reference pixels that xy_pad_reference.py writes, read and
// checked for the headless and the X11 pad tests alike.

#include "color/MColor.h"
#include "controls/MXYPad.h"
#include "values/MValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace MXYPadReference
{
struct Sample
{
    int x1, y1, x2, y2; // x2 < 0: one pixel
    int rgb[3];
    int tolerance;
};

struct Case
{
    int n = 0;
    double xRatio = 0.0;
    double yRatio = 0.0;
    std::vector<MColor> colors;
    std::vector<Sample> samples;
};

inline std::vector<Case> Read(char const* path)
{
    std::vector<Case> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "case")
        {
            cases.emplace_back();
            std::string x, y;
            words >> cases.back().n >> x >> y;
            cases.back().xRatio = std::strtod(x.c_str(), nullptr);
            cases.back().yRatio = std::strtod(y.c_str(), nullptr);
        }
        else if (kind == "color" && !cases.empty())
        {
            int i, r, g, b, a;
            words >> i >> r >> g >> b >> a;
            cases.back().colors.push_back(MColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)));
        }
        else if ((kind == "pixel" || kind == "pair") && !cases.empty())
        {
            Sample s{};
            words >> s.x1 >> s.y1;
            s.x2 = s.y2 = -1;
            if (kind == "pair")
                words >> s.x2 >> s.y2;
            words >> s.rgb[0] >> s.rgb[1] >> s.rgb[2] >> s.tolerance;
            cases.back().samples.push_back(s);
        }
    }
    return cases;
}

// The pad of the reference: corner count, ratios, own colours, no value
// text and no axis labels.
inline void Configure(MXYPad& pad, Case const& c)
{
    pad.SetCornerCount(c.n);
    for (std::size_t i = 0; i < c.colors.size() && i < pad.CornerColors.size(); ++i)
        pad.CornerColors[i] = c.colors[i];
    pad.SetPadFlag(MXYPad::PadFlag::ValueText, false);
    pad.SetPadFlag(MXYPad::PadFlag::AxisLabels, false);
    pad.Value->SetRatio(c.xRatio);
    pad.MaxValue->SetRatio(c.yRatio);
}

// Every sample against pixel (x, y) -> 0xRRGGBB at window coordinates;
// a pair compares the sum of its two pixels.
inline void Check(Case const& c, std::function<std::uint32_t(int, int)> const& pixel, char const* where)
{
    for (Sample const& s : c.samples)
    {
        int got[3] = {0, 0, 0};
        auto add = [&](int x, int y)
        {
            std::uint32_t const p = pixel(x, y);
            got[0] += int((p >> 16) & 0xFF);
            got[1] += int((p >> 8) & 0xFF);
            got[2] += int(p & 0xFF);
        };
        add(s.x1, s.y1);
        if (s.x2 >= 0)
            add(s.x2, s.y2);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], s.rgb[k], s.tolerance) << where << ": N " << c.n << " at " << s.x1 << "," << s.y1
                                                       << (s.x2 >= 0 ? " (pair)" : "") << " channel " << k;
    }
}
} // namespace MXYPadReference
