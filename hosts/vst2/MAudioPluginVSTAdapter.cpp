/*
 * Connects one plug-in to a VST 2 host: host calls become calls on the plug-in, and the plug-in's
 * values, latency, size requests and MIDI go back as host callbacks. The constructor binds the
 * plug-in, settles the channel layout and fills the effect record before the host sees it.
 * Main-thread calls then pass through a dispatcher that counts nesting, so timers and delay
 * notices wait for a moment when the host can take them. Each audio block fills the transport,
 * schedules queued events, renders and sends the produced events. The block only records the
 * process level; the start of processing or the editor's idle applies it.
 */
#include "vst2/MAudioPluginVSTAdapter.h"

#include <climits>
#include <cstring>
#include <new>

#include "MEditorSize.h"
#include "MForwardedKey.h"
#include "MHostPump.h"
#include "MProductIdentity.h"
#include "core/MControl.h"
#include "windowsystem/MWindowSystemX11.h"
#include <algorithm>
#include "core/MAudioPlugin.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "data/MBuffer.h"
#include "files/MFile.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "MPluginServices.h"
#include "vst2/MVST2Text.h"
#include "vst2/MVST2Transport.h"

namespace Vst2
{
// One copy per thread, false at first. The constructor raises it on its own thread before
// SetPlugin runs, so it is also true there when binding throws.
thread_local bool MAudioPluginVSTAdapter::PluginBound = false;

namespace
{
// Raises the plug-in's automation-sending counter for a scope and lowers it
// again on every path, never below 0.
class MAutomationSending
{
public:
    // While the counter is above 0, setParameter drops what it receives. A host that answers an
    // automation call by setting the same parameter therefore does not feed the value back in.
    explicit MAutomationSending(std::atomic<std::int32_t>& c) : counter(c) { counter.fetch_add(1); }
    ~MAutomationSending()
    {
        // fetch_sub returns the value before the subtraction: 1 is the normal last release and
        // leaves 0. A value of 0 would leave -1, and only then does the store put 0 back.
        if (counter.fetch_sub(1) <= 0)
            counter.store(0);
    }
    // A copy would lower the counter a second time for a single raise.
    MAutomationSending(MAutomationSending const&) = delete;
    MAutomationSending& operator=(MAutomationSending const&) = delete;

private:
    std::atomic<std::int32_t>& counter;
};

constexpr int ParameterTextChars = 24;
// The values also index the Places table in ParameterText, so the order of both must stay the
// same.
enum TextKind
{
    TextName,
    TextDisplay,
    TextLabel
};
} // namespace

// The order matters: the plug-in is bound first, then the bus and channel counts are read, then
// the layout is built from them, and only then are the pin counts, flags and delay written for the
// host.
MAudioPluginVSTAdapter::MAudioPluginVSTAdapter(HostCallback host, MAudioPlugin& plugin, std::int32_t code)
    : AudioEffectX(host, 1, 0)
{
    // Raw memory for the event header and one pointer per queue slot, made once so that SendNotes
    // need not allocate on the audio thread. The destructor releases it with the matching operator
    // delete.
    outEvents = static_cast<VstEvents*>(::operator new(VstEventsSize(MVST2MIDIQueue::Capacity)));
    outEvents->numEvents = 0;
    outEvents->reserved = 0;
    try
    {
        PluginBound = true;
        SetPlugin(plugin, MStringT<60>("VST"));
        MAudioPlugin& p = *GetPlugin();
        numParams = p.GetParameterCount();
        cEffect.numParams = numParams;
        hostVersion = getMasterVersion();
        char product[256];
        // Zeroed beforehand and closed at the last byte afterwards, so the text is terminated even
        // if the host writes nothing or fills the whole array.
        std::memset(product, 0, sizeof(product));
        getHostProductString(product);
        product[sizeof(product) - 1] = 0;
        MStringT<60> hostName;
        hostName << product;
        hostApplicationName = hostName;
        offlineLevelTrusted = MStringT<60>::CompareStrings(hostName, 0, MStringT<60>("Dream II"), 0, INT_MAX) != 0;

        int const inBuses = p.inputBusCount;
        int const outBuses = p.outputBusCount;
        bool const surround = MAudioPlugin::SurroundActivated > 0 || MAudioPlugin::AmbisonicsActivated > 0;
        // The result is used for input and output buses alike and is written back to the plug-in
        // as its default, so the plug-in and the layout work with the same count.
        int const ch = MVST2ChannelLayout::ChannelsPerBus(hostVersion, inBuses, p.defaultChannelCount,
                                                          p.moreThanTwoChannelsPerBus, surround);
        p.defaultChannelCount = ch;
        MStringList inNames;
        MStringList outNames;
        for (int b = 0; b < inBuses; ++b)
            inNames.Add(p.GetInputBusName(b));
        for (int b = 0; b < outBuses; ++b)
            outNames.Add(p.GetOutputBusName(b));
        // The layout must be built before the pin counts below are read from it.
        layout.Build(ch, inNames, outNames);
        SetChannels(ch, ch);
        p.fullChannels = ch;
        // Blocks read the channel counts from the published copy, so it has to exist before the
        // first one runs.
        PublishLayout();
        setNumInputs(layout.NumInputsForHost(hostVersion));
        setNumOutputs(layout.totalOutputs);

        setUniqueID(code);
        canProcessReplacing(true);
        programsAreChunks(true);
        // A synth here is a plug-in that receives MIDI and has no audio input. With 0 input buses
        // and 2 channels the product is 0 and the flag is set; with 1 bus it is 2 and the plug-in
        // stays an effect.
        isSynth(ReceivesMIDI() && inBuses * ch == 0);
        // Runs while constructed is still false, so it only writes the delay into the record and
        // the host is not called.
        ReportLatency(p.GetLatencyToReportToDAW());
        editorObject = new MEditor(*this);
        setEditor(editorObject);
        // The object serves idle calls in any case; a host hears of an
        // editor only when the plug-in has one to open.
        SetFlag(EffectFlag::HasEditor, p.HasEditorSupport());
        suspend();
    }
    catch (MException const& e)
    {
        // The message is shown; the dispatcher refuses the instance.
        constructionFailed = true;
        MPluginShowMessage(e.GetMessage());
    }
    // Stands after the catch, so it also runs for an instance whose construction failed with an
    // MException.
    InterfaceInitialized();
    // What the record holds now is what the host finds in it.
    announcedDelay = cEffect.initialDelay;
    delayChangePending = false;
    // Set last: timers, delay notices and latency announcements all test it and stay silent until
    // the record is complete.
    constructed = true;
}

MAudioPluginVSTAdapter::~MAudioPluginVSTAdapter()
{
    ::operator delete(outEvents);
}

bool MAudioPluginVSTAdapter::ReceivesMIDI() const
{
    MAudioPlugin* p = GetPlugin();
    return p != nullptr && p->receivesMIDI;
}

bool MAudioPluginVSTAdapter::SendsMIDI() const
{
    MAudioPlugin* p = GetPlugin();
    return p != nullptr && p->sendsMIDI;
}

bool MAudioPluginVSTAdapter::IsOfflineNow()
{
    // The process level is asked for only when the host's answer is trusted; otherwise the
    // instance counts as real-time.
    return offlineLevelTrusted && getCurrentProcessLevel() == ProcessLevel::Offline;
}

// ---- activation --------------------------------------------------------------

std::intptr_t MAudioPluginVSTAdapter::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                                 void* ptr, float opt)
{
    // Close deletes the instance once the base has run it; calls on other
    // threads (events on the audio thread) are not counted.
    if (opcode == Eff::Close || std::this_thread::get_id() != mainThread)
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    // Counts host calls that lie inside each other on the main thread. Its destructor runs after
    // the base has finished the call, on return and on an exception alike.
    struct Depth
    {
        Depth(MAudioPluginVSTAdapter& a, std::int32_t opcode) : adapter(a)
        {
            // Only the step from 0 to 1 records the opcode, so a call the host makes from inside
            // another one leaves the outer opcode in place.
            if (adapter.hostCallDepth++ == 0)
                adapter.outermostOpcode = opcode;
        }
        ~Depth()
        {
            adapter.hostCallDepth = adapter.hostCallDepth > 1 ? adapter.hostCallDepth - 1 : 0;
            if (adapter.hostCallDepth == 0)
            {
                // The opcode is cleared only afterwards, because a timer run from here reaches
                // AnnounceWaitingDelay, which needs to know which call has just ended.
                adapter.AfterHostCall();
                adapter.outermostOpcode = 0;
            }
        }
        Depth(Depth const&) = delete;
        Depth& operator=(Depth const&) = delete;
        MAudioPluginVSTAdapter& adapter;
    } depth(*this, opcode);
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

void MAudioPluginVSTAdapter::AfterHostCall()
{
    // No timers before construction is complete, on another thread or inside a real-time scope,
    // where their work could block audio.
    if (!constructed || std::this_thread::get_id() != mainThread || MRealTimeScope::IsActive())
        return;
    // Raised again while timers run: a host call made from a timer then ends at depth 1, not 0,
    // and does not start the timers a second time.
    ++hostCallDepth;
    try
    {
        RunTimerIfDue();
    }
    MCATCHALL("MAudioPluginVSTAdapter::AfterHostCall")
    hostCallDepth = hostCallDepth > 1 ? hostCallDepth - 1 : 0;
}

void MAudioPluginVSTAdapter::OnTimer()
{
    MAudioPluginInterface::OnTimer();
    AnnounceWaitingDelay();
}

void MAudioPluginVSTAdapter::AnnounceWaitingDelay()
{
    // The host's editor idle is its run loop; any other call (set-up,
    // resume, a chunk) is still running when ioChanged would reach it.
    bool const outside = hostCallDepth == 0 || (hostCallDepth == 1 && outermostOpcode == Eff::EditIdle);
    // Returning here leaves delayChangePending set, so a later timer or idle call tries again.
    if (!constructed || !outside || std::this_thread::get_id() != mainThread || MRealTimeScope::IsActive())
        return;
    // The exchange takes the notice even when the later tests fail. While suspended it can be
    // dropped, because resume takes the current delay as known. A delay that went from 512 to 256
    // and back to 512 before this point causes no call.
    if (!delayChangePending.exchange(false) || !resumed || cEffect.initialDelay == announcedDelay)
        return;
    // Noted before the host is called, so a latency report made during ioChanged is compared with
    // the delay just announced.
    announcedDelay = cEffect.initialDelay;
    // Makes everything the host calls from inside ioChanged a nested call, which neither runs
    // timers nor announces again.
    ++hostCallDepth;
    try
    {
        ioChanged();
    }
    MCATCHALL("MAudioPluginVSTAdapter::AnnounceWaitingDelay")
    hostCallDepth = hostCallDepth > 1 ? hostCallDepth - 1 : 0;
}

void MAudioPluginVSTAdapter::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    try
    {
        SetOffline(IsOfflineNow() ? 1 : 0);
        // 0 means that no block has reported a level since this set-up, and ServeProcessLevel then
        // has nothing to apply.
        levelSeen.store(0, std::memory_order_release);
        // Rates of 100 or less, 0 among them, reach the base class but never the plug-in's set-up.
        if (rate > 100.0f)
        {
            SetSampleRate(rate);
            Setup(0);
        }
    }
    MCATCHALL("MAudioPluginVSTAdapter::setSampleRate")
}

