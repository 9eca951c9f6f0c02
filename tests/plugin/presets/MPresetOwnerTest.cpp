// The preset owners' defaults: the display content of a preset and the
// naming of a new preset through a scripted naming window.

#include "PresetTestSupport.h"

#include "MPluginServices.h"
#include "content/MContent.h"
#include "kernel/xml/XmlTestSupport.h"
#include "streams/MMemoryStream.h"
#include "text/MCharFilter.h"
#include "xml/MXmlStore.h"

#include <deque>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPresetOwnerTestFile
{

namespace
{

using namespace PresetTest;

// Serialises the element into a string, so that a test can take it before and after a call and
// compare the two for equality.
std::string MBX(MXmlItem const& element)
{
    MMemoryStream stream;
    element.SaveMBX(stream, 0);
    return XmlTest::ContentsText(stream);
}

// The naming window: each call records what it was shown and plays the
// next scripted answer (cancel, or confirm with these texts).
struct Naming
{
    struct Answer
    {
        // When false the window counts as cancelled: the texts of this answer are ignored and the
        // callback is not called.
        bool confirm;
        std::string text;
        std::string info;
    };
    struct Call
    {
        std::string caption, text, infoCaption, info;
        char withCancel;
        bool allCharacters;
        char masked;
    };
    // Answers are used up from the front, one for each time the window is shown. Both lists are
    // static, so they outlive a test and the fixture has to empty them.
    static inline std::deque<Answer> script;
    static inline std::vector<Call> calls;
    // The hook's window always offers Cancel, takes every character and
    // shows the text unmasked; it answers before it returns (stand-alone).
    static void Show(MControl&, MStringT<60> const& caption, MStringT<60> const& text, MStringT<60> const& infoCaption,
                     MStringT<60> const& info,
                     std::function<void(MStringT<60> const& text, MStringT<60> const& info)> entered)
    {
        // Recorded before the answer is looked at, so cancelled and unscripted calls are counted
        // as well.
        calls.push_back({Text(caption), Text(text), Text(infoCaption), Text(info), 1, true, 0});
        // An empty script acts like a cancel. A test that asks once too often therefore ends
        // instead of looping, and the extra call shows in the list.
        if (script.empty() || !script.front().confirm)
        {
            if (!script.empty())
                script.pop_front();
            return;
        }
        // Copied and removed before the callback runs. On an empty name the callback leads to
        // another Show inside this one, which must find the next answer at the front; a reference
        // would dangle after the pop.
        Answer const answer = script.front();
        script.pop_front();
        entered(M(answer.text), M(answer.info));
    }
};

// Forwards to the static recorder and keeps no state of its own, so the tests read Naming directly
// and not the installed object.
struct NamingDialogs final : MPluginDialogs
{
    void AskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                        MStringT<60> const& infoCaption, MStringT<60> const& info,
                        std::function<void(MStringT<60> const&, MStringT<60> const&)> entered) override
    {
        Naming::Show(control, caption, text, infoCaption, info, std::move(entered));
    }
};

// Installs the scripted window for the length of each test, within the set-up and tear-down of the
// data home.
class PresetOwnerTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        DataHomeTest::SetUp();
        // Install hands back the window that was there before, which TearDown needs to restore it.
        previous = MPluginDialogs::Installed.Install(&naming);
        Naming::script.clear();
        Naming::calls.clear();
    }
    void TearDown() override
    {
        // The installed window is a member of the fixture and must be taken out before the fixture
        // is destroyed. This also undoes a test that installed nullptr.
        MPluginDialogs::Installed.Install(previous);
        DataHomeTest::TearDown();
    }

    alignas(8) char controlBytes[8] = {};
    MControl& control = *reinterpret_cast<MControl*>(controlBytes);
    NamingDialogs naming;
    MPluginDialogs* previous = nullptr;
};

// A preset owner whose settings are one level.
class Settings : public MPresetBaseWithStore
{
public:
    // The same call serves both directions: saving writes level to the preset, loading sets it
    // from there.
    void Store(MXmlStore& store) override { store.Store("Level", level); }
    double level = 0.25;
};

