/*
 * Feeds short XML texts to MControl::LoadDefinition and compares the control's fields, children,
 * layouts and log messages with the expected ones. The fixture builds a root, a window and one
 * control, and redirects the loader's log into a list for the length of a test. Load turns the
 * text into an element and hands it to the target, after which the tests read the result straight
 * from the control. For single attributes a table pairs each text with a small reader function
 * that packs the outcome into one number. The remaining tests cover repeated loads, nesting,
 * client controls, exceptions and the limits on reports and depth.
 */
#include "core/MControl.h"

#include "color/MColor.h"
#include "definitions/MControlXmlLoader.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MTestDefinitions.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace MControlLoadDefinitionTest
{
using Flag = MControl::ControlFlag;
using WindowFlag = MControl::WindowFlag;

// The buffer has one byte more than the text and starts zeroed, so the returned string ends
// properly even for an empty text.
std::string Ascii(MStringT<60> const& text)
{
    std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
    text.GetASCII(bytes.data(), 1);
    return bytes.data();
}

// Expects double quotes already; the fixture's Load swaps them before it calls this.
std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

// The reports of the loader while a test runs.
std::vector<std::string>* Reports = nullptr;
// The observer is a plain function without state of its own, so it finds the running test's list
// through Reports. While that pointer is null, messages are dropped.
void Record(MStringT<60> const& text)
{
    if (Reports != nullptr)
        Reports->push_back(Ascii(text));
}

// A window under the root with one control whose definition is read.
class LoadDefinition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MTestDefinitions::Register();
        // The observer is shared by all loaders, so the one found here is remembered and put back
        // in TearDown.
        previous = MControlXmlLoader::SetLogObserver(&Record);
        Reports = &reports;
        window = std::make_unique<MControl>(root, MStringT<60>("Main"));
        control = new MControl(*window, MStringT<60>());
    }
    void TearDown() override
    {
        // The window goes first, while the list can still take messages. Reports is cleared next,
        // because it points into the fixture, which is about to be destroyed.
        window.reset();
        Reports = nullptr;
        MControlXmlLoader::SetLogObserver(previous);
    }

    // The definitions here quote with ' for legibility; the reader takes ".
    void Load(MControl& target, std::string xml)
    {
        // Every single quote is replaced, so an apostrophe inside a text would end its attribute
        // early. The parsed element is destroyed when Load returns, after the target has read it.
        std::replace(xml.begin(), xml.end(), '\'', '"');
        std::unique_ptr<MXmlItem> element = Parse(xml);
        target.LoadDefinition(*element);
    }

    // The sub-control of parent with that identifier, or null.
    static MControl* Find(MControl& parent, char const* id)
    {
        // Looks at direct children only and compares with case; of several with the same
        // identifier the first is returned.
        for (int i = 0; i < parent.SubControls.GetCount(); ++i)
            if (Ascii(parent.SubControls[i]->ID) == id)
                return parent.SubControls[i];
        return nullptr;
    }

    // Declared before window so that it outlives it: members are destroyed in reverse order, and
    // the window hangs below the root.
    MControl root;
    std::unique_ptr<MControl> window;
    MControl* control = nullptr;
    std::vector<std::string> reports;
    MControlXmlLoader::LogObserver previous = nullptr;
};