void MAudioPluginVSTAdapter::resume()
{
    try
    {
        // A writable array, because canDo takes a plain char pointer. A synth asks for events
        // without this query; other plug-ins ask only when canDo answers 1.
        char receive[] = "receiveVstMidiEvent";
        if ((cEffect.flags & EffectFlag::IsSynth) != 0 || canDo(receive) == 1)
            wantEvents(1);
        SetOffline(IsOfflineNow() ? 1 : 0);
        // Settled by this set-up: the blocks report the level again from here.
        levelSeen.store(0, std::memory_order_release);
        Setup(0);
    }
    MCATCHALL("MAudioPluginVSTAdapter::resume")
    // The host reads the delay as it resumes: only a later change is news.
    resumed = true;
    announcedDelay = cEffect.initialDelay;
    delayChangePending = false;
}

void MAudioPluginVSTAdapter::suspend()
{
    // Until the next resume, changes of the delay are not announced.
    resumed = false;
}

std::int32_t MAudioPluginVSTAdapter::startProcess()
{
    // Applies a level seen by earlier blocks before the base starts processing, so that the set-up
    // does not happen during a block.
    ServeProcessLevel();
    return AudioEffectX::startProcess();
}

bool MAudioPluginVSTAdapter::ServeProcessLevel()
{
    int const seen = levelSeen.load(std::memory_order_acquire);
    MAudioPlugin* p = GetPlugin();
    // Level 1 is real-time and 2 is offline. With 2 seen and the plug-in still real-time, it is
    // set up again as offline; when both agree, the costly set-up is skipped.
    if (seen == 0 || p == nullptr || (seen == 2) == p->IsOffline())
        return false;
    try
    {
        SetOfflineAndInitialize(seen == 2 ? 1 : 0);
        return true;
    }
    MCATCHALL("MAudioPluginVSTAdapter::ServeProcessLevel")
    return false;
}

