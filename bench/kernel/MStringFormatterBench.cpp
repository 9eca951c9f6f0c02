// Text copy, append and formatting against the standard library's
// std::u16string and snprintf, plus the comparisons and the hash that every
// keyed lookup pays for.
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace
{

// Builds a text of the given length from the repeating alphabet, so unit 27 is 'b'. It writes
// straight into the string's buffer rather than appending.
MStringT<60> WideText(int length)
{
    MStringT<60> text;
    // Has to come before GetBuffer: the loop below writes length units through that pointer
    // without any check of its own.
    text.PrepareToModifyAndResize(length);
    MChar* buffer = text.GetBuffer();
    for (int i = 0; i < length; ++i)
        buffer[i] = MChar(static_cast<char16_t>(u'a' + i % 26));
    // Set once the units are in place, so the text ends after exactly the units written.
    text.SetLength(length);
    return text;
}

// Produces the same units as WideText, so both sides of a comparison work on equal content.
std::u16string StdText(int length)
{
    std::u16string text;
    for (int i = 0; i < length; ++i)
        text.push_back(static_cast<char16_t>(u'a' + i % 26));
    return text;
}

// Copy: short texts are inline in both; long ones share a block here and
// are copied by std::u16string.
void CopyText(benchmark::State& state)
{
    // The source outlives each copy, so dropping a copy of a shared block never frees that block
    // inside the loop.
    MStringT<60> const text = WideText(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        MStringT<60> copy(text);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(CopyText)->Arg(8)->Arg(40)->Arg(200)->Arg(4000);

void CopyStdU16String(benchmark::State& state)
{
    std::u16string const text = StdText(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::u16string copy(text);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(CopyStdU16String)->Arg(8)->Arg(40)->Arg(200)->Arg(4000);

// Append: a name built from a few pieces, as labels and paths are.
void AppendPieces(benchmark::State& state)
{
    MStringT<60> const piece = WideText(12);
    int const pieces = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        MStringT<60> text("Prefix ");
        // Each round adds 12 + 1 units to the 7 of the prefix, so the text ends at 33 units for 2
        // pieces and at 215 for 16.
        for (int i = 0; i < pieces; ++i)
            text << piece << "/";
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(AppendPieces)->Arg(2)->Arg(16);

void AppendStdU16String(benchmark::State& state)
{
    std::u16string const piece = StdText(12);
    int const pieces = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::u16string text(u"Prefix ");
        for (int i = 0; i < pieces; ++i)
        {
            text += piece;
            text += u'/';
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(AppendStdU16String)->Arg(2)->Arg(16);

// The two appends in the same run, rounds alternating: "ratio" is our time
// over std::u16string's (the target is within 1.2).
void AppendPiecesAgainstStdU16String(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    MStringT<60> const piece = WideText(12);
    std::u16string const stdPiece = StdText(12);
    int const pieces = static_cast<int>(state.range(0));
    // One timed stretch holds 64 builds, which spreads the cost of reading the clock over them. An
    // iteration therefore covers 128 builds, 64 of each kind, and the time the library reports is
    // for both together; the ratio is the figure to read.
    constexpr int Rounds = 64;
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        auto const start = Clock::now();
        for (int r = 0; r < Rounds; ++r)
        {
            MStringT<60> text("Prefix ");
            for (int i = 0; i < pieces; ++i)
                text << piece << "/";
            benchmark::DoNotOptimize(text);
        }
        // One clock reading ends our stretch and starts the reference's. Alternating the two
        // within each iteration lets slow changes in machine speed affect both alike.
        auto const middle = Clock::now();
        for (int r = 0; r < Rounds; ++r)
        {
            std::u16string text(u"Prefix ");
            for (int i = 0; i < pieces; ++i)
            {
                text += stdPiece;
                text += u'/';
            }
            benchmark::DoNotOptimize(text);
        }
        ours += std::chrono::duration<double>(middle - start).count();
        reference += std::chrono::duration<double>(Clock::now() - middle).count();
    }
    // Divides the sums over all iterations, so long rounds weigh more than in a mean of per-round
    // ratios. A reference time of zero gives 0 instead of a division by zero.
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(AppendPiecesAgainstStdU16String)->Arg(2)->Arg(16);

// Format: a time text and a value display.
void FormatTime(benchmark::State& state)
{
    long long second = 0;
    for (auto _ : state)
    {
        // Built inside the loop, so handling the pattern is part of the cost, as it is for
        // snprintf, which reads its format on each call.
        MStringFormatter formatter(MStringT<60>("{0:02}:{1:02}:{2:02}.{3}"));
        // The seconds run from 0 to 59 and repeat, so the input changes each time while the padded
        // text keeps its length, as in 12:34:07.5.
        formatter.arg(12ll).arg(34ll).arg(second++ % 60).arg(5ll);
        benchmark::DoNotOptimize(formatter.GetString());
    }
}
BENCHMARK(FormatTime);

void FormatTimeSnprintf(benchmark::State& state)
{
    long long second = 0;
    for (auto _ : state)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld.%lld", 12ll, 34ll, second++ % 60, 5ll);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(FormatTimeSnprintf);

void FormatValue(benchmark::State& state)
{
    double value = 0.125;
    for (auto _ : state)
    {
        MStringFormatter formatter(MStringT<60>("{0;+.02} dB at {1} Hz"));
        formatter.arg(value).arg(440ll);
        benchmark::DoNotOptimize(formatter.GetString());
        // Both 0.125 and the step are exact in binary, so the series 0.125, 0.375, 0.625 gathers
        // no error. Each of these values lies halfway between two numbers of two decimals, which
        // makes every conversion a rounding case.
        value += 0.25;
    }
}
BENCHMARK(FormatValue);

void FormatValueSnprintf(benchmark::State& state)
{
    // Same start and step as in FormatValue, so both format the same series.
    double value = 0.125;
    for (auto _ : state)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%+.2f dB at %lld Hz", value, 440ll);
        benchmark::DoNotOptimize(text);
        value += 0.25;
    }
}
BENCHMARK(FormatValueSnprintf);

void FormatMessageWithText(benchmark::State& state)
{
    MStringT<60> const path = WideText(80);
    for (auto _ : state)
    {
        // The pattern has 31 units besides its placeholders, so with the 80-unit path inserted
        // twice the message is 191 units long.
        MStringFormatter formatter(MStringT<60>("Could not rename file \"{0}\" to \"{1}\"."));
        formatter.arg(path).arg(path);
        benchmark::DoNotOptimize(formatter.GetString());
    }
}
BENCHMARK(FormatMessageWithText);

void ScanTime(benchmark::State& state)
{
    MStringT<60> const text("01:02:03.5");
    for (auto _ : state)
    {
        int hour = 0, minute = 0, second = 0, fraction = 0;
        // The arguments are filled in the order of the placeholders: 1, 2, 3 and 5 for this text.
        // The scanner is a temporary, so the whole chain has to stay in one statement.
        MStringScanner(MStringT<60>("{0:02}:{1:02}:{2:02}.{3}"), text).arg(hour).arg(minute).arg(second).arg(fraction);
        // The sum depends on all four numbers, so the compiler cannot drop any of them.
        benchmark::DoNotOptimize(hour + minute + second + fraction);
    }
}
BENCHMARK(ScanTime);

// Comparison and hash of attribute-sized keys.
void CompareKeys(benchmark::State& state)
{
    MStringT<60> const a = WideText(20);
    // The first 20 letters match the other key except for case, and this one has a letter more. A
    // comparison that ignores case must walk all 20 before the length decides.
    MStringT<60> const b("ABCDEFGHIJKLMNOPQRSTU");
    for (auto _ : state)
        benchmark::DoNotOptimize(MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount));
}
BENCHMARK(CompareKeys);

void CompareNaturalOrder(benchmark::State& state)
{
    MStringT<60> const a("Preset 1234 Hall");
    // Equal to the other text but for case up to the final " B", so the number in the middle has
    // to be compared too and the difference comes last.
    MStringT<60> const b("preset 1234 hall B");
    for (auto _ : state)
        benchmark::DoNotOptimize(MStringCompare::CompareStringsAlphaNum(a, 0, b, 0, MStringCompare::MaximumCount));
}
BENCHMARK(CompareNaturalOrder);

void HashKey(benchmark::State& state)
{
    // Two lengths help to tell the fixed cost of a hash from its cost per unit: the runs differ by
    // 988 units.
    MStringT<60> const key = WideText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MTextHash(key));
}
BENCHMARK(HashKey)->Arg(12)->Arg(1000);

} // namespace
