/*
 * Checks how a multiparameter is written to an XML element and read back. Save and Load run the
 * same two calls, StoreSettings then StoreParameters, and differ just in the direction the
 * MXmlStore is opened with. Some tests round-trip through an element, from one multiparameter to
 * another where leftovers could hide a fault. Others build an element by hand, load it and look at
 * the fields, which covers older keys, out-of-range numbers and absent attributes. The
 * multiparameters belong to the plug-in of the shared fixture and are reached by position through
 * plugin.M.
 */
#include "modulation/MMultiParameter.h"

#include "MultiParameterTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMultiParameterStoreTestFile
{

namespace
{

using namespace MultiParameterTest;

class MultiParameterStoreTest : public MultiParameterFixture
{
protected:
    // Saving also changes its source: after this call a name given as "  Drive " reads "Drive" in
    // the multiparameter itself, not just in the element.
    void Save(MP& m, MXmlItem& element)
    {
        MXmlStore store(element, true);
        m.StoreSettings(store);
        m.StoreParameters(store);
    }
    // Keeps the call order of Save. The target is not reset first, so a test that needs a known
    // start has to set one up before loading.
    void Load(MP& m, MXmlItem& element)
    {
        MXmlStore store(element, false);
        m.StoreSettings(store);
        m.StoreParameters(store);
    }
    // Walks the linked attribute list from its first entry, so a comparison with the result checks
    // the order of the keys as well as their presence.
    static std::vector<std::string> Keys(MXmlItem const& element)
    {
        std::vector<std::string> keys;
        for (MAttribute* a = element.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
            keys.push_back(Text(a->GetName().GetString()));
        return keys;
    }
    static std::string Attribute(MXmlItem& element, char const* key)
    {
        return Text(element.GetAttribute(MStringAndHashT<24>(MStringT<60>(key)), MStringT<60>("<none>")));
    }
};

// The key list is compared as a whole, so a further key written for an untouched multiparameter
// fails here, as does a changed order.
TEST_F(MultiParameterStoreTest, ADefaultMultiParameterWritesOnlyTheAlwaysKeys)
{
    MXmlItem element("MultiParameter0");
    Save(plugin.M(0), element);
    // Besides the four keys written always: a new multiparameter has speed
    // 0 where the key's default is 0.2, and a new link set publishes no
    // ranges where the key's default is 1.
    EXPECT_EQ(Keys(element), (std::vector<std::string>{"Mode", "ValueMode", "Speed", "GUIEditorMode2", "GUISameRow",
                                                       "ParameterRangesEnabled"}));
    EXPECT_EQ(Attribute(element, "Mode"), "Normal");
    EXPECT_EQ(Attribute(element, "GUIEditorMode2"), "Normal");
}

TEST_F(MultiParameterStoreTest, ASavedMultiParameterLoadsBackWhole)
{
    // The source gets values that differ from a fresh multiparameter's, for example three banks
    // instead of four, so that M(1) can only have them from the element.
    MP& m = plugin.M(0);
    m.name = "  Drive ";
    m.group = "Tab#FX";
    m.info = "Help";
    m.mode = MMultiParameterMode::Banks;
    m.valueMode = MMultiParameterValueMode::ByBankName;
    m.xyPad = 1;
    // The count comes before the names because it also sets the length of the name lists; with
    // three banks, index 2 is the last valid one.
    m.SetBankCount(3);
    m.bankNames[2] = "Hall";
    m.bankNameChecks[1] = "Check";
    m.cyclic = 1;
    m.editorMode = 20;
    m.panelType = 5;
    m.selectedTab = 2;
    m.fineControl = 1;
    m.storable = 0;
    m.color = MColor(10, 20, 30, 255);
    m.speed.SetParameterEdited(0.5);
    m.parameterRangesEnabled = 1;
    Host(m, 0.3);
    Item& link = Link(m, "Mix");
    // Slots 0 and 2 are the first and last of the three banks, so a table read one bank short
    // would lose the 0.75. Both numbers are exact in binary.
    link.table[0] = 0.25;
    link.table[2] = 0.75;
    MXmlItem element("MultiParameter0");
    Save(m, element);
    EXPECT_EQ(Text(m.name), "Drive") << "trimmed after handling";

    MP& other = plugin.M(1);
    Load(other, element);
    EXPECT_EQ(Text(other.name), "Drive");
    EXPECT_EQ(Text(other.group), "Tab#FX");
    EXPECT_EQ(other.mode, MMultiParameterMode::Banks);
    EXPECT_EQ(other.valueMode, MMultiParameterValueMode::ByBankName);
    EXPECT_EQ(other.xyPad, 1);
    EXPECT_EQ(other.GetBankCount(), 3);
    EXPECT_EQ(Text(other.bankNames[2]), "Hall");
    EXPECT_EQ(Text(other.bankNameChecks[1]), "Check");
    EXPECT_EQ(other.cyclic, 1);
    EXPECT_EQ(other.editorMode, 20);
    EXPECT_EQ(other.panelType, 5);
    EXPECT_EQ(other.selectedTab, 2);
    EXPECT_EQ(other.storable, 0);
    EXPECT_EQ(other.color, MColor(10, 20, 30, 255));
    EXPECT_DOUBLE_EQ(other.GetParameter().GetParameterEdited(), 0.3);
    // A fresh smoothed value is 0.5 and a speed was stored too, so a load that slewed towards its
    // value would not read 0.3 yet.
    EXPECT_DOUBLE_EQ(other.GetSmoothedValue(), 0.3) << "no glide to a loaded value";
    // This is the fine step, a tenth of the usual 2.5e-4. It shows that fineControl was loaded and
    // also applied to the value parameter.
    EXPECT_DOUBLE_EQ(other.GetParameter().value.GetInc(), 2.5e-5);
    // The count has to hold before GetItem(0) is used, hence the assertion that ends the test.
    ASSERT_EQ(other.GetCount(), 1);
    EXPECT_DOUBLE_EQ(other.GetItem(0).table[2], 0.75);
    EXPECT_EQ(other.parameterRangesEnabled, 1);
}

TEST_F(MultiParameterStoreTest, OlderEditorModeKeysAreRead)
{
    // One stored state: the attributes to set, in order, and the editor mode number expected after
    // loading. An empty list stands for a state with none of these keys.
    struct Case
    {
        std::vector<std::pair<char const*, char const*>> attributes;
        int mode;
    };
    // Absent and present keys give different results: an empty "GUIEditorMode" or a "GUISize" of 0
    // leads to mode 0, while no key at all leads to mode 1.
    Case const cases[] = {{{{"GUIEditorMode", "XY-pad big"}}, 20},
                          {{{"GUIEditorMode", "XY-pad 9"}}, 18},
                          {{{"GUIEditorMode", "XY"}}, 20},
                          {{{"GUIEditorMode", "Slider"}}, 5},
                          {{{"GUIEditorMode", ""}}, 0},
                          {{{"GUICheckBoxes", "1"}, {"GUISize", "1"}}, 9},
                          {{{"GUISize", "0"}}, 0},
                          {{}, 1}};
    for (Case const& c : cases)
    {
        MXmlItem element("MultiParameter0");
        for (auto [key, value] : c.attributes)
        {
            // The key is turned into a std::string so that its text is compared, not its address.
            // The other keys are stored as a one-character flag, where '1' becomes 1 and other
            // text becomes 0.
            if (std::string(key) == "GUIEditorMode")
                element.SetAttribute(MStringAndHashT<24>(MStringT<60>(key)), MVariant(value));
            else
                element.SetAttribute(MStringAndHashT<24>(MStringT<60>(key)), MVariant(char(value[0] == '1' ? 1 : 0)));
        }
        MP& m = plugin.M(0);
        m.SetUndefined();
        // No case expects 7, so a load that leaves the field alone fails in each of them.
        m.editorMode = 7;
        Load(m, element);
        EXPECT_EQ(m.editorMode, c.mode) << (c.attributes.empty() ? "none" : c.attributes[0].second);
    }
}

// One element is loaded again and again with just "Mode" or "BankCount" changed. The stored keys
// stay in place, so the differences between the loads come from those two.
TEST_F(MultiParameterStoreTest, ModeGatesRandomizerXYPadAndBanks)
{
    MXmlItem element("MultiParameter0");
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Mode")), MVariant("Switch"));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Randomizer")), MVariant(char(1)));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("XYPad4Banks")), MVariant(char(1)));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("BankCount")), MVariant(7));
    // Seven names and checks are stored, "BankName0" to "BankName6", so names are there to be read
    // even while the mode forbids it.
    for (int i = 0; i < 7; ++i)
    {
        element.SetAttribute(MStringAndHashT<24>(MStringT<60>("BankName") << MStringT<60>(i)), MVariant("Name"));
        element.SetAttribute(MStringAndHashT<24>(MStringT<60>("BankNameCheck") << MStringT<60>(i)), MVariant("C"));
    }
    MP& m = plugin.M(0);
    Load(m, element);
    EXPECT_EQ(m.mode, MMultiParameterMode::Switch);
    EXPECT_EQ(m.randomizer, 0) << "only in Trigger";
    EXPECT_EQ(m.xyPad, 0) << "only in Banks";
    EXPECT_EQ(m.GetBankCount(), 4) << "banks only in Banks and Meter";
    EXPECT_TRUE(m.bankNames[0].IsEmpty());

    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Mode")), MVariant("Meter"));
    Load(m, element);
    EXPECT_EQ(m.GetBankCount(), 7);
    EXPECT_EQ(m.bankNames.GetCount(), 7);
    // Index 6 is the last of the seven, so this also covers the upper end of the loop that reads
    // the names.
    EXPECT_EQ(Text(m.bankNames[6]), "Name");
    EXPECT_EQ(Text(m.bankNameChecks[6]), "C");

    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("BankCount")), MVariant(100000));
    Load(m, element);
    EXPECT_EQ(m.GetBankCount(), 128) << "clamped before any name is read";
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("BankCount")), MVariant(-5));
    Load(m, element);
    EXPECT_EQ(m.GetBankCount(), 1);

    // The load before left the multiparameter in Meter mode, so Normal has to come from this load.
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Mode")), MVariant("Nonsense"));
    Load(m, element);
    EXPECT_EQ(m.mode, MMultiParameterMode::Normal) << "unknown names read as the first";
}

