/*
 * Tests the parameters that hold whole steps: integers, enumerations and switches. The first part
 * covers how ratios and texts turn into values and back, including limits, ranges of a single
 * value and random draws. The second part saves and loads a small plug-in with a few parameters of
 * these kinds, where values at their defaults are left out and two naming schemes of attributes
 * are read. The random tests share one global generator and set its seed before drawing, and two
 * tests read fixture files by relative path, so the working directory matters.
 */
#include "parameters/MParameterBool.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterInt.h"

#include "ParameterTestSupport.h"
#include "common/MRand.h"
#include "core/MAudioPlugin.h"
#include "kernel/xml/XmlTestSupport.h"
#include "modulation/MMIDIControllerID.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "filters/MFilter.h"
#include "merger/MSignalMerger.h"
#include "saturation/MSaturation.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterSteppedTestFile
{

namespace
{

using Rand = MRandT<MRandBase, unsigned int>;
using XmlTest::Dump;
using XmlTest::Text;

std::unique_ptr<MXmlItem> Parse(std::string const& text)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, text);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

// MParameterEnumT is given a type of this shape: a Count and a Names array of that length. With
// three items the ratios are 0, 0.5 and 1.
struct ThreeItems
{
    enum Enum
    {
        Count = 3
    };
    static char const* const Names[Count];
};
// The order is part of the stored format, since a state may hold the index: parameterOrder="2"
// loads as Plate.
char const* const ThreeItems::Names[Count] = {"Hall", "Room", "Plate"};

class SteppedTest : public ParameterTest
{
};

// ---------------------------------------------------------------------------
// integers

TEST_F(SteppedTest, IntegerRatiosRoundToTheNearestEvenInteger)
{
    struct Case
    {
        // The ratio is scaled by 10 and a half goes to the even neighbour: 0.25 gives 2.5 and then
        // 2, 0.35 gives 3.5 and then 4, 0.45 gives 4.5 and then 4. Ratios outside 0 to 1 stop at
        // the ends, so -3.0 gives 0 and 7.0 gives 10.
        double ratio;
        int expected;
    } const cases[] = {{0.25, 2}, {0.35, 4}, {0.45, 4}, {0.0, 0}, {1.0, 10}, {-3.0, 0}, {7.0, 10}, {0.96, 10}};
    for (Case const& c : cases)
    {
        MParameterInt p;
        p.SetRange(0, 10);
        p.SetI(nullptr, "Count", "", "", 5);
        p.SetParameterEdited(c.ratio);
        EXPECT_EQ(p.GetInt(), c.expected) << c.ratio;
        // Reading back gives the ratio of the stored integer, not the one that was set: 0.25 comes
        // back as 0.2.
        EXPECT_DOUBLE_EQ(p.GetParameterEdited(), c.expected / 10.0);
        EXPECT_DOUBLE_EQ(p.GetParameterProcessing(), p.GetParameterEdited());
    }
}

TEST_F(SteppedTest, AnUnchangedIntegerReportsNoChangeAndQueuesNothing)
{
    int variable = 0;
    // The parameter works directly on the caller's variable, which must outlive it.
    MParameterInt p(&variable, 0, 10);
    p.SetI(nullptr, "Count", "", "", 3);
    EXPECT_EQ(variable, 3) << "the declaration writes the module's variable";
    EventRecorder recorder(p);
    // 0.31 of 10 is 3.1, which rounds to the current 3, so this is no change.
    EXPECT_FALSE(p.SetParameterEdited(0.31));
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "");
    EXPECT_TRUE(p.SetParameterEdited(0.5));
    EXPECT_EQ(variable, 5);
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "Change") << "a stepped kind queues OnChange and runs no processing step";
}

TEST_F(SteppedTest, ARangeOfOneNumberHasTheRatioZero)
{
    MParameterInt p;
    p.SetRange(4, 4);
    p.SetI(nullptr, "Fixed", "", "", 4);
    // Maximum minus minimum is 0 here and cannot be divided by, so the ratio is defined as 0.
    EXPECT_EQ(p.GetParameterEdited(), 0.0);
    EXPECT_EQ(p.GetParameterDefaultValue(), 0.0);
    EXPECT_EQ(p.GetParameterValueCount(), 1);
    EXPECT_FALSE(p.SetParameterEdited(0.7));
    p.SetRandomizable(true);
    Rand::Global.SetSeed(77);
    p.GenerateRandomSettings();
    EXPECT_EQ(p.GetInt(), 4);
}

