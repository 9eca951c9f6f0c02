/*
 * Checks how parameters save themselves into XML elements and load back: which values are written,
 * under which names, and what a load does with missing, repeated, out-of-range or legacy
 * attributes. A typical test declares parameters on a TestPlugin with SetD, moves them, runs the
 * plug-in's Store through an MXmlStore in saving or loading mode, and compares a Dump of the
 * element or the resulting values. SetParameterEdited takes a position from 0 to 1 across the
 * range, while SetValue and GetEditedValue use the parameter's own units; a gain runs from -24 to
 * 24, so position 0.625 is 6. The first two tests use fixtures by relative path and so depend on
 * the working directory.
 */
#include "parameters/MParameterDouble.h"

#include "ParameterTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationProcessor.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValuePercents.h"
#include "values/MValueScaleLog.h"
#include "values/MValueTimeMS.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterStoreTestFile
{

namespace
{

using XmlTest::Dump;
using Percent = MParameterDoubleT<MValuePercents>;
using Gain = MParameterDoubleT<MValueGain>;
using Frequency = MParameterDoubleT<MValueScaleLogT<MValueFrequencyLinear>>;

// Parses a hand-written element.
std::unique_ptr<MXmlItem> Parse(std::string const& text)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, text);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

// Binary mode keeps line endings as they are, since the result is compared byte for byte. A file
// that cannot be opened gives an empty string, so the caller's comparison fails instead of an
// exception being thrown.
std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void Save(MPlugin& plugin, MXmlItem& element)
{
    // The second argument picks the direction: true writes the parameters into the element, false
    // reads them from it. The plug-in's Store is the same call both ways and handles the "#"
    // marker itself.
    MXmlStore store(element, true);
    plugin.Store(store);
}

void Load(MPlugin& plugin, MXmlItem& element)
{
    MXmlStore store(element, false);
    plugin.Store(store);
}

// A plug-in with parameters of several kinds, ranges and identifiers, as a
// module declares them.
class Module : public TestPlugin
{
public:
    Module()
    {
        // Default and current value are set separately. Mix sits exactly on its default here, so a
        // save leaves it out until a test moves it.
        mix.value.SetDefaultValue(0.5);
        mix.value.SetValue(0.5);
        mix.SetD(this, "Mix", "", "");
        gain.SetD(this, "Gain", "", "");
        time.value.SetDefaultValue(0.01);
        time.SetD(this, "Time", "T1", "");
        // The identifier "~" declares a parameter that is not stored. It stays in the plug-in's
        // list, so a save has to skip it even when its value has changed.
        hidden.SetD(this, "Hidden", "~", "");
        frequency.value.SetDefaultValue(1000.0);
        frequency.value.SetValue(1000.0);
        frequency.SetD(this, "Frequency", "Freq", "");
        frequency.EnableModulation(manager);
        width.SetD(this, "Width", "", "");
        width.EnableModulation(manager);
    }

    // Declared before the parameters because members are destroyed in reverse order: the manager
    // outlives the modulation processors made with it.
    MModulationManager manager;
    Percent mix;
    Gain gain;
    MParameterDoubleT<MValueTimeMS> time;
    Percent hidden;
    Frequency frequency;
    Percent width;
};

// A group of numbered parameters, as one band of a multiband module.
class Band : public TestPlugin
{
public:
    explicit Band(char const* number)
    {
        // The leading space makes names such as "Gain 1", whose trailing number can be trimmed off
        // for a group preset.
        MStringT<60> suffix(" ");
        suffix << number;
        // No plug-in is given, so nothing lists these parameters and StoreGroup has to store each
        // one by hand.
        gain.SetD(nullptr, MStringT<60>("Gain") << suffix, "", "");
        freq.value.SetDefaultValue(1000.0);
        freq.value.SetValue(1000.0);
        freq.SetD(nullptr, MStringT<60>("Freq") << suffix, "", "");
        freq.EnableModulation(manager);
    }

    void StoreGroup(MXmlItem& element, bool saving)
    {
        MXmlStore store(element, saving);
        // Must come before the parameters: when saving it writes the marker "#", and when loading
        // it reads the marker that decides which style of name they look for.
        store.StoreNewParameterIDs();
        // The 1 asks for the group form of storing: the number is trimmed from the name, and the
        // value is written even when it equals the default.
        gain.Store(store, 1);
        freq.Store(store, 1);
    }

    MModulationManager manager;
    Gain gain;
    Frequency freq;
};

} // namespace

