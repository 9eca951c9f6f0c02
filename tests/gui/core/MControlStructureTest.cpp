// The control structure dump: attributes in their order and only where
// they differ from the usual state, pairs as "x,y", layouts listed by the
// identifiers they hold, sub-controls recursively with their descendant
// counts.
#include "core/MControl.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>

#include "files/MFile.h"
#include "layouts/MLayout.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MTestGui.h"
#include "xml/MXmlItem.h"

namespace MControlStructureTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;

using MTestText::Str;

// Builds the tree and writes it as XML into memory, so the golden text also covers the order of
// the attributes and the writer's layout, which reading single attributes would miss.
std::string Dump(MControl& control)
{
    MXmlItem root(MStringT<60>("ControlStructure"));
    control.GenerateControlStructure_(root);
    MMemoryStream stream;
    root.SaveXML(stream, 0, 0);
    return Str(stream.GetString(1));
}

std::string Attribute(MXmlItem& element, char const* name)
{
    MStringAndHashT<24> const key{MStringT<24>(name)};
    if (!element.HasAttribute(key))
        return "<none>";
    return Str(element.GetAttribute().GetString());
}

// gui is declared before root, so it is built first and still exists while root is destroyed.
class Fixture : public ::testing::Test
{
protected:
    using CF = MControlStructureTest::CF;
    using WF = MControlStructureTest::WF;
    MTestGui gui;
    MControl root;
};
} // namespace MControlStructureTest

using ControlStructure = MControlStructureTest::Fixture;

TEST_F(ControlStructure, GoldenOfASmallLayoutTree)
{
    MControl window(root, MStringT<60>("Main"));
    window.Size = {300, 200};
    window.MinimalSize = {120, 80};
    // A layout enters itself in its window on construction, and the dump lists layouts in that
    // order. The second one stays empty to show the short form "<layout/>".
    auto* layout = new MLayout(window);
    new MLayout(window);
    // These controls are locals declared after the window, so they are destroyed before it and are
    // gone from its list by then. Controls made with new are instead left for their parent to
    // delete.
    MControl a(window, MStringT<60>("a"));
    MControl b(window, MStringT<60>("b"));
    MControl c(window, MStringT<60>("c"));
    layout->Add(a);
    layout->Add(b);
    layout->Add(c);
    // No layout pass runs in this test, so both positions are set by hand; they give Pos and
    // TotalPos as "4,6".
    a.Position = {4, 6};
    a.WindowPosition = {4, 6};
    a.Size = {50, 20};
    a.LayoutRatio = {0, 100};
    // Visible="0" tells that the control does not show, VisibleControl="0" that its own flag is
    // off. An empty size therefore brings only the first mark for b, while the cleared flag brings
    // both for c.
    b.Size = {0, 0};
    c.Size = {10, 10};
    c.Set(CF::Visible, false);
    c.Set(CF::Plastic, true);
    MControl client(window, MStringT<60>("client"));
    client.Size = {300, 100};
    // The window names this control in its ClientLayout attribute. It remains an ordinary
    // sub-control as well: SUBCONTROLS="4" counts a, b, c and client, but neither layout.
    window.SetClientLayout(&client);
    // Worked by hand from the rules: b is visible but empty, c hidden (both
    // marks) and plastic; no plain layout makes anything resizable.
    char const* const expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<ControlStructure ID=\"Main\" SUBCONTROLS=\"4\" ResizableX=\"0\" ResizableY=\"0\" Pos=\"0,0\" "
        "MinSize=\"120,80\" Size=\"300,200\" TotalPos=\"0,0\" LayoutRatio=\"100,100\" ClientLayout=\"client\">\n"
        "\t<layout>\n\t\ta, b, c, \n\t</layout>\n"
        "\t<layout/>\n"
        "\t<control ID=\"a\" SUBCONTROLS=\"0\" ResizableX=\"0\" ResizableY=\"0\" Pos=\"4,6\" MinSize=\"0,0\" "
        "Size=\"50,20\" TotalPos=\"4,6\" LayoutRatio=\"0,100\"/>\n"
        "\t<control ID=\"b\" SUBCONTROLS=\"0\" Visible=\"0\" ResizableX=\"0\" ResizableY=\"0\" Pos=\"0,0\" "
        "MinSize=\"0,0\" Size=\"0,0\" TotalPos=\"0,0\" LayoutRatio=\"100,100\"/>\n"
        "\t<control ID=\"c\" SUBCONTROLS=\"0\" Visible=\"0\" VisibleControl=\"0\" Plastic=\"1\" ResizableX=\"0\" "
        "ResizableY=\"0\" Pos=\"0,0\" MinSize=\"0,0\" Size=\"10,10\" TotalPos=\"0,0\" LayoutRatio=\"100,100\"/>\n"
        "\t<control ID=\"client\" SUBCONTROLS=\"0\" ResizableX=\"0\" ResizableY=\"0\" Pos=\"0,0\" MinSize=\"0,0\" "
        "Size=\"300,100\" TotalPos=\"0,0\" LayoutRatio=\"100,100\"/>\n"
        "</ControlStructure>\n";
    EXPECT_EQ(MControlStructureTest::Dump(window), expected);

    // The layout's own text: every identifier, the last too, followed by a
    // comma and a blank; the empty layout gives an empty text.
    MXmlItem tree(MStringT<60>("ControlStructure"));
    // The value is read from the tree here, because the written XML surrounds it with line breaks
    // and tabs that are not part of it.
    window.GenerateControlStructure_(tree);
    MXmlItem* const first = tree.GetFirstSubItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MControlStructureTest::Str(first->GetValue().GetString()), "a, b, c, ");
    EXPECT_EQ(MControlStructureTest::Str(first->GetNext()->GetValue().GetString()), "");
}

