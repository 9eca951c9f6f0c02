// Grid voices: one module voice per scheduled module, in one memory block
// that the caller provides; a voice runs through the compiled routing,
// optionally in lane buffers of its own. The product never plays voices;
// this is the grid's side of the core's voice interface.

#include <cmath>
#include <new>

#include "MAccelerate.h"
#include "MIpp.h"
#include "events/MTryLocker.h"
#include "modular/MAudioPluginModular.h"
#include "modular/MAudioPluginModularProcessor.h"
#include "modular/MModularSubPlugin.h"
#include "runtime/MException.h"

// The grid's voice: the header of the base and the voice's own lane buffers.
class MAudioPluginModular::MModularVoice : public MAudioPluginModularBase::MModularVoiceBase
{
public:
    // Ends the module voices in place without freeing them, because they lie inside the caller's
    // block. moduleVoiceCount bounds the loop, so only slots that AllocateVoice filled are
    // destroyed.
    ~MModularVoice() override
    {
        delete ownBuffers;
        for (int i = 0; i < moduleVoiceCount; ++i)
            GetModuleVoice(i)->~MVoiceData();
    }

    // Owned. Stays null until the first ProcessVoice call that asks for own buffers, then is kept
    // for the voice's later blocks.
    MTempBuffers* ownBuffers = nullptr;
};

namespace
{

// Rounds up to the next multiple of 8, the alignment of a module voice's slot: 84 becomes 88, and
// 88 stays 88.
constexpr int Align(int bytes)
{
    return (bytes + 7) & ~7;
}

void ClearVoiceSamples(float* to, int n)
{
    // The count must be positive before the cast: vDSP_Length is unsigned, so a negative n would
    // turn into a huge length.
    if (to != nullptr && n > 0)
        vDSP_vclr(to, 1, static_cast<vDSP_Length>(n));
}

void CopyVoiceSamples(float const* from, float* to, int n)
{
    // Equal pointers mean the block is processed in place and the samples are already there. A
    // null source is not an error but stands for silence.
    if (to == nullptr || from == to)
        return;
    if (from == nullptr)
        ClearVoiceSamples(to, n);
    else
        ippsCopy_32f(from, to, n);
}

// The most pointer entries a voice call copies onto its stack.
constexpr int MaxVoiceEntries = 256;

} // namespace

// The offset table starts VoiceHeaderSize bytes into the block, so a larger header object would
// overlap the first table entries.
static_assert(sizeof(MAudioPluginModular::MModularVoice) <= MAudioPluginModular::VoiceHeaderSize,
              "the voice header fits its 72 bytes");
// AllocateVoice puts a plain MVoiceData into a slot that a module did not fill, and such a slot
// may have just the minimum size.
static_assert(sizeof(MVoiceData) <= MAudioPluginModular::MinimumModuleVoiceSize,
              "a plain module voice fits the smallest slot");

// Measures the block: the header, one 4-byte table entry per scheduled module, then the module
// voices, each starting at a multiple of 8. With three modules the table ends at 72 + 12 = 84 and
// the first slot starts at 88. Without a running schedule the result is the header alone. The
// offsets are written only when an array is given.
int MAudioPluginModular::LayoutVoice(int* offsets)
{
    // The voices play the running schedule (a voice of another one is stale).
    static MList<Processor, 0> const none;
    MList<Processor, 0> const& processors = running != nullptr ? running->processors : none;
    int const count = processors.GetCount();
    int position = VoiceHeaderSize + 4 * count;
    for (int i = 0; i < count; ++i)
    {
        int size = processors[i]->module->GetPlugin().AllocateVoice(nullptr);
        if (size < MinimumModuleVoiceSize)
            size = MinimumModuleVoiceSize;
        position = Align(position);
        if (offsets != nullptr)
            offsets[i] = position;
        position += size;
    }
    return position;
}