// The readers from here on share one signature, so the table can hold any of them as a function
// pointer and compare plain numbers.
long long ControlType(MControl& c)
{
    return c.ControlType;
}
long long Font(MControl& c)
{
    return c.Font;
}
long long Placement(MControl& c)
{
    return c.LayoutPlacement;
}
long long CaptionType(MControl& c)
{
    return c.CaptionType;
}
long long Visible(MControl& c)
{
    return c.Has(Flag::Visible);
}
long long Enabled(MControl& c)
{
    return c.Has(Flag::Enabled);
}
long long TabStop(MControl& c)
{
    return c.Has(Flag::TabStop);
}
long long IsParentsClient(MControl& c)
{
    // Both sides of the relation are needed: the parent's pointer and the control's own flag.
    return c.Parent->ClientControl == &c && c.Has(Flag::IsClientControl);
}
long long Colorize(MControl& c)
{
    // The step through an unsigned 32-bit value keeps a word with its top bit set, such as
    // 0x800000FF, from becoming a negative number.
    return static_cast<std::uint32_t>(c.Colorize);
}
long long Position(MControl& c)
{
    // Two coordinates in one number: 12 and -3 give 119997. Pairs stay distinct as long as the
    // second part lies between -5000 and 4999; the readers for size, ratio and border pack in the
    // same way.
    return c.Position.x * 10000 + c.Position.y;
}
long long Size(MControl& c)
{
    return c.Size.x * 10000 + c.Size.y;
}
long long MinimalClientSize(MControl& c)
{
    return c.MinimalClientSize.x * 10000 + c.MinimalClientSize.y;
}
long long Ratio(MControl& c)
{
    return c.LayoutRatio.x * 10000 + c.LayoutRatio.y;
}
long long Border(MControl& c)
{
    return c.LayoutBorder.x * 10000 + c.LayoutBorder.y;
}
long long DetectMinimal(MControl& c)
{
    // Width is the tens digit and height the units digit, so 11 means both and 0 neither.
    return c.Has(Flag::AutoDetectMinimalWidth) * 10 + c.Has(Flag::AutoDetectMinimalHeight);
}
long long SaveRatio(MControl& c)
{
    return c.Has(Flag::KeepRatioX) * 10 + c.Has(Flag::KeepRatioY);
}
long long Collapsed(MControl& c)
{
    return c.IsCollapsed();
}
// The single flags, each a decimal digit: overlay, plastic, adapt,
// collapsable, use-parent-help, close-on-escape.
long long Flags(MControl& c)
{
    return c.Has(Flag::OverlayControl) * 100000 + c.Has(Flag::Plastic) * 10000 + c.Has(Flag::AdaptPlasticSize) * 1000 +
           c.Has(Flag::Collapsable) * 100 + c.Has(Flag::UseParentHelp) * 10 + c.Has(Flag::CloseOnEscape);
}
// The second word's flags: screen centre, auto-save, position, size,
// enable, sub-controls.
long long WindowFlags(MControl& c)
{
    return c.Has(WindowFlag::MoveToScreenCenter) * 100000 + c.Has(WindowFlag::AutoSaveState) * 10000 +
           c.Has(WindowFlag::SaveWindowPos) * 1000 + c.Has(WindowFlag::SaveWindowSize) * 100 +
           c.Has(WindowFlag::EnableSaveState) * 10 + c.Has(WindowFlag::SaveSubControlState);
}
long long HelpButton(MControl& c)
{
    // Bit 3, the value 0x08, is the help button among the caption buttons.
    return (c.CaptionButtons >> 3) & 1;
}

