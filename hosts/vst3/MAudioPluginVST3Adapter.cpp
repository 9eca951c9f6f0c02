/*
 * Presents one plug-in to a VST3 host as a single object that is audio processor and edit
 * controller at once. Host calls are counted by DepthScope; when the outermost one ends on the
 * main thread, due timer and GUI work runs. Restart requests that arise inside such calls are kept
 * as pending flags, and SendWaitingRestarts sends them from a later timer tick. In process,
 * parameter points and events go to the plug-in first, then the audio is rendered, then queued
 * MIDI and the plug-in's own parameter changes go back to the host.
 */
#include "vst3/MAudioPluginVST3Adapter.h"

#include "MHostParameterAccess.h"
#include "MHostPump.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "data/MBuffer.h"
#include "events/MRealTimeScope.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "parameters/MParameter.h"
#include "streams/MStream.h"
#include "threads/MSynchronizer.h"
#include "streams/MMemoryStream.h"
#include "text/MStringFormatter.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Texts from the host: UTF-16 units up to a terminator or max.
MStringT<60> FromUTF16(char16 const* units, int max)
{
    MStringT<60> text;
    // The bound is tested before the unit is read, so a full field without a terminator is not
    // read past its end.
    for (int i = 0; i < max && units[i] != 0; ++i)
        text << MChar(static_cast<char16_t>(units[i]));
    return text;
}

// Copies a text into a host's 128-unit field: at most 127 units and a zero.
void ToString128(MStringT<60> const& text, String128 target)
{
    int const n = std::min(text.GetLength(), 127);
    for (int i = 0; i < n; ++i)
        target[i] = static_cast<char16>(static_cast<char16_t>(text[i]));
    target[n] = 0;
}

// The integer nearest to x, halves to the even neighbour.
int Nearest(double x)
{
    // nearbyint follows the current rounding mode, which is to the even neighbour by default: 2.5
    // gives 2 and 3.5 gives 4. The rounded value must fit an int, since the conversion is
    // undefined otherwise.
    return static_cast<int>(std::nearbyint(x));
}

// Holds a lock taken without waiting, when it could be taken.

// Holds a lock, waiting for it.
class Hold
{
public:
    // The destructor releases the lock on any way out of the scope, an early return or an
    // exception included. Copying is ruled out because two holders would call Exit twice for one
    // Enter.
    explicit Hold(MSynchronizer& lock_) : lock(lock_) { lock.Enter(true); }
    ~Hold() { lock.Exit(); }
    Hold(Hold const&) = delete;
    Hold& operator=(Hold const&) = delete;

private:
    // Held by reference, so the synchronizer must outlive the holder.
    MSynchronizer& lock;
};

// The largest state blob a host stream may hand over; beyond it the state
// is refused rather than read into memory without end.
constexpr long long MaxStateBytes = 512LL * 1024 * 1024;
} // namespace

// Hands the plug-in to the base class and does no more; the buses, the parameter list and the
// first set-up are made in initialize.
MAudioPluginVST3Adapter::MAudioPluginVST3Adapter(MAudioPlugin& plugin)
{
    SetPlugin(plugin, MStringT<60>("VST3"));
}

// Closing a nested scope lowers the depth and leaves it at that; closing the outermost one starts
// the work that waited for the call to end. With setState called from inside another counted call
// the depth goes from 2 to 1 and nothing runs, then from 1 to 0 and AfterHostCall does. The depth
// is kept from falling below 0, and a scope that did not count changes nothing.
MAudioPluginVST3Adapter::DepthScope::~DepthScope()
{
    if (!counted)
        return;
    int& depth = adapter.hostCallDepth;
    depth = depth > 1 ? depth - 1 : 0;
    if (depth == 0)
        adapter.AfterHostCall();
}

// Does the timer and GUI work that is due once the host's call is over. It needs the main thread,
// outside real-time processing, and it refuses to nest through afterHostCallRunning.
void MAudioPluginVST3Adapter::AfterHostCall()
{
    if (afterHostCallRunning || !OnMainThread() || MRealTimeScope::IsActive())
        return;
    afterHostCallRunning = true;
    // The depth stays above 0 during this work, so scopes opened by it do not reach 0 and come
    // back here, and requests such as UpdateParameterNames see a call in progress and wait.
    ++hostCallDepth;
    MCatchAll("MAudioPluginInterface::OnTimer", [&] { RunTimerIfDue(); });
    // Until a view brings the host's loop, the GUI runs here.
    MHostPump::RunDue();
    // Lowered by hand, since the destructor of a DepthScope would call this method again.
    hostCallDepth = hostCallDepth > 1 ? hostCallDepth - 1 : 0;
    afterHostCallRunning = false;
}

// The base class's tick goes first, so that what it marks as pending can still go out in the same
// tick.
void MAudioPluginVST3Adapter::OnTimer()
{
    MAudioPluginInterface::OnTimer();
    SendWaitingRestarts();
}

// Gathers the waiting requests into one restartComponent call, so the host restarts once for
// names, values and latency together. The guards return before a flag is touched: a tick at the
// wrong moment loses no request.
void MAudioPluginVST3Adapter::SendWaitingRestarts()
{
    if (hostCallDepth > 0 || afterHostCallRunning || !OnMainThread() || MRealTimeScope::IsActive())
        return;
    int32 flags = 0;
    // exchange reads and clears in one step, so a request raised by another thread just afterwards
    // survives for the next tick.
    if (parameterNamesPending.exchange(false))
    {
        MCatchAll("MAudioPluginVST3Adapter::UpdateParameterNames", [&] { UpdateParameterList(); });
        flags |= kParamValuesChanged | kParamTitlesChanged;
    }
    if (parameterValuesPending.exchange(false))
        flags |= kParamValuesChanged;
    // An inactive component tells nothing: the host reads the latency when
    // it activates.
    int const latency = GetLatency();
    // The exchange stands first in the condition, so the report is used up even when the component
    // is inactive or the latency is back at the value the host knows.
    if (latencyReportPending.exchange(false) && active && latency != hostLatency.load())
    {
        // Stored before the restart is sent, so a ReportLatency with the same value during the
        // restart raises no new request.
        hostLatency = latency;
        flags |= kLatencyChanged;
    }
    if (flags == 0 || componentHandler == nullptr)
        return;
    // What the host does from inside its restart waits for the next tick.
    DepthScope depth(*this);
    MCatchAll("MAudioPluginVST3Adapter::SendWaitingRestarts", [&] { componentHandler->restartComponent(flags); });
}

MAudioPluginVST3Adapter::~MAudioPluginVST3Adapter()
{
    // Views the host still holds stop referring to this object.
    std::vector<MViewLink*> const live = views;
    // The list is emptied first and the copy is walked, so a view that calls UnregisterView while
    // being cut off finds nothing to erase and does not disturb the loop.
    views.clear();
    currentView = nullptr;
    for (MViewLink* view : live)
        view->CutOffFromAdapter();
    removeAudioBusses();
    eventInputs.clear();
    eventOutputs.clear();
}

