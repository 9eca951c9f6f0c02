// The modulation processor's parameters, their registration, the depth text
// and the two-way storage against hand-written elements.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModulationTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "values/MValueTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MModulationProcessorTestFile
{

using namespace ModulationTest;
using XmlTest::Dump;

namespace
{

// Checks the modulation processor as a set of parameters and as stored data. Most of the tests
// start from the Rig's Gain parameter, whose processor is reached through rig.Processor(). Stored
// data takes two ways: Parse turns text into an element that Load hands to the processor, and
// Saved writes the processor to an element and returns it as text. Both ways run through the same
// Store method, with the store opened for writing or for reading. Loading also has to put back the
// defaults for what an element leaves out, because saving omits several of them.
class ModulationProcessor : public CoreTest
{
};

// The text goes through a memory stream because LoadXML reads from one. The caller owns the
// element and has to keep it while loading from it.
std::unique_ptr<MXmlItem> Parse(std::string const& text)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, text);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

// The element's name is fixed, so two results can be compared as whole texts, whichever processor
// they came from.
std::string Saved(MModulationProcessor& processor)
{
    MXmlItem element("MOD#Gain");
    MXmlStore store(element, true);
    processor.Store(store);
    return Dump(element);
}

// The false opens the store for reading, which turns the same Store call into a load.
void Load(MModulationProcessor& processor, MXmlItem& element)
{
    MXmlStore store(element, false);
    processor.Store(store);
}

std::string Name(MParameterWithGUI& parameter)
{
    return Text(MStringT<60>(parameter.GetName()));
}

} // namespace

