/*
 * Drives multiparameters with edits, host values and audio blocks and checks where their linked
 * parameters end up. A host value enters the value parameter, the mode turns it into a slewed
 * value, a glide, a bank position or a pulse, and Process writes the result to the targets mix,
 * size and tone. Block imitates the audio side by asking RequiresInterpolatedProcessing before it
 * runs the pass. Longer courses are compared with reference lists fetched by name through
 * Sequence. Random tests share one global generator and seed it right before the draw they check,
 * and the thread tests hold the link set's lock to see what an audio pass leaves for later.
 */
#include "modulation/MMultiParameter.h"

#include "MultiParameterTestSupport.h"

#include "MPluginCreateParams.h"
#include "common/MRand.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "events/MRealTimeScope.h"
#include "kernel/events/MEventTestSupport.h"
#include "modulation/MXYPadCorners.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <string>
#include <thread>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMultiParameterTestFile
{

namespace
{

using namespace MultiParameterTest;

// Adds the block step to the shared fixture. Tests that move time forward go through it, while
// those about a single update call Process directly.
class MultiParameterTest : public MultiParameterFixture
{
protected:
    // One block as the plug-in core runs it: the question, then the pass.
    void Block(MP& m, int samples)
    {
        MRealTimeScope realTime;
        // The pass is skipped when the question says no, so a wrong answer shows up as a target
        // that stops moving. That way tests using Block cover the question as well.
        if (m.RequiresInterpolatedProcessing())
            m.ProcessBeforeAudioProcessing(samples);
    }
};

// ---------------------------------------------------------------------------
// model

TEST_F(MultiParameterTest, AFreshMultiParameterIsUndefinedUntilNamed)
{
    MP& m = plugin.M(0);
    EXPECT_EQ(m.GetMode(), MMultiParameterMode::Normal);
    // The edited value, the host default and the smoothed value all start at 0.5, so a fresh
    // multiparameter has nothing to glide to.
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), 0.5);
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterDefaultValue(), 0.5);
    EXPECT_DOUBLE_EQ(m.GetSmoothedValue(), 0.5);
    ASSERT_EQ(m.bankNames.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m.bankNames[i].IsEmpty());
    EXPECT_EQ(m.bankNameChecks.GetCount(), 4);
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_FALSE(m.IsDefined());
    m.name = "Drive";
    EXPECT_TRUE(m.IsDefined());
    // Each condition is tested alone: the name is emptied before the spacer is set, and the editor
    // mode is cleared before the meter.
    m.name.InitializeEmptyString();
    m.editorMode = MMultiParameterEditorMode::Spacer;
    EXPECT_TRUE(m.IsDefined()) << "a spacer counts";
    m.editorMode = 0;
    m.mode = MMultiParameterMode::Meter;
    EXPECT_TRUE(m.IsDefined()) << "a meter counts";
    EXPECT_EQ(m.color, MColor(128, 128, 128, 0));
    // Other tests rely on these maxima to turn seconds into a ratio: a speed of 1 is set as
    // sqrt(1/10), a switch time of 0.5 as sqrt(0.5/60).
    EXPECT_DOUBLE_EQ(m.speed.value.GetMaximum(), 10.0);
    EXPECT_DOUBLE_EQ(m.switchTime.value.GetMaximum(), 60.0);
    // A step count of 1 means no steps, which is why its text is "Off".
    EXPECT_EQ(m.stepCount.GetInt(), 1);
    EXPECT_EQ(m.stepCount.GetParameterValueText(), MStringT<60>("Off"));
}

// Every position names its value parameter "Param " and the position's
// number, however far down the list: the first ones, around the end of the
// names made once for all instances, and beyond them.
TEST_F(MultiParameterTest, ValueParametersAreNamedByPositionAtAnyPosition)
{
    MP& m = plugin.M(0);
    // The closing 0 comes after 999, so a low position must get its own name back after a high one
    // was in use.
    for (int index : {0, 1, 9, 99, 254, 255, 256, 257, 999, 0})
    {
        // The name comes from the index field alone when SetValueParameterName runs, so one
        // multiparameter can stand in for any position. Index 255, for example, gives "Param 256".
        m.index = index;
        m.SetValueParameterName();
        std::string const expected = "Param " + std::to_string(index + 1);
        EXPECT_EQ(MStringT<60>(m.GetParameter().GetIdentifier()), MStringT<60>(expected.c_str())) << index;
        EXPECT_EQ(MStringT<60>(m.GetParameter().GetName()), MStringT<60>(expected.c_str())) << index;
    }
    // A second plug-in's parameters read the same for the same positions.
    MultiPlugin other;
    EXPECT_EQ(MStringT<60>(other.M(2).GetParameter().GetIdentifier()), MStringT<60>("Param 3"));
    EXPECT_EQ(MStringT<60>(plugin.M(2).GetParameter().GetName()), MStringT<60>("Param 3"));
}

TEST_F(MultiParameterTest, OwnParametersAreUnstoredAndNamedByPosition)
{
    MP& m = plugin.M(2);
    EXPECT_EQ(MStringT<60>(m.GetParameter().GetIdentifier()), MStringT<60>("Param 3"));
    EXPECT_EQ(MStringT<60>(m.GetParameter().GetName()), MStringT<60>("Param 3"));
    // The parameters have different types, so the list holds pointers to their common base.
    for (MParameter* own : std::initializer_list<MParameter*>{&m.enabled, &m.visible, &m.speed, &m.switchTime,
                                                              &m.stepCount, &m.GetParameter()})
    {
        EXPECT_FALSE(own->IsStored());
        EXPECT_EQ(own->GetOwner(), nullptr) << "no plug-in list";
    }
    EXPECT_FALSE(m.visible.HasFlag(MParameter::FlagShownToHost));
    EXPECT_TRUE(m.enabled.HasFlag(MParameter::FlagShownToHost));
    EXPECT_TRUE(m.GetParameter().HasFlag(MParameter::FlagFineStep));
    EXPECT_DOUBLE_EQ(m.GetParameter().value.GetInc(), 2.5e-4);
    EXPECT_DOUBLE_EQ(m.GetParameter().value.GetMaxInc(), 2.5e-3);
    m.fineControl = 1;
    // The steps are checked again after Initialize, which takes over the changed flag. Both become
    // a tenth, for example 2.5e-3 becomes 2.5e-4.
    m.Initialize();
    EXPECT_DOUBLE_EQ(m.GetParameter().value.GetInc(), 2.5e-5);
    EXPECT_DOUBLE_EQ(m.GetParameter().value.GetMaxInc(), 2.5e-4);
}