TEST(ParameterStore, StateHoldsTheMarkerThenValuesOffTheirDefaultsInListOrder)
{
    Module module;
    module.gain.SetParameterEdited(0.625);
    module.time.SetParameterEdited(0.25);
    module.hidden.SetParameterEdited(0.75);
    module.frequency.SetParameterEdited(0.1);
    module.frequency.GetModulationProcessor()->SetCircular(true);
    // A difference this small from the default counts as no difference, so width should not appear
    // in the state. Setting the value directly gives the exact number without going through a 0 to
    // 1 position.
    module.width.value.SetValue(1e-11);
    MXmlItem root("Settings");
    Save(module, root);

    MMemoryStream stream;
    root.SaveXML(stream, 0, 0);
    std::string const written(reinterpret_cast<char const*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    EXPECT_EQ(written, ReadFile("parameters/fixtures/module_state.xml"));

    Module loaded;
    // Both parameters start away from what the load should give, gain at -24 and mix at 1, so the
    // checks below cannot pass on values left from construction.
    loaded.gain.SetParameterEdited(0.0);
    loaded.mix.SetParameterEdited(1.0);
    Load(loaded, root);
    EXPECT_EQ(loaded.gain.GetEditedValue(), 6.0);
    EXPECT_EQ(loaded.gain.GetProcessingValue(), 6.0);
    EXPECT_EQ(loaded.time.GetEditedValue(), 0.25);
    EXPECT_EQ(loaded.mix.GetEditedValue(), 0.5) << "a missing value loads the default";
    // Compared with the saved module rather than a literal, because position 0.1 on a logarithmic
    // scale gives no round number. The load reads the in-memory element, not the XML text.
    EXPECT_EQ(loaded.frequency.GetEditedValue(), module.frequency.GetEditedValue());
    EXPECT_TRUE(loaded.frequency.GetModulationProcessor()->IsCircular());
    EXPECT_EQ(Dump(root), Dump(*Parse(ReadFile("parameters/fixtures/module_state.xml")))) << "loading changes nothing";
}

// The plug-in state as the host keeps it, read by the independent decoder.
TEST(ParameterStore, BinaryStateReadsBackThroughTheIndependentDecoder)
{
    Module module;
    module.gain.SetParameterEdited(0.625);
    module.frequency.GetModulationProcessor()->SetEnabled(false);
    MXmlItem root("ModuleSettings");
    Save(module, root);
    // The process id keeps test processes running at the same time from writing to the same
    // temporary file.
    std::string const path =
        (std::filesystem::temp_directory_path() / ("parameter_state_" + std::to_string(::getpid()) + ".mbx")).string();
    root.SaveMBX(MStringT<60>(path.c_str()), 0);
    std::string const command =
        "python3 ../kernel/mbx_decode.py '" + path + "' --expect parameters/fixtures/module_state.mbx.txt";
    // The script's exit status carries the verdict, 0 meaning that the decoded file matched.
    // EXPECT does not leave the test on failure, so the temporary file is still removed
    // afterwards.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::remove(path.c_str());
}

TEST(ParameterStore, MarkerSelectsTheCurrentOrTheLegacyNames)
{
    // Each element holds both names with different values, so the result tells which one was read:
    // 6 from "#Gain", 3 from "parameterGain". A marker of 3 selects the current names as 1 does,
    // while 2, 0, unreadable text and no marker select the legacy ones.
    struct Case
    {
        char const* marker; // attribute text, or null for none
        double expected;
    } const cases[] = {
        {nullptr, 3.0}, {"0", 3.0}, {"2", 3.0}, {"1", 6.0}, {"3", 6.0}, {"x", 3.0},
    };
    for (Case const& c : cases)
    {
        std::string xml = "<S ";
        if (c.marker != nullptr)
            xml += std::string("#=\"") + c.marker + "\" ";
        xml += "#Gain=\"6\" parameterGain=\"3\"/>";
        TestPlugin plugin;
        Gain gain;
        gain.SetD(&plugin, "Gain", "", "");
        auto element = Parse(xml);
        Load(plugin, *element);
        EXPECT_EQ(gain.GetEditedValue(), c.expected) << xml;
    }
}

TEST(ParameterStore, LoadedValuesAreLimitedAndMissingOnesTakeTheDefault)
{
    // Values past the range stop at its ends, 30 becoming 24, and a decimal comma is read like a
    // point. An attribute of another name counts as missing, which gives the default of 2.
    struct Case
    {
        char const* attribute;
        double expected;
    } const cases[] = {
        {"#Gain=\"30\"", 24.0}, {"#Gain=\"-30\"", -24.0}, {"#Gain=\"1,5\"", 1.5}, {"", 2.0}, {"#Other=\"5\"", 2.0},
    };
    for (Case const& c : cases)
    {
        TestPlugin plugin;
        Gain gain;
        gain.value.SetDefaultValue(2.0);
        gain.SetD(&plugin, "Gain", "", "");
        // Starts the gain at -24, so a result of 2 in the missing cases must come from the load.
        gain.SetParameterEdited(0.0);
        auto element = Parse(std::string("<S #=\"1\" ") + c.attribute + "/>");
        Load(plugin, *element);
        EXPECT_EQ(gain.GetEditedValue(), c.expected) << c.attribute;
        EXPECT_EQ(gain.GetProcessingValue(), c.expected) << c.attribute;
    }

    // A stored number that is not a number loads as the maximum.
    TestPlugin plugin;
    Gain gain;
    gain.SetD(&plugin, "Gain", "", "");
    MXmlItem element("S");
    // The element is built by hand, so the marker has to be added too. Without it the load would
    // look for the legacy name and never reach the NaN.
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("#")), MVariant("1"));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("#Gain")),
                         MVariant(std::numeric_limits<double>::quiet_NaN()));
    Load(plugin, element);
    EXPECT_EQ(gain.GetEditedValue(), 24.0);
}