void MAudioPluginVSTAdapter::MEditor::idle()
{
    try
    {
        // The level is served first, so the plug-in's update and the redraw already see the new
        // set-up.
        adapter.ServeProcessLevel();
        if (MAudioPlugin* const plugin = adapter.GetPlugin())
            plugin->ProcessUpdate();
        update();
    }
    MCATCHALL("MAudioPluginVSTAdapter::MEditor::idle")
    // The host offers no run loop: its idle calls read the X events and run
    // the timers that are due.
    MHostPump::RunDue();
    adapter.AnnounceWaitingDelay();
}

bool MAudioPluginVSTAdapter::MEditor::getRect(ERect** target)
{
    try
    {
        MAudioPlugin* const plugin = adapter.GetPlugin();
        // The host may ask for the size before it opens the editor, so the window is created here
        // if needed.
        if (plugin == nullptr || !plugin->CreatePluginWindow())
            return false;
        MVector2DT<int> const host =
            MEditorSize::Reported(MEditorSize::OfWindow(*plugin->pluginWindow), MEditorSize::HostFactor);
        rect.top = 0;
        rect.left = 0;
        // The record holds 16-bit values: a width of 40000 becomes 32767 instead of wrapping to a
        // negative number, and a negative width becomes 0.
        rect.right = static_cast<std::int16_t>(std::clamp(host.x, 0, 32767));
        rect.bottom = static_cast<std::int16_t>(std::clamp(host.y, 0, 32767));
        *target = &rect;
        return true;
    }
    MCATCHALL("MAudioPluginVSTAdapter::MEditor::getRect")
    return false;
}

