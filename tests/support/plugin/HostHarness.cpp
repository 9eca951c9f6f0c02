/*
 * Plays the host for the plug-in core: it supplies a clock that tests move by hand, timers that
 * fire as it moves, captured messages, an adapter that logs what the plug-in reports, and a probe
 * plug-in with predictable output. The timer list and the current capture are shared by the whole
 * process, and the classes that install them take them out again when destroyed.
 * ManualTimer::Advance drives time: it sets the clock to each due moment and runs the tick, so
 * adapter calls made from a tick are logged with that moment.
 */
#include "support/plugin/HostHarness.h"

#include <algorithm>
#include <cstring>

#include "MPlatformClock.h"
#include "MPluginServices.h"
#include "midi/MMIDINoteParams.h"
#include "runtime/MException.h"

namespace
{
std::string Text(MStringT<60> const& text)
{
    // One byte more than the length, for the terminating null at which the string constructor
    // stops.
    std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
    text.GetASCII(bytes.data(), 1);
    return std::string(bytes.data());
}

// One started timer. Its address is the handle given out, so each is allocated on its own and
// stays put when the list grows; due is a time on the platform clock.
struct Timer
{
    int period;
    void (*tick)(void*);
    void* owner;
    std::int64_t due;
    bool running;
};

std::vector<Timer*>& Timers()
{
    static std::vector<Timer*> timers;
    return timers;
}

void* StartManualTimer(int milliseconds, void (*tick)(void*), void* owner)
{
    // The period is at least 1, since a period of 0 would never move due past the end and Advance
    // would not finish. The first due time uses the value as given: a timer of 0 ms started at
    // time T fires at T, T + 1 and T + 2 during Advance(2).
    auto* timer =
        new Timer{milliseconds > 0 ? milliseconds : 1, tick, owner, MPlatformMilliseconds() + milliseconds, true};
    Timers().push_back(timer);
    return timer;
}

void StopManualTimer(void* handle)
{
    auto& timers = Timers();
    // The handle is looked up before it is used, so one that was already stopped, or null, is
    // ignored.
    auto it = std::find(timers.begin(), timers.end(), static_cast<Timer*>(handle));
    if (it != timers.end())
    {
        delete *it;
        timers.erase(it);
    }
}

// Where captured text goes: set by MessageCapture, and text that comes while it is null is
// dropped.
MessageCapture* currentCapture = nullptr;

void CaptureMessage(MStringT<60> const& text)
{
    if (currentCapture != nullptr)
        currentCapture->messages.push_back(Text(text));
}

void CaptureError(MStringT<60> const& text)
{
    if (currentCapture != nullptr)
        currentCapture->errors.push_back(Text(text));
}
// The manual timers, and the captured messages, for the plug-in core.
struct ManualTimers final : MPluginTimers
{
    void* StartTimer(int milliseconds, void (*tick)(void* owner), void* owner) override
    {
        return StartManualTimer(milliseconds, tick, owner);
    }
    void StopTimer(void* handle) override { StopManualTimer(handle); }
};

// Records the text and answers at once, so no test waits for a user.
struct CapturedMessages final : MPluginMessages
{
    bool ShowMessageBox(MStringT<60> const& text) override
    {
        CaptureMessage(text);
        return true;
    }
    bool ShowFatalError(MStringT<60> const& text) override
    {
        CaptureError(text);
        return true;
    }
};
} // namespace

// ---------------------------------------------------------------------------
// clock and timer

ManualClock::ManualClock(std::int64_t start)
{
    MPlatformSetManualClock(true, start);
}

ManualClock::~ManualClock()
{
    MPlatformSetManualClock(false);
}

void ManualClock::Set(std::int64_t milliseconds)
{
    MPlatformSetManualClock(true, milliseconds);
}

void ManualClock::Advance(std::int64_t milliseconds)
{
    MPlatformAdvanceClock(milliseconds);
}

