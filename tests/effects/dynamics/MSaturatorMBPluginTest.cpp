#include "dynamics/MSaturatorMBPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DynamicsModuleTestSupport.h"
#include "core/MAudioPluginInterface.h"
#include "dynamics/MSaturatorPlugin.h"
#include "kernel/text/MStringTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MSaturatorMBPluginTestFile
{

using namespace DynamicsModuleTest;

namespace
{

// The multiband saturator as the registry makes it, bound to an adapter
// (which owns it from then on).
struct Multiband : Configured
{
    Multiband() : plugin(static_cast<MSaturatorMBPlugin&>(MSaturatorMBPluginInterface(GridParams())))
    {
        adapter.Adopt(plugin, 256);
    }
    MSaturatorPlugin& Band(int i) { return dynamic_cast<MSaturatorPlugin&>(plugin.GetBandPlugin(i)); }

    MSaturatorMBPlugin& plugin;
    QuietAdapter adapter;
};

} // namespace

TEST(SaturatorMultiband, IdentityAndModulationCounts)
{
    Multiband m;
    MSaturatorMBPlugin& p = m.plugin;
    EXPECT_EQ(Text(p.GetPluginID()), "MSaturatorMB");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Distortion");
    EXPECT_EQ(Text(p.name2), "MMultiBandSaturator");
    EXPECT_EQ(Text(p.name3), "MMultiBandSaturator");
    EXPECT_FALSE(p.basic);
    EXPECT_EQ(p.lfoCount, 4);
    EXPECT_EQ(p.multiParameterCount, 64);
    EXPECT_EQ(p.multiParameters.GetCount(), 64);
    EXPECT_EQ(p.lfos.GetCount(), 4);
    EXPECT_EQ(p.multiParametersOfferedToHost, 16);
    EXPECT_EQ(Text(p.GetName()), "Driftchamber");
}

TEST(SaturatorMultiband, SixBandSaturatorsWithTheBandParameters)
{
    Multiband m;
    ASSERT_EQ(m.plugin.GetBandPluginCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        MSaturatorPlugin& band = m.Band(i);
        EXPECT_NE(dynamic_cast<MSaturatorPluginBasic*>(&band), nullptr);
        EXPECT_TRUE(band.basic);
        EXPECT_TRUE(band.IsSubPlugin());
        EXPECT_EQ(band.parent, &m.plugin);
        EXPECT_EQ(Text(band.GetPluginID()), "MSaturator");
        EXPECT_EQ(band.GetRole(), MSaturatorPlugin::Role::Band);
        EXPECT_EQ(Text(band.gain.GetStorageIdentifier(1, 0)), "#GainIn");
        EXPECT_EQ(Text(band.harmonicsGain.GetStorageIdentifier(1, 0)), "#Gain");
        // A band takes the wide gain range of the full plug-in it is part of.
        auto const& range = static_cast<MValueNumber<double, double, 0, 0> const&>(*band.gain.GetValue());
        EXPECT_EQ(range.GetMaximum(), 48.0);
    }
}

// A hot input through the default bands ("Soft 1" with the clipper): each
// band's part is held within [-1, 1], so the sum stays within the number of
// bands in use; the bands never measure a level for the curve graph.
TEST(SaturatorMultiband, BandsSaturateTheirPartsOfTheInput)
{
    Multiband m;
    std::vector<std::vector<float>> in(2, std::vector<float>(256));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            in[c][i] = static_cast<float>(3.0 * std::sin(0.02 * i + c) + 0.5 * std::sin(0.9 * i));
    std::vector<float*> inputs = {in[0].data(), in[1].data()};
    std::vector<std::vector<float>> out(2, std::vector<float>(256));
    std::vector<float*> outputs = {out[0].data(), out[1].data()};
    for (int block = 0; block < 8; ++block)
        m.adapter.ProcessAudio(inputs.data(), outputs.data(), 256);
    float peak = 0.0f;
    for (auto const& channel : out)
        for (float y : channel)
        {
            ASSERT_TRUE(std::isfinite(y));
            peak = std::max(peak, std::fabs(y));
        }
    // Each band is clamped to [-1, 1]; the bands in use add up.
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, static_cast<float>(m.plugin.activeBandCount) + 1e-4f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.Band(i).GetInputLevel(), 0.0);
}

} // namespace MSaturatorMBPluginTestFile