// Works in two calls: with null it returns the bytes needed, with memory it builds the voice there
// and returns the same measure. The running schedule must not change between the two, or the block
// may no longer fit.
int MAudioPluginModular::AllocateVoice(MVoiceData* memory)
{
    static MList<Processor, 0> const none;
    MList<Processor, 0> const& processors = running != nullptr ? running->processors : none;
    int const count = processors.GetCount();
    if (memory == nullptr)
        return LayoutVoice(nullptr);
    int const size = LayoutVoice(nullptr);
    auto* voice = new (static_cast<void*>(memory)) MModularVoice();
    char* const block = reinterpret_cast<char*>(memory);
    voice->owner = this;
    voice->generation = GetGridGeneration();
    voice->table = reinterpret_cast<std::int32_t*>(block + VoiceHeaderSize);
    voice->flag = 0;
    voice->moduleVoiceCount = 0;
    int position = VoiceHeaderSize + 4 * count;
    for (int i = 0; i < count; ++i)
    {
        MAudioPlugin& plugin = processors[i]->module->GetPlugin();
        position = Align(position);
        // Offsets count from the end of the header, not from the start of the block: a slot at
        // byte 88 is stored as 16.
        voice->table[i] = position - VoiceHeaderSize;
        auto* moduleMemory = reinterpret_cast<MVoiceData*>(block + position);
        int made = 0;
        {
            // The processing lock is only tried, and the automation lock is taken once the first
            // is held. When the try fails, the voice's generation is lowered, so it no longer
            // matches the grid's, and the slot gets the plain voice below.
            MTryLocker processing(plugin.GetProcessingLock());
            if (processing.IsHolding())
            {
                MLockerT<1> store(plugin.GetAutomationLock());
                made = plugin.AllocateVoice(moduleMemory);
            }
            else
                --voice->generation;
        }
        // Covers both a lock that was not obtained and a module that built less than the minimum.
        // The slot must hold a real object either way, since the owner is set on it next and the
        // destructor later runs on it.
        if (made < MinimumModuleVoiceSize)
        {
            new (static_cast<void*>(moduleMemory)) MVoiceData();
            made = MinimumModuleVoiceSize;
        }
        moduleMemory->owner = &plugin;
        // Raised only after the slot is filled, so the count covers finished module voices alone.
        voice->moduleVoiceCount = i + 1;
        // Advances by what was really made, so a fallback voice can move later slots forward from
        // where LayoutVoice put them. The table holds the positions in use.
        position += made;
    }
    return size;
}

bool MAudioPluginModular::IsVoiceEnabledForModule(int index, MVoiceInfo const& voice, MVoiceData*)
{
    if (running == nullptr)
        return false;
    MList<Processor, 0> const& processors = running->processors;
    if (index < 0 || index >= processors.GetCount())
        return false;
    MModularSubPlugin& m = *processors[index]->module;
    // The module's channel counts from 1 with 0 accepting every channel, while the voice's counts
    // from 0: a setting of 3 accepts voice channel 2.
    if (m.midiChannel != 0 && voice.channel != m.midiChannel - 1)
        return false;
    if (voice.note < m.noteMin || voice.note > m.noteMax)
        return false;
    if ((sustainDown ? m.voicesWhilePedalDown : m.voicesWhilePedalUp) == 0)
        return false;
    // Velocity is scaled to the 0 to 127 range of the limits before comparing; 0.5 gives 63.5,
    // which rounds to 64 in the default rounding mode.
    int const velocity = static_cast<int>(std::nearbyint(voice.velocity * 127.0));
    if (velocity < m.voiceVelocityMin || velocity > m.voiceVelocityMax)
        return false;
    return !m.GetPlugin().bypass.IsOn();
}

// Runs the scheduled modules in order for one voice, then adds the output taps. A result of 3
// means the voice could not be played: it is stale, or a module reported 3.
int MAudioPluginModular::ProcessVoice(MVoiceInfo const& info, MVoiceData* data, float** in, float** out, int n,
                                      char ownBuffers)
{
    if (!IsCurrent(data))
        return 3;
    auto& voice = static_cast<MModularVoice&>(*data);
    int const channels = processingChannels;
    int const stride = channelSlots;
    static MList<Processor, 0> const none;
    MList<Processor, 0> const& processors = running != nullptr ? running->processors : none;
    if (processors.GetCount() == 0)
    {
        // With no modules the input buses go straight to the output buses of the same number, and
        // output buses beyond the inputs are cleared. One input and two outputs give a copy on bus
        // 0 and silence on bus 1.
        int const pairs = inputBusCount < outputBusCount ? inputBusCount : outputBusCount;
        for (int b = 0; b < outputBusCount; ++b)
            for (int c = 0; c < channels; ++c)
                CopyVoiceSamples(b < pairs && in != nullptr ? in[b * stride + c] : nullptr, out[b * stride + c], n);
        return 0;
    }
    MTempBuffers* buffers = &tempBuffers;
    if (ownBuffers)
    {
        if (voice.ownBuffers == nullptr)
            voice.ownBuffers = new MTempBuffers();
        // Called on each such block, with room for at least two channels even when processing
        // mono.
        voice.ownBuffers->Allocate(GetLanes(), channels > 2 ? channels : 2, stride, LaneLength());
        buffers = voice.ownBuffers;
    }
    if (running->passThrough.GetCount() > 0 && running->passThrough[0] != 0)
        for (int c = 0; c < channels; ++c)
            CopyVoiceSamples(in != nullptr ? in[c] : nullptr, out[c], n);
    ProcessingParams params;
    params.plugin = this;
    params.inputs = inputBusCount > 0 ? in : nullptr;
    params.outputs = out;
    params.samples = n;
    params.channels = channels;
    params.stride = stride;
    params.laneBuffers = ownBuffers ? buffers : nullptr;
    // The smaller count keeps the loop inside both the voice's table and the schedule.
    int const count = voice.moduleVoiceCount < processors.GetCount() ? voice.moduleVoiceCount : processors.GetCount();
    for (int i = 0; i < count; ++i)
        if (processors[i]->ProcessVoice(info, voice.GetModuleVoice(i), params, ownBuffers) == 3)
            return 3;
    // Runs after the modules, so whatever they wrote directly to the host's outputs is dropped
    // before the taps are added.
    if (running->clearBeforeTaps != 0)
        for (int b = 0; b < outputBusCount; ++b)
            for (int c = 0; c < channels; ++c)
                ClearVoiceSamples(out[b * stride + c], n);
    AddOutputTaps(*buffers, out, n);
    return 0;
}

