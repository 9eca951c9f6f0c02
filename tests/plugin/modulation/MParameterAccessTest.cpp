/*
 * Checks a single modulation link, that is how it maps an input, finds its target, writes to it
 * and is stored, and then how a set of links loads and saves presets. MapValue sends the input
 * through the shape if one is enabled, then through the inversion, then through MapRange with the
 * ends of a range source, which is the link itself or the first link of its set. The target is
 * found by identifier; targetIndex is the result of that search and is not what gets stored.
 * SetRange, Saved and Load do the set-up and the XML round trips.
 */
#include "modulation/MParameterAccess.h"

#include "MPluginServices.h"
#include "common/MRand.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "kernel/events/MEventTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulation/LinkTestSupport.h"
#include "modulation/MParameterAccessSet.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterAccessTestFile
{

namespace
{

using LinkTest::LinkPlugin;
using LinkTest::Parse;
using XmlTest::Dump;
using XmlTest::Text;
using Link = MAudioPlugin::MParamLockParameter;
using LFOSet = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MLFOParameter>;
using MultiSet = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MMultiParameterItem>;

class LinkTestBase : public EventLockTest
{
};

// a becomes the link's Value, w its Range and m its MaxValue, in the order of the columns in the
// mapping fixture.
void SetRange(MAudioPlugin::MParameterAccess& link, int mode, double a, double w, double m, bool invert)
{
    link.fullRange = mode;
    link.value.SetParameterEdited(a);
    link.range.SetParameterEdited(w);
    link.maxValue.SetParameterEdited(m);
    link.invert = invert ? 1 : 0;
}

std::string Saved(MAudioPlugin::MParameterAccess& link)
{
    MXmlItem element("P");
    MXmlStore store(element, true);
    link.Store(store, nullptr);
    return Dump(element);
}

// Reading also resolves the target: Store leaves targetIndex set without a separate call to
// UpdateParameterAssociation.
void Load(MAudioPlugin::MParameterAccess& link, std::string const& xml)
{
    auto element = Parse(xml);
    MXmlStore store(*element, false);
    link.Store(store, nullptr);
}

TEST_F(LinkTestBase, ANewLinkHasTheConstructorValues)
{
    LinkPlugin plugin;
    Link link(&plugin);
    EXPECT_EQ(link.targetIndex, 0);
    EXPECT_EQ(link.fullRange, 4);
    EXPECT_EQ(link.parameterEnabled, 1);
    EXPECT_EQ(link.value.GetParameterEdited(), 0.0);
    EXPECT_EQ(link.maxValue.GetParameterEdited(), 1.0);
    EXPECT_EQ(link.range.GetParameterEdited(), 1.0);
    EXPECT_EQ(link.valueBackup, -1.0);
    EXPECT_EQ(Text(link.range.GetParameterName(0)), "Range");
    for (double u : {0.0, 0.3, 1.0})
        EXPECT_NEAR(link.GetShapeComputer().Get(u), u, 1e-12) << "the identity shape";
    // Saving needs no association, since the identifier is written and not the position. MaxValue
    // and Range are absent because both are at their stored default of 1.
    link.targetID = "Mix";
    EXPECT_EQ(Saved(link), "P[ParameterName=Mix,Value=0,FullRange=4]")
        << "a new link's Value (0) differs from the stored default 0.5";
}

// Every grid point of the independent script's mapping.
TEST_F(LinkTestBase, MappingMatchesTheGenerator)
{
    std::ifstream in("modulation/fixtures/link_mapping.txt");
    ASSERT_TRUE(in) << "run from tests/plugin";
    LinkPlugin plugin;
    Link link(&plugin);
    int rows = 0;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        int mode = 0;
        int invert = 0;
        double a = 0, w = 0, m = 0, u = 0, expected = 0;
        fields >> mode >> a >> w >> m >> invert >> u >> expected;
        SetRange(link, mode, a, w, m, invert != 0);
        EXPECT_NEAR(link.MapValue(u, link), expected, 1e-12) << line;
        ++rows;
    }
    // Guards the loop: an empty or shortened fixture would otherwise pass with few comparisons or
    // none.
    EXPECT_EQ(rows, 1800);
}

TEST_F(LinkTestBase, TheShapeComesFirstAndIsRebuiltWhenLoaded)
{
    LinkPlugin plugin;
    Link source(&plugin);
    source.targetID = "Mix";
    // A line falling from 1 to 0, so 0.25 becomes 0.75. In mode 4 with the ends 0 and 1 the range
    // step changes nothing, which leaves the shape's result visible; inverting it gives 1 - 0.75 =
    // 0.25.
    source.GetShape().AddEnvelopePoints(1.0, 0.0);
    source.EnableShape(true);
    SetRange(source, 4, 0.0, 1.0, 1.0, false);
    MXmlItem element("P");
    {
        MXmlStore store(element, true);
        source.Store(store, nullptr);
    }
    Link loaded(&plugin);
    {
        MXmlStore store(element, false);
        loaded.Store(store, nullptr);
    }
    ASSERT_TRUE(loaded.IsShapeEnabled());
    EXPECT_NEAR(loaded.MapValue(0.25, loaded), 0.75, 1e-12) << "the falling shape reverses the input";
    loaded.invert = 1;
    EXPECT_NEAR(loaded.MapValue(0.25, loaded), 0.25, 1e-12) << "inverted after the shape";
}

// The shape is made when first needed: until then a link maps as it does
// without a shape, and the shape it then makes evaluates exactly as a fresh
// envelope's identity does.
TEST_F(LinkTestBase, AShapeMadeWhenFirstNeededIsTheIdentityOfAFreshEnvelope)
{
    LinkPlugin plugin;
    MEnvelope identity;
    identity.AddEnvelopePoints(0.0, 1.0);
    MEnvelopeComputer reference(identity);
    reference.Initialize(identity, 0, 1);
    Link untouched(&plugin);
    Link enabled(&plugin);
    enabled.EnableShape(true);
    ASSERT_TRUE(enabled.IsShapeEnabled());
    EXPECT_FALSE(untouched.IsShapeEnabled());
    for (Link* link : {&untouched, &enabled})
        SetRange(*link, 4, 0.0, 1.0, 1.0, false);
    for (int i = 0; i <= 40; ++i)
    {
        double const u = i / 40.0;
        EXPECT_EQ(untouched.ApplyShape(u), u) << u;
        // MapRange takes its input on a scale from -1 to 1, hence 2u - 1: u = 0.75 is passed as
        // 0.5.
        EXPECT_EQ(untouched.MapValue(u, untouched), MAudioPlugin::MParameterAccess::MapRange(4, 2.0 * u - 1.0, 0, 1, 1))
            << u;
        // Compared with the reference and not with u, because evaluating an envelope may round and
        // the two have to agree exactly.
        EXPECT_EQ(enabled.ApplyShape(u), reference.Get(u)) << u;
        EXPECT_EQ(enabled.MapValue(u, enabled),
                  MAudioPlugin::MParameterAccess::MapRange(4, 2.0 * reference.Get(u) - 1.0, 0, 1, 1))
            << u;
    }
    // Switched off, it keeps its shape and maps without it again.
    enabled.EnableShape(false);
    EXPECT_EQ(enabled.MapValue(0.3, enabled), untouched.MapValue(0.3, untouched));
    EXPECT_EQ(Saved(enabled), Saved(untouched));
}

// Envelopes draw their change counters from the shared generator, which
// also draws the start values that other modules store: a link draws its
// shape's counter when it is made, so making the shape later, or never,
// leaves every later draw as it is.
TEST_F(LinkTestBase, MakingTheShapeLaterDrawsNothingFromTheSharedGenerator)
{
    auto& global = MRandT<MRandBase, unsigned int>::Global;
    std::uint64_t const kept = global.GetSeed();
    constexpr std::uint64_t Seed = 0x5EED;
    // Made before the generator is seeded, so that its own construction cannot shift the sequence.
    LinkPlugin plugin;
    global.SetSeed(Seed);
    // The first number after the seed. If a link drew nothing, this number would come up again as
    // the next draw, which is what EXPECT_NE rules out.
    unsigned int const first = global.Get();
    auto nextAfterALink = [&](bool makeShape)
    {
        global.SetSeed(Seed);
        Link link(&plugin);
        if (makeShape)
        {
            link.GetShape();
            link.EnableShape(true);
            link.GetShapeComputer().Get(0.5);
        }
        return global.Get();
    };
    unsigned int const plain = nextAfterALink(false);
    unsigned int const shaped = nextAfterALink(true);
    // The generator is shared, so its seed goes back before the checks and later tests draw as if
    // this one had not run.
    global.SetSeed(kept);
    EXPECT_NE(plain, first) << "a link draws its shape's counter when it is made";
    EXPECT_EQ(plain, shaped);
}

TEST_F(LinkTestBase, StoredLinks)
{
    LinkPlugin plugin;
    // Constructor values and stored defaults differ, which tells whether reading went on: a
    // nameless link still has the constructor's mode 4 and Value 0, while a named one without
    // these attributes gets mode 0 and Value 0.5. A Value of 7 is limited to 1.
    struct Case
    {
        char const* xml;
        int index;
        int enabled;
        int mode;
        double value;
        char shapeEnabled;
    } const cases[] = {
        // No target name: disabled, and nothing after it is read.
        {R"(<P Value="0.3" FullRange="1" ShapeEnabled="1"><Shape/></P>)", 0, 0, 4, 0.0, 0},
        {R"(<P ParameterName="" Value="0.3" FullRange="1"/>)", 0, 0, 4, 0.0, 0},
        // "ShapeEnabled" without a "Shape" child leaves the shape as it was.
        {R"(<P ParameterName="Size" ShapeEnabled="1"/>)", 1, 1, 0, 0.5, 0},
        {R"(<P ParameterName="Size" ParameterEnabled="0" FullRange="3" Value="7"/>)", 1, 0, 3, 1.0, 0},
        // Nothing matches: a negative position, the identifier kept.
        {R"(<P ParameterName="Nothing like it"/>)", -1, 1, 0, 0.5, 0},
    };
    for (Case const& c : cases)
    {
        Link link(&plugin);
        Load(link, c.xml);
        EXPECT_EQ(link.targetIndex, c.index) << c.xml;
        EXPECT_EQ(link.parameterEnabled, c.enabled) << c.xml;
        EXPECT_EQ(link.fullRange, c.mode) << c.xml;
        EXPECT_DOUBLE_EQ(link.value.GetParameterEdited(), c.value) << c.xml;
        EXPECT_EQ(link.IsShapeEnabled(), c.shapeEnabled != 0) << c.xml;
        // HasTarget goes by the position: it is true at 0 for the nameless links too, so it does
        // not tell whether a link is enabled.
        EXPECT_EQ(link.HasTarget(), c.index >= 0) << c.xml;
    }
    Link missing(&plugin);
    Load(missing, R"(<P ParameterName="Nothing like it"/>)");
    // Value is left out because it loaded as its stored default 0.5; FullRange is written even
    // though 0 is also what a missing one loads as.
    EXPECT_EQ(Saved(missing), "P[ParameterName=Nothing like it,FullRange=0]") << "stored as it came";
}

TEST_F(LinkTestBase, AFormerIdentifierIsRewritten)
{
    LinkPlugin plugin;
    Link link(&plugin);
    // Not the parameter's current identifier, but still found. The association replaces it with
    // "EQ 1 Gain", so the next save writes the current one.
    link.targetID = "Equalizer band 1 Gain";
    EXPECT_TRUE(link.UpdateParameterAssociation());
    EXPECT_EQ(link.targetIndex, 2);
    EXPECT_EQ(Text(link.targetID), "EQ 1 Gain");
    link.targetID = "";
    // A leftover position, to show that an empty identifier resets it to 0. Since 0 is a valid
    // position as well, parameterEnabled is what marks the link as unused.
    link.targetIndex = 2;
    EXPECT_FALSE(link.UpdateParameterAssociation());
    EXPECT_EQ(link.targetIndex, 0);
    EXPECT_EQ(link.parameterEnabled, 0);
}

TEST_F(LinkTestBase, ApplyingWritesEditedThenProcessingOnAChange)
{
    LinkPlugin plugin;
    Link link(&plugin);
    link.targetID = "Size";
    link.UpdateParameterAssociation();
    plugin.size.SetParameterEdited(0.2);
    plugin.size.SetParameterProcessing(0.2);
    link.ApplyToTarget(0.6);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.6);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterProcessing(), 0.6);
    // Moves the processing value alone. The edited value is already 0.6, so the second call finds
    // no change and leaves 0.1, which a processing write would have turned into 0.6.
    plugin.size.SetParameterProcessing(0.1);
    link.ApplyToTarget(0.6);
    EXPECT_DOUBLE_EQ(plugin.size.GetParameterProcessing(), 0.1) << "no change: no processing write";
    // Just below the list, just after position 2 and far beyond it: each must be ignored without
    // touching a parameter.
    for (int index : {-1, 3, 1000})
    {
        link.targetIndex = index;
        link.ApplyToTarget(0.9);
        EXPECT_DOUBLE_EQ(plugin.size.GetParameterEdited(), 0.6);
        EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.0);
    }
}

