#include <gtest/gtest.h>

#include "MVst2TestHost.h"
#include "DriftBuildPaths.h"

// The scripted session against the interface-only module: the golden file
// fixes what the effect base classes answer by default.
TEST(Vst2Session, ProbeModuleMatchesItsGoldenDump)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_VST2_PROBE_PATH)) << host.GetError();
    ASSERT_NE(nullptr, host.Create());
    std::string dump = MVst2SessionDump(host);
    EXPECT_EQ("", MCompareGolden(DRIFT_VST2_GOLDEN_DIR, "probe.json", dump));
}
