// The stored form against hand-written documents: what saving writes, byte
// for byte in text XML, and what loading makes of older and damaged
// documents.

#include "envelopes/MEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "EnvelopeTestSupport.h"
#include "streams/MStream.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

using EnvelopeTest::PointSpec;
using EnvelopeTest::SetPoints;

namespace
{
// Includes SymmetricSmoothing, so a point given with New ends up with smoothX2 equal to smoothX1.
// Clear that flag, as the fourth point of "Kinds" does, to give a point two widths of its own.
constexpr int New = MEnvelopeItem::NewPointFlags;

using AudioTest::ReadTextFile;

using AudioTest::SavedText;

// Writes the envelope into the child of root called name. The envelope is not const because Store
// both reads and writes through one method; the true given to the store selects writing.
void Save(MEnvelope& envelope, MXmlItem& root, const char* name)
{
    MXmlStore store(root, true);
    MXmlStore nested(store, MStringT<60>(name));
    envelope.Store(nested, 0);
}

// Unlike Save, this opens the store on the element itself, so callers pass the envelope's own
// element and not its parent. A repair of 0 loads only, 1 also repairs the envelope afterwards.
void Load(MEnvelope& envelope, MXmlItem& element, char repair)
{
    MXmlStore store(element, false);
    envelope.Store(store, repair);
}

// Loads each fixture once and hands out the same tree on later calls. names[i] belongs to
// documents[i], and the fixed array keeps returned references valid while names grows. It has room
// for four different files. Tests share the tree, so whatever one changes in it must be put back.
MXmlItem& Document(const char* file)
{
    static MXmlItem documents[4];
    static std::vector<std::string> names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == file)
            return documents[i];
    MXmlItem& root = documents[names.size()];
    names.push_back(file);
    root.Load(MStringT<60>((std::string("envelopes/fixtures/") + file).c_str()));
    return root;
}

// Compares with exact equality, so expected values must be the very doubles the code produces, and
// a NaN on either side fails. The count is asserted first because the loop indexes the envelope by
// the expected list; that assertion leaves only this helper, and the calling test goes on.
void ExpectPoints(const std::vector<PointSpec>& expected, const MEnvelope& e, const std::string& what)
{
    ASSERT_EQ(expected.size(), static_cast<size_t>(e.items.GetCount())) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const PointSpec& x = expected[i];
        const MEnvelopeItem& p = e.items.Point(static_cast<int>(i));
        SCOPED_TRACE(what + ", point " + std::to_string(i));
        EXPECT_EQ(x.x, p.x);
        EXPECT_EQ(x.y, p.y);
        EXPECT_EQ(x.type, p.type);
        EXPECT_EQ(x.curvature, p.curvature);
        EXPECT_EQ(x.curvatureX, p.curvatureX);
        EXPECT_EQ(x.flags, p.flags);
        EXPECT_EQ(x.smoothX1, p.smoothX1);
        EXPECT_EQ(x.smoothX2, p.smoothX2);
        EXPECT_EQ(x.smoothingType, p.smoothingType);
    }
}

// A lock that records the modes it is entered with.
class RecordingSynchronizer : public MSynchronizer
{
public:
    // Grants every request at once, so Store always proceeds, and keeps the modes in call order: 0
    // for shared, 1 for exclusive.
    bool Enter(bool, int mode, bool) override
    {
        modes.push_back(mode);
        return true;
    }
    void Exit(int) override {}
    std::vector<int> modes;
};
} // namespace