TEST_F(MultiParameterStoreTest, TransparentColoursAndTabsFollowTheirRules)
{
    MP& m = plugin.M(0);
    m.color = MColor(200, 10, 10, 0);
    // The alpha of 4 is low but not zero, so this colour is written, as two hexadecimal digits
    // each for red, green, blue and alpha: "01020304".
    m.groupColor = MColor(1, 2, 3, 4);
    m.group = "#Tab";
    m.selectedTab = 3;
    MXmlItem element("MultiParameter0");
    Save(m, element);
    EXPECT_EQ(Attribute(element, "GUIColor"), "<none>") << "a transparent colour is never written";
    EXPECT_EQ(Attribute(element, "GUIGroupColor"), "01020304");
    EXPECT_EQ(Attribute(element, "GUISelectedTab"), "<none>") << "a mark at the first character";
    // With the mark at the second character there is text in front of it, and the same selected
    // tab is now written.
    m.group = "A#Tab";
    MXmlItem second("MultiParameter0");
    Save(m, second);
    EXPECT_EQ(Attribute(second, "GUISelectedTab"), "3");
    MP& other = plugin.M(1);
    // A colour that is neither the saved one nor the default. Since the element has no "GUIColor",
    // grey afterwards means that loading resets an absent colour instead of keeping the old one.
    other.color = MColor(5, 5, 5, 5);
    Load(other, second);
    EXPECT_EQ(other.color, MColor(128, 128, 128, 0));
    EXPECT_EQ(other.groupColor, MColor(1, 2, 3, 4));
    EXPECT_EQ(other.selectedTab, 3);
}

