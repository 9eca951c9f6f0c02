#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MVST3HostObjects.h"
#include "MVST3TestHost.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

// The product loaded from its built bundle as a host loads it: module entry,
// factory, component, set-up for stereo in and out, active and processing;
// Process runs one block of the bound buffers. Torn down in reverse order.
class MProductVST3Session
{
public:
    // False (with the reason in error) when any step fails.
    bool Open(std::string const& bundle, double rate, int block, bool offline, std::string& error);
    // The same with a factory the program itself holds (the product linked
    // into it, the factory its own GetPluginFactory answers), so that the
    // instance shares the program's process-wide objects, its thread pool
    // among them. The session takes over the caller's reference.
    bool Open(Steinberg::IPluginFactory* factory, double rate, int block, bool offline, std::string& error);
    void Close();
    ~MProductVST3Session() { Close(); }

    float* Input(int channel) { return buffers.Input(0, channel); }
    // The block's output: the input's buffers once in place.
    float* Output(int channel) { return inPlace ? buffers.Input(0, channel) : buffers.Output(0, channel); }
    // From the next block on, the outputs are the inputs' buffers, as a host
    // that processes in place hands them.
    void ProcessInPlace()
    {
        buffers.BindInPlace(data, frames);
        inPlace = true;
    }
    // Runs one block with the parameter changes queued since the last one.
    Steinberg::tresult Process();
    // The same for a block of samples frames (at most the set-up's block).
    Steinberg::tresult Process(int samples);
    // The host's transport that every later block carries (none before).
    void SetContext(Steinberg::Vst::ProcessContext const& context);
    // The output parameter changes of the last block: per parameter the
    // value of its last point, in the order the plug-in added them.
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> OutputChanges();
    // Stops and deactivates the component, then activates and starts it
    // again, as a host does around a change of its set-up; the parameter
    // changes queued meanwhile reach the first block after it.
    bool Restart();
    // Queues a change of a host parameter (normalised value) at a sample
    // offset of the next block.
    void SetParameter(Steinberg::Vst::ParamID id, double value, int offset = 0);
    // The component's own value of a parameter through its controller face.
    double GetParameter(Steinberg::Vst::ParamID id);
    // Loads a state blob as a host restoring a project does.
    bool SetState(std::vector<char> const& blob);
    // The plug-in state as the host receives it from getState.
    std::vector<char> GetState();
    // The controller face, for what a host does beside the blocks (the
    // editor, its component handler); null when not open.
    Steinberg::Vst::IEditController* Controller() { return controller; }
    // Run by Open between the activation and the start of processing, as a
    // host's calls there (a state loaded, a value set); none when empty.
    std::function<void(MProductVST3Session&)> beforeStart;
    // The latency the processor reports (getLatencySamples).
    int GetLatencySamples() { return processor != nullptr ? static_cast<int>(processor->getLatencySamples()) : -1; }

private:
    // Creates, initialises, sets up and starts the factory's first class.
    bool Start(Steinberg::IPluginFactory* factory, double rate, int block, bool offline, std::string& error);

    MVST3TestModule module;
    Steinberg::IPluginFactory* linkedFactory = nullptr;
    Steinberg::Vst::HostApplication host;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    MVST3ProcessBuffers buffers;
    MVST3ParameterChanges changes;
    MVST3ParameterChanges outChanges;
    MVST3EventList events;
    MVST3EventList outEvents;
    Steinberg::Vst::ProcessData data;
    Steinberg::Vst::ProcessContext transport = {};
    int frames = 0;
    bool inPlace = false;
};