TEST_F(MultiParameterTest, GroupsLoseTheirTabUpToTheFirstMark)
{
    MP& m = plugin.M(0);
    struct Case
    {
        char const* group;
        char const* expected;
    };
    // Only the first mark cuts, so "A#B#C" keeps its second one. A group without a mark is
    // returned whole, and a lone mark leaves nothing.
    for (Case const& c : {Case{"Tab#Group", "Group"}, Case{"Group", "Group"}, Case{"A#B#C", "B#C"}, Case{"#", ""}})
    {
        m.group = c.group;
        EXPECT_EQ(m.GetGroupWithoutTabs(), MStringT<60>(c.expected)) << c.group;
    }
}

TEST_F(MultiParameterTest, HostEditsSnapAndIgnoreTinyChanges)
{
    MP& m = plugin.M(0);
    // The ratio for a count of n is (n - 1) / 999. Five steps form the grid 0, 0.25, 0.5, 0.75, 1,
    // so 0.3 is reported as 0.25.
    m.stepCount.SetParameterEdited((5.0 - 1.0) / 999.0);
    ASSERT_EQ(m.stepCount.GetInt(), 5);
    m.GetParameter().SetParameterEdited(0.3);
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), 0.25);
    // A marker value: had the next edit counted as a change, the position would have followed it
    // and 0.7 would be gone.
    m.SetTransitionPosition(0.7);
    // The new value is compared with the raw 0.3 and not with the reported 0.25, from which it
    // would be 0.05 away and far outside the tolerance.
    EXPECT_FALSE(m.GetParameter().SetParameterEdited(0.3 + 5e-9)) << "within 1e-8";
    EXPECT_DOUBLE_EQ(m.GetTransitionPosition(), 0.7);
    EXPECT_TRUE(m.GetParameter().SetParameterEdited(0.8));
    // The position takes the raw 0.8, not the 0.75 that the step grid reports.
    EXPECT_DOUBLE_EQ(m.GetTransitionPosition(), 0.8) << "no switch time: the position follows";
    // With a switch time the position no longer jumps on an edit, so it stays at 0.8 although the
    // host value is now 0.1. Moving it is left to the passes.
    m.switchTime.SetParameterEdited(0.5);
    EXPECT_TRUE(m.GetParameter().SetParameterEdited(0.1));
    EXPECT_DOUBLE_EQ(m.GetTransitionPosition(), 0.8);
}

TEST_F(MultiParameterTest, InitializeStopsTransitionsWithoutGliding)
{
    MP& m = plugin.M(0);
    Host(m, 0.75);
    m.Initialize();
    EXPECT_DOUBLE_EQ(m.GetSmoothedValue(), 0.75);
    EXPECT_FALSE(m.IsTransitionRunning());
    // At rest the position is one of the two ends: 0.75 lies in the upper half and gives 1.0, and
    // 0.25 below gives 0.0.
    EXPECT_DOUBLE_EQ(m.GetTransitionPosition(), 1.0);
    Host(m, 0.25);
    m.UpdateAfterLoading();
    EXPECT_DOUBLE_EQ(m.GetTransitionPosition(), 0.0);
}

TEST_F(MultiParameterTest, BankCountsStayInsideTheItems)
{
    MP& m = plugin.M(0);
    // Counts are held within 1 to 128, so 500 becomes 128 and both 0 and -3 become 1. The name
    // list must have the clamped length as well.
    for (auto [given, expected] : {std::pair{500, 128}, std::pair{0, 1}, std::pair{-3, 1}, std::pair{7, 7}})
    {
        m.SetBankCount(given);
        EXPECT_EQ(m.GetBankCount(), expected) << given;
        EXPECT_EQ(m.bankNames.GetCount(), expected);
    }
    m.SetUndefinedBanks();
    EXPECT_EQ(m.GetBankCount(), 4);
    // From more, as many and fewer named banks: four unnamed ones again,
    // not cyclic.
    for (int given : {7, 4, 1})
    {
        m.SetBankCount(given);
        // Each slot gets a name and a check, so one that survives the reset is found whichever way
        // the list changed its length.
        for (int i = 0; i < given; ++i)
        {
            MStringT<60> name("Bank ");
            name << MStringT<60>(i + 1);
            m.bankNames[i] = name;
            m.bankNameChecks[i] = name;
        }
        m.cyclic = 1;
        m.SetUndefinedBanks();
        EXPECT_EQ(m.GetBankCount(), 4) << given;
        EXPECT_EQ(m.cyclic, 0) << given;
        for (auto const* list : {&m.bankNames, &m.bankNameChecks})
        {
            ASSERT_EQ(list->GetCount(), 4) << given;
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE((*list)[i].IsEmpty()) << given << " " << i;
        }
    }
}

TEST_F(MultiParameterTest, TheProcessingFlagFollowsModesAndTimes)
{
    MP& m = plugin.M(0);
    // The flag is a stored result and not worked out on each read. Assigning a plain field such as
    // the mode does not refresh it, so the test calls the update itself after such a change.
    plugin.UpdateAnyMultiParameterProcessing();
    EXPECT_FALSE(plugin.anyMultiParameterProcessing.load());
    Link(m, "Mix");
    m.speed.SetParameterEdited(0.5);
    m.speed.SetParameterProcessing(0.5);
    EXPECT_TRUE(plugin.anyMultiParameterProcessing.load()) << "the speed's change event recomputes it";
    // Just the processing value returns to 0, the edited one stays at 0.5, and the flag still
    // clears. The flag therefore follows what the audio side sees.
    m.speed.SetParameterProcessing(0.0);
    EXPECT_FALSE(plugin.anyMultiParameterProcessing.load());
    m.mode = MMultiParameterMode::Switch;
    plugin.UpdateAnyMultiParameterProcessing();
    EXPECT_FALSE(plugin.anyMultiParameterProcessing.load()) << "a switch without time";
    // These two modes need the passes even without a switch time, one for its pulse and the other
    // to follow its target.
    for (int mode : {MMultiParameterMode::Trigger, MMultiParameterMode::Meter})
    {
        m.mode = mode;
        plugin.UpdateAnyMultiParameterProcessing();
        EXPECT_TRUE(plugin.anyMultiParameterProcessing.load()) << mode;
    }
}

