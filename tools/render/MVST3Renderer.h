#pragma once

#include <string>
#include <vector>

#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace Steinberg
{
class IPluginFactory;
namespace Vst
{
class IComponent;
class IAudioProcessor;
} // namespace Vst
} // namespace Steinberg

// Drives a VST 3 bundle as an offline host does: loads the module from
// <bundle>/Contents/x86_64-linux/<name>.so, enters it, creates the first
// audio effect class of its factory, initialises it, asks for stereo buses,
// sets up 32-bit offline processing, activates it and processes blocks. The
// output is latency-compensated: the first reported latency samples are
// dropped and as many more rendered. One thread.
class MVST3Renderer
{
public:
    MVST3Renderer() = default;
    ~MVST3Renderer();
    MVST3Renderer(MVST3Renderer const&) = delete;
    MVST3Renderer& operator=(MVST3Renderer const&) = delete;

    // Loads the module and creates and initialises its effect.
    bool Open(std::string const& bundle, std::string& error);
    // Stereo buses, processing set-up at the rate and block size, active.
    bool Prepare(double sampleRate, int blockSize, std::string& error);
    // Renders the dry signal (planar, one or two channels) and then the
    // plug-in's tail (its reported tail, at most maxTailSeconds; an
    // infinite tail renders maxTailSeconds) into out (two channels).
    bool Render(std::vector<std::vector<float>> const& dry, double maxTailSeconds, std::vector<std::vector<float>>& out,
                std::string& error);
    // Deactivates, terminates and releases the effect, leaves and unloads
    // the module. Safe to call twice.
    void Close();

    // The plug-in's reported latency and tail in samples, after Prepare.
    int GetLatency() const { return latency; }
    int GetTailSamples() const { return tail; }
    bool IsInfiniteTail() const { return infiniteTail; }
    std::string const& GetEffectName() const { return effectName; }

    static std::string SharedObjectOf(std::string const& bundle);

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::HostApplication host;
    bool initialized = false;
    bool active = false;
    bool processing = false;
    std::vector<int> inputChannels;
    std::vector<int> outputChannels;
    double rate = 44100.0;
    int block = 512;
    int latency = 0;
    int tail = 0;
    bool infiniteTail = false;
    std::string effectName;
};