TEST(EnvelopeStore, SavesPlainTwoPointEnvelopesInTheCompactForm)
{
    MXmlItem root("Envelopes");
    MEnvelope rising;
    rising.AddEnvelopePoints(0.0, 1.0);
    MEnvelope falling;
    falling.AddEnvelopePoints(1.0, 0.0);
    MEnvelope middle;
    middle.AddEnvelopePoints(0.5, 0.5);
    MEnvelope flat;
    flat.AddEnvelopePoints(0.0, 0.0);
    // Switching assignable off still fits the compact form, which carries it as an attribute of
    // its own.
    flat.assignable = 0;
    // The compact form goes by the place within the range, not by the plain numbers: in -2 .. 2
    // the value 0.0 is the middle and 2.0 the top.
    MEnvelope other;
    other.minX = 1.0;
    other.maxX = 3.0;
    other.minY = -2.0;
    other.maxY = 2.0;
    other.AddEnvelopePoints(0.0, 2.0);
    Save(rising, root, "Rising");
    Save(falling, root, "Falling");
    Save(middle, root, "Middle");
    Save(flat, root, "FlatNotAssignable");
    Save(other, root, "OtherRange");
    EXPECT_EQ(ReadTextFile("envelopes/fixtures/save_compact.xml"), SavedText(root));

    // Anything beyond the plain shape needs the full form.
    struct Change
    {
        const char* what;
        void (*apply)(MEnvelope&);
    };
    // Each entry makes one change to a fresh 0 to 1 envelope, so a failure names the single
    // property that was lost. The lambdas capture nothing, which lets them convert to the plain
    // function pointer in Change.
    const Change changes[] = {
        {"a curvature",
         [](MEnvelope& e)
         {
             e.items.Point(0).curvature = 0.2;
         }},
        {"a kind",
         [](MEnvelope& e)
         {
             e.items.Point(0).type = MEnvelopeItemType::Sines;
         }},
        {"a rounding",
         [](MEnvelope& e)
         {
             e.items.Point(0).smoothX2 = 0.1;
         }},
        {"whole repetitions off",
         [](MEnvelope& e)
         {
             e.items.Point(0).flags &= static_cast<unsigned char>(~MEnvelopeItem::WholeRepetitions);
         }},
        {"a start inside the range",
         [](MEnvelope& e)
         {
             e.items.Point(0).x = 0.1;
         }},
        {"a value off the grid",
         [](MEnvelope& e)
         {
             // 0.3 is neither the bottom, the middle nor the top of 0 .. 1, the places the compact
             // envelopes above use.
             e.items.Point(1).y = 0.3;
         }},
        {"a drawing mode",
         [](MEnvelope& e)
         {
             e.drawingMode = 1;
         }},
        {"unit overrides",
         [](MEnvelope& e)
         {
             e.overrideUnitsY = 2;
         }},
        {"a custom range",
         [](MEnvelope& e)
         {
             // The flag alone is enough, even though the range itself still has its default
             // limits.
             e.flags |= MEnvelope::CustomRange;
         }},
        {"a third point",
         [](MEnvelope& e)
         {
             // The added point lies on the straight line from 0 to 1 and leaves the curve's shape
             // alone; the number of points by itself rules out the compact form.
             e.items.Add(new MEnvelopeItem(0.5, 0.5, 0.0));
         }},
    };
    for (const Change& c : changes)
    {
        MEnvelope e;
        e.AddEnvelopePoints(0.0, 1.0);
        c.apply(e);
        MXmlItem element("E");
        MXmlStore store(element, true);
        e.Store(store, 0);
        // The full form writes its points as child elements while the compact form has attributes
        // only, so any child shows which one was chosen.
        EXPECT_GT(element.GetSubItemCount(), 0) << c.what;
    }
}

