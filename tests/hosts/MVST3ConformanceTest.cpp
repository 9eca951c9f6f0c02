// The test module through the conformance checks of hosts and validators we
// did not write: MIDI in and out, a side chain and every parameter kind,
// with an instance per check and with one shared instance.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "HostTestSupport.h"
#include "MVST3Conformance.h"
#include "MVST3TestHost.h"
#include "DriftBuildPaths.h"

namespace
{

class VST3Conformance : public HostTest
{
};

} // namespace

TEST_F(VST3Conformance, TheTestModulePassesEveryCheckThatAppliesToIt)
{
    // The test plug-in's stepped parameter keeps no stored value of its
    // own: a state carries it back at its default.
    std::map<std::string, char const*> const known = {
        {"StateAfterProcessing", "the stepped test parameter is not stored"}};
    for (bool shared : {false, true})
    {
        MVST3TestModule module;
        std::string error;
        ASSERT_TRUE(module.Open(DRIFT_TEST_MODULE, error)) << error;
        std::vector<MVST3CheckOutcome> const outcomes = MVST3RunConformance(*module.GetFactory(), shared);
        // Every check ran: none ended the run early.
        ASSERT_EQ(MVST3ConformanceCheckNames().size(), outcomes.size()) << MVST3ConformanceReport(outcomes);
        for (MVST3CheckOutcome const& o : outcomes)
            if (known.count(o.name) == 0)
            {
                EXPECT_NE(MVST3CheckOutcome::Failed, o.result)
                    << (shared ? "shared instance: " : "") << MVST3ConformanceReport({o});
            }
        // What the test plug-in offers, the checks reach.
        for (MVST3CheckOutcome const& o : outcomes)
            if (o.name == "SideChainArrangement" || o.name == "MidiMapping" || o.name == "BypassPersistence")
            {
                EXPECT_EQ(MVST3CheckOutcome::Passed, o.result) << MVST3ConformanceReport({o});
            }
        EXPECT_TRUE(module.Close());
    }
}
