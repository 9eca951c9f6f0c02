// Writes the dynamics module's output (the full module, with a silent side
// chain) as a 32-bit float WAV file for the render checks
// (tests/effects/dynamics/dynamics_renders.py), and prints its latency in
// samples ("latency N"). Parameters go in by their stored identifier
// without the "#" ("threshold1", "Gate") in their own unit: dB for gains,
// seconds for times, 0..1 for volumes and percentages, 0 or 1 for sections
// and switches, the index for enums. Besides the shared inputs,
// "--input sine" plays a sine of "@hz" hertz (1000) at "@db" dBFS (0) on
// every channel. Built with the tests, never shipped.
//
//   dynamics_module_render --out FILE [--rate HZ] [--seconds S]
//       [--channels N] [--block N] [--input impulse|noise|sine] [--ftz]
//       [@hz=HZ] [@db=DB] [ID=VALUE ...]
//
// Exit status 0 on success, 1 with a message on stderr otherwise.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "dynamics/MDynamicsPlugin.h"
#include "runtime/MModule.h"
#include "tools/FloatWav.h"
#include "tools/RenderCommandLine.h"

namespace RenderDynamicsModule
{
using Setter = std::function<void(char const*)>;

template <class P>
Setter Value(P& parameter)
{
    return [&parameter](char const* text)
    {
        parameter.value.SetValue(std::atof(text));
        parameter.InitializeByEdited();
    };
}

template <class P>
Setter Switch(P& parameter)
{
    return [&parameter](char const* text)
    {
        parameter.SetParameterEdited(std::atof(text) >= 0.5 ? 1.0 : 0.0);
    };
}

template <class P>
Setter Index(P& parameter)
{
    return [&parameter](char const* text)
    {
        parameter.SetIndex(std::atoi(text));
    };
}

std::map<std::string, Setter> Setters(MDynamicsPlugin& p)
{
    return {
        {"gain", Value(p.inputGain)},
        {"outputgain", Value(p.outputGain)},
        {"subgain", Value(p.tempGain)},
        {"depth", Value(p.dryWet)},
        {"ShapeMode", Index(p.shapeMode)},
        {"Maximize", Value(p.maximize)},
        {"Invert", Switch(p.invert)},
        {"LinkChannels", Value(p.linkChannels)},
        {"Attack", Value(p.attack)},
        {"Release", Value(p.release)},
        {"ReleaseMode", Index(p.releaseTimeMode)},
        {"Speed", Value(p.autoSpeed)},
        {"PeakHold", Value(p.peakHold)},
        {"RMSLength", Value(p.rmsLength)},
        {"LookAhead", Value(p.lookAhead)},
        {"SideChain", Switch(p.sideChainGroup)},
        {"sidechainhighpass", Value(p.minimalFrequency)},
        {"sidechainlowpass", Value(p.maximalFrequency)},
        {"resonance", Value(p.resonance)},
        {"sidechaingain", Value(p.sideChainGain)},
        {"usesecondarychannel", Switch(p.useSecondaryChannel)},
        {"Gate", Switch(p.gateGroup)},
        {"gatethreshold", Value(p.gateThreshold)},
        {"gatesize", Value(p.gateSize)},
        {"gateknee", Value(p.gateKnee)},
        {"gatebottom", Value(p.gateBottom)},
        {"Processor1", Switch(p.processor1Group)},
        {"threshold1", Value(p.threshold1)},
        {"ratio1", Value(p.ratio1)},
        {"kneesize1", Value(p.knee1)},
        {"range1", Value(p.range1)},
        {"Processor2", Switch(p.processor2Group)},
        {"threshold2", Value(p.threshold2)},
        {"ratio2", Value(p.ratio2)},
        {"kneesize2", Value(p.knee2)},
        {"range2", Value(p.range2)},
    };
}
} // namespace RenderDynamicsModule

int main(int argc, char** argv)
{
    // The core's process-wide configuration without a configuration file.
    MAudioPluginBase::AutomationCompatibilityMode = 0;
    MAudioPlugin::SurroundActivated = 0;
    MAudioPlugin::AmbisonicsActivated = 0;
    // A module object gives the engine its side-chain equalizer.
    MModule module;
    MPluginCreateParams params(&module, "Driftchamber", "Reverb");
    auto& plugin = static_cast<MDynamicsPlugin&>(MDynamicsPluginInterface(params));
    plugin.InitializePlugin();
    std::map<std::string, RenderDynamicsModule::Setter> const setters = RenderDynamicsModule::Setters(plugin);
    double hertz = 1000.0;
    double decibels = 0.0;
    RenderCommandLine::Options o;
    bool const parsed =
        RenderCommandLine::Parse(argc, argv, "dynamics_module_render", o,
                                 [&](std::string const& id, char const* text)
                                 {
                                     if (id == "@hz")
                                         hertz = std::atof(text);
                                     else if (id == "@db")
                                         decibels = std::atof(text);
                                     else if (auto const found = setters.find(id); found != setters.end())
                                         found->second(text);
                                     else
                                         return false;
                                     return true;
                                 });
    int status = parsed ? 0 : 1;
    if (parsed)
    {
        plugin.sampleRate = o.rate;
        plugin.interfaceSampleRate = o.rate;
        plugin.dspChannels = o.channels;
        plugin.processingChannels = o.channels;
        plugin.maxBlockSize = o.block;
        plugin.SetupBasicPlugin();
        plugin.AnyChangeNotify();

        std::vector<std::vector<float>> signal;
        if (o.input == "sine")
        {
            std::size_t const frames = static_cast<std::size_t>(o.seconds * o.rate);
            double const amplitude = std::pow(10.0, decibels / 20.0);
            signal.assign(static_cast<std::size_t>(o.channels), std::vector<float>(frames));
            for (auto& channel : signal)
                for (std::size_t i = 0; i < frames; ++i)
                    channel[i] =
                        static_cast<float>(amplitude * std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / o.rate));
        }
        else
            signal = RenderCommandLine::MakeInput(o);
        std::size_t const frames = signal[0].size();
        // Main inputs, then the silent side-chain inputs; the output apart.
        int const slots = plugin.channelSlots;
        std::vector<float> silence(static_cast<std::size_t>(o.block), 0.0f);
        std::vector<float*> in(static_cast<std::size_t>(2 * slots), silence.data());
        std::vector<std::vector<float>> output(static_cast<std::size_t>(o.channels), std::vector<float>(frames));
        std::vector<float*> out(static_cast<std::size_t>(o.channels));
        for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(o.block))
        {
            int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(o.block), frames - at));
            for (int ch = 0; ch < o.channels; ++ch)
            {
                in[static_cast<std::size_t>(ch)] = signal[static_cast<std::size_t>(ch)].data() + at;
                out[static_cast<std::size_t>(ch)] = output[static_cast<std::size_t>(ch)].data() + at;
            }
            plugin.ProcessBasicPlugin(in.data(), out.data(), n);
        }
        std::printf("latency %d\n", plugin.GetLatency());
        for (auto const& channel : output)
            for (float x : channel)
                if (!std::isfinite(x) && status == 0)
                {
                    std::fprintf(stderr, "the module put out a sample that is not finite\n");
                    status = 1;
                }
        if (status == 0 && !FloatWav::Write(o.out, output, static_cast<int>(o.rate)))
        {
            std::fprintf(stderr, "cannot write %s\n", o.out.c_str());
            status = 1;
        }
    }
    plugin.DestroyPlugin();
    delete &plugin;
    return status;
}
