// The mask drawing members against the bytes that reference/mask_ref.py
// computes from the members' steps on seeded masks: FillCircle (Set and
// Add) for radii 0 to 40 (also clipped to rows below its centre), FillRoundRectangle for 20 rectangles and radii 0
// to 12, and the Set stretch, each at strengths 255 and 100, unclipped and
// clipped.
#include "mask/MAlphaMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

namespace MAlphaMaskReferenceTest
{
using GraphicsReference::Image;
using GraphicsReference::Reader;
using GraphicsReference::ToMask;

// The meaning of params depends on kind. The first image is the mask before the call; a stretch
// has the source as its second.
struct Record
{
    std::uint32_t kind = 0;
    double params[16] = {};
    std::vector<Image> images;
    Image expected;
};

// The values are those stored in the file and also index the counters in the test.
enum Kind : std::uint32_t
{
    FillCircle = 1,
    FillRoundRectangle,
    Stretch
};

// One record as mask_ref.py writes it.
Record TakeRecord(Reader& reader)
{
    Record r;
    r.kind = reader.Word();
    reader.Take(r.params, sizeof r.params);
    std::uint32_t const images = reader.Word();
    // Checking good ends the loop once reading has failed, so a damaged count does not keep it
    // going.
    for (std::uint32_t k = 0; k < images && reader.good; ++k)
        r.images.push_back(reader.TakeImage(1));
    r.expected = reader.TakeImage(1);
    return r;
}

std::vector<Record> const& Records()
{
    // Read at the first call and kept for later ones.
    static std::vector<Record> const records =
        GraphicsReference::ReadRecords(DRIFT_MASK_REFERENCE, "DCMASKR1", TakeRecord);
    return records;
}

// The file stores doubles; this cuts one to an int, so it suits the whole-number parameters. The
// stretch corners are taken from params directly.
int P(Record const& r, int i)
{
    return int(r.params[i]);
}

// Takes four parameters in a row as x1, y1, x2, y2. The test uses it for target rectangles as well
// as for clips.
MRectT<int> Clip(Record const& r, int first)
{
    return MRectT<int>(P(r, first), P(r, first + 1), P(r, first + 2), P(r, first + 3));
}

TEST(MAlphaMaskReference, EveryRecordMatchesTheScript)
{
    std::vector<Record> const& records = Records();
    ASSERT_FALSE(records.empty()) << "reference file missing or malformed: " << DRIFT_MASK_REFERENCE;
    // Kinds start at 1, so slot 0 stays unused; an unknown kind leaves the test before it could
    // index past the end.
    int counts[4] = {};
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        Record const& r = records[i];
        ASSERT_GE(r.images.size(), 1u);
        MAlphaMask mask;
        ToMask(mask, r.images[0]);
        switch (r.kind)
        {
        case FillCircle:
        {
            mask.SetClipRect(Clip(r, 5));
            MVector2DT<int> const centre(P(r, 2), P(r, 3));
            auto const value = static_cast<unsigned char>(P(r, 1));
            // Parameter 0 selects the operation for circles, whereas for the other two kinds it is
            // the strength.
            if (P(r, 0) == 0)
                mask.FillCircle(centre, P(r, 4), MAlphaOp::Set{value});
            else
                mask.FillCircle(centre, P(r, 4), MAlphaOp::Add{value});
            break;
        }
        case FillRoundRectangle:
            mask.SetClipRect(Clip(r, 6));
            mask.FillRoundRectangle(Clip(r, 1), P(r, 5), MAlphaOp::Set{static_cast<unsigned char>(P(r, 0))});
            break;
        case Stretch:
        {
            ASSERT_EQ(r.images.size(), 2u);
            MAlphaMask source;
            ToMask(source, r.images[1]);
            mask.SetClipRect(Clip(r, 10));
            mask.StretchBlt(Clip(r, 1), source, float(r.params[5]), float(r.params[6]), float(r.params[7]),
                            float(r.params[8]), MAlphaOp::Set{static_cast<unsigned char>(P(r, 0))}, P(r, 9));
            break;
        }
        default:
            FAIL() << "unknown record kind " << r.kind;
        }
        ++counts[r.kind];
        std::string const difference = GraphicsReference::Difference(GraphicsReference::FromMask(mask), r.expected);
        EXPECT_EQ(difference, "") << "record " << i << " kind " << r.kind;
    }
    // The counts make a shortened reference fail: 41 radii with 12 records each are 492, and 20
    // rectangles with 13 radii and 4 variants are 1040.
    EXPECT_EQ(counts[FillCircle], 41 * 12);
    EXPECT_EQ(counts[FillRoundRectangle], 20 * 13 * 4);
    EXPECT_EQ(counts[Stretch], 160);
}
} // namespace MAlphaMaskReferenceTest
