/*
 * Maps a plug-in's buses onto the flat channel list a VST 2 host works with. Build lays out
 * equally wide buses and the pin names that GetPinProperties later reports. SetSpeakerArrangement
 * may then lower the channel totals to what the host asks for, while bus counts and names stay.
 * For a block, PassesThrough tells whether the host's list already has the wanted spacing, and
 * FitBlock spreads it into fixed-stride slots per bus.
 */
#include "vst2/MVST2ChannelLayout.h"

#include <algorithm>

#include "vst2/MVST2Text.h"

namespace Vst2
{
int MVST2ChannelLayout::ChannelsPerBus(int hostVersion, int inputBuses_, int maxChannelsPerBus, bool moreThanTwoAllowed,
                                       bool surroundOrAmbisonics)
{
    int ch = maxChannelsPerBus;
    // Host version 2200 with one input bus and a maximum of 8 gets 2; without input buses it keeps
    // 8, if the next rule allows that.
    if (hostVersion <= 2299 && inputBuses_ > 0)
        ch = 2;
    if (!surroundOrAmbisonics && !moreThanTwoAllowed)
        ch = 2;
    return ch;
}

void MVST2ChannelLayout::AppendPinNames(MStringList const& busNames, int ch, MStringList& pins)
{
    for (int b = 0; b < busNames.GetCount(); ++b)
    {
        MStringT<60> const& name = busNames[b];
        int n = name.GetLength();
        // The " ch " keeps two numbers apart: bus "In 1" gives "In 1 ch 2", while "Main" gives
        // "Main 2".
        bool endsInDigit = n > 0 && name[n - 1] >= u'0' && name[n - 1] <= u'9';
        MStringT<60> prefix = name;
        prefix << (endsInDigit ? " ch " : " ");
        for (int j = 1; j <= ch; ++j)
        {
            MStringT<60> pin = prefix;
            pin << MStringT<60>(j);
            pins.Add(pin);
        }
    }
}

void MVST2ChannelLayout::Build(int ch, MStringList const& inputBusNames, MStringList const& outputBusNames)
{
    channelsPerBus = ch;
    inputBuses = inputBusNames.GetCount();
    outputBuses = outputBusNames.GetCount();
    // AppendPinNames only adds, so a second Build would otherwise pile new names on the old ones.
    inputPinNames.Clear();
    outputPinNames.Clear();
    AppendPinNames(inputBusNames, ch, inputPinNames);
    AppendPinNames(outputBusNames, ch, outputPinNames);
    totalInputs = inputBuses * ch;
    totalOutputs = outputBuses * ch;
    layoutMatchesBuses = true;
}

int MVST2ChannelLayout::NumInputsForHost(int hostVersion) const
{
    return hostVersion <= 99 ? std::max(totalInputs, 2) : totalInputs;
}

bool MVST2ChannelLayout::GetPinProperties(bool input, int index, VstPinProperties& properties) const
{
    int buses = input ? inputBuses : outputBuses;
    MStringList const& names = input ? inputPinNames : outputPinNames;
    // Bounded by the full layout, not by the totals a host arrangement may have lowered, so every
    // built pin stays describable.
    if (index < 0 || index >= channelsPerBus * buses || index >= names.GetCount())
        return false;
    MVST2WriteText(names[index], properties.label, TextSize::PinLabel - 1);
    switch (channelsPerBus)
    {
    case 1:
        properties.flags = PinFlag::IsActive;
        properties.arrangementType = SpeakerArr::Mono;
        break;
    case 2:
        properties.flags = PinFlag::IsActive | PinFlag::IsStereo;
        properties.arrangementType = SpeakerArr::Stereo;
        break;
    case 8:
        properties.flags = PinFlag::IsActive | PinFlag::UseSpeaker;
        properties.arrangementType = SpeakerArr::EightChannels;
        break;
    default:
        properties.flags = PinFlag::IsActive | PinFlag::UseSpeaker;
        properties.arrangementType = SpeakerArr::UserDefined;
        break;
    }
    return true;
}

bool MVST2ChannelLayout::SetSpeakerArrangement(VstSpeakerArrangement const* input, VstSpeakerArrangement const* output,
                                               int& inChannels, int& outChannels)
{
    int ch = channelsPerBus;
    // All checks precede the first write: a refused arrangement leaves the layout untouched.
    if (output == nullptr || (input == nullptr && inputBuses > 0))
        return false;
    if (input != nullptr && (input->numChannels < 0 || input->numChannels > inputBuses * ch))
        return false;
    if (output->numChannels < 0 || output->numChannels > outputBuses * ch)
        return false;
    int inCh = 0;
    if (inputBuses > 0)
    {
        totalInputs = input->numChannels;
        inCh = std::min(totalInputs, ch);
    }
    else
    {
        totalInputs = 0;
    }
    totalOutputs = output->numChannels;
    // At least 1 even for zero outputs, whereas inCh may be 0. With two stereo output buses and 3
    // host outputs, outCh is 2 and the layout no longer matches (3 against 4).
    int outCh = std::max(std::min(totalOutputs, ch), 1);
    layoutMatchesBuses = totalInputs == inputBuses * ch && totalOutputs == outputBuses * ch;
    inChannels = inCh;
    outChannels = outCh;
    return true;
}

bool MVST2ChannelLayout::PassesThrough(int hc, int stride) const
{
    return layoutMatchesBuses && hc == stride;
}

// Example: total 3, hc 2, pc 4, stride 8. Bus 1 starts at host channel 2; its slots 8 to 11 all
// get host[2], and 12 to 15 stay null.
void MVST2ChannelLayout::FitSide(float** host, int total, int buses, int hc, int pc, int stride, float** fitted)
{
    for (int b = 0; b < buses; ++b)
    {
        int src = b * hc;
        float** slots = fitted + b * stride;
        std::fill(slots, slots + stride, nullptr);
        if (host == nullptr || src >= total || host[src] == nullptr)
            continue;
        float* last = nullptr;
        for (int k = 0; k < hc; ++k)
        {
            last = host[std::min(src + k, total - 1)];
            slots[k] = last;
        }
        // Surplus plug-in channels share the last host buffer, on the output side too.
        for (int k = hc; k < pc; ++k)
            slots[k] = last;
    }
}

bool MVST2ChannelLayout::FitBlock(float** hostInputs, float** hostOutputs, int hc, int pc, int stride, float** inputs,
                                  float** outputs) const
{
    // FitSide relies on these bounds: hc of at least 1 gives it a channel to repeat, and pc within
    // stride keeps a bus out of its neighbour's slots.
    if (hc < 1 || hc > pc || pc > stride || stride * std::max(inputBuses, outputBuses) > MaxFittedChannels)
        return false;
    FitSide(hostInputs, totalInputs, inputBuses, hc, pc, stride, inputs);
    FitSide(hostOutputs, totalOutputs, outputBuses, hc, pc, stride, outputs);
    return true;
}
} // namespace Vst2
