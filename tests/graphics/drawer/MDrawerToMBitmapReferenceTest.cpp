// The software drawer's rectangle, fill, block transfer, tiling and mask
// slots and the line members, under every colour operation, against the
// pixels that reference/raster_ref.py computes from the families' steps;
// the family members' visits (position, coverage or source point, order)
// against the script's, through a recording operand; and each family's
// contact sheet against its digest. A failing scene leaves its actual and
// difference images as PNG files in the build tree.
#include "drawer/MDrawerToMBitmap.h"

#include "drawer/RasterImages.h"
#include "mask/MAlphaMask.h"
#include "raster/MBitmapBlits.h"
#include "raster/MBitmapMaskBlits.h"
#include "raster/MBitmapRectangles.h"
#include "raster/MColorOpDispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

namespace MDrawerToMBitmapReferenceTest
{
// Numbering starts at 1 so that the zero a default Record holds names no family. The values are
// read straight from the reference file and also index KindNames and the counts array, so a new
// kind has to keep all of these in step.
enum Kind : std::uint32_t
{
    Rectangle = 1,
    FillRectangle,
    BitBlt,
    PatBlt,
    AlphaMask,
    HLine,
    VLine
};

// Separate bits of Record::flags, tested with a mask, so a record with flags 3 both belongs to a
// sheet and carries visits.
constexpr std::uint32_t OnSheet = 1, HasVisits = 2;

using GraphicsReference::FromBitmap;
using GraphicsReference::Image;
using GraphicsReference::ToBitmap;
using GraphicsReference::ToMask;

using Visit = GraphicsReference::FamilyVisit;

// One scene with its expected result. The layout of params depends on kind: the shape comes first
// (four values for a rectangle, three for a line), then a source point or source rectangle if the
// kind has one, then the clip rectangle. PatBlt uses all twelve: 0 to 3 destination, 4 to 7
// source, 8 to 11 clip.
struct Record
{
    std::uint32_t kind = 0;
    int op = 0;
    int params[12] = {};
    MColor color;
    std::uint32_t flags = 0;
    Image target, source, expected;
    std::vector<Visit> visits;
};

// One record as raster_ref.py writes it.
Record TakeRecord(GraphicsReference::Reader& reader)
{
    // The order of the reads below is the file format. Moving one shifts everything read after it.
    Record r;
    r.kind = reader.Word();
    r.op = int(reader.Word());
    reader.Take(r.params, sizeof r.params);
    // The four bytes land directly in the object, so the order of MColor's members in memory is
    // part of the format.
    reader.Take(&r.color, 4);
    r.flags = reader.Word();
    r.target = reader.TakeImage(4);
    // A mask scene stores one byte per source pixel where the others store four, which is why kind
    // must already have been read.
    r.source = reader.TakeImage(r.kind == AlphaMask ? 1 : 4);
    r.expected = reader.TakeImage(4);
    r.visits = reader.TakeArray<Visit>();
    return r;
}

std::vector<Record> const& Records()
{
    // Read on the first call and then shared by the tests, which take it as const. The tests treat
    // an empty vector as a file that could not be read.
    static std::vector<Record> const records =
        GraphicsReference::ReadRecords(DRIFT_RASTER_REFERENCE, "DCRASTR1", TakeRecord);
    return records;
}

// Reads params[at] to params[at + 3] with no range check, so at may be 8 at most. The corners are
// passed on as stored, without being sorted.
MRectT<int> RectAt(Record const& r, int at)
{
    return MRectT<int>(r.params[at], r.params[at + 1], r.params[at + 2], r.params[at + 3]);
}

MVector2DT<int> PointAt(Record const& r, int at)
{
    return MVector2DT<int>(r.params[at], r.params[at + 1]);
}

char const* const KindNames[] = {"", "Rectangle", "FillRectangle", "BitBlt", "PatBlt", "AlphaMask", "HLine", "VLine"};

// Indexes KindNames without a check, so kind must be within 1 to 7.
std::string Describe(Record const& r)
{
    // The scenes all have an operation (the first test holds them to it).
    std::string text = GraphicsReference::Describe(KindNames[r.kind], r.op, r.params, std::size(r.params));
    text += " colour " + std::to_string(r.color.R) + "," + std::to_string(r.color.G) + "," + std::to_string(r.color.B) +
            "," + std::to_string(r.color.A);
    return text;
}

// The record's scene drawn through the drawer's slot (the line members
// directly, through the dispatch); the clip set through the drawer.
Image Draw(Record const& r)
{
    // Each call paints a fresh bitmap made from the record, so the shared records stay unchanged
    // and scenes cannot affect each other.
    MBitmap target = ToBitmap(r.target);
    MDrawerToMBitmap drawer(&target);
    MBitmap source = ToBitmap(r.source);
    MAlphaMask mask;
    auto const op = static_cast<MColorOp::Enum>(r.op);
    switch (r.kind)
    {
    case Rectangle:
        drawer.SetClipRect(RectAt(r, 4));
        drawer.Rectangle(RectAt(r, 0), r.color, op);
        break;
    case FillRectangle:
        drawer.SetClipRect(RectAt(r, 4));
        drawer.FillRectangle(RectAt(r, 0), r.color, op);
        break;
    case BitBlt:
        drawer.SetClipRect(RectAt(r, 6));
        // The block transfers take their colours from the source bitmap, so only the alpha of the
        // record's colour is passed.
        drawer.BitBlt(RectAt(r, 0), source, PointAt(r, 4), r.color.A, op);
        break;
    case PatBlt:
        drawer.SetClipRect(RectAt(r, 8));
        drawer.PatBltFromRect(RectAt(r, 0), source, RectAt(r, 4), r.color.A, op);
        break;
    case AlphaMask:
        ToMask(mask, r.source);
        drawer.SetClipRect(RectAt(r, 6));
        drawer.AlphaMask(RectAt(r, 0), mask, PointAt(r, 4), r.color, op);
        break;
    case HLine:
    case VLine:
        // The line is drawn on the target itself, not through the drawer, so this scene relies on
        // the drawer handing its clip on to the bitmap.
        drawer.SetClipRect(RectAt(r, 3));
        // The operation is known only at run time, while the line members are templates on their
        // operand. The dispatch calls the generic lambda with the operand that matches op.
        MColorOpDispatch::WithOperand(op, r.color,
                                      [&](auto operand)
                                      {
                                          if (r.kind == HLine)
                                              target.HLine(r.params[0], r.params[1], r.params[2], operand);
                                          else
                                              target.VLine(r.params[0], r.params[1], r.params[2], operand);
                                      });
        break;
    }
    return FromBitmap(target);
}

// The visits of the record's family member.
std::vector<Visit> Visits(Record const& r)
{
    std::vector<Visit> visits;
    // The operand keeps a pointer to visits and fills it as the family member runs. It takes no
    // operation, so r.op plays no part in the expected order.
    GraphicsReference::RecordingFamilies const op{r.color, &visits};
    MBitmap target = ToBitmap(r.target);
    MBitmap const source = ToBitmap(r.source);
    MAlphaMask mask;
    switch (r.kind)
    {
    case Rectangle:
        target.SetClipRect(RectAt(r, 4));
        target.Rectangle(RectAt(r, 0), op);
        break;
    case FillRectangle:
    {
        // The slot hands the family its rectangle in order.
        MRectT<int> rect = RectAt(r, 0);
        // Draw passes the corners unsorted, but here the slot is bypassed and the sorting has to
        // be done by hand. Corners (9, 2) and (3, 7) become (3, 2) and (9, 7).
        MRectT<int> const ordered(std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                                  std::max(rect.y1, rect.y2));
        target.SetClipRect(RectAt(r, 4));
        target.FillRectangle(ordered, op);
        break;
    }
    case BitBlt:
        target.SetClipRect(RectAt(r, 6));
        target.BitBlt(RectAt(r, 0), source, PointAt(r, 4), op);
        break;
    case PatBlt:
        target.SetClipRect(RectAt(r, 8));
        // The family member takes two more arguments than the slot used in Draw; here they are the
        // destination's x1 and y1.
        target.PatBltFromRect(RectAt(r, 0), source, RectAt(r, 4), op, r.params[0], r.params[1]);
        break;
    case AlphaMask:
        ToMask(mask, r.source);
        target.SetClipRect(RectAt(r, 6));
        target.AlphaMask(RectAt(r, 0), mask, PointAt(r, 4), op, 0);
        break;
    case HLine:
        target.SetClipRect(RectAt(r, 3));
        target.HLine(r.params[0], r.params[1], r.params[2], op);
        break;
    case VLine:
        target.SetClipRect(RectAt(r, 3));
        target.VLine(r.params[0], r.params[1], r.params[2], op);
        break;
    }
    return visits;
}

TEST(MDrawerToMBitmapReference, EveryScenePaintsTheReferencePixelsUnderEveryOperation)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_RASTER_REFERENCE;
    // Indexed by kind, so entry 0 stays unused.
    int counts[8] = {};
    int failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        // Must come before Draw and Describe, since kind is used as an array index and op is cast
        // to the enumeration.
        ASSERT_TRUE(r.kind >= Rectangle && r.kind <= VLine && r.op >= 1 && r.op <= 26);
        std::string const problem =
            GraphicsReference::Compare(Draw(r), r.expected, DRIFT_RASTER_ARTIFACTS, "scene" + std::to_string(i));
        // Only the first ten failures are printed, but all are counted. With 12 bad scenes, ten
        // messages appear and the check after the loop reports 12.
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
        ++counts[r.kind];
    }
    EXPECT_EQ(failures, 0);
    // Every family under all 26 operations, several scenes each.
    for (int kind = int(Rectangle); kind <= int(VLine); ++kind)
    {
        EXPECT_GE(counts[kind], 26 * 5) << KindNames[kind];
        // Scenes come in full sets of 26, one per operation: 156 records pass, 150 do not.
        EXPECT_EQ(counts[kind] % 26, 0) << KindNames[kind];
    }
}