TEST_F(SteppedTest, RandomDrawsFollowTheDrand48Sequence)
{
    std::ifstream in("parameters/fixtures/random_draws.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line))
    {
        // A fixture row holds a seed, a minimum and a maximum, followed by the expected draws in
        // order.
        std::istringstream fields(line);
        long long seed = 0, minimum = 0, maximum = 0;
        fields >> seed >> minimum >> maximum;
        MParameterInt p;
        p.SetRange(int(minimum), int(maximum));
        // Starting at the minimum makes it visible below that the first call drew nothing.
        p.SetI(nullptr, "Random", "", "", int(minimum));
        Rand::Global.SetSeed(static_cast<std::uint64_t>(seed));
        p.GenerateRandomSettings();
        EXPECT_EQ(p.GetInt(), int(minimum)) << "SetI clears the random flag";
        EXPECT_EQ(Rand::Global.GetSeed(), static_cast<std::uint64_t>(seed)) << "no draw without the flag";
        // Has to come after SetI, which clears the flag.
        p.SetRandomizable(true);
        long long expected = 0;
        // The seed is not set again between draws, so the numbers form one continuous sequence
        // from the row's seed.
        while (fields >> expected)
        {
            p.GenerateRandomSettings();
            EXPECT_EQ(p.GetInt(), expected) << line;
        }
        ++rows;
    }
    // Without this count an empty or shortened fixture would pass unnoticed.
    EXPECT_EQ(rows, 5);
}

TEST_F(SteppedTest, AReversedRangeDrawsNothing)
{
    MParameterInt p;
    p.SetI(nullptr, "Reversed", "", "", 0);
    // The limits are set on the value itself, giving a minimum of 5 above a maximum of 2. There is
    // no number to draw from such a range, and the current 3 has to stay.
    p.value.SetMinimum(5);
    p.value.SetMaximum(2);
    p.value.SetDefaultValue(3);
    *p.value.GetVariable() = 3;
    p.SetRandomizable(true);
    p.GenerateRandomSettings();
    EXPECT_EQ(p.GetInt(), 3);
}

TEST_F(SteppedTest, IntegerKindsShowAndParseThroughTheirValues)
{
    MParameterIntPlus1 plus1;
    plus1.SetRange(0, 15);
    plus1.SetI(nullptr, "Voice", "", "", 0);
    EXPECT_EQ(Text(plus1.GetParameterValueText()), "1");
    // The text is one higher than the stored number, so "5" means 4, and 4 of 15 steps is the
    // ratio.
    EXPECT_DOUBLE_EQ(plus1.ParseParameterValueText("5"), 4.0 / 15.0);

    MParameterIntPow2 pow2;
    pow2.SetRange(0, 12);
    pow2.SetI(nullptr, "Size", "", "", 0);
    // The text is a size and the stored number its power of two, rounded down: 1000 lies between
    // 512 and 1024, so it gives 9.
    EXPECT_DOUBLE_EQ(pow2.ParseParameterValueText("1000"), 9.0 / 12.0);

    MParameterIntMinOff minOff;
    minOff.SetRange(0, 8);
    minOff.SetI(nullptr, "Stages", "", "", 0);
    // The minimum has a word instead of a number. Other values show as usual: 0.5 of 8 is "4".
    EXPECT_EQ(Text(minOff.GetParameterValueText()), "Off");
    EXPECT_EQ(Text(minOff.GetParameterValueTextFrom01(0.0)), "Off");
    EXPECT_EQ(Text(minOff.GetParameterValueTextFrom01(0.5)), "4");

    MParameterIntSigned sign;
    sign.SetRange(-12, 12);
    sign.SetI(nullptr, "Shift", "", "", 3);
    EXPECT_EQ(Text(sign.GetParameterValueText()), "+3");
    EXPECT_EQ(sign.GetParameterType(), 2);
    // Both ends count: 12 below zero, 12 above and zero itself make 25.
    EXPECT_EQ(sign.GetParameterValueCount(), 25);
}

// ---------------------------------------------------------------------------
// enumerations

TEST_F(SteppedTest, EnumerationRatiosPickTheirCell)
{
    struct Case
    {
        // Cutting off the fraction of 0.49 times 2 would give 0, but the expected index is 1.
        // Ratios below 0 or above 1 stop at the first or last item.
        double ratio;
        int expected;
    } const cases[] = {{0.5, 1}, {1.0, 2}, {0.49, 1}, {0.16, 0}, {0.34, 1}, {-1.0, 0}, {2.0, 2}};
    for (Case const& c : cases)
    {
        MParameterEnumT<ThreeItems> p;
        p.SetE(nullptr, "Kind", "", "", 2);
        p.SetParameterEdited(c.ratio);
        EXPECT_EQ(p.GetIndex(), c.expected) << c.ratio;
        // The ratio is the index divided by the count less one, so three items lie at 0, 0.5 and
        // 1.
        EXPECT_DOUBLE_EQ(p.GetParameterEdited(), c.expected / 2.0);
    }
}

TEST_F(SteppedTest, EnumerationTextsAndParsing)
{
    MParameterEnumT<ThreeItems> p;
    p.SetE(nullptr, "Kind", "", "", 1);
    EXPECT_EQ(p.GetParameterType(), 3);
    EXPECT_EQ(p.GetParameterValueCount(), 3);
    EXPECT_EQ(Text(p.GetParameterValueText()), "Room");
    EXPECT_EQ(Text(p.GetParameterValueTextFrom01(0.9)), "Plate");
    EXPECT_DOUBLE_EQ(p.ParseParameterValueText("pLATE"), 1.0);
    // An unknown text gives the same 0.0 as the first item. Only ParseEName tells them apart, with
    // -1 for a text it does not find.
    EXPECT_EQ(p.ParseParameterValueText("Cathedral"), 0.0);
    EXPECT_EQ(p.ParseEName("ROOM"), 1);
    EXPECT_EQ(p.ParseEName("Roo"), -1) << "whole texts only";
    EventRecorder recorder(p);
    // Still at index 1, as the text and parse calls above left the value alone, so 0.5 changes
    // nothing.
    EXPECT_FALSE(p.SetParameterEdited(0.5));
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "");
}

