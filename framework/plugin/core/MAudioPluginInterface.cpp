// The host-interface layer: binding, set-up calls, buffer adaptation, the
// latency correction of the host position, the state blob, the gesture list
// and the interface timer.

#include "core/MAudioPluginInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "MPluginServices.h"
#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MAudioPlugin.h"
#include "data/MBuffer.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "memory/MVirtualMemory.h"
#include "events/MSystemEventParams.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "text/MStringFormatter.h"
#include "text/MStringCompare.h"
#include "text/MCharFilter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{
// Stands for "no value" in the audio thread's slots, the values shown to the host and the values
// seen by the timer. NaN equals nothing, not even itself, so it is tested with isnan.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// A channel the plug-in must not read: an overload (first sample beyond
// 100000 in magnitude) or a sample that is not a finite number.
bool IsUnusableInput(float const* channel, int samples)
{
    // Reads the first sample unasked, so samples must be at least 1. A NaN here fails the
    // comparison and is caught by the sums.
    if (std::fabs(channel[0]) > 100000.0f)
        return true;
    // x * 0 is a signed zero for a finite x and NaN otherwise, and a sum of
    // such terms is non-zero exactly when one of them is NaN, whatever the
    // order: eight running sums give the answer of one, without each
    // addition waiting for the one before.
    float sums[8] = {};
    int i = 0;
    for (; i + 8 <= samples; i += 8)
        for (int k = 0; k < 8; ++k)
            sums[k] += channel[i + k] * 0.0f;
    float sum = 0.0f;
    for (; i < samples; ++i)
        sum += channel[i] * 0.0f;
    for (float const partial : sums)
        sum += partial;
    return sum != 0.0f; // NaN or infinity anywhere leaves NaN
}
} // namespace

// ---------------------------------------------------------------------------
// construction and destruction

MAudioPluginInterface::MAudioPluginInterface()
{
    // The timer gets a bare pointer to this object, so the destructor has to stop it before it
    // takes anything apart.
    if (MPluginTimers* const timers = MPluginTimers::Installed.Get())
        timerHandle = timers->StartTimer(100, &MAudioPluginInterface::TimerTick, this);
}

MAudioPluginInterface::~MAudioPluginInterface()
{
    if (MPluginTimers* const timers = MPluginTimers::Installed.Get(); timerHandle != nullptr && timers != nullptr)
        timers->StopTimer(timerHandle);
    timerHandle = nullptr;
    // The reference taken in SetPlugin is given back only after the plug-in object is gone, so
    // that the module outlives it.
    MModule* const module = pluginModule;
    if (plugin != nullptr)
    {
        // Each step has its own try block: a failure in DestroyPlugin still lets the object be
        // deleted and the module released, and no exception leaves the destructor, which would end
        // the process.
        try
        {
            plugin->DestroyPlugin();
        }
        MCATCHALL("MAudioPluginInterface::~MAudioPluginInterface")
        try
        {
            plugin.reset();
        }
        MCATCHALL("MAudioPluginInterface::~MAudioPluginInterface")
    }
    if (module != nullptr)
    {
        try
        {
            MModuleDecRef(*module);
        }
        MCATCHALL("MAudioPluginInterface::~MAudioPluginInterface")
    }
    ReleaseSpares();
    // An instance frees tens of megabytes the host's heap would otherwise
    // keep resident.
    MReturnFreeMemoryToSystem();
}

bool MAudioPluginInterface::RunTimerIfDue()
{
    MPluginTimers* const timers = MPluginTimers::Installed.Get();
    return timerHandle != nullptr && timers != nullptr && timers->RunTimerIfDue(timerHandle);
}

// The callback receives the object as a plain pointer. Exceptions end here instead of passing into
// the timer code that called it.
void MAudioPluginInterface::TimerTick(void* self)
{
    try
    {
        static_cast<MAudioPluginInterface*>(self)->OnTimer();
    }
    MCATCHALL("MAudioPluginInterface::OnTimer")
}

// ---------------------------------------------------------------------------
// default virtual operations

void MAudioPluginInterface::ChangeParameterValue(int index, double ratio)
{
    PerformAutomation(index, ratio);
}

void MAudioPluginInterface::SendBypassAutomation(char) {}

void MAudioPluginInterface::ReportLatency(int samples)
{
    // CorrectHostPosition reads this on the audio thread, hence the atomic store.
    latency.store(samples, std::memory_order_release);
}

void MAudioPluginInterface::UpdateParameterNames() {}

void MAudioPluginInterface::NotifyPresetChanged() {}

bool MAudioPluginInterface::ChangeEditorSize(MVector2DT<int>)
{
    return false;
}

// ---------------------------------------------------------------------------
// binding and set-up

void MAudioPluginInterface::SetPlugin(MAudioPlugin& plugin_, MStringT<60> hostTag_)
{
    // One interface serves one plug-in for its whole life. The plug-in passed in becomes owned
    // here and is deleted by the destructor, so the caller must not delete it.
    if (plugin != nullptr)
        throw MException(MStringT<60>("The plug-in is bound already."), MException::InvalidArgument);
    pluginModule = plugin_.GetModule();
    if (pluginModule != nullptr)
        MModuleAddRef(*pluginModule);
    plugin.reset(&plugin_);
    // The link back and the published layout are in place before InitializePlugin, which may
    // already call into this interface.
    plugin->hostInterface = this;
    PublishLayout();
    hostTag = hostTag_;
    try
    {
        plugin->InitializePlugin();
    }
    catch (MException const& e)
    {
        // The plug-in stays bound but marked as failed: ProcessAudio then passes the input
        // through, and Setup, SaveSettings and LoadSettings refuse to work. Any other exception
        // sets the same mark and goes on to the caller.
        pluginFailed = true;
        MPluginShowMessage(e.GetMessage());
    }
    catch (...)
    {
        pluginFailed = true;
        throw;
    }
    inputChannels = plugin->defaultChannelCount;
    outputChannels = plugin->defaultChannelCount;
    plugin->fullChannels = plugin->defaultChannelCount;
}