// A load follows the state's attributes in the parameters' order, but gives
// what the element's lookup by name gives whatever the order: the first
// attribute of each name (letter case aside), the default for a missing one.
// Each case is loaded as written, against every parameter's lookup on the
// same element; some expectations are written out as well.
TEST(ParameterStore, EachParameterLoadsTheFirstValueOfItsNameWhateverTheOrder)
{
    constexpr int count = 20;
    // to_string writes six decimals, which is exact for the multiples of 0.125 used here, so the
    // loaded values can be compared with EXPECT_EQ.
    auto named = [](char const* prefix, int i, double v)
    {
        return std::string(prefix) + std::to_string(i) + "=\"" + std::to_string(v) + "\" ";
    };
    std::string inOrder, reversed, everyOther, lowerCase, legacy, fromTheEnd;
    for (int i = 0; i < count; ++i)
    {
        inOrder += named("#G", i, i * 0.5);
        // Names run from G19 down to G0 while the values rise: G19 holds 0 and G0 holds 19 * 0.25
        // = 4.75.
        reversed += named("#G", count - 1 - i, i * 0.25);
        if (i % 2 == 0)
            everyOther += named("#G", i, -i * 0.5);
        lowerCase += named("#g", i, i * 0.125);
        legacy += named("parameterG", i, i * 0.75);
        // A rotated order that starts at G7 with 0 and wraps past G19, ending at G6 with 19 * 0.5
        // = 9.5. The first parameter's attribute is therefore found in the middle of the list.
        fromTheEnd += named("#G", (i + 7) % count, i * 0.5);
    }
    struct Case
    {
        std::string attributes;
        std::vector<std::pair<int, double>> expected; // parameter, value
    } const cases[] = {
        {"#=\"1\" " + inOrder, {{0, 0.0}, {7, 3.5}, {19, 9.5}}},
        {"#=\"1\" " + reversed, {{19, 0.0}, {0, 4.75}}},
        {"#=\"1\" " + everyOther, {{1, 0.0}, {18, -9.0}}},
        {"#=\"1\" " + lowerCase, {{8, 1.0}}},
        {legacy, {{3, 2.25}}},
        {"#=\"1\" " + legacy, {{3, 0.0}}},
        {"#=\"1\" " + fromTheEnd, {{7, 0.0}, {6, 9.5}}},
        // A name met again after the walk passed it keeps its first value.
        {"#=\"1\" #G1=\"1\" #G0=\"2\" #G1=\"3\" " + inOrder, {{0, 2.0}, {1, 1.0}, {2, 1.0}}},
        {"#=\"1\" #G0=\"1\" #G0=\"2\" #G1=\"3\" #G1=\"4\"", {{0, 1.0}, {1, 3.0}, {2, 0.0}}},
        {"#=\"1\" #G0=\"1\" Version=\"3\" #Other=\"5\" #G1=\"2\" #G3=\"4\" #G2=\"3\"", {{1, 2.0}, {2, 3.0}, {3, 4.0}}},
        {"#=\"1\" #G5=\"1\" #G2=\"2\" #G5=\"3\"", {{2, 2.0}, {5, 1.0}, {4, 0.0}}},
        {"#=\"1\" " + inOrder + "#G3=\"-1\" #G0=\"-2\"", {{0, 0.0}, {3, 1.5}}},
    };
    for (Case const& c : cases)
    {
        std::string const xml = "<S " + c.attributes + "/>";
        TestPlugin plugin;
        std::vector<std::unique_ptr<Gain>> gains;
        for (int i = 0; i < count; ++i)
        {
            // Each gain has its own allocation, so its address stays the same while the vector
            // grows. The plug-in lists the parameter objects themselves and would be left with
            // stale addresses otherwise.
            gains.push_back(std::make_unique<Gain>());
            gains.back()->SetD(&plugin, MStringT<60>("G") << MStringT<60>(i), "", "");
            // Position 0.875 is 18, a value that none of the cases stores, so a parameter the load
            // forgot to touch shows up.
            gains.back()->SetParameterEdited(0.875);
        }
        auto element = Parse(xml);
        Load(plugin, *element);
        MXmlStore store(*element, false);
        // Reads the marker of this element, so that HasNewParameterIDs below gives the same choice
        // of names as the load made.
        store.StoreNewParameterIDs();
        for (int i = 0; i < count; ++i)
        {
            MStringAndHashT<24> const key(
                gains[static_cast<size_t>(i)]->GetStorageIdentifier(store.HasNewParameterIDs() ? 1 : 0, 0));
            // HasAttribute also makes the found attribute the current one, which GetAttribute then
            // returns, so the test has to run first. The fallback 0 is the gain's default.
            double const byName = element->HasAttribute(key) ? element->GetAttribute().GetDouble() : 0.0;
            EXPECT_EQ(gains[static_cast<size_t>(i)]->GetEditedValue(), byName) << xml << " parameter " << i;
        }
        for (auto const& [i, value] : c.expected)
            EXPECT_EQ(gains[static_cast<size_t>(i)]->GetEditedValue(), value) << xml << " parameter " << i;
    }
}