std::int64_t ManualClock::Now() const
{
    return MPlatformMilliseconds();
}

ManualTimer::ManualTimer(std::int64_t start) : clock(start)
{
    MPluginTimers::Installed.Install(&MProcessService<ManualTimers>());
}

ManualTimer::~ManualTimer()
{
    // The service is taken out before the list is cleared, then the timers nobody stopped are
    // deleted without another tick.
    MPluginTimers::Installed.Install(nullptr);
    for (Timer* timer : Timers())
        delete timer;
    Timers().clear();
}

// Runs every tick due up to and including the end, in order of time. With timers of 10 and 25 ms
// started at 0, Advance(30) ticks at 10, 20, 25 and 30 and leaves the clock at 30.
void ManualTimer::Advance(std::int64_t milliseconds)
{
    std::int64_t const end = clock.Now() + milliseconds;
    for (;;)
    {
        // The earliest due timer up to the end, in order.
        Timer* next = nullptr;
        // The list is searched afresh for each tick, because a tick may start or stop timers. With
        // equal due times the one started first wins.
        for (Timer* timer : Timers())
            if (timer->due <= end && (next == nullptr || timer->due < next->due))
                next = timer;
        if (next == nullptr)
            break;
        // The tick must read its own due time from the clock, not the end of the whole step.
        clock.Set(next->due);
        // Moved on before the tick, because the tick may stop this timer and so delete it; next
        // must not be touched afterwards. Counting from due keeps the period exact.
        next->due += next->period;
        next->tick(next->owner);
    }
    clock.Set(end);
}

int ManualTimer::GetRunningCount() const
{
    // Stopped timers leave the list at once, so its size is the number running.
    return static_cast<int>(Timers().size());
}

MessageCapture::MessageCapture()
{
    // Set before the service is installed and cleared after it is removed, so that a message
    // coming through the service finds its capture.
    currentCapture = this;
    MPluginMessages::Installed.Install(&MProcessService<CapturedMessages>());
}

MessageCapture::~MessageCapture()
{
    MPluginMessages::Installed.Install(nullptr);
    currentCapture = nullptr;
}

// ---------------------------------------------------------------------------
// the adapter

void TestAdapter::StartAutomation(int index)
{
    log.push_back({MPlatformMilliseconds(), "Start", index, 0.0});
}

void TestAdapter::PerformAutomation(int index, double ratio)
{
    log.push_back({MPlatformMilliseconds(), "Perform", index, ratio});
}

void TestAdapter::ChangeParameterValue(int index, double ratio)
{
    log.push_back({MPlatformMilliseconds(), "Change", index, ratio});
}

void TestAdapter::FinishAutomation(int index)
{
    log.push_back({MPlatformMilliseconds(), "Finish", index, 0.0});
}

void TestAdapter::SendBypassAutomation(char on)
{
    // The on flag goes into the entry's index field, as there is no parameter to name.
    log.push_back({MPlatformMilliseconds(), "Bypass", on, 0.0});
}

void TestAdapter::GenerateMIDIEvent(int offset, char* message)
{
    // The log packs the first two bytes into one number: 0x90 and 0x3C give 0x903C, or 36924. The
    // casts to unsigned matter, since a status byte from 0x80 up would be negative where char is
    // signed.
    log.push_back(
        {MPlatformMilliseconds(), "MIDI", offset,
         static_cast<double>(static_cast<std::uint8_t>(message[0]) << 8 | static_cast<std::uint8_t>(message[1]))});
    midiOut.push_back({static_cast<std::uint8_t>(message[0]), static_cast<std::uint8_t>(message[1]),
                       static_cast<std::uint8_t>(message[2]), static_cast<std::uint8_t>(message[3])});
}

void TestAdapter::ReportLatency(int samples)
{
    log.push_back({MPlatformMilliseconds(), "Latency", samples, 0.0});
    // Unlike the other notifications here, this one is also passed on to the base class.
    MAudioPluginInterface::ReportLatency(samples);
}

