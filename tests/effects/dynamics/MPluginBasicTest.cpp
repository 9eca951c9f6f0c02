/*
 * Builds modules through MCreatePluginBasic to check their construction, teardown and failure,
 * then compares a basic volume-panorama module with a full one. Probe's counters and its refusal
 * switch are static and shared by the tests, so a test that counts notes the old values first and
 * asserts on the difference. State and Parameters turn a module into text and a plain list, which
 * lets two modules be compared by value. The factory functions return references to heap objects,
 * and the tests delete those themselves.
 */
#include "dynamics/MPluginBasic.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "DynamicsModuleTestSupport.h"
#include "dynamics/MVolumePanoramaPlugin.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPluginBasicTestFile
{

using namespace DynamicsModuleTest;

namespace
{

// A module that records what its constructor saw and counts its
// allocations, releases and destructions.
struct Probe : MAudioPlugin
{
    explicit Probe(MPluginCreateParams& params) : MAudioPlugin(params)
    {
        sawBasic = basic;
        // At this point the base is complete but Probe is not, so unwinding destroys MAudioPlugin
        // without running ~Probe. Such a failure shows in the released counter and not in
        // probesDestroyed.
        if (refuse)
            throw MException("refused");
    }
    ~Probe() override { ++probesDestroyed; }

    // Both operators are inherited by ProbeBasic, so allocating the derived type counts here too.
    // The delete through an MAudioPlugin pointer finds the matching release because the destructor
    // is virtual.
    static void* operator new(std::size_t size)
    {
        ++allocated;
        return ::operator new(size);
    }
    static void operator delete(void* memory) noexcept
    {
        ++released;
        ::operator delete(memory);
    }

    // Starts as true, so a false value later proves that the constructor body wrote it.
    bool sawBasic = true;
    static inline bool refuse = false;
    static inline int allocated = 0;
    static inline int released = 0;
    static inline int probesDestroyed = 0;
};

struct ProbeBasic final : Probe
{
    using ModuleType = Probe;
    using Probe::Probe;
    ~ProbeBasic() override { ++basicsDestroyed; }
    static inline int basicsDestroyed = 0;
};

std::string State(MAudioPlugin& plugin)
{
    MXmlItem state(MStringT<60>("S"));
    MXmlStore store(state, true);
    plugin.Store(store);
    return XmlText(state);
}

struct Description
{
    // The defaulted comparison below is exact for the doubles as well, so two lists match only if
    // every range and default is the same number.
    std::string name;
    std::string identifier;
    std::string help;
    double minimum;
    double maximum;
    double defaultValue;
    bool operator==(Description const&) const = default;
};

std::vector<Description> Parameters(MAudioPlugin& plugin)
{
    std::vector<Description> list;
    for (int i = 0; i < plugin.GetParameterListCount(); ++i)
    {
        MParameterWithGUI& p = plugin.GetParameterListItem(i);
        // The cast is unchecked: it presumes that each listed parameter holds a double number, so
        // a module with another kind of parameter cannot be passed here.
        auto const& value = static_cast<MValueNumber<double, double, 0, 0> const&>(*p.GetValue());
        list.push_back({Text(p.GetName()), Text(p.GetIdentifier()), Text(p.GetHelpText()), value.GetMinimum(),
                        value.GetMaximum(), value.GetDefault()});
    }
    return list;
}

} // namespace

TEST(PluginBasic, TheFlagIsSetAfterTheConstructorRan)
{
    Configure();
    MAudioPlugin& made = MCreatePluginBasic<ProbeBasic>(GridParams());
    auto* probe = dynamic_cast<ProbeBasic*>(&made);
    ASSERT_NE(probe, nullptr);
    EXPECT_FALSE(probe->sawBasic);
    EXPECT_TRUE(made.basic);
    delete &made;
}

TEST(PluginBasic, ABasicObjectIsDestroyedAsItsModule)
{
    Configure();
    int const probes = Probe::probesDestroyed;
    int const basics = ProbeBasic::basicsDestroyed;
    int const released = Probe::released;
    MAudioPlugin* made = &MCreatePluginBasic<ProbeBasic>(GridParams());
    delete made;
    EXPECT_EQ(ProbeBasic::basicsDestroyed, basics + 1);
    EXPECT_EQ(Probe::probesDestroyed, probes + 1);
    EXPECT_EQ(Probe::released, released + 1);
}

TEST(PluginBasic, AThrowingConstructorReachesTheCallerWithTheMemoryReleased)
{
    Configure();
    int const allocated = Probe::allocated;
    int const released = Probe::released;
    Probe::refuse = true;
    EXPECT_THROW((void)MCreatePluginBasic<ProbeBasic>(GridParams()), MException);
    // EXPECT_THROW does not leave the test on failure, so the shared switch is put back either way
    // and later tests can construct a Probe.
    Probe::refuse = false;
    EXPECT_EQ(Probe::allocated, allocated + 1);
    EXPECT_EQ(Probe::released, released + 1);
}

// The same creation parameters give both variants the same parameters; only
// the full module owns modulation objects and a host parameter list, and
// only it stores "Version" and its controllers' switch.
TEST(PluginBasic, BasicAndFullVolumePanoramaDifferOnlyInWhatTheirHostTakesOver)
{
    Configure();
    MAudioPlugin& basic = MVolumePanoramaPluginBasicInterface(GridParams());
    EXPECT_NE(dynamic_cast<MVolumePanoramaPluginBasic*>(&basic), nullptr);
    MVolumePanoramaPlugin full(GridParams());
    basic.InitializePlugin();
    full.InitializePlugin();

    EXPECT_TRUE(basic.basic);
    EXPECT_FALSE(full.basic);
    EXPECT_EQ(Parameters(basic), Parameters(full));
    EXPECT_EQ(Parameters(basic).size(), 7u);

    EXPECT_EQ(basic.multiParameters.GetCount(), 0);
    EXPECT_EQ(basic.controllers.GetCount(), 0);
    EXPECT_EQ(basic.GetAutomationCount(), 0);
    EXPECT_GT(full.multiParameters.GetCount(), 0);
    EXPECT_GT(full.GetAutomationCount(), 0);
    EXPECT_EQ(basic.lfos.GetCount(), 0);
    EXPECT_EQ(full.lfos.GetCount(), full.lfoCount);

    EXPECT_EQ(State(basic), "<S #=\"1\" MaxLFOBlockSize=\"32\"/>");
    EXPECT_EQ(State(full), "<S #=\"1\" Version=\"131328\" ControllersEnabled=\"0\" MaxLFOBlockSize=\"32\"/>");

    basic.DestroyPlugin();
    delete &basic;
    full.DestroyPlugin();
}

} // namespace MPluginBasicTestFile