TEST(EnvelopeStore, SavesTheFullFormAsWritten)
{
    MXmlItem root("Envelopes");

    MEnvelope curved;
    curved.AddEnvelopePoints(0.0, 1.0);
    curved.items.Point(0).curvature = 0.2;
    curved.items.Point(0).type = MEnvelopeItemType::Mode3;
    Save(curved, root, "Curved");

    // Covers what a point can carry: different kinds, a second curvature, fixed and selected
    // flags, and roundings with tied and with separate widths. The last value, 1e-11, is almost
    // but not exactly 0.
    MEnvelope kinds;
    SetPoints(kinds, {{0.1, 0.25, MEnvelopeItemType::Mode2, 0.3},
                      {0.3, 0.5, MEnvelopeItemType::Stairs, -0.5, 0.75,
                       MEnvelopeItem::FixedX | MEnvelopeItem::FixedY | MEnvelopeItem::Selected},
                      {0.5, 0.75, MEnvelopeItemType::Smooth1, 0, 0, New, 0.4, 0.9, MEnvelopeSmoothingType::Mode2},
                      {0.7, 1, MEnvelopeItemType::Mode1, 0, 0, New & ~MEnvelopeItem::SymmetricSmoothing, 0.2, 0.6},
                      {0.9, 1e-11}});
    Save(kinds, root, "Kinds");
    // The point was given widths 0.4 and 0.9. The check reads the envelope, not the document, so
    // the second width has really been replaced there.
    EXPECT_EQ(0.4, kinds.items.Point(2).smoothX2); // the symmetric width is made whole

    MEnvelope custom;
    custom.flags |= MEnvelope::CustomRange;
    custom.minX = -1.0;
    custom.maxX = 2.0;
    custom.maxY = 1.0 + 5e-11;
    custom.drawingMode = 2;
    custom.snapToGridX = 1;
    custom.overrideUnitsX = 5;
    custom.overrideUnitsY = -3;
    custom.AddEnvelopePoints(0.0, 1.0);
    Save(custom, root, "Custom");

    MEnvelope empty;
    Save(empty, root, "Empty");

    MEnvelope withChild;
    withChild.AddEnvelopePoints(0.3, 1.0);
    // Gives the element a child before the envelope is saved into it, so that saving meets an
    // element that is not empty. GetSubItem has to create "WithChild" here, as nothing has been
    // saved under that name yet.
    root.GetSubItem(MStringT<60>("WithChild"))->AddSubItem(MStringT<60>("Other"));
    Save(withChild, root, "WithChild");

    // One comparison covers all five envelopes, so adding, dropping or reordering a Save call
    // above changes the expected file too.
    EXPECT_EQ(ReadTextFile("envelopes/fixtures/save_full.xml"), SavedText(root));

    // The binary form keeps the value kinds: 8-bit flags and settings,
    // 32-bit codes and units, doubles, texts.
    struct Kind
    {
        const char* element;
        int child; // -1: the element itself
        const char* attribute;
        MVariant::Type type;
    };
    // Text XML shows only characters, so the types are checked on the tree in memory. Children
    // count from 0: child 1 of "Kinds" is the Stairs point and child 2 the Smooth1 point with the
    // rounding.
    const Kind kinds8[] = {
        {"Curved", 0, "FlagsB", MVariant::Int8},
        {"Curved", 0, "c", MVariant::Double},
        {"Kinds", 1, "Type", MVariant::String},
        {"Kinds", 2, "SmoothingType", MVariant::String},
        {"Custom", -1, "DrawingMode", MVariant::Int8},
        {"Custom", -1, "SnapToGridX", MVariant::Int8},
        {"Custom", -1, "OverrideUnitsX", MVariant::Int32},
        {"Custom", -1, "MinX", MVariant::Double},
    };
    for (const Kind& k : kinds8)
    {
        MXmlItem* element = root.GetExistingSubItem(MStringT<60>(k.element));
        ASSERT_NE(nullptr, element);
        if (k.child >= 0)
        {
            element = element->GetFirstSubItem();
            for (int i = 0; i < k.child; ++i)
                element = element->GetNext();
        }
        const MStringAndHashT<24> key{MStringT<24>(k.attribute)};
        // GetAttribute takes no name and returns the attribute that HasAttribute has just found,
        // so the two calls must stay together in this order.
        ASSERT_TRUE(element->HasAttribute(key)) << k.attribute;
        EXPECT_EQ(k.type, element->GetAttribute().GetType()) << k.element << " " << k.attribute;
    }
    MXmlItem compact("E");
    MXmlStore store(compact, true);
    // Puts two plain points in place of the curved ones. With the curvature of 0.2 still there,
    // the full form would be written and ENVPRESET would not appear.
    curved.AddEnvelopePoints(0.0, 1.0);
    curved.assignable = 0;
    curved.Store(store, 0);
    ASSERT_TRUE(compact.HasAttribute(MStringAndHashT<24>(MStringT<24>("ENVPRESET"))));
    EXPECT_EQ(MVariant::Int32, compact.GetAttribute().GetType());
    ASSERT_TRUE(compact.HasAttribute(MStringAndHashT<24>(MStringT<24>("Assignable"))));
    EXPECT_EQ(MVariant::Int8, compact.GetAttribute().GetType());
}