// Eighteen is depth, analog drift and 4 * 4 slot amounts. Their order in the plug-in's list is
// part of what is checked, so a new parameter in between would shift the positions behind it.
TEST_F(ModulationProcessor, DeclaresItsEighteenParametersAfterTheModulatedOne)
{
    Rig rig;
    MModulationProcessor& processor = rig.Processor();
    MModulationProcessorData& data = processor.GetData();
    EXPECT_TRUE(processor.IsEnabled());
    EXPECT_FALSE(processor.IsCircular());
    EXPECT_EQ(processor.GetRowCount(), 0);
    EXPECT_TRUE(rig.gain.HasFlag(MParameter::FlagModulated));

    EXPECT_EQ(Name(data.depth), "Gain mod  - Depth");
    EXPECT_EQ(Text(MStringT<60>(data.depth.GetShortName())), "Depth");
    EXPECT_EQ(Text(MStringT<60>(data.depth.GetIdentifier())), "Depth");
    EXPECT_EQ(Name(data.analogDrift), "Gain mod  - Analog drift");
    EXPECT_EQ(Text(MStringT<60>(data.analogDrift.GetIdentifier())), "Analog");
    EXPECT_EQ(data.depth.value.GetMinimum(), -1.0);
    EXPECT_EQ(data.depth.value.GetDefault(), 0.0);
    EXPECT_DOUBLE_EQ(data.depth.value.GetInc(), 0.0005);
    EXPECT_EQ(data.analogDrift.value.GetMaximum(), 1.0);
    EXPECT_DOUBLE_EQ(data.analogDrift.value.GetInc(), 0.00025);
    // Neither one is stored as an ordinary parameter; the processor writes them itself as "Depth"
    // and "Analog".
    for (MParameter* own : {static_cast<MParameter*>(&data.depth), static_cast<MParameter*>(&data.analogDrift)})
    {
        EXPECT_FALSE(own->IsStored());
        EXPECT_FALSE(own->HasFlag(MParameter::FlagAutomatable));
    }

    // The plug-in's list: Gain, its eighteen, then Mix and its eighteen.
    ASSERT_GE(rig.plugin.GetParameterListCount(), 38);
    // Gain is found by its address, and the positions of its processor's parameters are counted
    // from there.
    int at = -1;
    for (int i = 0; i < rig.plugin.GetParameterListCount(); ++i)
        if (&rig.plugin.GetParameterListItem(i) == &rig.gain)
            at = i;
    ASSERT_GE(at, 0);
    EXPECT_EQ(&rig.plugin.GetParameterListItem(at + 1), &data.depth);
    EXPECT_EQ(&rig.plugin.GetParameterListItem(at + 2), &data.analogDrift);
    char const* const letters = "ABCD";
    for (int r = 0; r < 4; ++r)
        for (int s = 0; s < 4; ++s)
        {
            auto& amount = processor.GetItem(r, s).amount;
            std::string const name = std::string("Gain mod  - ") + letters[r] + std::to_string(s + 1);
            EXPECT_EQ(Name(amount), name);
            // Rows are lettered A to D and slots numbered from 1. D4 has r = 3 and s = 3 and lands
            // at 3 + 12 + 3 = 18 places behind Gain.
            EXPECT_EQ(&rig.plugin.GetParameterListItem(at + 3 + 4 * r + s), &amount) << name;
            // Only the first slot of a row can have a negative amount; the others, which weight an
            // op, run from 0 to 1.
            EXPECT_EQ(amount.value.GetMinimum(), s == 0 ? -1.0 : 0.0) << name;
            EXPECT_EQ(amount.value.GetMaximum(), 1.0);
            EXPECT_EQ(amount.value.GetDefault(), 1.0);
            EXPECT_EQ(amount.GetEditedValue(), 1.0);
            EXPECT_EQ(amount.GetProcessingValue(), 1.0);
            // The step follows the range, so both kinds have 4000 fine steps: 2 / 0.0005 and 1 /
            // 0.00025. The large step is ten times that.
            EXPECT_DOUBLE_EQ(amount.value.GetInc(), s == 0 ? 0.0005 : 0.00025);
            EXPECT_DOUBLE_EQ(amount.value.GetMaxInc(), s == 0 ? 0.005 : 0.0025);
            // The origin is where zero lies within the range: the middle of -1..1, the left end of
            // 0..1.
            EXPECT_EQ(amount.value.GetOriginPosition(), s == 0 ? 0.5 : 0.0);
            EXPECT_FALSE(amount.IsStored());
            EXPECT_FALSE(amount.HasFlag(MParameter::FlagAutomatable));
            EXPECT_EQ(processor.GetItem(r, s).source, -1);
        }

    // Host automation: the parameter, then the processor's eighteen.
    int const before = rig.plugin.GetAutomationCount();
    rig.gain.AddParametersToPlugin(rig.plugin, "Section");
    // Nineteen is Gain itself plus the eighteen, in the same order as in the parameter list, so
    // the last one is the amount of D4.
    ASSERT_EQ(rig.plugin.GetAutomationCount(), before + 19);
    EXPECT_EQ(rig.plugin.GetAutomaton(before).parameter, &rig.gain);
    EXPECT_EQ(rig.plugin.GetAutomaton(before + 1).parameter, &data.depth);
    EXPECT_EQ(rig.plugin.GetAutomaton(before + 2).parameter, &data.analogDrift);
    EXPECT_EQ(rig.plugin.GetAutomaton(before + 18).parameter, &processor.GetItem(3, 3).amount);
}

// Falling back to Mul matches the stored form, which leaves Mul out: a missing op and an unknown
// one load alike.
TEST_F(ModulationProcessor, OpNamesResolveAndUnknownOnesAreMul)
{
    struct Case
    {
        char const* text;
        MModulationProcessorOp::Enum op;
    } const cases[] = {{"Mul", MModulationProcessorOp::Mul}, {"Add", MModulationProcessorOp::Add},
                       {"Sub", MModulationProcessorOp::Sub}, {"Max", MModulationProcessorOp::Max},
                       {"Min", MModulationProcessorOp::Min}, {"Pow", MModulationProcessorOp::Mul},
                       {"", MModulationProcessorOp::Mul}};
    for (Case const& c : cases)
        EXPECT_EQ(MModulationProcessorOp::ParseString(c.text), c.op) << c.text;
}

