#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MVST3TestHost.h"
#include "DriftBuildPaths.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTestModuleLoadTestFile
{

using namespace Steinberg;

// The test module loads, answers with its factory and unloads; twice in one
// process, as hosts that rescan do.
TEST(TestModuleLoad, LoadsEntersAndUnloadsTwice)
{
    for (int round = 0; round < 2; ++round)
    {
        MVST3TestModule module;
        std::string error;
        ASSERT_TRUE(module.Open(DRIFT_TEST_MODULE, error)) << error;
        IPluginFactory* factory = module.GetFactory();
        ASSERT_NE(nullptr, factory);
        EXPECT_EQ(1, factory->countClasses());
        PClassInfo info;
        ASSERT_EQ(kResultOk, factory->getClassInfo(0, &info));
        EXPECT_EQ(0, std::memcmp(info.cid, "TRVLaproDrCbDrCb", 16));
        EXPECT_TRUE(module.Close());
    }
}

// While the first factory is referenced a second call answers the same
// object; after the last release a new factory serves the same class.
TEST(TestModuleLoad, FactoryIsSharedWhileReferencedAndRebuiltAfterwards)
{
    MVST3TestModule module;
    std::string error;
    ASSERT_TRUE(module.Open(DRIFT_TEST_MODULE, error)) << error;
    using GetFactoryProc = IPluginFactory* (*)();
    auto getFactory = reinterpret_cast<GetFactoryProc>(module.Find("GetPluginFactory"));
    ASSERT_NE(nullptr, getFactory);
    module.ReleaseFactory();

    IPluginFactory* first = getFactory();
    IPluginFactory* second = getFactory();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, first->countClasses());
    EXPECT_EQ(1u, second->release());
    EXPECT_EQ(0u, first->release());

    IPluginFactory* rebuilt = getFactory();
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_EQ(1, rebuilt->countClasses());
    {
        FUnknownPtr<IPluginFactory2> factory2(rebuilt);
        ASSERT_TRUE(factory2);
        PClassInfo2 info;
        ASSERT_EQ(kResultOk, factory2->getClassInfo2(0, &info));
        EXPECT_STREQ("Fx|Reverb", info.subCategories);
        EXPECT_STREQ("VST 3.6.5", info.sdkVersion);
    }
    EXPECT_EQ(0u, rebuilt->release());
    EXPECT_TRUE(module.Close());
}

// Entry points a host may call in any state answer true.
TEST(TestModuleLoad, BundleEntriesAnswerTrueInAnyState)
{
    MVST3TestModule module;
    std::string error;
    ASSERT_TRUE(module.Open(DRIFT_TEST_MODULE, error)) << error;
    using EntryProc = bool (*)(void*);
    using ExitProc = bool (*)();
    auto bundleEntry = reinterpret_cast<EntryProc>(module.Find("bundleEntry"));
    auto bundleExit = reinterpret_cast<ExitProc>(module.Find("bundleExit"));
    auto moduleEntry = reinterpret_cast<EntryProc>(module.Find("ModuleEntry"));
    auto moduleExit = reinterpret_cast<ExitProc>(module.Find("ModuleExit"));
    ASSERT_TRUE(bundleEntry && bundleExit && moduleEntry && moduleExit);
    EXPECT_TRUE(bundleExit());
    EXPECT_TRUE(bundleEntry(nullptr));
    EXPECT_TRUE(bundleEntry(nullptr));
    EXPECT_TRUE(bundleExit());
    EXPECT_TRUE(moduleEntry(nullptr));
    EXPECT_TRUE(moduleExit());
}

} // namespace MTestModuleLoadTestFile