TEST(ParameterStore, UnstoredParameterIsNeitherWrittenNorRead)
{
    TestPlugin plugin;
    MModulationManager manager;
    Gain gain;
    gain.SetD(&plugin, "Gain", "~", "");
    gain.EnableModulation(manager);
    gain.GetModulationProcessor()->SetCircular(true);
    gain.SetParameterEdited(1.0);
    MXmlItem saved("S");
    Save(plugin, saved);
    EXPECT_EQ(Dump(saved), "S[#=1]");
    // The nested element is named with the bare "MOD#" prefix, which is what an empty identifier
    // would give. It holds no Circular attribute, so reading it would reset the flag checked
    // below.
    auto element = Parse("<S #=\"5\" #Gain=\"5\"><MOD#/></S>");
    Load(plugin, *element);
    EXPECT_EQ(gain.GetEditedValue(), 24.0);
    EXPECT_TRUE(gain.GetModulationProcessor()->IsCircular());
}

TEST(ParameterStore, GroupPresetWritesEveryValueUnderTrimmedNamesAndLoadsIntoAnotherGroup)
{
    Band first("1");
    first.freq.GetModulationProcessor()->SetCircular(true);
    first.gain.SetParameterEdited(0.75);
    MXmlItem preset("Group");
    first.StoreGroup(preset, true);
    // Freq is written although 1000 is its default, and neither name keeps the band's number. That
    // lets the second band, whose own names end in 2, find the values.
    EXPECT_EQ(Dump(preset), "Group[#=1,#Gain=12,#Freq=1000]{MOD#Freq[Circular=1]}");

    Band second("2");
    second.freq.SetParameterEdited(0.0);
    second.StoreGroup(preset, false);
    EXPECT_EQ(second.gain.GetEditedValue(), 12.0);
    EXPECT_EQ(second.freq.GetEditedValue(), 1000.0);
    EXPECT_TRUE(second.freq.GetModulationProcessor()->IsCircular());
}

