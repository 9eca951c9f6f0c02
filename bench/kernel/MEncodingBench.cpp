/*
 * Times converting UTF-16 text to bytes and back, looking up a keyword and searching text, each on
 * its own with no reference beside it. The two UTF-8 benchmarks and the table codec share one
 * generated text, whose Cyrillic letter and emoji windows-1252 cannot represent. Inputs are
 * prepared before the loops, while result buffers are created inside them and so are timed.
 */
#include "text/MEncoding.h"
#include "text/MKeywordResolver.h"
#include "text/MStringSearch.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

MStringT<60> MixedText(int units)
{
    MStringT<60> text;
    const char16_t sample[] = u"Reverb Hall \u00E9t\u00E9 \u0416 \U0001F600 ";
    // Half the array's bytes less the terminator is 21 units, the emoji taking two. The lengths
    // used, 64, 4096 and 65536, leave remainders 1, 1 and 16, so no surrogate pair is cut.
    for (int i = 0; i < units; ++i)
        text << MChar(sample[i % (sizeof(sample) / 2 - 1)]);
    return text;
}

void UTF8Encode(benchmark::State& state)
{
    MStringT<60> text = MixedText(int(state.range(0)));
    for (auto _ : state)
    {
        MBuffer bytes = MEncoding::UTF8Codec::EncodeText(text, 0);
        benchmark::DoNotOptimize(bytes.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UTF8Encode)->Arg(64)->Arg(65536);

void UTF8Decode(benchmark::State& state)
{
    MBuffer bytes = MEncoding::UTF8Codec::EncodeText(MixedText(int(state.range(0))), 0);
    for (auto _ : state)
    {
        MStringT<60> text = MEncoding::UTF8Codec::DecodeText(bytes);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes.GetSize());
}
BENCHMARK(UTF8Decode)->Arg(64)->Arg(65536);

void TableEncode(benchmark::State& state)
{
    MEncoding::Codec* codec = MEncoding::GetCodec("windows-1252");
    MStringT<60> text = MixedText(4096);
    for (auto _ : state)
    {
        MBuffer bytes = codec->Encode(text, 0);
        benchmark::DoNotOptimize(bytes.GetData());
    }
}
BENCHMARK(TableEncode);

void KeywordLookup(benchmark::State& state)
{
    static const char* const names[8] = {"Sine", "Triangle", "Saw", "Square", "Noise", "Random", "Steps", "Custom"};
    static MKeywordResolver<8, 2, int> resolver(names);
    MStringT<60> text("random");
    for (auto _ : state)
        benchmark::DoNotOptimize(resolver.Get(text));
}
BENCHMARK(KeywordLookup);

void SundaySearch(benchmark::State& state)
{
    MStringSearch search;
    search.Initialize("needle", 0);
    std::string hay(4096, 'x');
    // The only match starts at index 4096 and differs in case from the pattern. No x occurs in the
    // pattern, which favours searches that skip ahead.
    hay += "Needle";
    MStringT<60> text(hay.c_str());
    text.PrepareToModify();
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Search(text, 0));
}
BENCHMARK(SundaySearch);

} // namespace
