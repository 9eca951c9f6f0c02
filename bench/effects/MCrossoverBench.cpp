// The crossover module's block at 48 kHz stereo, 128 samples, two and six
// bands, for each type (its default settings, "24dB/oct" for the filter
// types), against the bare splitter object it runs, set up alike and called
// directly for every band and channel into the same buffers: the IIR
// splitter for "Analog", the FIR splitter for "Analog LP", "Linear-phase"
// and "Hybrid", the level rule's gains for "Level", the panorama splitter
// for "Panorama" and "Mid/Side", the spectral splitter alone for "Spectrum"
// and "Tonal/Transient". The ratio "vs_bare_splitter" is the bare
// splitter's time divided by the module's: below 1 the module costs that
// much more (its chunking, its mutes and gains, its change check).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "crossovers/MCrossoverFIRFFT.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "crossovers/MCrossoverLevel.h"
#include "crossovers/MCrossoverPanorama.h"
#include "crossovers/MCrossoverSpectral.h"
#include "multiband/MAudioPluginMB.h"
#include "utility/MCrossoverPlugin.h"

namespace
{
using Type = MCrossoverPlugin::MCrossoverType;

constexpr double Rate = 48000;
constexpr int Channels = 2;
constexpr int Block = 128;
// Band limits are log10 of a frequency in Hz, so subtracting this puts 20 Hz at position 0; the
// division by 3 below puts 20 kHz at 1.
constexpr double Log10Of20 = 1.3010299956639813;

// The bare splitter of one type, set up as the module sets up its own.
struct Bare
{
    // Picks which one of the splitters below is initialised and run; the others stay as default
    // constructed.
    int type = 0;
    int bands = 0;
    MCrossoverGeneralized iir;
    std::vector<MCrossoverGeneralized::StateOptimized<float>> iirStates;
    MCrossoverFIRFFT<float> fir;
    std::vector<MCrossoverFIRFFT<float>::State> firStates;
    MCrossoverLevel level;
    MCrossoverPanorama panorama;
    MCrossoverSpectral spectral;

    // Reads the module's parameters once, here, so the module needs its type, slope and band count
    // settled first; later changes to it don't reach this object.
    Bare(int type, MCrossoverPlugin& module) : type(type), bands(module.GetBandCount())
    {
        std::vector<double> hz, positions, thresholds;
        // There is one edge between each two neighbouring bands, so six bands give five entries.
        // Each edge is kept in three units, since the splitter types cut along different axes.
        for (int k = 0; k + 1 < bands; ++k)
        {
            double const limit = module.bandLimits[static_cast<std::size_t>(k)]->GetProcessingValue();
            double const position = (limit - Log10Of20) / 3.0;
            hz.push_back(std::pow(10.0, limit));
            positions.push_back(position);
            // The position is squared, then turned into decibels with a floor of -80. A limit of
            // 2.801 (about 632 Hz) has position 0.5, which gives 0.25 and about -12 dB; positions
            // from -0.01 to 0.01 end at the floor.
            thresholds.push_back(20.0 * std::log10(std::max(position * position, 1e-4)));
        }
        double const s = module.levelSlope.GetProcessingValue();
        // A cubic law: a slope value of 0 gives 0.1, 0.5 gives 1.35 and 1 gives 10.1.
        double const steepness = 10.0 * s * s * s + 0.1;
        auto const slope = MCrossoverGeneralizedType::Order24;
        switch (type)
        {
        case Type::Analog:
            iir.Initialize(bands, hz.data(), Rate, slope);
            // One state per channel, shared by that channel's bands, with room reserved for a full
            // block before any timing starts.
            iirStates.resize(Channels);
            for (auto& state : iirStates)
                iir.Reserve(state, Block);
            break;
        case Type::AnalogLP:
        case Type::LinearPhase:
        case Type::Hybrid:
        {
            int const taps = MAudioPluginMB::FIRTapCount(type, slope, Rate);
            if (type == Type::AnalogLP)
            {
                // The IIR design has to be built first, because the FIR splitter is initialised
                // from it. No IIR states are made, as this type processes through the FIR splitter
                // alone.
                iir.Initialize(bands, hz.data(), Rate, slope);
                fir.InitializeByCrossover(bands, iir, taps);
            }
            else
                fir.Initialize(bands, hz.data(), Rate, taps, type == Type::Hybrid ? 1 : 0);
            firStates.resize(Channels);
            // States are prepared after the splitter has its taps and bands, one per channel.
            for (auto& state : firStates)
                fir.PrepareState(state, Block);
            break;
        }
        case Type::Level:
            level.Initialize(bands, thresholds.data(), steepness);
            break;
        case Type::Panorama:
        case Type::MidSide:
            panorama.Initialize(bands, positions.data(), type == Type::MidSide ? 1 : 0);
            break;
        default:
        {
            double const r = module.spectralResolution.GetProcessingValue();
            MCrossoverSpectral::Settings settings;
            // Counts the mode from the first spectral type, so "Spectrum" gives 0.
            settings.mode = type - Type::Spectrum;
            settings.channelCount = Channels;
            settings.channelStride = Channels;
            settings.fftSize = MAudioPluginMB::SpectralFFTSize(Rate, r);
            settings.bandCount = bands;
            settings.sampleRate = Rate;
            // The overlap follows the resolution linearly: 0.5 gives 0.75.
            settings.overlap = 0.6 + 0.3 * r;
            for (double t : thresholds)
                settings.thresholds.Add(t);
            settings.steepness = steepness;
            settings.toneSlope = module.tone.GetProcessingValue();
            double const sm = module.smoothing.GetProcessingValue();
            // The width scales with the FFT size and the square of the parameter: 0.5 with 4096
            // points gives 0.25 * 0.25 * 4096 = 256.
            settings.smoothing = static_cast<int>(std::nearbyint(sm * sm * 0.25 * settings.fftSize));
            settings.transientTime = module.transientResolution.GetProcessingValue();
            settings.transientRelease = module.transientRelease.GetProcessingValue();
            spectral.Initialize(settings);
            break;
        }
        }
    }