// Older documents, damaged values and the clean-up at the end of loading.
TEST(EnvelopeStore, LoadsOlderAndDamagedDocuments)
{
    using T = MEnvelopeItemType;
    // What a point stored without any flags ends up with, as the document built in memory at the
    // end of this test shows.
    const int older = MEnvelopeItem::SymmetricSmoothing | MEnvelopeItem::SymmetricWidthLimits; // 0x0C
    struct Case
    {
        const char* element;
        bool parameterBound;
        std::vector<PointSpec> expected;
        // How far loading must move the change counter: the two compact documents take it from 100
        // to 104, the others to 101.
        int advances;
    };
    // In "Widths" the point with bit 0x04 set (0x8C) comes out with equal widths, while the one
    // without it (0x88) keeps 0.4 and 0.9. In "Duplicates" six stored points shrink to three; the
    // two left at (0.5, 0.5) both stay because their flags differ.
    const Case cases[] = {
        {"CompactMiddle", false, {{0, 0.5, T::Mode2, 0, 0, 0x8D}, {1, 0.5, T::Mode2, 0, 0, 0x8D}}, 4},
        {"CompactTopToMiddle", false, {{0, 1, T::Mode2, 0, 0, 0x8D}, {1, 0.5, T::Mode2, 0, 0, 0x8D}}, 4},
        {"OlderFlags",
         false,
         {{0.1, 0, T::Mode2, 0, 0, 0x83},
          {0.2, 0, T::Mode2, 0, 0, 0x0D},
          {0.3, 0, T::Mode2, 0, 0, older},
          {0.4, 0, T::Mode2, 0, 0, 0x8D},
          {0.5, 0, T::Mode2, 0, 0, 0x8D}},
         1},
        {"Kinds",
         false,
         {{0.1, 0, T::Mode3, 1.0, 0, older},
          {0.2, 0, T::Mode3, 0.4, 0, older},
          {0.3, 0, T::Mode2, 0.4, 0, older},
          {0.4, 0, T::Mode2, 0, 0, older},
          {0.5, 0, T::Sines, 0, -1.0, older, 0, 0, 1},
          {0.6, 0, T::Free1, 0, 0, older}},
         1},
        {"Widths", false, {{0.2, 0, T::Mode2, 0, 0, 0x8C, 0.4, 0.4}, {0.8, 0, T::Mode2, 0, 0, 0x88, 0.4, 0.9}}, 1},
        {"Duplicates",
         false,
         {{0.5, 0.5, T::Mode2, 0, 0, older}, {0.5, 0.5, T::Mode2, 0, 0, 0x01}, {0.7, 0.1, T::Mode2, 0, 0, older}},
         1},
        {"Damaged", false, {{0, 0, T::Mode3, -1.0, 0, older}, {0.75, 0, T::Mode2, 0, 1.0, 0x88, 0.5, 0}}, 1},
        {"Other", false, {{0.25, 0, T::Mode2, 0, 0, older}, {0.75, 0, T::Mode2, 0, 0, older}}, 1},
    };
    MXmlItem& document = Document("load_older.xml");
    for (const Case& c : cases)
    {
        MEnvelope e;
        // Three points and an odd drawing mode are there beforehand, so anything that loading
        // fails to replace or reset shows up in the checks below.
        SetPoints(e, {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}});
        e.drawingMode = 7;
        if (c.parameterBound)
            e.flags |= MEnvelope::ParameterBound;
        // Set last, after the points are in place, so that only the steps made by loading are
        // counted.
        e.changeCounter = 100;
        MXmlItem* element = document.GetExistingSubItem(MStringT<60>(c.element));
        ASSERT_NE(nullptr, element) << c.element;
        // Repair is 0, so dropping duplicates and mending values belong to loading itself and not
        // to the optional repair.
        Load(e, *element, 0);
        ExpectPoints(c.expected, e, c.element);
        EXPECT_EQ(100 + c.advances, e.changeCounter) << c.element;
        EXPECT_EQ(0, e.drawingMode) << c.element;
        EXPECT_EQ(1, e.assignable) << c.element;
    }

    // The points of a bound envelope are parameters: no duplicate goes.
    MEnvelope bound;
    // Must be set before loading, since that is when duplicates are dropped. All six stored points
    // stay, against three in the table above.
    bound.flags |= MEnvelope::ParameterBound;
    Load(bound, *document.GetExistingSubItem(MStringT<60>("Duplicates")), 0);
    EXPECT_EQ(6, bound.items.GetCount());

    // Numbers that are not numbers, as a binary document can carry them.
    MXmlItem binary("E");
    // Built in memory with double values, so the NaNs reach loading without passing through text.
    // Position, curvature and width must each come back as 0.
    MXmlItem* point = binary.AddSubItem(MStringT<60>("Point"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    point->SetAttribute(MStringAndHashT<24>(MStringT<24>("x")), MVariant(nan));
    point->SetAttribute(MStringAndHashT<24>(MStringT<24>("c")), MVariant(nan));
    point->SetAttribute(MStringAndHashT<24>(MStringT<24>("SmoothX1")), MVariant(nan));
    MEnvelope fromBinary;
    Load(fromBinary, binary, 0);
    ExpectPoints({{0, 0, T::Mode2, 0, 0, older}}, fromBinary, "binary");
}

TEST(EnvelopeStore, LoadsSettingsAndTheCustomRange)
{
    MXmlItem& document = Document("load_older.xml");
    MEnvelope settings;
    settings.flags |= MEnvelope::CustomRange;
    // Values that no correct load leaves behind: both limits must be overwritten, not kept.
    settings.maxX = 7.0;
    settings.minY = -7.0;
    Load(settings, *document.GetExistingSubItem(MStringT<60>("Settings")), 0);
    EXPECT_EQ(0, settings.assignable);
    EXPECT_EQ(2, settings.drawingMode);
    EXPECT_EQ(0, settings.snapToGridX);
    EXPECT_EQ(1, settings.snapToGridY);
    EXPECT_EQ(-4, settings.overrideUnitsX);
    EXPECT_EQ(0, settings.overrideUnitsY);
    // With repair 0 the limits are not put in order: a minimum of 5 stands beside a maximum of 1.
    EXPECT_EQ(5.0, settings.minX);
    EXPECT_EQ(1.0, settings.maxX); // absent: 1, whatever the envelope held
    EXPECT_EQ(0.0, settings.minY);
    EXPECT_EQ(0, settings.items.GetCount());

    MEnvelope range;
    range.flags |= MEnvelope::CustomRange;
    Load(range, *document.GetExistingSubItem(MStringT<60>("Range")), 0);
    EXPECT_EQ(-2.0, range.minX);
    EXPECT_EQ(1.0, range.maxX);
    EXPECT_EQ(0.0, range.minY);
    EXPECT_EQ(3.0, range.maxY);

    // Without a custom range the stored range is not read.
    MEnvelope plain;
    // Differs from both the default 0 and the stored 5, so it can only survive if loading leaves
    // the range alone.
    plain.minX = 0.5;
    Load(plain, *document.GetExistingSubItem(MStringT<60>("Settings")), 0);
    EXPECT_EQ(0.5, plain.minX);
}

// A preset stored with its own range lands scaled in an envelope without
// one; outside a preset load the values stay as stored.
TEST(EnvelopeStore, RescalesPresetsIntoTheEnvelopesRange)
{
    MXmlItem& document = Document("load_older.xml");
    MXmlItem& element = *document.GetExistingSubItem(MStringT<60>("Preset"));
    struct Case
    {
        bool preset;
        bool customRange;
        std::vector<double> xs;
    };
    // Only a preset load into an envelope without a custom range scales: 0.5 and 2.0 become 0.25
    // and 1.0, as mapping 0 .. 2 onto 0 .. 1 gives. With a custom range the envelope takes over
    // the stored range, so the positions already fit.
    const Case cases[] = {{true, false, {0.25, 1.0}}, {false, false, {0.5, 2.0}}, {true, true, {0.5, 2.0}}};
    for (const Case& c : cases)
    {
        MEnvelope e;
        if (c.customRange)
            e.flags |= MEnvelope::CustomRange;
        // The mark sits on the root but affects loading of the child element. The tree is shared
        // through Document, so the mark is cleared right after the load and before the assertion
        // that could end the test early.
        document.SetPresetMark(c.preset);
        Load(e, element, c.customRange ? 1 : 0);
        document.SetPresetMark(false);
        ASSERT_EQ(2, e.items.GetCount());
        EXPECT_EQ(c.xs[0], e.items.Point(0).x) << c.preset << c.customRange;
        EXPECT_EQ(c.xs[1], e.items.Point(1).x) << c.preset << c.customRange;
        // The stored Y range has no width: that axis is left as it is
        // (with the custom range 4 .. 4, repair puts every Y on 4).
        EXPECT_EQ(c.customRange ? 4.0 : 0.25, e.items.Point(0).y);
    }
}

TEST(EnvelopeStore, RepairsAfterLoadingWhenAsked)
{
    MXmlItem element("E");
    MXmlItem* a = element.AddSubItem(MStringT<60>("Point"));
    a->SetAttribute(MStringAndHashT<24>(MStringT<24>("x")), MVariant(1.5));
    MXmlItem* b = element.AddSubItem(MStringT<60>("Point"));
    b->SetAttribute(MStringAndHashT<24>(MStringT<24>("x")), MVariant(0.25));
    // Loading advances the counter once (10 to 11) and repair once more (12). Only repair brings
    // 1.5 down to the range's end at 1.0 and refreshes the bound points, which otherwise still
    // hold 0. The points are stored in falling order, and the first one stays first.
    for (char repair = 0; repair < 2; ++repair)
    {
        MEnvelope e;
        e.changeCounter = 10;
        Load(e, element, repair);
        EXPECT_EQ(repair ? 1.0 : 1.5, e.items.Point(0).x);
        EXPECT_EQ(repair ? 12 : 11, e.changeCounter);
        EXPECT_EQ(repair ? 1.0 : 0.0, e.boundPoints[0].x);
    }
}

// Whatever is saved loads back the same, through text and binary documents.
TEST(EnvelopeStore, RoundTripsThroughTextAndBinaryDocuments)
{
    MEnvelope source;
    source.flags |= MEnvelope::CustomRange;
    source.minX = -3.0;
    source.maxX = 3.0;
    source.maxY = 10.0;
    source.overrideUnitsY = 9;
    SetPoints(source, {{-3, 0.125, MEnvelopeItemType::Pulses, 0.3, 0, New | MEnvelopeItem::FixedX},
                       {-1, 10, MEnvelopeItemType::Free1, -0.25, 0.5, New, 0.3},
                       {0.5, 2.5, MEnvelopeItemType::Smooth2, 0, 0, 0x80, 0.25, 0.75, 1},
                       {3, 7.75, MEnvelopeItemType::Mode1, 1.0, 0, New | MEnvelopeItem::Locked}});
    for (int binary = 0; binary < 2; ++binary)
    {
        MXmlItem root("Envelopes");
        Save(source, root, "E");
        MMemoryStream stream;
        if (binary)
            root.SaveMBX(stream, 0);
        else
            root.SaveXML(stream, 0, 0);
        // Writing leaves the stream at its end; loading has to start from the beginning.
        stream.Seek(0, MStream::SeekOrigin(0));
        MXmlItem back;
        back.Load(stream);
        MEnvelope target;
        // Without this flag the stored range would be skipped and minX and maxY would keep the
        // target's own values.
        target.flags |= MEnvelope::CustomRange;
        Load(target, *back.GetExistingSubItem(MStringT<60>("E")), 0);
        // Taken from the source after saving rather than from the list above, because tied widths
        // may have been made equal by then.
        std::vector<PointSpec> expected;
        for (int i = 0; i < source.items.GetCount(); ++i)
        {
            const MEnvelopeItem& p = source.items.Point(i);
            expected.push_back(
                {p.x, p.y, p.type, p.curvature, p.curvatureX, p.flags, p.smoothX1, p.smoothX2, p.smoothingType});
        }
        // The comparison is exact, so the text form too must write enough digits for a value such
        // as 0.3 to read back as the same double.
        ExpectPoints(expected, target, binary ? "binary" : "text");
        EXPECT_EQ(-3.0, target.minX);
        EXPECT_EQ(10.0, target.maxY);
        EXPECT_EQ(9, target.overrideUnitsY);
    }
}

TEST(EnvelopeStore, LoadingHoldsTheSynchronizerAloneAndSavingShares)
{
    RecordingSynchronizer lock;
    MEnvelope e;
    e.synchronizer = &lock;
    e.AddEnvelopePoints(0.2, 0.4);
    MXmlItem element("E");
    MXmlStore saving(element, true);
    e.Store(saving, 0);
    MXmlStore loading(element, false);
    e.Store(loading, 1);
    // Exactly one entry for each Store: shared for saving, exclusive for loading. The lock was
    // already set when AddEnvelopePoints ran, so that call takes none, and the repair asked for by
    // 1 does not enter a second time.
    EXPECT_EQ((std::vector<int>{0, 1}), lock.modes);
}