// ---------------------------------------------------------------------------
// processing against the script's sequences

TEST_F(MultiParameterTest, NormalModeSlewsAtSpeedInEitherSubBlockLength)
{
    // The same slew is run in two block lengths over a similar span: 1502 passes of 32 are 48064
    // samples, and 95 of 512 are 48640. The stride thins the long run for the comparison.
    for (auto [name, block, stride] : {std::tuple{"slew_32", 32, 50}, std::tuple{"slew_512", 512, 1}})
    {
        MP& m = plugin.M(0);
        m.SetUndefined();
        Link(m, "Mix");
        // The speed grows with the square of its ratio up to 10, so sqrt(1/10) gives 1. Edited and
        // processing value are set one after the other because the passes work with the second.
        m.speed.SetParameterEdited(std::sqrt(1.0 / 10.0));
        m.speed.SetParameterProcessing(std::sqrt(1.0 / 10.0));
        ASSERT_NEAR(m.speed.GetProcessingValue(), 1.0, 1e-12);
        Host(m, 0.0);
        // The second argument makes the value jump. Without this call the slew to 1.0 would start
        // from whatever the smoothed value was before.
        m.Process(false, true);
        Host(m, 1.0);
        std::vector<double> const& expected = Sequence(name);
        std::vector<double> got;
        int const passes = static_cast<int>(std::string(name) == "slew_32" ? 1502 : 95);
        for (int k = 0; k < passes; ++k)
        {
            Block(m, block);
            // The last pass is added whether or not the stride hits it. For the short blocks that
            // gives the passes 0, 50, up to 1500 and then 1501, 32 points in all.
            if (k % stride == 0 || k == passes - 1)
                got.push_back(plugin.mix.GetParameterEdited());
        }
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-12) << name << " point " << i;
        EXPECT_DOUBLE_EQ(got.back(), 1.0) << "arrived after one second";
        m.SetUndefined();
    }
}

TEST_F(MultiParameterTest, ImmediateJumpsAndStepsQuantise)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    m.speed.SetParameterEdited(1.0);
    m.speed.SetParameterProcessing(1.0);
    m.GetParameter().SetParameterEdited(0.7);
    m.GetParameter().SetParameterProcessing(0.7);
    // With a speed of 1 set, the edit alone must not bring the target to 0.7. This makes sure that
    // the following jump has something to do.
    EXPECT_NE(plugin.mix.GetParameterEdited(), 0.7) << "slewing";
    EXPECT_TRUE(m.Process(false, true));
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), Sequence("immediate")[0], 1e-12);

    // Without a speed there is nothing to slew, so the plain Process call below reaches the final
    // value at once.
    m.speed.SetParameterProcessing(0.0);
    for (auto [steps, name] : {std::pair{5, "steps_5"}, std::pair{1, "steps_1"}})
    {
        // Five steps become the ratio 4/999 and one step becomes 0, which turns stepping off. The
        // host value is the same 0.3 both times.
        m.stepCount.SetParameterEdited((steps - 1) / 999.0);
        Host(m, 0.3);
        m.Process(false, false);
        EXPECT_NEAR(plugin.mix.GetParameterEdited(), Sequence(name)[0], 1e-12) << name;
    }
}

TEST_F(MultiParameterTest, SwitchGlidesOverItsTimeOrFollowsTheHostWithoutOne)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    m.mode = MMultiParameterMode::Switch;
    Host(m, 0.0);
    // Settles the switch at its lower end, so that the move to 1.0 starts from rest.
    m.Initialize();
    m.Process(false, true);
    // No Block or Process call follows: without a switch time the change of the host value is
    // enough to move the target.
    Host(m, 1.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0) << "switch time 0: the edited value directly";
    Host(m, 0.0);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.0);

    m.switchTime.SetParameterEdited(std::sqrt(0.5 / 60.0));
    m.switchTime.SetParameterProcessing(std::sqrt(0.5 / 60.0));
    ASSERT_NEAR(m.switchTime.GetProcessingValue(), 0.5, 1e-12);
    // Called after the time is set, so that the glide starts from a settled 0 and not from an
    // unfinished transition.
    m.Initialize();
    // A switch knows two ends, and 0.7 lies in the upper half. The first pass therefore turns the
    // host value into 1.0, and the glide runs to that.
    Host(m, 0.7);
    std::vector<double> got;
    for (int k = 0; k < 760; ++k)
    {
        Block(m, 32);
        if (k == 0)
        {
            EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), 1.0) << "the host value snaps up";
        }
        // Every fortieth of the 760 passes is kept, from 0 to 720, which makes 19 points. The end
        // value is checked separately after the loop.
        if (k % 40 == 0)
            got.push_back(plugin.mix.GetParameterEdited());
    }
    std::vector<double> const& expected = Sequence("switch_0_5s");
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 1.0);
    EXPECT_FALSE(m.IsTransitionRunning());
}

TEST_F(MultiParameterTest, TriggerPulsesOnceAndTheHostValueFallsBack)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    m.mode = MMultiParameterMode::Trigger;
    m.switchTime.SetParameterEdited(std::sqrt(0.01 / 60.0));
    m.switchTime.SetParameterProcessing(std::sqrt(0.01 / 60.0));
    // Raising the value to 1 is the press. The pulse itself is made by the blocks that follow.
    Host(m, 1.0);
    std::vector<double> got;
    for (int k = 0; k < 32; ++k)
    {
        Block(m, 32);
        if (k == 0)
        {
            // The value drops back in the very first block while the pulse goes on, so the pulse
            // runs on the transition and no longer on the host value.
            EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterProcessing(), 0.0) << "momentary";
        }
        got.push_back(plugin.mix.GetParameterEdited());
    }
    std::vector<double> const& expected = Sequence("trigger_10ms");
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
    EXPECT_FALSE(m.IsTransitionRunning());
    // The edited value falls back as well, so the next press is again a change from 0 to 1.
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), 0.0);
}