    // Splits one block of exactly Block samples. The output pointers are grouped by band, then
    // channel: with two channels, band 2's right channel is out[5].
    void Process(float** in, float** out, double controlLevel)
    {
        switch (type)
        {
        case Type::Analog:
            for (int c = 0; c < Channels; ++c)
                for (int b = 0; b < bands; ++b)
                    iir.ProcessOptimized<float>(iirStates[static_cast<std::size_t>(c)], b, in[c], out[b * Channels + c],
                                                Block);
            break;
        case Type::AnalogLP:
        case Type::LinearPhase:
        case Type::Hybrid:
            for (int c = 0; c < Channels; ++c)
                for (int b = 0; b < bands; ++b)
                    fir.ProcessSamplesFFT(firStates[static_cast<std::size_t>(c)], b, in[c], out[b * Channels + c],
                                          Block);
            break;
        case Type::Level:
        {
            // The same square law and floor as the thresholds, so that level and thresholds
            // compare on one scale; a control level of 0.5 is about -12 dB.
            double const l = 20.0 * std::log10(std::max(controlLevel * controlLevel, 1e-4));
            for (int b = 0; b < bands; ++b)
            {
                // The level is fixed for the block, so one gain per band serves every sample of
                // both channels.
                float const g = static_cast<float>(level.GetGain(b, l));
                for (int c = 0; c < Channels; ++c)
                    for (int i = 0; i < Block; ++i)
                        out[b * Channels + c][i] = in[c][i] * g;
            }
            break;
        }
        case Type::Panorama:
        case Type::MidSide:
            // Both channels go in together, as the split depends on the pair; this branch relies
            // on Channels being 2.
            for (int b = 0; b < bands; ++b)
                panorama.Process<float>(b, in[0], in[1], out[b * Channels], out[b * Channels + 1], Block);
            break;
        default:
            for (int b = 0; b < bands; ++b)
                spectral.Process(b, in, out + b * Channels, Block);
            break;
        }
    }
};

void CrossoverBlock(benchmark::State& state)
{
    int const type = static_cast<int>(state.range(0));
    int const bands = static_cast<int>(state.range(1));
    // No configuration file of the user's is read for the benchmark.
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        // Leaving -1 here makes later runs in the same process skip this branch.
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
    MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    // The plugin is owned by this function and deleted through this reference at the end.
    MAudioPlugin& made = MCrossoverPluginBasicInterface(params);
    auto& plugin = static_cast<MCrossoverPlugin&>(made);
    // Six lanes cover the larger of the two registered band counts.
    plugin.laneCount = 6;
    plugin.InitializePlugin();
    plugin.sampleRate = Rate;
    plugin.dspChannels = Channels;
    plugin.processingChannels = Channels;
    plugin.channelSlots = Channels;
    plugin.outputBusCount = bands;
    plugin.maxBlockSize = Block;
    plugin.effectiveMaxBlockSize = Block;
    plugin.SetupBasicPlugin();
    plugin.crossover.SetIndex(type);
    // Must match the slope constant in Bare's constructor, or the two sides would run different
    // filters.
    plugin.slope.SetIndex(MCrossoverGeneralizedType::Order24);
    plugin.AnyChangeNotify();
    state.SetLabel(Type::Names[type]);

    std::vector<std::vector<float>> input(Channels, std::vector<float>(Block)),
        output(static_cast<std::size_t>(bands * Channels), std::vector<float>(Block));
    // The channels differ by a phase of one radian, so the panorama types get a side signal as
    // well.
    for (int c = 0; c < Channels; ++c)
        for (int i = 0; i < Block; ++i)
            input[c][i] = static_cast<float>(std::sin(0.01 * i + c));
    std::vector<float*> in, out;
    for (auto& channel : input)
        in.push_back(channel.data());
    for (auto& channel : output)
        out.push_back(channel.data());

    // Built after the type, slope and notification above. It takes its band count from the module,
    // which must not exceed the bands argument, since the output has just bands * Channels
    // buffers.
    Bare bare(type, plugin);
    double const controlLevel = plugin.levelValue.GetProcessingValue();
    auto module = [&]
    {
        plugin.ProcessBasicPlugin(in.data(), out.data(), Block);
        benchmark::DoNotOptimize(output[0][Block - 1]);
    };
    auto splitter = [&]
    {
        bare.Process(in.data(), out.data(), controlLevel);
        benchmark::DoNotOptimize(output[0][Block - 1]);
    };

    for (auto _ : state)
        module();
    int const repetitions = 512;
    // The block lasts 128 / 48000 s, about 2.67 ms, so a best time of 10 us would give a factor of
    // about 267.
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(module, repetitions);
    AudioBench::ReportRatio(state, "vs_bare_splitter", module, splitter, repetitions);
    // The worker has to finish before the plugin it works for is torn down and deleted.
    plugin.WaitForWorker();
    plugin.DestroyPlugin();
    delete &made;
}

void Types(benchmark::internal::Benchmark* b)
{
    // Walks the enumerators by value, so they must be contiguous; a type added in between without
    // a case of its own in Bare would run as a spectral one.
    for (int type = Type::Analog; type <= Type::TonalTransient; ++type)
        for (int bands : {2, 6})
            b->Args({type, bands});
}

} // namespace

BENCHMARK(CrossoverBlock)->ArgNames({"type", "bands"})->Apply(Types)->Unit(benchmark::kMicrosecond);
