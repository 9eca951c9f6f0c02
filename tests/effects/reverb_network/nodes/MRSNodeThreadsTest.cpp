#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "reverb_network/MRSNetworkDriver.h"

namespace
{
MRS::GeneratorSettings Stereo(double highFrequency)
{
    MRS::GeneratorSettings g;
    g.sampleRate = 48000;
    g.channels = 2;
    g.seed = 11;
    g.length = 0.5;
    g.dampEnabled[1] = true;
    g.dampFrequency[1] = highFrequency;
    g.dampQ[1] = 0.7;
    return g;
}

// Two networks, each on its own thread, share only the process-wide phase
// generator of their spectral nodes and the pool that makes the noise
// responses; one of them keeps asking for new responses while both play.
// Run under ThreadSanitizer, this shows the shared draws and the hand-over
// of responses race-free.
TEST(NodeThreads, TwoNetworksWithSpectralAndNoiseNodesPlayWhileOneRegenerates)
{
    char const* const text = "s[convonoise(0;0.3);spectral(256)]";
    MRS::NetworkDriver a, b;
    ASSERT_TRUE(a.Build(MStringT<60>(text), 4));
    ASSERT_TRUE(b.Build(MStringT<60>(text), 4));
    a.Generate(Stereo(5000), true);
    b.Generate(Stereo(5000), true);
    std::atomic<bool> finite{true};
    auto play = [&](MRS::NetworkDriver& driver, bool regenerate)
    {
        std::vector<float> left(128), right(128);
        float* io[2] = {left.data(), right.data()};
        for (int block = 0; block < 1500; ++block)
        {
            // Generation and processing of one driver stay on its thread.
            if (regenerate && block % 100 == 0)
                driver.Generate(Stereo(2000 + block), false);
            left[0] = right[0] = 1.0f;
            driver.Process(io, io, 128, 2);
            for (float v : left)
                if (!std::isfinite(v))
                    finite = false;
        }
    };
    std::thread first([&] { play(a, true); });
    std::thread second([&] { play(b, false); });
    first.join();
    second.join();
    EXPECT_TRUE(finite.load());
    EXPECT_FALSE(a.HasFailed());
    EXPECT_FALSE(b.HasFailed());
}
} // namespace
