#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "delays/MDelaySeparateRead.h"

namespace
{
using Line = MDelaySeparateRead<float>;

// A line of length n holding values (oldest first), cursors at 0.
Line Holding(std::vector<float> const& values)
{
    Line line;
    line.SetCount(static_cast<int>(values.size()));
    line.Write(values.data(), static_cast<int>(values.size()));
    return line;
}

std::vector<float> Drain(Line& line, int n)
{
    std::vector<float> out(static_cast<std::size_t>(n));
    line.Read(out.data(), n);
    return out;
}

TEST(DelaySeparateRead, SetCountKeepsAnUnchangedLineAndRaisesShortLengthsToOne)
{
    Line line = Holding({1, 2, 3, 4});
    float x = 9;
    line.Read(&x, 1);
    EXPECT_FALSE(line.SetCount(4));
    EXPECT_EQ(line.GetReadCursor(), 1);
    EXPECT_EQ(Drain(line, 3), (std::vector<float>{2, 3, 4}));
    for (int count : {0, -5})
    {
        Line fresh;
        EXPECT_TRUE(fresh.SetCount(count));
        EXPECT_EQ(fresh.GetLength(), 1);
    }
}

TEST(DelaySeparateRead, LengthChangeStretchesTheStoredSignalAndBack)
{
    Line line = Holding({1, 2, 3, 4});
    EXPECT_TRUE(line.SetCount(7));
    EXPECT_EQ(line.GetReadCursor(), 0);
    EXPECT_EQ(line.GetWriteCursor(), 0);
    std::vector<float> const stretched(line.GetBuffer().GetData(), line.GetBuffer().GetData() + 7);
    EXPECT_EQ(stretched, (std::vector<float>{1, 1.5f, 2, 2.5f, 3, 3.5f, 4}));
    EXPECT_TRUE(line.SetCount(4));
    EXPECT_EQ(Drain(line, 4), (std::vector<float>{1, 2, 3, 4}));
}

TEST(DelaySeparateRead, EnsureBeginningKeepsWhatTheLineDelivers)
{
    Line line = Holding({1, 2, 3, 4, 5});
    float const more[3] = {6, 7, 8};
    float out[3];
    line.Read(out, 3);
    line.Write(more, 3);
    ASSERT_EQ(line.GetWriteCursor(), 3);
    line.EnsureBeginning();
    EXPECT_EQ(line.GetWriteCursor(), 0);
    EXPECT_EQ(Drain(line, 5), (std::vector<float>{4, 5, 6, 7, 8}));
}

TEST(DelaySeparateRead, EnsureBeginningKeepsAReadAheadOfTheWrite)
{
    Line line = Holding({1, 2, 3, 4, 5, 6});
    float out[2];
    line.Read(out, 2);
    float const one[2] = {7, 8};
    line.Write(one, 2);
    line.Read(out, 2); // pending: read two ahead of the write
    line.EnsureBeginning();
    EXPECT_EQ(line.GetWriteCursor(), 0);
    EXPECT_EQ(Drain(line, 2), (std::vector<float>{5, 6}));
}

TEST(DelaySeparateRead, BlocksOfEveryLengthDelayByTheLength)
{
    int const length = 5;
    int const total = 3000;
    for (bool inPlace : {false, true})
        for (int block : {1, 15, 16, 127, 128, 1000})
        {
            Line line;
            line.SetCount(length);
            std::vector<float> in(total, 0.0f), out(total, -1.0f);
            for (int i = 0; i < total; ++i)
                in[i] = static_cast<float>((i * 7919) % 101) - 50.0f;
            std::vector<float> work = in;
            for (int at = 0; at < total; at += block)
            {
                int const n = std::min(block, total - at);
                if (inPlace)
                    line.ProcessSamples(work.data() + at, n);
                else
                    line.ProcessSamples(in.data() + at, out.data() + at, n);
            }
            std::vector<float> const& result = inPlace ? work : out;
            for (int i = 0; i < total; ++i)
                ASSERT_EQ(result[i], i < length ? 0.0f : in[i - length]) << "block " << block << " at " << i;
        }
}

TEST(DelaySeparateRead, LongLinesGiveMemoryBackWhenTheyShrink)
{
    Line line;
    line.SetCount(3000000);
    EXPECT_GE(line.GetBuffer().GetCapacity(), 3000000);
    line.SetCount(1300000);
    EXPECT_EQ(line.GetBuffer().GetCapacity(), 2097152);
    // Room past a long line's end comes out of the storage it has.
    line.ReserveSpare(1024);
    EXPECT_GE(line.GetSpare(), 1024);
    EXPECT_EQ(line.GetBuffer().GetCapacity(), 2097152);
    line.SetCount(2097000);
    line.ReserveSpare(1024);
    EXPECT_EQ(line.GetBuffer().GetCapacity(), 2097152);
    EXPECT_LT(line.GetSpare(), 1024);
    line.SetCount(1000);
    EXPECT_EQ(line.GetBuffer().GetCapacity(), 2097152); // short lines keep their storage
    line.Clear();
    EXPECT_EQ(line.GetLength(), 0);
    EXPECT_EQ(line.GetBuffer().GetCapacity(), 0);
}

// Reserving storage keeps what the line delivers, and room past the end
// taken within it afterwards needs no new block.
TEST(DelaySeparateRead, ReserveKeepsTheRingAndHoldsTheSpareItWasTakenFor)
{
    Line line = Holding({1, 2, 3, 4, 5, 6, 7});
    float const moved[3] = {8, 9, 10};
    Drain(line, 3);
    line.Write(moved, 3);
    line.Reserve(7 + 1000);
    EXPECT_EQ(line.GetBuffer().GetCapacity(), 1024);
    EXPECT_EQ(line.GetLength(), 7);
    EXPECT_EQ(line.GetSpare(), 0);
    float const* const block = line.GetBuffer().GetData();
    line.Reserve(100); // smaller than the storage: nothing changes
    line.ReserveSpare(1000);
    EXPECT_EQ(line.GetBuffer().GetData(), block);
    EXPECT_EQ(line.GetBuffer().GetCapacity(), 1024);
    EXPECT_EQ(line.GetSpare(), 1000);
    EXPECT_EQ(Drain(line, 7), (std::vector<float>{4, 5, 6, 7, 8, 9, 10}));
}
} // namespace