TEST_F(LoadDefinition, EachCommonAttributeFollowsItsRule)
{
    // An empty text shows the default. Control types ignore case and an unknown name gives 2,
    // while 'left, top' with its blank loses the whole placement. 'true' counts as 0 for visible.
    // For tabstop the lowest bit decides, so 2 is off and 3 is on, but any non-zero clientlayout
    // counts. Colours are written red, green, blue, alpha and stored with alpha on top: FF000080
    // becomes 0x800000FF, and a missing alpha becomes FF.
    struct Case
    {
        char const* attributes;
        long long (*read)(MControl&);
        long long expected;
    } const cases[] = {
        {"", ControlType, 4},
        {"controltype='Panel'", ControlType, 3},
        {"controltype='PANEL'", ControlType, 3},
        {"controltype='buttons'", ControlType, 2},
        {"controltype=''", ControlType, 2},
        {"controltype='menubar'", ControlType, 24},
        {"", Font, 0},
        {"font='Large3'", Font, 6},
        {"font='large5'", Font, 0},
        {"", Placement, 1},
        {"layoutplacement='Left,Top'", Placement, 5},
        {"layoutplacement='left, top'", Placement, 0},
        {"layoutplacement='right,bottom'", Placement, 10},
        {"", CaptionType, 0},
        {"caption='Settings'", CaptionType, 2},
        {"caption='Settings' captiontype='small'", CaptionType, 1},
        {"captiontype='huge'", CaptionType, 0},
        {"visible='0'", Visible, 0},
        {"visible='true'", Visible, 0},
        {"visible='1'", Visible, 1},
        {"enabled='0'", Enabled, 0},
        {"tabstop='2'", TabStop, 0},
        {"tabstop='3'", TabStop, 1},
        {"tabstop='0'", TabStop, 0},
        {"clientlayout='2'", IsParentsClient, 1},
        {"clientlayout='0'", IsParentsClient, 0},
        {"", Colorize, 0x808080},
        {"colorize='FF000080'", Colorize, 0x800000FF},
        {"colorize='00FF00'", Colorize, 0xFF00FF00},
        {"posx='12' PosY='-3'", Position, 12 * 10000 - 3},
        {"sizex='200' sizey='150'", Size, 200 * 10000 + 150},
        {"minclientsizex='40' minclientsizey='30'", MinimalClientSize, 40 * 10000 + 30},
        {"layoutratiox='0'", Ratio, 0 * 10000 + 100},
        {"layoutborderx='4' layoutbordery='5'", Border, 4 * 10000 + 5},
        {"autodetectminimalsize='0'", DetectMinimal, 0},
        {"autodetectminimalsize='2'", DetectMinimal, 0},
        {"", DetectMinimal, 11},
        {"layoutsaveratiox='1' layoutsaveratioy='1'", SaveRatio, 11},
        {"collapsed='1'", Collapsed, 1},
        {"", Flags, 1},
        {"overlaycontrol='1' plastic='1' plasticadaptsize='1' collapsable='1' useparenthelp='1' closeonescape='0'",
         Flags, 111110},
        {"", WindowFlags, 111111},
        {"movetoscreencenter='0' autosavestate='0' savewindowpos='0' savewindowsize='0' enablesavestate='0' "
         "savesubcontrolstate='0'",
         WindowFlags, 0},
        {"savewindowsize='2'", WindowFlags, 111011},
    };
    for (auto const& c : cases)
    {
        // A fresh pair for each row, because a control keeps what an earlier definition set. The
        // window is replaced along with the control, which also gives the client rows a parent
        // without a client.
        window = std::make_unique<MControl>(root, MStringT<60>("Main"));
        control = new MControl(*window, MStringT<60>());
        Load(*control, std::string("<c ") + c.attributes + "/>");
        EXPECT_EQ(c.read(*control), c.expected) << c.attributes;
    }
}

TEST_F(LoadDefinition, IdentifierAndHelpAreTextsAndAMissingIdentifierKeepsTheOwn)
{
    Load(*control, "<c id='Gain' help='Turns the gain.'/>");
    EXPECT_EQ(Ascii(control->ID), "Gain");
    EXPECT_EQ(Ascii(control->Help), "Turns the gain.");
    // The second definition is read into the same control, so what it does not mention can be seen
    // to stay.
    Load(*control, "<c caption='Out'/>");
    EXPECT_EQ(Ascii(control->ID), "Gain");
    EXPECT_EQ(Ascii(control->Caption), "Out");
}

TEST_F(LoadDefinition, AMissingShowHelpAddsTheHelpButtonAndZeroRemovesNone)
{
    // 0x17 has bit 3 clear, and a missing attribute sets it, giving 0x1f. A zero does not touch
    // the bit, so 0x17 and 0x1f both stay as they are; 2 counts as yes and turns 0x01 into 0x09.
    control->CaptionButtons = 0x17;
    Load(*control, "<c/>");
    EXPECT_EQ(control->CaptionButtons, 0x1f);

    control->CaptionButtons = 0x17;
    Load(*control, "<c showhelp='0'/>");
    EXPECT_EQ(control->CaptionButtons, 0x17);
    control->CaptionButtons = 0x1f;
    Load(*control, "<c showhelp='0'/>");
    EXPECT_EQ(HelpButton(*control), 1);
    control->CaptionButtons = 0x01;
    Load(*control, "<c showhelp='2'/>");
    EXPECT_EQ(control->CaptionButtons, 0x09);
}