TEST_F(LinkTestBase, UseFirstRangeFollowsTheFirstLinksLaterEdits)
{
    LinkPlugin plugin;
    LFOSet set(&plugin);
    for (int i = 0; i < 2; ++i)
    {
        auto* link = new MAudioPlugin::MLFOParameter(&plugin);
        link->targetID = i == 0 ? "Mix" : "Size";
        set.Add(link);
    }
    auto& first = set.GetItem(0);
    auto& second = set.GetItem(1);
    SetRange(first, 4, 0.2, 1.0, 0.6, false);
    SetRange(second, 4, 0.0, 1.0, 1.0, true);
    second.useFirstRange = 1;
    // The second link's invert turns the input 0 into 1, and 1 maps to the first link's MaxValue,
    // 0.6.
    EXPECT_NEAR(set.MapValue(1, 0.0), 0.6, 1e-12) << "the first link's ends, its own invert";
    first.maxValue.SetParameterEdited(0.8);
    first.fullRange = 2;
    first.range.SetParameterEdited(0.4);
    // The range is read from the first link at the time of the call, not copied earlier. Its mode
    // 2 spans 0.2 to 0.2 + 0.4 = 0.6 and does not use the MaxValue of 0.8; the inversion puts
    // input 1 at 0.2.
    EXPECT_NEAR(set.MapValue(1, 1.0), 0.2, 1e-12);
    EXPECT_NEAR(set.MapValue(1, 0.0), 0.6, 1e-12) << "mode 2 from 0.2 upward by 0.4, inverted";
    first.useFirstRange = 1;
    EXPECT_EQ(&set.GetRangeSource(0), &first) << "the first link is always its own source";
    second.useFirstRange = 0;
    EXPECT_NEAR(set.MapValue(1, 0.0), 1.0, 1e-12);
}

