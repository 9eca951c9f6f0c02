/*
 * Checks the oscillator extension: which wrappers it registers and in what order, when its
 * advanced set is built and removed, and how values and events travel between wrappers and
 * oscillator. Basic wrappers belong to the extension itself, the others to the advanced set, which
 * Create and UpdateParameterSet keep in step with the oscillator's assignable flag and the global
 * compatibility mode. Registration is compared with a text fixture of names, ranges and defaults.
 * The later tests use a fixture with plug-in, oscillator and extension already bound, and follow
 * edits into the edited sets, host writes into the processing sets, and both into the change
 * marks.
 */
#include "modulation/MParameterExtOscillator.h"

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "events/MDeferredNotification.h"
#include "kernel/events/MEventTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterExtOscillatorTestFile
{

namespace
{
using Ext = MParameterExtOscillator;

// Notifications go first, so events they queue run in the same call. An event queued by a handler
// may need a further call, which is why one test below services twice.
void Service()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

// One object built on first use. It is there before the first plug-in constructor asks for it and
// outlives the plug-ins that the tests create locally.
MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Oscillator", "Tests");
    return params;
}

// A plug-in whose links are a set of parameters chosen by the test.
class OscPlugin : public MAudioPlugin
{
public:
    OscPlugin() : MAudioPlugin(Params()) {}
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
    // Replaces the plug-in's search for links with a lookup by address, so a test decides which
    // wrappers count as attached. An entry is meaningful only while the wrapper at that address
    // exists.
    bool IsParameterAttached(MParameter& parameter) override { return attached.count(&parameter) != 0; }

    std::set<MParameter const*> attached;
};

class Oscillator : public MOscillator
{
public:
    // Stands in for the harmonic generator with a result that is easy to recognise: it counts its
    // calls and writes 0.25 to one magnitude, which the regeneration test looks for.
    void HarmonicGenerator(ParameterSetHarmonics& set) override
    {
        ++generations;
        set.magnitudes[1] = 0.25f;
    }
    int generations = 0;
};

// Distinct non-zero edited values, so that a default taken from the model
// tells itself apart from a fixed one.
void GiveDistinctValues(MOscillator& o)
{
    MOscillator::ParameterSetNormal& n = o.editedNormal;
    // The shape position 7.0 differs from the shape wrapper's own default of 5.0, so the tests can
    // tell a value held by the model from a default fixed in the wrapper.
    n.shapePosition = 7.0;
    n.envelopeDepth = 0.3;
    n.stepDepth = 0.35;
    n.smoothness = 0.4;
    n.customSampleDepth = 0.45;
    n.phase = 0.1;
    n.skew = 0.2;
    n.fullSkew = -0.3;
    n.halve = 0.4;
    for (int i = 0; i < MOscillator::HarmonicCopyCount; ++i)
    {
        // The + 1 keeps the first level away from zero: index 0 gives 0.05 and index 6 gives 0.35.
        // The layout comparison demands non-zero model values. Step values are not filled here;
        // tests that need them write them themselves.
        n.harmonicLevels[i] = 0.05 * (i + 1);
        n.harmonicPhases[i] = 0.5 + 0.01 * i;
    }
    n.postScale = 2.5;
    n.postAdd = -0.25;
    MOscillator::ParameterSetHarmonics& h = o.editedHarmonics;
    h.harmonicity = 0.35;
    h.slope = -0.6;
    h.fullness = 0.55;
    h.fundamentalMinimum = 0.65;
    h.sampleRatio = 0.9;
    h.sharpen = 0.7;
    h.noise = 0.15;
    h.clean = 0.25;
    h.compress = 0.3;
    h.harmonize = 0.2;
    for (int i = 0; i < MOscillator::HarmonicCount; ++i)
    {
        h.magnitudes[i] = 0.5f + 0.001f * i;
        h.phases[i] = 0.25f + 0.001f * i;
    }
}

void NoEnvelopePoints(MOscillator& o)
{
    // With the three envelopes not assignable, their point parameters drop out. They would
    // otherwise add 3 * 128 entries in the middle of the list that is compared with the fixture.
    o.settingsNormal.customShape.assignable = 0;
    o.settingsNormal.transform.assignable = 0;
    o.settingsNormal.amplitudeTransform.assignable = 0;
}

class ExtensionTest : public EventLockTest
{
protected:
    void SetUp() override
    {
        EventLockTest::SetUp();
        // The compatibility mode is static and decides whether a set is wanted, so each test
        // starts from 0 and the earlier value returns in TearDown.
        savedMode = MAudioPluginBase::AutomationCompatibilityMode;
        MAudioPluginBase::AutomationCompatibilityMode = 0;
    }
    void TearDown() override
    {
        Service();
        MAudioPluginBase::AutomationCompatibilityMode = savedMode;
    }

    // The extension as the LFO sets it up.
    static void AsLFO(Ext& ext)
    {
        ext.version = 5;
        ext.SetOption(Ext::GeneratorParameters, false);
        ext.SetOption(Ext::EnvelopeHostVisible, false);
        ext.SetOption(Ext::ShapeHostVisible, false);
    }

    signed char savedMode = 0;
};

// ---------------------------------------------------------------------------
// registration against the typed layout

struct Entry
{
    std::string name;
    int version;
    int visible;
    double minimum, maximum;
    // Either a number or the word "model". The word means that the default has to equal the value
    // which the oscillator held when the wrapper was built.
    std::string defaultValue;
};

std::map<std::string, std::vector<Entry>> const& Layout()
{
    static std::map<std::string, std::vector<Entry>> const cases = []
    {
        std::map<std::string, std::vector<Entry>> out;
        // The path is relative, so the test depends on the working directory it is started in. The
        // table is read once and kept for later calls.
        std::ifstream in("modulation/fixtures/oscillator_layout.txt");
        // EXPECT is used because the lambda returns a value, which rules out ASSERT. Without the
        // file the map stays empty, and the lookup of a case by at() then throws.
        EXPECT_TRUE(in.good()) << "fixture missing";
        std::string line, current;
        while (std::getline(in, line))
        {
            std::vector<std::string> f;
            std::stringstream s(line);
            for (std::string cell; std::getline(s, cell, '\t');)
                f.push_back(cell);
            // Two tab-separated cells starting with "case" open a new block, and the lines after
            // it belong to that block. Those need six cells: name, version, visibility, minimum,
            // maximum and default.
            if (f.size() == 2 && f[0] == "case")
            {
                current = f[1];
                continue;
            }
            out[current].push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), std::stod(f[3]), std::stod(f[4]), f[5]});
        }
        return out;
    }();
    return cases;
}