TEST_F(MultiParameterTest, BanksInterpolateBetweenNeighboursAndWrapWhenCyclic)
{
    MP& m = plugin.M(0);
    Item& link = Link(m, "Mix");
    // Four different values, not in order of size, so that reading a wrong bank does not pass by
    // chance.
    double const table[4] = {0.1, 0.4, 0.7, 0.2};
    for (int k = 0; k < 4; ++k)
        link.table[k] = table[k];
    m.mode = MMultiParameterMode::Banks;
    struct Case
    {
        char const* name;
        double host;
        std::uint8_t cyclic;
    };
    for (Case const& c : {Case{"banks_half", 0.5, 0}, Case{"banks_cyclic", 0.875, 1}, Case{"banks_top", 1.0, 0}})
    {
        m.cyclic = c.cyclic;
        Host(m, c.host);
        m.Process(false, true);
        EXPECT_NEAR(plugin.mix.GetParameterEdited(), Sequence(c.name)[0], 1e-12) << c.name;
    }
    // Without interpolation the nearest bank; one bank without cyclic mode
    // spans nothing and reads bank 0.
    m.cyclic = 0;
    link.interpolate = 0;
    // Without cyclic mode four banks span three gaps, so 0.4 lies at 0.4 * 3 = 1.2 and the nearest
    // is bank 1, whose value happens to be 0.4 too.
    Host(m, 0.4);
    m.Process(false, true);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.4);
    link.interpolate = 1;
    m.SetBankCount(1);
    // The three host values would spread over several banks if there were any; with a count of 1
    // all of them read the 0.1 of bank 0.
    for (double host : {0.0, 0.6, 1.0})
    {
        Host(m, host);
        m.Process(false, true);
        EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.1) << host;
    }
}

// A bank link given a shape by its stored form (its shape is made as it
// loads) drives its target through that shape: the bank value a link
// without one reaches, mapped by an evaluator of the same envelope.
TEST_F(MultiParameterTest, ABankLinkLoadedWithAShapeDrivesItsTargetThroughIt)
{
    // Both multiparameters get the same banks and host values. The target of the plain one then
    // shows what goes into the shape, and the target of the shaped one what comes out.
    MP& plain = plugin.M(0);
    MP& shaped = plugin.M(1);
    Item& plainLink = Link(plain, "Mix");
    Item& shapedLink = Link(shaped, "Size");
    MXmlItem element("P");
    {
        Item source(&plugin);
        // The source names the same target as the link it is loaded into, so loading brings in the
        // shape without pointing the link elsewhere.
        source.targetID = "Size";
        source.GetShape().AddEnvelopePoints(1.0, 0.0);
        source.EnableShape(true);
        MXmlStore store(element, true);
        // Naming the base class calls its Store directly, both here and for the load, so the
        // stored form is written and read by the same function.
        source.MParameterAccess::Store(store, nullptr);
    }
    // The link must start without a shape, or the check after loading would prove nothing.
    ASSERT_FALSE(shapedLink.IsShapeEnabled());
    {
        MXmlStore store(element, false);
        shapedLink.MParameterAccess::Store(store, nullptr);
    }
    ASSERT_TRUE(shapedLink.IsShapeEnabled());
    MEnvelope falling;
    falling.AddEnvelopePoints(1.0, 0.0);
    MEnvelopeComputer reference(falling);
    reference.Initialize(falling, 0, 1);
    double const table[4] = {0.1, 0.4, 0.7, 0.2};
    for (Item* link : {&plainLink, &shapedLink})
        for (int k = 0; k < 4; ++k)
            link->table[k] = table[k];
    for (MP* m : {&plain, &shaped})
        m->mode = MMultiParameterMode::Banks;
    // The ends and three values between them: 0.2, 0.5 and 0.8 fall between banks, so the shape is
    // applied to blended values and not just to stored ones.
    for (double host : {0.0, 0.2, 0.5, 0.8, 1.0})
    {
        for (MP* m : {&plain, &shaped})
        {
            Host(*m, host);
            m->Process(false, true);
        }
        EXPECT_NEAR(plugin.size.GetParameterEdited(), reference.Get(plugin.mix.GetParameterEdited()), 1e-12) << host;
    }
}

TEST_F(MultiParameterTest, AnXYPairWeightsTheBanksBilinearly)
{
    MP& first = plugin.M(0);
    MP& second = plugin.M(1);
    Item& link = Link(first, "Mix");
    double const table[4] = {0.1, 0.4, 0.7, 0.2};
    for (int k = 0; k < 4; ++k)
        link.table[k] = table[k];
    first.mode = MMultiParameterMode::Banks;
    // The flag on the first multiparameter makes the next one its second axis. The links and banks
    // belong to the first.
    first.xyPad = 1;
    Host(first, 0.25);
    Host(second, 0.6);
    EXPECT_TRUE(second.Process(false, true)) << "the second axis processes the first";
    // With the axes at 0.25 and 0.6 the four corner weights are 0.3, 0.45, 0.1 and 0.15, which add
    // up to 1, and the target gets the banks' weighted sum.
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), Sequence("xy_bilinear")[0], 1e-12);
    EXPECT_DOUBLE_EQ(second.GetSmoothedValue(), 0.6);
}

TEST_F(MultiParameterTest, AnXYPairMorphsThreeBanksByTheCornerWeights)
{
    MP& first = plugin.M(0);
    MP& second = plugin.M(1);
    Item& mix = Link(first, "Mix");
    Item& size = Link(first, "Size");
    double const mixBanks[3] = {0.1, 0.8, 0.5};
    double const sizeBanks[3] = {0.9, 0.3, 0.6};
    // Three banks do not fill the four corners, so this covers the case where the corner weights
    // have to be shared out among fewer banks.
    for (int k = 0; k < 3; ++k)
    {
        mix.table[k] = mixBanks[k];
        size.table[k] = sizeBanks[k];
    }
    first.mode = MMultiParameterMode::Banks;
    first.SetBankCount(3);
    first.xyPad = 1;
    Host(first, 0.55);
    Host(second, 0.45);
    EXPECT_TRUE(second.Process(false, true));
    std::vector<double> const& expected = Sequence("xy_three_banks");
    // The reference list has one value per link, in the order in which the links were added.
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), expected[0], 1e-12);
    EXPECT_NEAR(plugin.size.GetParameterEdited(), expected[1], 1e-12);
}