// Stored colours keep the multiparameters' own reading: an optional "#" and
// exactly six or eight hexadecimal digits, anything else the grey default
// (where the colour text alone would read some colour).
TEST_F(MultiParameterStoreTest, StoredColoursAreSixOrEightDigitsOrGrey)
{
    // "102030" is read in pairs as 16, 32 and 48, and six digits imply an alpha of 255. "1020304"
    // has seven digits and "10203G" a letter that is no digit, so both give the grey with alpha 0.
    struct
    {
        char const* text;
        MColor color;
    } const cases[] = {
        {"102030", {16, 32, 48, 255}},   {"#102030", {16, 32, 48, 255}}, {"aabbccdd", {170, 187, 204, 221}},
        {"#00FF0080", {0, 255, 0, 128}}, {"12345", {128, 128, 128, 0}},  {"1020304", {128, 128, 128, 0}},
        {"10203G", {128, 128, 128, 0}},  {"", {128, 128, 128, 0}},       {"#", {128, 128, 128, 0}}};
    for (auto const& c : cases)
    {
        MXmlItem element("MultiParameter0");
        element.SetAttribute(MStringAndHashT<24>(MStringT<60>("GUIColor")), MVariant(MStringT<60>(c.text)));
        MP& m = plugin.M(0);
        m.color = MColor(5, 5, 5, 5);
        Load(m, element);
        EXPECT_EQ(m.color, c.color) << c.text;
    }
}