struct Described
{
    double minimum = 0, maximum = 0, defaultValue = 0, edited = 0;
};

// Tries one wrapper type and reports whether it fitted. The caller chains the attempts with ||, so
// the first type that fits fills the numbers and ends the search.
template <class W>
bool DescribeNumber(MParameter& p, Described& d)
{
    auto* w = dynamic_cast<W*>(&p);
    if (w == nullptr)
        return false;
    d = {double(w->value.GetMinimum()), double(w->value.GetMaximum()), double(w->value.GetDefault()),
         double(w->GetEditedValue())};
    return true;
}

Described Describe(MParameter& p)
{
    Described d;
    if (DescribeNumber<Ext::ShapeWrapper>(p, d) || DescribeNumber<Ext::PercentWrapper>(p, d) ||
        DescribeNumber<Ext::GeneratorWrapper>(p, d) || DescribeNumber<Ext::HarmonicWrapper>(p, d))
        return d;
    // A list is described by indices instead of values: with 37 step types the range is 0 to 36,
    // and default and edited value are the selected positions.
    if (auto* list = dynamic_cast<Ext::StepTypeWrapper*>(&p))
        return {0.0, double(list->GetParameterValueCount() - 1), double(list->value.GetDefaultIndex()),
                double(list->GetIndex())};
    if (auto* on = dynamic_cast<Ext::SwitchWrapper*>(&p))
        return {0.0, 1.0, on->GetParameterDefaultValue(), on->GetParameterEdited()};
    // A wrapper of an unlisted type is reported as a failure here and returns zeros, so the
    // comparison carries on instead of dereferencing a failed cast.
    ADD_FAILURE() << "unknown wrapper kind";
    return d;
}

void ExpectLayout(OscPlugin& plugin, int first, std::string const& name)
{
    std::vector<Entry> const& expected = Layout().at(name);
    // The counts must agree before the loop, since it indexes the plug-in's entries by the length
    // of the fixture. ASSERT leaves this helper only; the calling test goes on with its cleanup.
    ASSERT_EQ(plugin.GetAutomationCount() - first, static_cast<int>(expected.size())) << name;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        Entry const& e = expected[i];
        MAudioPluginBase::MAutomaton& a = plugin.GetAutomaton(first + static_cast<int>(i));
        // Fatal because the comparison is by position: after one missing or extra entry, the
        // checks on all following ones would compare unrelated parameters.
        ASSERT_EQ(std::string(a.hostName), e.name) << name << " entry " << i;
        MParameter& p = *a.parameter;
        EXPECT_EQ(p.GetHostNumber(), e.version) << e.name;
        EXPECT_EQ(p.HasFlag(MParameter::FlagShownToHost) ? 1 : 0, e.visible) << e.name;
        EXPECT_FALSE(p.IsStored()) << e.name;
        Described const d = Describe(p);
        EXPECT_NEAR(d.minimum, e.minimum, 1e-12) << e.name;
        EXPECT_NEAR(d.maximum, e.maximum, 1e-12) << e.name;
        // Zero is ruled out first, since a default left at 0 would equal an unset model value and
        // pass the comparison without having been taken from the model.
        if (e.defaultValue == "model")
        {
            EXPECT_NE(d.edited, 0.0) << e.name << ": the model holds a distinct value";
            EXPECT_EQ(d.defaultValue, d.edited) << e.name;
        }
        else
            EXPECT_EQ(d.defaultValue, std::stod(e.defaultValue)) << e.name;
    }
}

struct LayoutCase
{
    char const* fixture;
    bool lfo;
    char secondTable;
    char assignable;
    signed char compatibility;
    // Off under the compatibility mode, which gives every envelope points.
    bool envelopeAutomation = true;
};