TEST_F(SteppedTest, AOneItemEnumerationHasTheRatioZero)
{
    // Only the first of the three names is offered. The count less one is then 0, so the ratio is
    // fixed at 0, as for an integer range of one number.
    MParameterStringList p(MValueStaticStringList::Storage(0), ThreeItems::Names, 1);
    p.SetE(nullptr, "Only", "", "", 0);
    EXPECT_EQ(p.GetParameterEdited(), 0.0);
    EXPECT_EQ(p.GetParameterDefaultValue(), 0.0);
    EXPECT_FALSE(p.SetParameterEdited(1.0));
    EXPECT_EQ(Text(p.GetParameterValueTextFrom01(1.0)), "Hall");
}

TEST_F(SteppedTest, AShortenedCountNeverOffersTheLastNames)
{
    // The table has ten names but the count is 9, which hides "Disabled" at index 9. The ratio 1.0
    // therefore reaches index 8, "Folder 2".
    MParameterStringList p(MValueStaticStringList::Storage(0), MSaturationMode::Names, 9);
    p.SetE(nullptr, "Mode", "", "", 0);
    EXPECT_EQ(p.ParseEName("Disabled"), -1);
    EXPECT_EQ(Text(p.GetParameterValueTextFrom01(1.0)), "Folder 2");
}

