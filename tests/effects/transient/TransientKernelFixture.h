/*
 * Parses a line-based text file into memory once and gives the tests lookups and a tolerance check
 * on it. The first word of a line picks how the rest is read, and kernel and block cases hold an
 * id that leads to their expected samples through Output. A test takes the shared fixture from
 * Get, feeds its inputs and curve to the module, then hands Output and the result to
 * ExpectMatches. Malformed numbers become NaN and unknown ids an empty set, so both surface as
 * failures in that comparison.
 */
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "transient/MTransientPlugin.h"

// The fixture that make_transient_kernels.py writes from its model of the
// kernels and the block: the settings, the curve, a two-channel input, the
// expected output of every flag combination and of a few whole blocks.
namespace TransientTest
{

struct KernelFixture
{
    struct KernelCase
    {
        MTransientPlugin::MKernelFlags flags;
        // Key into outputs, to be passed to Output.
        int output = -1;
    };
    struct BlockCase
    {
        std::string name;
        int output = -1;
        std::map<std::string, double> settings;
    };

    double rate = 0.0, resolution = 0.0, attack = 0.0, sustain = 0.0, saturation = 0.0;
    std::vector<double> curve; // x0 y0 x1 y1 ...
    // One vector per channel, in the order of the file's input lines.
    std::vector<std::vector<float>> inputs;
    std::vector<KernelCase> kernels;
    std::vector<BlockCase> blocks;
    std::map<int, std::vector<std::vector<float>>> outputs;

    static KernelFixture const& Get()
    {
        // Read on the first call and shared from then on. The path is relative, so it depends on
        // the working directory of the test run.
        static KernelFixture const fixture = Read("transient/fixtures/transient_kernels.txt");
        return fixture;
    }

    // A file that can't be opened gives no lines, so the result is an empty fixture with zero
    // settings.
    static KernelFixture Read(char const* path)
    {
        KernelFixture f;
        std::ifstream file(path);
        std::string text;
        auto number = [](std::string const& token)
        {
            // from_chars leaves its target untouched when it can't parse, so NaN survives as the
            // mark of a bad token.
            double v = std::nan("");
            std::from_chars(token.data(), token.data() + token.size(), v);
            return v;
        };
        // Takes what is left of the line, so the caller must first read off the kind and any ids.
        auto samples = [](std::istringstream& line)
        {
            std::vector<float> values;
            std::string token;
            while (line >> token)
            {
                float v = std::nanf("");
                std::from_chars(token.data(), token.data() + token.size(), v);
                values.push_back(v);
            }
            return values;
        };
        while (std::getline(file, text))
        {
            std::istringstream line(text);
            std::string kind;
            line >> kind;
            if (kind == "settings")
            {
                std::string a, b, c, d, e;
                line >> a >> b >> c >> d >> e;
                f.rate = number(a);
                f.resolution = number(b);
                f.attack = number(c);
                f.sustain = number(d);
                f.saturation = number(e);
            }
            else if (kind == "curve")
            {
                std::string token;
                while (line >> token)
                    f.curve.push_back(number(token));
            }
            else if (kind == "input")
            {
                int channel = 0;
                // Read only to step past it: the position in inputs comes from line order.
                line >> channel;
                f.inputs.push_back(samples(line));
            }
            else if (kind == "kernel")
            {
                // "kernel 2 1 0 0 0 1 0 0 7" gives OutputMode 2 with Saturate and Transform on,
                // and output id 7. Numbers missing at the end stay 0.
                int v[9] = {};
                for (int& x : v)
                    line >> x;
                KernelCase k;
                k.flags.OutputMode = v[0];
                k.flags.Saturate = v[1] != 0;
                k.flags.LevelIndependent = v[2] != 0;
                k.flags.WindowedPower = v[3] != 0;
                k.flags.WindowedLevel = v[4] != 0;
                k.flags.Transform = v[5] != 0;
                k.flags.AttackActive = v[6] != 0;
                k.flags.SustainActive = v[7] != 0;
                k.output = v[8];
                f.kernels.push_back(k);
            }
            else if (kind == "block")
            {
                BlockCase b;
                line >> b.name >> b.output;
                std::string token;
                while (line >> token)
                {
                    std::size_t const eq = token.find('=');
                    // A token without an equals sign is skipped.
                    if (eq != std::string::npos)
                        b.settings[token.substr(0, eq)] = number(token.substr(eq + 1));
                }
                f.blocks.push_back(b);
            }
            else if (kind == "output")
            {
                int id = 0, channel = 0;
                line >> id >> channel;
                auto& channels = f.outputs[id];
                // Channels may come in any order: if channel 1 is first, the list grows to two and
                // channel 0 stays empty until its own line.
                if (static_cast<int>(channels.size()) <= channel)
                    channels.resize(static_cast<std::size_t>(channel) + 1);
                channels[static_cast<std::size_t>(channel)] = samples(line);
            }
        }
        return f;
    }

    std::vector<std::vector<float>> const& Output(int id) const
    {
        // Static, so the reference returned for an unknown id stays valid.
        static std::vector<std::vector<float>> const none;
        auto const found = outputs.find(id);
        return found == outputs.end() ? none : found->second;
    }

    int Length() const { return inputs.empty() ? 0 : static_cast<int>(inputs[0].size()); }
};

// Replaces the curve by the fixture's points (segments without curvature,
// so straight lines between them).
inline void SetCurve(MEnvelope& envelope, std::vector<double> const& points)
{
    envelope.items.Clear();
    // Writing i + 1 < size avoids unsigned wrap-around on an empty list and drops an unpaired last
    // value.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
    {
        auto* point = new MEnvelopeItem(points[i], points[i + 1], 0.0);
        point->flags = MEnvelopeItem::NewPointFlags;
        envelope.items.Add(point);
    }
    // Advanced after the last point is in, so the change is announced for the complete curve.
    envelope.AdvanceChangeCounter();
}

// Every sample within 1e-6 of the expected value (relative, with a floor of
// 1e-9 for values near 0).
inline void ExpectMatches(std::vector<std::vector<float>> const& expected, float* const* actual, int length,
                          std::string const& what)
{
    // Without this, an unknown id would compare nothing and pass. A failed assertion leaves this
    // function, but the calling test runs on.
    ASSERT_FALSE(expected.empty()) << what << ": no expected output";
    int shown = 0;
    for (std::size_t c = 0; c < expected.size(); ++c)
    {
        ASSERT_EQ(static_cast<int>(expected[c].size()), length) << what;
        for (int j = 0; j < length; ++j)
        {
            double const e = expected[c][static_cast<std::size_t>(j)];
            double const a = actual[c][j];
            // The negated comparison makes NaN on either side a mismatch. An expected 0.5 allows a
            // difference of about 5.01e-7. The counter moves on mismatches alone, so the first
            // five across all channels are reported.
            if (!(std::fabs(a - e) <= 1e-6 * std::fabs(e) + 1e-9) && shown++ < 5)
                ADD_FAILURE() << what << ": channel " << c << " sample " << j << " is " << a << ", expected " << e;
        }
    }
}

} // namespace TransientTest