TEST_F(ExtensionTest, RegistrationFollowsTheTypedLayout)
{
    // The fixture "all" serves two rows: an assignable oscillator without the compatibility mode
    // and a non-assignable one with it must register the same list. The second of these rows turns
    // envelope automation off.
    LayoutCase const cases[] = {
        {"all", false, 0, 1, 0}, {"all", false, 0, 0, 1, false}, {"second", false, 1, 1, 0},
        {"lfo", true, 0, 1, 0},  {"basic", false, 0, 0, 0},
    };
    // One plug-in and one oscillator for all cases (a signal generator is
    // costly to build); each case registers behind the entries before it.
    OscPlugin plugin;
    Oscillator osc;
    for (LayoutCase const& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        MAudioPluginBase::AutomationCompatibilityMode = c.compatibility;
        // The values have to be in place before Create, because the advanced wrappers take their
        // defaults from the model at the moment they are built.
        GiveDistinctValues(osc);
        NoEnvelopePoints(osc);
        osc.secondTable = c.secondTable;
        osc.assignable = c.assignable;
        Ext ext;
        if (c.lfo)
            AsLFO(ext);
        else
        {
            ext.hostVisible = 1;
            ext.advancedHostVisible = 1;
        }
        ext.Create(plugin, osc, MStringT<60>(), 0);
        // Section name and envelope option are set between Create and registration. That is early
        // enough, because the host names and the list of entries are put together in
        // AddParametersToPlugin.
        ext.sectionName = "Mod 1 - Shape";
        ext.SetOption(Ext::EnvelopeAutomation, c.envelopeAutomation);
        int const first = plugin.GetAutomationCount();
        ext.AddParametersToPlugin(plugin);
        ExpectLayout(plugin, first, c.fixture);
        EXPECT_EQ(osc.extension, &ext);
        // The plug-in outlives the extension of this round and its entries point at that
        // extension's wrappers, so they are removed first. Servicing then runs the queued events
        // while the wrappers still exist.
        plugin.ClearParameters();
        Service();
    }
}

TEST_F(ExtensionTest, TheLFORunCarriesTheEnvelopePointsAfterTheTransformations)
{
    OscPlugin plugin;
    Oscillator osc;
    Ext ext;
    AsLFO(ext);
    ext.Create(plugin, osc, MStringT<60>(), 0);
    ext.sectionName = "Mod 1 - Shape";
    int const first = plugin.GetAutomationCount();
    ext.AddParametersToPlugin(plugin);
    // Three envelopes with 32 points and four coordinates make 384 entries, so 474 are expected in
    // all: 74 before the points and 16 after them.
    int const points = 3 * 32 * MParameterExtEnvelope::Coordinates;
    ASSERT_EQ(plugin.GetAutomationCount() - first, 90 + points);
    char const* const sections[] = {"Mod 1 - Shape - Custom shape - Point 1 X",
                                    "Mod 1 - Shape - Shape transformation - Point 1 X",
                                    "Mod 1 - Shape - Shape amplitude transformation - Point 1 X"};
    // Each envelope takes 128 entries, which puts the first points at offsets 74, 202 and 330, and
    // the shape harmonics right behind at 458.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::string(plugin.GetAutomaton(first + 74 + k * 128).hostName), sections[k]);
    EXPECT_EQ(std::string(plugin.GetAutomaton(first + 74 + points).hostName),
              "Mod 1 - Shape - Shape harmonics - Level 1");
    for (int i = first; i < plugin.GetAutomationCount(); ++i)
        EXPECT_FALSE(plugin.GetAutomaton(i).parameter->HasFlag(MParameter::FlagShownToHost)) << i;
    // The points carry their own version, 90000, and not the 5 that was given to the extension.
    EXPECT_EQ(plugin.GetAutomaton(first + 74).parameter->GetHostNumber(), 90000);
    plugin.ClearParameters();
}

TEST_F(ExtensionTest, ConstructionAndCreate)
{
    Ext ext;
    EXPECT_EQ(ext.version, 0);
    EXPECT_EQ(ext.customShapeParameters, 1);
    EXPECT_EQ(ext.stepSequencerParameters, 0);
    EXPECT_EQ(ext.options,
              Ext::GeneratorParameters | Ext::EnvelopeAutomation | Ext::EnvelopeHostVisible | Ext::ShapeHostVisible);
    EXPECT_EQ(ext.advanced, nullptr);

    OscPlugin plugin;
    // The step-sequencer and custom-shape switches are set to the opposite of their constructed
    // values, 0 and 1, so the checks after Create show that the plug-in's features were really
    // taken over.
    MPluginShared::ModuleFeatures& f = plugin.GetShared().moduleFeatures;
    f.OscAutomateStepSequencer = 1;
    f.OscAutomateCustomShape = 0;
    f.OscAutomateTransform = 1;
    f.OscAutomateShapeHarmonics = 0;
    f.OscAutomateHarmonics = 1;
    Oscillator osc;
    GiveDistinctValues(osc);
    ext.Create(plugin, osc, "Section", 1);
    EXPECT_EQ(ext.stepSequencerParameters, 1);
    EXPECT_EQ(ext.customShapeParameters, 0);
    EXPECT_EQ(ext.transformationParameters, 1);
    EXPECT_EQ(ext.shapeHarmonicParameters, 0);
    EXPECT_EQ(ext.harmonicParameters, 1);
    EXPECT_NE(ext.advanced, nullptr) << "a new oscillator is assignable";
    // The basic wrappers hold the oscillator's values, their defaults are
    // the value kinds' own.
    EXPECT_EQ(ext.shape.GetEditedValue(), 7.0);
    EXPECT_EQ(ext.shape.value.GetDefault(), 5.0);
    EXPECT_EQ(ext.customMorph.GetEditedValue(), 0.3);
    EXPECT_EQ(ext.customMorph.value.GetDefault(), 0.0);
    EXPECT_EQ(ext.smoothness.GetParameterName(0), MStringT<60>("Smoothness"));
    // Registered with the plug-in: its list adds the wrappers.
    plugin.AddParameters();
    int named = 0;
    // Counting the name, instead of searching for its first appearance, also catches a wrapper
    // that was registered twice.
    for (int i = 0; i < plugin.GetAutomationCount(); ++i)
        named += std::string(plugin.GetAutomaton(i).hostName) == "Section - Custom morph";
    EXPECT_EQ(named, 1);
    plugin.ClearParameters();
}