void TestAdapter::UpdateParameterNames()
{
    log.push_back({MPlatformMilliseconds(), "Names", 0, 0.0});
}

void TestAdapter::NotifyPresetChanged()
{
    log.push_back({MPlatformMilliseconds(), "Preset", 0, 0.0});
}

bool TestAdapter::ChangeEditorSize(MVector2DT<int> size)
{
    // The width takes the index field and the height the value field.
    log.push_back({MPlatformMilliseconds(), "EditorSize", size.x, static_cast<double>(size.y)});
    return true;
}

void TestAdapter::Prepare(double rate, int inputs, int outputs, int maxBlock, bool offline)
{
    SetSampleRate(rate);
    SetChannels(inputs, outputs);
    SetMaxBlockSize(maxBlock);
    SetOffline(offline ? 1 : 0);
    // Comes last, so that it sees the rate, channels, block size and offline state set above.
    Setup(false);
}

// Runs one ProcessAudio call and returns the outputs packed by bus. The inputs are expected by
// slot, bus times GetChannelSlots() plus channel, and each one that is not empty must hold at
// least samples values.
std::vector<std::vector<float>> TestAdapter::Render(std::vector<std::vector<float>> const& inputs, int samples)
{
    MAudioPlugin& plugin = *GetPlugin();
    int const s = GetChannelSlots();
    int const outChannels = GetOutputChannelCount();
    std::vector<std::vector<float>> outputs(static_cast<std::size_t>(plugin.outputBusCount * outChannels),
                                            std::vector<float>(static_cast<std::size_t>(samples), 0.0f));
    // At least one entry, so that a plug-in without buses still gets a valid array; slots that are
    // not filled in stay null.
    std::vector<float*> in(static_cast<std::size_t>(std::max(1, plugin.inputBusCount * s)), nullptr);
    std::vector<float*> out(static_cast<std::size_t>(std::max(1, plugin.outputBusCount * s)), nullptr);
    // ProcessAudio gets pointers it may write through, so it works on a copy and the caller's
    // inputs stay as they were.
    std::vector<std::vector<float>> inCopy = inputs;
    for (std::size_t i = 0; i < inCopy.size() && i < in.size(); ++i)
        if (!inCopy[i].empty())
            in[i] = inCopy[i].data();
    for (int b = 0; b < plugin.outputBusCount; ++b)
        for (int c = 0; c < outChannels && c < s; ++c)
            out[static_cast<std::size_t>(b * s + c)] = outputs[static_cast<std::size_t>(b * outChannels + c)].data();
    ProcessAudio(in.data(), out.data(), samples);
    return outputs;
}

std::vector<HostCall> TestAdapter::Calls(std::string const& kind) const
{
    std::vector<HostCall> result;
    for (HostCall const& call : log)
        if (call.kind == kind)
            result.push_back(call);
    return result;
}

// ---------------------------------------------------------------------------
// the probe plug-in

MPluginCreateParams& ProbeParams()
{
    static MPluginCreateParams params(nullptr, "Probe Plug 1", "Tests");
    return params;
}

ProbeParameter::ProbeParameter(MPlugin* plugin, char const* name, double initial) : edited(initial), processing(initial)
{
    Initialize(plugin, name, "", "");
}

bool ProbeParameter::SetParameterEdited(double ratio)
{
    // The exchange stores the new value and returns the old one in a single step, so true means
    // changed: going from 0 to 0.5 gives true, setting 0.5 again gives false.
    return edited.exchange(ratio, std::memory_order_relaxed) != ratio;
}

bool ProbeParameter::SetParameterProcessing(double ratio)
{
    processing.store(ratio, std::memory_order_relaxed);
    return MParameterWithGUI::SetParameterProcessing(ratio);
}

