// The control elements of GUI definitions on the control test rig: every
// registered control element, without attributes inside a "vertical" layout,
// gives its class in its start state and joins that layout; the placement
// rules (no layout element, "clientlayout", the second of two layouts); the
// measured heights of one- and multi-line fields; the zoomer's parts made
// only by its definition; and the failures of a constructor and of a
// definition.
#include "definitions/MControlXmlLoader.h"

#include "coloreditor/MColorEditor.h"
#include "coloreditor/MColorSelectButton.h"
#include "controls/MContainer.h"
#include "controls/MSelector.h"
#include "controls/MVector2DEditor.h"
#include "core/MControlType.h"
#include "definitions/MControlXmlLoaderControls.h"
#include "envelopes/MEnvelope.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFileListBox.h"
#include "files/MFileSelector.h"
#include "graphs/envelope/MEnvelopeEditorControl.h"
#include "graphs/oscillator/MOscillatorEditor.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutGrid.h"
#include "modulators/MOscillator.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MControlTestRig.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace MControlElementCreatorsTest
{
using CF = MControl::ControlFlag;
using T = MControlType;
using V = MVector2DT<int>;

// Takes the text by value because it swaps the quotes in place, every single quote in it becoming
// a double one. The caller owns the returned element.
std::unique_ptr<MXmlItem> Parse(std::string xml)
{
    std::replace(xml.begin(), xml.end(), '\'', '"');
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    // Writing leaves the position at the end, so without the rewind LoadXML would start behind the
    // text.
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

// The rig's window reads a definition whose root element stands for it.
struct Scene
{
    // The constructor does all the work: once it returns, the controls and layouts of the
    // definition stand in rig.Window. The parsed document is kept as long as the scene.
    explicit Scene(std::string const& xml)
    {
        document = Parse(xml);
        rig.Window->LoadDefinition(*document);
    }
    // The newest child, as controls are appended to their parent. The window must have at least
    // one, since an empty list would give the index -1.
    MControl& Last() { return *rig.Window->SubControls[rig.Window->SubControls.GetCount() - 1]; }
    MControlTestRig rig{{200, 200}};
    std::unique_ptr<MXmlItem> document;
};

// Comparing the type names makes a subclass of C fail, which the cast alone would let through.
// That check only records the failure; a subclass is still returned and examined further. If the
// cast fails too there is no object to refer to, so the function throws, and the table test
// catches that to go on with its next row.
template <class C>
C& As(MControl& control)
{
    EXPECT_EQ(std::string(typeid(control).name()), std::string(typeid(C).name())) << "the exact class";
    C* const c = dynamic_cast<C*>(&control);
    if (c == nullptr)
        throw std::runtime_error("another class");
    return *c;
}

unsigned char TextFlags(MControlContent& c)
{
    return c.GetContentRef().GetTextFlags();
}

// One element name without brackets, and the check run on the control the loader made from it. The
// check gets the base class and casts with As, so each row names its expected class itself.
struct Row
{
    char const* element;
    std::function<void(MControl&)> check;
};

// Plain content: no text, text flags {3, 4}.
void ExpectPlainContent(MControlContent& c, unsigned char flags = 24)
{
    EXPECT_TRUE(c.GetContentRef().GetText().IsEmpty());
    // 24 is 8 + 16, bits 3 and 4. The multi-line static passes 8, bit 3 alone.
    EXPECT_EQ(TextFlags(c), flags);
}

// The table serves twice: its names are matched against the loader's registrations, and its checks
// are run on freshly made controls. A newly registered control element therefore needs a row here.
// The values are start states, read after a definition without attributes, so a changed default in
// a constructor or in the definition reader shows up in the row of its element.
std::vector<Row> const Rows = {
    {"control",
     [](MControl& c)
     {
         EXPECT_EQ(As<MControlContainer>(c).ControlType, T::Control);
     }},
    {"panel",
     [](MControl& c)
     {
         EXPECT_EQ(As<MPanel>(c).ControlType, T::Panel);
         EXPECT_FALSE(c.Has(CF::TabStop));
     }},
    {"display",
     [](MControl& c)
     {
         EXPECT_EQ(As<MDisplayContainer>(c).ControlType, T::Display);
     }},
    {"editor",
     [](MControl& c)
     {
         EXPECT_EQ(As<MEditorContainer>(c).ControlType, T::Editor);
     }},
    {"container",
     [](MControl& c)
     {
         EXPECT_EQ(As<MContainer>(c).ControlType, T::Empty);
         EXPECT_FALSE(c.Has(CF::TabStop));
         EXPECT_TRUE(c.Has(CF::UseParentHelp));
     }},
    {"static",
     [](MControl& c)
     {
         ExpectPlainContent(As<MStatic>(c));
         EXPECT_EQ(c.ControlType, T::Static);
         EXPECT_EQ(c.LayoutRatio.x, 0);
     }},
    {"label",
     [](MControl& c)
     {
         ExpectPlainContent(As<MLabel>(c));
         EXPECT_EQ(c.LayoutRatio, V(0, 0));
     }},
    {"multilinestatic",
     [](MControl& c)
     {
         ExpectPlainContent(As<MStaticMultiLine>(c), 8);
         EXPECT_EQ(c.LayoutRatio, V(100, 100));
     }},
    {"button",
     [](MControl& c)
     {
         MButton& b = As<MButton>(c);
         // The text flags are not part of this row, so it looks at the text alone instead of
         // calling ExpectPlainContent.
         EXPECT_TRUE(b.GetContentRef().GetText().IsEmpty());
         EXPECT_EQ(b.OnClick.GetHandlerCount(), 0);
         EXPECT_EQ(b.ModalValue, MModalValue::None);
         EXPECT_EQ(b.ControlType, T::Button);
     }},
    {"repeaterbutton",
     [](MControl& c)
     {
         MRepeaterButton& b = As<MRepeaterButton>(c);
         ExpectPlainContent(b);
         EXPECT_EQ(b.FirstInterval, 500);
         EXPECT_EQ(b.MinimalInterval, 40);
         EXPECT_FALSE(b.IsRunning());
     }},
    {"checkbox",
     [](MControl& c)
     {
         MCheckBox& b = As<MCheckBox>(c);
         ExpectPlainContent(b);
         EXPECT_EQ(b.GetCheck(), 0);
         EXPECT_EQ(b.ControlType, T::CheckBox);
     }},
    {"comboedit",
     [](MControl& c)
     {
         EXPECT_TRUE(As<MComboEdit>(c).GetText().IsEmpty());
     }},
    {"edit",
     [](MControl& c)
     {
         MEdit& e = As<MEdit>(c);
         EXPECT_TRUE(e.GetText().IsEmpty());
         EXPECT_NE(e.KeyboardButton, nullptr) << "the on-screen keyboard button";
         // Options is a set of bits, so only the multi-line bit is tested and the others may be
         // anything.
         EXPECT_EQ(e.Options & MEdit::MultiLine, 0);
         EXPECT_EQ(e.MinimalLineCount, 1);
     }},
    {"multilineedit",
     [](MControl& c)
     {
         MEditMultiLine& e = As<MEditMultiLine>(c);
         EXPECT_NE(e.Options & MEdit::MultiLine, 0);
         EXPECT_NE(e.KeyboardButton, nullptr);
         EXPECT_EQ(e.LayoutRatio.y, 100);
         // The height test further down relies on this 5 and on the 1 of the plain field.
         EXPECT_EQ(e.MinimalLineCount, 5);
     }},
    {"tabset",
     [](MControl& c)
     {
         EXPECT_NE(As<MTabSet>(c).Options & MTabSet::FitAll, 0);
     }},
    {"listbox",
     [](MControl& c)
     {
         // The class is the whole check here, so the returned reference is dropped.
         As<MListBox>(c);
     }},
    {"treecontrol",
     [](MControl& c)
     {
         As<MTreeControl>(c);
     }},
    {"menubar",
     [](MControl& c)
     {
         MMenuBar& m = As<MMenuBar>(c);
         EXPECT_EQ(m.GetItemCount(), 0);
         EXPECT_EQ(m.GetSelected(), -1);
         EXPECT_FALSE(m.IsOpen());
         EXPECT_EQ(m.OnMenu.GetHandlerCount(), 0);
         EXPECT_EQ(m.ControlType, T::MenuBar);
         EXPECT_EQ(m.LayoutRatio.y, 0);
     }},
    {"progressbar",
     [](MControl& c)
     {
         MProgressBar& p = As<MProgressBar>(c);
         EXPECT_EQ(p.Minimum, 0.0);
         EXPECT_EQ(p.Maximum, 100.0);
         EXPECT_EQ(p.Value, 0.0);
         EXPECT_EQ(p.ControlType, T::ProgressBar);
         EXPECT_EQ(p.LayoutRatio.y, 0);
         EXPECT_FALSE(p.Has(CF::TabStop));
     }},
    {"scrollbar",
     [](MControl& c)
     {
         MScrollBar& s = As<MScrollBar>(c);
         EXPECT_EQ(s.ControlType, T::VScrollBar);
         EXPECT_EQ(s.LayoutRatio, V(0, 100));
         EXPECT_EQ(s.Minimum, 0);
         EXPECT_EQ(s.Maximum, 100);
         EXPECT_EQ(s.ScrollPosition, 0);
         EXPECT_EQ(s.PageSize, 10);
         EXPECT_EQ(s.Increase, 1);
     }},
    {"tracker",
     [](MControl& c)
     {
         MTracker& t = As<MTracker>(c);
         // No value object is attached, because the element has no child that describes one. The
         // other value controls in this table start with a null pointer in the same way.
         EXPECT_EQ(t.Value, nullptr);
         EXPECT_EQ(t.MaxValue, nullptr);
         EXPECT_EQ(t.ControlType, T::Tracker);
     }},
    {"vtracker",
     [](MControl& c)
     {
         MVTracker& t = As<MVTracker>(c);
         EXPECT_EQ(t.ControlType, T::VTracker);
         EXPECT_EQ(t.LayoutRatio.x, 0);
         EXPECT_EQ(t.MinimalClientSize.y, 80);
         EXPECT_EQ(t.Value, nullptr);
     }},
    {"rotator",
     [](MControl& c)
     {
         MRotator& r = As<MRotator>(c);
         EXPECT_EQ(r.ControlType, T::Rotator);
         EXPECT_EQ(r.Font, MStdFont::Large1);
     }},
    {"knob",
     [](MControl& c)
     {
         MKnob& k = As<MKnob>(c);
         EXPECT_EQ(k.ControlType, T::Knob);
         EXPECT_EQ(k.Value, nullptr);
     }},
    {"valuebutton",
     [](MControl& c)
     {
         EXPECT_EQ(As<MValueButton>(c).ControlType, T::Value);
     }},
    {"zoomer",
     [](MControl& c)
     {
         MZoomer& z = As<MZoomer>(c);
         EXPECT_EQ(z.Minimum, 0.0);
         EXPECT_EQ(z.Maximum, 1.0);
         // A page of 1.0 at position 0.0 covers the full range from 0.0 to 1.0, so the zoomer
         // starts with everything in view.
         EXPECT_EQ(z.PageSize, 1.0);
         EXPECT_EQ(z.Position, 0.0);
         EXPECT_EQ(z.MinimalPage, 0.1);
         EXPECT_EQ(z.ZoomFactor, 0.8);
         EXPECT_EQ(z.ScrollStep, 0.15);
         EXPECT_FALSE(z.IsLocked());
         EXPECT_EQ(z.ControlType, T::Empty);
         EXPECT_FALSE(z.Has(CF::TabStop));
         // Present although the element is empty, because the loader reads a definition for every
         // control it makes. The zoomer test below shows the state between construction and that
         // reading.
         EXPECT_NE(z.ScrollBar, nullptr) << "made by its definition";
     }},
    {"splitter",
     [](MControl& c)
     {
         EXPECT_EQ(As<MSplitter>(c).ControlType, T::NoBackground);
     }},
    {"switcher",
     [](MControl& c)
     {
         MSwitcher& s = As<MSwitcher>(c);
         // A fatal assertion returns from this lambda only. It guards the pointers used next,
         // while the loop over the rows goes on.
         ASSERT_NE(s.UpButton, nullptr);
         ASSERT_NE(s.DownButton, nullptr);
         // The identifiers name the direction on screen, not the step: up is "Right", down is
         // "Left".
         EXPECT_EQ(s.UpButton->ID, MStringT<60>("Right"));
         EXPECT_EQ(s.DownButton->ID, MStringT<60>("Left"));
         EXPECT_EQ(s.Value, nullptr);
     }},
    {"selector",
     [](MControl& c)
     {
         MSelector& s = As<MSelector>(c);
         EXPECT_EQ(s.ControlType, T::Selector);
         EXPECT_EQ(s.Value, nullptr);
     }},
    {"directorytree",
     [](MControl& c)
     {
         MDirectoryTreeControl& d = As<MDirectoryTreeControl>(c);
         EXPECT_EQ(d.GetRootPath(), MStringT<60>("/"));
         EXPECT_EQ(d.IncludeFiles, 0);
         EXPECT_EQ(d.Icons, 1);
         // A lower bound, where the file list box below is held to exactly 18.
         EXPECT_GE(d.ItemHeightSetting, 18);
         EXPECT_EQ(d.RootLabel.GetText(), MStringT<60>("Root"));
         EXPECT_EQ(d.RootLabel.GetData()->Font, MStdFont::Italic);
         EXPECT_FALSE(d.ItemCheckBoxes);
     }},
    {"coloreditor",
     [](MControl& c)
     {
         MColorEditor& e = As<MColorEditor>(c);
         // All four bytes are 255, which is opaque white whatever the order of the channels in the
         // word.
         EXPECT_EQ(e.GetColor().GetWord(), 0xffffffffu);
         EXPECT_EQ(e.ControlType, T::Panel);
         EXPECT_FALSE(e.Has(CF::TabStop));
     }},
    {"colorselectbutton",
     [](MControl& c)
     {
         EXPECT_EQ(As<MColorSelectButton>(c).GetColor().GetWord(), 0xffffffffu);
     }},
    {"vector2deditor",
     [](MControl& c)
     {
         MVector2DEditor& v = As<MVector2DEditor>(c);
         EXPECT_EQ(v.GetVector().x, 0.0);
         EXPECT_EQ(v.GetVector().y, 0.0);
         EXPECT_EQ(v.ControlType, T::Display);
         EXPECT_TRUE(v.Has(CF::TabStop));
     }},
    {"filelistbox",
     [](MControl& c)
     {
         MFileListBox& f = As<MFileListBox>(c);
         EXPECT_EQ(f.ShowFolders, 0);
         EXPECT_EQ(f.ShowIcons, 1);
         EXPECT_EQ(f.ItemHeightSetting, 18);
         EXPECT_TRUE(f.Has(MListBoxCore::Option::ComputeColumnCount));
         EXPECT_TRUE(f.Has(MListBoxCore::Option::OwnsItems));
         // The list has to exist before its count can be read, so this one is fatal to the row.
         ASSERT_NE(f.Items, nullptr);
         EXPECT_EQ(f.Items->GetCount(), 0);
     }},
    {"fileselector",
     [](MControl& c)
     {
         MFileSelector& f = As<MFileSelector>(c);
         // 62 is 2 + 4 + 8 + 16 + 32: bits 1 to 5 are set and bit 0 is clear.
         EXPECT_EQ(f.Options, 62);
         EXPECT_EQ(f.Filter, nullptr);
         EXPECT_EQ(f.WholeFileSystem, 1);
         EXPECT_EQ(f.DirectoryTree->GetRootPath(), MStringT<60>("/"));
         EXPECT_EQ(f.DirectoryTree->Icons, 1);
         // With no filter the files get their icons.
         EXPECT_EQ(f.FileList->ShowIcons, 1);
     }},
    {"grapheditor",
     [](MControl& c)
     {
         MEnvelopeEditorControlEnabled& e = As<MEnvelopeEditorControlEnabled>(c);
         EXPECT_TRUE(e.IsEnabled());
         EXPECT_EQ(e.ControlType, T::Display);
         MEnvelope const& line = *e.GetGraph().GetEnvelope();
         // The default graph is the straight line from 0,0 to 1,1. The count comes first, as the
         // points are then read by index.
         ASSERT_EQ(line.items.GetCount(), 2);
         EXPECT_EQ(line.items.Point(0).x, 0.0);
         EXPECT_EQ(line.items.Point(0).y, 0.0);
         EXPECT_EQ(line.items.Point(1).x, 1.0);
         EXPECT_EQ(line.items.Point(1).y, 1.0);
     }},
    {"signalgeneratoreditor",
     [](MControl& c)
     {
         MOscillatorEditor& e = As<MOscillatorEditor>(c);
         EXPECT_EQ(e.ControlType, T::Display);
         EXPECT_FALSE(e.Has(MControl::ControlFlag::TabStop));
         ASSERT_NE(e.normalPanel, nullptr);
         EXPECT_EQ(e.normalPanel->ID, MStringT<60>("ModeNormal"));
         EXPECT_EQ(e.GetOscillator().mode, MOscillatorMode::Normal);
     }},
};

TEST(ControlElementCreators, EveryControlElementStartsAsItsClassInTheLayoutAroundIt)
{
    // Every registered control row is in the table above, once.
    int registered = 0;
    // Slots 10 to 46 of the loader's table are taken as the control elements, 37 slots for the 37
    // rows above. If control registrations move or grow beyond them, these bounds have to follow.
    for (int i = 10; i < 47; ++i)
    {
        MControlXmlLoader::Registration const& row = MControlXmlLoader::Table[i];
        if (row.Register == nullptr)
            continue;
        ++registered;
        // Exactly one match is wanted, so a missing row and a doubled one both fail. Names are
        // compared with their case.
        EXPECT_EQ(
            std::count_if(Rows.begin(), Rows.end(), [&](Row const& r) { return std::string(r.element) == row.Name; }),
            1)
            << row.Name;
    }
    // The loop above cannot see a row whose element is not registered. Such a row makes the table
    // longer than the count and fails here.
    EXPECT_EQ(registered, int(Rows.size()));
    for (Row const& row : Rows)
    {
        SCOPED_TRACE(row.element);
        // A scene for each row keeps one control from influencing the next. For "knob" the text is
        // <window><vertical><knob/></vertical></window>.
        Scene scene(std::string("<window><vertical><") + row.element + "/></vertical></window>");
        MControl& window = *scene.rig.Window;
        // Unlike a fatal assertion inside a check, one at this level ends the test and leaves the
        // remaining rows unexamined.
        ASSERT_EQ(window.Layouts.GetCount(), 1);
        ASSERT_NE(dynamic_cast<MLayoutVertical*>(window.Layouts[0]), nullptr);
        ASSERT_EQ(window.SubControls.GetCount(), 1);
        MControl& made = scene.Last();
        EXPECT_TRUE(made.ID.IsEmpty());
        // Membership is recorded on both sides, as the control's pointer and in the layout's list,
        // and the two have to agree.
        EXPECT_EQ(made.Layout, window.Layouts[0]);
        EXPECT_EQ(window.Layouts[0]->controls.GetCount(), 1);
        try
        {
            row.check(made);
        }
        catch (std::runtime_error const&)
        {
            // As reported the class already.
        }
    }
}

TEST(ControlElementCreators, AControlIsPlacedOnlyThroughALayoutElement)
{
    // Each case is a whole definition with one button in it, so that Last finds it.
    struct Case
    {
        char const* name;
        char const* xml;
        int layout; // the window's layout that holds the button; -1 none
    } const cases[] = {
        {"directly in the window", "<window><button/></window>", -1},
        {"in a vertical", "<window><vertical><button space='7'/></vertical></window>", 0},
        {"in the second layout", "<window><vertical/><vertical><button/></vertical></window>", 1},
        {"the client control", "<window><vertical><button clientlayout='1'/></vertical></window>", -1},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene(c.xml);
        MControl& window = *scene.rig.Window;
        MButton& button = As<MButton>(scene.Last());
        // The second case with two layouts shows that the element around the button decides, not
        // the first layout of the window.
        if (c.layout < 0)
            EXPECT_EQ(button.Layout, nullptr);
        else
        {
            ASSERT_LT(c.layout, window.Layouts.GetCount());
            EXPECT_EQ(button.Layout, window.Layouts[c.layout]);
        }
        // Every layout is counted, so a button entered into a second one by mistake is noticed.
        // With layout at -1 no index matches and each count must be 0; a window without layouts
        // skips the loop.
        for (int i = 0; i < window.Layouts.GetCount(); ++i)
            EXPECT_EQ(window.Layouts[i]->controls.GetCount(), i == c.layout ? 1 : 0) << "layout " << i;
    }
    // The layout read the button's own attribute of it.
    {
        Scene spaced("<window><vertical><button space='7'/></vertical></window>");
        EXPECT_EQ(spaced.Last().ExtraSpace, 7);
    }
    Scene client("<window><vertical><button clientlayout='1'/></vertical></window>");
    // This is the other half of the client case: the button that no layout holds is registered
    // with its parent instead.
    EXPECT_EQ(client.rig.Window->ClientControl, &client.Last());
}

TEST(ControlElementCreators, AButtonInAPanelBelongsToTheLayoutElementAroundIt)
{
    {
        // Without a layout element at either level nothing is placed, though both controls still
        // get their parents.
        Scene direct("<window><panel><button/></panel></window>");
        MControl& panel = direct.Last();
        ASSERT_EQ(panel.SubControls.GetCount(), 1);
        EXPECT_EQ(panel.Layouts.GetCount(), 0);
        EXPECT_EQ(panel.Layout, nullptr) << "the panel itself stands in no layout element";
        EXPECT_EQ(As<MButton>(*panel.SubControls[0]).Layout, nullptr);
    }

    Scene nested("<window><panel><vertical><button space='3'/></vertical></panel></window>");
    MControl& outer = nested.Last();
    // The vertical element stands inside the panel, so its layout is attached to the panel and not
    // to the window, and the button in it becomes the panel's child. The space attribute is read
    // there just as it is directly below a window.
    ASSERT_EQ(outer.Layouts.GetCount(), 1);
    ASSERT_EQ(outer.SubControls.GetCount(), 1);
    MControl& button = *outer.SubControls[0];
    EXPECT_EQ(button.Layout, outer.Layouts[0]);
    EXPECT_EQ(button.ExtraSpace, 3);
}

TEST(ControlElementCreators, AMultiLineFieldIsFiveLinesHighAndAFieldOne)
{
    Scene scene("<window><vertical><edit/><multilineedit/></vertical></window>");
    // Line heights come from a font, so the test is skipped where none can be loaded. Loading
    // after the definition is early enough, as the heights are measured only further down.
    if (!scene.rig.LoadFonts())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    MControl& window = *scene.rig.Window;
    ASSERT_EQ(window.SubControls.GetCount(), 2);
    // The call returns width and height together. The width is not compared, so both calls share
    // one variable for it.
    int width = 0, one = 0, five = 0;
    window.SubControls[0]->GetMinimalClientAreaSize(width, one);
    window.SubControls[1]->GetMinimalClientAreaSize(width, five);
    // Without this, two heights of 0 would satisfy the comparison after it.
    EXPECT_GT(one, 0);
    // An exact multiple means that no fixed part is added outside the lines: a field 16 high would
    // go with one 80 high.
    EXPECT_EQ(five, 5 * one);
}

TEST(ControlElementCreators, AZoomerHasItsPartsOnlyAfterItsDefinition)
{
    MControlTestRig rig;
    // Construct is the loader's first step alone: it makes the zoomer as a child of the window but
    // reads no definition, so the state in between can be seen. The loader normally runs both
    // steps.
    MZoomer* const zoomer = MControlXmlLoader::Control<MZoomer>::Construct(*rig.Window, MStringT<60>());
    EXPECT_EQ(zoomer->ScrollBar, nullptr);
    EXPECT_EQ(zoomer->ZoomInButton, nullptr);
    EXPECT_EQ(zoomer->ZoomLockButton, nullptr);
    EXPECT_EQ(zoomer->SubControls.GetCount(), 0);
    std::unique_ptr<MXmlItem> element = Parse("<zoomer/>");
    // Even an empty element is enough; it is the reading itself, not an attribute, that creates
    // the scroll bar and the buttons.
    zoomer->LoadDefinition(*element);
    EXPECT_NE(zoomer->ScrollBar, nullptr);
    EXPECT_NE(zoomer->ZoomInButton, nullptr);
    EXPECT_NE(zoomer->ZoomLockButton, nullptr);
}

// A definition that cannot be read leaves the control made so far in its
// parent, outside the layout.
TEST(ControlElementCreators, AFailedDefinitionLeavesTheControlInItsParent)
{
    MControlTestRig rig;
    std::unique_ptr<MXmlItem> document = Parse("<window><vertical><knob><value/></knob></vertical></window>");
    try
    {
        rig.Window->LoadDefinition(*document);
        // Not fatal, so the state of the window is still examined afterwards.
        ADD_FAILURE() << "a value without type was read";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(e.GetMessage(), MStringT<60>("Could not find required attribute (type)."));
    }
    MControl& window = *rig.Window;
    ASSERT_EQ(window.SubControls.GetCount(), 1);
    MKnob& knob = As<MKnob>(*window.SubControls[0]);
    // The constructor enters the knob into its parent, then the definition is read, and only after
    // that does the layout take the control. The exception comes in the middle step, which
    // explains a parent without a layout.
    EXPECT_EQ(knob.Layout, nullptr);
    ASSERT_EQ(window.Layouts.GetCount(), 1);
    EXPECT_EQ(window.Layouts[0]->controls.GetCount(), 0);
}

// A control whose construction fails is not left half-built in the parent.
class Unbuildable : public MControl
{
public:
    // The base constructor has finished with the parent when the body throws, so C++ runs the base
    // destructor on the way out. That destructor is what has to undo the entry in the parent.
    Unbuildable(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
    {
        throw MException(MStringT<60>("cannot be built"));
    }
};

TEST(ControlElementCreators, AFailedConstructionLeavesNothingInTheParent)
{
    MControlTestRig rig;
    MControlXmlLoader loader{MControlXmlLoader::EmptyTag()};
    // The class is registered with a local loader, whose creator is then called directly. This
    // exercises the same creation step as a window definition, without a window element around it.
    loader.RegisterControl<Unbuildable>(MStringT<60>("unbuildable"));
    // The layout attaches itself to the window, which is why no pointer is kept and Layouts[0] can
    // be read at the end. It is there so that a failed control could wrongly end up in it.
    new MLayoutVertical(*rig.Window);
    std::unique_ptr<MXmlItem> element = Parse("<unbuildable/>");
    MControlXmlLoader::Creator* const creator = loader.GetCreator(*element);
    ASSERT_NE(creator, nullptr);
    // The exception has to leave Create unchanged in type, so that a caller learns of the failure;
    // the two counts then show that neither list kept an entry.
    EXPECT_THROW(creator->Create(*rig.Window, *element, 1), MException);
    EXPECT_EQ(rig.Window->SubControls.GetCount(), 0);
    EXPECT_EQ(rig.Window->Layouts[0]->controls.GetCount(), 0);
}
} // namespace MControlElementCreatorsTest
