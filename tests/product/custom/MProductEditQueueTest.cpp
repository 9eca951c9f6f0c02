// The product's link switches and the values its controls drive, edited
// while the host plays: the edits take no lock the blocks take, and once the
// blocks have taken them every multiparameter and every module parameter
// holds what the same edits give with the host stopped (applied at once on
// the main thread, under the locks), after the same blocks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "custom/MCustomPlugin.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulation/MMultiParameter.h"
#include "plugin/core/CoreTestSupport.h"
#include "support/plugin/HostHarness.h"
#include "support/threads/MHeldElsewhere.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MProductEditQueueTestFile
{

namespace
{

// The published controls by position.
constexpr int Wet = 0, LinkDW = 1, Dry = 2, In = 3, LinkIO = 4;

struct Instance
{
    Instance()
    {
        adapter = std::make_unique<TestAdapter>();
        plugin = new MCustomPlugin(CoreParams());
        adapter->SetPlugin(*plugin, MStringT<60>("VST3"));
        plugin->disableOnSilence = 0;
        adapter->Prepare(48000.0, 2, 2, 512);
    }
    void Blocks(int count)
    {
        for (int b = 0; b < count; ++b)
            adapter->Render(input, 512);
    }
    // As the editor's control sets it: the edited value, then the change.
    // A negative ratio: the control's "Default value" command.
    void Edit(int multi, double ratio)
    {
        auto& parameter = plugin->multiParameters[multi]->GetParameter();
        if (ratio < 0.0)
        {
            plugin->ProcessParameterRClickMenu(plugin->GetParameterIndex(parameter), MAudioPlugin::MenuDefaultValue,
                                               nullptr);
            return;
        }
        parameter.SetParameterEdited(ratio);
        parameter.NotifyChanged(1, 0, 1);
    }

    std::vector<std::vector<float>> const input{2, std::vector<float>(512, 0.25f)};
    std::unique_ptr<TestAdapter> adapter;
    MCustomPlugin* plugin = nullptr;
};

class ProductEditQueue : public CoreTest
{
protected:
    ManualTimer timer;
    MessageCapture messages;
};

} // namespace

TEST_F(ProductEditQueue, LinkSwitchesAndTheValuesTheyLinkWhileBlocksRunTakeNoLockAndEndAsWithTheHostStopped)
{
    Instance playing;
    Instance stopped;
    // The same blocks for both; the second instance's host has stopped
    // when the edits come (its last block long ago).
    playing.Blocks(2);
    stopped.Blocks(2);
    stopped.plugin->lastBlockTime.store(MPluginMilliseconds() - 5000);
    ASSERT_TRUE(playing.plugin->IsRunningBlocks());
    ASSERT_FALSE(stopped.plugin->IsRunningBlocks());
    // Link D/W off and on around moves of "Wet" (which drives "Dry" while
    // linked), then "Link I/O" on and a move of "In" (which then drives
    // "Out"), and "Dry" on its own.
    struct Step
    {
        int multi;
        double ratio;
    };
    std::vector<Step> const steps{{LinkDW, 0.0}, {Wet, 0.3},    {Dry, 0.8}, {LinkDW, 1.0},
                                  {Wet, 0.7},    {LinkIO, 1.0}, {In, 0.2},  {In, 0.9}};
    EXPECT_TRUE(MReturnsWhileHeldElsewhere(playing.plugin->GetAutomationLock(),
                                           [&]
                                           {
                                               for (Step const& s : steps)
                                                   playing.Edit(s.multi, s.ratio);
                                           }))
        << "an edit waited for the blocks' lock";
    for (Step const& s : steps)
        stopped.Edit(s.multi, s.ratio);
    // Long enough for the waits of the responses behind the grid's latency.
    playing.Blocks(40);
    stopped.Blocks(40);
    EXPECT_FALSE(playing.plugin->HasEditorEdits());
    auto& a = playing.plugin->multiParameters;
    auto& b = stopped.plugin->multiParameters;
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(a[i]->GetParameter().GetParameterEdited(), b[i]->GetParameter().GetParameterEdited());
        EXPECT_EQ(a[i]->enabled.IsOn(), b[i]->enabled.IsOn());
    }
    int const count = playing.plugin->GetAutomationCount();
    ASSERT_EQ(count, stopped.plugin->GetAutomationCount());
    int moved = 0;
    for (int i = 0; i < count; ++i)
    {
        MParameter* const p = playing.plugin->GetAutomaton(i).parameter;
        MParameter* const q = stopped.plugin->GetAutomaton(i).parameter;
        if (p == nullptr || q == nullptr)
            continue;
        std::string const name = Text(p->GetParameterName(true));
        // The meters measure the signal, which the edits reached a block
        // apart in the two.
        if (name.rfind("Meters - ", 0) == 0)
            continue;
        SCOPED_TRACE(name);
        EXPECT_NEAR(p->GetParameterProcessing(), q->GetParameterProcessing(), 1e-9);
        moved += p->GetParameterProcessing() != p->GetParameterDefaultValue() ? 1 : 0;
    }
    EXPECT_GT(moved, 0);
}

TEST_F(ProductEditQueue, ValuesQueuedForTheControlsAsTheHostStopsAreTakenAtTheTimer)
{
    // Taken on the main thread, a control's value sets its multiparameter's
    // processing value, whose own edit then applies at once (not through a
    // second drain of the same queue).
    Instance instance;
    instance.Blocks(2);
    auto& wet = instance.plugin->multiParameters[Wet]->GetParameter();
    instance.Edit(Wet, 0.2);
    instance.Edit(Wet, -1.0);
    int const in = instance.plugin->GetParameterIndex(instance.plugin->multiParameters[In]->GetParameter());
    ASSERT_TRUE(instance.plugin->ProcessHostValueBesideBlocks(in, 0.75));
    ASSERT_TRUE(instance.plugin->HasEditorEdits());
    instance.plugin->lastBlockTime.store(MPluginMilliseconds() - 5000);
    instance.plugin->OnTimer();
    EXPECT_FALSE(instance.plugin->HasEditorEdits());
    EXPECT_DOUBLE_EQ(wet.GetParameterProcessing(), wet.GetParameterDefaultValue());
    EXPECT_DOUBLE_EQ(instance.plugin->multiParameters[In]->GetParameter().GetParameterEdited(), 0.75);
}

} // namespace MProductEditQueueTestFile
