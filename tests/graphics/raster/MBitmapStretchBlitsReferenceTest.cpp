// The stretched, one-axis stretched, rotated and arc blits under the colour
// operations against the pixels that reference/stretch_ref.py computes from
// the blits' steps: through the drawer's slots where the scene's source
// rectangle is whole (and the stretch bilinear), through the MBitmap
// members otherwise; and the members' visits (rows outer, columns inner)
// through a recording operand.
#include "drawer/MDrawerToMBitmap.h"

#include "raster/MBitmapStretchBlits.h"
#include "raster/MColorOpDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

namespace MBitmapStretchBlitsReferenceTest
{
// Numbered from 1 because the value taken from the file also indexes KindNames and the two
// six-element counters, whose slot 0 stays unused.
enum Kind : std::uint32_t
{
    Stretch = 1,
    StretchH,
    StretchV,
    Rotated,
    Arc
};
// Bits of Record::flags, tested separately: flags 3 means drawn through the drawer and also
// carrying visits.
constexpr std::uint32_t ViaDrawer = 1, HasVisits = 2;
char const* const KindNames[] = {"", "StretchBlt", "StretchBltH", "StretchBltV", "RotatedBlt", "StretchBltArc"};

using GraphicsReference::Image;
using GraphicsReference::ToBitmap;

// Destination pixel only; neither the colour nor the source position takes part in the comparison.
struct Visit
{
    int x, y;
    friend bool operator==(Visit const&, Visit const&) = default;
};

struct Record
{
    std::uint32_t kind = 0;
    int op = 0;
    std::uint32_t flags = 0;
    // Slots by use: 0-3 destination corners, 4-7 clip, 8-11 source corners, 12 quality, 13
    // opacity, 14 the rotation angle or first arc end, 15 the second arc end, 16 and 17 the
    // expected sine and cosine of a rotation.
    double params[18] = {};
    Image target, source, expected;
    std::vector<Visit> visits;