// The number after "max" is the value the parameter reaches with its present setting plus the full
// depth, in the parameter's own text. Position 0.75 is a depth of 2 * 0.75 - 1 = 0.5, so Gain at
// 0.5 reaches 1.0; position 0.5 is no depth and shows Gain's own value.
TEST_F(ModulationProcessor, DepthTextShowsWhereFullDepthReachesInEveryLocale)
{
    InEveryLocale(
        [&]
        {
            Rig rig;
            auto& depth = rig.Processor().GetData().depth;
            rig.gain.SetParameterEdited(0.5);
            std::string const top = Text(rig.gain.GetParameterValueTextFrom01(1.0));
            EXPECT_EQ(Text(depth.GetParameterValueTextFrom01(0.75)), "50.00% , max " + top);
            EXPECT_EQ(Text(depth.GetParameterValueTextFrom01(0.5)),
                      "0.00% , max " + Text(rig.gain.GetParameterValueTextFrom01(0.5)));
            // A circular parameter wraps: 0.9 + 0.5 = 1.4 becomes 0.4.
            rig.Processor().SetCircular(true);
            rig.gain.SetParameterEdited(0.9);
            EXPECT_EQ(Text(depth.GetParameterValueTextFrom01(0.75)),
                      "50.00% , max " + Text(rig.gain.GetParameterValueTextFrom01(0.4)));
            // Parsing goes from percent back to a position in 0..1: 50 % is (0.5 + 1) / 2 = 0.75,
            // and 12.5 % is (0.125 + 1) / 2 = 0.5625.
            EXPECT_DOUBLE_EQ(depth.ParseParameterValueText("50"), 0.75);
            EXPECT_DOUBLE_EQ(depth.ParseParameterValueText("-100"), 0.0);
            EXPECT_DOUBLE_EQ(depth.ParseParameterValueText("12,5"), 0.5625) << "a decimal comma reads as a point";
        });
}

// What stands at its default is not written, so a missing attribute has to load as that default.
// The last step shows it for "Enabled", starting from a processor that is switched off.
TEST_F(ModulationProcessor, ANewProcessorStoresNothingAndSwitchedOffStoresEnabled)
{
    Rig rig;
    MXmlItem root("S");
    {
        MXmlStore store(root, true);
        rig.gain.Store(store, 0);
    }
    EXPECT_EQ(Dump(root), "S") << "the empty modulation element is removed";

    rig.Processor().SetEnabled(false);
    EXPECT_EQ(Saved(rig.Processor()), "MOD#Gain[Enabled=0]");
    EXPECT_EQ(rig.Processor().GetTransformation().items.GetCount(), 2) << "the identity curve stays";

    auto element = Parse("<MOD/>");
    Load(rig.Processor(), *element);
    EXPECT_TRUE(rig.Processor().IsEnabled()) << "a missing \"Enabled\" switches it on";
}