// ---------------------------------------------------------------------------
// the set's life

TEST_F(ExtensionTest, TheSetComesAndGoesWithAssignability)
{
    OscPlugin plugin;
    Oscillator osc;
    osc.assignable = 0;
    Ext ext;
    ext.Create(plugin, osc, MStringT<60>(), 0);
    EXPECT_FALSE(ext.UpdateParameterSet()) << "none wanted, none there";
    EXPECT_EQ(ext.advanced, nullptr);

    osc.assignable = 1;
    EXPECT_TRUE(ext.UpdateParameterSet());
    // The pointer is remembered to show that a second update leaves an existing set in place, so
    // pointers to its wrappers stay valid as long as the set is wanted.
    Ext::MAdvanced* const built = ext.advanced;
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(ext.UpdateParameterSet());
    EXPECT_EQ(ext.advanced, built) << "kept while wanted";

    osc.assignable = 0;
    // True here means that a set was removed, not that one is present, so a caller has to look at
    // advanced to know which. The next call finds nothing to remove and returns false.
    EXPECT_TRUE(ext.UpdateParameterSet()) << "removed by this call";
    EXPECT_EQ(ext.advanced, nullptr);
    EXPECT_FALSE(ext.UpdateParameterSet());

    MAudioPluginBase::AutomationCompatibilityMode = 1;
    EXPECT_TRUE(ext.UpdateParameterSet()) << "the compatibility mode wants every set";
    ASSERT_NE(ext.advanced, nullptr);
    // With nothing attached the oscillator loses its assignable flag, but the compatibility mode
    // alone is enough to keep the set.
    ext.DetectAssignable(plugin);
    EXPECT_EQ(osc.assignable, 0);
    EXPECT_NE(ext.advanced, nullptr);
}

TEST_F(ExtensionTest, ARebuiltSetTakesTheCurrentValuesAsDefaults)
{
    OscPlugin plugin;
    Oscillator osc;
    Ext ext;
    ext.Create(plugin, osc, MStringT<60>(), 0);
    EXPECT_EQ(ext.advanced->skew.value.GetDefault(), 0.0);
    osc.editedNormal.skew = 0.6; // a preset load
    // An update keeps an existing set together with its old defaults. The set therefore has to be
    // removed and built again before the skew of 0.6 becomes the default.
    osc.assignable = 0;
    ext.UpdateParameterSet();
    osc.assignable = 1;
    ext.UpdateParameterSet();
    EXPECT_EQ(ext.advanced->skew.value.GetDefault(), 0.6);
}

TEST_F(ExtensionTest, ItemHandlersAreConnectedOnce)
{
    OscPlugin plugin;
    Oscillator osc;
    plugin.GetShared().moduleFeatures.OscAutomateStepSequencer = 1;
    Ext ext;
    ext.Create(plugin, osc, MStringT<60>(), 0);
    osc.assignable = 0;
    ext.UpdateParameterSet();
    osc.assignable = 1;
    ext.UpdateParameterSet();
    struct Counter : MEventTarget
    {
        void On(MOnNotifyParams&) { ++count; }
        int count = 0;
    } counter;
    // The counter is connected after the rebuild, since the wrappers of the first set are gone. If
    // each build connected the item handler again, the single event for step 3 would be counted
    // twice.
    ext.advanced->stepValues[3].OnChangeEdited.Add(&counter, &Counter::On);
    MOnItemParams<int> item(nullptr, nullptr, 0, 3);
    osc.parameterEvents.stepValues.ExecuteImmediately(item);
    EXPECT_EQ(counter.count, 1) << "one handler after a rebuild";
}

// ---------------------------------------------------------------------------
// assignability

struct AttachCase
{
    char const* what;
    // A function instead of a pointer, because most of the wrappers come into being with the
    // advanced set, after the table has been written. It is called once Create has built that set.
    MParameter* (*pick)(Ext& ext);
    char steps;
    char keeps;
};