TEST_F(MultiParameterTest, AMeterShowsTheTargetInsideTheLinkRange)
{
    MP& m = plugin.M(0);
    Link(m, "Mix", 0.2, 0.6);
    m.mode = MMultiParameterMode::Meter;
    // A meter runs backwards: the target is its input and its own value the output. The 0.4 lies
    // halfway between the link's ends of 0.2 and 0.6.
    plugin.mix.SetParameterEdited(0.4);
    EXPECT_FALSE(m.Process(false, true)) << "a meter has no output";
    m.ProcessMetersBeforeAudioProcessing(32);
    EXPECT_NEAR(m.GetParameter().GetParameterEdited(), Sequence("meter")[0], 1e-12);
    // Both the edited and the processing value are written, so the two sides show the same
    // reading.
    EXPECT_NEAR(m.GetParameter().GetParameterProcessing(), Sequence("meter")[0], 1e-12);
    plugin.mix.SetParameterEdited(0.9);
    // Without the clamp 0.9 would give (0.9 - 0.2) / 0.4 = 1.75.
    m.ProcessMetersBeforeAudioProcessing(32);
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), 1.0) << "clamped";
}

TEST_F(MultiParameterTest, ARandomisingTriggerDrawsOnceForEveryLink)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Link(m, "Size", 0.2, 0.6);
    // This range runs downwards, so a larger draw moves the target lower.
    Link(m, "Tone", 0.9, 0.1);
    m.mode = MMultiParameterMode::Trigger;
    m.randomizer = 1;
    // Seeded after the links are made and right before the draw, so that nothing in between uses
    // up numbers of the sequence.
    MRandT<MRandBase, unsigned>::Global.SetSeed(12345);
    EXPECT_TRUE(m.Process(false, false));
    std::vector<double> const& expected = Sequence("random_seed_12345");
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), expected[0], 1e-12);
    EXPECT_NEAR(plugin.size.GetParameterEdited(), expected[1], 1e-12);
    EXPECT_NEAR(plugin.tone.GetParameterEdited(), expected[2], 1e-12);
    // The before-audio pass does nothing for a randomiser.
    double const before = plugin.mix.GetParameterEdited();
    m.ProcessBeforeAudioProcessing(32);
    // Compared for equality and not within a tolerance, since the target must not be written at
    // all.
    EXPECT_EQ(plugin.mix.GetParameterEdited(), before);
}

TEST_F(MultiParameterTest, AHostPressOfARandomisingTriggerDrawsOnce)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Link(m, "Size", 0.2, 0.6);
    Link(m, "Tone", 0.9, 0.1);
    m.mode = MMultiParameterMode::Trigger;
    m.randomizer = 1;
    double const before[3] = {plugin.mix.GetParameterEdited(), plugin.size.GetParameterEdited(),
                              plugin.tone.GetParameterEdited()};
    // The press is noted here and carried out in the next block. That keeps the draw to one,
    // although setting the value and running the block both reach the multiparameter.
    Host(m, 1.0);
    EXPECT_EQ(plugin.mix.GetParameterEdited(), before[0]) << "setting the value draws nothing by itself";
    EXPECT_EQ(plugin.size.GetParameterEdited(), before[1]);
    EXPECT_EQ(plugin.tone.GetParameterEdited(), before[2]);
    MRandT<MRandBase, unsigned>::Global.SetSeed(12345);
    Block(m, 32);
    std::vector<double> const& expected = Sequence("random_seed_12345");
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), expected[0], 1e-12);
    EXPECT_NEAR(plugin.size.GetParameterEdited(), expected[1], 1e-12);
    EXPECT_NEAR(plugin.tone.GetParameterEdited(), expected[2], 1e-12);
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterProcessing(), 0.0) << "momentary";
    // The draw would be repeated here if the press were not used up: the generator has moved on,
    // so a second draw would give mix another value.
    for (int k = 0; k < 4; ++k)
        Block(m, 32);
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), expected[0], 1e-12) << "one press, one draw";
    EXPECT_FALSE(m.IsTransitionRunning());
}

TEST_F(MultiParameterTest, ApplyingTheMultiParametersMovesTheirTargetsToTheirValues)
{
    MP& normal = plugin.M(0);
    MP& controlling = plugin.M(1);
    MP& randomising = plugin.M(2);
    normal.name = "Normal";
    controlling.name = "Controlling";
    randomising.name = "Randomising";
    Link(normal, "Mix", 0.2, 0.6);
    Link(controlling, "Size", 0.2, 0.6);
    Link(randomising, "Tone");
    controlling.controlsMPs = 1;
    randomising.mode = MMultiParameterMode::Trigger;
    randomising.randomizer = 1;
    // Targets elsewhere than the values say, as right after a load.
    plugin.mix.SetParameterEdited(0.9);
    plugin.size.SetParameterEdited(0.9);
    plugin.tone.SetParameterEdited(0.9);
    // The values were never touched, so they stand at 0.5. For the normal one that maps to 0.2 +
    // 0.5 * 0.4 = 0.4.
    plugin.ApplyMultiParameters();
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), 0.4, 1e-12) << "0.5 of 0.2 .. 0.6";
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.9) << "a controller of multiparameters is left alone";
    EXPECT_DOUBLE_EQ(plugin.tone.GetParameterEdited(), 0.9) << "a randomiser is pressed, not set";
}

TEST_F(MultiParameterTest, ADisabledMultiParameterIgnoresTheHostUnlessMarked)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Host(m, 0.2);
    m.enabled.SetParameterEdited(0.0);
    // The multiparameter still takes the new value while it is off; it just does not pass it on.
    // This is why 0.9 can appear once the mark is set.
    Host(m, 0.9);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.2);
    EXPECT_FALSE(m.Process(false, true));
    // The mark lets a disabled multiparameter go on processing. With it set, the same call returns
    // true and writes the target.
    m.funcDisabled = 1;
    EXPECT_TRUE(m.Process(false, true));
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.9);
}

// A multiparameter that is switched off and has no slew applies nothing,
// and a host value that moves while it is off must not keep the plug-in in
// its before-audio pass (and short sub-blocks) for good; switched on again it
// applies the host value at once, as it would have without the change.
TEST_F(MultiParameterTest, ADisabledMultiParameterWithoutSlewStopsAskingForThePass)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Host(m, 0.2);
    // Applies the first value completely, so the question below is asked about the later change
    // alone.
    m.Process(false, true);
    m.enabled.SetParameterEdited(0.0);
    Host(m, 0.7);
    MRealTimeScope realTime;
    EXPECT_FALSE(m.RequiresInterpolatedProcessing());
    // Asked twice because an answer may depend on what the previous question noted. Neither the
    // first nor a later block may ask for the pass.
    EXPECT_FALSE(m.RequiresInterpolatedProcessing()) << "nor in the next block";
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.2) << "nothing applied while off";
    m.enabled.SetParameterEdited(1.0);
    // No jump is requested, and without a slew none is needed: the value missed while off is
    // reached in this one call.
    EXPECT_TRUE(m.Process(false, false));
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.7);
    // With a slew the smoothed value still travels while off, as before, and
    // the pass is asked for until it arrives.
    m.speed.SetParameterEdited(std::sqrt(1.0 / 10.0));
    m.speed.SetParameterProcessing(std::sqrt(1.0 / 10.0));
    m.enabled.SetParameterEdited(0.0);
    Host(m, 0.1);
    EXPECT_TRUE(m.RequiresInterpolatedProcessing());
    // Asking the question does not move anything by itself; the smoothed value is still where the
    // last Process left it.
    EXPECT_DOUBLE_EQ(m.GetSmoothedValue(), 0.7);
}