bool MAudioPluginVSTAdapter::MEditor::open(void* parent)
{
    systemWindow = parent;
    // Shared with ChangeEditorSize, which refuses requests while it is above 0.
    std::int32_t& guard = adapter.editorResizeGuard;
    bool raised = false;
    try
    {
        MAudioPlugin* const plugin = adapter.GetPlugin();
        if (plugin == nullptr || parent == nullptr || !plugin->CreatePluginWindow())
            return false;
        // Requests the window makes while it attaches stay here.
        if (guard <= 0)
        {
            // Raised only when nobody holds it yet; the flag beside it remembers that this call
            // has to lower it on each way out.
            ++guard;
            raised = true;
        }
        plugin->CreatePluginSystemWindow(false);
        MControl& window = *plugin->pluginWindow;
        window.SetSystemParent(parent, nullptr);
        plugin->SetPluginWindowDisplayed(true);
        window.Show();
        if (raised)
            guard = std::max(0, guard - 1);
        return true;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        if (raised)
            guard = std::max(0, guard - 1);
        // The guard has just been lowered, so this keeps the check after the handlers from
        // lowering it twice.
        raised = false;
        MReportUnexpectedException("MAudioPluginVSTAdapter::MEditor::open");
    }
    if (raised)
        guard = std::max(0, guard - 1);
    return false;
}

void MAudioPluginVSTAdapter::MEditor::close()
{
    try
    {
        MAudioPlugin* const plugin = adapter.GetPlugin();
        // Only the displayed state changes; the window object is not deleted here, and a later
        // open asks for it again through CreatePluginWindow.
        if (plugin != nullptr && plugin->pluginWindow != nullptr)
            plugin->SetPluginWindowDisplayed(false);
    }
    MCATCHALL("MAudioPluginVSTAdapter::MEditor::close")
}

bool MAudioPluginVSTAdapter::MEditor::ForwardKey(VstKeyCode const& key, bool press)
{
    bool taken = false;
    MCatchAll("MAudioPluginVSTAdapter::MEditor::onKey",
              [&]
              {
                  MAudioPlugin* const plugin = adapter.GetPlugin();
                  if (plugin == nullptr || plugin->pluginWindow == nullptr)
                      return;
                  MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*plugin->pluginWindow);
                  std::uint32_t const keysym = MForwardedKey::Keysym(key.character, key.virt);
                  // A key without a keysym, or a window without a view, is reported as not taken,
                  // so the host can use the key itself.
                  if (d != nullptr && d->ViewObject != nullptr && keysym != 0)
                      taken = d->ViewObject->ProcessForwardedKey(keysym, MForwardedKey::Flags(key.modifier), press);
              });
    return taken;
}

bool MAudioPluginVSTAdapter::MEditor::onKeyDown(VstKeyCode& key)
{
    return ForwardKey(key, true);
}

