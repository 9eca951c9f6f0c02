/*
 * Checks the parameter object apart from its storage: its texts and identifiers, its registration
 * with a plug-in, its modulation processor, its link to an editor control and the notifications a
 * change sends out. The notification tests share one path: a change reports some events at once
 * and puts one Change event in the global queue, which runs when ServiceEvents is called.
 * EventRecorder collects the event names and Take hands them over and empties the record, so the
 * order of Take and ServiceEvents decides which events a check sees.
 */
#include "parameters/MParameter.h"

#include "ParameterTestSupport.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationProcessor.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

#include <gtest/gtest.h>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterTestFile
{

namespace
{

using Percent = MParameterDoubleT<MValuePercents>;

// A parameter whose editor state reaches the test through the hook.
struct EditorStateProbe
{
    // Static, so the hook can record without holding a reference to the probe. The count is a
    // running total: 0 before there is an editor, 1 after SetupGUI, and still 1 once the editor is
    // gone.
    static inline int calls = 0;
    static inline bool enabled = false;
    static inline bool visible = false;
    static void Apply(MControl&, bool on, bool shown)
    {
        ++calls;
        enabled = on;
        visible = shown;
    }
};

} // namespace

TEST(Parameter, InitializeSetsNameIdentifierHelpAndStoredFlag)
{
    // An empty identifier falls back to the name, and "~" leaves it empty and clears the stored
    // flag. Without a name the identifier stays empty even when one is given, as the "Level" row
    // shows, though the parameter still counts as stored.
    struct Case
    {
        char const* name;
        char const* id;
        char const* expectedName;
        char const* expectedId;
        bool stored;
    } const cases[] = {
        {"Gain", "Level", "Gain", "Level", true},
        {"Gain", "", "Gain", "Gain", true},
        {"Gain", "~", "Gain", "", false},
        {"", "Level", "", "", true},
        {"", "~", "", "", false},
    };
    for (Case const& c : cases)
    {
        Percent parameter;
        parameter.Initialize(nullptr, c.name, c.id, "help text");
        EXPECT_EQ(Text(parameter.GetName()), c.expectedName) << c.name << "/" << c.id;
        EXPECT_EQ(Text(parameter.GetIdentifier()), c.expectedId) << c.name << "/" << c.id;
        EXPECT_EQ(Text(parameter.GetHelpMessage()), "help text") << c.name << "/" << c.id;
        EXPECT_EQ(parameter.IsStored(), c.stored) << c.name << "/" << c.id;
        EXPECT_EQ(parameter.GetOwner(), nullptr);
    }
}

// The help text, the second name and the short name live in a record few
// parameters have: each reads empty until given, each keeps its own text,
// and an empty help text from a declaration leaves them all empty.
TEST(Parameter, TextsFewParametersHaveAreKeptApartAndReadEmptyUntilGiven)
{
    struct Case
    {
        char const* what;
        // The lambdas capture nothing, so they convert to plain function pointers and fit in the
        // table.
        void (*give)(Percent&);
        char const* help;
        char const* alternative;
        char const* shortName;
    } const cases[] = {
        {"nothing", [](Percent& p) { p.Initialize(nullptr, "Mix", "", ""); }, "", "", ""},
        {"help", [](Percent& p) { p.Initialize(nullptr, "Mix", "", "How much"); }, "How much", "", ""},
        {"second name", [](Percent& p) { p.SetAlternativeName("Blend"); }, "", "Blend", ""},
        {"short name", [](Percent& p) { p.SetShortName("M"); }, "", "", "M"},
        {"section",
         [](Percent& p)
         {
             p.Initialize(nullptr, "Mix", "", "");
             // Adding a section sets the short name to the name as it was before, here "Mix".
             p.InsertSectionName("Early");
         },
         "", "", "Mix"},
        {"all, then help emptied",
         [](Percent& p)
         {
             p.Initialize(nullptr, "Mix", "", "How much");
             p.SetAlternativeName("Blend");
             p.SetShortName("M");
             p.SetHelpText("");
         },
         "", "Blend", "M"},
    };
    for (Case const& c : cases)
    {
        Percent parameter;
        // Receives nothing itself, which catches texts that end up in storage shared between
        // parameters.
        Percent other;
        c.give(parameter);
        EXPECT_EQ(Text(parameter.GetHelpText()), c.help) << c.what;
        EXPECT_EQ(Text(parameter.GetHelpMessage()), c.help) << c.what;
        EXPECT_EQ(Text(parameter.GetAlternativeName()), c.alternative) << c.what;
        EXPECT_EQ(Text(parameter.GetShortName()), c.shortName) << c.what;
        EXPECT_TRUE(other.GetHelpText().IsEmpty() && other.GetAlternativeName().IsEmpty() &&
                    other.GetShortName().IsEmpty())
            << c.what;
    }
}

TEST(Parameter, InitializeWithPluginOwnsAndListsInDeclarationOrder)
{
    TestPlugin plugin;
    Percent first, second;
    first.Initialize(&plugin, "A", "", "");
    // A parameter that is not stored is still owned and listed; "~" affects storing alone.
    second.Initialize(&plugin, "B", "~", "");
    // ASSERT rather than EXPECT, because the two lookups below need both entries to exist.
    ASSERT_EQ(plugin.GetParameterListCount(), 2);
    EXPECT_EQ(&plugin.GetParameterListItem(0), &first);
    EXPECT_EQ(&plugin.GetParameterListItem(1), &second);
    EXPECT_EQ(second.GetOwner(), &plugin);
}

TEST(Parameter, StorageIdentifierPrefixesAndTrims)
{
    // Trimming drops a number at the end together with the space before it, so "Band 1" becomes
    // "Band". The two keep flags bring single digits back without the space: for "Band 12",
    // keeping the last gives "Band2", the second to last "Band1", and both "Band12". A number in
    // the middle, as in "Low 3 Gain", is left alone, and so is a name whose parameter is not
    // trimmable.
    struct Case
    {
        char const* id;
        bool newStyle;
        bool trimmed;
        bool trimmable;        // editor flag 4
        bool keepLast;         // flag-word bit 22
        bool keepSecondToLast; // bit 23
        char const* expected;
    } const cases[] = {
        {"Gain", true, false, true, false, false, "#Gain"},
        {"Gain", false, false, true, false, false, "parameterGain"},
        {"Band 1", true, false, true, false, false, "#Band 1"},
        {"Band 1", true, true, true, false, false, "#Band"},
        {"Band 1", false, true, true, false, false, "parameterBand"},
        {"Band 12", true, true, false, false, false, "#Band 12"},
        {"Band12", true, true, true, true, true, "#Band12"},
        {"Band 12", true, true, true, true, true, "#Band12"},
        {"Band 12", true, true, true, true, false, "#Band2"},
        {"Band 12", true, true, true, false, true, "#Band1"},
        {"Low 3 Gain", true, true, true, false, false, "#Low 3 Gain"},
    };
    for (Case const& c : cases)
    {
        Percent parameter;
        parameter.Initialize(nullptr, "name", c.id, "");
        parameter.SetEditorFlag(MParameterWithGUI::EditorTrimmable, c.trimmable);
        parameter.SetFlag(MParameter::FlagKeepsLast, c.keepLast);
        parameter.SetFlag(MParameter::FlagKeepsSecondToLast, c.keepSecondToLast);
        EXPECT_EQ(Text(parameter.GetStorageIdentifier(c.newStyle, c.trimmed)), c.expected) << c.id;
    }
}

TEST(Parameter, SectionNameJoinsWithOneSeparator)
{
    // The separator " - " is left out when the section already ends with exactly that, or when
    // either part is empty. "Band 1 -" lacks the final space, so it gets a whole separator and
    // ends up with two dashes.
    struct Case
    {
        char const* section;
        char const* name;
        char const* expected;
    } const cases[] = {
        {"Band 1", "Gain", "Band 1 - Gain"},
        {"Band 1 - ", "Gain", "Band 1 - Gain"},
        {"Band 1 -", "Gain", "Band 1 - - Gain"},
        {"", "Gain", "Gain"},
        {"Band 1", "", "Band 1"},
        {"", "", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Text(MParameter::AppendSectionName(c.section, c.name)), c.expected) << c.section;
}

TEST(Parameter, AddParameterNamesTheHostEntryAndTakesOwnerless)
{
    TestPlugin plugin, other;
    Percent ownerless, owned;
    ownerless.SetD(nullptr, "Mix", "", "");
    owned.SetD(&other, "Drive", "", "");
    // Records are held by value: the returned one is valid until the next
    // registration.
    MAudioPluginBase::MAutomaton* const returned = &plugin.AddParameter(ownerless, "Reverb");
    EXPECT_EQ(returned, &plugin.GetAutomaton(0));
    // With an empty section the host name is the bare parameter name, without a separator.
    plugin.AddParameter(owned, "");
    ASSERT_EQ(plugin.GetAutomationCount(), 2);
    MAudioPluginBase::MAutomaton* entry = &plugin.GetAutomaton(0);
    EXPECT_STREQ(entry->hostName, "Reverb - Mix");
    EXPECT_STREQ(plugin.GetAutomaton(1).hostName, "Drive");
    EXPECT_EQ(entry->automationIndex, -1);
    EXPECT_EQ(entry->lastSentValue, 0.0);
    EXPECT_FALSE(entry->suppressStartAutomation);
    // Registration makes the plug-in the owner of a parameter that has none. A parameter that
    // already has an owner can be registered with another plug-in without changing hands.
    EXPECT_EQ(ownerless.GetOwner(), &plugin);
    EXPECT_EQ(owned.GetOwner(), &other) << "an owner stays";
}

TEST(Parameter, EnableModulationMakesOneProcessorForItsPlugin)
{
    TestPlugin plugin;
    MModulationManager manager;
    Percent parameter;
    parameter.SetD(&plugin, "Mix", "", "");
    EXPECT_EQ(parameter.GetModulationProcessor(), nullptr);
    parameter.EnableModulation(manager);
    MModulationProcessor* const processor = parameter.GetModulationProcessor();
    ASSERT_NE(processor, nullptr);
    // A repeated call has to keep the first processor, since other code may hold its address and
    // its settings would be lost with a new one.
    parameter.EnableModulation(manager);
    EXPECT_EQ(parameter.GetModulationProcessor(), processor);
    EXPECT_TRUE(parameter.HasFlag(MParameter::FlagModulated));
    EXPECT_EQ(processor->GetParameter(), &parameter);
    EXPECT_EQ(processor->GetPlugin(), &plugin);
    EXPECT_EQ(processor->GetManager(), &manager);

    // The parameter, then its processor's eighteen.
    parameter.AddParametersToPlugin(plugin, "Section");
    // ASSERT guards the lookup of entry 0 below. The exact count also shows that neither SetD nor
    // EnableModulation had registered anything before this call.
    ASSERT_EQ(plugin.GetAutomationCount(), 19);
    EXPECT_STREQ(plugin.GetAutomaton(0).hostName, "Section - Mix");
}

TEST(Parameter, EditorStateReachesOnlyAnExistingEditor)
{
    // Only the editor state is looked at; the other steps do nothing, as
    // without a GUI.
    struct Controls final : MParameterEditorControls
    {
        void ApplyEditorState(MControl& editor, bool enabled, bool visible) override
        {
            EditorStateProbe::Apply(editor, enabled, visible);
        }
        void ApplySwitchState(MControl&, bool) override {}
        void ConnectEditor(MParameter&, MControl&, bool, bool) override {}
        MTagSet<16> const* GetControlTags(MControl&) override { return nullptr; }
    } controls;
    // Installs the controls for this scope. The parameter is declared after it and is therefore
    // destroyed while the service is still in place.
    MScopedService<MParameterEditorControls> installed(MParameterEditorControls::Installed, controls);
    Percent parameter;
    parameter.UpdateEditorState();
    EXPECT_EQ(EditorStateProbe::calls, 0);

    // The hook receives the pointer only; it never looks inside here.
    alignas(8) unsigned char standIn[64] = {};
    parameter.SetEditor(reinterpret_cast<MControl*>(standIn));
    // Set after the editor is attached, yet the count below is exactly 1: neither attaching the
    // editor nor changing the flag calls the hook, and SetupGUI passes on the state.
    parameter.SetFlag(MParameter::FlagEnabled, false);
    parameter.SetupGUI();
    EXPECT_EQ(EditorStateProbe::calls, 1);
    EXPECT_FALSE(EditorStateProbe::enabled);
    EXPECT_TRUE(EditorStateProbe::visible);

    // Drops the pointer to the buffer, which goes out of scope before the parameter does. Later
    // updates then have no control to reach.
    parameter.RemoveEditorReferences();
    parameter.UpdateEditorState();
    EXPECT_EQ(EditorStateProbe::calls, 1);
}

TEST_F(ParameterTest, EditsBetweenTwoServicesRunTheChangeHandlersOnce)
{
    Percent parameter;
    parameter.SetD(nullptr, "Mix", "", "");
    EventRecorder recorder(parameter);
    EXPECT_TRUE(parameter.SetParameterEdited(0.25));
    EXPECT_TRUE(parameter.SetParameterEdited(0.5));
    // The arguments are the host flag, the immediate flag and a third one; this call skips the
    // host and asks for immediate processing. Together with the two edits it makes three changes,
    // which still leave one queued event.
    parameter.NotifyChanged(0, 1, 1);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 1);
    // Throws away what the edits reported at once, so the next Take shows what the service run
    // adds.
    recorder.Take();
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "Change");
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "");
    // An edit after the queue has run has to queue again, which fails if the parameter still
    // believes its event is pending.
    parameter.SetParameterEdited(0.75);
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "Change");
    EXPECT_TRUE(recorder.sendersRight);
}