// The number counts from zero and the proposal from one, so 3 proposes "Preset 4" and -1 "Preset
// 0". A given name takes precedence: with "Given" the 41 plays no part.
TEST_F(PresetOwnerTest, TheNameIsAskedWithItsProposalAndTheInformation)
{
    struct
    {
        int number;
        char const* name;
        char const* info; // nullptr: none on the element
        std::string proposed, proposedInfo;
    } const cases[] = {
        {3, "", nullptr, "Preset 4", ""},
        {0, "", "kept", "Preset 1", "kept"},
        {-1, "", nullptr, "Preset 0", ""},
        {41, "Given", "text", "Given", "text"},
    };
    for (auto const& c : cases)
    {
        Naming::calls.clear();
        Naming::script = {{true, "Chosen", ""}};
        MXmlItem preset("preset");
        if (c.info != nullptr)
            preset.SetAttribute(MStringT<60>("info"), MVariant(c.info));
        Owner owner;
        EXPECT_TRUE(owner.SavePreset(preset, c.number, control, 0, M(c.name)));
        // An assertion that stops the test, because the next line reads the first call.
        ASSERT_EQ(Naming::calls.size(), 1u);
        Naming::Call const& call = Naming::calls[0];
        EXPECT_EQ(call.caption, "Enter the name of the new preset");
        EXPECT_EQ(call.text, c.proposed);
        EXPECT_EQ(call.infoCaption, "Information");
        EXPECT_EQ(call.info, c.proposedInfo);
        EXPECT_EQ(call.withCancel, 1);
        EXPECT_TRUE(call.allCharacters);
        // Also holds for the rows that begin with an "info": it is overwritten in place, not added
        // a second time.
        EXPECT_EQ(call.masked, 0);
        // "info" is written also when empty, both as text.
        EXPECT_EQ(preset.GetAttributeCount(), 2);
        EXPECT_EQ(Text(preset.GetAttribute(MStringT<60>("name"), MStringT<60>())), "Chosen");
        // Must come directly before the next line: GetAttribute without a name reads the attribute
        // this lookup found.
        ASSERT_TRUE(preset.HasAttribute(MStringT<60>("info")));
        EXPECT_EQ(Text(preset.GetAttribute().GetString()), "");
        EXPECT_EQ(preset.GetExistingAttribute(MStringT<60>("name")).GetType(), MVariant::String);
        EXPECT_EQ(preset.GetExistingAttribute(MStringT<60>("info")).GetType(), MVariant::String);
    }
}

// Each confirmed empty name opens the window again with what was just typed. The second call shows
// an empty text, not "Preset 1" once more, and the information carries over from round to round.
TEST_F(PresetOwnerTest, AnEmptyNameAsksAgainWithTheTextsAsTheyWereLeft)
{
    Naming::script = {{true, "", "typed"}, {true, "", "more"}, {true, "Named", "final"}};
    MXmlItem preset("preset");
    Owner owner;
    EXPECT_TRUE(owner.SavePreset(preset, 0, control, 0, MStringT<60>()));
    ASSERT_EQ(Naming::calls.size(), 3u);
    EXPECT_EQ(Naming::calls[1].text, "");
    EXPECT_EQ(Naming::calls[1].info, "typed");
    EXPECT_EQ(Naming::calls[2].info, "more");
    EXPECT_EQ(XmlTest::Dump(preset), "preset[name=Named,info=final]");

    // Cancelled on the second round: nothing written.
    Naming::calls.clear();
    Naming::script = {{true, "", "typed"}, {false, "", ""}};
    MXmlItem second("preset");
    second.SetAttribute(MStringT<60>("info"), MVariant("before"));
    // The first round confirmed "typed", but the cancel that follows must leave "before" in place,
    // so nothing may be written until a name is accepted.
    std::string const before = MBX(second);
    EXPECT_FALSE(owner.SavePreset(second, 0, control, 0, MStringT<60>()));
    EXPECT_EQ(Naming::calls.size(), 2u);
    EXPECT_EQ(MBX(second), before);
}