TEST_F(ExtensionTest, DetectAssignableTestsTheAdvancedWrappers)
{
    AttachCase const cases[] = {
        {"nothing", [](Ext&) -> MParameter* { return nullptr; }, 1, 0},
        {"a basic wrapper", [](Ext& e) -> MParameter* { return &e.shape; }, 1, 0},
        {"step value 6", [](Ext& e) -> MParameter* { return &e.advanced->stepValues[5]; }, 1, 1},
        {"step type 32", [](Ext& e) -> MParameter* { return &e.advanced->stepTypes[31]; }, 1, 1},
        {"a step without the step family", [](Ext& e) -> MParameter* { return &e.advanced->stepValues[0]; }, 0, 0},
        {"Halve", [](Ext& e) -> MParameter* { return &e.advanced->halve; }, 1, 1},
        {"Invert", [](Ext& e) -> MParameter* { return &e.advanced->invert; }, 1, 1},
        {"Custom sample", [](Ext& e) -> MParameter* { return &e.advanced->customSample; }, 1, 1},
        {"shape-harmonic level 3", [](Ext& e) -> MParameter* { return &e.advanced->shapeHarmonicLevels[2]; }, 1, 1},
        {"shape-harmonic phase 3", [](Ext& e) -> MParameter* { return &e.advanced->shapeHarmonicPhases[2]; }, 1, 1},
        {"Offset", [](Ext& e) -> MParameter* { return &e.advanced->offset; }, 1, 1},
        {"Harmonize", [](Ext& e) -> MParameter* { return &e.advanced->harmonize; }, 1, 1},
        {"harmonic level 64", [](Ext& e) -> MParameter* { return &e.advanced->harmonicLevels[63]; }, 1, 1},
        {"harmonic phase 10", [](Ext& e) -> MParameter* { return &e.advanced->harmonicPhases[9]; }, 1, 1},
        {"a custom-shape point",
         [](Ext& e) -> MParameter* { return &e.advanced->customShapeEnvelope.GetPointParameter(5); }, 1, 1},
        {"an amplitude-transformation point",
         [](Ext& e) -> MParameter* { return &e.advanced->amplitudeTransformEnvelope.GetPointParameter(0); }, 1, 1},
    };
    OscPlugin plugin;
    Oscillator osc;
    for (AttachCase const& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Create reads the feature switch, so it has to be set before the extension is bound. In
        // the row with 0 here, even an attached step value must not keep the oscillator
        // assignable.
        plugin.GetShared().moduleFeatures.OscAutomateStepSequencer = static_cast<std::uint8_t>(c.steps);
        // The addresses from the previous round belong to a set that no longer exists, and a new
        // wrapper could happen to reuse one of them.
        plugin.attached.clear();
        osc.assignable = 1;
        Ext ext;
        ext.Create(plugin, osc, MStringT<60>(), 0);
        ASSERT_NE(ext.advanced, nullptr);
        if (MParameter* p = c.pick(ext))
            plugin.attached.insert(p);
        ext.DetectAssignable(plugin);
        // Detection changes only the oscillator's flag. The set disappears with the following
        // update, which returns true in both outcomes: either the set is kept or this call removed
        // it.
        EXPECT_EQ(osc.assignable, c.keeps);
        EXPECT_EQ(ext.UpdateParameterSet(), true);
        EXPECT_EQ(ext.advanced != nullptr, c.keeps != 0) << "removed by the next rebuild";
        Service();
    }
}

TEST_F(ExtensionTest, PointsOfANonAssignableEnvelopeAreNotAsked)
{
    OscPlugin plugin;
    Oscillator osc;
    Ext ext;
    ext.Create(plugin, osc, MStringT<60>(), 0);
    ASSERT_GT(ext.advanced->transformEnvelope.GetParameterCount(), 0);
    plugin.attached.insert(&ext.advanced->transformEnvelope.GetPointParameter(2));
    // Switched off after the set was built, so the attached point parameter still exists. The
    // envelope's flag alone must keep detection from asking it.
    osc.settingsNormal.transform.assignable = 0;
    ext.DetectAssignable(plugin);
    EXPECT_EQ(osc.assignable, 0);
}

// ---------------------------------------------------------------------------
// the wrappers write through to the model

class BoundTest : public ExtensionTest
{
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        // The order matters: the step feature and the distinct values come before Create, which
        // reads them, and the marks are cleared after it so that the tests see only their own
        // changes. A failed ASSERT here makes the test framework skip the test body.
        plugin.GetShared().moduleFeatures.OscAutomateStepSequencer = 1;
        GiveDistinctValues(osc);
        ext.Create(plugin, osc, MStringT<60>(), 0);
        ASSERT_NE(ext.advanced, nullptr);
        osc.changed = 0;
        osc.regenerateHarmonics = 0;
    }

    // Members are destroyed in reverse order, so the extension goes before the oscillator and the
    // plug-in it was bound to.
    OscPlugin plugin;
    Oscillator osc;
    Ext ext;
};