bool MAudioPluginVSTAdapter::MEditor::onKeyUp(VstKeyCode& key)
{
    return ForwardKey(key, false);
}

bool MAudioPluginVSTAdapter::ChangeEditorSize(MVector2DT<int> size)
{
    MAudioPlugin* const plugin = GetPlugin();
    // A request is refused when there is no displayed window, or when it comes from inside another
    // resize or while the editor is opening.
    if (plugin == nullptr || plugin->pluginWindow == nullptr || !plugin->GetShared().windowDisplayed ||
        editorResizeGuard > 0)
        return false;
    ++editorResizeGuard;
    MCatchAll("MAudioPluginVSTAdapter::ChangeEditorSize",
              [&]
              {
                  MVector2DT<int> const host = MEditorSize::ToHost(size, MEditorSize::HostFactor);
                  sizeWindow(host.x, host.y);
              });
    editorResizeGuard = std::max(0, editorResizeGuard - 1);
    // Says that the request was passed on; the host's own answer to sizeWindow is not looked at.
    return true;
}

// ---- audio and MIDI ------------------------------------------------------------

void MAudioPluginVSTAdapter::processReplacing(float** inputs, float** outputs, std::int32_t sampleFrames)
{
    if (outputs == nullptr || sampleFrames <= 0)
        return;
    try
    {
        bool const offline = IsOfflineNow();
        // A change of level is set up off this thread (ServeProcessLevel):
        // a set-up here would allocate and wait for the processing lock.
        int const level = offline ? 2 : 1;
        // The cheap relaxed read comes first, so a block whose level has not changed writes
        // nothing to the shared variable.
        if (levelSeen.load(std::memory_order_relaxed) != level)
            levelSeen.store(level, std::memory_order_release);
        MVST2FillTransport(hostTransport, getTimeInfo(MVST2TimeInfoMask), offline);
        // Before the audio, so that events with an offset in this block are scheduled when it is
        // rendered.
        ProcessNotes();
        MAudioPlugin* p = GetPlugin();
        if (p != nullptr)
        {
            // The layout as the last set-up published it: a set-up on the
            // main thread may be rewriting the plug-in's own fields now.
            int const hc = GetPublishedFullChannels();
            int const pc = GetPublishedProcessingChannels();
            int const stride = GetChannelSlots();
            if (layout.PassesThrough(hc, stride))
            {
                ProcessAudio(inputs, outputs, sampleFrames);
            }
            else
            {
                // Pointer arrays on the stack: FitBlock arranges the channels for the plug-in
                // without allocating on the audio thread.
                float* in[MVST2ChannelLayout::MaxFittedChannels];
                float* out[MVST2ChannelLayout::MaxFittedChannels];
                if (layout.FitBlock(inputs, outputs, hc, pc, stride, in, out))
                {
                    ProcessAudio(in, out, sampleFrames);
                }
                else
                {
                    // A layout the arrays cannot hold: silence, never stale samples.
                    for (int c = 0; c < layout.totalOutputs; ++c)
                        if (outputs[c] != nullptr)
                            std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
                }
            }
        }
        // After the audio, so events the plug-in produced in this block leave with it.
        SendNotes();
    }
    MCATCHALL("MAudioPluginVSTAdapter::processReplacing")
}

void MAudioPluginVSTAdapter::process(float** inputs, float** outputs, std::int32_t sampleFrames)
{
    processReplacing(inputs, outputs, sampleFrames);
}