TEST(ParameterStore, ModulationElementOnlyForProcessorsOffTheirDefaults)
{
    TestPlugin plugin;
    MModulationManager manager;
    // The four cover no processor, a processor left alone, and one changed setting of each kind.
    // The first two should leave no trace in the element.
    Percent plain, atDefaults, changed, later;
    plain.SetD(&plugin, "Plain", "", "");
    atDefaults.SetD(&plugin, "Quiet", "", "");
    changed.SetD(&plugin, "Moving", "", "");
    later.SetD(&plugin, "Later", "", "");
    atDefaults.EnableModulation(manager);
    changed.EnableModulation(manager);
    later.EnableModulation(manager);
    later.GetModulationProcessor()->SetEnabled(false);
    changed.GetModulationProcessor()->SetCircular(true);
    MXmlItem saved("S");
    Save(plugin, saved);
    EXPECT_EQ(Dump(saved), "S[#=1]{MOD#Moving[Circular=1] MOD#Later[Enabled=0]}")
        << "values at their defaults, modulation stored all the same, in list order";

    // Saving again updates the elements in place and keeps what the
    // processor does not write.
    saved.GetExistingSubItem("MOD#Moving")->SetAttribute(MStringAndHashT<24>(MStringT<60>("Kept")), MVariant(7));
    changed.GetModulationProcessor()->SetEnabled(false);
    Save(plugin, saved);
    // The new Enabled attribute goes to the end, behind the foreign one, and Circular stays in its
    // place. The elements are reused, not added a second time.
    EXPECT_EQ(Dump(saved), "S[#=1]{MOD#Moving[Circular=1,Kept=7,Enabled=0] MOD#Later[Enabled=0]}");
}

TEST(ParameterStore, LoadingWithoutTheElementResetsTheModulation)
{
    TestPlugin plugin;
    MModulationManager manager;
    Percent parameter;
    parameter.SetD(&plugin, "Mix", "", "");
    parameter.EnableModulation(manager);
    MModulationProcessor& processor = *parameter.GetModulationProcessor();
    // Both settings are moved off their defaults, since a load that skipped the modulation would
    // otherwise look the same as one that reset it.
    processor.SetCircular(true);
    processor.SetEnabled(false);
    auto element = Parse("<S #=\"1\" #Mix=\"0.5\"/>");
    Load(plugin, *element);
    EXPECT_FALSE(processor.IsCircular());
    EXPECT_TRUE(processor.IsEnabled());
    EXPECT_EQ(Dump(*element), "S[#=1,#Mix=0.5]") << "the temporary element is gone";
}

