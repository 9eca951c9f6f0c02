// The default patch's controls against the grid's latency: a control that
// moves modules at the top of the grid and, through a response, modules
// further down must have the response wait for the signal to get there.
// The rows' times are taken from the modules' own latencies (each row adds
// its slowest module's) and the links' modules from their target names, so
// a patch that adds a pair of stages on either side of latency without the
// same wait fails here, as does a control that moves such a pair directly.

#include "custom/MCustomPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/MCustomPluginData.h"
#include "kernel/text/MStringTestSupport.h"
#include "modular/GridTestModules.h"
#include "modular/MModularSubPlugin.h"
#include "modulation/MMultiParameter.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MCustomPluginResponsesTestFile
{

namespace
{

using Multi = MAudioPlugin::MMultiParameter;
using HostValue = Multi::MParameterMultiParameter;

class CustomPluginResponsesTest : public CoreTest
{
};

// A product instance initialised as the creation road does, set up at
// 48 kHz.
struct Product
{
    Product()
    {
        plugin.InitializePlugin();
        plugin.interfaceSampleRate = 48000.0;
        plugin.maxBlockSize = 1024;
        plugin.SetupAndUpdateLatency();
    }
    ~Product() { plugin.DestroyPlugin(); }
    MCustomPlugin plugin{CoreParams()};
};

// Per row of the grid, the samples of latency the rows above it add: each
// row adds its slowest switched-on module's latency.
std::vector<int> RowTimes(MCustomPlugin& p)
{
    std::vector<int> times(MAudioPluginModular::RowCount + 1, 0);
    for (int r = 0; r < MAudioPluginModular::RowCount; ++r)
    {
        int slowest = 0;
        for (int x = 0; x < MAudioPluginModular::MaxLanes; ++x)
            if (MAudioPluginModular::MModularSubPlugin* const m = p.GetCell(x, r))
                if (m->enabled.IsOn())
                    slowest = std::max(slowest, m->GetPlugin().GetFull_Latency());
        times[r + 1] = times[r] + slowest;
    }
    return times;
}

// The row of the module a link names ("<module> - <parameter>"); -1 for a
// target of no module.
int RowOfTarget(MCustomPlugin& p, std::string const& id)
{
    for (int r = 0; r < MAudioPluginModular::RowCount; ++r)
        for (int x = 0; x < MAudioPluginModular::MaxLanes; ++x)
            if (MAudioPluginModular::MModularSubPlugin* const m = p.GetCell(x, r))
            {
                std::string const prefix = Text(m->fullName) + " - ";
                if (id.compare(0, prefix.size(), prefix) == 0)
                    return r;
            }
    return -1;
}

// Whether a link moves its target: a range from Value to MaxValue (the
// patch's links all use that mode) that is not a single point.
bool Moves(MAudioPlugin::MMultiParameterItem& link)
{
    return link.parameterEnabled &&
           (link.fullRange != 4 || link.value.GetParameterProcessing() != link.maxValue.GetParameterProcessing());
}

struct Reached
{
    std::vector<int> times;
    std::vector<std::string> names;
};

// The rows' times of the modules a multiparameter's moving links reach:
// its own links alone, or also through the multiparameters they move.
void Reach(MCustomPlugin& p, std::vector<int> const& times, Multi& m, bool follow, Reached& out, int depth = 0)
{
    for (int k = 0; k < m.GetCount(); ++k)
    {
        MAudioPlugin::MMultiParameterItem& link = m.GetItem(k);
        if (!Moves(link) || link.GetTarget() == nullptr)
            continue;
        if (auto* value = dynamic_cast<HostValue*>(link.GetTarget()))
        {
            if (follow && depth < 8)
                Reach(p, times, *value->GetMultiParameter(), true, out, depth + 1);
            continue;
        }
        std::string const id = Text(link.targetID);
        int const row = RowOfTarget(p, id);
        if (row < 0)
            continue;
        out.times.push_back(times[static_cast<std::size_t>(row)]);
        out.names.push_back(id);
    }
}

bool OneTime(Reached const& r)
{
    return std::adjacent_find(r.times.begin(), r.times.end(), std::not_equal_to<>()) == r.times.end();
}

std::string Names(Reached const& r)
{
    std::string text;
    for (std::size_t i = 0; i < r.names.size(); ++i)
        text += (i > 0 ? ", " : "") + r.names[i] + " at " + std::to_string(r.times[i]);
    return text;
}

// Every control of the patch checked: its own modules stand at one time; a
// response it drives reaches modules at one time, no sooner than its own,
// and waits the difference; every other multiparameter writes at once.
// Returns the responses found, by name.
std::vector<std::string> CheckAlignment(MCustomPlugin& p)
{
    std::vector<int> const times = RowTimes(p);
    std::vector<int> expectedDelay(static_cast<std::size_t>(p.multiParameters.GetCount()), 0);
    std::vector<std::string> responses;
    for (int i = 0; i < p.multiParameters.GetCount(); ++i)
    {
        Multi& control = *p.multiParameters[i];
        SCOPED_TRACE(Text(control.name));
        Reached own;
        Reach(p, times, control, false, own);
        EXPECT_TRUE(OneTime(own)) << "moves modules on either side of latency: " << Names(own);
        if (own.times.empty())
            continue;
        for (int k = 0; k < control.GetCount(); ++k)
        {
            auto* value = dynamic_cast<HostValue*>(control.GetItem(k).GetTarget());
            if (value == nullptr || !Moves(control.GetItem(k)))
                continue;
            Multi& response = *value->GetMultiParameter();
            Reached further;
            Reach(p, times, response, true, further);
            if (further.times.empty())
                continue;
            EXPECT_TRUE(OneTime(further)) << Text(response.name) << " reaches " << Names(further);
            int const wait = further.times[0] - own.times[0];
            EXPECT_GE(wait, 0) << Text(response.name) << " acts before the signal " << Names(own)
                               << " changed reaches it: " << Names(further);
            for (int j = 0; j < p.multiParameters.GetCount(); ++j)
                if (p.multiParameters[j] == &response)
                    expectedDelay[static_cast<std::size_t>(j)] = std::max(wait, 0);
            responses.push_back(Text(response.name));
        }
    }
    for (int i = 0; i < p.multiParameters.GetCount(); ++i)
        EXPECT_EQ(p.multiParameters[i]->GetWriteDelay(), expectedDelay[static_cast<std::size_t>(i)])
            << Text(p.multiParameters[i]->name);
    return responses;
}

Multi* Named(MCustomPlugin& p, char const* name)
{
    for (int i = 0; i < p.multiParameters.GetCount(); ++i)
        if (Text(p.multiParameters[i]->name) == name)
            return p.multiParameters[i];
    return nullptr;
}

} // namespace

TEST_F(CustomPluginResponsesTest, EveryResponseOfTheDefaultPatchWaitsForTheSignal)
{
    Product product;
    MCustomPlugin& p = product.plugin;
    std::vector<std::string> responses = CheckAlignment(p);
    std::sort(responses.begin(), responses.end());
    EXPECT_EQ(responses, (std::vector<std::string>{"Dry response", "Out response"}));
    // "In" at row 0, its response's "Out" at row 14, the spectral
    // crossover's 2048 samples between; "Out" itself, as a host moves it,
    // and the dry response at the wet control's own mixer write at once.
    ASSERT_NE(Named(p, "Out response"), nullptr);
    EXPECT_EQ(Named(p, "Out response")->GetWriteDelay(), 2048);
    EXPECT_EQ(Named(p, "Out")->GetWriteDelay(), 0);
    EXPECT_EQ(Named(p, "Dry response")->GetWriteDelay(), 0);
}

// The wait follows the grid: the crossover switched off and on again (each
// a recompile), and the processing rate doubled by oversampling.
TEST_F(CustomPluginResponsesTest, TheResponseWaitFollowsRecompilesAndOversampling)
{
    Product product;
    MCustomPlugin& p = product.plugin;
    Multi& response = *Named(p, "Out response");
    MAudioPluginModular::MModularSubPlugin& crossover = p.GetPluginByID(MStringT<60>("Crossover 2"));
    int const latency = crossover.GetPlugin().GetFull_Latency();
    ASSERT_GT(latency, 0);
    EXPECT_EQ(response.GetWriteDelay(), latency);

    crossover.enabled.SetParameterEdited(0.0);
    ServiceEvents();
    EXPECT_EQ(p.GetLatency(), 0);
    EXPECT_EQ(response.GetWriteDelay(), 0);
    CheckAlignment(p);

    crossover.enabled.SetParameterEdited(1.0);
    ServiceEvents();
    EXPECT_EQ(response.GetWriteDelay(), latency);

    p.customPluginData->oversampling.SetValue(1);
    p.CustomUpdateOversampling(true);
    EXPECT_EQ(p.oversamplingFactor, 2);
    int const oversampled = crossover.GetPlugin().GetFull_Latency();
    EXPECT_GT(oversampled, 0);
    EXPECT_EQ(response.GetWriteDelay(), oversampled);
    CheckAlignment(p);
}

} // namespace MCustomPluginResponsesTestFile
