// The circle members of MBitmap and the drawer's circle entries against
// reference/circle_ref.py: the members' visits (position, coverage, order)
// through a recording operand for radii 0 to 70 and negative ones, and for
// 300 seeded centres, radii and clips; the entries' pixels under all 26
// operations; and each entry's contact sheet against its digest.
#include "drawer/MDrawerToMBitmap.h"

#include "raster/MBitmapCircles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

namespace MDrawerToMBitmapCirclesReferenceTest
{
enum Kind : std::uint32_t
{
    OutlineVisits = 1,
    DiscVisits,
    Outline,
    Disc
};

char const* const KindNames[] = {"", "Circle visits", "FillCircle visits", "Circle", "FillCircle"};

using GraphicsReference::Image;
using Visit = GraphicsReference::ShapeVisit;

struct Record
{
    std::uint32_t kind = 0;
    int op = 0;
    int params[8] = {};
    std::uint32_t size[2] = {};
    MColor color;
    std::uint32_t flags = 0;
    Image target, expected;
    std::vector<Visit> visits;

    MVector2DT<int> Centre() const { return MVector2DT<int>(params[0], params[1]); }
    int Radius() const { return params[2]; }
    MRectT<int> Clip() const { return MRectT<int>(params[3], params[4], params[5], params[6]); }
};

// One record as circle_ref.py writes it.
Record TakeRecord(GraphicsReference::Reader& reader)
{
    Record r;
    r.kind = reader.Word();
    r.op = int(reader.Word());
    reader.Take(r.params, sizeof r.params);
    reader.Take(r.size, sizeof r.size);
    reader.Take(&r.color, 4);
    r.flags = reader.Word();
    r.target = reader.TakeImage(4);
    r.expected = reader.TakeImage(4);
    r.visits = reader.TakeArray<Visit>();
    if (r.size[0] > 4096 || r.size[1] > 4096)
        reader.good = false;
    return r;
}

std::vector<Record> const& Records()
{
    static std::vector<Record> const records =
        GraphicsReference::ReadRecords(DRIFT_CIRCLE_REFERENCE, "DCCIRCL1", TakeRecord);
    return records;
}

std::string Describe(Record const& r)
{
    return GraphicsReference::Describe(KindNames[r.kind], r.op, r.params, std::size(r.params));
}

// The visits of the record's member, drawn into target (made anew only
// when the record's bitmap has another size: the members read nothing but
// its size and clip).
std::vector<Visit> Visits(Record const& r, MBitmap& target)
{
    std::vector<Visit> visits;
    MVector2DT<int> const size = MVector2DT<int>(int(r.size[0]), int(r.size[1]));
    if (target.Width != size.x || target.Height != size.y)
        target.Create(size);
    target.SetClipRect(r.Clip());
    GraphicsReference::RecordingShapes const op{MColor(), &visits};
    if (r.kind == OutlineVisits)
        target.Circle(r.Centre(), r.Radius(), op);
    else
        target.FillCircle(r.Centre(), r.Radius(), op);
    return visits;
}

// The record's scene drawn through the drawer's entry, the clip set through
// the drawer.
Image Draw(Record const& r)
{
    MBitmap target = GraphicsReference::ToBitmap(r.target);
    MDrawerToMBitmap drawer(&target);
    drawer.SetClipRect(r.Clip());
    auto const op = static_cast<MColorOp::Enum>(r.op);
    if (r.kind == Outline)
        drawer.Circle(r.Centre(), r.Radius(), r.color, op);
    else
        drawer.FillCircle(r.Centre(), r.Radius(), r.color, op);
    return GraphicsReference::FromBitmap(target);
}

TEST(MBitmapCirclesReference, MembersVisitThePixelsWithTheCoveragesInTheReferenceOrder)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_CIRCLE_REFERENCE;
    MBitmap target;
    int checked[3] = {}, withVisits = 0, failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (r.kind != OutlineVisits && r.kind != DiscVisits)
            continue;
        ++checked[r.kind];
        withVisits += !r.visits.empty();
        std::string const problem = GraphicsReference::VisitDifference(Visits(r, target), r.visits);
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
    }
    EXPECT_EQ(failures, 0);
    // Radii 0 to 70 and three negative ones, and 300 seeded scenes.
    EXPECT_EQ(checked[OutlineVisits], 74 + 300);
    EXPECT_EQ(checked[DiscVisits], 74 + 300);
    EXPECT_GE(withVisits, 500);
}

TEST(MDrawerToMBitmapCirclesReference, EntriesPaintTheReferencePixelsUnderEveryOperation)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_CIRCLE_REFERENCE;
    int counts[5] = {}, failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (r.kind < Outline)
            continue;
        ASSERT_TRUE(r.kind <= Disc && r.op >= 1 && r.op <= 26) << "record " << i;
        std::string const problem =
            GraphicsReference::Compare(Draw(r), r.expected, DRIFT_RASTER_ARTIFACTS, "circle-scene" + std::to_string(i));
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
        ++counts[r.kind];
    }
    EXPECT_EQ(failures, 0);
    for (int kind = int(Outline); kind <= int(Disc); ++kind)
        EXPECT_EQ(counts[kind], 26 * 5) << KindNames[kind];
}

TEST(MDrawerToMBitmapCirclesReference, ContactSheetsMatchTheirDigests)
{
    // The SHA-256 of each entry's sheet of 26 tiles (circle_ref.py
    // --sheets; the PNG files beside the script show them).
    std::map<std::uint32_t, std::string> const digests = {
        {Outline, "368ab95809a535c3f6c9e73f255d98a2baedd79568f43bd52f35e8583507108b"},
        {Disc, "68a21116ff48651d451460005ce61e2f7d5bc41a111f97a6a200733dabeccee3"},
    };
    GraphicsReference::ExpectSheets(Records(), 1, digests, KindNames, DRIFT_RASTER_ARTIFACTS, Draw);
}
} // namespace MDrawerToMBitmapCirclesReferenceTest