// ---------------------------------------------------------------------------
// the random-preset command's randomisation

TEST_F(MultiParameterTest, RandomizeDrawsOnlyWhenRandomizableAndRefreshesAsAfterALoad)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Host(m, 0.3);
    ASSERT_TRUE(m.Process(false, true));
    auto& generator = MRandT<MRandBase, unsigned>::Global;
    generator.SetSeed(99);
    m.randomizable = 0;
    // Both kinds of randomisation are tried, and the unchanged seed shows that the flag is checked
    // before a number is taken.
    m.Randomize(false);
    m.Randomize(true);
    EXPECT_EQ(generator.GetSeed(), 99u) << "no draw";
    EXPECT_DOUBLE_EQ(m.GetParameter().GetEditedValue(), 0.3);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.3) << "nothing processed";

    m.randomizable = 1;
    m.Randomize(false);
    double const drawn = Sequence("randomize_plain_seed_99")[0];
    EXPECT_NEAR(m.GetParameter().GetEditedValue(), drawn, 1e-12);
    // The edited, processing and smoothed values must agree at once, so no slew is left that would
    // carry the multiparameter to the new value later.
    EXPECT_NEAR(m.GetParameter().GetProcessingValue(), drawn, 1e-12);
    EXPECT_NEAR(m.GetSmoothedValue(), drawn, 1e-12);
    EXPECT_FALSE(m.IsTransitionRunning());
    // The transition position goes straight to the end on the drawn value's side, with 0.5 counted
    // to the upper half.
    EXPECT_EQ(m.GetTransitionPosition(), drawn >= 0.5 ? 1.0 : 0.0);
    EXPECT_NEAR(plugin.mix.GetParameterEdited(), drawn, 1e-12) << "processed at once";
}

TEST_F(MultiParameterTest, SmartRandomisationStaysWithinATenthOfTheValue)
{
    struct Case
    {
        char const* expected;
        double start;
        std::uint64_t seed;
        double low;
        double high;
    };
    // The window is the start value plus and minus 0.1, cut at 0 and 1: 0.95 gives 0.85 to 1.0 and
    // 0.02 gives 0.0 to 0.12.
    Case const cases[] = {{"randomize_smart_0.95", 0.95, 20240601, 0.85, 1.0},
                          {"randomize_smart_0.02", 0.02, 777, 0.0, 0.12}};
    MP& m = plugin.M(0);
    for (Case const& c : cases)
    {
        std::vector<double> const& expected = Sequence(c.expected);
        ASSERT_EQ(expected.size(), 400u) << c.expected;
        // Seeded once per case and not per draw, so the 400 expected values are consecutive
        // results of one sequence.
        MRandT<MRandBase, unsigned>::Global.SetSeed(c.seed);
        bool reachedEdge = false;
        for (double e : expected)
        {
            // Returns to the start before each draw. Otherwise the steps would add up and wander
            // out of the window.
            m.SetLoadedValue(c.start);
            m.Randomize(true);
            double const v = m.GetParameter().GetEditedValue();
            EXPECT_NEAR(v, e, 1e-12) << c.expected;
            EXPECT_GE(v, c.low) << c.expected;
            EXPECT_LE(v, c.high) << c.expected;
            // The clamp yields exactly 0 or 1, so equality is enough to tell that it was reached.
            // The start value decides which of the two ends is near.
            reachedEdge = reachedEdge || v == (c.start > 0.5 ? 1.0 : 0.0);
        }
        EXPECT_TRUE(reachedEdge) << c.expected << ": the clamp was taken";
    }
}

TEST_F(MultiParameterTest, TwoPluginsRandomizeFromOneSharedSequence)
{
    MultiPlugin other;
    // The two plug-ins take turns, and together they must use up the same list that a single
    // plug-in would. A generator for each plug-in would give the first value twice.
    MP* const turns[] = {&plugin.M(0), &other.M(0), &plugin.M(0), &other.M(0)};
    std::vector<double> const& expected = Sequence("randomize_plain_seed_99");
    ASSERT_EQ(expected.size(), 4u);
    MRandT<MRandBase, unsigned>::Global.SetSeed(99);
    for (int i = 0; i < 4; ++i)
    {
        turns[i]->Randomize(false);
        EXPECT_NEAR(turns[i]->GetParameter().GetEditedValue(), expected[i], 1e-12) << i;
    }
}

TEST_F(MultiParameterTest, ADrawOfAllOnesRandomizesAsZero)
{
    std::vector<double> const& expected = Sequence("randomize_all_ones");
    ASSERT_EQ(expected.size(), 3u);
    // The list carries the seed as its first entry, followed by the expected plain and smart
    // results. It is stored as a double and converted back here.
    auto const seed = static_cast<std::uint64_t>(expected[0]);
    auto& generator = MRandT<MRandBase, unsigned>::Global;
    generator.SetSeed(seed);
    ASSERT_EQ(generator.NextBits(), 0xFFFFFFFFu) << "the script's state draws all ones";
    MP& m = plugin.M(0);
    // The check above has used up the draw, so the seed is set again before each randomisation
    // that is to meet it.
    generator.SetSeed(seed);
    m.Randomize(false);
    EXPECT_EQ(m.GetParameter().GetEditedValue(), expected[1]);
    m.SetLoadedValue(0.5);
    generator.SetSeed(seed);
    m.Randomize(true);
    EXPECT_NEAR(m.GetParameter().GetEditedValue(), expected[2], 1e-12) << "the smart step's low end";
}

// ---------------------------------------------------------------------------
// threads