int MAudioPluginModular::Processor::ProcessVoice(MVoiceInfo const& info, MVoiceData* moduleVoice,
                                                 ProcessingParams& params, char ownBuffers)
{
    MModularSubPlugin& m = *module;
    MAudioPlugin& p = *m.plugin;
    bool const bypassed = p.bypass.IsOn();
    // Leaves before any pointer is gathered, so the outputs stay untouched. The caller goes on
    // with the next module, as only 3 stops it.
    if (bypassed && m.dwb != 0)
        return 1;
    int const n = params.samples;
    int const channels = params.channels;
    int const stride = params.stride;
    int const inputs = effectiveInputs < inputBases.GetCount() ? effectiveInputs : inputBases.GetCount();
    int const outputs = effectiveOutputs < outputBases.GetCount() ? effectiveOutputs : outputBases.GetCount();
    // Bounds the two stack arrays below: at a stride of 8, 32 inputs fill exactly 256 entries and
    // 33 are refused.
    if (inputs * stride > MaxVoiceEntries || outputs * stride > MaxVoiceEntries)
        return 3;
    // The call's own copies: a voice never writes the processor's lists.
    float* in[MaxVoiceEntries];
    float* out[MaxVoiceEntries];
    MTempBuffers* own = ownBuffers ? params.laneBuffers : nullptr;
    for (int j = 0; j < inputs; ++j)
    {
        // The first channel's index decides for the whole input: 0 or more means a host bus,
        // negative means a lane. The stored pointer stays in use for shared lanes and for channels
        // beyond the processing count.
        bool const host = inputHostIndices[j * stride] >= 0;
        for (int c = 0; c < stride; ++c)
        {
            float* pointer = inputPointers[j * stride + c];
            if (host && c < channels)
                pointer = params.inputs != nullptr ? params.inputs[inputHostIndices[j * stride + c]]
                                                   : plugin->silence.GetData();
            else if (!host && own != nullptr && c < channels)
                pointer = own->GetByElement(inputBases[j] + c, inputHalves[j]);
            in[j * stride + c] = pointer;
        }
        // In mono the second entry repeats the first, so a module that reads a pair gets the same
        // samples twice.
        if (channels == 1 && stride > 1)
            in[j * stride + 1] = in[j * stride];
    }
    for (int k = 0; k < outputs; ++k)
    {
        bool const host = outputHostIndices[k * stride] >= 0;
        for (int c = 0; c < stride; ++c)
        {
            float* pointer = outputPointers[k * stride + c];
            if (host && c < channels)
                pointer = params.outputs[outputHostIndices[k * stride + c]];
            else if (!host && own != nullptr && c < channels)
                pointer = own->GetByElement(outputBases[k] + c, outputHalves[k]);
            out[k * stride + c] = pointer;
        }
        if (channels == 1 && stride > 1)
            out[k * stride + 1] = out[k * stride];
    }
    try
    {
        if (moduleVoice->voiceActive == 0)
        {
            PassInputs(in, out, inputs, outputs, n, channels, stride, m.mute != 0 || inputs == 0);
            return 0;
        }
        // Comes before the bypass test, so a bypassed module's MIDI state is still processed while
        // its audio is passed by.
        p.Full_Process_MIDIState(plugin->GetTransport());
        if (bypassed)
        {
            PassInputs(in, out, inputs, outputs, n, channels, stride, m.mute != 0 || inputs == 0);
            return 0;
        }
        int const result = p.Full_ProcessVoice(info, moduleVoice, inputs > 0 ? in : nullptr, out, n, ownBuffers);
        // A muted plug-in still runs its voice; its output is replaced only afterwards.
        if (m.mute != 0)
            PassInputs(nullptr, out, 0, outputs, n, channels, stride, true);
        return result;
    }
    catch (MException const&)
    {
        return 3;
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginModular::Processor::Process plugin");
        return 3;
    }
}