void MAudioPluginVSTAdapter::ProcessNotes()
{
    VstMidiEvent* events = nullptr;
    // Taken before the plug-in is checked, so events are dropped rather than kept when none is
    // bound.
    int const n = midiIn.Take(&events);
    MAudioPlugin* p = GetPlugin();
    if (p == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        p->ScheduleMIDIEvent(events[i].deltaFrames, events[i].midiData);
}

void MAudioPluginVSTAdapter::SendNotes()
{
    VstMidiEvent* events = nullptr;
    int const n = midiOut.Take(&events);
    if (n == 0)
        return;
    outEvents->numEvents = n;
    outEvents->reserved = 0;
    VstEvent** slots = outEvents->events;
    // The slots point straight at the taken events, so these must stay untouched until the host
    // call below returns. The count must not exceed the queue capacity for which outEvents was
    // sized.
    for (int i = 0; i < n; ++i)
        slots[i] = reinterpret_cast<VstEvent*>(&events[i]);
    sendVstEventsToHost(outEvents);
}

std::int32_t MAudioPluginVSTAdapter::processEvents(VstEvents* events)
{
    if (events == nullptr || events->numEvents <= 0)
        return 1;
    try
    {
        VstEvent* const* list = events->events;
        for (int i = 0; i < events->numEvents; ++i)
        {
            VstEvent const* e = list[i];
            if (e == nullptr || e->type != EventType::Midi)
                continue;
            VstMidiEvent copy;
            // The host's event need not outlive this call, so the queue gets a copy. Other event
            // types, such as system exclusive, were skipped above.
            std::memcpy(&copy, e, sizeof(copy));
            midiIn.Append(copy);
        }
    }
    MCATCHALL("MAudioPluginVSTAdapter::processEvents")
    return 1;
}

void MAudioPluginVSTAdapter::GenerateMIDIEvent(int offset, char* message)
{
    if (message == nullptr)
        return;
    VstMidiEvent e;
    std::memset(&e, 0, sizeof(e));
    e.type = EventType::Midi;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = offset;
    // Four bytes are always read, so the caller must supply four even for a shorter message. The
    // event waits in the queue until SendNotes runs at the end of a block.
    std::memcpy(e.midiData, message, 4);
    midiOut.Append(e);
}

// ---- parameters ------------------------------------------------------------------

void MAudioPluginVSTAdapter::setParameter(std::int32_t index, float value)
{
    try
    {
        MAudioPlugin* p = GetPlugin();
        // A value that arrives while automation is being sent is taken for the host's echo and
        // ignored.
        if (p == nullptr || p->automationOut.load() > 0)
            return;
        double v = value;
        if (!(v >= 0.0))
            v = 0.0; // below 0, or not a number
        else if (v > 1.0)
            v = 1.0;
        // From the main thread while blocks run: without the blocks' locks,
        // so that no block finds them held meanwhile.
        if (std::this_thread::get_id() == mainThread && p->ProcessHostValueBesideBlocks(index, v))
            return;
        p->ProcessHostAutomationRequest(MAudioPluginBase::NoOffset, index, v);
    }
    MCATCHALL("MAudioPluginVSTAdapter::setParameter")
}

float MAudioPluginVSTAdapter::getParameter(std::int32_t index)
{
    float result = 0.0f;
    try
    {
        MAudioPlugin* p = GetPlugin();
        if (p == nullptr)
            return 0.0f;
        // Only tries the lock, so a host that polls values does not wait behind a set-up. If the
        // lock is busy, or the index has no parameter, the answer is 0.
        MTryLocker lock(p->GetParameterAccessSynchronizer());
        if (lock.IsHolding() && index >= 0 && index < p->GetParameterCount() && index < p->GetAutomationCount())
        {
            MParameter* parameter = p->GetAutomaton(index).parameter;
            if (parameter != nullptr)
                result = static_cast<float>(parameter->GetParameterEdited());
        }
    }
    MCATCHALL("MAudioPluginVSTAdapter::getParameter")
    return result;
}

void MAudioPluginVSTAdapter::ParameterText(std::int32_t index, char* text, int kind)
{
    static char const* const Places[] = {"MAudioPluginVSTAdapter::getParameterName",
                                         "MAudioPluginVSTAdapter::getParameterDisplay",
                                         "MAudioPluginVSTAdapter::getParameterLabel"};
    // Emptied first, so each early exit leaves the host a valid empty text.
    text[0] = 0;
    try
    {
        MAudioPlugin* p = GetPlugin();
        if (p == nullptr)
            return;
        MStringT<60> value;
        {
            // Held only while the text is read; shortening and writing it happen after the
            // release.
            MTryLocker lock(p->GetParameterAccessSynchronizer());
            if (lock.IsHolding() && index >= 0 && index < p->GetParameterCount())
            {
                // A name needs only a valid parameter index, while value and unit texts also need
                // a parameter assigned to that automation slot.
                if (kind == TextName)
                {
                    value = p->GetParameterIDForHost(index, 0);
                }
                else if (index < p->GetAutomationCount() && p->GetAutomaton(index).parameter != nullptr)
                {
                    MParameter& parameter = *p->GetAutomaton(index).parameter;
                    value = kind == TextDisplay ? parameter.GetParameterValueText() : parameter.GetParameterUnitsName();
                }
            }
        }
        if (kind == TextName)
            value = value.GetSmartShortened(ParameterTextChars);
        MVST2WriteText(value, text, ParameterTextChars);
    }
    MCATCHALL(Places[kind])
}

void MAudioPluginVSTAdapter::getParameterName(std::int32_t index, char* text)
{
    ParameterText(index, text, TextName);
}

void MAudioPluginVSTAdapter::getParameterDisplay(std::int32_t index, char* text)
{
    ParameterText(index, text, TextDisplay);
}

void MAudioPluginVSTAdapter::getParameterLabel(std::int32_t index, char* label)
{
    ParameterText(index, label, TextLabel);
}

bool MAudioPluginVSTAdapter::getMidiKeyName(std::int32_t channel, MidiKeyName* keyName)
{
    MAudioPlugin* p = GetPlugin();
    if (p == nullptr || keyName == nullptr)
        return false;
    MStringT<60> name;
    bool const ok = p->GetKeyName(channel, keyName->thisKeyNumber, name);
    // The limit passed on is one less than the field size, which leaves room for the terminator.
    // The host's buffer is untouched when the plug-in has no name for the key.
    if (ok)
        MVST2WriteText(name.GetSmartShortened(TextSize::KeyName), keyName->keyName, TextSize::KeyName - 1);
    return ok;
}

std::int32_t MAudioPluginVSTAdapter::getAutomationState()
{
    MAudioPlugin* p = GetPlugin();
    if (p == nullptr)
        return AutomationState::Unsupported;
    MLockerT<1> lock(p->GetParameterAccessSynchronizer());
    return p->GetParameterCount() > 0 ? AutomationState::ReadWrite : AutomationState::Unsupported;
}

void MAudioPluginVSTAdapter::StartAutomation(int index)
{
    beginEdit(index);
}

void MAudioPluginVSTAdapter::FinishAutomation(int index)
{
    endEdit(index);
}

void MAudioPluginVSTAdapter::SendAutomationToHost(int index, double ratio)
{
    MAudioPlugin* p = GetPlugin();
    if (p == nullptr)
        return;
    // A chunk the host loads is its own: it reads the values back after
    // the display update, and an automate would count as the user's edit.
    if (hostStateLoads > 0)
    {
        // The value is noted instead of sent while setChunk is loading.
        NoteHostValue(index, ratio);
        return;
    }
    // Covers just the host call below, during which a host may call setParameter straight back.
    MAutomationSending sending(p->automationOut);
    setParameterAutomated(index, static_cast<float>(ratio));
}

void MAudioPluginVSTAdapter::PerformAutomation(int index, double ratio)
{
    SendAutomationToHost(index, ratio);
}

void MAudioPluginVSTAdapter::ChangeParameterValue(int index, double ratio)
{
    SendAutomationToHost(index, ratio);
}

void MAudioPluginVSTAdapter::ReportLatency(int samples)
{
    try
    {
        MAudioPluginInterface::ReportLatency(samples);
        setInitialDelay(samples);
        // Only a real change is announced (AfterHostCall compares), never
        // before the host holds the effect, and only from the main thread
        // once its call is over.
        if (!constructed)
            return;
        // Set before the attempt: if the host is in the middle of a call, the notice stays waiting
        // for a timer or the editor's idle.
        delayChangePending = true;
        AnnounceWaitingDelay();
    }
    MCATCHALL("MAudioPluginVSTAdapter::ReportLatency")
}

void MAudioPluginVSTAdapter::UpdateParameterNames()
{
    // A chunk's load ends with one update for everything it changed.
    if (hostStateLoads > 0)
        return;
    try
    {
        updateDisplay();
    }
    MCATCHALL("MAudioPluginVSTAdapter::UpdateParameterNames")
}

void MAudioPluginVSTAdapter::NotifyPresetChanged()
{
    UpdateParameterNames();
}

// ---- programs and chunks -------------------------------------------------------------

void MAudioPluginVSTAdapter::setProgram(std::int32_t) {}

// Program changes and names from the host are ignored; the state travels in chunks, as the
// constructor declares.
void MAudioPluginVSTAdapter::setProgramName(char*) {}

void MAudioPluginVSTAdapter::getProgramName(char* name)
{
    name[0] = 0;
    if (MAudioPlugin* p = GetPlugin())
        MVST2WriteText(MVST2ProgramName(p->GetCurrentPresetName()), name, TextSize::ProgramName - 1);
}

bool MAudioPluginVSTAdapter::getProgramNameIndexed(std::int32_t, std::int32_t, char*)
{
    return false;
}

std::int32_t MAudioPluginVSTAdapter::getChunk(void** data, bool)
{
    // The stream is a member because the host reads the bytes after this call has returned; they
    // stay valid until the next getChunk rewrites them. Bank and single-program requests give the
    // same data.
    chunkStream.Clear();
    SaveSettings(chunkStream);
    long long const size = chunkStream.GetSize();
    *data = chunkStream.GetData();
    // A size of 2147483648 does not fit the return type and would turn negative, so 0 is returned
    // instead.
    return size > INT32_MAX ? 0 : static_cast<std::int32_t>(size);
}

std::int32_t MAudioPluginVSTAdapter::setChunk(void* data, std::int32_t byteSize, bool)
{
    // A null pointer is accepted only together with size 0.
    if (byteSize < 0 || (data == nullptr && byteSize > 0))
        return 0;
    MBuffer buffer;
    buffer.Attach(data, byteSize);
    // While this is above 0, values are not sent as automation and display updates are held back,
    // so loading is not mistaken for edits by the user.
    ++hostStateLoads;
    bool loaded = false;
    try
    {
        loaded = LoadSettings(buffer);
    }
    MCATCHALL("MAudioPluginVSTAdapter::setChunk")
    --hostStateLoads;
    // One notice for every value the chunk changed.
    if (loaded)
        UpdateParameterNames();
    return loaded ? 1 : 0;
}

// ---- pins and arrangements ---------------------------------------------------------

bool MAudioPluginVSTAdapter::getInputProperties(std::int32_t index, VstPinProperties* properties)
{
    try
    {
        return properties != nullptr && layout.GetPinProperties(true, index, *properties);
    }
    MCATCHALL("MAudioPluginVSTAdapter::getInputProperties")
    return false;
}

bool MAudioPluginVSTAdapter::getOutputProperties(std::int32_t index, VstPinProperties* properties)
{
    try
    {
        return properties != nullptr && layout.GetPinProperties(false, index, *properties);
    }
    MCATCHALL("MAudioPluginVSTAdapter::getOutputProperties")
    return false;
}

bool MAudioPluginVSTAdapter::setSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                                                   VstSpeakerArrangement* pluginOutput)
{
    try
    {
        int inChannels = 0;
        int outChannels = 0;
        // The layout decides first, so a refused arrangement leaves the plug-in's channels as they
        // were.
        if (!layout.SetSpeakerArrangement(pluginInput, pluginOutput, inChannels, outChannels))
            return false;
        SetChannels(inChannels, outChannels);
        return true;
    }
    MCATCHALL("MAudioPluginVSTAdapter::setSpeakerArrangement")
    return false;
}

