/*
 * Checks the spectrogram picture pixel by pixel: FFT size, colours, orientation, the visible part
 * of the band axis and agreement with stored reference numbers. A test puts a signal into an
 * MAudioBuffer, sets level and sample range on the generator and lets GenerateBitmap write into a
 * Picture, whose bytes are read back with At. Row gives the expected place of a frequency.
 * Pictures start with a known fill, so pixels left unwritten can be told from drawn ones.
 */
#include "pictures/MAudioBufferSpectrumBitmapGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "buffers/MAudioBuffer.h"
#include "AudioTestSupport.h"
#include "files/AudioFileFixtures.h"

namespace
{
struct Picture
{
    std::vector<unsigned char> pixels;
    MAudioPixelArea area;
    // area points into the vector's storage, so pixels must not be resized while area is in use. A
    // pixel takes four bytes.
    Picture(int w, int h, unsigned char fill = 0x5A) : pixels(size_t(w) * size_t(h) * 4, fill)
    {
        area.width = w;
        area.height = h;
        area.pixels = pixels.data();
    }
    std::vector<unsigned char> At(int x, int y) const
    {
        unsigned char const* p = area.At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
};

void Sine(MAudioBuffer& b, double rate, double frequency, int length)
{
    b.Create(1, rate, length, 0);
    for (int i = 0; i < length; ++i)
        b.GetChannel(0)[i] = float(std::sin(2 * M_PI * frequency * i / rate));
}

// The pixel row of a frequency with the full band axis over F rows.
int Row(double frequency, int F)
{
    // The axis is logarithmic, 1024 bands from 20 Hz to 20 kHz, with low frequencies at the
    // bottom. 1000 Hz is band 579.9; over 400 rows that rounds to 227 rows up, which is row 172.
    const double band = 1024 * std::log(frequency / 20) / std::log(1000.0);
    return F - 1 - int(std::lround(band * F / 1024));
}
} // namespace

TEST(SpectrogramPicture, FFTSizeIsThePowerOfTwoNearestTo85Milliseconds)
{
    struct
    {
        double rate;
        int size;
    } const cases[] = {{48000, 4096}, {44100, 4096}, {22050, 2048}, {96000, 8192}, {8000, 512}, {0, 4}};
    // 48000 x 0.085 is 4080, next to 4096; 8000 x 0.085 is 680, closer to 512 than to 1024. A rate
    // of 0 gives the size 4.
    for (auto const& c : cases)
        EXPECT_EQ(MAudioBufferSpectrumBitmapGenerator::GetFFTSize(c.rate), c.size) << c.rate;
}

TEST(SpectrogramPicture, EmptyBitmapFailsAndEmptyBufferIsTransparent)
{
    MAudioBufferSpectrumBitmapGenerator generator;
    MAudioBuffer empty;
    Picture none(0, 10);
    EXPECT_EQ(AudioFiles::Failure([&] { generator.GenerateBitmap(empty, none.area); }).first,
              "Bitmap is not initialized.");
    Picture picture(8, 6);
    generator.GenerateBitmap(empty, picture.area);
    for (unsigned char byte : picture.pixels)
        ASSERT_EQ(byte, 0);
}

TEST(SpectrogramPicture, ASineIsWhiteAtItsBandAndSilenceTransparent)
{
    MAudioBuffer b;
    Sine(b, 48000, 1000, 48000);
    MAudioBufferSpectrumBitmapGenerator generator;
    generator.floor = -120;
    generator.ceiling = 0;
    // The range keeps 4096 samples, one FFT size at this rate, away from both ends of the buffer,
    // so the edges of the sine do not disturb the first and last columns.
    generator.firstSample = 4096;
    generator.lastSample = 48000 - 4096;
    const int C = 37, F = 400;
    Picture picture(C, F);
    generator.GenerateBitmap(b, picture.area);
    for (int x = 0; x < C; ++x)
    {
        ASSERT_EQ(picture.At(x, Row(1000, F)), (std::vector<unsigned char>{255, 255, 255, 255})) << x;
        ASSERT_EQ(picture.At(x, Row(50, F))[3], 0) << x;
        // Every pixel of every task's columns was written.
        for (int y = 0; y < F; ++y)
            ASSERT_NE(picture.At(x, y), (std::vector<unsigned char>{0x5A, 0x5A, 0x5A, 0x5A})) << x << "," << y;
    }
}

TEST(SpectrogramPicture, VerticalIsTheTransposedPictureAndViewsStretchTheBands)
{
    MAudioBuffer b;
    Sine(b, 44100, 3000, 20000);
    // The rising level makes the columns differ; with a steady sine a reversed time axis could go
    // unnoticed.
    for (int i = 0; i < 20000; ++i)
        b.GetChannel(0)[i] *= float(i) / 20000;
    MAudioBufferSpectrumBitmapGenerator generator;
    generator.floor = -90;
    generator.ceiling = -10;
    generator.lastSample = 19999;
    const int C = 23, F = 64;
    Picture horizontal(C, F), vertical(F, C);
    generator.GenerateBitmap(b, horizontal.area);
    generator.vertical = 1;
    generator.GenerateBitmap(b, vertical.area);
    // Frequency j counts from the bottom row in one picture and from the left column in the other,
    // while time i runs to the right or upwards.
    for (int i = 0; i < C; ++i)
        for (int j = 0; j < F; ++j)
            ASSERT_EQ(horizontal.At(i, F - 1 - j), vertical.At(j, C - 1 - i)) << i << "," << j;

    // The upper half of the band axis over all rows: row j shows band
    // 512 + j / 2, which the full view shows at row 2j' = 1024 + j rows of
    // a picture twice as tall.
    generator.vertical = 0;
    Picture full(C, 2048), upper(C, 1024);
    generator.GenerateBitmap(b, full.area);
    generator.viewStart = 0.5;
    generator.GenerateBitmap(b, upper.area);
    // Only even j fall on whole bands: j = 6 is band 515 in both pictures.
    for (int i = 0; i < C; ++i)
        for (int j = 0; j < 1024; j += 2)
            ASSERT_EQ(upper.At(i, 1023 - j), full.At(i, 2047 - (1024 + j))) << i << "," << j;
}

TEST(SpectrogramPicture, MatchesTheIndependentReference)
{
    // The signal and settings of make_spectrogram_fixture.py.
    const int length = 16384;
    MAudioBuffer b;
    b.Create(1, 48000, length, 0);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / 48000.0;
        const double chirp = 0.2 * std::exp(-t * 30) * std::sin(2 * M_PI * (200 * t + 4000 * t * t));
        b.GetChannel(0)[i] = float(0.5 * std::sin(2 * M_PI * 440 * t) + 0.05 * std::sin(2 * M_PI * 3000 * t) +
                                   0.005 * std::sin(2 * M_PI * 9000 * t) + chirp);
    }
    MAudioBufferSpectrumBitmapGenerator generator;
    generator.floor = -100;
    generator.ceiling = -20;
    generator.lastSample = length - 1;
    Picture picture(5, 64);
    generator.GenerateBitmap(b, picture.area);
    const auto expected = AudioTest::ReadNumberLines("pictures/fixtures/spectrogram.txt");
    ASSERT_EQ(expected.size(), 5u);
    int differing = 0;
    for (int x = 0; x < 5; ++x)
    {
        ASSERT_EQ(expected[size_t(x)].size(), 256u);
        for (int j = 0; j < 64; ++j)
            for (int q = 0; q < 4; ++q)
            {
                // A fixture line holds one column as 64 x 4 numbers from the lowest frequency up,
                // hence the flipped row 63 - j.
                const int want = int(expected[size_t(x)][size_t(j * 4 + q)]);
                const int got = picture.At(x, 63 - j)[size_t(q)];
                // Single against double precision may move a blend by a step.
                ASSERT_NEAR(got, want, 2) << x << "," << j << "," << q;
                differing += got != want;
            }
    }
    // Of the 5 x 64 x 4 = 1280 bytes fewer than 40 may differ, so a small shift of the whole
    // picture fails even within the tolerance of 2.
    EXPECT_LT(differing, 40);
}