TEST_F(ControlStructure, SubControlsCountsEveryDescendant)
{
    MControl window(root, MStringT<60>("Main"));
    for (int i = 0; i < 3; ++i)
    {
        // The equal identifiers are intended: counting goes by control, not by name. Three
        // children with two leaves each make 3 + 6 = 9 for the window, 2 for a child and 0 for a
        // leaf.
        auto* child = new MControl(window, MStringT<60>("child"));
        new MControl(*child, MStringT<60>("leaf"));
        new MControl(*child, MStringT<60>("leaf"));
    }
    MXmlItem tree(MStringT<60>("ControlStructure"));
    window.GenerateControlStructure_(tree);
    // Unlike SUBCONTROLS, the item count covers direct children only.
    EXPECT_EQ(tree.GetSubItemCount(), 3);
    EXPECT_EQ(MControlStructureTest::Attribute(tree, "SUBCONTROLS"), "9");
    // Compared as text, a number and a string "9" look alike; the type shows that the attribute is
    // kept as an integer.
    EXPECT_EQ(tree.GetExistingAttribute(MStringAndHashT<24>(MStringT<24>("SUBCONTROLS"))).GetType(), MVariant::Int32);
    MXmlItem* const child = tree.GetFirstSubItem();
    EXPECT_EQ(MControlStructureTest::Attribute(*child, "SUBCONTROLS"), "2");
    EXPECT_EQ(MControlStructureTest::Attribute(*child->GetFirstSubItem(), "SUBCONTROLS"), "0");
    EXPECT_EQ(child->GetFirstSubItem()->GetSubItemCount(), 0);
}