TEST_F(PresetOwnerTest, ACancelledOrSilentSaveLeavesTheElementAsItWas)
{
    MXmlItem preset("preset");
    preset.SetAttribute(MStringT<60>("name"), MVariant("Old"));
    preset.SetAttribute(MStringT<60>("Level"), MVariant(0.5));
    // A child and attributes of different types give the comparison something to catch if any part
    // of the element is touched.
    preset.AddSubItem(MStringT<60>("state"))->SetAttribute(MStringT<60>("X"), MVariant(1));
    std::string const before = MBX(preset);
    Owner owner;
    Settings settings;
    Naming::script = {{false, "", ""}, {false, "", ""}};
    EXPECT_FALSE(owner.SavePreset(preset, 2, control, 0, MStringT<60>()));
    // Had the settings been stored despite the cancel, Level would change from 0.5 to the default
    // 0.25 and the comparison below would fail.
    EXPECT_FALSE(settings.SavePreset(preset, 2, control, 0, MStringT<60>())) << "nothing stored after a cancel";
    EXPECT_EQ(MBX(preset), before);

    Naming::calls.clear();
    // A silent save succeeds without writing the proposed name: the element keeps "Old".
    EXPECT_TRUE(owner.SavePreset(preset, 2, control, 1, M("Proposed")));
    EXPECT_TRUE(Naming::calls.empty()) << "silent asks nothing";
    EXPECT_EQ(MBX(preset), before);

    MPluginDialogs::Installed.Install(nullptr);
    EXPECT_FALSE(owner.SavePreset(preset, 2, control, 0, MStringT<60>())) << "no naming window: cancelled";
    EXPECT_EQ(MBX(preset), before);
}

// The dump lists attributes in the order they were written, so Level behind name and info shows
// that naming came first. A silent save skips the naming but still stores the settings.
TEST_F(PresetOwnerTest, AnOwnerWithStoreNamesFirstThenStoresItsSettings)
{
    Settings saved, loaded;
    saved.level = 0.75;
    Naming::script = {{true, "Mine", "about"}};
    MXmlItem preset("preset");
    EXPECT_TRUE(saved.SavePreset(preset, 0, control, 0, MStringT<60>()));
    EXPECT_EQ(XmlTest::Dump(preset), "preset[name=Mine,info=about,Level=0.75]");
    MXmlItem quiet("preset");
    EXPECT_TRUE(saved.SavePreset(quiet, 0, control, 1, MStringT<60>()));
    EXPECT_EQ(XmlTest::Dump(quiet), "preset[Level=0.75]");
    // The loading object starts at 0.25, so 0.75 can only have come from the preset. This load
    // works without a control.
    EXPECT_TRUE(loaded.LoadPreset(preset, nullptr));
    EXPECT_EQ(loaded.level, 0.75);
}

TEST_F(PresetOwnerTest, TheDisplayContentIsTheNameOrNothing)
{
    Owner owner;
    // Text and flags differ from those GetPresetContent sets, so an untouched content can be told
    // from a filled one.
    MContent const untouched("untouched", 3);
    struct
    {
        char const* name; // nullptr: no "name"
        bool shown;
        std::string text;
        unsigned char flags;
    } const cases[] = {
        {"Warm hall", true, "Warm hall", 8},
        {"", true, "Unnamed preset", 8},
        {nullptr, false, "untouched", 3},
    };
    for (auto const& c : cases)
    {
        MXmlItem preset("preset");
        preset.SetAttribute(MStringT<60>("info"), MVariant("not shown"));
        // Written in capitals on purpose: the owner has to find the name whatever its case. An
        // empty name still counts as a name and gets the substitute text; only a missing one
        // yields false.
        if (c.name != nullptr)
            preset.SetAttribute(MStringT<60>("NAME"), MVariant(c.name));
        MContent content = untouched;
        EXPECT_EQ(owner.GetPresetContent(preset, content, control), c.shown);
        EXPECT_EQ(Text(content.GetText()), c.text);
        EXPECT_EQ(content.GetTextFlags(), c.flags);
        // The copy shares its data with the original until it is written, so sharing afterwards
        // proves that the content was left alone when there was no name.
        EXPECT_EQ(content.SharesDataWith(untouched), !c.shown);
    }
}

// Without overrides an owner refuses to load, and neither that nor the randomising call changes
// the preset.
TEST_F(PresetOwnerTest, ThePlainOwnerTakesNothingAndNeedsNoData)
{
    Owner owner;
    MXmlItem preset("preset");
    preset.SetAttribute(MStringT<60>("name"), MVariant("P"));
    std::string const before = MBX(preset);
    EXPECT_FALSE(owner.IsPresetContentNeedData());
    EXPECT_FALSE(owner.LoadPreset(preset, &control));
    owner.RandomizeUsingPresets();
    EXPECT_EQ(MBX(preset), before);
}

} // namespace

} // namespace MPresetOwnerTestFile
