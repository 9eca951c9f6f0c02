// The style configuration record through the base style: hand-written
// "StyleSettingsV13.cfg" records loaded, built and saved again, compared as
// text; the colour-scheme number, the folding of a colour scheme from the
// style's scheme store, the main colours' defaults, and the comparison that
// lets a style be shared.
#include "styles/MBaseStyle.h"

#include "streams/MMemoryStream.h"
#include "stylesettings/MBaseStylePresetManager.h"
#include "threads/MLock.h"

#include "gui/styles/MBaseStyleTestSupport.h"

namespace MBaseStyleConfigurationRecordTest
{
using namespace MBaseStyleTestSupport;

// The tests hand this lock to the event synchronizer by address and nothing here detaches it, so
// it has static lifetime and outlives every fixture.
MLock EventLock;

// Takes the fixture's file name with its extension. The record is parsed afresh on each call,
// because loading a style configuration can change the record it is given.
MXmlItem LoadRecord(std::string const& fixture)
{
    MXmlItem record;
    record.Load(M(FixturePath(fixture)));
    return record;
}

std::string AsText(MXmlItem const& item)
{
    MMemoryStream stream;
    item.SaveXML(stream, 0, 0);
    // The string is built from pointer and size, so it needs no terminator at the end of the
    // stream's data.
    return std::string(reinterpret_cast<char const*>(stream.GetData()), static_cast<std::size_t>(stream.GetSize()));
}

// The attributes of an item as "key=value;" in order.
std::string Attributes(MXmlItem const& item)
{
    // The order of the attributes is part of the result, so a test that compares this text also
    // notices a key that was moved or added. An item without attributes gives an empty string.
    std::string out;
    for (MAttribute* a = item.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        out += MPathText::Encode(a->GetName().GetString()) + "=" + Text(a->GetValue().GetString()) + ";";
    return out;
}

// The test style under a data home whose user folder may hold colour
// schemes of the style "Neon".
class Record : public TestStyleFixture
{
protected:
    void SetUp() override
    {
        // Attached before the base fixture is set up, so that whatever that step does with events
        // already finds the lock in place.
        MEventSynchronizer::AttachEventLock(&EventLock);
        TestStyleFixture::SetUp();
    }

    // Writes the schemes (each "key=value" pairs) as the presets of "Neon".
    void WriteSchemes(std::vector<std::vector<std::pair<char const*, char const*>>> const& schemes)
    {
        MBaseStylePresetManager manager;
        // The name picks the store the presets are written to. Any record whose style name reduces
        // to "Neon" reads the same store.
        manager.SetStyleName(M("Neon"));
        auto const result = manager.Change(
            [&](MXmlItem& root)
            {
                // Counts from 0, so the preset names agree with the scheme numbers: the third
                // scheme is "Scheme 2" and is reached with ColorScheme=2.
                int n = 0;
                for (auto const& scheme : schemes)
                {
                    MXmlItem& preset = *root.AddSubItem(M("preset"));
                    preset.SetAttribute(MStringT<60>("name"), MVariant(M("Scheme " + std::to_string(n++))));
                    for (auto const& [key, value] : scheme)
                        preset.SetAttribute(M(key), MVariant(value));
                }
                return true;
            });
        // A failed ASSERT leaves only this helper, not the calling test, and it needs a function
        // that returns void.
        ASSERT_EQ(MPresetManager::ChangeResult::Saved, result);
    }

    // Loads the record, builds the style and saves a fresh record.
    std::string RoundTrip(MXmlItem& record)
    {
        // The order matters: Initialize builds from what LoadConfiguration put into the style. The
        // text comes from a new item, so a key can reach it only by way of the style, not straight
        // from the record.
        style.LoadConfiguration(record);
        style.Initialize(module);
        MXmlItem saved(M("StyleConfiguration"));
        style.SaveConfiguration(saved);
        return AsText(saved);
    }

    // The three schemes differ in colour 0, and only number 1 carries flags. A test that finds
    // 00FF00FF together with InvertColors=1 has therefore read scheme 1 and no other.
    void ThreeSchemes()
    {
        WriteSchemes({{{"MainColor0", "AA0000FF"}},
                      {{"MainColor0", "00FF00FF"}, {"InvertColors", "1"}, {"EnableUpperCase", "1"}},
                      {{"MainColor0", "0000FFFF"}}});
    }
};

TEST_F(Record, HandWrittenRecordsRoundTripToTheirSavedText)
{
    ThreeSchemes();
    for (char const* name : {"Full", "Empty", "Odd", "Scheme"})
    {
        // The style file is loaded again for each record, because loading a configuration writes
        // into the style's root (a missing "Resize" does so, for example) and would otherwise
        // carry over to the next record.
        LoadStyleFile(style, TestStylePath());
        MXmlItem record = LoadRecord(std::string(name) + ".cfg");
        EXPECT_EQ(TextFile(FixturePath(std::string(name) + ".saved.cfg")), RoundTrip(record)) << name;
    }
}

// Text after the number is ignored ("12ab" gives 12), and text without a leading number gives 0,
// as does an absent key. Zero is still written on saving; in these cases only the negative number
// is left out.
TEST_F(Record, TheColourSchemeNumberIsTheLeadingIntegerOfItsText)
{
    struct Case
    {
        char const* text; // null: absent
        int number;
        bool saved;
    } const cases[] = {{"abc", 0, true},   {"7", 7, true}, {"12ab", 12, true}, {"", 0, true},
                       {"-3x", -3, false}, {"-", 0, true}, {nullptr, 0, true}};
    for (Case const& c : cases)
    {
        MXmlItem record(M("StyleConfiguration"));
        if (c.text != nullptr)
            record.SetAttribute(MStringT<60>("ColorScheme"), MVariant(c.text));
        // Initialize is not called: loading alone sets the number.
        style.LoadConfiguration(record);
        EXPECT_EQ(c.number, style.ColorScheme) << (c.text ? c.text : "absent");
        MXmlItem saved(M("StyleConfiguration"));
        style.SaveConfiguration(saved);
        EXPECT_EQ(c.saved, saved.HasAttribute(MStringT<60>("ColorScheme"))) << (c.text ? c.text : "absent");
    }
}

TEST_F(Record, AMissingResizeWritesTheTextOneIntoTheRoot)
{
    MXmlItem record(M("StyleConfiguration"));
    style.LoadConfiguration(record);
    EXPECT_EQ("1", Text(Root().GetAttribute(MStringT<60>("Resize"), MStringT<60>())));
    // The type is checked as well as the text, since a numeric 1 could read the same.
    EXPECT_EQ(MVariant::String, Root().GetExistingAttribute(MStringT<60>("Resize")).GetType());
    // Initialize turns the text in the root into the factor 1.0.
    style.Initialize(module);
    EXPECT_DOUBLE_EQ(1.0, style.Resize);
}

TEST_F(Record, ASchemeTheStyleDoesNotHaveLeavesTheStylesOwnColoursNotInverted)
{
    // Schemes 0 to 2 exist, so number 7 misses because it is out of range, not because the store
    // is absent.
    ThreeSchemes();
    MXmlItem record(M("StyleConfiguration"));
    for (auto const& [key, value] : std::vector<std::pair<char const*, char const*>>{{"SetDefaultColors", "1"},
                                                                                     {"ColorScheme", "7"},
                                                                                     {"InvertColors", "1"},
                                                                                     {"MainColor0", "FF0000FF"},
                                                                                     {"MainColor4", "00000000"}})
        record.SetAttribute(M(key), MVariant(value));
    style.LoadConfiguration(record);
    // The colours and InvertColors are taken out of the record itself, even though no scheme
    // replaces them. Only the request and the number stay.
    EXPECT_EQ("SetDefaultColors=1;ColorScheme=7;", Attributes(record));
    style.Initialize(module);
    EXPECT_FALSE(style.InvertColors);
    // With no colours left in the record, those of the style file show through; the FF0000FF the
    // record asked for is gone.
    EXPECT_EQ(MColor(0x10, 0x20, 0x30, 0xFF), style.MainColors[0]);
    EXPECT_EQ(MColor(0x80, 0x80, 0x80, 0x80), style.MainColors[4]);
}

TEST_F(Record, WithoutSetDefaultColorsTheSchemeIsNotRead)
{
    ThreeSchemes();
    MXmlItem record(M("StyleConfiguration"));
    record.SetAttribute(MStringT<60>("ColorScheme"), MVariant("1"));
    record.SetAttribute(MStringT<60>("SetDefaultColors"), MVariant("0"));
    record.SetAttribute(MStringT<60>("MainColor0"), MVariant("FF0000FF"));
    // The folding is a static call and needs no style object. With SetDefaultColors at "0" it must
    // leave every key, its value and its place alone.
    MBaseStyle::PreProcessConfiguration(record);
    EXPECT_EQ("ColorScheme=1;SetDefaultColors=0;MainColor0=FF0000FF;", Attributes(record));
    // Another style's schemes: the owner name keeps letters and digits only.
    record.SetAttribute(MStringT<60>("SetDefaultColors"), MVariant("1"));
    // The two escaped bytes are one accented letter in UTF-8. It is dropped together with the
    // hyphen and the space, which leaves "Neon".
    record.SetAttribute(MStringT<60>("Style"), MVariant(M("N-e o\xC3\xA9n")));
    MBaseStyle::PreProcessConfiguration(record);
    EXPECT_EQ("00FF00FF", Text(record.GetAttribute(MStringT<60>("MainColor0"), MStringT<60>())));
    EXPECT_EQ("1", Text(record.GetAttribute(MStringT<60>("InvertColors"), MStringT<60>())));
    // This step keeps the request in the record, unlike ResolveColorScheme, which removes it.
    EXPECT_EQ("1", Text(record.GetAttribute(MStringT<60>("SetDefaultColors"), MStringT<60>())));
}

TEST(BaseStyleRecord, MainColoursDefaultToGreyAndColourFourToATransparentColourThree)
{
    MArray<MColor, 5, 0> colors;
    MXmlItem item;
    MBaseStyle::LoadMainColors(item, colors);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MColor(127, 127, 127, 255), colors[i]) << i;
    EXPECT_EQ(MColor(127, 127, 127, 0), colors[4]);
    item.SetAttribute(MStringT<60>("MainColor3"), MVariant("11223344"));
    // Six digits give an opaque colour: "ABCDEF" is read as ABCDEFFF.
    item.SetAttribute(MStringT<60>("MainColor1"), MVariant("ABCDEF"));
    MBaseStyle::LoadMainColors(item, colors);
    EXPECT_EQ(MColor(0xAB, 0xCD, 0xEF, 0xFF), colors[1]);
    EXPECT_EQ(MColor(0x11, 0x22, 0x33, 0x44), colors[3]);
    // Colour 4 is derived again from the colour 3 just read, not kept from the first call:
    // 11223344 becomes 11223300.
    EXPECT_EQ(MColor(0x11, 0x22, 0x33, 0x00), colors[4]);
}

TEST_F(Record, WithoutMainColourFourTheInactiveColourIsTransparent)
{
    // The root has to be changed before Initialize, which takes the main colours from it. Without
    // its own key, colour 4 is colour 3 with alpha 0.
    Root().DeleteAttribute(MStringT<60>("MainColor4"));
    Root().SetAttribute(MStringT<60>("MainColor3"), MVariant("405060FF"));
    style.Initialize(module);
    EXPECT_EQ(MColor(0x40, 0x50, 0x60, 0), style.GetInactiveColor(nullptr));
}

TEST_F(Record, AStyleIsTheSameConfigurationWhenResizeFlagsAndGivenColoursAgree)
{
    MXmlItem initial(M("StyleConfiguration"));
    initial.SetAttribute(MStringT<60>("MainColor2"), MVariant("405060FF"));
    // Called to build the style; the returned text is not needed.
    RoundTrip(initial);
    struct Case
    {
        std::vector<std::pair<char const*, char const*>> keys;
        // A key the record lacks does not make it differ, as the empty case shows although the
        // style was given colour 2. "Resize" has no tolerance even for 1.0000000001. A flag counts
        // by its low byte, so 256 equals off. Colours are compared once parsed, so 405060 matches
        // 405060FF, while one step of alpha does not. Style and ColorScheme have no say without
        // SetDefaultColors.
        bool same;
    } const cases[] = {
        {{{"Resize", "1.0"}}, true},
        {{}, true},
        {{{"Resize", "1.0000000001"}}, false},
        {{{"Resize", "0.05"}}, false},
        {{{"InvertColors", "1"}}, false},
        {{{"InvertColors", "256"}}, true},
        {{{"EnableUpperCase", "1"}}, false},
        {{{"MainColor2", "405060FF"}}, true},
        {{{"MainColor2", "405060"}}, true},
        {{{"MainColor2", "405060FE"}}, false},
        {{{"MainColor0", "102030FF"}, {"MainColor4", "80808080"}}, true},
        {{{"ColorScheme", "5"}, {"Style", "Other"}}, true},
    };
    for (Case const& c : cases)
    {
        MXmlItem record(M("StyleConfiguration"));
        std::string label;
        for (auto const& [key, value] : c.keys)
        {
            record.SetAttribute(M(key), MVariant(value));
            label += std::string(key) + "=" + value + " ";
        }
        EXPECT_EQ(c.same, style.IsSameConfiguration(record)) << label;
    }
}

TEST_F(Record, AResizeThatSettledOnOneIsNotTheSameAsTheRecordThatAskedForIt)
{
    MXmlItem record(M("StyleConfiguration"));
    record.SetAttribute(MStringT<60>("Resize"), MVariant("0.05"));
    RoundTrip(record);
    // The comparison goes by the 0.05 the record asks for, not by the factor the style ended up
    // with. A caller can't assume that a record matches the style just built from it.
    EXPECT_FALSE(style.IsSameConfiguration(record));
}

TEST_F(Record, TheComparisonFoldsTheSchemeIntoACopyAndLeavesTheRecordAsItWas)
{
    ThreeSchemes();
    MXmlItem initial = LoadRecord("Scheme.cfg");
    RoundTrip(initial);
    // Loaded a second time, because the first record went through LoadConfiguration and may no
    // longer hold its original keys.
    MXmlItem record = LoadRecord("Scheme.cfg");
    std::string const before = Attributes(record);
    EXPECT_TRUE(style.IsSameConfiguration(record));
    EXPECT_EQ(before, Attributes(record));
    // Resolved first (as the style registry does before its lock), the
    // record compares the same without the scheme store.
    MBaseStyle::ResolveColorScheme(record);
    // With the request gone, later comparisons have no reason to look up a scheme; its colours and
    // flags are now plain keys of the record.
    EXPECT_FALSE(record.HasAttribute(MStringT<60>("SetDefaultColors")));
    EXPECT_EQ("00FF00FF", Text(record.GetAttribute(MStringT<60>("MainColor0"), MStringT<60>())));
    // Takes the scheme store away, so the last comparison has only the record's own keys to go by.
    std::filesystem::remove_all(home->Root() + "/data");
    EXPECT_TRUE(style.IsSameConfiguration(record));
}

TEST_F(Record, TheSchemeManagerCountsAndExtractsSchemesByNumber)
{
    ThreeSchemes();
    MBaseStylePresetManager manager;
    EXPECT_EQ("StyleSettings", Text(manager.GetName()));
    // Reduces to "Neon2", which is a different owner from "Neon" and has no schemes stored.
    manager.SetStyleName(M("Ne-on 2"));
    EXPECT_EQ("StyleSettings_Neon2", Text(manager.GetName()));
    EXPECT_EQ(0, manager.GetSchemeCount());
    manager.SetStyleName(M("Neon"));
    EXPECT_EQ(3, manager.GetSchemeCount());
    MXmlItem scheme;
    manager.ExtractScheme(2, scheme);
    EXPECT_EQ("0000FFFF", Text(scheme.GetAttribute(MStringT<60>("MainColor0"), MStringT<60>())));
    // Numbers start at 0, so with three schemes 2 is the last. Both ends of the range are checked,
    // and the message names the number asked for.
    EXPECT_EQ("The colour scheme 3 was not found.", ErrorOf([&] { manager.ExtractScheme(3, scheme); }));
    EXPECT_EQ("The colour scheme -1 was not found.", ErrorOf([&] { manager.ExtractScheme(-1, scheme); }));
}

} // namespace MBaseStyleConfigurationRecordTest