// Reading in place: the run from ReadPointer and then the ring's start hold
// what Read delivers, and SkipRead moves the cursor as Read does, across the
// wrap and for the whole length.
TEST(DelaySeparateRead, ReadPointerAndRunHoldWhatReadDelivers)
{
    Line read = Holding({1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
    Line skipped = Holding({1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
    float next = 6.0f;
    for (int n : {2, 3, 4, 1, 5, 5, 3})
    {
        std::vector<float> const expected = Drain(read, n);
        std::vector<float> got;
        float const* ring = skipped.GetBuffer().GetData();
        int const run = skipped.ReadRun();
        for (int i = 0; i < n; ++i)
            got.push_back(i < run ? skipped.ReadPointer()[i] : ring[i - run]);
        skipped.SkipRead(n);
        EXPECT_EQ(expected, got) << "read of " << n;
        EXPECT_EQ(read.GetReadCursor(), skipped.GetReadCursor());
        std::vector<float> fresh;
        for (int i = 0; i < n; ++i)
            fresh.push_back(next++);
        read.Write(fresh.data(), n);
        skipped.Write(fresh.data(), n);
    }
}

// Running through the ring's end: a line whose chunks are read and written
// in one run past its end (the start mirrored there first, the samples past
// it moved to the start after) delivers and holds what Read and Write give,
// whatever the cursor when a chunk passes the end.
TEST(DelaySeparateRead, ChunksRunThroughTheEndAsReadAndWriteTakeThem)
{
    std::vector<float> values;
    for (int i = 0; i < 7; ++i)
        values.push_back(static_cast<float>(i + 1));
    Line plain = Holding(values);
    Line run = Holding(values);
    run.ReserveSpare(6);
    EXPECT_GE(run.GetSpare(), 6);
    EXPECT_EQ(run.GetLength(), 7);
    float next = 100.0f;
    for (int n : {3, 6, 2, 5, 1, 4, 6, 6, 7, 3})
    {
        std::vector<float> const expected = Drain(plain, n);
        int const past = n - run.ReadRun();
        if (past > 0)
            run.MirrorStart(past);
        std::vector<float> const got(run.ReadPointer(), run.ReadPointer() + n);
        EXPECT_EQ(expected, got) << "read of " << n;
        std::vector<float> fresh;
        for (int i = 0; i < n; ++i)
            fresh.push_back(next++);
        plain.Write(fresh.data(), n);
        std::copy(fresh.begin(), fresh.end(), run.WritePointer());
        run.SkipRead(n);
        run.SkipWriteRun(n);
        EXPECT_EQ(plain.GetReadCursor(), run.GetReadCursor());
        EXPECT_EQ(plain.GetWriteCursor(), run.GetWriteCursor());
        std::vector<float> const ring(run.GetBuffer().GetData(), run.GetBuffer().GetData() + 7);
        EXPECT_EQ(std::vector<float>(plain.GetBuffer().GetData(), plain.GetBuffer().GetData() + 7), ring)
            << "after " << n;
    }
    // What lies past the end never reaches the ring: a longer line stretches
    // the ring alone.
    plain.SetCount(12);
    run.SetCount(12);
    EXPECT_EQ(Drain(plain, 12), Drain(run, 12));
}

// The samples past the end are copied from the ring's start only where they
// no longer equal it: chunks that run through the end, mixed with writes of
// every other kind (through Write, in place with SkipWrite, through
// ProcessSamples, a rotation), deliver and hold what a line that only reads
// and writes gives, with the read cursor on the write cursor and ahead of it.
TEST(DelaySeparateRead, RunsThroughTheEndMixedWithOtherWritesReadWhatWasWritten)
{
    enum Kind
    {
        Run,
        Copy,
        InPlace,
        Process,
        Rotate
    };
    for (int lead : {0, 3})
        for (int length : {7, 12})
        {
            std::vector<float> values;
            for (int i = 0; i < length; ++i)
                values.push_back(static_cast<float>(i + 1));
            Line plain = Holding(values);
            Line run = Holding(values);
            run.ReserveSpare(6);
            std::vector<float> led(static_cast<std::size_t>(lead) + 1);
            plain.Read(led.data(), lead);
            run.Read(led.data(), lead);
            float next = 100.0f;
            unsigned state = 12345u + static_cast<unsigned>(length + lead);
            auto draw = [&state](unsigned range)
            {
                state = state * 1103515245u + 12345u;
                return static_cast<int>((state >> 16) % range);
            };
            for (int step = 0; step < 600; ++step)
            {
                // Mostly runs, so that one passes the end soon after another write.
                int const pick = draw(8);
                Kind const kind = pick < 4 ? Run : static_cast<Kind>(pick - 3);
                int const n = 1 + draw(6);
                std::vector<float> fresh;
                for (int i = 0; i < n; ++i)
                    fresh.push_back(next++);
                std::vector<float> const expected =
                    kind == Rotate || kind == Process ? std::vector<float>() : Drain(plain, n);
                std::vector<float> got;
                switch (kind)
                {
                case Run:
                {
                    int const past = n - run.ReadRun();
                    if (past > 0)
                        run.MirrorStart(past);
                    got.assign(run.ReadPointer(), run.ReadPointer() + n);
                    run.SkipRead(n);
                    std::copy(fresh.begin(), fresh.end(), run.WritePointer());
                    run.SkipWriteRun(n);
                    break;
                }
                case Copy:
                    got = Drain(run, n);
                    run.Write(fresh.data(), n);
                    break;
                case InPlace:
                {
                    got = Drain(run, n);
                    int const first = std::min(n, run.WriteRun());
                    std::copy(fresh.begin(), fresh.begin() + first, run.WritePointer());
                    std::copy(fresh.begin() + first, fresh.end(), run.WriteBuffer());
                    run.SkipWrite(n);
                    break;
                }
                case Process:
                {
                    std::vector<float> a(fresh), b(fresh);
                    plain.ProcessSamples(a.data(), n);
                    run.ProcessSamples(b.data(), n);
                    EXPECT_EQ(a, b) << "step " << step;
                    break;
                }
                case Rotate:
                    plain.EnsureBeginning();
                    run.EnsureBeginning();
                    break;
                }
                if (kind != Process && kind != Rotate)
                {
                    plain.Write(fresh.data(), n);
                    ASSERT_EQ(expected, got) << "length " << length << " lead " << lead << " step " << step;
                }
                ASSERT_EQ(plain.GetReadCursor(), run.GetReadCursor());
                ASSERT_EQ(plain.GetWriteCursor(), run.GetWriteCursor());
                ASSERT_EQ(std::vector<float>(plain.GetBuffer().GetData(), plain.GetBuffer().GetData() + length),
                          std::vector<float>(run.GetBuffer().GetData(), run.GetBuffer().GetData() + length))
                    << "length " << length << " lead " << lead << " step " << step;
            }
        }
}

namespace MDelaySeparateReadTestFile
{
// A line whose chunks pass its end in runs, one after another with nothing
// else looking at its ring in between, delivers what Read and Write give:
// chunks of every length up to the room past the end (one sample, short, a
// vector's and longer), each run passing the end by more or by less than
// the one before, and the line looked at now and then only through a copy
// (read out whole, in one read and up to the ring's end first, and moved on
// by a plain step), so that the samples a run left past the end wait there
// for the next one; the new samples written in place or through Write. Long
// lines and lines shorter than their room; reads on the writes, ahead of
// them and behind (a line whose writes lead its reads by more than its room
// passes the end in plain writes with samples still lent).
TEST(DelaySeparateRead, RunAfterRunThroughTheEndDeliversWhatWasWritten)
{
    constexpr int chunks[] = {1, 3, 7, 8, 31, 32, 33, 255, 1024, 4097};
    struct Case
    {
        int length;
        int room;
    };
    for (int lead : {-12, -3, 0, 3})
        for (Case c : {Case{7, 6}, Case{12, 12}, Case{40, 33}, Case{40, 6}, Case{300, 255}, Case{300, 8},
                       Case{1100, 1024}, Case{5000, 4097}})
        {
            std::vector<float> values;
            for (int i = 0; i < c.length; ++i)
                values.push_back(static_cast<float>(i + 1));
            Line plain = Holding(values);
            Line run = Holding(values);
            run.ReserveSpare(c.room);
            ASSERT_GE(run.GetSpare(), c.room);
            // The read cursor ahead of the writes or behind them (by more
            // than some lines' room).
            std::vector<float> led(12, 50.0f);
            if (lead > 0)
            {
                plain.Read(led.data(), lead);
                run.Read(led.data(), lead);
            }
            else if (lead < 0)
            {
                plain.Write(led.data(), -lead);
                run.Write(led.data(), -lead);
            }
            float next = 100.0f;
            int runs = 0;
            for (int step = 0; step < 400; ++step)
            {
                int const n = std::min(chunks[(step * 7 + step / 3) % std::size(chunks)], c.length);
                std::vector<float> fresh;
                for (int i = 0; i < n; ++i)
                    fresh.push_back(next++);
                std::vector<float> const expected = Drain(plain, n);
                plain.Write(fresh.data(), n);
                int const past = n - run.ReadRun();
                std::vector<float> got;
                int const writePast = n - run.WriteRun();
                if (past > 0 && past <= run.GetSpare())
                {
                    run.MirrorStart(past);
                    got.assign(run.ReadPointer(), run.ReadPointer() + n);
                    run.SkipRead(n);
                    // Every third through Write (and the writes that pass the
                    // end by more than the room).
                    if (step % 3 == 0 || writePast > run.GetSpare())
                        run.Write(fresh.data(), n);
                    else
                    {
                        std::copy(fresh.begin(), fresh.end(), run.WritePointer());
                        run.SkipWriteRun(n);
                    }
                    ++runs;
                }
                else
                {
                    // Within the ring, in place or through Write.
                    int const first = std::min(n, run.ReadRun());
                    got.assign(run.ReadPointer(), run.ReadPointer() + first);
                    if (n > first)
                        got.insert(got.end(), run.GetBuffer().GetData(), run.GetBuffer().GetData() + (n - first));
                    run.SkipRead(n);
                    if (step % 3 == 0)
                        run.Write(fresh.data(), n);
                    else
                    {
                        if (n <= run.WriteRun())
                            std::copy(fresh.begin(), fresh.end(), run.WritePointer());
                        else
                        {
                            std::copy(fresh.begin(), fresh.begin() + run.WriteRun(), run.WritePointer());
                            std::copy(fresh.begin() + run.WriteRun(), fresh.end(), run.WriteBuffer());
                        }
                        run.SkipWrite(n);
                    }
                }
                ASSERT_EQ(expected, got) << "length " << c.length << " lead " << lead << " step " << step << " chunk "
                                         << n;
                ASSERT_EQ(plain.GetReadCursor(), run.GetReadCursor());
                ASSERT_EQ(plain.GetWriteCursor(), run.GetWriteCursor());
                if (step % 5 == 4)
                {
                    // Read whole in one read, and up to the ring's end first,
                    // then the rest.
                    {
                        Line once = run;
                        Line plainOnce = plain;
                        ASSERT_EQ(Drain(plainOnce, c.length), Drain(once, c.length))
                            << "length " << c.length << " lead " << lead << " step " << step;
                    }
                    Line copy = run;
                    Line reference = plain;
                    auto whole = [&c](Line& line)
                    {
                        std::vector<float> out = Drain(line, line.ReadRun());
                        if (int const rest = c.length - static_cast<int>(out.size()); rest > 0)
                        {
                            std::vector<float> const more = Drain(line, rest);
                            out.insert(out.end(), more.begin(), more.end());
                        }
                        return out;
                    };
                    ASSERT_EQ(whole(reference), whole(copy))
                        << "length " << c.length << " lead " << lead << " step " << step;
                    std::vector<float> a(fresh), b(fresh);
                    reference.ProcessSamples(a.data(), n);
                    copy.ProcessSamples(b.data(), n);
                    ASSERT_EQ(a, b) << "length " << c.length << " step " << step;
                }
            }
            EXPECT_GT(runs, 3) << "length " << c.length << " lead " << lead;
            // The ring as a whole, and a longer line stretched from it.
            ASSERT_EQ(std::vector<float>(plain.GetBuffer().GetData(), plain.GetBuffer().GetData() + c.length),
                      std::vector<float>(run.GetBuffer().GetData(), run.GetBuffer().GetData() + c.length));
            plain.SetCount(c.length + 5);
            run.SetCount(c.length + 5);
            EXPECT_EQ(Drain(plain, c.length + 5), Drain(run, c.length + 5));
        }
}
} // namespace MDelaySeparateReadTestFile
