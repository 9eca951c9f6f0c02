// The plug-in state a host stores holds the published values and the
// product settings only, never the default patch, so a change of the patch
// leaves every stored state as it was: the default state, in both formats
// (the VST 3 component state and the VST 2 bank chunk), is byte for byte
// the one the product saved before, and a state saved before with other
// values loads with exactly those values and saves again as the same
// bytes. The fixtures are the bytes an earlier build of the product saved
// (hex text, tests/product/module/fixtures).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "MProductVST3Session.h"
#include "MVst2TestHost.h"
#include "Vst2Abi.h"
#include "hosts/HostTestSupport.h"
#include "DriftBuildPaths.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MProductStateTestFile
{

namespace
{

// The values the earlier build had set before it saved
// saved_state_vst3.hex and saved_chunk_vst2.hex: "Wet", "Link D/W", "Dry",
// "Mode", "Time", "Size", "Filter" and "Duck" away from their defaults.
std::vector<std::pair<int, double>> const SavedValues = {{0, 0.3},  {1, 0.0},  {2, 0.8},  {9, 1.0},
                                                         {12, 0.7}, {13, 0.4}, {19, 0.6}, {24, 0.2}};
constexpr int Published = 26;

std::vector<char> ReadHex(char const* name)
{
    std::ifstream file(std::string(DRIFT_PRODUCT_STATE_FIXTURES) + "/" + name);
    std::vector<char> bytes;
    std::string digits;
    char c = 0;
    while (file.get(c))
    {
        if (c == ' ' || c == '\n')
            continue;
        digits.push_back(c);
        if (digits.size() == 2)
        {
            bytes.push_back(static_cast<char>(std::strtoul(digits.c_str(), nullptr, 16)));
            digits.clear();
        }
    }
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// The VST 2 bank chunk of an effect.
std::vector<char> Chunk(MVst2TestHost& host)
{
    void* data = nullptr;
    std::intptr_t const size = host.Dispatch(Vst2::Eff::GetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    char const* bytes = static_cast<char const*>(data);
    return std::vector<char>(bytes, bytes + size);
}

bool OpenVST2(MVst2TestHost& host)
{
    if (!host.Load(DRIFT_PRODUCT_VST2_MODULE))
    {
        ADD_FAILURE() << host.GetError();
        return false;
    }
    if (host.Create() == nullptr)
    {
        ADD_FAILURE() << "no effect";
        return false;
    }
    host.Dispatch(Vst2::Eff::Open);
    return true;
}

double Expected(int id)
{
    for (auto const& [saved, value] : SavedValues)
        if (saved == id)
            return value;
    return -1.0;
}

class ProductState : public HostTest
{
};

} // namespace

TEST_F(ProductState, TheDefaultStateIsTheOneTheProductSavedBefore)
{
    MProductVST3Session session;
    std::string error;
    ASSERT_TRUE(session.Open(DRIFT_PRODUCT_BUNDLE, 48000.0, 256, true, error)) << error;
    EXPECT_EQ(ReadHex("default_state_vst3.hex"), session.GetState());
    // After a block the values are the same, and so is the state.
    ASSERT_EQ(Steinberg::kResultOk, session.Process());
    EXPECT_EQ(ReadHex("default_state_vst3.hex"), session.GetState());
    session.Close();

    MVst2TestHost host;
    ASSERT_TRUE(OpenVST2(host));
    EXPECT_EQ(ReadHex("default_chunk_vst2.hex"), Chunk(host));
    host.Unload();
}

TEST_F(ProductState, AStateSavedBeforeLoadsWithItsValuesAndSavesAsItWas)
{
    std::vector<char> const state = ReadHex("saved_state_vst3.hex");
    MProductVST3Session session;
    std::string error;
    ASSERT_TRUE(session.Open(DRIFT_PRODUCT_BUNDLE, 48000.0, 256, true, error)) << error;
    ASSERT_TRUE(session.SetState(state));
    ASSERT_EQ(Steinberg::kResultOk, session.Process());
    for (int id = 0; id < Published; ++id)
    {
        double const expected = Expected(id);
        if (expected >= 0.0)
        {
            EXPECT_DOUBLE_EQ(expected, session.GetParameter(static_cast<Steinberg::Vst::ParamID>(id))) << id;
        }
    }
    EXPECT_EQ(state, session.GetState());
    session.Close();

    std::vector<char> chunk = ReadHex("saved_chunk_vst2.hex");
    MVst2TestHost host;
    ASSERT_TRUE(OpenVST2(host));
    ASSERT_EQ(1, host.Dispatch(Vst2::Eff::SetChunk, 0, static_cast<std::intptr_t>(chunk.size()), chunk.data()));
    for (int id = 0; id < Published; ++id)
    {
        double const expected = Expected(id);
        if (expected >= 0.0)
        {
            EXPECT_FLOAT_EQ(static_cast<float>(expected), host.GetParameter(id)) << id;
        }
    }
    EXPECT_EQ(ReadHex("saved_chunk_vst2.hex"), Chunk(host));
    host.Unload();
}

} // namespace MProductStateTestFile