TEST(ParameterStore, ModulationElementHasOneNameAndIsKeptWithoutAProcessor)
{
    // Legacy values still find the modulation under its one name.
    TestPlugin plugin;
    MModulationManager manager;
    Percent modulated, plain;
    modulated.SetD(&plugin, "Mix", "", "");
    plain.SetD(&plugin, "Dry", "", "");
    modulated.EnableModulation(manager);
    // There is no marker, so values are looked up under the "parameter" prefix, while "MOD#" is
    // the same in both styles. Dry has no processor to read its element, yet the element has to
    // survive the load.
    auto element = Parse("<S parameterMix=\"0.25\"><MOD#Mix Circular=\"1\"/><MOD#Dry Circular=\"1\"/></S>");
    Load(plugin, *element);
    EXPECT_EQ(modulated.GetEditedValue(), 0.25);
    EXPECT_TRUE(modulated.GetModulationProcessor()->IsCircular());
    EXPECT_EQ(Dump(*element), "S[parameterMix=0.25]{MOD#Mix[Circular=1] MOD#Dry[Circular=1]}");
}

TEST(ParameterStore, StoreValueUsesTheCallersNameAndDefault)
{
    Percent parameter;
    // The parameter's own default of 0.25 differs from the 0.5 passed to StoreValue, so the
    // results show which of the two decides.
    parameter.value.SetDefaultValue(0.25);
    parameter.SetD(nullptr, "Mix", "~", "");
    struct Case
    {
        // A value equal to the caller's default is not written, and 0.5 + 1e-11 still counts as
        // equal.
        double edited;
        char const* saved;
    } const cases[] = {{0.5, "L"}, {0.75, "L[Value=0.75]"}, {0.5 + 1e-11, "L"}};
    for (Case const& c : cases)
    {
        parameter.value.SetValue(c.edited);
        MXmlItem link("L");
        MXmlStore saving(link, true);
        parameter.StoreValue(saving, "Value", 0.5);
        EXPECT_EQ(Dump(link), c.saved) << "the stored flag is not asked";
    }
    auto element = Parse("<L/>");
    MXmlStore loading(*element, false);
    parameter.StoreValue(loading, "Value", 0.5);
    EXPECT_EQ(parameter.GetEditedValue(), 0.5) << "the caller's default, not the parameter's";
    auto stored = Parse("<L Value=\"2\"/>");
    MXmlStore limited(*stored, false);
    parameter.StoreValue(limited, "Value", 0.5);
    EXPECT_EQ(parameter.GetEditedValue(), 1.0);

    // The one-argument form: the identifier, or the name without one, and
    // the parameter's own default.
    Percent named;
    named.value.SetDefaultValue(0.25);
    named.SetD(nullptr, "Range", "", "");
    // The first StoreValue below meets the parameter's own default and the second, at 0.5, is off
    // it, so one attribute is expected, named after the parameter because no identifier was given.
    named.value.SetValue(0.25);
    MXmlItem item("L");
    MXmlStore saving(item, true);
    named.StoreValue(saving);
    named.value.SetValue(0.5);
    named.StoreValue(saving);
    EXPECT_EQ(Dump(item), "L[Range=0.5]");
}

TEST(ParameterStore, SinglePrecisionWidensOnSaveAndNarrowsOnLoad)
{
    TestPlugin plugin;
    MParameterDoubleT<MValuePercentsF, float> parameter;
    parameter.SetD(&plugin, "Mix", "", "");
    parameter.SetParameterEdited(0.1);
    MXmlItem saved("S");
    Save(plugin, saved);
    ASSERT_TRUE(saved.HasAttribute(MStringAndHashT<24>(MStringT<60>("#Mix"))));
    // The nearest float to 0.1 is not the nearest double, so the stored number has to equal the
    // widened float and not the literal 0.1. Narrowing it on load then gives back exactly the same
    // float.
    EXPECT_EQ(saved.GetAttribute().GetDouble(), static_cast<double>(0.1f));
    parameter.SetParameterEdited(0.0);
    Load(plugin, saved);
    EXPECT_EQ(parameter.GetEditedValue(), 0.1f);
}

} // namespace MParameterStoreTestFile
