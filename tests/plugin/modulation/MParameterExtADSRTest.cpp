/*
 * Checks the envelope-generator extension by building a plug-in, a MADSR and an extension in each
 * test and reading the results back from all three. Version, visibility and features are set
 * before Create, which binds the wrappers to the model's edited and processing arrays;
 * registration then lists them in the plug-in. Edits, host writes and directly raised setting
 * events are followed into those arrays and the changed mark. Some notifications are queued, so a
 * test that counts them runs the global event processor itself, and the fixture drains whatever
 * remains.
 */
#include "modulation/MParameterExtADSR.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "events/MDeferredNotification.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationProcessor.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterExtADSRTestFile
{

namespace
{

class ADSRExtensionTest : public CoreTest
{
protected:
    // Pending notifications are serviced before the event queue runs, so an event queued by one of
    // them is still executed here and does not stay in the global processor for the next test. The
    // local objects of the test body are already destroyed at this point.
    void TearDown() override
    {
        MDeferredNotification::ServicePending();
        MEventProcessor::Global.ExecuteEvents();
        CoreTest::TearDown();
    }

    // The host names the extension adds to the plug-in's registry.
    static std::vector<std::string> Registered(CorePlugin& plugin, MParameterExtADSR& extension)
    {
        // The plug-in may hold entries before the extension adds its own, so the count taken first
        // marks where the extension's run begins, and the names before it stay out of the
        // comparison.
        int const first = plugin.GetAutomationCount();
        extension.AddParametersToPlugin(plugin);
        std::vector<std::string> names;
        for (int i = first; i < plugin.GetAutomationCount(); ++i)
            names.push_back(plugin.GetAutomaton(i).hostName);
        return names;
    }
};

} // namespace

TEST_F(ADSRExtensionTest, RegistrationOrderForEachFeatureSet)
{
    using V = std::vector<std::string>;
    // One row per combination of the two features. With both on, the list has 21 names, and the
    // seven placeholders carry their zero-based position, for example "Reserved 6" at index 6
    // between the tremolo fade-in and the sustain. Without slots the same order closes up to 14
    // names. Without tremolo ten remain, and the slots feature then adds a single unnumbered
    // placeholder at the end.
    struct Case
    {
        bool tremolo, slots;
        V expected;
    } const cases[] = {
        {true, true, V{"Delay",        "Attack",       "Hold",        "Decay",         "Release",     "Tremolo fade-in",
                       "Reserved 6",   "Sustain",      "Smoothing",   "Hold level",    "Tremolo",     "Reserved 11",
                       "Reserved 12",  "Attack shape", "Decay shape", "Release shape", "Reserved 16", "Reserved 17",
                       "Tremolo rate", "Reserved 19",  "Reserved 20"}},
        {true, false,
         V{"Delay", "Attack", "Hold", "Decay", "Release", "Tremolo fade-in", "Sustain", "Smoothing", "Hold level",
           "Tremolo", "Attack shape", "Decay shape", "Release shape", "Tremolo rate"}},
        {false, true,
         V{"Delay", "Attack", "Hold", "Decay", "Release", "Sustain", "Smoothing", "Attack shape", "Decay shape",
           "Release shape", "Reserved"}},
        {false, false,
         V{"Delay", "Attack", "Hold", "Decay", "Release", "Sustain", "Smoothing", "Attack shape", "Decay shape",
           "Release shape"}},
    };
    for (Case const& c : cases)
    {
        CorePlugin plugin;
        MADSR adsr;
        MParameterExtADSR extension;
        // Visibility and features have to stand before Create: a hidden extension loses its
        // ReservedSlots bit there, as the next test shows, and the rows with slots would then miss
        // their placeholders.
        extension.hostVisible = 1;
        extension.features = static_cast<std::uint8_t>((c.tremolo ? MParameterExtADSR::TremoloFeatures : 0) |
                                                       (c.slots ? MParameterExtADSR::ReservedSlots : 0));
        extension.Create(plugin, adsr, MStringT<60>(), 0, nullptr);
        // The two flags are streamed one after the other, so a failure in the row with tremolo but
        // no slots prints "10".
        EXPECT_EQ(Registered(plugin, extension), c.expected) << c.tremolo << c.slots;
    }
}

TEST_F(ADSRExtensionTest, WithoutHostVisibilityNoPlaceholderIsRegistered)
{
    CorePlugin plugin;
    MADSR adsr;
    MParameterExtADSR extension;
    extension.features = MParameterExtADSR::TremoloFeatures | MParameterExtADSR::ReservedSlots;
    extension.Create(plugin, adsr, MStringT<60>(), 0, nullptr);
    // Create itself takes the ReservedSlots bit out of the features. Registration therefore yields
    // the 14 names of the tremolo set, although the reserved wrappers still exist as members and
    // can be asked for their flags below.
    EXPECT_EQ(extension.features, MParameterExtADSR::TremoloFeatures);
    std::vector<std::string> const names = Registered(plugin, extension);
    EXPECT_EQ(names.size(), 14u);
    EXPECT_FALSE(extension.attack.HasFlag(MParameter::FlagShownToHost));
    EXPECT_FALSE(extension.reserved[6].HasFlag(MParameter::FlagShownToHost));
}

TEST_F(ADSRExtensionTest, IdsDefaultsAndRanges)
{
    CorePlugin plugin;
    MADSR adsr;
    // Two model values set before Create tell the default rules apart. The attack wrapper adopts
    // 0.02 as its default, while the sustain wrapper keeps 1.0 as its default and shows 0.3 merely
    // as its edited value.
    adsr.edited[MADSR::Attack] = 0.02;
    adsr.edited[MADSR::Sustain] = 0.3;
    MParameterExtADSR extension;
    extension.version = 42;
    extension.hostVisible = 1;
    extension.Create(plugin, adsr, MStringT<60>(), 0, nullptr);
    EXPECT_EQ(adsr.extension, &extension);
    struct Case
    {
        MParameterDoubleBase* wrapper;
        char const* name;
        char const* id;
    } const cases[] = {{&extension.delay, "Delay", "Delay"},
                       {&extension.tremoloFadeIn, "Tremolo fade-in", "TremoloFadeIn"},
                       {&extension.holdLevel, "Hold level", "HoldLevel"},
                       {&extension.attackShape, "Attack shape", "AttackShape"},
                       {&extension.tremoloRate, "Tremolo rate", "TremoloRate"},
                       {&extension.tremolo, "Tremolo", "Tremolo"}};
    // The identifier is compared separately from the display name because the two differ: "Tremolo
    // fade-in" has the identifier "TremoloFadeIn", without the space and the hyphen.
    for (Case const& c : cases)
    {
        EXPECT_EQ(Text(c.wrapper->GetName()), c.name);
        EXPECT_EQ(Text(c.wrapper->GetIdentifier()), c.id);
        EXPECT_EQ(c.wrapper->GetHostNumber(), 42);
        EXPECT_TRUE(c.wrapper->HasFlag(MParameter::FlagShownToHost));
    }
    EXPECT_EQ(extension.attack.value.GetDefault(), 0.02) << "the model value at Create";
    EXPECT_EQ(extension.attack.value.GetMaximum(), 10.0);
    EXPECT_EQ(extension.sustain.value.GetDefault(), 1.0) << "level wrappers keep their own default";
    EXPECT_EQ(extension.smoothing.value.GetDefault(), 0.0);
    EXPECT_EQ(extension.attackShape.value.GetMinimum(), -1.0);
    EXPECT_EQ(extension.tremoloRate.value.GetMinimum(), MADSR::MinTremoloRate);
    EXPECT_EQ(extension.tremoloRate.value.GetMaximum(), MADSR::MaxTremoloRate);
    EXPECT_DOUBLE_EQ(extension.tremoloRate.value.GetDefault(), MADSR::DefTremoloRate);
    EXPECT_EQ(extension.smoothing.value.GetInc(), 0.00025);
    EXPECT_EQ(extension.smoothing.value.GetMaxInc(), 0.0025);
    EXPECT_EQ(adsr.edited[MADSR::Sustain], 0.3) << "Create leaves the model's numbers alone";
    EXPECT_EQ(extension.sustain.GetEditedValue(), 0.3) << "bound to the model";
}

TEST_F(ADSRExtensionTest, HostRatioOneOnAttackWritesTheProcessingValueAndMarksTheModel)
{
    CorePlugin plugin;
    MADSR adsr;
    MParameterExtADSR extension;
    extension.hostVisible = 1;
    extension.Create(plugin, adsr, MStringT<60>(), 0, nullptr);
    // Cleared after Create, so that the mark of 1 below can come from nothing but the host's
    // write. That write passes a ratio of the range: 1.0 lands on the attack maximum, 10.0, and
    // the edited value stays at 0.01.
    adsr.changed = 0;
    extension.attack.SetParameterProcessing(1.0);
    EXPECT_EQ(adsr.processing[MADSR::Attack], 10.0);
    EXPECT_EQ(adsr.edited[MADSR::Attack], 0.01);
    EXPECT_EQ(adsr.changed.load(), 1);
}

TEST_F(ADSRExtensionTest, AFieldEditWithoutAWrapperStillReachesProcessing)
{
    CorePlugin plugin;
    MADSR adsr;
    MParameterExtADSR extension;
    extension.features = 0;
    extension.Create(plugin, adsr, MStringT<60>(), 0, nullptr);
    adsr.edited[MADSR::Tremolo] = 0.6;
    adsr.edited[MADSR::Sustain] = 0.2;
    MOnNotifyParams record(nullptr, nullptr);
    // The setting's event is raised by hand after the edited array was written directly. Only the
    // tremolo event runs, yet the sustain must arrive in the processing array too, because the
    // handler copies the whole set instead of the one field.
    adsr.onSettingChange[MADSR::Tremolo].ExecuteImmediately(record);
    EXPECT_EQ(adsr.processing[MADSR::Tremolo], 0.6);
    EXPECT_EQ(adsr.processing[MADSR::Sustain], 0.2) << "all fourteen are copied";
    EXPECT_EQ(adsr.changed.load(), 1);
}

TEST_F(ADSRExtensionTest, RegisteringWithThePluginLetsItAddTheParameters)
{
    CorePlugin plugin;
    MADSR adsr;
    MParameterExtADSR extension;
    extension.hostVisible = 1;
    // The fourth argument is 1 here and 0 in the other tests. It enters the extension with the
    // plug-in, so InitializeParameters finds the wrappers without a call to AddParametersToPlugin.
    extension.Create(plugin, adsr, MStringT<60>(), 1, nullptr);
    plugin.InitializeParameters(0);
    EXPECT_GE(plugin.GetParameterIndex(extension.tremoloRate), 0);
    EXPECT_GE(plugin.GetParameterIndex(extension.delay), 0);
}

TEST_F(ADSRExtensionTest, EditsForwardToTheModelsAllChangeEvent)
{
    // The counter is declared before the model and is therefore destroyed after it, so the model's
    // event does not refer to a dead target during its lifetime.
    struct Counter : MEventTarget
    {
        void On(MOnNotifyParams&) { ++count; }
        int count = 0;
    } counter;
    CorePlugin plugin;
    MADSR adsr;
    adsr.onAnyChange.Add(&counter, &Counter::On);
    MParameterExtADSR extension;
    extension.hostVisible = 1;
    extension.Create(plugin, adsr, MStringT<60>(), 0, nullptr);
    extension.decay.SetParameterEdited(0.5);
    // Only a move away from the starting 0.01 is checked; how the ratio 0.5 maps onto the decay
    // range does not matter for the forwarding.
    EXPECT_NE(adsr.edited[MADSR::Decay], 0.01);
    // The wrapper's change runs first and queues the model's event again.
    MEventProcessor::Global.ExecuteEvents();
    MEventProcessor::Global.ExecuteEvents();
    // Two passes over the queue must still give one call: the single edit is announced once, not
    // once per pass.
    EXPECT_EQ(counter.count, 1);
}

TEST_F(ADSRExtensionTest, AManagerGivesEveryWrapperAModulationProcessor)
{
    CorePlugin plugin;
    MADSR adsr;
    MModulationManager manager;
    MParameterExtADSR extension;
    // With all features off the tremolo wrappers are not declared as parameters, which makes the
    // check on the tremolo rate show that processors are handed out regardless of that.
    extension.features = 0;
    extension.Create(plugin, adsr, MStringT<60>(), 0, &manager);
    EXPECT_EQ(extension.modulationManager, &manager);
    EXPECT_NE(extension.attack.GetModulationProcessor(), nullptr);
    EXPECT_NE(extension.tremoloRate.GetModulationProcessor(), nullptr) << "declared or not";
    EXPECT_TRUE(extension.release.HasFlag(MParameter::FlagModulated));

    // The stage times and shapes drift by 0.1; delay, smoothing, hold level
    // and the tremolo keep the processor's own default (0).
    struct Case
    {
        MParameterDoubleBase* wrapper;
        double drift;
    };
    Case const cases[] = {
        {&extension.attack, 0.1},        {&extension.hold, 0.1},         {&extension.decay, 0.1},
        {&extension.release, 0.1},       {&extension.sustain, 0.1},      {&extension.attackShape, 0.1},
        {&extension.decayShape, 0.1},    {&extension.releaseShape, 0.1}, {&extension.delay, 0.0},
        {&extension.smoothing, 0.0},     {&extension.holdLevel, 0.0},    {&extension.tremolo, 0.0},
        {&extension.tremoloFadeIn, 0.0}, {&extension.tremoloRate, 0.0},
    };
    for (Case const& c : cases)
    {
        // Default and processing value are compared separately. A default of 0.1 alone would not
        // prove that the value used while processing had followed it.
        auto& drift = c.wrapper->GetModulationProcessor()->GetData().analogDrift;
        EXPECT_DOUBLE_EQ(drift.value.GetDefault(), c.drift) << Text(c.wrapper->GetName());
        EXPECT_DOUBLE_EQ(drift.GetProcessingValue(), c.drift) << Text(c.wrapper->GetName());
    }
}

} // namespace MParameterExtADSRTestFile