TEST_F(MultiParameterStoreTest, RangesEnabledNeedsLinksAndSpeedDefaultsForOldStates)
{
    MXmlItem element("MultiParameter0");
    MP& m = plugin.M(0);
    // Set to 1 beforehand, so the 0 after loading proves a reset. The key's own default of 1 does
    // not apply without a link to have ranges.
    m.parameterRangesEnabled = 1;
    Load(m, element);
    EXPECT_EQ(m.parameterRangesEnabled, 0) << "no Parameter child";
    EXPECT_NEAR(m.speed.GetEditedValue(), 0.2, 1e-12) << "a state without Speed is an old one";
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), 0.5);
}

TEST_F(MultiParameterStoreTest, BankValuesAreDoublesOrOldFloatsZeroFilledAndClamped)
{
    MP& m = plugin.M(0);
    m.mode = MMultiParameterMode::Banks;
    // Builds a state with one link whose binary value is the given bytes. "ExtRes" is set just for
    // doubles, since its absence is what marks the old float format. The link count must be 1
    // after each load, so a second load replaces the link and does not add another.
    auto LoadLink = [&](std::vector<unsigned char> const& bytes, bool doubles)
    {
        MXmlItem element("MultiParameter0");
        element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Mode")), MVariant("Banks"));
        MXmlItem* link = element.AddSubItem("Parameter");
        link->SetAttribute(MStringAndHashT<24>(MStringT<60>("ParameterName")), MVariant("Mix"));
        if (doubles)
            link->SetAttribute(MStringAndHashT<24>(MStringT<60>("ExtRes")), MVariant(char(1)));
        link->SetValue(bytes.data(), static_cast<long long>(bytes.size()), 0);
        Load(m, element);
        EXPECT_EQ(m.GetCount(), 1);
    };
    // Old floats: 0.25f, 2.0f (clamped), and nothing for banks 3 and 4.
    std::vector<unsigned char> floats = {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x40};
    LoadLink(floats, false);
    EXPECT_DOUBLE_EQ(m.GetItem(0).table[0], 0.25);
    EXPECT_DOUBLE_EQ(m.GetItem(0).table[1], 1.0);
    EXPECT_DOUBLE_EQ(m.GetItem(0).table[2], 0.0) << "short data is zero-filled";
    EXPECT_DOUBLE_EQ(m.GetItem(0).table[4], 0.5) << "beyond the bank count: untouched";
    // Little-endian doubles: -1.0 (clamped) and 0.375.
    std::vector<unsigned char> doubles = {0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0, 0, 0, 0, 0, 0, 0xD8, 0x3F};
    LoadLink(doubles, true);
    EXPECT_DOUBLE_EQ(m.GetItem(0).table[0], 0.0);
    EXPECT_DOUBLE_EQ(m.GetItem(0).table[1], 0.375);

    // Saved: "ExtRes" always 1 and four little-endian doubles.
    MXmlItem saved("MultiParameter0");
    Save(m, saved);
    MXmlItem* link = saved.GetExistingSubItem(MStringT<60>("Parameter"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Attribute(*link, "ExtRes"), "1");
    unsigned char bytes[64] = {};
    // Four banks of eight bytes make 32. The buffer holds twice that, so a table saved with more
    // banks than the count would not pass.
    ASSERT_EQ(link->GetValue(bytes, 64, 0, 1), 32);
    // The comparison starts at byte 8 because the first bank was clamped while loading and no
    // longer matches its input. The second, 0.375, must come back with the same bits.
    EXPECT_EQ(std::memcmp(bytes + 8, doubles.data() + 8, 8), 0);
}

// What a host resets to is what a loaded multiparameter starts at: the
// stored "DefaultValue" is both the value (when no "Value" is stored) and
// the host parameter's default, clamped to 0..1 and, with three or more
// steps, on the step grid the edited value reports.
TEST_F(MultiParameterStoreTest, TheStoredDefaultIsTheHostDefaultAndTheStartingValue)
{
    // A null text means that the attribute is not written. "0.3" with "5" steps lands on the grid
    // 0, 0.25, 0.5, 0.75, 1 and gives 0.25, while with "2" steps it stays 0.3.
    struct Case
    {
        char const* defaultValue;
        char const* stepCount;
        char const* value;
        double hostDefault;
        double edited;
    } const cases[] = {
        {"1", nullptr, nullptr, 1.0, 1.0}, {"0", nullptr, nullptr, 0.0, 0.0},   {"0.3", "5", nullptr, 0.25, 0.25},
        {"0.3", "2", nullptr, 0.3, 0.3},   {"1.5", nullptr, nullptr, 1.0, 1.0}, {nullptr, nullptr, nullptr, 0.5, 0.5},
        {nullptr, nullptr, "0", 0.5, 0.0}, {"0", nullptr, "0.75", 0.0, 0.75},
    };
    for (Case const& c : cases)
    {
        // Null texts are shown as "-", because a std::string may not be made from a null pointer.
        SCOPED_TRACE(std::string(c.defaultValue != nullptr ? c.defaultValue : "-") + " steps " +
                     (c.stepCount != nullptr ? c.stepCount : "-") + " value " + (c.value != nullptr ? c.value : "-"));
        MXmlItem element("MultiParameter0");
        element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Name")), MVariant(MStringT<60>("Knob")));
        if (c.defaultValue != nullptr)
            element.SetAttribute(MStringAndHashT<24>(MStringT<60>("DefaultValue")),
                                 MVariant(MStringT<60>(c.defaultValue)));
        if (c.stepCount != nullptr)
            element.SetAttribute(MStringAndHashT<24>(MStringT<60>("StepCount")), MVariant(MStringT<60>(c.stepCount)));
        if (c.value != nullptr)
            element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Value")), MVariant(MStringT<60>(c.value)));
        // The same multiparameter serves all rows without a reset. The row without any attribute
        // follows one whose default was 1.0, so its 0.5 shows that an absent default is restored
        // too.
        MP& m = plugin.M(0);
        Load(m, element);
        EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterDefaultValue(), c.hostDefault);
        EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), c.edited);
    }
}