    // Four slots from at on, as x1, y1, x2, y2. The conversion drops fractions towards zero (2.75
    // becomes 2, -0.5 becomes 0), so it suits only corners that are whole.
    MRectT<int> Rect(int at) const
    {
        return MRectT<int>(int(params[at]), int(params[at + 1]), int(params[at + 2]), int(params[at + 3]));
    }
    float F(int at) const { return float(params[at]); }
    int I(int at) const { return int(params[at]); }
};

// One record as stretch_ref.py writes it.
Record TakeRecord(GraphicsReference::Reader& reader)
{
    // The reads consume the stream, so their order is the file format: three words, 18 doubles,
    // three images, then the visits.
    Record r;
    r.kind = reader.Word();
    r.op = int(reader.Word());
    r.flags = reader.Word();
    reader.Take(r.params, sizeof r.params);
    r.target = reader.TakeImage(4);
    r.source = reader.TakeImage(4);
    r.expected = reader.TakeImage(4);
    r.visits = reader.TakeArray<Visit>();
    // Later code indexes arrays by kind without a check of its own, so a value such as 0 or 6 has
    // to be refused here.
    if (r.kind < Stretch || r.kind > Arc)
        reader.good = false;
    return r;
}

std::vector<Record> const& Records()
{
    // Read once, on the first call, and shared by both tests, which only get const access.
    static std::vector<Record> const records =
        GraphicsReference::ReadRecords(DRIFT_STRETCH_REFERENCE, "DCSTRCH1", TakeRecord);
    return records;
}

// Prints all 18 parameters, including those the kind ignores, so that a failing scene can be
// rebuilt from the message; std::to_string keeps six decimals.
std::string Describe(Record const& r)
{
    std::string text = std::string(KindNames[r.kind]) + " " + MColorOp::Names[r.op] +
                       ((r.flags & ViaDrawer) ? " (drawer)" : " (member)") + " params";
    for (double p : r.params)
        text += " " + std::to_string(p);
    return text + " source " + std::to_string(r.source.w) + " x " + std::to_string(r.source.h);
}

// The record's member called with op on target.
template <class Op>
void DrawMember(Record const& r, MBitmap& target, MBitmap& source, Op op)
{
    // The clip and the opacity are the caller's part: the clip is already set on target, the
    // opacity is inside op.
    MRectT<int> const dest = r.Rect(0);
    switch (r.kind)
    {
    case Stretch:
        target.StretchBlt(dest, source, r.F(8), r.F(9), r.F(10), r.F(11), op, r.I(12));
        break;
    case StretchH:
        // The stretched axis takes fractional corners and the repeated axis whole ones: here x is
        // float and y int, in StretchBltV the other way round.
        target.StretchBltH(dest, source, r.F(8), r.I(9), r.F(10), r.I(11), op);
        break;
    case StretchV:
        target.StretchBltV(dest, source, r.I(8), r.F(9), r.I(10), r.F(11), op);
        break;
    case Rotated:
        target.RotatedBlt(dest, source, r.F(8), r.F(9), r.F(10), r.F(11), r.F(14), op);
        break;
    case Arc:
        // The arc's ends stay double, while the rotation angle above goes through F and is
        // narrowed to float.
        target.StretchBltArc(dest, source, r.F(8), r.F(9), r.F(10), r.F(11), r.params[14], r.params[15], op);
        break;
    }
}

MBitmap Draw(Record const& r)
{
    // Fresh bitmaps for each call, so one record's drawing cannot leak into the next.
    MBitmap target = ToBitmap(r.target);
    MBitmap source = ToBitmap(r.source);
    target.SetClipRect(r.Rect(4));
    auto const op = static_cast<MColorOp::Enum>(r.op);
    auto const opacity = static_cast<unsigned char>(r.params[13]);
    if (r.flags & ViaDrawer)
    {
        MDrawerToMBitmap drawer(&target);
        // The slots take the source as an integer rectangle and no quality argument, so slot 12
        // plays no part on this path.
        MRectT<int> const dest = r.Rect(0), from = r.Rect(8);
        switch (r.kind)
        {
        case Stretch:
            drawer.StretchBlt(dest, source, from, opacity, op);
            break;
        case StretchH:
            drawer.StretchBltH(dest, source, from, opacity, op);
            break;
        case StretchV:
            drawer.StretchBltV(dest, source, from, opacity, op);
            break;
        case Rotated:
            drawer.RotatedBlt(dest, source, from, r.F(14), opacity, op);
            break;
        case Arc:
            drawer.StretchBltArc(dest, source, from, r.params[14], r.params[15], opacity, op);
            break;
        }
    }
    else
        MColorOpDispatch::WithOperand(op, MColorOpDispatch::BlitColor(opacity),
                                      [&](auto operand) { DrawMember(r, target, source, operand); });
    return target;
}

// A test's own operand: records the visits.
struct Recording
{
    MColor Color;
    // A pointer, because DrawMember takes the operand by value and ProcessPixel is const: copies
    // still append to the caller's one vector.
    std::vector<Visit>* Visits;
    // Writes nothing to the target, so the visits depend on geometry alone.
    void ProcessPixel(MBitmap&, int x, int y, MColor, MBitmap const&, float, float) const
    {
        Visits->push_back(Visit{x, y});
    }
};

TEST(MBitmapStretchBlitsReference, EveryScenePaintsTheReferencePixels)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_STRETCH_REFERENCE;
    int counts[6] = {}, throughDrawer[6] = {}, failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (r.kind == Rotated)
        {
            // The reference rounds the double sine and cosine to single
            // precision; the blit takes the single-precision functions.
            ASSERT_EQ(std::sin(r.F(14)), r.F(16)) << Describe(r);
            ASSERT_EQ(std::cos(r.F(14)), r.F(17)) << Describe(r);
        }
        std::string const problem = GraphicsReference::Difference(GraphicsReference::FromBitmap(Draw(r)), r.expected);
        // Every mismatch is counted but only the first ten are printed; the check after the loop
        // reports the full number.
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
        ++counts[r.kind];
        throughDrawer[r.kind] += (r.flags & ViaDrawer) != 0;
    }
    EXPECT_EQ(failures, 0);
    // Every blit under all 26 operations and several scenes, partly through
    // the drawer's slot.
    for (int kind = int(Stretch); kind <= int(Arc); ++kind)
    {
        // At least 58 records per kind: 26 + 32.
        EXPECT_GE(counts[kind], 26 + 4 * 8) << KindNames[kind];
        EXPECT_GE(throughDrawer[kind], 26) << KindNames[kind];
    }
}

TEST(MBitmapStretchBlitsReference, MembersVisitRowsOuterColumnsInnerAsTheReference)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_STRETCH_REFERENCE;
    int checked = 0, withVisits = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (!(r.flags & HasVisits))
            continue;
        ++checked;
        // A record may rightly expect no visits, so those with some are counted apart from those
        // checked.
        withVisits += !r.visits.empty();
        std::vector<Visit> got;
        MBitmap target = ToBitmap(r.target);
        MBitmap source = ToBitmap(r.source);
        target.SetClipRect(r.Rect(4));
        // Goes through the member even if the record has ViaDrawer set, since the drawer's slots
        // take an operation and no operand. Opacity 255 is arbitrary here, as Recording ignores
        // colour.
        DrawMember(r, target, source, Recording{MColorOpDispatch::BlitColor(255), &got});
        std::string const problem = GraphicsReference::VisitDifference(got, r.visits);
        if (!problem.empty())
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
    }
    // Without these minimums, a reference file whose records lack the visits flag, or hold only
    // empty lists, could pass with little or nothing compared.
    EXPECT_GE(checked, 50);
    EXPECT_GE(withVisits, 40);
}
} // namespace MBitmapStretchBlitsReferenceTest
