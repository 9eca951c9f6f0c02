// Writes the shipped bundle's response as a 32-bit float WAV file for the
// product's acoustic checks (tests/product/module/product_acoustics.py),
// loaded as a VST 3 host loads it, stereo, with the command line of the
// effects' renderers. Host parameters go in by their identifier with a
// normalised value ("13=0.6" sets "Size"), before processing starts. The
// output is what a host hears from the first sample on; the latency the
// product reports goes to stdout as "latency N". --input-db scales the
// input (its peak in dBFS; 0 unless given), --only-channel C leaves it on
// channel C alone (the other one silent). Built with the tests, never
// shipped.
//
//   product_render --bundle DIR.vst3 --out FILE [--rate HZ] [--seconds S]
//       [--block N] [--input impulse|noise] [--input-db DB]
//       [--only-channel 0|1] [--realtime] [ID=VALUE ...]
//
// Exit status 0 on success, 1 with a message on stderr otherwise.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "MProductVST3Session.h"
#include "tools/FloatWav.h"
#include "tools/RenderCommandLine.h"

int main(int argc, char** argv)
{
    std::string bundle;
    bool realtime = false;
    int onlyChannel = -1;
    double inputDb = 0.0;
    std::vector<char*> rest{argv[0]};
    for (int k = 1; k < argc; ++k)
    {
        std::string const a = argv[k];
        if (a == "--bundle" && k + 1 < argc)
            bundle = argv[++k];
        else if (a == "--realtime")
            realtime = true;
        else if (a == "--input-db" && k + 1 < argc)
        {
            char const* const text = argv[++k];
            char const* const end = text + std::strlen(text);
            auto const [stop, error] = std::from_chars(text, end, inputDb);
            if (error != std::errc() || stop != end || !(inputDb >= -200.0 && inputDb <= 0.0))
            {
                std::fprintf(stderr, "product_render: --input-db takes decibels from -200 to 0\n");
                return 1;
            }
        }
        else if (a == "--only-channel" && k + 1 < argc)
        {
            std::string const c = argv[++k];
            if (c != "0" && c != "1")
            {
                std::fprintf(stderr, "product_render: --only-channel takes 0 or 1\n");
                return 1;
            }
            onlyChannel = c == "0" ? 0 : 1;
        }
        else
            rest.push_back(argv[k]);
    }
    RenderCommandLine::Options o;
    std::vector<std::pair<int, double>> changes;
    auto assign = [&](std::string const& id, char const* text)
    {
        char* end = nullptr;
        long const number = std::strtol(id.c_str(), &end, 10);
        double const value = std::atof(text);
        if (end == id.c_str() || *end != '\0' || number < 0 || !(value >= 0.0 && value <= 1.0))
            return false;
        changes.emplace_back(static_cast<int>(number), value);
        return true;
    };
    if (!RenderCommandLine::Parse(static_cast<int>(rest.size()), rest.data(), "product_render", o, assign))
        return 1;
    if (bundle.empty() || o.channels != 2)
    {
        std::fprintf(stderr, "product_render: --bundle is needed, and two channels\n");
        return 1;
    }
    MProductVST3Session session;
    std::string error;
    if (!session.Open(bundle, o.rate, o.block, !realtime, error))
    {
        std::fprintf(stderr, "product_render: %s\n", error.c_str());
        return 1;
    }
    for (auto const& [id, value] : changes)
        session.SetParameter(static_cast<Steinberg::Vst::ParamID>(id), value);
    std::vector<std::vector<float>> signal = RenderCommandLine::MakeInput(o);
    float const scale = static_cast<float>(std::pow(10.0, inputDb / 20.0));
    for (std::size_t c = 0; c < signal.size(); ++c)
        for (float& x : signal[c])
            x = static_cast<int>(c) == onlyChannel || onlyChannel < 0 ? x * scale : 0.0f;
    std::size_t const frames = signal[0].size();
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(o.block))
    {
        std::size_t const n = std::min<std::size_t>(static_cast<std::size_t>(o.block), frames - at);
        for (int c = 0; c < 2; ++c)
        {
            std::fill_n(session.Input(c), o.block, 0.0f);
            std::copy_n(signal[static_cast<std::size_t>(c)].data() + at, n, session.Input(c));
        }
        if (session.Process() != Steinberg::kResultOk)
        {
            std::fprintf(stderr, "product_render: process failed\n");
            return 1;
        }
        for (int c = 0; c < 2; ++c)
            std::copy_n(session.Output(c), n, signal[static_cast<std::size_t>(c)].data() + at);
    }
    int const latency = session.GetLatencySamples();
    session.Close();
    for (auto const& channel : signal)
        for (float x : channel)
            if (!std::isfinite(x))
            {
                std::fprintf(stderr, "product_render: the product put out a sample that is not finite\n");
                return 1;
            }
    if (!FloatWav::Write(o.out, signal, static_cast<int>(o.rate)))
    {
        std::fprintf(stderr, "product_render: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("latency %d\n", latency);
    return 0;
}