TEST_F(MultiParameterStoreTest, PresetValuesSnapToTenDigitsAndLoadDefaults)
{
    MP& m = plugin.M(1);
    Link(m, "Mix");
    // The step count is 1 plus the ratio times 999, so 3/999 means 4 steps: 0, 1/3, 2/3 and 1.
    m.stepCount.SetParameterEdited(3.0 / 999.0);
    ASSERT_EQ(m.GetParameter().GetParameterValueCount(), 4);
    m.SetLoadedValue(0.34);
    MXmlItem preset("Preset");
    // The attribute is named by position plus one, so index 1 goes to "2". The value 0.34 is first
    // snapped to 1/3 and then written with ten digits.
    m.SaveValue(preset, 1);
    EXPECT_EQ(Attribute(preset, "2"), "0.3333333333");
    // Ratio 0 is a count of 1, which means no steps. The next save writes 0.34, so the earlier
    // snapping did not alter the value that was set.
    m.stepCount.SetParameterEdited(0.0);
    MXmlItem continuous("Preset");
    m.SaveValue(continuous, 1);
    EXPECT_EQ(Attribute(continuous, "2"), "0.34");
    m.storableInPresets = 0;
    MXmlItem none("Preset");
    m.SaveValue(none, 1);
    EXPECT_EQ(Attribute(none, "2"), "<none>");
    m.storableInPresets = 1;

    // Without the attribute: the default value, and the targets follow.
    m.defaultValue = 0.125;
    // The default is held twice, in the multiparameter's field and in its value parameter, and
    // both are set here so that they agree.
    m.GetParameter().value.SetDefaultValue(0.125);
    MStaticList<double, 0> loaded;
    MXmlItem empty("Preset");
    m.LoadValue(empty, &loaded, 1);
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), 0.125);
    EXPECT_DOUBLE_EQ(plugin.mix.GetParameterEdited(), 0.125);
    // Loading index 1 into an empty list leaves two entries, with the loaded value in the slot of
    // its own index.
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_DOUBLE_EQ(loaded[1], 0.125);

    // A set lock keeps the value.
    std::uint8_t lock = 1;
    // The multiparameter holds a pointer to this local flag, so the pointer is cleared again
    // further down, before the local goes away.
    m.valueLock = &lock;
    m.LoadValue(preset, nullptr, 1);
    EXPECT_DOUBLE_EQ(m.GetParameter().GetParameterEdited(), 0.125);
    m.valueLock = nullptr;
    m.LoadValue(preset, nullptr, 1);
    // Ten stored digits differ from 1/3 by about 3.3e-11, hence the tolerance. Steps are off by
    // now, so nothing snaps the value back.
    EXPECT_NEAR(m.GetParameter().GetParameterEdited(), 1.0 / 3.0, 1e-9);
}

} // namespace

} // namespace MMultiParameterStoreTestFile
