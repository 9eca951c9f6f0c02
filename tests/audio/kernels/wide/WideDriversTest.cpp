// The drivers of the wide builds, through the recording test families: which
// form computes which element, the second input's index rule, the split
// driver's position and in-place calls. Both wide builds are called
// directly.

#include "kernels/wide/WideProbe.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Record1 = void (*)(float*, const float*, int);
using RecordDouble = void (*)(double*, const double*, int);
constexpr Record1 record1[] = {&WideProbe_Record1to1_AVX2, &WideProbe_Record1to1_AVX512};
constexpr RecordDouble recordDouble[] = {&WideProbe_RecordDouble_AVX2, &WideProbe_RecordDouble_AVX512};

// The forms as letters: b a full block, h the half block, s a single
// element, . untouched.
template <typename T>
std::string Forms(const std::vector<T>& out, const std::vector<T>& in, int count)
{
    std::string forms;
    for (int i = 0; i < static_cast<int>(out.size()); ++i)
    {
        const T mark = out[i] - in[i];
        forms += i >= count && out[i] == T(-1) ? '.'
                 : mark == T(1000)             ? 'b'
                 : mark == T(2000)             ? 'h'
                 : mark == T(3000)             ? 's'
                                               : '?';
    }
    return forms;
}
} // namespace

// The walk: 8-lane blocks, one 4-lane block, at most three single elements
// (doubles: 4, one 2, one single); nothing for a count of 0 or less.
TEST(WideDrivers, WalkComputesEachElementInItsForm)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const struct
    {
        int count;
        const char* floats;
        const char* doubles;
    } cases[] = {
        {-3, "................", "................"}, {0, "................", "................"},
        {1, "s...............", "s..............."},  {3, "sss.............", "hhs............."},
        {4, "hhhh............", "bbbb............"},  {7, "hhhhsss.........", "bbbbhhs........."},
        {8, "bbbbbbbb........", "bbbbbbbb........"},  {12, "bbbbbbbbhhhh....", "bbbbbbbbbbbb...."},
        {15, "bbbbbbbbhhhhsss.", "bbbbbbbbbbbbhhs."},
    };
    for (int build = 0; build < 2; ++build)
        for (const auto& c : cases)
        {
            std::vector<float> in(16), out(16, -1.0f);
            std::vector<double> inD(16), outD(16, -1.0);
            for (int i = 0; i < 16; ++i)
            {
                in[i] = static_cast<float>(i);
                inD[i] = i;
            }
            record1[build](out.data(), in.data(), c.count);
            recordDouble[build](outD.data(), inD.data(), c.count);
            EXPECT_EQ(Forms(out, in, c.count), c.floats) << "count " << c.count << " build " << build;
            EXPECT_EQ(Forms(outD, inD, c.count), c.doubles) << "count " << c.count << " build " << build;
        }
}

// A control array whose values repeat 8 times read with shift 0 gives what
// the compact array gives with shift 3, at any offset.
TEST(WideDrivers, ShiftZeroOnRepeatedControlMatchesShiftThree)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const int count = 37;
    std::vector<float> a(count), compact(8), repeated(64);
    for (int i = 0; i < count; ++i)
        a[i] = 0.25f * static_cast<float>(i);
    for (int k = 0; k < 8; ++k)
        compact[k] = static_cast<float>(k * k) + 0.5f;
    for (int k = 0; k < 64; ++k)
        repeated[k] = compact[k >> 3];
    for (const int offset : {0, 5})
    {
        std::vector<float> byShift0(count), byShift3(count);
        WideProbe_Record2Sto1_AVX2(byShift0.data(), a.data(), repeated.data(), offset, 0, count);
        WideProbe_Record2Sto1_AVX2(byShift3.data(), a.data(), compact.data(), offset, 3, count);
        EXPECT_EQ(byShift0, byShift3) << "offset " << offset;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(byShift3[i], a[i] - compact[(offset + i) >> 3] + WideProbeMark(i, count, 8)) << i;
    }
}

// Shift 30 with offset 0 reads control[0] for every element; the shift
// counts by its low 5 bits, so 62 is 30 again.
TEST(WideDrivers, ShiftThirtyReadsTheFirstControlValue)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const int count = 29;
    std::vector<float> a(count, 1.0f), control = {0.75f};
    for (const int shift : {30, 62})
    {
        std::vector<float> out(count);
        WideProbe_Record2Sto1_AVX512(out.data(), a.data(), control.data(), 0, shift, count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(out[i], 0.25f + WideProbeMark(i, count, 8)) << "shift " << shift << " element " << i;
    }
}

// The split driver: from position 0 it runs the blocks and returns the
// first element it left; from count - 3, or for a count of 0 or less, it
// runs nothing and leaves position alone.
TEST(WideDrivers, SplitDriverStopsWhereSingleElementsBegin)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    std::vector<float> a(15, 2.0f), control(15, 0.5f);
    const struct
    {
        int count;
        int start;
        int end;
    } cases[] = {{15, 0, 12}, {15, 12, 12}, {8, 0, 8}, {7, 0, 4}, {3, 0, 0}, {0, 0, 0}, {-2, 0, 0}, {11, 3, 11}};
    for (const auto& c : cases)
    {
        std::vector<float> out(15, -1.0f);
        int position = c.start;
        WideProbe_Record2Sto1Blocks_AVX2(out.data(), a.data(), control.data(), 0, 0, position, c.count);
        EXPECT_EQ(position, c.end) << "count " << c.count << " from " << c.start;
        for (int i = 0; i < 15; ++i)
        {
            const bool computed = i >= c.start && i < c.end;
            EXPECT_EQ(out[i] == -1.0f, !computed) << "count " << c.count << " element " << i;
        }
    }
}

// In place: the output over an input gives what separate arrays give.
TEST(WideDrivers, InPlaceGivesTheSeparateResult)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const int count = 23;
    std::vector<float> a(count), b(count);
    for (int i = 0; i < count; ++i)
    {
        a[i] = 0.1f * static_cast<float>(i) - 1.0f;
        b[i] = 0.03f * static_cast<float>(i * i);
    }
    std::vector<float> separate(count), inPlace = a;
    WideProbe_Record2to1_AVX2(separate.data(), a.data(), b.data(), count);
    WideProbe_Record2to1_AVX2(inPlace.data(), inPlace.data(), b.data(), count);
    EXPECT_EQ(inPlace, separate);
    std::vector<float> sines(count), sinesInPlace = a;
    WideProbe_LaneFloat_AVX2(sines.data(), a.data(), count, static_cast<int>(WideProbeFunction::Sin));
    WideProbe_LaneFloat_AVX2(sinesInPlace.data(), sinesInPlace.data(), count, static_cast<int>(WideProbeFunction::Sin));
    EXPECT_EQ(sinesInPlace, sines);
}

// The records of the manual driver: two words per element, the blocks
// reading them themselves.
TEST(WideDrivers, ManualDriverHandsEachElementItsRecord)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const int count = 13;
    std::vector<std::int32_t> records(2 * count);
    for (int i = 0; i < count; ++i)
    {
        records[2 * i] = 0x100 * i + 64; // fraction word: 64 / 256
        records[2 * i + 1] = 0x10000 + 3 * i;
    }
    std::vector<float> out(count);
    WideProbe_RecordManual_AVX2(out.data(), records.data(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(out[i], static_cast<float>(3 * i) + 0.25f + WideProbeMark(i, count, 8)) << i;
}