// A preset whose loading fails: false, the links so far stay, and the
// rename report is shown all the same.
std::vector<std::string> Windows;
// Both lists live at namespace scope because their writers cannot reach the test's local
// variables: one is a member function of a local class, the other a lambda without captures.
std::vector<std::string> Fatal;

TEST_F(LinkTestBase, AFailedPresetLoadReportsFalseAndStillShowsTheReport)
{
    struct : MPluginDialogs
    {
        void ShowTextWindow(MControl&, MStringT<60> const& title, MStringT<60> const& text) override
        {
            Windows.push_back(Text(title) + ": " + Text(text));
        }
    } windows;
    MScopedService<MPluginDialogs> const installed(MPluginDialogs::Installed, windows);
    MFatalExceptionObserver const previous =
        MSetFatalExceptionObserver([](MStringT<60> const& text) { Fatal.push_back(Text(text)); });
    int window = 0;
    for (bool failing : {false, true})
    {
        Windows.clear();
        Fatal.clear();
        LinkPlugin plugin;
        // The address of an int, passed as a control: it makes the window pointer non-null, and
        // the dialog above ignores that argument. It is reset at the end of the round, before the
        // plug-in is destroyed.
        plugin.pluginWindow = reinterpret_cast<MControl*>(&window);
        plugin.GetShared().windowDisplayed = true;
        plugin.GetShared().mappingLog = "stale\n";
        LFOSet set(&plugin);
        std::string xml = R"(<L><Parameter ParameterName="Equalizer band 1 Gain"/>)";
        if (failing)
            xml += R"(<Parameter ParameterName="No such parameter"/>)";
        xml += "</L>";
        auto preset = Parse(xml);
        // With the flag set, the unknown second name throws. The first link is complete by then
        // and stays, so the count is 1 in both rounds, and its rename has already reached the log.
        plugin.throwOnMissing = failing;
        EXPECT_EQ(set.LoadPreset(*preset, nullptr), !failing);
        EXPECT_EQ(set.GetCount(), 1);
        ASSERT_EQ(Windows.size(), 1u);
        EXPECT_NE(Windows[0].find("Parameter replacement log: "), std::string::npos);
        EXPECT_NE(Windows[0].find("EQ 1 Gain"), std::string::npos);
        EXPECT_EQ(Windows[0].find("stale"), std::string::npos) << "the report starts empty";
        EXPECT_EQ(Fatal,
                  failing ? std::vector<std::string>{"SYSTEM EXCEPTION! LoadPreset"} : std::vector<std::string>{});
        plugin.pluginWindow = nullptr;
    }
    MSetFatalExceptionObserver(previous);
}