TEST_F(BoundTest, ShapeFromTheHostAndFromTheEditor)
{
    ext.shape.SetParameterProcessing(1.0);
    EXPECT_EQ(osc.processingNormal.shapePosition, 15.0);
    EXPECT_EQ(char(osc.changed), 1);
    EXPECT_EQ(osc.editedNormal.shapePosition, 7.0);
    // The shape is edited in steps of 0.01: the ratio of 7.456 over the range of 15 ends at 7.46.
    // Sending the ratio of 7.46 afterwards changes nothing and returns false.
    EXPECT_TRUE(ext.shape.SetParameterEdited(7.456 / 15.0));
    EXPECT_DOUBLE_EQ(osc.editedNormal.shapePosition, 7.46);
    EXPECT_FALSE(ext.shape.SetParameterEdited(7.46 / 15.0));
}

struct NumberCase
{
    char const* name;
    double ratio;
    double expected;
};

TEST_F(BoundTest, NumberWrappersWriteTheirOwnSetting)
{
    Ext::MAdvanced& a = *ext.advanced;
    struct Bound
    {
        MParameter* wrapper;
        double const* edited;
        double const* processing;
        double ratio, expected;
    } const cases[] = {
        {&ext.customMorph, &osc.editedNormal.envelopeDepth, &osc.processingNormal.envelopeDepth, 0.5, 0.5},
        {&ext.stepSequencer, &osc.editedNormal.stepDepth, &osc.processingNormal.stepDepth, 0.25, 0.25},
        {&a.stepValues[7], &osc.editedNormal.stepValues[7], &osc.processingNormal.stepValues[7], 0.25, -0.5},
        {&a.phase, &osc.editedNormal.phase, &osc.processingNormal.phase, 0.75, 0.5},
        {&a.fullSkew, &osc.editedNormal.fullSkew, &osc.processingNormal.fullSkew, 0.0, -1.0},
        {&a.customSample, &osc.editedNormal.customSampleDepth, &osc.processingNormal.customSampleDepth, 0.125, 0.125},
        {&a.shapeHarmonicLevels[6], &osc.editedNormal.harmonicLevels[6], &osc.processingNormal.harmonicLevels[6], 1.0,
         1.0},
        {&a.shapeHarmonicPhases[0], &osc.editedNormal.harmonicPhases[0], &osc.processingNormal.harmonicPhases[0], 0.125,
         0.125},
        {&a.scale, &osc.editedNormal.postScale, &osc.processingNormal.postScale, 0.5, 5.0},
        {&a.offset, &osc.editedNormal.postAdd, &osc.processingNormal.postAdd, 1.0, 1.0},
        {&a.slope, &osc.editedHarmonics.slope, &osc.processingHarmonics.slope, 0.5, 0.0},
        {&a.harmonize, &osc.editedHarmonics.harmonize, &osc.processingHarmonics.harmonize, 0.5, 0.5},
    };
    // Each row gives a ratio and the value it must become in its own setting. A step value runs
    // from -1 to 1, so 0.25 becomes -1 + 2 * 0.25 = -0.5; the scale turns 0.5 into 5.0. The edit
    // is tried first and must not reach processing, then the host's write is checked with the mark
    // cleared.
    for (Bound const& c : cases)
    {
        SCOPED_TRACE(c.wrapper->GetParameterName(0).GetLength());
        double const before = *c.processing;
        c.wrapper->SetParameterEdited(c.ratio);
        EXPECT_DOUBLE_EQ(*c.edited, c.expected);
        EXPECT_EQ(*c.processing, before) << "an edit leaves processing alone";
        osc.changed = 0;
        c.wrapper->SetParameterProcessing(c.ratio);
        EXPECT_DOUBLE_EQ(*c.processing, c.expected);
        EXPECT_EQ(char(osc.changed), 1);
    }
    // 99 % 64 is 35, the index read back in the next line. The magnitudes are floats, and 0.5 has
    // an exact float value, so the comparison can be exact.
    a.harmonicLevels[99 % 64].SetParameterProcessing(0.5);
    EXPECT_EQ(osc.processingHarmonics.magnitudes[35], 0.5f);
}

TEST_F(BoundTest, GeneratorSettingsRegenerate)
{
    Ext::MAdvanced& a = *ext.advanced;
    // Zeroed so that the 0.25 found after the edit must come from the generator. The distinct
    // values would otherwise leave about 0.501 there.
    osc.editedHarmonics.magnitudes[1] = 0.0f;
    a.harmonicity.SetParameterEdited(0.75);
    EXPECT_EQ(osc.generations, 1);
    EXPECT_EQ(osc.editedHarmonics.magnitudes[1], 0.25f) << "the edited harmonics at once";
    EXPECT_DOUBLE_EQ(osc.editedHarmonics.harmonicity, 0.5);
    // A host write to a generator setting is recognised by two marks, one for the change and one
    // asking for new harmonics. The skew write below must leave the second at 0, even though the
    // harmonicity write had just set it.
    a.harmonicity.SetParameterProcessing(0.75);
    EXPECT_EQ(char(osc.changed), 1);
    EXPECT_EQ(char(osc.regenerateHarmonics), 1);
    a.skew.SetParameterProcessing(0.5);
    EXPECT_EQ(char(osc.regenerateHarmonics), 0) << "other settings keep the harmonics";
}

