#include "crossovers/MCrossoverLevel.h"
#include "crossovers/MCrossoverPanorama.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crossovers/CrossoverTestSupport.h"

// Two bands, threshold -20 dB, steepness 1 (transition zone -26 .. -14 dB):
// the band gains the level law gives at its edges, applied sample by sample
// from the detector levels, in float and double.
template <class T>
void CheckLevelTable()
{
    const double threshold[1] = {-20.0};
    MCrossoverLevel level;
    level.Initialize(2, threshold, 1.0);
    const std::vector<T> levels = {-20, -10, -30, -14};
    const double expected[2][4] = {{-6, -16, 0, -12}, {-6, 0, -16, 0}};
    const std::vector<T> in = {T(0.5), T(-0.25), T(1), T(0.125)};
    for (int band = 0; band < 2; ++band)
    {
        std::vector<T> out(4);
        level.Process(band, in.data(), out.data(), 4, levels.data());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[band][i], 20.0 * std::log10(out[size_t(i)] / in[size_t(i)]), 1e-5)
                << "band " << band << " level " << levels[size_t(i)];
    }
    // One band is the input; in place works.
    MCrossoverLevel one;
    one.Initialize(1, nullptr, 1.0);
    std::vector<T> same = in;
    one.Process(0, same.data(), same.data(), 4, levels.data());
    EXPECT_EQ(in, same);
}

TEST(CrossoverLevel, BandsFollowTheLevelLawSampleBySample)
{
    CheckLevelTable<float>();
    CheckLevelTable<double>();
}

// Two bands at position 0.5: band 0 takes 2/3 of the left and 1/3 of the
// right channel, band 1 the reverse; in Mid/Side mode the shares of mid and
// side add up to one half each. In both modes the bands add up to the input.
TEST(CrossoverPanorama, SharesAddUpToTheInput)
{
    const double half[1] = {0.5};
    MCrossoverPanorama pan;
    pan.Initialize(2, half, 0);
    EXPECT_NEAR(2.0 / 3, pan.GetShareA(0), 1e-15);
    EXPECT_NEAR(1.0 / 3, pan.GetShareB(0), 1e-15);
    EXPECT_NEAR(1.0 / 3, pan.GetShareA(1), 1e-15);
    EXPECT_NEAR(2.0 / 3, pan.GetShareB(1), 1e-15);

    const double positions[3] = {0.2, 0.5, 0.9};
    const std::vector<float> l = CrossoverTest::Noise<float>(64, 1), r = CrossoverTest::Noise<float>(64, 2);
    for (char midSide : {0, 1})
        for (int bands : {2, 4})
        {
            MCrossoverPanorama p;
            p.Initialize(bands, positions, midSide);
            double sumA = 0, sumB = 0;
            for (int b = 0; b < bands; ++b)
            {
                sumA += p.GetShareA(b);
                sumB += p.GetShareB(b);
            }
            EXPECT_NEAR(midSide ? 0.5 : 1.0, sumA, 1e-15);
            EXPECT_NEAR(midSide ? 0.5 : 1.0, sumB, 1e-15);
            std::vector<float> left(64, 0.0f), right(64, 0.0f), bl(64), br(64);
            for (int b = 0; b < bands; ++b)
            {
                p.Process(b, l.data(), r.data(), bl.data(), br.data(), 64);
                for (int i = 0; i < 64; ++i)
                {
                    left[size_t(i)] += bl[size_t(i)];
                    right[size_t(i)] += br[size_t(i)];
                }
            }
            for (int i = 0; i < 64; ++i)
            {
                ASSERT_NEAR(l[size_t(i)], left[size_t(i)], 1e-6) << int(midSide) << " " << bands;
                ASSERT_NEAR(r[size_t(i)], right[size_t(i)], 1e-6) << int(midSide) << " " << bands;
            }
        }
}

// The raw shares before normalisation: band i takes 1 - position i - 1 of
// the left (1 for band 0) and position i of the right (1 for the top band).
TEST(CrossoverPanorama, SharesFollowTheSplitPositions)
{
    const double positions[2] = {0.25, 0.75};
    MCrossoverPanorama pan;
    pan.Initialize(3, positions, 0);
    const double a[3] = {1.0, 0.75, 0.25}, b[3] = {0.25, 0.75, 1.0};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(a[i] / 2.0, pan.GetShareA(i), 1e-15) << i;
        EXPECT_NEAR(b[i] / 2.0, pan.GetShareB(i), 1e-15) << i;
    }
}

// After a re-initialisation with the same band count, each band's next block
// glides from the old shares (at sample 0) to one step short of the new ones;
// the block after uses the new shares. A new band count does not glide, and
// a call without samples still uses up the glide.
TEST(CrossoverPanorama, OneGlidePerBandAfterReinitialisation)
{
    const double first[1] = {0.5}, second[1] = {0.8};
    for (char midSide : {0, 1})
    {
        MCrossoverPanorama pan;
        pan.Initialize(2, first, midSide);
        EXPECT_FALSE(pan.IsGlidePending(0));
        const double oldA = pan.GetShareA(0), oldB = pan.GetShareB(0);
        pan.Initialize(2, second, midSide);
        ASSERT_TRUE(pan.IsGlidePending(0) && pan.IsGlidePending(1));
        const double newA = pan.GetShareA(0), newB = pan.GetShareB(0);

        const int n = 8;
        const std::vector<float> ones(n, 1.0f), zeros(n, 0.0f);
        std::vector<float> l(n), r(n);
        // Left only: panorama gives a * L and c * 0; Mid/Side gives a + c and a - c.
        pan.Process(0, ones.data(), zeros.data(), l.data(), r.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const double a = oldA + i * (newA - oldA) / n;
            const double c = oldB + i * (newB - oldB) / n;
            EXPECT_NEAR(midSide ? a + c : a, l[size_t(i)], 1e-6) << int(midSide) << " " << i;
        }
        EXPECT_FALSE(pan.IsGlidePending(0));
        pan.Process(0, ones.data(), zeros.data(), l.data(), r.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(midSide ? newA + newB : newA, l[size_t(i)], 1e-6);

        pan.Process(1, ones.data(), zeros.data(), l.data(), r.data(), 0);
        EXPECT_FALSE(pan.IsGlidePending(1));

        const double three[2] = {0.3, 0.6};
        pan.Initialize(3, three, midSide);
        for (int b = 0; b < 3; ++b)
            EXPECT_FALSE(pan.IsGlidePending(b)) << b;
    }
}

// A share of exactly 1 passes the samples untouched, in place too.
TEST(CrossoverPanorama, UnitShareIsACopy)
{
    MCrossoverPanorama pan;
    pan.Initialize(1, nullptr, 0);
    std::vector<double> l = CrossoverTest::Noise<double>(16, 4), r = CrossoverTest::Noise<double>(16, 5);
    const std::vector<double> l0 = l, r0 = r;
    pan.Process(0, l.data(), r.data(), l.data(), r.data(), 16);
    EXPECT_EQ(l0, l);
    EXPECT_EQ(r0, r);
}