TEST_F(ParameterTest, ChangeWithoutHandlersQueuesNothing)
{
    Percent parameter;
    // No recorder is attached here, so the parameter has no handlers to call later.
    parameter.SetD(nullptr, "Mix", "", "");
    parameter.SetParameterEdited(0.25);
    parameter.NotifyChanged(1, 0, 1);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);
}

TEST_F(ParameterTest, NotifyChangedPlaysIntoProcessingTellsTheHostThenQueues)
{
    // The processing value follows at once unless the parameter is connected, not stepped and not
    // changed immediately; in that one combination StartAutomation is reported instead. The host
    // flag decides whether Edited is added, as the first and last rows show.
    struct Case
    {
        bool connected;
        bool stepped;
        bool immediate;
        bool toHost;
        char const* atOnce;
        bool processingFollows;
    } const cases[] = {
        {true, false, false, true, "StartAutomation Edited", false},
        {true, true, false, true, "Processing Edited", true},
        {false, false, false, true, "Processing Edited", true},
        {true, false, true, true, "Processing Edited", true},
        {true, false, false, false, "StartAutomation", false},
    };
    for (Case const& c : cases)
    {
        Percent parameter;
        parameter.SetD(nullptr, "Mix", "", "");
        parameter.SetFlag(MParameter::FlagConnected, c.connected);
        parameter.SetFlag(MParameter::FlagStepped, c.stepped);
        EventRecorder recorder(parameter);
        // Sets the value without notifying anyone, so each event recorded comes from the
        // NotifyChanged call below.
        parameter.value.SetValue(0.75);
        parameter.NotifyChanged(c.toHost, c.immediate, 1);
        EXPECT_EQ(recorder.Take(), c.atOnce) << c.connected << c.stepped << c.immediate;
        EXPECT_EQ(parameter.GetProcessingValue() == 0.75, c.processingFollows);
        ServiceEvents();
        // Change is held back to the service run in each case, whatever was reported at once.
        EXPECT_EQ(recorder.Take(), "Change");
        EXPECT_TRUE(recorder.sendersRight);
    }
}

TEST_F(ParameterTest, EditorChangeHandlerIsTheFullNotification)
{
    Percent parameter;
    parameter.SetD(nullptr, "Mix", "", "");
    EventRecorder recorder(parameter);
    MOnNotifyParams params;
    // Gives the same events as the unconnected row in the previous test, so an edit made in the
    // editor both reaches processing and tells the host.
    parameter.OnParameterChangeHandler(params);
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "Processing Edited Change");
}

TEST_F(ParameterTest, NewProcessingValueMarksTheOwnerWhenAsked)
{
    for (bool marks : {true, false})
    {
        TestPlugin plugin;
        Percent parameter;
        parameter.SetD(&plugin, "Mix", "", "");
        parameter.SetFlag(MParameter::FlagMarksUpdate, marks);
        // Checked first to show that declaring the parameter and setting the flag have not marked
        // the plug-in, so a mark found later comes from the new processing value.
        EXPECT_FALSE(plugin.TakeUpdateNeeded());
        parameter.SetParameterProcessing(0.5);
        EXPECT_EQ(plugin.TakeUpdateNeeded(), marks);
    }
}

} // namespace MParameterTestFile
