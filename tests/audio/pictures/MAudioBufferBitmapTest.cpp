/*
 * Checks how MAudioBuffer::CreateBitmap turns sample ranges into drawing calls, without a real
 * bitmap. A test fills a buffer through Fill, lets CreateBitmap draw on a RecordingCanvas and
 * compares the recorded texts, so the order of the calls counts as much as their coordinates. Few
 * samples are expected as joined lines, many samples as one stroke per pixel along the time axis.
 * The sample transforms are also called directly with known values, and an empty canvas must raise
 * an error.
 */
#include "buffers/MAudioBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/AudioFileFixtures.h"
#include "pictures/MWaveformCanvas.h"

namespace
{
// Records what the picture draws, one text per call.
struct RecordingCanvas : MWaveformCanvas
{
    int width, height;
    std::vector<std::string> calls;
    RecordingCanvas(int w, int h) : width(w), height(h) {}
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    void Line(int x0, int y0, int x1, int y1, MAudioColor c) override { Add("L", x0, y0, x1, y1, c); }
    void HLine(int x0, int x1, int y, MAudioColor c) override { Add("H", x0, x1, y, 0, c); }
    void VLine(int x, int y0, int y1, MAudioColor c) override { Add("V", x, y0, y1, 0, c); }
    void SetPen(int x, int y) override { Add("P", x, y, 0, 0, {}); }
    // Slots a call does not need are passed as 0, so H and V end their coordinates with a 0 and P
    // has three zeros after its position. Of the colour only red is kept, which is enough to tell
    // Even (10) from Odd (20).
    void Add(char const* kind, int a, int b, int c, int d, MAudioColor color)
    {
        calls.push_back(std::string(kind) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(c) + " " + std::to_string(d) + " " + std::to_string(color.r));
    }
};

constexpr MAudioColor Even{10, 0, 0, 255}, Odd{20, 0, 0, 255};

void Fill(MAudioBuffer& b, std::vector<std::vector<float>> const& channels)
{
    // The first channel sets the length, so there must be at least one channel and none may be
    // longer than the first.
    b.Create(int(channels.size()), 48000, int(channels[0].size()), 0);
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            b.GetChannel(int(c))[i] = channels[c][i];
}
} // namespace

TEST(WaveformPicture, FewSamplesDrawAPolylineFromTheMiddleOfTheEdge)
{
    MAudioBuffer b;
    Fill(b, {{0.0f, 1.0f, -1.0f, 0.5f}});
    RecordingCanvas canvas(9, 11);
    b.CreateBitmap(canvas, 0, 0, 3, -1, 1, Even, Odd, MAudioBuffer::BitmapTransformation::None);
    // n = 3 steps over 9 pixels: t = 0, 3, 6, 9; a(v) = trunc((1 - v) x 11 / 2).
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"L 0 5 3 0 10", "L 3 0 6 11 10", "L 6 11 9 2 10", "P 9 2 0 0 0"}));

    RecordingCanvas vertical(11, 9);
    b.CreateBitmap(vertical, 1, 0, 3, -1, 1, Even, Odd, MAudioBuffer::BitmapTransformation::None);
    // Time runs up from the bottom: the pen starts at (A/2, C - 1) and
    // sample 0 lies at C, like the last sample at C horizontally.
    EXPECT_EQ(vertical.calls, (std::vector<std::string>{"L 5 8 5 9 10", "L 5 9 0 6 10", "L 0 6 11 3 10",
                                                        "L 11 3 2 0 10", "P 2 0 0 0 0"}));
}

TEST(WaveformPicture, OneSampleDrawsALineAcrossAndNegativeRangesNothing)
{
    MAudioBuffer b;
    Fill(b, {{0.5f, 0.0f}, {-0.5f, 0.0f}});
    RecordingCanvas canvas(100, 40);
    // First and last sample are the same, so there is no step in time. Both channels share the
    // full height: 0.5 gives (1 - 0.5) x 20 = 10 and -0.5 gives 30, each in its channel's colour.
    b.CreateBitmap(canvas, 0, 0, 0, -1, 1, Even, Odd, MAudioBuffer::BitmapTransformation::None);
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"L 0 10 100 10 10", "L 0 30 100 30 20"}));
    canvas.calls.clear();
    b.CreateBitmap(canvas, 0, 1, 0, -1, 1, Even, Odd, MAudioBuffer::BitmapTransformation::None);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST(WaveformPicture, ColumnsJoinTheirNeighboursAndLimitToFullScale)
{
    std::vector<float> x(40, 0.0f);
    for (int i = 0; i < 10; ++i)
    {
        x[size_t(i)] = -0.5f;
        x[size_t(10 + i)] = -0.2f;
        x[size_t(20 + i)] = 0.5f;
        x[size_t(30 + i)] = i == 3 ? 3.0f : 0.0f;
    }
    MAudioBuffer b;
    Fill(b, {x});
    // 40 samples on 4 pixels make ten samples per column, so the blocks of ten above match the
    // columns.
    RecordingCanvas canvas(4, 100);
    b.CreateBitmap(canvas, 0, 0, 39, -1, 1, Even, Odd, MAudioBuffer::BitmapTransformation::None);
    // a(v) = trunc((1 - v) x 50). Column 0 reaches 0 from the start value;
    // column 2 is drawn from the -0.2 its neighbour ended at up to 0.5;
    // column 3 is limited to 1 and joins 0.5 down to its own 0.
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"V 0 50 75 0 10", "V 1 60 60 0 10", "V 2 25 60 0 10", "V 3 0 50 0 10"}));
}