void MAudioPluginInterface::InterfaceInitialized() {}

bool MAudioPluginInterface::SetSampleRate(double rate)
{
    // Written as a negated comparison so that a rate that is NaN is refused along with one that
    // has not changed.
    if (plugin == nullptr || !(std::fabs(rate - plugin->interfaceSampleRate) >= 1e-10))
        return false;
    plugin->interfaceSampleRate = rate;
    return true;
}

bool MAudioPluginInterface::SetChannels(int inputs, int outputs)
{
    bool const changed = inputs != inputChannels || outputs != outputChannels;
    // Negative counts are stored as zero. The new counts reach the plug-in only with the next
    // Setup.
    inputChannels = inputs < 0 ? 0 : inputs;
    outputChannels = outputs < 0 ? 0 : outputs;
    return changed;
}

bool MAudioPluginInterface::SetMaxBlockSize(int samples)
{
    // The size is kept twice, here and in the plug-in. The buffers do not follow until Setup, and
    // until then ProcessAudio cuts blocks to the old spare length.
    if (samples < 1 || samples == maxBlockSize)
        return false;
    maxBlockSize = samples;
    if (plugin != nullptr)
        plugin->maxBlockSize = samples;
    return true;
}

bool MAudioPluginInterface::SetOffline(char offline)
{
    if (plugin == nullptr)
        return false;
    bool const on = offline != 0;
    if (plugin->IsOffline() == on)
        return false;
    // Under the processing lock, where a block reads it: a host may change
    // the level while its audio thread renders.
    MLockerT<1> processing(plugin->GetProcessingLock());
    // Only bit 0 is changed; the other processing flags keep their values.
    plugin->processingFlags =
        static_cast<std::uint8_t>(on ? (plugin->processingFlags | 1u) : (plugin->processingFlags & ~1u));
    return true;
}

void MAudioPluginInterface::SetOfflineAndInitialize(char offline)
{
    if (SetOffline(offline))
        Setup(false);
}

