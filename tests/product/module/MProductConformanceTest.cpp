// The shipped VST 3 bundle through the conformance checks of hosts and
// validators we did not write, with an instance per check and with one
// shared instance (as the SDK's validator runs by default).
#include <gtest/gtest.h>

#include <string>

#include "MVST3Conformance.h"
#include "MVST3TestHost.h"
#include "hosts/HostTestSupport.h"
#include "DriftBuildPaths.h"

namespace
{

class ProductConformance : public HostTest
{
};

} // namespace

TEST_F(ProductConformance, TheBundlePassesEveryCheckThatAppliesToIt)
{
    for (bool shared : {false, true})
    {
        MVST3TestModule module;
        std::string error;
        ASSERT_TRUE(module.Open(DRIFT_PRODUCT_BUNDLE, error)) << error;
        std::vector<MVST3CheckOutcome> const outcomes = MVST3RunConformance(*module.GetFactory(), shared);
        ASSERT_EQ(MVST3ConformanceCheckNames().size(), outcomes.size()) << MVST3ConformanceReport(outcomes);
        for (MVST3CheckOutcome const& o : outcomes)
            EXPECT_NE(MVST3CheckOutcome::Failed, o.result)
                << (shared ? "shared instance: " : "") << MVST3ConformanceReport({o});
        EXPECT_TRUE(module.Close());
    }
}