TEST_F(LoadDefinition, LayoutChildrenPlaceTheControlsAfterThemAndNestedLayoutsBelongToTheSameParent)
{
    Load(*control, "<c>"
                   "  <testlayout name='outer'>"
                   "    <testcontrol id='a' cell='1'/>"
                   "    <TestLayout name='inner'/>"
                   "    <testcontrol id='b' cell='2'/>"
                   "    <testcontrol id='client' clientlayout='1' cell='3'/>"
                   "  </testlayout>"
                   "  <testcontrol id='free'/>"
                   "  <value type='int'/>"
                   "</c>");
    // Both layouts are entered in the control's own list in document order, although one element
    // stands inside the other.
    ASSERT_EQ(control->Layouts.GetCount(), 2);
    auto* outer = dynamic_cast<MTestDefinitions::Layout*>(control->Layouts[0]);
    auto* inner = dynamic_cast<MTestDefinitions::Layout*>(control->Layouts[1]);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->Name, "outer");
    EXPECT_EQ(inner->Name, "inner");

    ASSERT_EQ(control->SubControls.GetCount(), 4);
    MControl* a = Find(*control, "a");
    MControl* b = Find(*control, "b");
    MControl* client = Find(*control, "client");
    MControl* free = Find(*control, "free");
    ASSERT_TRUE(a && b && client && free);
    EXPECT_EQ(a->Layout, outer);
    // Once the inner layout has been read it stays the current one, even though its element is
    // already closed; b therefore goes there and not back to the outer one. After the outer
    // element ends no layout is current, and "free" gets none.
    EXPECT_EQ(b->Layout, inner);
    // The cell attribute is recorded by the layout that takes the control. The client's cell '3'
    // appears in neither list.
    EXPECT_EQ(outer->Cells, std::vector<std::string>{"1"});
    EXPECT_EQ(inner->Cells, std::vector<std::string>{"2"});
    // The client control fills what the layouts leave: it is in none.
    EXPECT_EQ(client->Layout, nullptr);
    EXPECT_EQ(control->ClientControl, client);
    EXPECT_EQ(free->Layout, nullptr);
    EXPECT_EQ(static_cast<MTestDefinitions::Control*>(a)->DefinitionsRead, 1);
    // "value" is the control's own business, and no unknown element.
    EXPECT_TRUE(reports.empty());
}

TEST_F(LoadDefinition, OfTwoClientControlsTheLaterOneKeepsTheMark)
{
    Load(*control, "<c><testcontrol id='first' clientlayout='1'/><testcontrol id='second' clientlayout='1'/></c>");
    MControl* first = Find(*control, "first");
    MControl* second = Find(*control, "second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(control->ClientControl, second);
    EXPECT_TRUE(second->Has(Flag::IsClientControl));
    // The parent has one client pointer, so the earlier control must lose its flag when the
    // pointer moves on, or two children would claim the place.
    EXPECT_FALSE(first->Has(Flag::IsClientControl));
}

TEST_F(LoadDefinition, AnExceptionOfAChildLeavesWhatWasReadBeforeIt)
{
    try
    {
        // The throwing child stands between two others, so the test can tell what is done before
        // the exception from what is not reached.
        Load(*control, "<c visible='0'><testcontrol id='first'/><testthrowing id='bad'/><testcontrol id='never'/></c>");
        FAIL() << "the child's exception did not pass";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Ascii(e.GetMessage()), "Could not find required attribute (must).");
    }
    // The control's own attributes are applied before its children are built, so they survive a
    // child's failure. Children follow in document order, and the failing one is already in its
    // parent when its definition throws.
    EXPECT_FALSE(control->Has(Flag::Visible));
    EXPECT_NE(Find(*control, "first"), nullptr);
    EXPECT_NE(Find(*control, "bad"), nullptr);
    EXPECT_EQ(Find(*control, "never"), nullptr);
}