void MAudioPluginInterface::Setup(char onlyIfChannelsChanged)
{
    if (plugin == nullptr || pluginFailed)
        return;
    // The plug-in runs with the wider of the two sides: one input and two outputs ask for two
    // channels.
    int c = inputChannels > outputChannels ? inputChannels : outputChannels;
    plugin->PostProcessFullChannels(c);
    if (onlyIfChannelsChanged && c == plugin->fullChannels)
        return;
    {
        // The spare buffers, the audio thread's value slots and the block
        // pieces follow the host's largest block; the audio thread reads
        // them only under the processing lock.
        MLockerT<1> processing(plugin->GetProcessingLock());
        plugin->fullChannels = c;
        // The host's announced size comes first, then the plug-in's own, then 1024. The choice is
        // stored, so later calls of Setup use the same size.
        int const block = maxBlockSize > 0 ? maxBlockSize : (plugin->maxBlockSize > 0 ? plugin->maxBlockSize : 1024);
        if (maxBlockSize <= 0)
            maxBlockSize = block;
        GrowSpare(inputZero, block, true);
        GrowSpare(outputScratch, block, false);
        int const count = plugin->GetAutomationCount();
        // The slots are allocated again only when the number of parameters changes, but the loop
        // below empties them each time. Values the audio thread had queued and the timer had not
        // yet sent are dropped.
        if (count != audioThreadValueCount)
        {
            audioThreadValues.reset(count > 0 ? new std::atomic<double>[static_cast<std::size_t>(count)] : nullptr);
            audioThreadValueCount = count;
        }
        for (int i = 0; i < audioThreadValueCount; ++i)
            audioThreadValues[i].store(NoValue, std::memory_order_relaxed);
        audioThreadValuesPending.store(false, std::memory_order_relaxed);
        SizeHostShownValues(plugin->GetParameterCount());
    }
    // Runs after the processing lock taken above has been released.
    plugin->Setup();
    int const full = plugin->GetFull_Latency();
    plugin->reportedLatency = full;
    // With latency reporting off the host is told 0, while reportedLatency keeps the true figure.
    ReportLatency(plugin->latencyReporting ? full : 0);
    plugin->DisableNeedReportLatency();
    // Request 1 makes the next timer tick report only a latency that differs from the last one it
    // told the host; request 2, set by a full load, makes it report in any case.
    latencyReportRequest.store(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// buffers and blocks

void MAudioPluginInterface::GrowSpare(SpareBuffer& spare, int samples, bool zero)
{
    // A spare only grows. length is the part in use and capacity the part allocated.
    if (samples <= spare.length)
        return;
    if (samples > spare.capacity)
    {
        int capacity = samples;
        if (samples >= 3)
        {
            // Rounds up to a power of two, so that small increases do not allocate again: 1000
            // samples get room for 1024. Sizes 1 and 2 are such powers already.
            capacity = 1;
            while (capacity < samples)
                capacity <<= 1;
        }
        // The result is held apart from spare.data because a failed realloc leaves the old block
        // allocated; it stays owned by the spare when the exception is thrown.
        void* const grown = std::realloc(spare.data, static_cast<std::size_t>(capacity) * sizeof(float));
        if (grown == nullptr)
            throw MException(MStringT<60>("Out of memory."));
        spare.data = static_cast<float*>(grown);
        spare.capacity = capacity;
    }
    // Only the samples added are cleared. The earlier ones are taken to be zero still, so nothing
    // may ever write into the silent input buffer.
    if (zero)
        std::memset(spare.data + spare.length, 0, static_cast<std::size_t>(samples - spare.length) * sizeof(float));
    spare.length = samples;
}

void MAudioPluginInterface::ReleaseSpares() noexcept
{
    std::free(inputZero.data);
    std::free(outputScratch.data);
    // The holders are emptied, so a second release does not free the same memory twice.
    inputZero = SpareBuffer();
    outputScratch = SpareBuffer();
}

// Fills the gaps in a table of channel pointers so that the plug-in finds a usable buffer in each
// of its full channels. Bus b starts at b times channelSlots, and fullChannels must not exceed
// channelSlots, or one bus would write into the next.
void MAudioPluginInterface::FixAudioBuffers(float** buffers, int hostChannels, int busCount, char isInput, int samples)
{
    if (hostChannels == 0 || plugin == nullptr || buffers == nullptr)
        return;
    SpareBuffer& spare = isInput ? inputZero : outputScratch;
    // Nothing grows here for blocks from ProcessAudio, whose pieces are never longer than either
    // spare.
    GrowSpare(spare, samples, isInput != 0);
    int const full = plugin->fullChannels;
    for (int b = 0; b < busCount; ++b)
    {
        int const base = b * plugin->channelSlots;
        float** const slots = buffers + base;
        // A bus without a first channel counts as not connected: all its channels get the spare,
        // even if a later slot holds a pointer.
        if (slots[0] == nullptr)
        {
            for (int c = 0; c < full; ++c)
                slots[c] = spare.data;
            continue;
        }
        int const present = hostChannels < full ? hostChannels : full;
        // Starts at 1 because slot 0 is known to be set. Going upwards lets a pointer spread: with
        // only the first of three inputs present, all three read it.
        for (int c = 1; c < present; ++c)
            if (slots[c] == nullptr)
                // A missing input reads its neighbour; a missing output must
                // not alias another channel, so it writes into the scratch.
                slots[c] = isInput ? slots[c - 1] : spare.data;
        if (hostChannels < full)
        {
            for (int c = hostChannels; c < full; ++c)
                slots[c] = spare.data;
            // A mono input feeds both sides of a stereo plug-in. Any other shortage of input
            // channels is filled with silence.
            if (isInput && hostChannels == 1 && full == 2)
                slots[1] = slots[0];
        }
    }
}

void MAudioPluginInterface::ResetHostTransport()
{
    MMIDIState const unknown;
    double const rate = hostTransport.sampleRate;
    // The sample rate and the flag bits above the lowest three outlive the reset; everything else
    // returns to its initial state.
    std::uint8_t const upper = static_cast<std::uint8_t>(hostTransport.flags & ~7u);
    hostTransport = unknown;
    hostTransport.sampleRate = rate;
    hostTransport.flags = upper;
}

void MAudioPluginInterface::ProcessAudio(float** inputs, float** outputs, int samples)
{
    // These modes belong to the calling thread, and the host may call from a different one each
    // time, so they are set for every block. Without them, very small numbers in decaying signals
    // can slow the arithmetic greatly.
    ippSetDenormAreZeros(1);
    ippSetFlushToZero(1, nullptr);
    if (outputs == nullptr || outputs[0] == nullptr || plugin == nullptr || samples <= 0)
        return;
    // While this object lives, SendAutomation sees that it is on the audio thread and queues its
    // values instead of calling the host.
    MRealTimeScope realTime;
    try
    {
        MAudioPlugin& p = *plugin;
        // The lock is not held yet, so the slot count comes from the published atomic copy and not
        // from the plug-in's field.
        int slots = publishedSlots.load(std::memory_order_acquire);
        if (pluginFailed)
        {
            // A plug-in that could not start passes its input through.
            for (int b = 0; b < p.outputBusCount; ++b)
                for (int c = 0; c < outputChannels && c < slots; ++c)
                {
                    float* const out = outputs[b * slots + c];
                    float const* const in = (inputs != nullptr && b < p.inputBusCount && c < inputChannels)
                                                ? inputs[b * slots + c]
                                                : nullptr;
                    if (out == nullptr)
                        continue;
                    // An output without a matching input is silenced. Equal pointers mean the host
                    // works in place and need no copy; memmove copes with buffers that partly
                    // overlap.
                    if (in == nullptr)
                        std::memset(out, 0, static_cast<std::size_t>(samples) * sizeof(float));
                    else if (in != out)
                        std::memmove(out, in, static_cast<std::size_t>(samples) * sizeof(float));
                }
            return;
        }
        // The spare buffers are resized by set-up under the processing lock.
        MTryLocker processing(p.GetProcessingLock(), 0);
        // The lock is only tried, since waiting would stall the host's audio. A length of 0 means
        // that Setup has not run yet.
        if (!processing.IsHolding() || inputZero.length <= 0 || outputScratch.length <= 0)
        {
            // Set-up or a load is running: a dry copy of what the host gave,
            // or silence, without touching the plug-in's state.
            MPluginWindowSystemOptions* const options = MPluginWindowSystemOptions::Installed.Get();
            // Without the options service a busy plug-in passes the dry signal.
            bool const silence = options != nullptr && options->SilenceWhenBusy();
            for (int b = 0; b < p.outputBusCount; ++b)
                for (int c = 0; c < outputChannels && c < slots; ++c)
                {
                    float* const out = outputs[b * slots + c];
                    if (out == nullptr)
                        continue;
                    float const* const in = (!silence && inputs != nullptr && b < p.inputBusCount && c < inputChannels)
                                                ? inputs[b * slots + c]
                                                : nullptr;
                    if (in == nullptr)
                        std::memset(out, 0, static_cast<std::size_t>(samples) * sizeof(float));
                    else if (in != out)
                        std::memmove(out, in, static_cast<std::size_t>(samples) * sizeof(float));
                }
            return;
        }
        // Under the lock the plug-in's own field is stable.
        slots = p.channelSlots;
        // Blocks longer than the announced maximum run in pieces, so that
        // nothing grows on this thread.
        int const piece = inputZero.length < outputScratch.length ? inputZero.length : outputScratch.length;
        // Local copies of the pointer tables: they are moved forward for each piece and their gaps
        // are filled, while the host's own tables stay as they were.
        float* inPointers[MaxPointerSlots];
        float* outPointers[MaxPointerSlots];
        int const inCount = p.inputBusCount * slots;
        int const outCount = p.outputBusCount * slots;
        if (inCount > MaxPointerSlots || outCount > MaxPointerSlots)
            return;
        // Advanced piece by piece, so that hostTransport keeps what the host set.
        MMIDIState pieceTransport = hostTransport;
        for (int done = 0; done < samples; done += piece)
        {
            // With spares of 512 samples, a block of 1200 runs as 512, 512 and 176.
            int const n = samples - done < piece ? samples - done : piece;
            for (int i = 0; i < inCount; ++i)
                inPointers[i] = (inputs != nullptr && inputs[i] != nullptr) ? inputs[i] + done : nullptr;
            for (int i = 0; i < outCount; ++i)
                outPointers[i] = outputs[i] != nullptr ? outputs[i] + done : nullptr;
            float** in = inputs != nullptr ? inPointers : nullptr;
            if (p.inputBusCount >= 1 && in != nullptr)
            {
                FixAudioBuffers(in, inputChannels, p.inputBusCount, true, n);
                FixAudioBuffers(outPointers, outputChannels, p.outputBusCount, false, n);
                for (int b = 0; b < p.inputBusCount; ++b)
                    for (int c = 0; c < inputChannels && c < slots; ++c)
                    {
                        float*& slot = in[b * slots + c];
                        // Only the pointer is swapped for silence; the host's samples are left
                        // alone. The silent buffer itself needs no check.
                        if (slot != nullptr && slot != inputZero.data && IsUnusableInput(slot, n))
                            slot = inputZero.data;
                    }
            }
            else
                FixAudioBuffers(outPointers, outputChannels, p.outputBusCount, false, n);
            // The latency is taken off a fresh copy for each piece. Correcting pieceTransport
            // itself would subtract it again with every piece.
            MMIDIState blockTransport = pieceTransport;
            CorrectHostPosition(blockTransport);
            p.Full_Process(in, outPointers, n, blockTransport);
            // The next piece starts where this one ended.
            if (pieceTransport.samplePosition >= 0)
                pieceTransport.samplePosition += n;
            // The position counts beats: 480 samples at tempo 120 and a rate of 48000 advance it
            // by 0.02. An unknown position or tempo is left as it is.
            if (pieceTransport.position >= 0.0 && pieceTransport.tempo > 0.0 && p.interfaceSampleRate > 0.0)
                pieceTransport.position += n * pieceTransport.tempo / (p.interfaceSampleRate * 60.0);
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        // Exceptions stop here and do not reach the host's audio callback.
        MReportUnexpectedException("MAudioPluginInterface::ProcessAudio");
    }
}

// Moves the position back by the latency last given to the default ReportLatency: 2400 samples at
// tempo 120 and a rate of 48000 are 0.1 beat. The result may fall below zero near the start of the
// song.
void MAudioPluginInterface::CorrectHostPosition(MMIDIState& state) const
{
    int const samples = latency.load(std::memory_order_acquire);
    // The negated comparisons also turn away a tempo or rate that is NaN.
    if (samples <= 0 || state.position < 0.0 || !(state.tempo > 0.0) || !(plugin->interfaceSampleRate > 0.0))
        return;
    state.position -= samples * state.tempo / (plugin->interfaceSampleRate * 60.0);
    // BarStart needs a time signature, so an unknown one is taken as 4/4.
    if (state.timeSignatureNumerator <= 0)
        state.timeSignatureNumerator = 4;
    if (state.timeSignatureDenominator <= 0)
        state.timeSignatureDenominator = 4;
    state.barStart =
        MAudioPlugin::BarStart(state.position, state.timeSignatureNumerator, state.timeSignatureDenominator);
}

// ---------------------------------------------------------------------------
// state blob

MStringT<60> MAudioPluginInterface::GetSettingsXMLName() const
{
    // SaveSettings gives this name to the root item of the state, so changing the character rule
    // changes what new states are called. Without a plug-in the name is just "settings".
    MStringT<60> result;
    if (plugin != nullptr)
    {
        MStringT<60> const& name = plugin->GetName();
        for (int i = 0; i < name.GetLength(); ++i)
        {
            MChar const c = name[i];
            if (static_cast<char16_t>(c) > 32 && MCharFilter::AlphaStrict.IsGoodCharacter(c))
                result << MStringT<60>(c);
        }
    }
    result << "settings";
    return result;
}

bool MAudioPluginInterface::SaveSettings(MStream& stream)
{
    if (plugin == nullptr || pluginFailed)
        return false;
    try
    {
        // Built whole in memory first: a failure leaves nothing in the
        // host's stream.
        MXmlItem item(GetSettingsXMLName());
        // The flag sets the direction: true where the plug-in writes its state into the item,
        // false in LoadSettings, where it reads from it. PerformStoreAndUpdate serves both.
        MXmlStore store(item, true);
        plugin->PerformStoreAndUpdate(store, true, true);
        MMemoryStream memory;
        item.SaveMBX(memory, false);
        stream.Write(memory.GetData(), memory.GetSize());
        return true;
    }
    catch (MException const& e)
    {
        MPluginShowFatalError(MStringFormatter("Error saving plugin settings for {0}.\n\n{1}")
                                  .arg(plugin->GetName())
                                  .arg(e.GetMessage()));
        return false;
    }
}

bool MAudioPluginInterface::LoadSettings(MBuffer& blob)
{
    if (plugin == nullptr || pluginFailed)
        return false;
    try
    {
        MMemoryStream memory;
        memory.Attach(blob);
        MXmlItem item;
        MAudioPlugin::LoadStateTree(item, memory);
        // While the host plays, a state of values reaches the blocks as
        // their changes do, and the sound goes on; otherwise the full load
        // (which holds the blocks off while it runs) sets everything up.
        {
            // This attempt has a store of its own; if it is refused, the full load starts with a
            // fresh one over the same item.
            MXmlStore beside(item, false);
            if (plugin->LoadStateBesideBlocks(beside))
            {
                // For the next three announcing ticks, AnnounceOwnChanges takes the plug-in's
                // values as known to the host. Otherwise a load would come back as a burst of
                // automation.
                quietTicks.store(3, std::memory_order_release);
                return true;
            }
        }
        MXmlStore store(item, false);
        plugin->PerformStoreAndUpdate(store, true, true);
        latencyReportRequest.store(2, std::memory_order_release);
        quietTicks.store(3, std::memory_order_release);
        return true;
    }
    catch (MException const& e)
    {
        MPluginShowFatalError(MStringFormatter("Error loading plugin settings for {0}.\n\n{1}")
                                  .arg(plugin->GetName())
                                  .arg(e.GetMessage()));
        return false;
    }
}

// ---------------------------------------------------------------------------
// outgoing automation and gestures

void MAudioPluginInterface::SendAutomation(int index, double ratio)
{
    if (plugin == nullptr || index < 0 || index >= plugin->GetParameterCount())
        return;
    // Queued values reach the host later, through SendPendingAudioThreadValues on the timer.
    if (MRealTimeScope::IsActive())
    {
        // Never the host, gestures or undo on the audio thread.
        QueueAudioThreadValue(index, ratio);
        return;
    }
    // Counts the calls to the host under way. While it is above zero, CollectOwnChanges reports
    // nothing, so a value being sent is not also found as the plug-in's own change.
    plugin->automationOut.fetch_add(1, std::memory_order_acq_rel);
    try
    {
        // The value is noted as known before it is sent, and the gesture is opened before the
        // value that belongs to it. The gesture stays open until RemoveAutomationParameter,
        // FinishAllAutomation or the timer closes it.
        NoteHostValue(index, ratio);
        AddAutomationParameter(index);
        PerformAutomation(index, ratio);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginInterface::SendAutomation");
    }
    // Takes one off the count but never goes below zero. A failed exchange loads the current count
    // into expected, so the loop tries again with fresh numbers.
    int expected = plugin->automationOut.load(std::memory_order_acquire);
    while (!plugin->automationOut.compare_exchange_weak(expected, expected > 0 ? expected - 1 : 0,
                                                        std::memory_order_acq_rel))
    {
    }
}

void MAudioPluginInterface::QueueAudioThreadValue(int index, double ratio) noexcept
{
    if (index < 0 || index >= audioThreadValueCount)
        return;
    // The value is stored before the flag is raised, so whoever sees the flag also finds the
    // value. A second value for the same parameter replaces the first; only the latest is sent.
    audioThreadValues[index].store(ratio, std::memory_order_release);
    audioThreadValuesPending.store(true, std::memory_order_release);
}

void MAudioPluginInterface::SendPendingAudioThreadValues()
{
    // The flag is cleared before the slots are read. A value arriving during the scan raises it
    // again and is found on the next tick at the latest.
    if (!audioThreadValuesPending.exchange(false, std::memory_order_acq_rel))
        return;
    for (int i = 0; i < audioThreadValueCount; ++i)
    {
        // Taking the value and emptying the slot is one step, so a value stored in between cannot
        // be lost.
        double const v = audioThreadValues[i].exchange(NoValue, std::memory_order_acq_rel);
        if (!std::isnan(v))
            plugin->SendAutomation(i, v);
    }
}

void MAudioPluginInterface::AddAutomationParameter(int index)
{
    MLockerT<1> lock(automationListLock);
    std::int64_t const now = MPluginMilliseconds();
    // A gesture already open only has its time renewed, so StartAutomation is called once for a
    // run of changes, however many there are.
    for (int i = 0; i < automationList.GetCount(); ++i)
        if (automationList[i].index == index)
        {
            automationList[i].time = now;
            return;
        }
    automationList.Add(ParameterAutomation{index, now});
    StartAutomation(index);
}

void MAudioPluginInterface::RemoveAutomationParameter(int index)
{
    MLockerT<1> lock(automationListLock);
    // An index that is not listed does nothing, so a gesture the timer has closed is not finished
    // a second time.
    for (int i = 0; i < automationList.GetCount(); ++i)
        if (automationList[i].index == index)
        {
            automationList.Delete(i);
            FinishAutomation(index);
            return;
        }
}

void MAudioPluginInterface::FinishAllAutomation()
{
    MLockerT<1> lock(automationListLock);
    for (int i = 0; i < automationList.GetCount(); ++i)
        FinishAutomation(automationList[i].index);
    automationList.Clear(false, false);
}

int MAudioPluginInterface::GetOpenAutomationCount()
{
    MLockerT<1> lock(automationListLock);
    return automationList.GetCount();
}

// A press opens the gesture before any value changes and the release closes it; other events have
// no effect.
void MAudioPluginInterface::TouchAutomation(int index, MSystemEventParams& event)
{
    if (event.type == MSystemEventParams::LeftPress)
        AddAutomationParameter(index);
    else if (event.type == MSystemEventParams::LeftRelease)
        RemoveAutomationParameter(index);
}

// ---------------------------------------------------------------------------
// timer

void MAudioPluginInterface::OnTimer()
{
    {
        // Held just for this scan, and released before the plug-in's own timer work below.
        MLockerT<1> lock(automationListLock);
        if (automationList.GetCount() > 0)
        {
            std::int64_t const now = MPluginMilliseconds();
            for (int i = 0; i < automationList.GetCount();)
            {
                std::int64_t const idle = now - automationList[i].time;
                // The distance counts in both directions, so a clock that jumps back cannot hold a
                // gesture open. Last touched at 5000, it is still open at 6000 and closed at 6001.
                if ((idle < 0 ? -idle : idle) > 1000)
                {
                    int const index = automationList[i].index;
                    // The next entry moves into position i, so i advances only when nothing is
                    // deleted.
                    automationList.Delete(i);
                    FinishAutomation(index);
                }
                else
                    ++i;
            }
        }
    }
    if (plugin == nullptr)
        return;
    // Before AnnounceOwnChanges, so that values the audio thread queued go out as ordinary
    // automation first.
    SendPendingAudioThreadValues();
    if (!pluginFailed)
    {
        plugin->ServiceDeferredSetup();
        plugin->ServiceDelayedLatencyReport();
    }
    ServeLatencyReport();
    if (!pluginFailed)
        AnnounceOwnChanges();
    plugin->OnTimer();
}

void MAudioPluginInterface::NoteHostValue(int index, double ratio) noexcept
{
    // The count is read before the array, the reverse of the order in which SizeHostShownValues
    // publishes them. A reader may therefore see a short count with a longer array, but not the
    // other way round.
    int const count = hostShownCount.load(std::memory_order_acquire);
    std::atomic<double>* const shown = hostShown.load(std::memory_order_acquire);
    if (index >= 0 && index < count && shown != nullptr && !std::isnan(ratio))
    {
        shown[index].store(ratio, std::memory_order_release);
        // Moves the generation on, so that the next CollectOwnChanges compares again.
        MParameter::MarkEditedChange();
    }
}

void MAudioPluginInterface::SizeHostShownValues(int count)
{
    int const old = hostShownCount.load(std::memory_order_acquire);
    if (plugin == nullptr || count <= old)
        return;
    auto grown = std::make_unique<std::atomic<double>[]>(static_cast<std::size_t>(count));
    std::atomic<double> const* const before = hostShown.load(std::memory_order_acquire);
    MTryLocker access(plugin->GetParameterAccessSynchronizer());
    for (int i = 0; i < count; ++i)
    {
        // Known values are carried over. A new entry starts from the parameter's present value, or
        // without one if the access lock is busy; AnnounceOwnChanges fills it in on a later tick.
        double v = i < old && before != nullptr ? before[i].load(std::memory_order_acquire) : NoValue;
        if (i >= old && access.IsHolding() && i < plugin->GetAutomationCount())
            if (MParameter* const parameter = plugin->GetAutomaton(i).parameter)
                v = parameter->GetParameterEdited();
        grown[i].store(v, std::memory_order_relaxed);
    }
    hostShown.store(grown.get(), std::memory_order_release);
    hostShownCount.store(count, std::memory_order_release);
    // The arrays that were replaced are kept as well, because another thread may still be using a
    // pointer it loaded earlier.
    hostShownArrays.push_back(std::move(grown));
    MParameter::MarkEditedChange();
}

// Writes up to capacity pairs of index and value and returns how many. Each one is marked as known
// to the host when it is handed out, so the caller must deliver it. It never waits for a lock.
int MAudioPluginInterface::CollectOwnChanges(int* indices, double* values, int capacity) noexcept
{
    // Read before any value: a change written after this moves the count
    // again, and the next block compares.
    std::uint32_t const generation = MParameter::GetEditedGeneration();
    // Most blocks end here: nothing was edited since the last complete comparison. After
    // OwnChangeBackstop idle blocks in a row the values are compared anyway.
    if (ownChangeCompared && generation == ownChangeGeneration && ++ownChangeIdleBlocks < OwnChangeBackstop &&
        !(plugin != nullptr && plugin->IsFullPathForced()))
        return 0;
    ownChangeIdleBlocks = 0;
    // While host values are waiting or a send is under way, a difference may not be the plug-in's
    // own, so nothing is reported.
    if (plugin == nullptr || capacity <= 0 || plugin->HasPendingHostValues() ||
        plugin->automationOut.load(std::memory_order_acquire) > 0)
        return 0;
    int const count = hostShownCount.load(std::memory_order_acquire);
    std::atomic<double>* const shown = hostShown.load(std::memory_order_acquire);
    if (shown == nullptr || count <= 0)
        return 0;
    int found = 0;
    try
    {
        MTryLocker access(plugin->GetParameterAccessSynchronizer());
        if (!access.IsHolding())
            return 0;
        int const published = std::min({count, plugin->GetAutomationCount(), plugin->GetParameterCount()});
        bool whole = true;
        for (int i = 0; i < published; ++i)
        {
            if (found == capacity)
            {
                // More than fit this block: compare again in the next.
                whole = false;
                break;
            }
            MParameter* const parameter = plugin->GetAutomaton(i).parameter;
            double const known = shown[i].load(std::memory_order_acquire);
            if (parameter == nullptr || std::isnan(known))
                continue;
            double const edited = parameter->GetParameterEdited();
            // As the timer's announcement: a stepped value shows the step
            // nearest to what the host set.
            int const steps = parameter->GetParameterValueCount();
            // With five values and 0.3 from the host, the nearest step is 1 of 4, or 0.25. A
            // parameter standing at 0.25 has therefore not changed by itself.
            double const expected = steps >= 3 ? std::nearbyint(known * (steps - 1)) / (steps - 1) : known;
            if (std::fabs(edited - expected) < 1e-6)
                continue;
            shown[i].store(edited, std::memory_order_release);
            indices[found] = i;
            values[found] = edited;
            ++found;
        }
        // Keeps the generation read at the start, so an edit made during the scan differs from it
        // and causes another comparison.
        ownChangeGeneration = generation;
        ownChangeCompared = whole;
    }
    catch (...)
    {
    }
    return found;
}

void MAudioPluginInterface::AnnounceOwnChanges()
{
    SizeHostShownValues(GetParameterCount());
    int const count = hostShownCount.load(std::memory_order_acquire);
    std::atomic<double>* const shown = hostShown.load(std::memory_order_acquire);
    if (shown == nullptr || count <= 0)
        return;
    if (static_cast<int>(ownChangeSeen.size()) < count)
        ownChangeSeen.resize(static_cast<std::size_t>(count), NoValue);
    bool const quiet = quietTicks.load(std::memory_order_acquire) > 0;
    if (quiet)
    {
        // A load's values still on their way to the blocks wait for them:
        // a host that learns the plug-in's changes from the blocks (VST 3)
        // hears of them from the block that takes them, which a tick taking
        // them as the host's first would silence, and which tick comes
        // first depends on the clock, not on the host's calls.
        if (plugin->HasPendingHostValues())
            return;
        quietTicks.fetch_sub(1, std::memory_order_acq_rel);
    }
    struct Change
    {
        int index;
        double value;
    };
    std::vector<Change> changes;
    {
        // Changes are gathered under this lock and sent after it is released, so the host is not
        // called while parameter access is blocked.
        MTryLocker access(plugin->GetParameterAccessSynchronizer());
        if (!access.IsHolding())
            return;
        for (int i = 0; i < count && i < plugin->GetAutomationCount(); ++i)
        {
            MParameter* const parameter = plugin->GetAutomaton(i).parameter;
            if (parameter == nullptr)
                continue;
            double const edited = parameter->GetParameterEdited();
            double const known = shown[i].load(std::memory_order_acquire);
            double& seen = ownChangeSeen[static_cast<std::size_t>(i)];
            // In the quiet time after a load, or for a parameter the host has no value for yet,
            // the present value is adopted without being announced.
            if (quiet || std::isnan(known))
            {
                shown[i].store(edited, std::memory_order_release);
                seen = NoValue;
                continue;
            }
            // A stepped value shows the step nearest to what the host set.
            int const values = parameter->GetParameterValueCount();
            double const expected = values >= 3 ? std::nearbyint(known * (values - 1)) / (values - 1) : known;
            if (std::fabs(edited - expected) < 1e-6)
            {
                seen = NoValue;
                continue;
            }
            // Still on its way (a host value the blocks take a little
            // later, a glide): only a value that stays is the plug-in's own.
            if (!(seen == edited))
            {
                // A value must be the same on two ticks: 0.4 is only remembered at first and
                // announced if the next tick finds 0.4 again, while 0.5 would start the wait anew.
                seen = edited;
                continue;
            }
            seen = NoValue;
            shown[i].store(edited, std::memory_order_release);
            changes.push_back({i, edited});
        }
    }
    for (Change const& change : changes)
    {
        // If the user is already holding this parameter, the value joins the open gesture.
        // Starting and finishing another would end the user's gesture too early.
        bool open = false;
        {
            MLockerT<1> lock(automationListLock);
            for (int k = 0; k < automationList.GetCount(); ++k)
                open = open || automationList[k].index == change.index;
        }
        // Raised around the host calls for the same reason as in SendAutomation, and lowered below
        // in the same way.
        plugin->automationOut.fetch_add(1, std::memory_order_acq_rel);
        try
        {
            if (!open)
                StartAutomation(change.index);
            PerformAutomation(change.index, change.value);
            if (!open)
                FinishAutomation(change.index);
        }
        catch (MException const&)
        {
        }
        catch (...)
        {
            MReportUnexpectedException("MAudioPluginInterface::AnnounceOwnChanges");
        }
        int expected = plugin->automationOut.load(std::memory_order_acquire);
        while (!plugin->automationOut.compare_exchange_weak(expected, expected > 0 ? expected - 1 : 0,
                                                            std::memory_order_acq_rel))
        {
        }
    }
}

void MAudioPluginInterface::ServeLatencyReport()
{
    // Fetched and cleared in one step, so a request made while this one is served waits for the
    // next tick.
    std::uint8_t const request = latencyReportRequest.exchange(0, std::memory_order_acq_rel);
    if (request == 0 || pluginFailed)
        return;
    int const r = plugin->GetLatencyToReportToDAW();
    if (request == 1 && r == latencyToldToHost)
        return;
    // Noted before the host is told, so that a request raised during ReportLatency compares with
    // the new figure.
    latencyToldToHost = r;
    plugin->reportedLatency = plugin->GetFull_Latency();
    ReportLatency(r);
    plugin->DisableNeedReportLatency();
}

// ---------------------------------------------------------------------------
// host information and queries

int MAudioPluginInterface::SetHostInfo_TrackName(MStringT<60> const& name)
{
    if (plugin == nullptr)
        return 0;
    // Hosts may repeat the same name; HostInfoChanged runs only for a real change, and the return
    // value of 1 says so.
    if (plugin->hostTrackName.GetLength() == name.GetLength() &&
        MStringBase::CompareStringsCS(plugin->hostTrackName, 0, name, 0, name.GetLength()) == 0)
        return 0;
    plugin->hostTrackName = name;
    plugin->HostInfoChanged();
    return 1;
}

int MAudioPluginInterface::SetHostInfo_TrackColor(std::uint32_t color)
{
    if (plugin == nullptr || plugin->hostTrackColor == color)
        return 0;
    plugin->hostTrackColor = color;
    plugin->HostInfoChanged();
    return 1;
}

int MAudioPluginInterface::SetHostInfo_PostFader(char postFader)
{
    if (plugin == nullptr)
        return 0;
    bool const on = postFader != 0;
    // Bit 0 holds the post-fader state; the other track flags are kept.
    if (((plugin->hostTrackFlags & 1u) != 0) == on)
        return 0;
    plugin->hostTrackFlags =
        static_cast<std::uint8_t>(on ? (plugin->hostTrackFlags | 1u) : (plugin->hostTrackFlags & ~1u));
    plugin->HostInfoChanged();
    return 1;
}

int MAudioPluginInterface::GetFullLatency() const
{
    return plugin != nullptr && !pluginFailed ? plugin->GetFull_Latency() : 0;
}

int MAudioPluginInterface::GetTailSamples() const
{
    // Without a working plug-in the tail is -1, which keeps it apart from a real tail of 0
    // samples. GetFullLatency returns 0 in that case.
    return plugin != nullptr && !pluginFailed ? plugin->GetFull_TailSamples() : -1;
}

int MAudioPluginInterface::GetInputBusCount() const
{
    return plugin != nullptr ? plugin->inputBusCount : 0;
}

int MAudioPluginInterface::GetOutputBusCount() const
{
    return plugin != nullptr ? plugin->outputBusCount : 0;
}

MStringT<60> MAudioPluginInterface::GetInputBusName(int bus) const
{
    // The bus is checked here, so the plug-in is asked only for buses it has; any other number
    // gives an empty name.
    return plugin != nullptr && bus >= 0 && bus < plugin->inputBusCount ? plugin->GetInputBusName(bus) : MStringT<60>();
}

MStringT<60> MAudioPluginInterface::GetOutputBusName(int bus) const
{
    return plugin != nullptr && bus >= 0 && bus < plugin->outputBusCount ? plugin->GetOutputBusName(bus)
                                                                         : MStringT<60>();
}

int MAudioPluginInterface::GetParameterCount() const
{
    return plugin != nullptr ? plugin->GetParameterCount() : 0;
}

int MAudioPluginInterface::GetChannelSlots() const
{
    // Reads the published copy, so no processing lock is needed, as for the start of ProcessAudio.
    return plugin != nullptr ? publishedSlots.load(std::memory_order_acquire) : 0;
}

// Copies the layout for readers that do not hold the processing lock, so it must run again
// whenever one of these fields changes. The three stores are separate, and a reader may see a new
// value beside an old one.
void MAudioPluginInterface::PublishLayout()
{
    if (plugin == nullptr)
        return;
    publishedSlots.store(plugin->channelSlots, std::memory_order_release);
    publishedFullChannels.store(plugin->fullChannels, std::memory_order_release);
    publishedProcessingChannels.store(plugin->processingChannels, std::memory_order_release);
}