TEST(WaveformPicture, TransformedColumnsFoldTheNegativeHalf)
{
    std::vector<float> x(20, 0.0f);
    // The first ten samples stay positive; the other ten alternate between -0.8 and 0.3, so the
    // second column crosses zero.
    for (int i = 0; i < 10; ++i)
        x[size_t(i)] = 0.3f, x[size_t(10 + i)] = i % 2 ? 0.3f : -0.8f;
    MAudioBuffer b;
    Fill(b, {x});
    RecordingCanvas canvas(2, 100);
    b.CreateBitmap(canvas, 0, 0, 19, 0, 1, Even, Odd, MAudioBuffer::BitmapTransformation::Abs);
    // a(v) = trunc((1 - v) x 100) (0.3 in single precision gives 69); a
    // column crossing 0 runs from a(0.8) to the far end of the axis.
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"V 0 69 100 0 10", "V 1 19 99 0 10"}));
    RecordingCanvas vertical(100, 2);
    b.CreateBitmap(vertical, 1, 0, 19, 0, 1, Even, Odd, MAudioBuffer::BitmapTransformation::Sqr);
    // Rows from the bottom up; 0.3 and 0.8 squared in single precision lie
    // just above 0.09 and 0.64.
    ASSERT_EQ(vertical.calls.size(), 2u);
    // Only the start is compared here, (1 - 0.09) x 100 cut down to 90. The second stroke is
    // compared whole; its y of 0 is the top row, where the later samples lie.
    EXPECT_EQ(vertical.calls[0].substr(0, 4), "H 90");
    EXPECT_EQ(vertical.calls[1], "H 35 99 0 0 10");
}

TEST(WaveformPicture, TransformsMatchTheirFormulas)
{
    // The dB cases fit scales that end at 0 dB: 0.01 is -40 dB, the middle of 80 dB, and 1e-3 is
    // -60 dB, the middle of 120 dB. 1e-5 (-100 dB) and 1e-7 (-140 dB) lie below their scales and
    // give 0.
    struct Case
    {
        double (*f)(double);
        double x, expected;
    } cases[] = {
        {MAudioBuffer::AudioSampleTransformNone, -0.3, -0.3}, {MAudioBuffer::AudioSampleTransformAbs, -0.3, 0.3},
        {MAudioBuffer::AudioSampleTransformSqr, -0.3, 0.09},  {MAudioBuffer::AudioSampleTransformdBLR1, 1e-5, 0.0},
        {MAudioBuffer::AudioSampleTransformdBLR1, 0.01, 0.5}, {MAudioBuffer::AudioSampleTransformdBLR1, -1.0, 1.0},
        {MAudioBuffer::AudioSampleTransformdBLR0, 1e-3, 0.5}, {MAudioBuffer::AudioSampleTransformdBLR0, 1e-7, 0.0},
    };
    for (auto const& c : cases)
        EXPECT_NEAR(c.f(c.x), c.expected, 1e-12) << c.x;
}

TEST(WaveformPicture, UnknownTransformationDrawsLikeNoneAndAnEmptyBitmapFails)
{
    MAudioBuffer b;
    Fill(b, {{0.25f, -0.75f, 0.5f}});
    RecordingCanvas none(50, 20), seven(50, 20);
    b.CreateBitmap(none, 0, 0, 2, -1, 1, Even, Odd, MAudioBuffer::BitmapTransformation::None);
    b.CreateBitmap(seven, 0, 0, 2, -1, 1, Even, Odd, MAudioBuffer::BitmapTransformation::Enum(7));
    EXPECT_EQ(none.calls, seven.calls);
    RecordingCanvas empty(0, 10);
    EXPECT_EQ(AudioFiles::Failure(
                  [&] { b.CreateBitmap(empty, 0, 0, 2, -1, 1, Even, Odd, MAudioBuffer::BitmapTransformation::None); })
                  .first,
              "Bitmap is not initialized.");
}