TEST_F(BoundTest, StepTypesAndInvert)
{
    Ext::StepTypeWrapper& type = ext.advanced->stepTypes[4];
    EXPECT_EQ(type.GetParameterValueCount(), 37);
    struct
    {
        double ratio;
        int index;
    } const types[] = {{1.0, 36}, {0.0, 0}, {0.5, 18}, {0.5 / 37.0 + 1e-9, 0}, {1.5 / 37.0, 1}, {2.5 / 37.0, 2}};
    // The expected indices fit 37 equal bands: 0.5 * 37 = 18.5 lies in band 18, and 1.5 / 37 in
    // band 1. The ratio 1.0 would give 37 and is held at the last index, 36.
    for (auto const& c : types)
    {
        osc.changed = 0;
        type.SetParameterEdited(c.ratio);
        EXPECT_EQ(osc.settingsNormal.stepTypes[4], c.index) << c.ratio;
        EXPECT_EQ(char(osc.changed), 1) << "marked whether or not it changed";
    }
    osc.changed = 0;
    type.SetParameterProcessing(1.0);
    EXPECT_EQ(char(osc.changed), 0) << "the host's processing change does not touch the oscillator";

    Ext::SwitchWrapper& invert = ext.advanced->invert;
    // The switch turns on from 0.5 upwards, so 0.49 turns it off. Its edits write the oscillator's
    // value without setting the mark; the host's write further down sets the mark without changing
    // the value.
    EXPECT_TRUE(invert.SetParameterEdited(0.5));
    EXPECT_EQ(osc.invert, 1);
    EXPECT_TRUE(invert.SetParameterEdited(0.49));
    EXPECT_EQ(osc.invert, 0);
    EXPECT_EQ(char(osc.changed), 0);
    invert.SetParameterProcessing(1.0);
    EXPECT_EQ(osc.invert, 0) << "the processing path does not write the switch";
    EXPECT_EQ(char(osc.changed), 1);
}

TEST_F(BoundTest, HarmonicItemsWithoutAWrapperAreCopiedStraight)
{
    // Harmonics 100 and 200 lie beyond those with wrappers, so their item events have to copy the
    // value straight to processing, whether or not the advanced set exists. The second round
    // removes the set first.
    for (bool withSet : {true, false})
    {
        SCOPED_TRACE(withSet);
        if (!withSet)
        {
            osc.assignable = 0;
            ext.UpdateParameterSet();
        }
        osc.changed = 0;
        osc.editedHarmonics.magnitudes[100] = 0.875f;
        MOnItemParams<int> item(nullptr, nullptr, 0, 100);
        osc.parameterEvents.harmonicMagnitudes.ExecuteImmediately(item);
        EXPECT_EQ(osc.processingHarmonics.magnitudes[100], 0.875f);
        EXPECT_EQ(char(osc.changed), 1);
        osc.editedHarmonics.phases[200] = 0.125f;
        MOnItemParams<int> phase(nullptr, nullptr, 0, 200);
        osc.parameterEvents.harmonicPhases.ExecuteImmediately(phase);
        EXPECT_EQ(osc.processingHarmonics.phases[200], 0.125f);
    }
    // Without a set every harmonic takes that path, a step does nothing.
    osc.editedHarmonics.magnitudes[5] = 0.0625f;
    // Harmonic 5 has a wrapper while the set exists. Without the set its event takes the direct
    // path too, whereas the step event that follows must change neither the processing value nor
    // the mark.
    MOnItemParams<int> five(nullptr, nullptr, 0, 5);
    osc.parameterEvents.harmonicMagnitudes.ExecuteImmediately(five);
    EXPECT_EQ(osc.processingHarmonics.magnitudes[5], 0.0625f);
    osc.editedNormal.stepValues[2] = 0.5;
    double const before = osc.processingNormal.stepValues[2];
    osc.changed = 0;
    MOnItemParams<int> step(nullptr, nullptr, 0, 2);
    osc.parameterEvents.stepValues.ExecuteImmediately(step);
    EXPECT_EQ(osc.processingNormal.stepValues[2], before);
    EXPECT_EQ(char(osc.changed), 0);
    // Index 255 is used elsewhere as a valid harmonic; 256 lies just past it. No expectation
    // follows, as the handler merely has to cope with the index.
    MOnItemParams<int> outside(nullptr, nullptr, 0, 256);
    osc.parameterEvents.harmonicMagnitudes.ExecuteImmediately(outside);
}

TEST_F(BoundTest, AStepItemEditReachesItsWrapper)
{
    osc.editedNormal.stepValues[9] = -0.75;
    MOnItemParams<int> item(nullptr, nullptr, 0, 9);
    // The counterpart to the case without a set: here step 9 has its wrapper, which carries the
    // edited value to processing and marks the oscillator.
    osc.parameterEvents.stepValues.ExecuteImmediately(item);
    EXPECT_EQ(osc.processingNormal.stepValues[9], -0.75) << "not automated: processing follows";
    EXPECT_EQ(char(osc.changed), 1);
}

