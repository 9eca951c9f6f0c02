// Text XML reading of documents of outside origin: a plain document against
// documents of the same size made of one shape each (a run of references,
// comments or sections written back to back, an attribute of quotes). The
// reading is linear when each shape's time per byte stays within a small
// multiple of the plain document's at 0.1, 1 and 4 MB; the "ratio" counter
// gives that multiple against the plain document of the same size, read in
// the same run.
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{

enum Shape
{
    Plain,
    Entities,
    Comments,
    Sections,
    Quotes
};

std::string Repeated(const std::string& piece, size_t bytes)
{
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    return out;
}

std::string Document(Shape shape, size_t bytes)
{
    switch (shape)
    {
    case Plain:
        return "<r>" + Repeated("<c a=\"12\">text</c>\n", bytes) + "</r>";
    case Entities:
        return "<r>" + Repeated("&amp;", bytes) + "</r>";
    case Comments:
        return "<r>" + Repeated("<!--x-->", bytes) + "</r>";
    case Sections:
        return "<r>" + Repeated("<![CDATA[x]]>", bytes) + "</r>";
    case Quotes:
        return "<r q=\"" + Repeated("&quot;", bytes) + "\"/>";
    }
    return {};
}

double SecondsToRead(const std::string& text)
{
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    auto start = std::chrono::steady_clock::now();
    stream.Seek(0, MStream::FromStart);
    MXmlItem item;
    item.Load(stream);
    benchmark::DoNotOptimize(item.GetSubItemCount());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void XmlRead(benchmark::State& state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const size_t bytes = static_cast<size_t>(state.range(1)) * 1024;
    const std::string text = Document(shape, bytes);
    const std::string plain = Document(Plain, bytes);
    double seconds = 0, plainSeconds = 0;
    for (auto _ : state)
    {
        const double t = SecondsToRead(text);
        seconds += t;
        plainSeconds += SecondsToRead(plain);
        state.SetIterationTime(t);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["ratio"] = plainSeconds > 0 ? seconds / plainSeconds : 0;
}

void Shapes(benchmark::internal::Benchmark* b)
{
    for (int shape = Plain; shape <= Quotes; ++shape)
        for (int kb : {100, 1024, 4096})
            b->Args({shape, kb});
}

} // namespace

BENCHMARK(XmlRead)->Apply(Shapes)->UseManualTime()->Unit(benchmark::kMillisecond);