TEST_F(MultiParameterTest, TheAudioThreadNeverWaitsAndKeepsABusyUpdateForLater)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Host(m, 0.1);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // This thread plays the main thread: it takes the link set's lock and keeps it until the test
    // releases it.
    std::thread main(
        [&]
        {
            MLockerT<1> locker(m.GetLock());
            // Set after the lock is taken, so once the test sees the flag the lock is certainly
            // busy.
            held = true;
            while (!release)
                std::this_thread::yield();
        });
    while (!held)
        std::this_thread::yield();
    {
        MRealTimeScope realTime;
        // The lock is released further down by this same thread, so a wait for it here would hang
        // the test.
        m.GetParameter().SetParameterEdited(0.6);
        m.GetParameter().SetParameterProcessing(0.6);
        EXPECT_FALSE(m.Process(false, false)) << "the set's lock is busy";
    }
    // The value has changed but the target has not. The pending mark is the one record that an
    // update is still owed.
    EXPECT_TRUE(m.IsProcessPending());
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.1);
    release = true;
    main.join();
    // The lock is free again. No speed is set, so it is the pending mark that makes the question
    // answer yes and the pass apply the value.
    Block(m, 32);
    EXPECT_FALSE(m.IsProcessPending());
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.6) << "the next pass applied it";
}

TEST_F(MultiParameterTest, ABlockAsksForAPendingUpdateOnlyAfterOneWasLeftAndUntilItIsApplied)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    Host(m, 0.1);
    // Clears the general flag, so that a later request can come from nothing but the pending mark.
    plugin.anyMultiParameterProcessing.store(false);
    plugin.PreProcessAudioInitial(32);
    EXPECT_FALSE(plugin.beforeProcessingSwitch) << "nothing pending, nothing asked";

    // Each latch is used once: the first reports that the lock is held, the second lets the thread
    // go on.
    std::latch held(1);
    std::latch release(1);
    std::thread main(
        [&]
        {
            MLockerT<1> locker(m.GetLock());
            held.count_down();
            // The locker is still in scope while the thread waits here, so the lock stays taken
            // until the latch opens.
            release.wait();
        });
    held.wait();
    {
        MRealTimeScope realTime;
        Host(m, 0.6);
        EXPECT_FALSE(m.Process(false, false)) << "the set's lock is busy";
        ASSERT_TRUE(m.IsProcessPending());
        ASSERT_FALSE(plugin.anyMultiParameterProcessing.load()) << "only the pending mark makes a block ask";
        // Every block until the update is applied asks for it.
        for (int block = 0; block < 3; ++block)
        {
            // Reset before each block, so that a true afterwards was set by that block and not
            // left over from the one before.
            plugin.beforeProcessingSwitch = false;
            plugin.PreProcessAudioInitial(32);
            EXPECT_TRUE(plugin.beforeProcessingSwitch) << block;
        }
    }
    release.count_down();
    main.join();
    {
        MRealTimeScope realTime;
        // The pass is called directly, as the request has already been checked. It must apply the
        // waiting value and clear the mark.
        m.ProcessBeforeAudioProcessing(32);
    }
    EXPECT_FALSE(m.IsProcessPending());
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.6);
    for (int block = 0; block < 2; ++block)
    {
        // The switch is not reset by hand this time, so preparing a block has to clear it by
        // itself once nothing is asked for.
        plugin.PreProcessAudioInitial(32);
        EXPECT_FALSE(plugin.beforeProcessingSwitch) << "applied: no longer asked, block " << block;
    }
}

