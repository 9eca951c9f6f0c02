// Text XML loading of a 1 MB document of the shape our settings take
// (elements with a few attributes, short texts, some entities), against
// pugixml parsing the same bytes in the same run. "ours_MBps" and
// "reference_MBps" are the two speeds; "ratio" is our time over pugixml's
// (the target is within 2). Both build a whole tree from the same bytes
// and drop it again inside the timed part (pugixml copies the bytes first).
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#ifdef DRIFT_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace
{
std::string SettingsDocument(size_t bytes)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<State version=\"3\">\n";
    for (int i = 0; out.size() < bytes; ++i)
    {
        std::string const n = std::to_string(i);
        out += "  <Module id=\"" + n + "\" name=\"Reverb &amp; Delay " + n + "\" gain=\"0." + n +
               "\" on=\"1\">\n    <Param id=\"Mix\" value=\"0.25\"/>\n    <Param id=\"Size\" value=\"" + n +
               "\"/>\n    <Text>Hall &lt;large&gt; " + n + "</Text>\n  </Module>\n";
    }
    return out + "</State>\n";
}

template <class Body>
double Seconds(Body body)
{
    auto const start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void XmlParseAgainstPugixml(benchmark::State& state)
{
    std::string const text = SettingsDocument(1 << 20);
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        ours += Seconds(
            [&]
            {
                stream.Seek(0, MStream::FromStart);
                MXmlItem item;
                item.Load(stream);
                benchmark::DoNotOptimize(item.GetSubItemCount());
            });
#ifdef DRIFT_HAVE_PUGIXML
        reference += Seconds(
            [&]
            {
                pugi::xml_document document;
                document.load_buffer(text.data(), text.size());
                benchmark::DoNotOptimize(document.first_child());
            });
#endif
    }
    double const megabytes = static_cast<double>(text.size()) / 1e6 * static_cast<double>(state.iterations());
    state.counters["ours_MBps"] = megabytes / ours;
    if (reference > 0)
    {
        state.counters["reference_MBps"] = megabytes / reference;
        state.counters["ratio"] = ours / reference;
    }
}
BENCHMARK(XmlParseAgainstPugixml)->Unit(benchmark::kMillisecond);
} // namespace