TEST(MDrawerToMBitmapReference, FamilyMembersVisitThePixelsInTheReferenceOrder)
{
    auto const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_RASTER_REFERENCE;
    int checked = 0, withVisits = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        if (!(r.flags & HasVisits))
            continue;
        ++checked;
        // An empty list is a valid expectation, so scenes that do visit pixels are counted
        // separately.
        withVisits += !r.visits.empty();
        std::string const problem = GraphicsReference::VisitDifference(Visits(r), r.visits);
        if (!problem.empty())
            ADD_FAILURE() << "record " << i << ": " << Describe(r) << ": " << problem;
    }
    // Without these minimums the test would pass if the file flagged no records or held only empty
    // visit lists.
    EXPECT_GE(checked, 40);
    EXPECT_GE(withVisits, 25);
}

TEST(MDrawerToMBitmapReference, ContactSheetsMatchTheirDigests)
{
    // The SHA-256 of each family's sheet of 26 tiles (raster_ref.py
    // --sheets; the PNG files beside the script show them).
    std::map<std::uint32_t, std::string> const digests = {
        {Rectangle, "d997bb28ba5272885ec8f5f526e173ac4c3e3334229cd72b8359fe7765e66010"},
        {FillRectangle, "f78fe1800cac264ed3b0d4bb6f31f1411efc518ce2fa5a3de1f0fdcdc844d834"},
        {BitBlt, "e78191a0737fbdeb084602cc6fb64d38e0d66e9ca018b935532297d2bb041e91"},
        {PatBlt, "52d97b6c7f2bfcbf5138c7ab65835f380ec5c117d07345b4229ce455123492c3"},
        {AlphaMask, "2905c26e7f210b240af7acffde7054dbea8944ea8afa207dc13552bd78713abc"},
    };
    // Draw is passed in as the painter, so the sheets go through the same path as the pixel test.
    // The line kinds have no digest here.
    GraphicsReference::ExpectSheets(Records(), OnSheet, digests, KindNames, DRIFT_RASTER_ARTIFACTS, Draw);
}

TEST(MDrawerToMBitmapReference, DigestOfTheSheetHelperIsSha256)
{
    // FIPS 180-2's examples, so that a sheet digest means what it says.
    std::string const abc = "abc";
    EXPECT_EQ(RasterImages::Sha256(std::vector<unsigned char>(abc.begin(), abc.end())),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(RasterImages::Sha256({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // These 56 bytes plus at least 9 bytes of padding exceed one 64-byte block, so this case also
    // covers carrying state into a second block.
    std::string const two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(RasterImages::Sha256(std::vector<unsigned char>(two.begin(), two.end())),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}
} // namespace MDrawerToMBitmapReferenceTest