bool MAudioPluginVSTAdapter::getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
                                                   VstSpeakerArrangement** pluginOutput)
{
    if (pluginInput != nullptr)
        *pluginInput = nullptr;
    if (pluginOutput != nullptr)
        *pluginOutput = nullptr;
    // The arrangement is not offered for reading: both pointers are nulled so the host cannot use
    // leftover values.
    return false;
}

// ---- identity ----------------------------------------------------------------------

bool MAudioPluginVSTAdapter::setBypass(bool)
{
    return false;
}

bool MAudioPluginVSTAdapter::getEffectName(char* name)
{
    try
    {
        MAudioPlugin* p = GetPlugin();
        if (p == nullptr)
            return false;
        MVST2WriteText(p->GetPluginID(), name, TextSize::EffectName - 1);
        return true;
    }
    MCATCHALL("MAudioPluginVSTAdapter::getEffectName")
    return false;
}

bool MAudioPluginVSTAdapter::getProductString(char* text)
{
    try
    {
        MAudioPlugin* p = GetPlugin();
        if (p == nullptr)
            return false;
        MVST2WriteText(p->GetPluginID(), text, TextSize::ProductString - 1);
        return true;
    }
    MCATCHALL("MAudioPluginVSTAdapter::getProductString")
    return false;
}

bool MAudioPluginVSTAdapter::getVendorString(char* text)
{
    try
    {
        MVST2WriteBytes(MCompany, text, TextSize::VendorString - 1);
        return true;
    }
    MCATCHALL("MAudioPluginVSTAdapter::getVendorString")
    return false;
}

std::int32_t MAudioPluginVSTAdapter::getVendorVersion()
{
    return MVersionInt;
}

std::int32_t MAudioPluginVSTAdapter::canDo(char* text)
{
    // The answer depends on the plug-in's MIDI flags. The resume call uses it too, to decide
    // whether to ask the host for events.
    return MVST2CanDo(text, ReceivesMIDI(), SendsMIDI());
}
} // namespace Vst2
