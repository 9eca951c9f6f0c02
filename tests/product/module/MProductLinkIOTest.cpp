// "Link I/O" through the built bundle, as a host loads it: with the link on,
// "Out" undoes what "In" does, also while "In" moves. "In" acts at the top of
// the grid and "Out" at its bottom, with the spectral crossover's latency
// between them, so a step of "In" must reach "Out" as late as the signal
// does: the dry path's output stays at its level through the step. Checked
// on the input itself delayed by the reported latency (the dry path alone
// is the input at a gain), at three rates and three block sizes (one that
// does not divide the latency, so that "Out" changes inside a host block),
// for steps up, down and within the range: every 10 ms window of the
// output keeps the level of the input's window within 0.5 dB, and so does
// every sample, apart from the one block in which both gains ramp to their
// new values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "MProductVST3Session.h"
#include "ProductTestEngines.h"
#include "hosts/HostTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MProductLinkIOTestFile
{

namespace
{
// The published controls by position.
constexpr int Wet = 0, In = 3, LinkIO = 4, Limiter = 25;

using Stereo = ProductTest::Stereo;

// White noise at -20 dBFS peak, decorrelated between the channels.
Stereo Noise(std::size_t samples, std::uint32_t seed)
{
    Stereo x;
    float const scale = 0.1f;
    for (auto& channel : x)
    {
        channel.resize(samples);
        for (float& v : channel)
        {
            seed = seed * 1664525u + 1013904223u;
            v = scale * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
    }
    return x;
}

double Db(double powerRatio)
{
    return 10.0 * std::log10(powerRatio);
}

struct Step
{
    double from, to;
};

struct Render
{
    Stereo in, out;
    int latency = -1;
    std::size_t step = 0;
};

// "Link I/O" on, "Limiter" off, "Wet" 0 and "In" at from; then, at a block
// boundary well after the output settled, "In" jumps to to, and the render
// goes on for the latency and 0.3 s more.
Render PlayStep(double rate, int block, Step const& s)
{
    Render r;
    MProductVST3Session session;
    std::string error;
    if (!session.Open(DRIFT_PRODUCT_BUNDLE, rate, block, true, error))
    {
        ADD_FAILURE() << error;
        return r;
    }
    session.SetParameter(LinkIO, 1.0);
    session.SetParameter(Limiter, 0.0);
    session.SetParameter(Wet, 0.0);
    session.SetParameter(In, s.from);
    r.latency = session.GetLatencySamples();
    std::size_t const blocks = static_cast<std::size_t>(block);
    std::size_t const settle = static_cast<std::size_t>(0.3 * rate) + static_cast<std::size_t>(r.latency);
    r.step = (settle + blocks - 1) / blocks * blocks;
    std::size_t const total = (r.step + settle + blocks - 1) / blocks * blocks;
    r.in = Noise(total, 7u);
    r.out = {std::vector<float>(total), std::vector<float>(total)};
    for (std::size_t at = 0; at < total; at += blocks)
    {
        if (at == r.step)
            session.SetParameter(In, s.to);
        for (int c = 0; c < 2; ++c)
            std::copy_n(r.in[c].data() + at, block, session.Input(c));
        EXPECT_EQ(Steinberg::kResultOk, session.Process());
        for (int c = 0; c < 2; ++c)
            std::copy_n(session.Output(c), block, r.out[c].data() + at);
    }
    // The latency the host reads once the blocks ran.
    r.latency = session.GetLatencySamples();
    return r;
}

class ProductLinkIO : public HostTest
{
};

} // namespace

TEST_F(ProductLinkIO, AStepOfInKeepsTheDryPathAtItsLevel)
{
    Step const steps[] = {{0.0, 1.0}, {1.0, 0.0}, {0.5, 0.9}};
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (int block : {32, 1000, 1024})
            for (Step const& s : steps)
            {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz, blocks of " << block << ", In " << s.from << " -> " << s.to);
                Render const r = PlayStep(rate, block, s);
                ASSERT_GT(r.latency, 0);
                std::size_t const latency = static_cast<std::size_t>(r.latency);
                ASSERT_GT(r.step, latency + static_cast<std::size_t>(0.2 * rate));
                std::size_t const n = r.out[0].size();
                // The dry gain before the step: the least-squares gain of
                // the output on the input delayed by the latency, over the
                // 0.1 s before the output can hear the step.
                double cross = 0.0, power = 0.0;
                for (int c = 0; c < 2; ++c)
                    for (std::size_t i = r.step - static_cast<std::size_t>(0.1 * rate); i < r.step; ++i)
                    {
                        double const x = r.in[c][i - latency];
                        cross += x * r.out[c][i];
                        power += x * x;
                    }
                double const gain = cross / power;
                ASSERT_GT(gain, 0.1);
                // The ramp that both gains share: the block after the step,
                // as it leaves the output.
                std::size_t const rampFrom = r.step + latency;
                std::size_t const rampTo = rampFrom + static_cast<std::size_t>(block);
                auto inRamp = [&](std::size_t from, std::size_t to)
                {
                    return from < rampTo && to > rampFrom;
                };

                // The level envelope in 10 ms windows, from 50 ms before the
                // step on.
                std::size_t const window = static_cast<std::size_t>(std::lround(0.01 * rate));
                double worstWindow = 0.0;
                std::size_t worstWindowAt = 0;
                for (std::size_t at = r.step - 5 * window; at + window <= n; at += window)
                {
                    if (inRamp(at, at + window))
                        continue;
                    double played = 0.0, given = 0.0;
                    for (int c = 0; c < 2; ++c)
                        for (std::size_t i = at; i < at + window; ++i)
                        {
                            double const x = gain * r.in[c][i - latency];
                            played += double(r.out[c][i]) * r.out[c][i];
                            given += x * x;
                        }
                    double const distance = std::fabs(Db(played / given));
                    if (distance > worstWindow)
                    {
                        worstWindow = distance;
                        worstWindowAt = at;
                    }
                }
                EXPECT_LE(worstWindow, 0.5) << "window at " << worstWindowAt << ", step at " << r.step;

                // Sample for sample: within 0.5 dB of the input at the gain.
                double const tolerance = std::pow(10.0, 0.5 / 20.0) - 1.0;
                std::size_t strays = 0, firstStray = 0;
                for (int c = 0; c < 2; ++c)
                    for (std::size_t i = r.step - 5 * window; i < n; ++i)
                    {
                        if (inRamp(i, i + 1))
                            continue;
                        double const x = gain * r.in[c][i - latency];
                        if (std::fabs(r.out[c][i] - x) > tolerance * std::fabs(x) + 1e-6)
                        {
                            if (strays == 0)
                                firstStray = i;
                            ++strays;
                        }
                    }
                EXPECT_EQ(strays, 0u) << "first at " << firstStray << ", step at " << r.step;
            }
}

} // namespace MProductLinkIOTestFile
