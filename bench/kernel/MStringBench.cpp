/*
 * Times single operations of the string type: copying a long and a short text, appending unit by
 * unit, converting numbers to and from text, and stripping diacritics from a character. The copy
 * runs build their source before the loop, so just the copy and its destruction are timed. The
 * benchmarks do not depend on each other or on their order.
 */
#include "text/MString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

MStringT<60> LongText()
{
    static std::string const bytes(200, 'x');
    MStringT<60> text(bytes.c_str());
    text.PrepareToModify();
    return text;
}

void CopyLongText(benchmark::State& state)
{
    MStringT<60> const text = LongText();
    for (auto _ : state)
    {
        MStringT<60> copy(text);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(CopyLongText);

void CopyShortText(benchmark::State& state)
{
    MStringT<60> text("short text");
    text.PrepareToModify();
    for (auto _ : state)
    {
        MStringT<60> copy(text);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(CopyShortText);

void AppendUnitByUnit(benchmark::State& state)
{
    int const count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        MStringT<60> text;
        for (int i = 0; i < count; ++i)
            text << MChar('a');
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AppendUnitByUnit)->Arg(16)->Arg(1024);

void FloatToText(benchmark::State& state)
{
    double x = 0.125;
    for (auto _ : state)
    {
        MStringT<60> text;
        text.InitializeFloat(x, 4);
        benchmark::DoNotOptimize(text);
        // Each round converts another number: 0.125, 1.125, 2.125 and so on.
        x += 1.0;
    }
}
BENCHMARK(FloatToText);

void TextToDouble(benchmark::State& state)
{
    MStringT<60> const text("-1234.5678 dB");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.GetDouble());
}
BENCHMARK(TextToDouble);

void RemoveDiacritics(benchmark::State& state)
{
    char16_t unit = 0x00C0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(MChar(unit).GetWithoutDiacritics());
        // Walks the units from 0x00C0 to 0x2000 inclusive, 8001 of them, then starts again, so the
        // result is an average over accented and plain characters.
        unit = unit == 0x2000 ? 0x00C0 : static_cast<char16_t>(unit + 1);
    }
}
BENCHMARK(RemoveDiacritics);

} // namespace