TEST_F(ControlStructure, FlagsAreWrittenOnlyWhereTheyDifferFromTheUsualState)
{
    MControl window(root, MStringT<60>("Main"));
    window.Size = {100, 100};
    MControl panel(window, MStringT<60>("panel"));
    panel.Size = {200, 150};
    // Size in the dump is the size in effect. Collapsed, the height falls from 150 to 20, while
    // the width stays 200 although the collapsed width is 120, hence "200,20".
    panel.CollapsedSize = {120, 20};
    // Written directly and not through SetCollapsed(), so no notification or resizing of the
    // window takes part in this test.
    panel.OwnCollapsed = 1;
    // Each flag is set against its usual state: the first two then appear as "1", the last two as
    // "0". Left alone they would not appear.
    panel.Set(CF::UseParentHelp, true);
    panel.Set(CF::HelpRoot, true);
    panel.Set(CF::ShowSubControlHelp, false);
    panel.Set(WF::EnableSubControls, false);
    MControl inner(panel, MStringT<60>("inner"));
    inner.Size = {5, 5};
    MXmlItem tree(MStringT<60>("ControlStructure"));
    window.GenerateControlStructure_(tree);
    MXmlItem& p = *tree.GetFirstSubItem();
    EXPECT_EQ(MControlStructureTest::Attribute(p, "Size"), "200,20");
    EXPECT_EQ(MControlStructureTest::Attribute(p, "Collapsed"), "1");
    EXPECT_EQ(MControlStructureTest::Attribute(p, "Visible"), "<none>");
    EXPECT_EQ(MControlStructureTest::Attribute(p, "UseParentHelp"), "1");
    EXPECT_EQ(MControlStructureTest::Attribute(p, "HelpRoot"), "1");
    EXPECT_EQ(MControlStructureTest::Attribute(p, "ShowSubControlHelp"), "0");
    EXPECT_EQ(MControlStructureTest::Attribute(p, "EnabledSubControls"), "0");
    // Switching off EnableSubControls does not disable the panel itself; its effect is first seen
    // on inner below.
    EXPECT_EQ(MControlStructureTest::Attribute(p, "Enabled"), "<none>");
    // The parent passes no enabling to its sub-controls.
    MXmlItem& i = *p.GetFirstSubItem();
    EXPECT_EQ(MControlStructureTest::Attribute(i, "Enabled"), "0");
    EXPECT_EQ(MControlStructureTest::Attribute(i, "Collapsed"), "<none>");

    // A visible child of a hidden parent is not visible, but keeps its own
    // flag.
    window.Set(CF::Visible, false);
    // A fresh item, so that the first sub-item found belongs to the second dump and not to the one
    // above.
    MXmlItem again(MStringT<60>("ControlStructure"));
    window.GenerateControlStructure_(again);
    MXmlItem& q = *again.GetFirstSubItem();
    EXPECT_EQ(MControlStructureTest::Attribute(q, "Visible"), "0");
    EXPECT_EQ(MControlStructureTest::Attribute(q, "VisibleControl"), "<none>");
}

TEST_F(ControlStructure, TheDumpIsSavedAsTextXmlNamedByTheControlInTheLogFolder)
{
    MControl window(root, MStringT<60>("Mixer"));
    new MControl(window, MStringT<60>("knob"));
    // GenerateControlStructure() takes no path, as it makes the file name from the control's
    // identifier. The test has to work out the same path beforehand.
    MStringT<60> const path = MFile::GetLogPath(MStringT<60>("ControlStructure_Mixer.xml"));
    std::string const where = MControlStructureTest::Str(path);
    if (where.rfind(gui.dataHome.Root(), 0) != 0)
        GTEST_SKIP() << "the log folder lies outside the test's data home: " << where;
    window.GenerateControlStructure();
    ASSERT_TRUE(MFile::Exists(path)) << where;
    MXmlItem back;
    // Loading the file again shows that it is text XML the project's own reader accepts, with the
    // nesting kept.
    back.Load(path);
    EXPECT_EQ(MControlStructureTest::Str(back.GetName()), "ControlStructure");
    EXPECT_EQ(MControlStructureTest::Attribute(back, "ID"), "Mixer");
    EXPECT_EQ(MControlStructureTest::Attribute(back, "SUBCONTROLS"), "1");
    ASSERT_NE(back.GetFirstSubItem(), nullptr);
    EXPECT_EQ(MControlStructureTest::Attribute(*back.GetFirstSubItem(), "ID"), "knob");
}