TEST_F(BoundTest, ChangesAreAnnouncedThroughTheOscillatorsEvents)
{
    struct Counter : MEventTarget
    {
        void On(MOnNotifyParams&) { ++count; }
        int count = 0;
    } basic, shape, steps, generator, harmonics, edited;
    MOscillatorParameterEvents& e = osc.parameterEvents;
    e.basicGroup.Add(&basic, &Counter::On);
    e.advancedShapeGroup.Add(&shape, &Counter::On);
    e.stepSequencerGroup.Add(&steps, &Counter::On);
    e.generatorGroup.Add(&generator, &Counter::On);
    e.harmonicsGroup.Add(&harmonics, &Counter::On);
    Ext::MAdvanced& a = *ext.advanced;
    // Seven edits spread over five families. Halve, invert and the shape-harmonic phase belong to
    // the advanced shape group and make up its count of 3; the other groups get one edit each.
    ext.smoothness.SetParameterEdited(0.1);
    a.halve.SetParameterEdited(0.1);
    a.invert.SetParameterEdited(1.0);
    a.shapeHarmonicPhases[3].SetParameterEdited(0.2);
    a.stepTypes[0].SetParameterEdited(0.9);
    a.noise.SetParameterEdited(0.3);
    a.harmonicPhases[63].SetParameterEdited(0.4);
    EXPECT_EQ(shape.count, 0) << "deferred like the wrapper's own change";
    // Serviced twice, because a wrapper's own deferred change has to run before the group event it
    // raises can be delivered, and that event may be queued behind it.
    Service();
    Service();
    EXPECT_EQ(basic.count, 1);
    EXPECT_EQ(shape.count, 3) << "one run per changed wrapper of the family";
    EXPECT_EQ(steps.count, 1);
    EXPECT_EQ(generator.count, 1);
    EXPECT_EQ(harmonics.count, 1);

    // A direct edit of a setting reaches its wrapper.
    a.skew.OnChangeEdited.Add(&edited, &Counter::On);
    // The setting is written behind the wrapper's back and its event raised directly. The wrapper
    // must announce the edit and pass the value to processing at once, with no servicing in
    // between. The counter was connected late, so the earlier edits are not in it.
    osc.editedNormal.skew = -0.5;
    MOnNotifyParams direct(nullptr, nullptr);
    e.skew.ExecuteImmediately(direct);
    EXPECT_EQ(edited.count, 1);
    EXPECT_EQ(osc.processingNormal.skew, -0.5);
}

TEST_F(BoundTest, EnvelopePointsCarryTheEnvelopeVersion)
{
    Ext::MParameterOscillatorEnvelope& custom = ext.advanced->customShapeEnvelope;
    ASSERT_EQ(custom.GetParameterCount(), 128);
    EXPECT_EQ(custom.GetPointParameter(127).GetHostNumber(), 90000);
    EXPECT_EQ(custom.oscillator, &osc);
    osc.changed = 0;
    // Index 1000 would be point 250, far beyond the 32 points that have parameters. The write
    // finds no point, but the oscillator is marked all the same.
    custom.SetParameterProcessing(1000, 0.5);
    EXPECT_EQ(char(osc.changed), 1) << "marked whether or not a point changed";
}

TEST_F(BoundTest, InitializeByEditedCopiesBothSets)
{
    GiveDistinctValues(osc);
    // The two post switches and the step value are not covered by the helper above, so they get
    // recognisable values here and take part in the comparison.
    osc.editedNormal.postEnable = 1;
    osc.editedNormal.postWrap = 1;
    osc.editedNormal.stepValues[31] = 0.125;
    // Called on a single wrapper, yet both parameter sets are expected in processing, the harmonic
    // one included. Initialising one wrapper therefore overwrites the processing values of the
    // others as well.
    ext.shape.InitializeByEdited();
    MOscillator::ParameterSetNormal const& e = osc.editedNormal;
    MOscillator::ParameterSetNormal const& p = osc.processingNormal;
    double const* const pairs[][2] = {
        {&e.shapePosition, &p.shapePosition},
        {&e.envelopeDepth, &p.envelopeDepth},
        {&e.stepDepth, &p.stepDepth},
        {&e.smoothness, &p.smoothness},
        {&e.customSampleDepth, &p.customSampleDepth},
        {&e.phase, &p.phase},
        {&e.skew, &p.skew},
        {&e.fullSkew, &p.fullSkew},
        {&e.halve, &p.halve},
        {&e.postScale, &p.postScale},
        {&e.postAdd, &p.postAdd},
        {&e.stepValues[31], &p.stepValues[31]},
        {&e.harmonicLevels[6], &p.harmonicLevels[6]},
        {&e.harmonicPhases[6], &p.harmonicPhases[6]},
        {&osc.editedHarmonics.harmonicity, &osc.processingHarmonics.harmonicity},
        {&osc.editedHarmonics.harmonize, &osc.processingHarmonics.harmonize},
    };
    // The values are compared exactly, since they are copied and not computed. The pairs are a
    // selection from both sets, with single elements standing for their arrays.
    for (auto const& pair : pairs)
        EXPECT_EQ(*pair[0], *pair[1]);
    EXPECT_EQ(p.postEnable, 1);
    EXPECT_EQ(p.postWrap, 1);
    EXPECT_EQ(osc.processingHarmonics.magnitudes[255], osc.editedHarmonics.magnitudes[255]);
    EXPECT_EQ(osc.processingHarmonics.phases[128], osc.editedHarmonics.phases[128]);
}

} // namespace

} // namespace MParameterExtOscillatorTestFile