ProbePlugin::ProbePlugin(Mode mode_, int latencySamples, int tailSamples)
    : MAudioPlugin(ProbeParams()), mode(mode_), latency(latencySamples), tail(tailSamples), level(this, "Level", 0.0)
{
    defaultChannelCount = 2;
}

void ProbePlugin::InitializePluginFeatures()
{
    // Thrown before the base class has initialized anything, to show how a failed start is
    // handled.
    if (throwOnInitialize)
        throw MException(MStringT<60>("The probe refuses to start."));
    MAudioPlugin::InitializePluginFeatures();
}

void ProbePlugin::Setup_Locked()
{
    ++setups;
    MAudioPlugin::Setup_Locked();
    // One delay line per slot for the side with more buses. Each setup refills them with silence,
    // so samples still in the delay are dropped.
    int const channels = channelSlots * (inputBusCount > outputBusCount ? inputBusCount : outputBusCount);
    lines.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(latency), 0.0f));
    linePositions.assign(static_cast<std::size_t>(channels), 0);
    // Room is reserved here so that recording during processing does not allocate. Earlier records
    // are kept, as reserve does not clear.
    subBlocks.reserve(1 << 16);
    subBlockOffsets.reserve(1 << 16);
    notes.reserve(1024);
}

void ProbePlugin::PreProcessAudioInitial(int n)
{
    MAudioPlugin::PreProcessAudioInitial(n);
    // Comes after the base class so that the forced size has the last word; 0 or less leaves the
    // base's choice.
    if (forcedSubBlockSize > 0)
    {
        subBlockSize = forcedSubBlockSize;
        fineSubBlockSize = forcedSubBlockSize;
    }
}

void ProbePlugin::ProcessBasicPlugin(float** in, float** out, int n)
{
    // Once the reserved room is full, recording stops rather than growing the vector, while the
    // audio goes on.
    if (subBlocks.size() < subBlocks.capacity())
    {
        subBlocks.push_back(n);
        subBlockOffsets.push_back(subBlockOffset);
    }
    int const channels = dspChannels;
    for (int c = 0; c < channels; ++c)
    {
        float* const o = out[c];
        if (o == nullptr)
            continue;
        if (mode == WriteLevel)
        {
            // A NaN is not equal to itself, so a constantOutput of NaN means that the Level
            // parameter's processing value is written instead.
            float const v = constantOutput == constantOutput ? constantOutput : static_cast<float>(level.processing);
            for (int i = 0; i < n; ++i)
                o[i] = v;
            continue;
        }
        float const* const i = in != nullptr ? in[c] : nullptr;
        // Without latency, or for a channel that has no line, the input is copied straight
        // through, and a missing input counts as silence.
        if (latency <= 0 || static_cast<std::size_t>(c) >= lines.size())
        {
            for (int x = 0; x < n; ++x)
                o[x] = i != nullptr ? i[x] : 0.0f;
            continue;
        }
        std::vector<float>& line = lines[static_cast<std::size_t>(c)];
        int& position = linePositions[static_cast<std::size_t>(c)];
        for (int x = 0; x < n; ++x)
        {
            // The input is read before the output is written, so both may be the same buffer. With
            // a latency of 3, the input 1 2 3 4 5 comes out as 0 0 0 1 2, while position runs 0 1
            // 2 0 1; it is kept between calls, so the delay carries on across blocks.
            float const v = i != nullptr ? i[x] : 0.0f;
            o[x] = line[static_cast<std::size_t>(position)];
            line[static_cast<std::size_t>(position)] = v;
            position = position + 1 == latency ? 0 : position + 1;
        }
    }
}

void ProbePlugin::ProcessNote(MMIDINoteParams& params)
{
    // Noted before the base class handles it, with the offset of the current sub-block; when the
    // reserved room is full the note is still processed but no longer recorded.
    if (notes.size() < notes.capacity())
        notes.emplace_back(subBlockOffset, static_cast<int>(params.note));
    MAudioPlugin::ProcessNote(params);
}
