// The rounded-rectangle members of MBitmap and the drawer's rounded
// rectangle and gradient entries against reference/roundrect_ref.py: the
// members' visits (position, coverage, order) through a recording operand
// for every size from 1 x 1 to 40 x 30 of the script's table with radii
// -1 to 25 and 1000, clipped and unclipped; the entries' pixels under all
// 26 operations; and each entry's contact sheet against its digest.
#include "drawer/MDrawerToMBitmap.h"

#include "raster/MBitmapRoundRects.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

namespace MDrawerToMBitmapRoundRectsReferenceTest
{
enum Kind : std::uint32_t
{
    OutlineVisits = 1,
    FillVisits,
    Outline,
    Fill,
    Gradient
};

char const* const KindNames[] = {"",
                                 "RoundRectangle visits",
                                 "FillRoundRectangle visits",
                                 "RoundRectangle",
                                 "FillRoundRectangle",
                                 "FillRectangleGradient"};

using GraphicsReference::Image;
using Visit = GraphicsReference::ShapeVisit;

struct Record
{
    std::uint32_t kind = 0;
    int op = 0;
    int params[12] = {};
    MColor color, second;
    std::uint32_t flags = 0;
    Image target, expected;
    std::vector<Visit> visits;

    MRectT<int> Rect() const { return MRectT<int>(params[0], params[1], params[2], params[3]); }
    int Value() const { return params[4]; }
    MRectT<int> Clip() const { return MRectT<int>(params[5], params[6], params[7], params[8]); }
};

// One record as roundrect_ref.py writes it.
Record TakeRecord(GraphicsReference::Reader& reader)
{
    Record r;
    r.kind = reader.Word();
    r.op = int(reader.Word());
    reader.Take(r.params, sizeof r.params);
    reader.Take(&r.color, 4);
    reader.Take(&r.second, 4);
    r.flags = reader.Word();
    r.target = reader.TakeImage(4);
    r.expected = reader.TakeImage(4);
    r.visits = reader.TakeArray<Visit>();
    return r;
}

std::vector<Record> const& Records()
{
    static std::vector<Record> const records =
        GraphicsReference::ReadRecords(DRIFT_ROUNDRECT_REFERENCE, "DCRRECT1", TakeRecord);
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
    MVector2DT<int> const size = MVector2DT<int>(r.params[9], r.params[10]);
    if (target.Width != size.x || target.Height != size.y)
        target.Create(size);
    target.SetClipRect(r.Clip());
    GraphicsReference::RecordingShapes const op{MColor(), &visits};
    if (r.kind == OutlineVisits)
        target.RoundRectangle(r.Rect(), r.Value(), op);
    else
        target.FillRoundRectangle(r.Rect(), r.Value(), op);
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
        drawer.RoundRectangle(r.Rect(), r.Value(), r.color, op);
    else if (r.kind == Fill)
        drawer.FillRoundRectangle(r.Rect(), r.Value(), r.color, op);
    else
        drawer.FillRectangleGradient(r.Rect(), r.color, r.second, static_cast<MOrientation::Enum>(r.Value()), op);
    return GraphicsReference::FromBitmap(target);
}

TEST(MBitmapRoundRectsReference, MembersVisitThePixelsWithTheCoveragesInTheReferenceOrder)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_ROUNDRECT_REFERENCE;
    MBitmap target;
    int checked[3] = {}, failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (r.kind != OutlineVisits && r.kind != FillVisits)
            continue;
        ++checked[r.kind];
        std::string const problem = GraphicsReference::VisitDifference(Visits(r, target), r.visits);
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
    }
    EXPECT_EQ(failures, 0);
    // 17 widths by 12 heights, each with several radii, clipped and not.
    EXPECT_GE(checked[OutlineVisits], 204 * 2 * 5);
    EXPECT_EQ(checked[OutlineVisits], checked[FillVisits]);
}

TEST(MDrawerToMBitmapRoundRectsReference, EntriesPaintTheReferencePixelsUnderEveryOperation)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_ROUNDRECT_REFERENCE;
    int counts[6] = {}, failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (r.kind < Outline)
            continue;
        ASSERT_TRUE(r.kind <= Gradient && r.op >= 1 && r.op <= 26) << "record " << i;
        std::string const problem = GraphicsReference::Compare(Draw(r), r.expected, DRIFT_RASTER_ARTIFACTS,
                                                               "roundrect-scene" + std::to_string(i));
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
        ++counts[r.kind];
    }
    EXPECT_EQ(failures, 0);
    for (int kind = int(Outline); kind <= int(Gradient); ++kind)
    {
        EXPECT_GE(counts[kind], 26 * 4) << KindNames[kind];
        EXPECT_EQ(counts[kind] % 26, 0) << KindNames[kind];
    }
}

TEST(MDrawerToMBitmapRoundRectsReference, ContactSheetsMatchTheirDigests)
{
    // The SHA-256 of each entry's sheet of 26 tiles (roundrect_ref.py
    // --sheets; the PNG files beside the script show them).
    std::map<std::uint32_t, std::string> const digests = {
        {Outline, "cdac6714aa4d2896b67cb13b9ea1615d9a261da06d1be3f242308b0f09bcafc8"},
        {Fill, "56ea0f6a3749a0dc2f30be192b1b49ac70391dccbe002083694a973c45110d96"},
        {Gradient, "267cad3e531d434db45b98b64b42debbbb9d29a7d11c54bf2781ed6db9c51ff2"},
    };
    GraphicsReference::ExpectSheets(Records(), 1, digests, KindNames, DRIFT_RASTER_ARTIFACTS, Draw);
}
} // namespace MDrawerToMBitmapRoundRectsReferenceTest