// Loads one element that uses most of the stored keys, then checks the fields, the saved text, a
// second round through a fresh processor and the types of the attributes.
TEST_F(ModulationProcessor, LoadsAFullMatrixAndSavesItBackInTheSameForm)
{
    Rig rig;
    MModulationProcessor& processor = rig.Processor();
    char const* const xml = "<MOD Enabled=\"0\" Circular=\"1\" Depth=\"0.5\" Analog=\"0.25\" Count=\"2\">"
                            "<R0 Count=\"2\" UpAndDown=\"1\" src0=\"Ramp\" x0=\"-0.5\" src1=\"Note velocity\" "
                            "op1=\"Max\" invert1=\"1\">"
                            "<Transformation1 Enabled=\"1\"/></R0>"
                            "<R1 Count=\"1\" src0=\"Const60\" op0=\"Sub\"/>"
                            "</MOD>";
    auto element = Parse(xml);
    Load(processor, *element);
    MModulationProcessorData& data = processor.GetData();
    EXPECT_FALSE(processor.IsEnabled());
    EXPECT_TRUE(processor.IsCircular());
    EXPECT_EQ(data.depth.GetEditedValue(), 0.5);
    EXPECT_EQ(data.depth.GetProcessingValue(), 0.5);
    EXPECT_EQ(data.analogDrift.GetEditedValue(), 0.25);
    EXPECT_EQ(processor.GetRowCount(), 2);
    EXPECT_EQ(processor.GetSlotCount(0), 2);
    EXPECT_EQ(processor.GetSlotCount(1), 1);
    EXPECT_TRUE(data.upAndDown[0]);
    EXPECT_FALSE(data.upAndDown[1]);
    EXPECT_EQ(processor.GetItem(0, 0).source, Rig::Ramp);
    // x0 belongs to the first slot, which is why -0.5 is within its range.
    EXPECT_EQ(processor.GetItem(0, 0).amount.GetEditedValue(), -0.5);
    // The name is resolved by the manager's rule for "Note ", so saving writes "Velocity" and not
    // the text that was loaded.
    EXPECT_EQ(processor.GetItem(0, 1).source, Rig::Velocity);
    EXPECT_EQ(processor.GetItem(0, 1).op, MModulationProcessorOp::Max);
    EXPECT_TRUE(processor.GetItem(0, 1).invert);
    EXPECT_TRUE(processor.GetItem(0, 1).transformationEnabled);
    ASSERT_TRUE(processor.GetItem(0, 1).transformation);
    // A slot without a "Transformation" element gets no curve at all, not even a plain one, so
    // code has to test the pointer before using it.
    EXPECT_FALSE(processor.GetItem(0, 0).transformation);
    EXPECT_EQ(processor.GetItem(1, 0).source, Rig::Const60);
    EXPECT_EQ(processor.GetItem(1, 0).op, MModulationProcessorOp::Sub);

    // Saved back: the same keys (source names as the manager knows them),
    // then loaded into a fresh processor, the same again.
    std::string const saved = Saved(processor);
    EXPECT_NE(saved.find("src1=Velocity"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Transformation1[Enabled=1]"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("op0=Mul"), std::string::npos) << "Mul is not written: " << saved;
    EXPECT_NE(saved.find("op0=Sub"), std::string::npos) << saved;
    MXmlItem again("MOD#Gain");
    {
        MXmlStore store(again, true);
        processor.Store(store);
    }
    Rig other;
    Load(other.Processor(), again);
    // Comparing the two texts covers what is stored without naming each field again: whatever the
    // second processor lost or changed in loading would show here.
    EXPECT_EQ(Saved(other.Processor()), saved);

    // Kinds of the stored attributes.
    MXmlItem kinds("K");
    MXmlStore store(kinds, true);
    processor.Store(store);
    // GetAttribute takes no key, so it answers for the attribute that HasAttribute has just found.
    // The two calls have to stay in this order.
    auto kindOf = [&](MXmlItem& item, char const* key)
    {
        EXPECT_TRUE(item.HasAttribute(MStringAndHashT<24>(MStringT<60>(key)))) << key;
        return item.GetAttribute().GetType();
    };
    // The stored type is part of the format: switches are Int8, counts Int32, and amounts and
    // depth Double.
    EXPECT_EQ(kindOf(kinds, "Enabled"), MVariant::Int8);
    EXPECT_EQ(kindOf(kinds, "Count"), MVariant::Int32);
    EXPECT_EQ(kindOf(kinds, "Depth"), MVariant::Double);
    MXmlItem& row = *kinds.GetExistingSubItem("R0");
    EXPECT_EQ(kindOf(row, "UpAndDown"), MVariant::Int8);
    EXPECT_EQ(kindOf(row, "invert1"), MVariant::Int8);
    EXPECT_EQ(kindOf(row, "x0"), MVariant::Double);
}

// Fills more rows and slots than the element to be loaded has, so that leftovers would show.
// Without the reset, a slot added again later would come back with its old source, op or curve.
TEST_F(ModulationProcessor, SlotsAndRowsBeyondTheStoredCountsAreReset)
{
    Rig rig;
    MModulationProcessor& processor = rig.Processor();
    Build(processor, {{{{Rig::Ramp},
                        {Rig::Const10, MModulationProcessorOp::Add, 0.5},
                        {Rig::Const20, MModulationProcessorOp::Min, 0.5},
                        {Rig::Const60}}},
                      {{{Rig::Ramp}, {Rig::Const10}, {Rig::Const10}}},
                      {{{Rig::Const20}}},
                      {{{Rig::Const20}}}});
    // A curve and an inversion are placed in slots that the load doesn't use, so that the checks
    // below have something to find reset.
    processor.GetItem(2, 0).CreateTransformation();
    processor.GetItem(0, 2).invert = true;
    auto element = Parse("<MOD Count=\"2\"><R0 Count=\"1\" src0=\"Ramp\"/><R1 Count=\"1\" src0=\"Const10\"/></MOD>");
    Load(processor, *element);
    for (int r = 0; r < 4; ++r)
        for (int s = 0; s < 4; ++s)
        {
            // The element has two rows with one slot each, so only slots (0, 0) and (1, 0) stay in
            // use.
            bool const used = r < 2 && s == 0;
            MModulationProcessorData::Item& item = processor.GetItem(r, s);
            EXPECT_EQ(item.source == -1, !used) << r << s;
            if (!used)
            {
                EXPECT_FALSE(item.invert);
                EXPECT_EQ(item.op, MModulationProcessorOp::Mul);
                EXPECT_EQ(item.amount.GetEditedValue(), 1.0);
                // The edited and the processing value are both checked, since a reset of only one
                // would leave the two apart.
                EXPECT_EQ(item.amount.GetProcessingValue(), 1.0);
                EXPECT_FALSE(item.transformation);
            }
        }
    EXPECT_EQ(processor.GetSlotCount(2), 0);
    EXPECT_EQ(processor.GetSlotCount(3), 0);
}

// A source that is unknown or missing becomes source 0, and counts are limited to 0..4, so 9 and 7
// load as 4 and -3 as 0. A row that is counted but has no element stays in the matrix with no
// slots.
TEST_F(ModulationProcessor, UnknownNamesAndOutOfRangeCountsLoadSafely)
{
    struct Case
    {
        char const* what;
        char const* xml;
        int rows;
        int slots;
        int source;
        int op;
    } const cases[] = {
        {"unknown source and op", "<M Count=\"1\"><R0 Count=\"1\" src0=\"Nothing\" op0=\"Pow\"/></M>", 1, 1, 0, 0},
        {"missing source", "<M Count=\"1\"><R0 Count=\"1\" op0=\"Add\"/></M>", 1, 1, 0, 1},
        {"a count above four", "<M Count=\"9\"><R0 Count=\"7\" src0=\"Ramp\"/></M>", 4, 4, Rig::Ramp, 0},
        {"a negative count", "<M Count=\"-3\"><R0 Count=\"1\" src0=\"Ramp\"/></M>", 0, 0, -1, 0},
        {"a missing row element", "<M Count=\"1\"/>", 1, 0, -1, 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto element = Parse(c.xml);
        Load(rig.Processor(), *element);
        EXPECT_EQ(rig.Processor().GetRowCount(), c.rows);
        EXPECT_EQ(rig.Processor().GetSlotCount(0), c.slots);
        EXPECT_EQ(rig.Processor().GetItem(0, 0).source, c.source);
        EXPECT_EQ(rig.Processor().GetItem(0, 0).op, c.op);
        auto voice = rig.Voice();
        std::vector<float> out(16);
        // The values don't matter here; the call shows that generation runs on the matrix as
        // loaded.
        rig.Processor().GenerateModulationValues(*voice, out.data(), 16);
    }

    // A manager without sources leaves the slot without one, and both forms
    // skip it.
    CorePlugin plugin;
    // With no sources there is no source 0 to fall back to, so the slots get -1 instead.
    MModulationManager empty(&plugin);
    MParameterDoubleT<MValuePercents, double> mix;
    mix.SetD(&plugin, "Mix", "", "");
    mix.EnableModulation(empty);
    MModulationProcessor& processor = *mix.GetModulationProcessor();
    auto element = Parse("<M Count=\"1\"><R0 Count=\"2\" src0=\"Ramp\" op1=\"Add\"/></M>");
    Load(processor, *element);
    EXPECT_EQ(processor.GetItem(0, 0).source, -1);
    EXPECT_EQ(processor.GetItem(0, 1).source, -1);
    MVoiceInfo voice;
    voice.modulation.Prepare(empty, 16);
    // Filled with ones, so zeros at the end show that the buffer was written even though both
    // slots were skipped.
    std::vector<float> out(16, 1.0f);
    processor.GenerateModulationValues(voice, out.data(), 16);
    EXPECT_EQ(out, std::vector<float>(16, 0.0f));
    EXPECT_EQ(processor.GetModulationValue(voice, 16), 0.0);
    EXPECT_FALSE(processor.IsConstantAlways()) << "a slot in use without a source is not constant";
}

// The two kinds of curve differ when they are off: a slot's curve is saved and loaded with its
// points, while the output curve returns to the straight line on loading.
TEST_F(ModulationProcessor, CurvesAreKeptOrResetAsStored)
{
    Rig rig;
    MModulationProcessor& processor = rig.Processor();
    Build(processor, {{{{Rig::Ramp}}}});
    // A slot curve that exists but is off: saved without "Enabled", loaded
    // back off and kept.
    processor.GetItem(0, 0).CreateTransformation();
    processor.GetItem(0, 0).transformation->AddEnvelopePoints(1.0, 0.0);
    std::string const saved = Saved(processor);
    EXPECT_NE(saved.find("Transformation0"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Transformation0[Enabled"), std::string::npos) << saved;
    Rig other;
    MXmlItem element("MOD");
    {
        MXmlStore store(element, true);
        processor.Store(store);
    }
    Load(other.Processor(), element);
    // The slot has its curve although the switch is off, and the point at 1.0 tells it from a
    // fresh straight line, which would begin at 0.
    ASSERT_TRUE(other.Processor().GetItem(0, 0).transformation);
    EXPECT_FALSE(other.Processor().GetItem(0, 0).transformationEnabled);
    EXPECT_EQ(other.Processor().GetItem(0, 0).transformation->items.Point(0).y, 1.0);

    // The output curve: kept while on, the identity again once loaded off.
    processor.GetTransformation().AddEnvelopePoints(0.0, 0.5);
    processor.SetTransformationEnabled(true);
    std::string const withCurve = Saved(processor);
    EXPECT_NE(withCurve.find("TransformationEnabled=1"), std::string::npos) << withCurve;
    MXmlItem on("MOD");
    {
        MXmlStore store(on, true);
        processor.Store(store);
    }
    Load(other.Processor(), on);
    EXPECT_TRUE(other.Processor().IsTransformationEnabled());
    EXPECT_EQ(other.Processor().GetTransformation().items.Point(1).y, 0.5);

    auto off = Parse("<MOD/>");
    // Loaded into the processor that still holds the curve ending at 0.5, so a load that merely
    // cleared the switch would fail the check of the last point.
    Load(other.Processor(), *off);
    EXPECT_FALSE(other.Processor().IsTransformationEnabled());
    ASSERT_EQ(other.Processor().GetTransformation().items.GetCount(), 2);
    EXPECT_EQ(other.Processor().GetTransformation().items.Point(0).y, 0.0);
    EXPECT_EQ(other.Processor().GetTransformation().items.Point(1).y, 1.0);
}

} // namespace MModulationProcessorTestFile