TEST_F(LoadDefinition, UnknownElementsAreSkippedAndReportedOncePerNameAndLoad)
{
    std::string const xml = "<c><foo/><Foo/><bar><baz/></bar><testlayout><foo/><Value/><maxvalue/><qux/></testlayout>"
                            "<testcontrol><foo/><quux/></testcontrol></c>";
    Load(*control, xml);
    // Names are compared without case, so "Foo" adds nothing to "foo", and the first spelling and
    // place are the ones reported. A skipped element is not entered, hence no line for "baz". The
    // nested control shares the list of the outer load: its "foo" is silent, its "quux" is new.
    // "Value" and "maxvalue" are known names and cause no report.
    std::vector<std::string> const once = {
        "Unknown element \"foo\" skipped at c/foo.",
        "Unknown element \"bar\" skipped at c/bar.",
        "Unknown element \"qux\" skipped at c/testlayout/qux.",
        "Unknown element \"quux\" skipped at c/testcontrol/quux.",
    };
    EXPECT_EQ(reports, once);
    EXPECT_EQ(control->SubControls.GetCount(), 1);

    // A new load reports again.
    reports.clear();
    Load(*control, "<c><FOO/></c>");
    EXPECT_EQ(reports, std::vector<std::string>{"Unknown element \"FOO\" skipped at c/FOO."});
}

TEST_F(LoadDefinition, ALoadReportsAtMostThirtyTwoUnknownNames)
{
    std::string xml = "<c>";
    for (int i = 0; i < 100; ++i)
        xml += "<unknown" + std::to_string(i) + "/>";
    Load(*control, xml + "</c>");
    // The first 32 names, unknown0 to unknown31, get a line each, and one closing line stands for
    // the other 68.
    ASSERT_EQ(reports.size(), 33u);
    EXPECT_EQ(reports[31], "Unknown element \"unknown31\" skipped at c/unknown31.");
    EXPECT_EQ(reports[32], "Further unknown elements of this definition are not reported.");
}

TEST_F(LoadDefinition, ControlsNestMostSixtyFourLevelsBelowTheirWindow)
{
    // Builds a chain with one control inside the next: for two levels, l1 holds l2 and both are
    // closed again in front of the window's end tag.
    auto nested = [](int levels)
    {
        std::string xml = "<w>";
        for (int i = 0; i < levels; ++i)
            xml += "<testcontrol id='l" + std::to_string(i + 1) + "'>";
        for (int i = 0; i < levels; ++i)
            xml += "</testcontrol>";
        return xml + "</w>";
    };
    // Counts from l1 downwards along the first child of each control, which is enough for a chain
    // without branches. Without an l1 the depth is 0.
    auto depthBelow = [](MControl& top)
    {
        int depth = 0;
        for (MControl* c = Find(top, "l1"); c != nullptr; c = c->SubControls.GetCount() ? c->SubControls[0] : nullptr)
            ++depth;
        return depth;
    };
    Load(*window, nested(MControlXmlLoader::MaxControlNesting));
    EXPECT_EQ(depthBelow(*window), 64);

    // A second window, because the first already holds a full chain and the count would find its
    // l1.
    auto other = std::make_unique<MControl>(root, MStringT<60>("Other"));
    try
    {
        Load(*other, nested(MControlXmlLoader::MaxControlNesting + 1));
        FAIL() << "65 levels were read";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Ascii(e.GetMessage()), "The GUI definition is nested too deeply.");
    }
    // The control that would lie too deep is not built at all.
    EXPECT_EQ(depthBelow(*other), 64);

    // A control built deeper some other way refuses to read a definition.
    MControl* deepest = Find(*other, "l1");
    // Walks down to level 64, the last one that was built. The control added there lies on level
    // 65.
    while (deepest->SubControls.GetCount() > 0)
        deepest = deepest->SubControls[0];
    MControl* below = new MControl(*deepest, MStringT<60>());
    // Even an empty definition is refused, so the limit depends on where the control stands and
    // not on how deep the text itself is nested.
    EXPECT_THROW(Load(*below, "<c/>"), MException);
}
} // namespace MControlLoadDefinitionTest
