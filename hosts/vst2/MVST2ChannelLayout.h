#pragma once

#include "Vst2Abi.h"
#include "text/MStringList.h"

namespace Vst2
{
// How the VST2 adapter maps the plug-in's buses onto VST2's two flat channel
// lists: channels per bus (VST2 alone limits them to two unless surround or
// ambisonics is on), pin names, the host's pin-property and speaker calls,
// and the fitting of the host's pointer arrays to the buses for each block.
//
// Host channel index = bus × channels per bus + channel, inputs and outputs
// counted apart. Built and changed on the host's main thread while
// processing is stopped; the audio thread only reads it (FitBlock).
class MVST2ChannelLayout
{
public:
    // The most pointers a fitted block array holds; both arrays live on the
    // audio thread's stack.
    static constexpr int MaxFittedChannels = 512;

    // The channels per bus VST2 allows: two for hosts up to version 2299
    // with input buses, and two unless surround or ambisonics is on or the
    // plug-in allows more; otherwise maxChannelsPerBus.
    static int ChannelsPerBus(int hostVersion, int inputBuses, int maxChannelsPerBus, bool moreThanTwoAllowed,
                              bool surroundOrAmbisonics);

    // Fixes the layout: ch channels per bus, one pin name per host channel
    // from the bus names (" ch " between a name ending in a digit and the
    // channel number, else " "), totals = buses × ch, layout matching.
    void Build(int ch, MStringList const& inputBusNames, MStringList const& outputBusNames);

    // The record's input count: the total, at least 2 for hosts up to
    // version 99.
    int NumInputsForHost(int hostVersion) const;

    // Pin properties of one host channel; false outside the pins. Writes the
    // label (8-bit, no diacritics, at most 63 characters), flags and
    // arrangement type; leaves the rest of the record as the host gave it.
    bool GetPinProperties(bool input, int index, VstPinProperties& properties) const;

    // Takes the host's channel counts (types are not examined). False, with
    // nothing changed, when a count exceeds the buses' room, is negative, or
    // an arrangement the layout needs is missing (the output always, the
    // input when the plug-in has input buses). On success inChannels and
    // outChannels are the counts for the interface's SetChannels.
    bool SetSpeakerArrangement(VstSpeakerArrangement const* input, VstSpeakerArrangement const* output, int& inChannels,
                               int& outChannels);

    // True when the host's arrays can go to the plug-in unchanged: the
    // layout matches the buses and the interface's stride (channel slots
    // per bus) equals the plug-in's full channel count hc, so the plug-in
    // reads exactly the host's pointers.
    bool PassesThrough(int hc, int stride) const;

    // Builds the per-bus arrays for one block, stride slots per bus: the
    // bus's hc host channels in order, the last one repeated up to the
    // plug-in's processing count pc, null beyond; a bus whose first host
    // channel is missing or null gets null slots. False (arrays untouched)
    // when stride × buses exceeds MaxFittedChannels or hc ≤ pc ≤ stride
    // does not hold. Audio thread; no allocation.
    bool FitBlock(float** hostInputs, float** hostOutputs, int hc, int pc, int stride, float** inputs,
                  float** outputs) const;

    int GetChannelsPerBus() const noexcept { return channelsPerBus; }
    int GetInputBuses() const noexcept { return inputBuses; }
    int GetOutputBuses() const noexcept { return outputBuses; }

    int totalInputs = 0;
    int totalOutputs = 0;
    bool layoutMatchesBuses = true;
    MStringList inputPinNames;
    MStringList outputPinNames;

private:
    static void AppendPinNames(MStringList const& busNames, int ch, MStringList& pins);
    static void FitSide(float** host, int total, int buses, int hc, int pc, int stride, float** fitted);

    int channelsPerBus = 2;
    int inputBuses = 0;
    int outputBuses = 0;
};
} // namespace Vst2