// Two plug-ins take the same edits, each followed by blocks as the core runs
// them (the question, then the meter and before-audio passes); the second
// asks every multiparameter in every block. The first answers a block from
// its last scan when nothing the question reads was written since: it must
// give the same switches and move the targets to the same bits, whatever
// the write and whichever thread made it.
TEST_F(MultiParameterTest, ABlockAnsweredFromTheLastScanMatchesAScanOfEveryMultiParameter)
{
    MultiPlugin reference;
    // Makes a link over the full range from 0 to 1 in a given plug-in, so both can be set up
    // alike. The target name must be set before the association is updated, as it is what gets
    // looked up. The new item is handed to the multiparameter and not deleted here.
    auto link = [](MultiPlugin& p, MP& m, char const* target)
    {
        auto* item = new Item(&p);
        item->targetID = target;
        item->UpdateParameterAssociation();
        item->fullRange = 4;
        item->value.SetParameterEdited(0.0);
        item->value.SetParameterProcessing(0.0);
        item->maxValue.SetParameterEdited(1.0);
        item->maxValue.SetParameterProcessing(1.0);
        m.Add(item);
    };
    // Takes a ratio, not seconds. By the square rule the speed of 0.05 used below is 0.05 * 0.05 *
    // 10 = 0.025, short enough to settle within the blocks after an edit.
    auto time = [](auto& parameter, double ratio)
    {
        parameter.SetParameterEdited(ratio);
        parameter.SetParameterProcessing(ratio);
    };
    for (MultiPlugin* p : {&plugin, &reference})
    {
        link(*p, p->M(0), "Mix");
        link(*p, p->M(1), "Size");
        link(*p, p->M(2), "Tone");
        time(p->M(0).speed, 0.05);
        p->M(1).mode = MMultiParameterMode::Switch;
        time(p->M(1).switchTime, 0.02);
        p->M(2).mode = MMultiParameterMode::Trigger;
        time(p->M(2).switchTime, 0.01);
        p->UpdateAnyMultiParameterProcessing();
        for (int i = 0; i < 3; ++i)
            p->M(i).Initialize();
    }
    ASSERT_TRUE(plugin.anyMultiParameterProcessing.load());

    // The edit is a plain function pointer, so it captures nothing and works just on the plug-in
    // it is given. The same edit can then be made on both.
    struct Edit
    {
        char const* name;
        void (*apply)(MultiPlugin&);
    };
    // The order matters, since the edits build on each other: repeating a host value is no change
    // only after it was set, and the meter is turned back after it was made.
    Edit const edits[] = {
        {"nothing",
         [](MultiPlugin&) {
         }},
        {"a host value to slew to",
         [](MultiPlugin& p)
         {
             p.M(0).GetParameter().SetParameterProcessing(0.9);
         }},
        {"the same host value again",
         [](MultiPlugin& p)
         {
             p.M(0).GetParameter().SetParameterProcessing(0.9);
         }},
        {"a host value from another thread",
         [](MultiPlugin& p)
         {
             std::thread other([&p] { p.M(0).GetParameter().SetParameterProcessing(0.2); });
             // Joined at once, so the write has happened before the first block although another
             // thread made it.
             other.join();
         }},
        {"a switch crossing its middle",
         [](MultiPlugin& p)
         {
             p.M(1).GetParameter().SetParameterProcessing(0.8);
         }},
        {"a switch's position set",
         [](MultiPlugin& p)
         {
             // This moves the switch without touching its host value, so a comparison of host
             // values alone would miss it.
             p.M(1).SetTransitionPosition(0.0);
         }},
        {"a trigger pressed",
         [](MultiPlugin& p)
         {
             p.M(2).GetParameter().SetParameterProcessing(1.0);
         }},
        {"a re-initialised slew",
         [](MultiPlugin& p)
         {
             p.M(0).Initialize();
         }},
        {"a meter made and its target moved",
         [](MultiPlugin& p)
         {
             p.M(3).mode = MMultiParameterMode::Meter;
             // The mode is a plain field, so the flag for the passes has to be brought up to date
             // by hand after the change.
             p.UpdateAnyMultiParameterProcessing();
             p.tone.SetParameterEdited(0.3);
         }},
        {"the meter back to a plain value",
         [](MultiPlugin& p)
         {
             p.M(3).mode = MMultiParameterMode::Normal;
             p.UpdateAnyMultiParameterProcessing();
         }},
        {"a state's values loaded beside the blocks",
         [](MultiPlugin& p)
         {
             p.M(0).SetLoadedValue(0.6);
         }},
        {"an update left pending by a busy lock",
         [](MultiPlugin& p)
         {
             std::latch held(1);
             std::latch release(1);
             std::thread main(
                 [&]
                 {
                     MLockerT<1> locker(p.M(1).GetLock());
                     held.count_down();
                     release.wait();
                 });
             held.wait();
             {
                 MRealTimeScope realTime;
                 // The lock is held by the other thread, so this leaves an update pending. The
                 // lock is free again before the blocks run, and the first of them can apply it.
                 p.M(1).Process(false, false);
             }
             release.count_down();
             main.join();
         }},
    };
    int asked = 0;
    for (Edit const& edit : edits)
    {
        edit.apply(plugin);
        edit.apply(reference);
        for (int block = 0; block < 40; ++block)
        {
            for (MultiPlugin* p : {&plugin, &reference})
            {
                MRealTimeScope realTime;
                // Withdraws the note that the last scan found nothing, which makes the reference
                // look at its multiparameters again in each block.
                if (p == &reference)
                    p->multiParameterScanQuiet = false;
                p->PreProcessAudioInitial(32);
                // Meters run first, followed by the before-audio pass, each just when its switch
                // asks for it.
                if (p->meterSwitch)
                    for (int i = 0; i < 4; ++i)
                        p->M(i).ProcessMetersBeforeAudioProcessing(32);
                if (p->beforeProcessingSwitch)
                    for (int i = 0; i < 4; ++i)
                        p->M(i).ProcessBeforeAudioProcessing(32);
            }
            asked += plugin.beforeProcessingSwitch ? 1 : 0;
            // Asserted and not just expected: after one different block the two plug-ins would
            // drift apart and later messages would say little.
            ASSERT_EQ(plugin.beforeProcessingSwitch, reference.beforeProcessingSwitch) << edit.name << " " << block;
            ASSERT_EQ(plugin.meterSwitch, reference.meterSwitch) << edit.name << " " << block;
            ASSERT_EQ(plugin.subBlockSize, reference.subBlockSize) << edit.name << " " << block;
            for (auto [mine, theirs] :
                 {std::pair{&plugin.mix, &reference.mix}, std::pair{&plugin.size, &reference.size},
                  std::pair{&plugin.tone, &reference.tone}})
                ASSERT_EQ(mine->GetParameterEdited(), theirs->GetParameterEdited()) << edit.name << " " << block;
            // The multiparameters' own values are compared too, so a slew that is off by one block
            // is found even when the target does not show it.
            for (int i = 0; i < 4; ++i)
            {
                ASSERT_EQ(plugin.M(i).GetParameter().GetParameterProcessing(),
                          reference.M(i).GetParameter().GetParameterProcessing())
                    << edit.name << " " << block;
                ASSERT_EQ(plugin.M(i).GetSmoothedValue(), reference.M(i).GetSmoothedValue())
                    << edit.name << " " << block;
            }
        }
        // Every edit but the empty ones settles within its blocks, so the
        // last blocks of each are the quiet ones answered from a scan.
        EXPECT_FALSE(plugin.beforeProcessingSwitch) << edit.name << ": settled";
    }
    // There are 12 edits of 40 blocks each, 480 in all. Without a fair number of requests the
    // comparison could pass with both plug-ins idle.
    EXPECT_GT(asked, 40) << "the edits made the blocks ask for the passes";
}

TEST_F(MultiParameterTest, ReEntryIsDetectedPerThread)
{
    MP& m = plugin.M(0);
    Link(m, "Mix");
    // Writing the target calls back: on the same thread that is re-entry;
    // another thread's Process is not, and only finds the lock busy.
    struct Probe : MEventTarget
    {
        void OnEdited(MOnNotifyParams&)
        {
            // The nested Process call could write the target and call back again. The mark is set
            // before that call, so the probe does its work just once.
            if (done)
                return;
            done = true;
            sameThread = multi->Process(false, true);
            // Started and joined inside the callback, while the outer Process is still busy with
            // the links. If this second call waited for the lock, neither thread would go on.
            std::thread audio(
                [this]
                {
                    MRealTimeScope realTime;
                    otherThread = multi->Process(false, true);
                    otherPending = multi->IsProcessPending();
                });
            audio.join();
        }
        MP* multi = nullptr;
        bool done = false;
        // The results start as the opposite of what is expected, so a callback that did not run
        // cannot pass the test.
        bool sameThread = true;
        bool otherThread = true;
        bool otherPending = false;
    } probe;
    probe.multi = &m;
    plugin.mix.OnChangeProcessing.Add(&probe, &Probe::OnEdited);
    // Sets off the whole chain: the host value makes the multiparameter process, it writes mix,
    // and the change event of mix runs the probe in the middle of that.
    Host(m, 0.8);
    EXPECT_TRUE(probe.done);
    EXPECT_FALSE(probe.sameThread);
    EXPECT_FALSE(probe.otherThread);
    EXPECT_TRUE(probe.otherPending) << "not mistaken for re-entry: left for the next pass";
}

} // namespace

} // namespace MMultiParameterTestFile
