#pragma once

#include <string>
#include <vector>

#include "MVST3HostObjects.h"
#include "MVST3TestHost.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

// The product loaded from its built bundle as a host loads it: module entry,
// factory, component, set-up for stereo in and out, active and processing;
// Process runs one block of the bound buffers. Torn down in reverse order.
class MProductVST3Session
{
public:
    // False (with the reason in error) when any step fails.
    bool Open(std::string const& bundle, double rate, int block, bool offline, std::string& error);
    void Close();
    ~MProductVST3Session() { Close(); }

    float* Input(int channel) { return buffers.Input(0, channel); }
    float* Output(int channel) { return buffers.Output(0, channel); }
    Steinberg::tresult Process();
    // The plug-in state as the host receives it from getState.
    std::vector<char> GetState();

private:
    MVST3TestModule module;
    Steinberg::Vst::HostApplication host;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    MVST3ProcessBuffers buffers;
    MVST3ParameterChanges changes;
    MVST3EventList events;
    MVST3EventList outEvents;
    Steinberg::Vst::ProcessData data;
    int frames = 0;
};
