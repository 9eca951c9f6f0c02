#include <gtest/gtest.h>

#include <dlfcn.h>

#include "MVst2TestHost.h"
#include "DriftBuildPaths.h"

// The test module as a VST2 host finds it: the plain shared object beside
// the bundle, loaded with dlopen and driven through VSTPluginMain.
TEST(Vst2Module, TestModuleMatchesItsGoldenDump)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_VST2_TEST_MODULE)) << host.GetError();
    ASSERT_NE(nullptr, host.Create());
    std::string dump = MVst2SessionDump(host);
    EXPECT_EQ("", MCompareGolden(DRIFT_VST2_GOLDEN_DIR, "testmodule.json", dump));
}

TEST(Vst2Module, LoadsCreatesClosesAndUnloadsTwice)
{
    for (int round = 0; round < 2; ++round)
    {
        MVst2TestHost host;
        ASSERT_TRUE(host.Load(DRIFT_VST2_TEST_MODULE)) << host.GetError();
        Vst2::AEffect* first = host.Create();
        ASSERT_NE(nullptr, first) << round;
        EXPECT_EQ(0x44724362, first->uniqueID);
        // A second instance of the same module beside the first.
        MVst2TestHost second;
        ASSERT_TRUE(second.Load(DRIFT_VST2_TEST_MODULE));
        ASSERT_NE(nullptr, second.Create());
        EXPECT_NE(first, second.GetEffect());
        second.Unload();
        host.Dispatch(Vst2::Eff::Close);
        host.Unload();
        EXPECT_EQ(nullptr, dlopen(DRIFT_VST2_TEST_MODULE, RTLD_NOW | RTLD_NOLOAD)) << "round " << round;
    }
}

TEST(Vst2Module, HostWithoutVersionGetsNoInstance)
{
    MVst2TestHost host;
    host.version = 0;
    ASSERT_TRUE(host.Load(DRIFT_VST2_TEST_MODULE));
    EXPECT_EQ(nullptr, host.Create());
    EXPECT_EQ("1", host.CallOpcodes());
}