TEST_F(SteppedTest, TheMIDIControllerNamesAreTheirRules)
{
    std::ifstream in("parameters/fixtures/midi_controller_names.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int count = 0;
    while (std::getline(in, line))
    {
        // A fixture line is the index, a tab and the expected name.
        auto const tab = line.find('\t');
        int const index = std::stoi(line.substr(0, tab));
        // Stops the test before an index beyond the table is used to read from it.
        ASSERT_LT(index, MMIDIControllerID::Count);
        EXPECT_EQ(std::string(MMIDIControllerID::Names[index]), line.substr(tab + 1)) << index;
        ++count;
    }
    EXPECT_EQ(count, 151);
    EXPECT_STREQ(MMIDIControllerID::Names[124], "Action 124 off");
    EXPECT_STREQ(MMIDIControllerID::Names[130], "Special Velocity (on & off)");
}

TEST_F(SteppedTest, DeclaredTablesKeepTheirStoredNames)
{
    struct Case
    {
        char const* const* names;
        int count;
        // Enumerations are saved by name, so a changed spelling here would keep saved states from
        // finding their item. The order matters as well, because a state can also hold the index.
        std::vector<char const*> expected;
    } const cases[] = {
        {MAudioPlugin::MOversamplingFactor::Names,
         MAudioPlugin::MOversamplingFactor::Count,
         {"1x", "2x", "3x", "4x", "5x", "6x", "7x", "8x", "16x", "32x", "64x", "128x", "256x", "512x", "1024x"}},
        {MCrossoverGeneralizedType::Names,
         8,
         {"6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct"}},
        {MSignalMergerMode::Names,
         8,
         {"Mix", "Frequency modulation", "Frequency modulation (abs)", "Ring modulation", "Frequency shift",
          "Maximization", "Convolution", "Sync"}},
        {MFilterType::Names,
         11,
         {"Peak", "PeakAnalog", "LowShelf", "HighShelf", "LowPass", "HighPass", "LowPass6", "HighPass6", "BandPass",
          "Notch", "AllPass"}},
        {MSaturationMode::Names,
         10,
         {"Soft 1", "Soft 2", "Soft 3", "Soft 4", "Clip 1", "Clip 2", "Clip 3", "Folder 1", "Folder 2", "Disabled"}},
    };
    for (Case const& c : cases)
    {
        // Must stop the test on a mismatch, because the loop uses this count to index the expected
        // list too.
        ASSERT_EQ(c.count, int(c.expected.size()));
        for (int k = 0; k < c.count; ++k)
            EXPECT_STREQ(c.names[k], c.expected[k]);
    }
}

// ---------------------------------------------------------------------------
// switches

TEST_F(SteppedTest, ASwitchChangesAtOnce)
{
    TestPlugin owner;
    char variable = 0;
    MParameterBool p(&variable);
    p.SetB(&owner, "Freeze", "", "", 0, MParameterButtonType::Push, 0);
    EventRecorder recorder(p);
    // The switch turns on at 0.5, so 0.49 still means off and nothing changes.
    EXPECT_FALSE(p.SetParameterEdited(0.49));
    EXPECT_EQ(recorder.Take(), "");
    EXPECT_TRUE(p.SetParameterEdited(0.5));
    EXPECT_EQ(variable, 1);
    EXPECT_EQ(recorder.Take(), "Processing") << "processing runs on the calling thread";
    ServiceEvents();
    // The edit leaves two traces: processing at once, and this notification only when the events
    // are serviced.
    EXPECT_EQ(recorder.Take(), "Change");
    EXPECT_EQ(p.GetButtonType(), MParameterButtonType::Push);
}

TEST_F(SteppedTest, ASwitchReadsItsOwnTexts)
{
    MParameterBool p;
    p.SetB(nullptr, "Freeze", "", "", 1, MParameterButtonType::Switch, 0);
    EXPECT_EQ(Text(p.GetParameterValueText()), "On");
    EXPECT_EQ(Text(p.GetParameterValueTextFrom01(0.2)), "Off");
    struct Case
    {
        // "Off" is recognised in any mix of case and with spaces around it, and "0" means off as
        // well. Other text counts as on, even a word such as "yes".
        char const* text;
        double expected;
    } const cases[] = {{"Off", 0}, {"off", 0}, {" OFF ", 0}, {"0", 0}, {"On", 1}, {"ON", 1}, {"1", 1}, {"yes", 1}};
    for (Case const& c : cases)
        EXPECT_EQ(p.ParseParameterValueText(c.text), c.expected) << c.text;
}

TEST_F(SteppedTest, SwitchFlagsFollowTheDeclaration)
{
    struct Case
    {
        // The bit 8 is in all four results. Flags 1 and 3 add the bit 1, giving 9, flag 0 adds the
        // bit 4, giving 12, and flag 2 adds neither.
        char flag;
        int expected;
    } const cases[] = {{0, 12}, {1, 9}, {2, 8}, {3, 9}};
    for (Case const& c : cases)
    {
        MParameterBool p;
        p.SetB(nullptr, "Switch", "", "", 0, MParameterButtonType::Switch, c.flag);
        EXPECT_EQ(p.GetBoolFlags(), c.expected) << int(c.flag);
        EXPECT_TRUE(p.IsStepped());
    }
}

// ---------------------------------------------------------------------------
// stored forms

class Kinds : public TestPlugin
{
public:
    // The order of these calls is the order of the parameter list and so of the attributes in the
    // saved texts. The defaults 4, Hall, Soft 4, off and on are what the loading test expects for
    // missing attributes.
    Kinds()
    {
        count.SetRange(1, 16);
        count.SetI(this, "Count", "", "", 4);
        order.SetE(this, "Order", "", "", 0);
        mode.SetE(this, "Mode", "", "", 3);
        freeze.SetB(this, "Freeze", "", "", 0, MParameterButtonType::Switch, 0);
        bright.SetB(this, "Bright", "", "", 1, MParameterButtonType::Switch, 0);
    }

    MParameterInt count;
    MParameterEnumT<ThreeItems> order;
    // The count of 9 leaves out "Disabled", so a state with that name does not find it.
    MParameterStringList mode{MValueStaticStringList::Storage(0), MSaturationMode::Names, 9};
    MParameterBool freeze;
    MParameterBool bright;
};

std::string SaveOf(MPlugin& plugin, char trimmed = 0)
{
    MXmlItem root("Settings");
    MXmlStore store(root, true);
    // This step writes the "#=1" mark on the root. It is done only in trimmed mode, so that an
    // untrimmed save of defaults shows as an empty root.
    if (trimmed)
        store.StoreNewParameterIDs();
    for (int i = 0; i < plugin.GetParameterListCount(); ++i)
        plugin.GetParameterListItem(i).Store(store, trimmed);
    return Dump(root);
}

// Loads through the plug-in's own Store, unlike SaveOf, which goes through the parameters one by
// one.
void LoadInto(MPlugin& plugin, std::string const& xml)
{
    std::unique_ptr<MXmlItem> root = Parse(xml);
    MXmlStore store(*root, false);
    plugin.Store(store);
}

TEST_F(SteppedTest, DefaultsWriteNothingAndChangesTheirKinds)
{
    Kinds k;
    EXPECT_EQ(SaveOf(k), "Settings");
    k.count.SetParameterEdited(1.0);
    k.order.SetParameterEdited(0.5);
    // The first item still has to be written, because the default of this parameter is index 3.
    k.mode.SetParameterEdited(0.0);
    k.freeze.SetParameterEdited(1.0);
    k.bright.SetParameterEdited(0.0);
    EXPECT_EQ(SaveOf(k), "Settings[#Count=16,#Order=Room,#Mode=Soft 1,#Freeze=1,#Bright=0]");

    MXmlItem root("Settings");
    MXmlStore store(root, true);
    k.Store(store);
    // HasAttribute also moves the item to the attribute it finds, and GetAttribute returns the one
    // at that position. The lookup must therefore come first.
    MVariant const& freeze = (root.HasAttribute(MStringT<24>("#Freeze")), root.GetAttribute());
    EXPECT_EQ(freeze.GetType(), MVariant::Int8) << "a switch is an 8-bit integer";
    // Called only to move to the attribute, so its result is not used.
    root.HasAttribute(MStringT<24>("#Count"));
    EXPECT_EQ(root.GetAttribute().GetType(), MVariant::Int32) << "an integer is a 32-bit integer";
}

TEST_F(SteppedTest, GroupModeWritesEveryValue)
{
    Kinds k;
    // A group preset has to set every value when it is loaded elsewhere, so even defaults are
    // written.
    EXPECT_EQ(SaveOf(k, 1), "Settings[#=1,#Count=4,#Order=Hall,#Mode=Soft 4,#Freeze=0,#Bright=1]");
}

TEST_F(SteppedTest, StoredFormsLoad)
{
    struct Case
    {
        // Attributes starting with "#" come with the mark #="1", those starting with "parameter"
        // without it. Numbers are limited to the range: Count="99" gives 16 and "-4" gives 1. A
        // switch holds only 0 or 1, so "7" becomes 1.
        char const* xml;
        // A name that is not offered gives index 0, not the default: "Disabled" makes the mode 0
        // instead of 3. When both a name and an index are present, the name wins, so "Room" with
        // the index 2 gives 1. An index alone is limited, 12 to 2 and -3 to 0.
        int count, order, mode;
        char freeze, bright;
    } const cases[] = {
        {"<S #=\"1\" #Count=\"9\" #Order=\"plate\" #Mode=\"Folder 2\" #Freeze=\"1\" #Bright=\"0\"/>", 9, 2, 8, 1, 0},
        {"<S #=\"1\"/>", 4, 0, 3, 0, 1},
        {"<S #=\"1\" #Count=\"99\" #Mode=\"Disabled\" #Order=\"Nothing\"/>", 16, 0, 0, 0, 1},
        {"<S #=\"1\" #Count=\"-4\" #Freeze=\"7\"/>", 1, 0, 3, 1, 1},
        {"<S parameterCount=\"5\" parameterOrderEnum=\"Room\" parameterOrder=\"2\" parameterMode=\"5\"/>", 5, 1, 5, 0,
         1},
        {"<S parameterOrder=\"2\" parameterModeEnum=\"CLIP 3\" parameterFreeze=\"1\"/>", 4, 2, 6, 1, 1},
        {"<S parameterOrder=\"12\" parameterMode=\"-3\"/>", 4, 2, 0, 0, 1},
    };
    for (Case const& c : cases)
    {
        // A new object for each row, so that a missing attribute shows the declared default and
        // not the previous row's value.
        Kinds k;
        LoadInto(k, c.xml);
        EXPECT_EQ(k.count.GetInt(), c.count) << c.xml;
        EXPECT_EQ(k.order.GetIndex(), c.order) << c.xml;
        EXPECT_EQ(k.mode.GetIndex(), c.mode) << c.xml;
        EXPECT_EQ(*k.freeze.GetVariable(), c.freeze) << c.xml;
        EXPECT_EQ(*k.bright.GetVariable(), c.bright) << c.xml;
    }
}

TEST_F(SteppedTest, ASavedStateLoadsBack)
{
    Kinds saved;
    // Over the range 1 to 16, 0.4 is 6 of 15 steps, which gives 7.
    saved.count.SetParameterEdited(0.4);
    saved.order.SetParameterEdited(1.0);
    saved.freeze.SetParameterEdited(1.0);
    MXmlItem root("S");
    MXmlStore save(root, true);
    saved.Store(save);
    Kinds loaded;
    MXmlStore load(root, false);
    loaded.Store(load);
    EXPECT_EQ(loaded.count.GetInt(), saved.count.GetInt());
    EXPECT_EQ(loaded.order.GetIndex(), 2);
    EXPECT_TRUE(loaded.freeze.IsOn());
}

TEST_F(SteppedTest, NamedValuesStoreAgainstTheCallersDefault)
{
    MParameterInt steps;
    steps.SetRange(0, 10);
    steps.SetI(nullptr, "Steps", "", "", 2);
    MParameterBool sync;
    sync.SetB(nullptr, "Sync", "", "", 0, MParameterButtonType::Switch, 0);
    MXmlItem root("LFO");
    {
        MXmlStore store(root, true);
        // The name and the default come from the caller, and the attribute gets no "#" in front. A
        // value equal to the passed default is left out.
        steps.StoreValue(store, "Steps", 2);
        sync.StoreValue(store, "Sync", 0);
    }
    EXPECT_EQ(Dump(root), "LFO");
    *steps.value.GetVariable() = 7;
    *sync.GetVariable() = 1;
    {
        MXmlStore store(root, true);
        steps.StoreValue(store, "Steps", 2);
        sync.StoreValue(store, "Sync", 0);
    }
    EXPECT_EQ(Dump(root), "LFO[Steps=7,Sync=1]");
    std::unique_ptr<MXmlItem> other = Parse("<LFO Steps=\"40\" Sync=\"3\"/>");
    MXmlStore load(*other, false);
    steps.StoreValue(load, "Steps", 2);
    sync.StoreValue(load, "Sync", 0);
    // Loading by name differs here from loading a whole plug-in, where 99 was cut to the maximum
    // and a switch value of 7 became 1. A caller that needs limits has to apply them itself.
    EXPECT_EQ(steps.GetInt(), 40) << "no limiting to the range";
    EXPECT_EQ(*sync.GetVariable(), 3) << "loaded unnormalised";
}

} // namespace

} // namespace MParameterSteppedTestFile
