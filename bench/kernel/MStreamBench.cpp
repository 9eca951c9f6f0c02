// Memory stream writes: many small writes (growth by powers of two), the
// buffered writer in front of it, and large block writes.
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStreamWriter.h"
#include "data/MVariant.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void MemoryStreamSmallWrites(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // A fresh stream for each iteration keeps its growth inside the timing. With 65536 writes
        // of 4 bytes it ends at 262144 bytes.
        MMemoryStream stream;
        for (int i = 0; i < count; ++i)
            stream.Write(&i, 4);
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetBytesProcessed(state.iterations() * count * 4);
}

void StreamWriterSmallWrites(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        MMemoryStream stream;
        MStreamWriter writer(stream);
        for (int i = 0; i < count; ++i)
            writer.WriteInt32(i);
        // The writer buffers, so it has to be flushed before the stream's data is looked at;
        // otherwise the last values could still be waiting in the writer.
        writer.Flush();
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetBytesProcessed(state.iterations() * count * 4);
}

void MemoryStreamBlockWrites(benchmark::State& state)
{
    std::vector<unsigned char> block(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
    {
        MMemoryStream stream;
        // The argument is the block size and the count stays at 64, so an iteration writes 4 KB
        // for blocks of 64 bytes and 4 MB for blocks of 64 KB.
        for (int i = 0; i < 64; ++i)
            stream.Write(block.data(), static_cast<long long>(block.size()));
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetBytesProcessed(state.iterations() * 64 * state.range(0));
}

void VariantSaveLoad(benchmark::State& state)
{
    MVariant values[] = {MVariant(300), MVariant(0.25), MVariant("Decay"), MVariant(1LL << 40)};
    for (auto _ : state)
    {
        MMemoryStream stream;
        MStreamWriter writer(stream);
        // The mask cycles through the four values, so the 256 saves write 64 of each type in turn.
        for (int i = 0; i < 256; ++i)
            values[i & 3].Save(writer);
        writer.Flush();
        MBuffer bytes = stream.GetMBufferAndDetach();
        long long pos = 0;
        MVariant v;
        // Load takes the position of one value and returns that of the next, so the values are
        // read back to back until the end of the buffer. It must move forward each time, or this
        // loop would not end.
        while (pos < bytes.GetSize())
            pos = v.Load(bytes, pos);
        benchmark::DoNotOptimize(pos);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}

} // namespace

BENCHMARK(MemoryStreamSmallWrites)->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(StreamWriterSmallWrites)->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(MemoryStreamBlockWrites)->Arg(64)->Arg(64 << 10);
BENCHMARK(VariantSaveLoad);
