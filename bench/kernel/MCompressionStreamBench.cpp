// The zlib stream against one direct compress2 call over the same bytes, and
// reading back through the stream against one uncompress call.
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace
{

// Text-like bytes that compress about as settings documents do.
std::vector<unsigned char> Sample(size_t n)
{
    std::vector<unsigned char> bytes(n);
    // The seed is fixed, so a given length yields the same bytes in every benchmark here, and the
    // stream and the direct zlib calls work on identical input.
    unsigned seed = 1;
    const char* words[] = {"<Param ", "name=\"", "Decay", "Size", "\" value=\"", "0.5", "1.25", "\"/>\n"};
    size_t i = 0;
    while (i < n)
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition. The word is picked from bits 16 to
        // 18 because the lowest bits of such a generator repeat after very few steps. The first
        // step gives 1103527590, shifted 16838, modulo 8 is 6: "1.25".
        seed = seed * 1103515245u + 12345u;
        for (const char* w = words[(seed >> 16) % 8]; *w && i < n; ++w)
            bytes[i++] = static_cast<unsigned char>(*w);
    }
    return bytes;
}

void ZLibStreamCompress(benchmark::State& state)
{
    auto input = Sample(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        MMemoryStream target;
        MZLibStream zlib;
        zlib.Reset(&target, 1, 100);
        zlib.Write(input.data(), static_cast<long long>(input.size()));
        // Deflate may hold output back until it is told to finish, so the stream is finalized
        // before the target's size is read.
        zlib.Finalize();
        benchmark::DoNotOptimize(target.GetSize());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void DirectCompress2(benchmark::State& state)
{
    auto input = Sample(static_cast<size_t>(state.range(0)));
    // compressBound gives the worst-case size, so compress2 cannot run out of room. The buffer is
    // allocated once, outside the timed loop, while the stream benchmark starts each pass with an
    // empty target.
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(input.size())));
    for (auto _ : state)
    {
        // In and out parameter: capacity going in, compressed length coming out. Without the
        // reset, the second pass would offer only the first pass's compressed length as capacity.
        uLongf size = static_cast<uLongf>(out.size());
        compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), 9);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void ZLibStreamInflate(benchmark::State& state)
{
    auto input = Sample(static_cast<size_t>(state.range(0)));
    MMemoryStream compressed;
    MZLibStream zlib;
    zlib.Reset(&compressed, 1, 100);
    zlib.Write(input.data(), static_cast<long long>(input.size()));
    zlib.Finalize();
    std::vector<unsigned char> out(input.size());
    for (auto _ : state)
    {
        // All passes read the one compressed stream, and both writing it and the previous pass
        // leave the position past the data.
        compressed.Seek(0, MStream::FromStart);
        MZLibStream reader;
        reader.Reset(&compressed, 0, 100);
        benchmark::DoNotOptimize(reader.Read(out.data(), static_cast<long long>(out.size())));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void DirectUncompress(benchmark::State& state)
{
    auto input = Sample(static_cast<size_t>(state.range(0)));
    std::vector<unsigned char> compressed(compressBound(static_cast<uLong>(input.size())));
    uLongf size = static_cast<uLongf>(compressed.size());
    compress2(compressed.data(), &size, input.data(), static_cast<uLong>(input.size()), 9);
    std::vector<unsigned char> out(input.size());
    for (auto _ : state)
    {
        // Reset for each pass, since uncompress overwrites the capacity with the length it
        // produced. The source length is the size compress2 reported, not the larger buffer's.
        uLongf n = static_cast<uLongf>(out.size());
        uncompress(out.data(), &n, compressed.data(), size);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(ZLibStreamCompress)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(DirectCompress2)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(ZLibStreamInflate)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(DirectUncompress)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20);