TEST_F(LinkTestBase, PresetsSaveQuietlyWithoutAPresetManagerAndClearEmpties)
{
    LinkPlugin plugin;
    MultiSet set(&plugin);
    set.Add(new MAudioPlugin::MMultiParameterItem(&plugin));
    // Left unresolved here, as saving needs just the identifier; loading into the second set
    // resolves it.
    set.GetItem(0).targetID = "Mix";
    MXmlItem preset("Preset");
    int parent = 0;
    EXPECT_TRUE(set.SavePreset(preset, 0, *reinterpret_cast<MControl*>(&parent), 1, MStringT<60>("A")));
    EXPECT_EQ(Dump(preset), "Preset{Parameter[ParameterName=Mix,Value=0,FullRange=4]}");
    MultiSet loaded(&plugin);
    EXPECT_TRUE(loaded.LoadPreset(preset, nullptr));
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetItem(0).interpolate, 1);
    EXPECT_EQ(loaded.GetItem(0).table[128], 0.5);
    EXPECT_TRUE(loaded.IsAttachedTo(plugin.mix));
    EXPECT_FALSE(loaded.IsAttachedTo(plugin.size));
    loaded.ClearParameters();
    EXPECT_EQ(loaded.GetCount(), 0);
    // Clearing a set that is already empty has to work too.
    loaded.ClearParameters();
}

TEST_F(LinkTestBase, UnusedProxiesAreDropped)
{
    LinkPlugin plugin;
    LFOSet set(&plugin);
    set.DetectAssignable();
    EXPECT_EQ(set.parameterRangesEnabled, 0) << "nothing to drop";
    set.parameterRangesEnabled = 1;
    ASSERT_TRUE(set.UpdateParameterSet());
    set.DetectAssignable();
    // DetectAssignable lowers the flag and leaves the proxies to the next UpdateParameterSet,
    // which therefore returns true.
    EXPECT_EQ(set.parameterRangesEnabled, 0) << "no controller of the plug-in targets a proxy";
    EXPECT_TRUE(set.UpdateParameterSet());
    EXPECT_EQ(set.GetProxyParameter(0, 0), nullptr);
}

} // namespace

} // namespace MParameterAccessTestFile
