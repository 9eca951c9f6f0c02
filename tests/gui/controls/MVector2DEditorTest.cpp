// The vector editor on the control test rig: the storage taken over, the
// definition's "value" pairs, the saved state, the mouse rule (the centre,
// above the centre, a change per held move), its help page and the line
// it paints.
#include "controls/MVector2DEditor.h"

#include "controls/MContentReference.h"
#include "core/MControlType.h"
#include "events/MSystemEventParams.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace MVector2DEditorTest
{
using E = MSystemEventParams;
using CF = MControl::ControlFlag;
using V2 = MVector2DT<double>;
using Storage = MTypeStorage<V2, V2 const&>;
using MContentReference::Place;
using MTestText::Str;

// Derives from MEventTarget so that it can be added to the editor's OnChange.
struct Counter : MEventTarget
{
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

// An editor of 65 x 65 pixels at (10, 10) of the rig window: its centre is
// (32, 32) from its origin, its radius 32.
struct Rig
{
    // The rectangle's last pixel is included, so 10 to 74 makes 65 pixels. The editor is created
    // with new and held by reference; the fixture does not delete it.
    explicit Rig(Storage storage = Storage())
        : editor(Place(*new MVector2DEditor(*rig.Window, MStringT<60>("V"), storage), MRectT<int>(10, 10, 74, 74)))
    {
        editor.OnChange.Add(&changes, &Counter::OnNotify);
        rig.Initialize();
        rig.Window->Set(CF::FullRepaint, false);
    }
    // Takes editor coordinates and adds the editor's origin of 10. Pumping after each event means
    // that changes is read only after pending work has run.
    void At(E::Type type, int x, int y, std::uint8_t flags = E::FlagLeftButton)
    {
        rig.Inject(type, {10 + x, 10 + y}, flags);
        rig.Pump();
    }
    // Must stay before editor: members are initialised in the order of declaration, and the
    // editor's initialiser uses rig.Window.
    MControlTestRig rig{{100, 100}};
    MVector2DEditor& editor;
    Counter changes;
};
} // namespace MVector2DEditorTest

TEST(Vector2DEditor, TakesTheStorageOverAndStartsAsADisplay)
{
    namespace T = MVector2DEditorTest;
    // The rig comes first so that it is destroyed last, after the three editors that were given
    // its window.
    MControlTestRig rig;
    T::V2 mine(0.0, 1.0);
    // With a pointer the editor works on the caller's own variable, as the address check shows.
    // mine is declared before bound and so outlives it.
    MVector2DEditor bound(*rig.Window, MStringT<60>("A"), T::Storage(&mine));
    EXPECT_EQ(&mine, bound.VectorVariable);
    MVector2DEditor own(*rig.Window, MStringT<60>("B"), T::Storage(T::V2(0.5, 0.25)));
    EXPECT_EQ(0.5, own.GetVector().x);
    // An empty storage still leaves a readable vector, (0, 0).
    MVector2DEditor none(*rig.Window, MStringT<60>("C"), T::Storage());
    EXPECT_EQ(0.0, none.GetVector().x);
    EXPECT_EQ(0.0, none.GetVector().y);
    EXPECT_EQ(MControlType::Display, none.ControlType);
    EXPECT_TRUE(none.Has(T::CF::TabStop));
    EXPECT_EQ(0, none.LayoutRatio.x);
    EXPECT_EQ(0, none.LayoutRatio.y);
}

TEST(Vector2DEditor, DefinitionValuePairsAreNormalised)
{
    namespace T = MVector2DEditorTest;
    // "3,4" has length 5 and becomes (0.6, 0.8); "0,0" stays zero instead of being divided by its
    // length. Normalising "0.6,0.80000000001" would move x by about 4.8e-12, more than the 1e-12
    // allowed below, so that row also requires the old vector to be kept when the difference is
    // tiny.
    struct Row
    {
        T::V2 start;
        char const* value;
        T::V2 expected;
        bool repaints;
    } const rows[] = {
        {{1.0, 0.0}, "3,4", {0.6, 0.8}, true},   {{1.0, 0.0}, "3;4", {0.6, 0.8}, true},
        {{1.0, 0.0}, "0,0", {0.0, 0.0}, true},   {{0.6, 0.8}, "0.6,0.80000000001", {0.6, 0.8}, false},
        {{0.0, 1.0}, "-2;0", {-1.0, 0.0}, true},
    };
    for (Row const& row : rows)
    {
        T::Rig t{T::Storage(row.start)};
        // Clears what building the rig left behind, so that RepaintFlag tells only what
        // LoadDefinition asked for.
        t.editor.PaintingInfo = MControl::MPaintingInfo();
        MXmlItem definition;
        definition.SetAttribute(T::Key("value"), MVariant(MStringT<60>(row.value)));
        t.editor.LoadDefinition(definition);
        EXPECT_NEAR(row.expected.x, t.editor.GetVector().x, 1e-12) << row.value;
        EXPECT_NEAR(row.expected.y, t.editor.GetVector().y, 1e-12) << row.value;
        EXPECT_EQ(row.repaints, t.editor.PaintingInfo.RepaintFlag != 0) << row.value;
    }
}

TEST(Vector2DEditor, StateRoundTripsWithoutChangeEvent)
{
    namespace T = MVector2DEditorTest;
    MXmlItem state;
    {
        // The first editor is gone before the state is read, so nothing can be taken from it by
        // accident.
        T::Rig t{T::Storage(T::V2(0.6, -0.8))};
        t.editor.SaveState(state);
    }
    // HasAttribute also selects the attribute that the GetAttribute without a name then reads, so
    // each check has to come right before its read.
    ASSERT_TRUE(state.HasAttribute(T::Key("x")));
    EXPECT_EQ(0.6, state.GetAttribute().GetDouble());
    ASSERT_TRUE(state.HasAttribute(T::Key("y")));
    EXPECT_EQ(-0.8, state.GetAttribute().GetDouble());
    T::Rig other{T::Storage(T::V2(1.0, 0.0))};
    other.editor.LoadState(state);
    EXPECT_NEAR(0.6, other.editor.GetVector().x, 1e-12);
    EXPECT_NEAR(-0.8, other.editor.GetVector().y, 1e-12);
    // Without "x" the current 0.6 is used together with the new y of 3, and the pair is normalised
    // again: 0.6 / 3.059 is about 0.196.
    MXmlItem onlyY;
    onlyY.SetAttribute(T::Key("y"), MVariant(3.0));
    other.editor.LoadState(onlyY);
    EXPECT_NEAR(0.6 / std::sqrt(0.36 + 9.0), other.editor.GetVector().x, 1e-12) << "x defaults to the current";
    // Pumped before the check so that a change event still waiting would be counted.
    other.rig.Pump();
    EXPECT_EQ(0, other.changes.count);
}

// The vector points from the centre at the pointer while the left button
// is held, (0, 0) on the centre; y grows downwards; every held move fires a
// change, a move without the button none.
TEST(Vector2DEditor, PointerSetsTheDirection)
{
    namespace T = MVector2DEditorTest;
    T::Rig t{T::Storage(T::V2(1.0, 0.0))};
    // The rows run in order on one editor and changes is the running total, so a row cannot be
    // moved alone. (32, 2) and (32, 0) give the same vector, yet the count rises. (35, 36) is (3,
    // 4) from the centre, length 5, hence (0.6, 0.8).
    struct Row
    {
        T::E::Type type;
        int x, y;
        std::uint8_t flags;
        T::V2 expected;
        int changes;
    } const rows[] = {
        {T::E::LeftPress, 32, 32, T::E::FlagLeftButton, {0.0, 0.0}, 1},
        {T::E::MouseMove, 32, 2, T::E::FlagLeftButton, {0.0, -1.0}, 2},
        {T::E::MouseMove, 32, 0, T::E::FlagLeftButton, {0.0, -1.0}, 3},
        {T::E::MouseMove, 35, 36, T::E::FlagLeftButton, {0.6, 0.8}, 4},
        {T::E::LeftRelease, 35, 36, 0, {0.6, 0.8}, 4},
        {T::E::MouseMove, 0, 32, 0, {0.6, 0.8}, 4},
    };
    for (Row const& row : rows)
    {
        t.At(row.type, row.x, row.y, row.flags);
        EXPECT_NEAR(row.expected.x, t.editor.GetVector().x, 1e-12) << row.x << "," << row.y;
        EXPECT_NEAR(row.expected.y, t.editor.GetVector().y, 1e-12) << row.x << "," << row.y;
        EXPECT_EQ(row.changes, t.changes.count) << row.x << "," << row.y;
    }
}

TEST(Vector2DEditor, HelpPageAndPaintedLine)
{
    namespace T = MVector2DEditorTest;
    T::Rig t{T::Storage(T::V2(0.0, -1.0))};
    EXPECT_TRUE(t.editor.HasHelpInfo());
    MXmlItem help;
    t.editor.GetHelpInfo(help);
    // The page's name and description are attributes, the single hint is a sub-item. The texts are
    // compared letter for letter, so a change of wording has to be made here too.
    EXPECT_EQ("Vector editor", T::Str(help.GetAttribute(T::Key("controlname"), MStringT<60>())));
    EXPECT_EQ("Vector editor is a simple control used to specify a 2D vector.",
              T::Str(help.GetAttribute(T::Key("control"), MStringT<60>())));
    ASSERT_EQ(1, help.GetSubItemCount());
    EXPECT_EQ("<control>Click and drag using the left mouse button</control> to set the vector direction.",
              T::Str(help.GetFirstSubItem()->GetValue().GetString()));

    // White for every colour asked, on a black window: the red channel alone then tells how
    // strongly a pixel was covered.
    MColor const shape(255, 255, 255, 255);
    t.rig.gui.style.ColorAnswer = [&](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return shape;
    };
    t.rig.Clear = MColor(0, 0, 0, 255);
    // The fixture switched this off, and the pixels below are read from a whole repaint.
    t.rig.Window->Set(T::CF::FullRepaint, true);
    t.rig.Paint();
    // The line runs straight up from the centre (42, 42) to the rim.
    EXPECT_EQ(255, t.rig.Pixel(42, 20).R);
    EXPECT_EQ(255, t.rig.Pixel(42, 30).R);
    EXPECT_EQ(0, t.rig.Pixel(42, 60).R) << "nothing below the centre but the faint circle";
    // One pixel right of and two below the centre, beyond the end of the line, which runs upwards.
    // The grey found here therefore comes from the disc.
    MColor const disc = t.rig.Pixel(43, 44);
    EXPECT_GT(disc.R, 0);
    EXPECT_LT(disc.R, 255) << "the disc is drawn faint";
}
