// The mask's real-valued line against the visits that reference/lines_ref.py
// computes for the real walks: each visit's weight w is added at the
// operation's strength, min(255, d + ((w * (Value + 1)) >> 8)), in order.
#include "mask/MAlphaMask.h"

#include <gtest/gtest.h>

#include "reference/LinesReference.h"

namespace MAlphaMaskLineReferenceTest
{
// Runs each real walk of the reference at two strengths and compares the whole mask, so a pixel
// drawn outside the listed visits fails as well.
TEST(MAlphaMaskLineReference, RealLinesAddTheReferenceWeights)
{
    LinesReference::Reference const& ref = LinesReference::TheReference();
    ASSERT_FALSE(ref.walks.empty()) << "reference file missing or malformed: " << DRIFT_LINES_REFERENCE;
    int checked = 0, failures = 0;
    for (std::size_t i = 0; i < ref.walks.size(); ++i)
    {
        LinesReference::Walk const& w = ref.walks[i];
        if (w.kind != LinesReference::Real)
            continue;
        for (int value : {255, 100})
        {
            MAlphaMask mask;
            mask.Create(MVector2DT<int>(ref.width, ref.height));
            // A ground of 100 shows the saturation of the sum.
            mask.Fill(100);
            mask.SetClipRect(w.clip);
            std::vector<unsigned char> expected(mask.Coverage, mask.Coverage + std::size_t(ref.width) * ref.height);
            for (LinesReference::Visit const& v : w.visits)
            {
                unsigned char& d = expected[std::size_t(v.y) * ref.width + v.x];
                // A weight of 128 at value 100 adds (128 * 101) >> 8 = 50 and turns the ground of
                // 100 into 150. At value 255 a weight of 200 adds 200 and stops at 255. A pixel
                // visited twice gets both additions.
                d = static_cast<unsigned char>(std::min(255, d + ((v.coverage * (value + 1)) >> 8)));
            }
            mask.LineF(MVector2DT<double>(w.segment.x1, w.segment.y1), MVector2DT<double>(w.segment.x2, w.segment.y2),
                       MAlphaOp::Add{static_cast<unsigned char>(value)});
            bool const same = std::equal(expected.begin(), expected.end(), mask.Coverage);
            // Only the first ten mismatches are reported, but the counter goes on for the check at
            // the end.
            if (!same && failures++ < 10)
                ADD_FAILURE() << "walk " << i << " at value " << value;
            ++checked;
        }
    }
    EXPECT_EQ(failures, 0);
    // Each real walk counts twice, so this asks for at least 200 of them and catches a reference
    // that has hardly any.
    EXPECT_GE(checked, 400);
}

TEST(MAlphaMaskLineReference, NothingOnAnEmptyMaskOrClip)
{
    MAlphaMask empty;
    empty.LineF(MVector2DT<double>(0, 0), MVector2DT<double>(5, 5), MAlphaOp::Add{255});
    EXPECT_EQ(empty.Coverage, nullptr);
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(8, 8));
    // Written straight to the member: the left edge lies right of the right edge, so the clip is
    // empty although the mask has storage.
    mask.ClipRect = MRectT<int>(4, 4, 3, 3);
    mask.LineF(MVector2DT<double>(0, 0), MVector2DT<double>(7, 7), MAlphaOp::Add{255});
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(mask.Coverage[i], 0);
}
} // namespace MAlphaMaskLineReferenceTest