// Answers the SDK's type query by class name. The adapter's own name matches in either mode, the
// base names when askBaseClass is set. The bases are spelled out here rather than asked, so a
// change of base class has to be repeated in this list.
bool MAudioPluginVST3Adapter::isTypeOf(FClassID name, bool askBaseClass) const
{
    if (name == nullptr)
        return false;
    if (classIDsEqual(name, "MAudioPluginVST3Adapter"))
        return true;
    if (!askBaseClass)
        return false;
    for (FClassID base : {"EditControllerEx1", "EditController", "ComponentBase", "FObject"})
        if (classIDsEqual(name, base))
            return true;
    return false;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::queryInterface(TUID const iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // One object is processor and controller: there is nothing to connect.
    if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
    {
        *obj = nullptr;
        // ComponentBase implements this interface, so without the explicit refusal the call to the
        // base class at the end would grant it.
        return kNoInterface;
    }
    // Each macro returns from the method on a match, with the reference count raised for the
    // caller, who must release it. An interface not listed here is left to the base class.
    QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
    QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
    QUERY_INTERFACE(iid, obj, ChannelContext::IInfoListener::iid, ChannelContext::IInfoListener)
    QUERY_INTERFACE(iid, obj, IUnitInfo::iid, IUnitInfo)
    QUERY_INTERFACE(iid, obj, IEditController::iid, IEditController)
    QUERY_INTERFACE(iid, obj, IEditController2::iid, IEditController2)
    if (FUnknownPrivate::iidEqual(iid, IPluginBase::iid))
    {
        // IPluginBase is inherited through both IComponent and IEditController, so a direct cast
        // would be ambiguous. The way through IComponent picks one of the two, and the reference
        // is added by hand because the macro makes a single cast.
        addRef();
        *obj = static_cast<IPluginBase*>(static_cast<IComponent*>(this));
        return kResultOk;
    }
    return EditControllerEx1::queryInterface(iid, obj);
}

// ---------------------------------------------------------------------------
// Lifecycle

tresult PLUGIN_API MAudioPluginVST3Adapter::initialize(FUnknown* context)
{
    // The SDK base returns kResultFalse when it already holds a host context, that is on a second
    // initialize without a terminate between. The host then gets a success and nothing is built
    // twice.
    tresult const base = EditControllerEx1::initialize(context);
    if (base != kResultOk)
        return base == kResultFalse ? kResultOk : base;
    // The thread that initialises is taken for the main thread. It is recorded before the scope
    // opens, because closing the scope asks OnMainThread.
    mainThread = std::this_thread::get_id();
    DepthScope depth(*this, true);
    MCatchAll("MAudioPluginVST3Adapter::initialize",
              [&]
              {
                  FUnknownPtr<IHostApplication> application(context);
                  if (application)
                  {
                      String128 name = {};
                      hostApplicationName =
                          application->getName(name) == kResultOk ? FromUTF16(name, 128) : MStringT<60>();
                  }
                  // The arrangements have to be set before CreateChannels, which gives them to
                  // each new bus. Stereo in both directions agrees with SetChannels(2, 2) and
                  // holds until the host asks for something else in setBusArrangements.
                  inputArrangement = SpeakerArr::kStereo;
                  outputArrangement = SpeakerArr::kStereo;
                  SetChannels(2, 2);
                  CreateChannels();
                  // A host that terminates and initialises again gets one set, not two.
                  eventInputs.clear();
                  eventOutputs.clear();
                  if (PluginTakesMIDI())
                      addEventInput(MStringT<60>("Midi In"), 16);
                  if (PluginSendsMIDI())
                      addEventOutput(MStringT<60>("Midi Out"), 16);
                  // Needs the plug-in's bus count, which decides how many MIDI controller
                  // parameters are registered.
                  InitializeEditController();
                  // The argument has the meaning of onlyIfChanged in SetActiveOrProcessing: 0 asks
                  // for a full set-up.
                  Setup(0);
              });
    InterfaceInitialized();
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::terminate()
{
    // From here on the automation methods and the restarts find no handler and send nothing to the
    // host.
    componentHandler = nullptr;
    // The SDK base empties the parameter list here, so a later initialize fills it from the start
    // instead of adding a second set.
    return EditControllerEx1::terminate();
}

// Waits for the access lock, unlike ReadParameter, so a result of 0 does not mean that the lock
// was busy.
int MAudioPluginVST3Adapter::ReadParameterCount()
{
    MAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return 0;
    Hold lock(plugin->GetParameterAccessSynchronizer());
    return plugin->GetParameterCount();
}

// Copies one parameter's title, value count and default under the access lock, so the caller can
// use them after it is released. The lock is only tried: when another thread holds it, or the
// index lies outside the parameters or the automation table, the caller gets the reading as
// constructed.
MAudioPluginVST3Adapter::ParameterReading MAudioPluginVST3Adapter::ReadParameter(int index)
{
    ParameterReading reading;
    MAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return reading;
    MTryLocker lock(plugin->GetParameterAccessSynchronizer());
    if (!lock.IsHolding() || index >= plugin->GetParameterCount() || index >= plugin->GetAutomationCount())
        return reading;
    MParameter* parameter = plugin->GetAutomaton(index).parameter;
    // The title is taken before the test for an empty slot, so an automation slot without a
    // parameter still has a name for the host.
    reading.title = plugin->GetParameterIDForHost(index, 0);
    if (parameter == nullptr)
        return reading;
    reading.values = parameter->GetParameterValueCount();
    reading.defaultValue = parameter->GetParameterDefaultValue();
    return reading;
}

// Fills the controller's list in a fixed order: plug-in parameters, bypass, MIDI controllers. A
// plug-in parameter's index is at once its list position and its identifier; UpdateParameterList
// relies on the first, ProcessParameterChangeNoGUI and the automation methods on the second.
void MAudioPluginVST3Adapter::InitializeEditController()
{
    int const count = ReadParameterCount();
    for (int i = 0; i < count; ++i)
    {
        ParameterReading const reading = ReadParameter(i);
        String128 units = {};
        ToString128(reading.title, units);
        // VST3 counts steps, not values: two values give 1 step (a switch), five give 4. A count
        // of 0 or 1 gives 0, which stands for a continuous parameter.
        parameters.addParameter(units, nullptr, std::max(reading.values - 1, 0),
                                static_cast<double>(static_cast<float>(reading.defaultValue)),
                                ParameterInfo::kCanAutomate, static_cast<int32>(i), kRootUnitId);
    }
    String128 bypass = {};
    ToString128(MStringT<60>("Bypass"), bypass);
    // One step makes it a switch, and kIsBypass lets the host tie it to its own bypass control.
    parameters.addParameter(bypass, nullptr, 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass,
                            static_cast<int32>(BypassID), kRootUnitId);
    // A plug-in with input buses gets one set of controllers shared by all MIDI channels; without
    // inputs each of the 16 channels has its own. getMidiControllerAssignment makes the same
    // distinction and must go on agreeing with it.
    int const channels = GetInputBusCount() > 0 ? 1 : 16;
    for (int c = 0; c < MIDIControllersPerChannel; ++c)
        for (int k = 0; k < channels; ++k)
        {
            MStringT<60> title;
            if (channels == 1)
            {
                title = MStringT<60>("MIDI CC ");
                title << MStringT<60>(c);
            }
            else
                title = MStringFormatter("MIDI CC {0} channel {1}").arg(c).arg(k + 1).GetString();
            String128 text = {};
            ToString128(title, text);
            // The identifier packs controller and channel into one number, which
            // ProcessParameterChangeNoGUI takes apart again with % and /. No flag is set, so these
            // entries are not offered for automation.
            parameters.addParameter(text, nullptr, 0, 0.0, 0,
                                    static_cast<int32>(MIDIControllerBase + c + MIDIControllersPerChannel * k),
                                    kRootUnitId);
        }
}

void MAudioPluginVST3Adapter::UpdateParameterNames()
{
    // Met inside a host call or off the main thread, the titles wait for the
    // main thread's next tick outside the calls (SendWaitingRestarts).
    if (!OnMainThread() || MRealTimeScope::IsActive() || hostCallDepth > 0)
    {
        parameterNamesPending = true;
        return;
    }
    // While this scope is open, a call to UpdateParameterNames that comes back from the host's
    // restart is deferred instead of starting a second restart.
    DepthScope depth(*this);
    RefreshParameterNames();
}

// Rewrites titles and step counts in place. It depends on plug-in parameter i standing at list
// position i, as InitializeEditController placed it, and neither adds nor removes entries.
void MAudioPluginVST3Adapter::UpdateParameterList()
{
    int const count = ReadParameterCount();
    for (int i = 0; i < count; ++i)
    {
        if (i >= parameters.getParameterCount())
            break;
        Parameter* entry = parameters.getParameterByIndex(i);
        if (entry == nullptr)
            continue;
        ParameterReading const reading = ReadParameter(i);
        // This is the entry's own record, not a copy, so the assignments below are what the host
        // reads next.
        ParameterInfo& info = entry->getInfo();
        ToString128(reading.title, info.title);
        info.stepCount = std::max(reading.values - 1, 0);
    }
}

// The list is brought up to date before the restart, because the host may read the titles again
// from inside that call. Without a handler the list is left alone too. The caller must hold the
// DepthScope.
void MAudioPluginVST3Adapter::RefreshParameterNames()
{
    MCatchAll("MAudioPluginVST3Adapter::UpdateParameterNames",
              [&]
              {
                  if (componentHandler == nullptr)
                      return;
                  UpdateParameterList();
                  componentHandler->restartComponent(kParamValuesChanged | kParamTitlesChanged);
              });
}

// ---------------------------------------------------------------------------
// IComponent

tresult PLUGIN_API MAudioPluginVST3Adapter::getControllerClassId(TUID)
{
    // There is no separate controller class to name: the component itself answers queryInterface
    // for IEditController.
    return kNotImplemented;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setIoMode(IoMode)
{
    return kNotImplemented;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

// Gives null for media types other than audio and events, so callers have to test the result. A
// direction other than kInput counts as output.
BusList* MAudioPluginVST3Adapter::GetBusList(MediaType type, BusDirection dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs : &audioOutputs;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

int32 PLUGIN_API MAudioPluginVST3Adapter::getBusCount(MediaType type, BusDirection dir)
{
    BusList* list = GetBusList(type, dir);
    return list != nullptr ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    BusList* list = GetBusList(type, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return kResultFalse;
    // An SDK bus knows neither its media type nor its direction, so they are filled in here;
    // getInfo adds what the bus does know, such as its name and type.
    bus.mediaType = type;
    bus.direction = dir;
    return list->at(static_cast<std::size_t>(index))->getInfo(bus) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = GetBusList(type, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return kResultFalse;
    // This only marks the bus. process does not look at the mark: it goes by the buses and
    // pointers the host passes with the block.
    list->at(static_cast<std::size_t>(index))->setActive(state);
    return kResultOk;
}

void MAudioPluginVST3Adapter::removeAudioBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
}

void MAudioPluginVST3Adapter::CreateChannels()
{
    // The lists are built anew each time, so a repeated call replaces the buses instead of adding
    // to them, and bus pointers taken earlier are no longer good.
    removeAudioBusses();
    int const inputs = GetInputBusCount();
    for (int i = 0; i < inputs; ++i)
    {
        MBuffer const name = GetInputBusName(i).GetUTF16(1);
        // The name buffer has to live until the constructor has copied it. The second input is
        // marked auxiliary, which hosts offer as a side chain, and the others are main buses.
        // owned takes over the reference a new object starts with, so the list holds the sole one.
        audioInputs.push_back(owned(new AudioBus(reinterpret_cast<TChar const*>(name.GetData()), i == 1 ? kAux : kMain,
                                                 BusInfo::kDefaultActive, inputArrangement)));
    }
    int const outputs = GetOutputBusCount();
    for (int i = 0; i < outputs; ++i)
    {
        MBuffer const name = GetOutputBusName(i).GetUTF16(1);
        audioOutputs.push_back(owned(new AudioBus(reinterpret_cast<TChar const*>(name.GetData()), kMain,
                                                  BusInfo::kDefaultActive, outputArrangement)));
    }
}

void MAudioPluginVST3Adapter::addEventInput(MStringT<60> const& name, int channels)
{
    // The buffer is a named local because the bus constructor reads through a bare pointer into
    // it.
    MBuffer const units = name.GetUTF16(1);
    eventInputs.push_back(
        owned(new EventBus(reinterpret_cast<TChar const*>(units.GetData()), kMain, BusInfo::kDefaultActive, channels)));
}

void MAudioPluginVST3Adapter::addEventOutput(MStringT<60> const& name, int channels)
{
    MBuffer const units = name.GetUTF16(1);
    eventOutputs.push_back(
        owned(new EventBus(reinterpret_cast<TChar const*>(units.GetData()), kMain, BusInfo::kDefaultActive, channels)));
}

// The common path of setActive (onlyIfChanged 1) and setProcessing (onlyIfChanged 0). When called
// from inside another host call it records the flag and leaves the set-up alone; otherwise it
// decides whether a set-up is needed, runs it and then stores the flag.
tresult MAudioPluginVST3Adapter::SetActiveOrProcessing(bool& flag, bool state, char onlyIfChanged, char const* place)
{
    if (hostCallDepth > 0)
    {
        flag = state;
        return kResultOk;
    }
    DepthScope depth(*this);
    // Activation sets up only what changed; starting to process always
    // does, but for a set-up that nothing has followed yet.
    bool const unused = IsSetUpUnused();
    // In the usual start, setupProcessing makes a full set-up, setActive(1) finds it unused, runs
    // Setup(1) and notes it again, and setProcessing(1) then finds it still unused and skips its
    // own. If a block or a parameter edit came between, setProcessing runs Setup(0).
    if (state && (!onlyIfChanged || !flag) && !(unused && !onlyIfChanged))
        MCatchAll(place,
                  [&]
                  {
                      Setup(onlyIfChanged);
                      // A full set-up, or an activation that found the
                      // last one's channels: both leave it as made.
                      if (!onlyIfChanged || unused)
                          NoteFullSetUp();
                  });
    else if (state && unused)
        NoteFullSetUp();
    // Stored after the decision above, which needs the old value. It is stored even when the
    // set-up threw, since MCatchAll stops the exception and the host is told kResultOk.
    flag = state;
    return kResultOk;
}

// Records the moment of a full set-up for IsSetUpUnused: how many host calls had begun and which
// parameter edit was the latest. The flag is stored last, with release order, so a thread that
// sees it true also sees the two numbers.
void MAudioPluginVST3Adapter::NoteFullSetUp()
{
    setUpCalls = hostCallsBegun.load(std::memory_order_relaxed);
    setUpEdits = MParameter::GetEditedGeneration();
    setUpUnused.store(true, std::memory_order_release);
}

// Tells whether the last full set-up still fits, so that the next one can be spared. The + 1 is
// the host call that is asking now; with one more call in between the numbers differ and the
// answer is no. This is why each step of the start has to note the set-up again.
bool MAudioPluginVST3Adapter::IsSetUpUnused() const
{
    MAudioPlugin* const plugin = GetPlugin();
    return plugin != nullptr && !plugin->IsFullPathForced() && setUpUnused.load(std::memory_order_acquire) &&
           hostCallsBegun.load(std::memory_order_relaxed) == setUpCalls + 1 &&
           setUpEdits == MParameter::GetEditedGeneration();
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setActive(TBool state)
{
    tresult const result = SetActiveOrProcessing(active, state != 0, 1, "MAudioPluginVST3Adapter::setActive");
    // The host reads the latency now: only a later change is news to it.
    if (state != 0)
    {
        // Read after the set-up, which may have changed the latency. Clearing the flag also drops
        // a report raised by that set-up, which would otherwise restart the host right after
        // activation.
        hostLatency = static_cast<int>(getLatencySamples());
        latencyReportPending = false;
    }
    return result;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setProcessing(TBool state)
{
    // With 0, a repeated start sets up again even though processing is already true, unless the
    // last set-up is still unused.
    return SetActiveOrProcessing(processing, state != 0, 0, "MAudioPluginVST3Adapter::setProcessing");
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setState(IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    DepthScope depth(*this, true);
    // The whole stream is gathered in memory first, so a blob refused for its size never reaches
    // the plug-in.
    MMemoryStream memory;
    char chunk[StateChunk];
    for (;;)
    {
        int32 got = 0;
        // A failed read and a read of nothing both count as the end of the stream; LoadSettings
        // then judges what has arrived. A count above the chunk size cannot be used, as the buffer
        // holds no more than that.
        if (state->read(chunk, StateChunk, &got) != kResultOk || got <= 0 || got > StateChunk)
            break;
        // Tested before the write, so the memory stream never grows beyond the limit.
        if (memory.GetSize() + got > MaxStateBytes)
            return kInternalError;
        memory.Write(chunk, got);
    }
    memory.Seek(0, MStream::FromStart);
    MBuffer blob = memory.GetMBufferAndDetach();
    bool loaded = false;
    // While this count is above 0, PerformAutomation and SendBypassAutomation send no edits: a
    // loaded value is not a move by the user. MCatchAll stops exceptions, so the count is lowered
    // again after a failed load as well.
    ++hostStateLoads;
    MCatchAll("MAudioPluginVST3Adapter::setState", [&] { loaded = LoadSettings(blob); });
    --hostStateLoads;
    if (!loaded)
        return kInternalError;
    // The controller shows the loaded values, not what the host set before.
    MLockerT<1> lock(hostValueLock, true, 1);
    // A failed load has already returned, so in that case the values the host set are still there
    // to be read back.
    hostValues.Clear(false, false);
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getState(IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    DepthScope depth(*this, true);
    MMemoryStream memory;
    bool saved = false;
    // Saving goes to memory first: when it fails, nothing has been written to the host's stream.
    MCatchAll("MAudioPluginVST3Adapter::getState", [&] { saved = SaveSettings(memory); });
    if (!saved)
        return kResultFalse;
    unsigned char const* at = memory.GetData();
    long long left = memory.GetSize();
    // A stream may take less than offered: write on until everything is out.
    while (left > 0)
    {
        // The stream takes a 32-bit count, so a larger state goes out in pieces: 3,000,000,000
        // bytes are offered as 2,147,483,647 and then 852,516,353.
        int32 const piece = static_cast<int32>(std::min<long long>(left, INT_MAX));
        // Starts at -1 to tell a stream that leaves the count unset from one that reports 0 bytes.
        int32 written = -1;
        if (state->write(const_cast<unsigned char*>(at), piece, &written) != kResultOk)
            return kResultFalse;
        // A stream that does not count took everything.
        if (written < 0)
            written = piece;
        // A count of 0 would keep the loop running forever, and one above the piece would move the
        // pointer past the data.
        if (written == 0 || written > piece)
            return kResultFalse;
        at += written;
        left -= written;
    }
    return kResultOk;
}

// ---------------------------------------------------------------------------
// IAudioProcessor

tresult PLUGIN_API MAudioPluginVST3Adapter::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                               SpeakerArrangement* outputs, int32 numOuts)
{
    MAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr || numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) ||
        (numOuts > 0 && outputs == nullptr))
        return kResultFalse;
    // The limit for one bus. A request is judged by its widest and its narrowest bus in each
    // direction, and nothing is changed until it has passed.
    int const perBus = plugin->defaultChannelCount;
    int inMax = 0, inMin = INT_MAX, outMax = 0, outMin = INT_MAX;
    for (int32 i = 0; i < numIns; ++i)
    {
        int const n = SpeakerArr::getChannelCount(inputs[i]);
        inMax = std::max(inMax, n);
        inMin = std::min(inMin, n);
    }
    for (int32 i = 0; i < numOuts; ++i)
    {
        int const n = SpeakerArr::getChannelCount(outputs[i]);
        outMax = std::max(outMax, n);
        outMin = std::min(outMin, n);
    }
    // With a limit of 2, a stereo and a mono input give inMax 2 and inMin 1 and are accepted,
    // while a bus of six channels is refused. An output without channels is refused as well; an
    // empty input is accepted only if the plug-in has no input buses.
    if (inMax > perBus || (numIns > 0 && inMin == 0 && GetInputBusCount() >= 1) || (numOuts > 0 && outMin == 0) ||
        outMax > perBus)
        return kResultFalse;

    // Kept for the way back, and taken before the first change.
    SpeakerArrangement const oldInput = inputArrangement;
    SpeakerArrangement const oldOutput = outputArrangement;
    int const oldInputs = GetInputChannelCount();
    int const oldOutputs = GetOutputChannelCount();
    // The first arrangement becomes the one CreateChannels gives to new buses in that direction; a
    // direction the host leaves out keeps its arrangement.
    if (numIns > 0)
        inputArrangement = inputs[0];
    if (numOuts > 0)
        outputArrangement = outputs[0];
    bool const done =
        MCatchAll("MAudioPluginVST3Adapter::setBusArrangements",
                  [&]
                  {
                      CreateChannels();
                      // The plug-in has one channel count per direction, so the widest bus sets
                      // it: stereo and mono together give 2.
                      SetChannels(inMax, outMax);
                      // The buses have just been made with the first arrangement; here each one
                      // gets its own. Arrangements beyond the plug-in's buses are passed over. The
                      // cast relies on CreateChannels putting nothing but AudioBus objects into
                      // the list.
                      for (std::size_t k = 0; k < audioInputs.size() && static_cast<int32>(k) < numIns; ++k)
                          static_cast<AudioBus*>(audioInputs[k].get())->setArrangement(inputs[k]);
                      for (std::size_t k = 0; k < audioOutputs.size() && static_cast<int32>(k) < numOuts; ++k)
                          static_cast<AudioBus*>(audioOutputs[k].get())->setArrangement(outputs[k]);
                  });
    if (done)
        return kResultOk;
    // A refusal leaves everything as it was.
    inputArrangement = oldInput;
    outputArrangement = oldOutput;
    MCatchAll("MAudioPluginVST3Adapter::setBusArrangements",
              [&]
              {
                  // The bus objects are made again as well, since the failed attempt may already
                  // have replaced them.
                  CreateChannels();
                  SetChannels(oldInputs, oldOutputs);
              });
    return kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    BusList& list = dir == kInput ? audioInputs : audioOutputs;
    if (index < 0 || index >= static_cast<int32>(list.size()))
        return kResultFalse;
    Bus* bus = list[static_cast<std::size_t>(index)].get();
    // The list holds plain Bus pointers, so the type is checked by name before the cast below.
    if (bus == nullptr || !bus->isTypeOf("Vst::AudioBus"))
        return kResultFalse;
    arr = static_cast<AudioBus*>(bus)->getArrangement();
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::canProcessSampleSize(int32 symbolicSampleSize)
{
    // process reads the 32-bit buffers without looking at the sample size, so 64-bit processing
    // has to be refused beforehand. setupProcessing asks this method too.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API MAudioPluginVST3Adapter::getLatencySamples()
{
    MAudioPlugin* plugin = GetPlugin();
    int const latency = plugin != nullptr ? plugin->GetLatencyToReportToDAW() : 0;
    // A negative latency has to be caught before the cast, which would turn -1 into 4294967295.
    return latency > 0 ? static_cast<uint32>(latency) : 0;
}

uint32 PLUGIN_API MAudioPluginVST3Adapter::getTailSamples()
{
    MAudioPlugin* plugin = GetPlugin();
    int const tail = plugin != nullptr ? plugin->GetFull_TailSamples() : 0;
    // A negative tail from the plug-in means one without end; 0 means none.
    return tail < 0 ? kInfiniteTail : static_cast<uint32>(tail);
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    DepthScope depth(*this, true);
    bool const done = MCatchAll("MAudioPluginVST3Adapter::setupProcessing",
                                [&]
                                {
                                    // Offline mode, block size and sample rate are all handed over
                                    // before Setup, so that it works with the new values.
                                    SetOffline(setup.processMode == kOffline ? 1 : 0);
                                    // The audio path allocates nothing: buffers are sized for the
                                    // largest block the host announces.
                                    if (setup.maxSamplesPerBlock > 0)
                                        SetMaxBlockSize(setup.maxSamplesPerBlock);
                                    PrepareOwnChanges();
                                    // A rate of 100 or less is ignored: the former rate stays, no
                                    // set-up runs here, and the host still gets a success.
                                    if (setup.sampleRate > 100)
                                    {
                                        SetSampleRate(setup.sampleRate);
                                        Setup(0);
                                        // Noted so that the activation and the start of processing
                                        // that follow need not repeat the full set-up.
                                        NoteFullSetUp();
                                    }
                                });
    return done ? kResultOk : kResultFalse;
}

// Sends one parameter point where its identifier belongs: program change, bypass, a MIDI message
// for identifiers from MIDIControllerBase on, or the plug-in parameter with that index. An
// MException ends here, so one refused point does not cost the rest of the block; other exceptions
// reach process.
void MAudioPluginVST3Adapter::ProcessParameterChangeNoGUI(uint32 id, int sampleOffset, double value)
{
    MAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return;
    try
    {
        if (id == ProgramListParameter)
        {
            // Divides 0..1 into 128 equal steps: 0.5 gives program 64, and 1.0 gives 128, which
            // the clamp brings back to 127.
            int const program = std::clamp(static_cast<int>(std::floor(value * 128.0)), 0, 127);
            plugin->ProcessProgramChange(0, hostTransport.position, 0, static_cast<char>(program));
        }
        else if (id == BypassID)
            plugin->SetBypass(value > 0.5 ? 1 : 0);
        else if (id >= MIDIControllerBase)
        {
            // Undoes the packing of InitializeEditController. With the 130 controllers per channel
            // that getMidiControllerAssignment counts, k = 267 is controller 7 on channel index 2.
            uint32 const k = id - MIDIControllerBase;
            int const controller = static_cast<int>(k % MIDIControllersPerChannel);
            int const channel = static_cast<int>(k / MIDIControllersPerChannel) & 0x0F;
            char message[4] = {0, 0, 0, 1};
            // VST3 numbers channel pressure and pitch bend 128 and 129, after the 128 real
            // controllers. They need MIDI messages of their own and must be picked out before the
            // control change branch.
            if (controller == kAfterTouch)
            {
                message[0] = static_cast<char>(0xD0 + channel);
                message[1] = static_cast<char>(std::clamp(Nearest(value * 127.0), 0, 127));
            }
            else if (controller == kPitchBend)
            {
                // Pitch bend has 14 bits, the low seven sent first. The middle, 0.5, gives 8191.5,
                // which rounds to the even 8192, the exact centre: bytes 0 and 64.
                int const m = std::clamp(Nearest(value * 16383.0), 0, 16383);
                message[0] = static_cast<char>(0xE0 + channel);
                message[1] = static_cast<char>(m & 0x7F);
                message[2] = static_cast<char>((m >> 7) & 0x7F);
            }
            else
            {
                message[0] = static_cast<char>(0xB0 + channel);
                message[1] = static_cast<char>(controller);
                message[2] = static_cast<char>(std::min(Nearest(value * 127.0), 127) & 0x7F);
            }
            plugin->ScheduleMIDIEvent(sampleOffset, message);
        }
        else if (plugin->automationOut.load(std::memory_order_acquire) <= 0)
            plugin->ProcessHostAutomationRequest(sampleOffset, static_cast<int>(id), std::clamp(value, 0.0, 1.0));
    }
    catch (MException const&)
    {
    }
}

void MAudioPluginVST3Adapter::FillTransport(ProcessContext const* context)
{
    MMIDIState& state = hostTransport;
    // Resetting first makes a field that the host does not mark as valid read as not given,
    // instead of keeping the last block's value.
    state.ResetReported();
    if (context == nullptr)
        return;
    uint32 const valid = context->state;
    if ((valid & ProcessContext::kTempoValid) != 0 && context->tempo > 1.0)
        state.tempo = context->tempo;
    if ((valid & ProcessContext::kProjectTimeMusicValid) != 0)
        state.position = context->projectTimeMusic;
    if ((valid & ProcessContext::kTimeSigValid) != 0)
    {
        // Both parts are at least 1, so a zero from the host never reaches code that counts in
        // beats.
        state.timeSignatureNumerator = std::max(context->timeSigNumerator, 1);
        state.timeSignatureDenominator = std::max(context->timeSigDenominator, 1);
    }
    if ((valid & ProcessContext::kBarPositionValid) != 0)
    {
        // Has to follow the time signature. Bar starts are snapped to 1/step of a quarter note:
        // with a denominator of 8 the step is 2, and 4.4 becomes Nearest(8.8) / 2 = 4.5.
        int const step = std::max(state.timeSignatureDenominator / 4, 1);
        state.barStart = static_cast<double>(Nearest(context->barPositionMusic * step)) / step;
    }
    // Taken without a test because VST3 has no validity flag for it: hosts have to supply it with
    // each context.
    state.samplePosition = context->projectTimeSamples;
    // The small margin keeps out cycles of no length, including those that differ by a rounding
    // error.
    if ((valid & ProcessContext::kCycleActive) != 0 && context->cycleEndMusic - 1e-10 > context->cycleStartMusic)
    {
        state.cycleStart = context->cycleStartMusic;
        state.cycleEnd = context->cycleEndMusic;
    }
    if ((valid & ProcessContext::kPlaying) != 0)
        state.flags = static_cast<std::uint8_t>(state.flags | 1u);
}

void MAudioPluginVST3Adapter::ScheduleInputEvents(IEventList& events)
{
    // Not tested for null: process, the caller, has already returned when there is no plug-in.
    MAudioPlugin* plugin = GetPlugin();
    int32 const count = events.getEventCount();
    for (int32 i = 0; i < count; ++i)
    {
        Event e = {};
        if (events.getEvent(i, e) != kResultOk)
            continue;
        char message[4] = {0, 0, 0, 1};
        // In this switch, break leads on to ScheduleMIDIEvent, while continue drops the event and
        // goes on with the next.
        switch (e.type)
        {
        case Event::kNoteOnEvent:
            // A note-on with velocity 0 is passed on as a note-off, which is what it means in
            // MIDI.
            message[0] = static_cast<char>((e.noteOn.velocity != 0.0f ? 0x90 : 0x80) + (e.noteOn.channel & 0x0F));
            message[1] = static_cast<char>(e.noteOn.pitch & 0x7F);
            // Velocities run from 0 to 1 in VST3 and from 0 to 127 in MIDI: 0.5 gives 63.5 and
            // rounds to 64.
            message[2] = static_cast<char>(std::clamp(Nearest(e.noteOn.velocity * 127.0), 0, 127));
            break;
        case Event::kNoteOffEvent:
            message[0] = static_cast<char>(0x80 + (e.noteOff.channel & 0x0F));
            message[1] = static_cast<char>(e.noteOff.pitch & 0x7F);
            message[2] = static_cast<char>(std::clamp(Nearest(e.noteOff.velocity * 127.0), 0, 127));
            break;
        case Event::kPolyPressureEvent:
            message[0] = static_cast<char>(0xA0 + (e.polyPressure.channel & 0x0F));
            message[1] = static_cast<char>(e.polyPressure.pitch & 0x7F);
            message[2] = static_cast<char>(std::clamp(Nearest(e.polyPressure.pressure * 127.0), 0, 127));
            break;
        case Event::kDataEvent:
        {
            // Only channel messages reach the plug-in: a system exclusive
            // block is no four-byte message.
            if (e.data.type == DataEvent::kMidiSysEx || e.data.bytes == nullptr || e.data.size == 0)
                continue;
            // A shorter event leaves the remaining bytes at their starting values, 0 or, for the
            // last, 1.
            for (uint32 b = 0; b < 4 && b < e.data.size; ++b)
                message[b] = static_cast<char>(e.data.bytes[b]);
            // Lets through status bytes from 0x80 to 0xEF. The casts matter where char is signed:
            // 0x90 would be negative there and fall below any limit.
            if ((static_cast<unsigned char>(message[0]) & 0x80) == 0 || static_cast<unsigned char>(message[0]) >= 0xF0)
                continue;
            break;
        }
        default:
            continue;
        }
        plugin->ScheduleMIDIEvent(e.sampleOffset, message);
    }
}

void MAudioPluginVST3Adapter::HandOutEvents(IEventList& events)
{
    // At most one queue's worth: events queued meanwhile wait for the next
    // block.
    QueuedEvent queued;
    // The bound is tested before Pop, so no event is taken from the queue and then lost when the
    // limit is reached.
    for (int i = 0; i < OutputEventCapacity && outputEventQueue.Pop(queued); ++i)
    {
        Event e = queued.event;
        if (queued.data)
        {
            // The bytes move out of the local variable into a slot of the adapter, because the
            // host may follow the pointer after this method has returned. Each event of the block
            // has its own slot i.
            std::memcpy(handedEventBytes[i], queued.bytes, 4);
            e.data.bytes = handedEventBytes[i];
        }
        events.addEvent(e);
    }
}

void MAudioPluginVST3Adapter::HandOutOwnChanges(ProcessData& data)
{
    IParameterChanges* const out = data.outputParameterChanges;
    if (out == nullptr)
        return;
    // The arrays have a fixed size on the audio thread's stack, so one block passes on at most 64
    // changes.
    constexpr int Capacity = 64;
    int indices[Capacity];
    double values[Capacity];
    int const count = CollectOwnChanges(indices, values, Capacity);
    for (int i = 0; i < count; ++i)
    {
        int32 queueIndex = 0;
        int32 pointIndex = 0;
        // The queue belongs to the host, and a null one means it does not take this parameter, so
        // the change is passed over. The point is set on the last sample: 511 in a block of 512, 0
        // in a flush.
        if (IParamValueQueue* const queue = out->addParameterData(static_cast<ParamID>(indices[i]), queueIndex))
            queue->addPoint(std::max<int32>(data.numSamples - 1, 0), values[i], pointIndex);
    }
}

// Handles one block, or a flush without samples, in two guarded steps: input changes first, then
// audio and output. If the first step throws, the block ends without rendering. The host gets
// kResultOk on each path, so a failure does not show in the return value.
tresult PLUGIN_API MAudioPluginVST3Adapter::process(ProcessData& data)
{
    // The host's audio thread from here on, the parameter changes included:
    // what they notify is handed to the main thread without taking its
    // event queue's lock.
    MRealTimeScope realTime;
    MAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return kResultOk;
    // Any block (a flush too) makes the next start of processing set up.
    if (setUpUnused.load(std::memory_order_relaxed))
        setUpUnused.store(false, std::memory_order_relaxed);
    bool const prepared = MCatchAll("MAudioPluginVST3Adapter::process",
                                    [&]
                                    {
                                        // Every point is applied, also in a flush call without samples and
                                        // whatever the number of queues.
                                        if (IParameterChanges* changes = data.inputParameterChanges)
                                        {
                                            int32 const queues = changes->getParameterCount();
                                            for (int32 q = 0; q < queues; ++q)
                                            {
                                                IParamValueQueue* queue = changes->getParameterData(q);
                                                if (queue == nullptr)
                                                    continue;
                                                ParamID const id = queue->getParameterId();
                                                int32 const points = queue->getPointCount();
                                                for (int32 p = 0; p < points; ++p)
                                                {
                                                    int32 offset = 0;
                                                    ParamValue value = 0.0;
                                                    if (queue->getPoint(p, offset, value) != kResultOk)
                                                        continue;
                                                    // The last sample of the block stands for its end.
                                                    if (data.numSamples > 0 && offset == data.numSamples - 1)
                                                        offset = data.numSamples;
                                                    // In a block of 512, the host's offset 511 arrives
                                                    // here as 512 and the others unchanged; in a flush
                                                    // the offset is passed on as it came.
                                                    ProcessParameterChangeNoGUI(id, offset, value);
                                                }
                                            }
                                        }
                                        // A flush ends here. The block count stays the same, so
                                        // values the host has set go on reading back.
                                        if (data.numSamples <= 0)
                                            return;
                                        // The values the host set before this block read back no more.
                                        // The audio thread is the count's only writer (a host never
                                        // runs two blocks at once): a plain store, no locked add.
                                        blocksProcessed.store(blocksProcessed.load(std::memory_order_relaxed) + 1,
                                                              std::memory_order_release);
                                        FillTransport(data.processContext);
                                        if (data.inputEvents != nullptr)
                                            ScheduleInputEvents(*data.inputEvents);
                                    });
    if (!prepared || data.numSamples <= 0 || (data.numInputs == 0 && data.numOutputs == 0))
        return kResultOk;

    // As published by the last set-up, which a load may be running now.
    int const slots = std::max(GetChannelSlots(), 1);
    // Negative counts become 0, so the products below cannot turn negative.
    int const inputBuses = std::max(plugin->inputBusCount, 0);
    int const outputBuses = std::max(plugin->outputBusCount, 0);
    constexpr int MaxPointers = 512;
    // The pointer arrays have a fixed size so that the audio thread allocates nothing. 64 buses of
    // 8 slots give 512 and just fit; a larger layout is not rendered.
    if (inputBuses * slots > MaxPointers || outputBuses * slots > MaxPointers)
        return kResultOk;
    float* inputs[MaxPointers];
    float* outputs[MaxPointers];
    // Only the part in use is cleared. A slot that the host does not fill stays null, which marks
    // the channel as missing for ProcessAudio.
    std::fill(inputs, inputs + inputBuses * slots, nullptr);
    std::fill(outputs, outputs + outputBuses * slots, nullptr);
    // Lays the host's buses into one flat array with the same number of slots for each bus: with 2
    // slots, channel 0 of bus 1 is entry 2. Buses that the host leaves out, or passes without
    // channels, keep their null entries, so later buses do not shift.
    auto lay = [slots](float** target, int buses, AudioBusBuffers const* host, int32 hostBuses)
    {
        for (int b = 0; b < buses && b < hostBuses; ++b)
        {
            if (host == nullptr || host[b].channelBuffers32 == nullptr || host[b].numChannels <= 0)
                continue;
            // Host channels beyond the slots are left out; writing them would run into the next
            // bus.
            int const n = std::min<int>(host[b].numChannels, slots);
            for (int c = 0; c < n; ++c)
                target[b * slots + c] = host[b].channelBuffers32[c];
        }
    };
    lay(inputs, inputBuses, data.inputs, data.numInputs);
    lay(outputs, outputBuses, data.outputs, data.numOutputs);
    MCatchAll("MAudioPluginVST3Adapter::process",
              [&]
              {
                  // Rendering comes first, so that MIDI and parameter changes produced by this
                  // block leave with it and not with the next one.
                  ProcessAudio(inputs, outputs, data.numSamples);
                  if (data.outputEvents != nullptr)
                      HandOutEvents(*data.outputEvents);
                  HandOutOwnChanges(data);
              });
    return kResultOk;
}

// ---------------------------------------------------------------------------
// Controller and host notifications

tresult PLUGIN_API MAudioPluginVST3Adapter::setParamNormalized(ParamID id, ParamValue value)
{
    DepthScope depth(*this, true);
    // Normalized values are 0..1; not a number is none.
    if (std::isnan(value))
        return kInvalidArgument;
    // An infinity is turned into the nearer end of the range here.
    value = std::clamp(value, 0.0, 1.0);
    // This changes the controller's list, not the plug-in: the plug-in gets its values through
    // process. The result is returned at the end, but the value is remembered below even if the
    // base class refuses the identifier.
    tresult const result = EditControllerEx1::setParamNormalized(id, value);
    // The block count dates the value. Acquire order pairs with the release store in process.
    std::uint32_t const block = blocksProcessed.load(std::memory_order_acquire);
    MLockerT<1> lock(hostValueLock, true, 1);
    // Values of blocks that have ended make room.
    for (int i = hostValues.GetCount() - 1; i >= 0; --i)
        if (hostValues[i].block != block && hostValues[i].id != id)
            hostValues.Delete(i);
    // The list has at most one entry per identifier: the clean-up above spares an older entry of
    // this one, and it is reused here.
    for (int i = 0; i < hostValues.GetCount(); ++i)
        if (hostValues[i].id == id)
        {
            hostValues[i].value = value;
            hostValues[i].block = block;
            return result;
        }
    hostValues.Add(setParamNormalizedInstance{id, value, block});
    return result;
}

ParamValue PLUGIN_API MAudioPluginVST3Adapter::getParamNormalized(ParamID id)
{
    DepthScope depth(*this, true);
    // The sources are asked in a fixed order: the host's own recent value, then bypass, then the
    // controller's list for MIDI controllers, then the plug-in. Without a plug-in, and for the
    // program parameter, the answer stays 0.
    double answer = 0.0;
    MCatchAll("MAudioPluginVST3Adapter::getParamNormalized",
              [&]
              {
                  MAudioPlugin* plugin = GetPlugin();
                  if (plugin == nullptr || id == ProgramListParameter)
                      return;
                  // What the host set reads back until the next block, for
                  // every identifier: hosts and validators check it.
                  {
                      // A value set while the count was 40 is given back until process raises it
                      // to 41; after that the plug-in's own value counts.
                      std::uint32_t const block = blocksProcessed.load(std::memory_order_acquire);
                      MLockerT<1> lock(hostValueLock, true, 1);
                      for (int i = 0; i < hostValues.GetCount(); ++i)
                          if (hostValues[i].id == id && hostValues[i].block == block)
                          {
                              answer = hostValues[i].value;
                              return;
                          }
                  }
                  if (id == BypassID)
                  {
                      answer = plugin->bypass.IsOn() ? 1.0 : 0.0;
                      return;
                  }
                  // The plug-in keeps no MIDI controller values: the
                  // controller's list holds the last one the host set.
                  if (id >= MIDIControllerBase)
                  {
                      answer = EditControllerEx1::getParamNormalized(id);
                      return;
                  }
                  // Goes through the helper instead of straight to the parameter; if the helper
                  // does not run the callback, the answer stays 0.
                  MWithHostParameter(plugin, static_cast<int>(id),
                                     [&](MParameter& parameter) { answer = parameter.GetParameterEdited(); });
              });
    return answer;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                                  String128 string)
{
    if (string == nullptr)
        return kInvalidArgument;
    // Becomes a success only at the end of the callback, so an exception on the way leaves it a
    // failure and the host's text untouched.
    tresult result = kResultFalse;
    MCatchAll("MAudioPluginVST3Adapter::getParamStringByValue",
              [&]
              {
                  MStringT<60> text;
                  MAudioPlugin* plugin = GetPlugin();
                  if (id == BypassID)
                      text = MStringT<60>(valueNormalized > 0.5 ? "On" : "Off");
                  else if (id >= MIDIControllerBase)
                      text = valueNormalized;
                  else
                      MWithHostParameter(plugin, static_cast<int>(id),
                                         [&](MParameter& parameter)
                                         { text = parameter.GetParameterValueTextFrom01(valueNormalized); });
                  // If no branch supplies a text, the host's field becomes an empty string rather
                  // than keeping old contents.
                  ToString128(text, string);
                  result = kResultOk;
              });
    return result;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getParamValueByString(ParamID id, TChar* string,
                                                                  ParamValue& valueNormalized)
{
    // A text that cannot be read is a failure, and the value stays: hosts
    // show what they had.
    if (string == nullptr)
        return kInvalidArgument;
    tresult result = kResultFalse;
    MCatchAll("MAudioPluginVST3Adapter::getParamValueByString",
              [&]
              {
                  MStringT<60> const text = FromUTF16(string, 128);
                  MStringT<60> const trimmed = MHostTrimmedText(text);
                  // Not a number stands for "nothing read"; a branch that understands the text
                  // overwrites it.
                  double value = std::numeric_limits<double>::quiet_NaN();
                  if (id == BypassID)
                  {
                      // The two words that getParamStringByValue writes are understood here, so a
                      // text shown to the user can be typed back in. A number also works: 0.7
                      // switches bypass on, 0.5 does not.
                      if (MHostTextsMatch(trimmed, MStringT<60>("On")))
                          value = 1.0;
                      else if (MHostTextsMatch(trimmed, MStringT<60>("Off")))
                          value = 0.0;
                      else if (MHostTextStartsWithNumber(trimmed))
                          value = trimmed.GetDouble() > 0.5 ? 1.0 : 0.0;
                  }
                  else if (id >= MIDIControllerBase)
                  {
                      // The number is taken as the normalized value itself, the form in which
                      // getParamStringByValue shows it; "2" ends up as 1.0 through the clamp
                      // below.
                      if (MHostTextStartsWithNumber(trimmed))
                          value = trimmed.GetDouble();
                  }
                  else
                      MWithHostParameter(GetPlugin(), static_cast<int>(id),
                                         [&](MParameter& parameter)
                                         {
                                             if (MHostParameterReadsText(parameter, text))
                                                 value = parameter.ParseParameterValueText(text);
                                         });
                  // Beyond the range (a huge number, an infinity) is its end;
                  // not a number is no value.
                  if (std::isnan(value))
                      return;
                  valueNormalized = std::clamp(value, 0.0, 1.0);
                  result = kResultOk;
              });
    return result;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex != 0)
        return kResultFalse;
    // There is a single unit, the root, to which all parameters are assigned. Its list identifier
    // must be the one that getProgramListInfo reports, or hosts cannot connect the two.
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    ToString128(MStringT<60>("Root"), info.name);
    info.programListId = static_cast<ProgramListID>(ProgramListParameter);
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0)
        return kResultFalse;
    info.id = static_cast<ProgramListID>(ProgramListParameter);
    ToString128(MStringT<60>("Presets"), info.name);
    // Has to agree with ProcessParameterChangeNoGUI, which divides the program parameter into 128
    // steps.
    info.programCount = 128;
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    if (listId != static_cast<ProgramListID>(ProgramListParameter) || name == nullptr)
        return kResultFalse;
    // Programs go by their number: index 5 is called "5".
    ToString128(MStringT<60>(programIndex), name);
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::hasProgramPitchNames(ProgramListID, int32)
{
    MAudioPlugin* plugin = GetPlugin();
    MStringT<60> text;
    // The text is thrown away; what counts is whether GetKeyName finds one when asked with -1 for
    // both numbers.
    return plugin != nullptr && plugin->GetKeyName(-1, -1, text) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getProgramPitchName(ProgramListID, int32, int16 midiPitch, String128 name)
{
    MAudioPlugin* plugin = GetPlugin();
    MStringT<60> text;
    // The list and program arguments are not used, so all programs share the same key names.
    if (plugin == nullptr || name == nullptr || !plugin->GetKeyName(0, midiPitch, text))
        return kResultFalse;
    ToString128(text, name);
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setComponentHandler(IComponentHandler* handler)
{
    EditControllerEx1::setComponentHandler(handler);
    // The handler may be null, when the host detaches; the methods that send to it test for that.
    componentHandler = handler;
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getMidiControllerAssignment(int32, int16 channel, CtrlNumber controller,
                                                                        ParamID& id)
{
    // 128 and 129 are VST3's channel pressure and pitch bend, so the range ends at 129 rather than
    // 127.
    if (controller < 0 || controller > 129 || channel < 0 || channel > 15)
        return kResultFalse;
    // Must give the identifiers registered by InitializeEditController. Controller 7 on channel
    // index 2 is 10267 for a plug-in without inputs; with inputs the channel is dropped and it is
    // 10007.
    id = GetInputBusCount() > 0 ? 10000 + controller : 10000 + controller + 130 * channel;
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setChannelContextInfos(IAttributeList* list)
{
    if (list == nullptr)
        return kResultFalse;
    bool changed = false;
    String128 name = {};
    // getString takes the size in bytes, so it gets 256, while FromUTF16 counts 128 units. The
    // setter stands to the left of || here and below, so it runs even when an earlier value has
    // already changed.
    if (list->getString(ChannelContext::kChannelNameKey, name, sizeof(name)) == kResultOk)
        changed = SetHostInfo_TrackName(FromUTF16(name, 128)) != 0 || changed;
    int64 color = 0;
    if (list->getInt(ChannelContext::kChannelColorKey, color) == kResultOk)
    {
        // 0xAARRGGBB to the bytes R, G, B, A.
        auto const argb = static_cast<std::uint32_t>(color);
        // Alpha and green stay in place while red and blue change places: 0xFF112233 becomes
        // 0xFF332211, which lies in little-endian memory as 11 22 33 FF.
        std::uint32_t const rgba = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
        changed = SetHostInfo_TrackColor(rgba) != 0 || changed;
    }
    int64 location = 0;
    if (list->getInt(ChannelContext::kChannelPluginLocationKey, location) == kResultOk)
        changed = SetHostInfo_PostFader(location == ChannelContext::kPostVolumeFader ? 1 : 0) != 0 || changed;
    // The plug-in is told once, however many of the three values changed, and not at all when the
    // host repeats what is known.
    if (changed)
        if (MAudioPlugin* plugin = GetPlugin())
            MCatchAll("MAudioPluginVST3Adapter::setChannelContextInfos", [&] { plugin->HostInfoChanged(); });
    return kResultOk;
}

// Opens an edit gesture in the host. FinishAutomation has to close it with the same index, with
// the values from PerformAutomation between the two.
void MAudioPluginVST3Adapter::StartAutomation(int index)
{
    if (componentHandler != nullptr)
        componentHandler->beginEdit(static_cast<ParamID>(index));
}

void MAudioPluginVST3Adapter::PerformAutomation(int index, double ratio)
{
    // During a state load an edit would look like a move by the user, which a host may record as
    // automation. The value is noted instead, and the next free timer tick tells the host to read
    // all values again.
    if (hostStateLoads > 0)
    {
        NoteHostValue(index, ratio);
        parameterValuesPending = true;
        return;
    }
    if (componentHandler != nullptr)
        componentHandler->performEdit(static_cast<ParamID>(index), ratio);
}

// Takes the same way as a step of a gesture, so the special case for state loads holds here too.
void MAudioPluginVST3Adapter::ChangeParameterValue(int index, double ratio)
{
    PerformAutomation(index, ratio);
}

void MAudioPluginVST3Adapter::FinishAutomation(int index)
{
    if (componentHandler != nullptr)
        componentHandler->endEdit(static_cast<ParamID>(index));
}

void MAudioPluginVST3Adapter::SendBypassAutomation(char on)
{
    MAudioPlugin* plugin = GetPlugin();
    if (componentHandler == nullptr || plugin == nullptr)
        return;
    if (hostStateLoads > 0)
    {
        parameterValuesPending = true;
        return;
    }
    // While this count is above 0, ProcessParameterChangeNoGUI does not apply incoming points to
    // plug-in parameters. It covers the time of the call to the host.
    plugin->automationOut.fetch_add(1, std::memory_order_acq_rel);
    MCatchAll("MAudioPluginVST3Adapter::SendBypassAutomation",
              [&] { componentHandler->performEdit(BypassID, on ? 1.0 : 0.0); });
    // Never below 0.
    int32_t expected = plugin->automationOut.load(std::memory_order_acquire);
    // A failed exchange loads the current count into expected, so a change by another thread leads
    // to another try, and a count that has reached 0 ends the loop.
    while (expected > 0 &&
           !plugin->automationOut.compare_exchange_weak(expected, expected - 1, std::memory_order_acq_rel))
    {
    }
}

void MAudioPluginVST3Adapter::GenerateMIDIEvent(int offset, char* message)
{
    // message must offer four readable bytes whatever the length of the MIDI message, because four
    // are copied below.
    if (message == nullptr)
        return;
    MCatchAll("MAudioPluginVST3Adapter::GenerateMIDIEvent",
              [&]
              {
                  // Reads bytes as unsigned: where char is signed, data and status bytes from 0x80
                  // up would come out negative.
                  auto const byte = [message](int i)
                  {
                      return static_cast<unsigned char>(message[i]);
                  };
                  Event e = {};
                  e.busIndex = 0;
                  e.sampleOffset = offset;
                  e.ppqPosition = 0;
                  e.flags = 0;
                  unsigned char const status = byte(0);
                  int16 const channel = static_cast<int16>(status & 0x0F);
                  bool data = false;
                  switch (status & 0xF0)
                  {
                  case 0x80:
                      e.type = Event::kNoteOffEvent;
                      // The -1 says that the note has no identifier, so the host matches it to its
                      // note-on by channel and pitch.
                      e.noteOff = {channel, static_cast<int16>(byte(1) & 0x7F), byte(2) / 127.0f, -1, 0.0f};
                      break;
                  case 0x90:
                      e.type = Event::kNoteOnEvent;
                      // The field order differs from the note-off above: tuning comes before
                      // velocity, and length before the note identifier.
                      e.noteOn = {channel, static_cast<int16>(byte(1) & 0x7F), 0.0f, byte(2) / 127.0f, 0, -1};
                      break;
                  case 0xA0:
                      // Polyphonic pressure: the controller event for it, pitch and
                      // pressure in its two values.
                      e.type = Event::kLegacyMIDICCOutEvent;
                      e.midiCCOut = {static_cast<uint8>(kCtrlPolyPressure), static_cast<int8>(channel),
                                     static_cast<int8>(byte(1) & 0x7F), static_cast<int8>(byte(2) & 0x7F)};
                      break;
                  case 0xB0:
                      e.type = Event::kLegacyMIDICCOutEvent;
                      e.midiCCOut = {static_cast<uint8>(byte(1)), static_cast<int8>(channel),
                                     static_cast<int8>(byte(2) & 0x7F), static_cast<int8>(byte(3) & 0x7F)};
                      break;
                  case 0xC0:
                      e.type = Event::kLegacyMIDICCOutEvent;
                      // Program change and channel pressure carry one data byte, so the second
                      // value is 0.
                      e.midiCCOut = {static_cast<uint8>(kCtrlProgramChange), static_cast<int8>(channel),
                                     static_cast<int8>(byte(1) & 0x7F), 0};
                      break;
                  case 0xD0:
                      e.type = Event::kLegacyMIDICCOutEvent;
                      e.midiCCOut = {static_cast<uint8>(kAfterTouch), static_cast<int8>(channel),
                                     static_cast<int8>(byte(1) & 0x7F), 0};
                      break;
                  case 0xE0:
                      e.type = Event::kLegacyMIDICCOutEvent;
                      // The two values are the low and the high seven bits, in the order in which
                      // MIDI sends them.
                      e.midiCCOut = {static_cast<uint8>(kPitchBend), static_cast<int8>(channel),
                                     static_cast<int8>(byte(1) & 0x7F), static_cast<int8>(byte(2) & 0x7F)};
                      break;
                  default:
                      // What is no channel message travels as a data event of four raw bytes. Its
                      // pointer is left unset here, since message belongs to the caller and may be
                      // gone when HandOutEvents runs.
                      e.type = Event::kDataEvent;
                      e.data.size = 4;
                      e.data.type = DataEvent::kMidiSysEx;
                      data = true;
                      break;
                  }
                  QueuedEvent queued;
                  queued.event = e;
                  queued.data = data;
                  // A data event points at its bytes once it is handed out.
                  std::memcpy(queued.bytes, message, 4);
                  // A host that never takes the events loses the newest, never memory.
                  (void)outputEventQueue.Push(queued);
              });
}

// Raises a flag and leaves the sending to the timer. SendWaitingRestarts compares again with the
// latency of that moment, so a change that has been undone by then causes no restart.
void MAudioPluginVST3Adapter::ReportLatency(int samples)
{
    MAudioPluginInterface::ReportLatency(samples);
    // Every set-up reports the latency; hosts restart (some reactivate) on
    // each restart, so only what the host has not read is sent. Never from
    // here: a report comes from inside set-up calls, state loads and
    // blocks, and the host reads the latency again after activation.
    if (samples != hostLatency.load())
        latencyReportPending = true;
}

bool MAudioPluginVST3Adapter::PluginTakesMIDI() const
{
    MAudioPlugin* plugin = GetPlugin();
    // initialize asks this once, to decide on the event input bus; a later change of the flag adds
    // no bus.
    return plugin != nullptr && plugin->receivesMIDI;
}

bool MAudioPluginVST3Adapter::PluginSendsMIDI() const
{
    MAudioPlugin* plugin = GetPlugin();
    return plugin != nullptr && plugin->sendsMIDI;
}

// ---------------------------------------------------------------------------
// Views

void MAudioPluginVST3Adapter::RegisterView(MViewLink& view)
{
    // A view that registers twice is listed once, so one UnregisterView removes it completely; it
    // still becomes the current view again.
    if (std::find(views.begin(), views.end(), &view) == views.end())
        views.push_back(&view);
    currentView = &view;
}

void MAudioPluginVST3Adapter::UnregisterView(MViewLink& view)
{
    // The list holds plain pointers without owning the views, so a view must be taken out before
    // it is destroyed. An unknown view changes nothing, and when the current one leaves, no other
    // takes its place.
    views.erase(std::remove(views.begin(), views.end(), &view), views.end());
    if (currentView == &view)
        currentView = nullptr;
}

// ---------------------------------------------------------------------------
// Creation

FUnknown* MVST3DispatchCreateInstance(void*, char const* name, char const* category)
{
    // An exception must not cross into the host, so a failure of any kind ends as a null result.
    try
    {
        MStringT<60> const pluginName(name != nullptr ? name : "");
        MStringT<60> const pluginCategory(category != nullptr ? category : "");
        MDLLEXPORTENTER(pluginName);
        MPluginCreateParams params(pluginName, pluginCategory);
        MAudioPlugin* plugin = MAudioPlugin::CreatePlugin(params);
        // From here the adapter owns the plug-in.
        auto* adapter = new MAudioPluginVST3Adapter(*plugin);
        // The adapter contains FUnknown more than once through its interfaces, so a direct
        // conversion would be ambiguous; the cast chooses one of them. The object starts with one
        // reference, which passes to the caller.
        return static_cast<IAudioProcessor*>(adapter);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("VST3 Plugin main");
    }
    return nullptr;
}
