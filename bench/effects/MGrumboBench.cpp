// The phat dynamics module's block at 48 kHz stereo, 128 samples.
//
// GrumboConvolution: the amp and the compressor off, the convolution on with
// a one-second stereo response (decaying noise written as FLAC to a scratch
// folder and read by the module); "vs_convolution" is the time of two
// MConvolution engines alone with the same response (one per channel, zero
// latency, as the module's stage runs them) divided by the module's time:
// below 1 the module's dry/wet, width, output filters and restoring gain
// cost that much on top.
//
// GrumboRestoringOnly: amp, convolution and compressor off, so the block is
// the restoring gain alone (two pre-filtered levels, two followers, the gain
// law, the multiply); "vs_two_followers" is the time of two plain one-pole
// envelope followers on the mean square and a gain multiply, in a scalar
// loop, divided by the module's time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "../audio/AudioBenchSupport.h"
#include "../audio/ConvolutionBenchSupport.h"
#include "MPluginCreateParams.h"
#include "buffers/MAudioBuffer.h"
#include "convolution/MConvolution.h"
#include "files/MPathFormat.h"
#include "runtime/MGlobals.h"
#include "streams/MFileStream.h"
#include "utility/MGrumboPlugin.h"

namespace MGrumboBenchLocal
{
constexpr double Rate = 48000;
constexpr int Channels = 2;
constexpr int Block = 128;
constexpr int ResponseLength = 48000;
constexpr int Repetitions = 512;

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

// Decaying noise, a different draw per channel.
std::vector<float> Response(int channel)
{
    std::mt19937 random(static_cast<unsigned>(110 + channel));
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> h(ResponseLength);
    for (int i = 0; i < ResponseLength; ++i)
        h[i] = noise(random) * static_cast<float>(std::exp(-6.9 * i / ResponseLength));
    return h;
}

// A scratch folder holding "bench.flac", removed afterwards.
struct Library
{
    Library()
    {
        char pattern[] = "/tmp/drift-grumbo-bench-XXXXXX";
        char const* made = ::mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp";
        MAudioBuffer buffer;
        buffer.Create(Channels, Rate, ResponseLength, 1);
        buffer.SetSourceBitDepth(24);
        for (int c = 0; c < Channels; ++c)
        {
            std::vector<float> const h = Response(c);
            std::copy(h.begin(), h.end(), buffer.GetChannel(c));
        }
        MFileStream stream(MPathText::Decode((folder / "bench.flac").string()),
                           MOpenModes(MStream::OpenWrite, MStream::OpenCreate));
        buffer.SaveFLAC(stream);
        stream.Close();
    }
    ~Library() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

struct Module
{
    explicit Module(bool convolutionOn, Library const& library)
        : made(MGrumboPluginBasicInterface(Params())), plugin(static_cast<MGrumboPlugin&>(made))
    {
        plugin.InitializePlugin();
        plugin.sampleRate = Rate;
        plugin.dspChannels = Channels;
        plugin.processingChannels = Channels;
        plugin.channelSlots = Channels;
        plugin.maxBlockSize = Block;
        plugin.ampGroup.SetParameterEdited(0.0);
        plugin.compGroup.SetParameterEdited(0.0);
        plugin.convolutionGroup.SetParameterEdited(convolutionOn ? 1.0 : 0.0);
        Set(plugin.convolutionDryWet, 0.5);
        plugin.convolutionFile.SetBaseFolder(MPathText::Decode(library.folder.string()));
        plugin.convolutionFile.SetText(MStringT<60>("bench.flac"));
        plugin.SetupBasicPlugin();
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &made;
    }
    static MPluginCreateParams& Params()
    {
        // No configuration file of the user's is read for the benchmark.
        if (MAudioPluginBase::AutomationCompatibilityMode == -1)
        {
            MAudioPluginBase::AutomationCompatibilityMode = 0;
            MAudioPlugin::SurroundActivated = 0;
            MAudioPlugin::AmbisonicsActivated = 0;
        }
        static MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
        return params;
    }
    MAudioPlugin& made;
    MGrumboPlugin& plugin;
};

// Main bus, then the side chain, and the outputs.
struct Buffers
{
    Buffers() : input(2 * Channels, std::vector<float>(Block)), output(Channels, std::vector<float>(Block))
    {
        for (int c = 0; c < 2 * Channels; ++c)
            for (int i = 0; i < Block; ++i)
                input[c][i] = static_cast<float>(0.5 * std::sin(0.01 * i + c));
        for (auto& channel : input)
            in.push_back(channel.data());
        for (auto& channel : output)
            out.push_back(channel.data());
    }
    std::vector<std::vector<float>> input, output;
    std::vector<float*> in, out;
};

void GrumboConvolution(benchmark::State& state)
{
    MGlobalsInstance.GetThreadPool().Initialize(-1);
    Library library;
    Module m(true, library);
    Buffers b;
    auto module = [&]
    {
        m.plugin.ProcessBasicPlugin(b.in.data(), b.out.data(), Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };

    std::vector<float> const left = Response(0), right = Response(1);
    AudioBench::StereoConvolution convolutions(left, right, ResponseLength);
    auto engines = [&]
    {
        convolutions.Process(b.in[0], b.in[1], b.out[0], b.out[1], Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };

    for (auto _ : state)
        module();
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(module, Repetitions);
    AudioBench::ReportRatio(state, "vs_convolution", module, engines, Repetitions);
}

void GrumboRestoringOnly(benchmark::State& state)
{
    Library library;
    Module m(false, library);
    Buffers b;
    auto module = [&]
    {
        m.plugin.ProcessBasicPlugin(b.in.data(), b.out.data(), Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };

    float reference = 0.0f;
    float processed = 0.0f;
    float coefficient = static_cast<float>(1.0 - std::exp(-1.0 / (0.04 * Rate)));
    auto followers = [&]
    {
        benchmark::DoNotOptimize(coefficient);
        float const* l = b.in[0];
        float const* r = b.in[1];
        float const* pl = b.in[2];
        float const* pr = b.in[3];
        for (int i = 0; i < Block; ++i)
        {
            reference += coefficient * (0.5f * (l[i] * l[i] + r[i] * r[i]) - reference);
            processed += coefficient * (0.5f * (pl[i] * pl[i] + pr[i] * pr[i]) - processed);
            float const g = (reference + 1e-10f) / (processed + 1e-10f);
            b.out[0][i] = pl[i] * g;
            b.out[1][i] = pr[i] * g;
        }
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };

    for (auto _ : state)
        module();
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(module, Repetitions);
    AudioBench::ReportRatio(state, "vs_two_followers", module, followers, Repetitions);
}

} // namespace MGrumboBenchLocal

BENCHMARK(MGrumboBenchLocal::GrumboConvolution)->Unit(benchmark::kMicrosecond);
BENCHMARK(MGrumboBenchLocal::GrumboRestoringOnly)->Unit(benchmark::kMicrosecond);
