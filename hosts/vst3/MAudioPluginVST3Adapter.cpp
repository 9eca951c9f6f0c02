#include "vst3/MAudioPluginVST3Adapter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "data/MBuffer.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "streams/MStream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Texts from the host: UTF-16 units up to a terminator or max.
MStringT<60> FromUTF16(char16 const* units, int max)
{
    MStringT<60> text;
    for (int i = 0; i < max && units[i] != 0; ++i)
        text << MChar(static_cast<char16_t>(units[i]));
    return text;
}

// The largest state blob a host stream may hand over; beyond it the state
// is refused rather than read into memory without end.
constexpr long long MaxStateBytes = 512LL * 1024 * 1024;
} // namespace

MAudioPluginVST3Adapter::MAudioPluginVST3Adapter(MAudioPlugin& plugin)
{
    SetPlugin(plugin, MStringT<60>("VST3"));
}

MAudioPluginVST3Adapter::~MAudioPluginVST3Adapter()
{
    // Views the host still holds stop referring to this object.
    std::vector<MViewLink*> const live = views;
    views.clear();
    currentView = nullptr;
    for (MViewLink* view : live)
        view->CutOffFromAdapter();
    removeAudioBusses();
    eventInputs.clear();
    eventOutputs.clear();
}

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
        return kNoInterface;
    }
    QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
    QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
    QUERY_INTERFACE(iid, obj, ChannelContext::IInfoListener::iid, ChannelContext::IInfoListener)
    QUERY_INTERFACE(iid, obj, IUnitInfo::iid, IUnitInfo)
    QUERY_INTERFACE(iid, obj, IEditController::iid, IEditController)
    QUERY_INTERFACE(iid, obj, IEditController2::iid, IEditController2)
    if (FUnknownPrivate::iidEqual(iid, IPluginBase::iid))
    {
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
    tresult const base = EditControllerEx1::initialize(context);
    if (base != kResultOk)
        return base == kResultFalse ? kResultOk : base;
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
                  InitializeEditController();
                  Setup(0);
              });
    InterfaceInitialized();
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::terminate()
{
    componentHandler = nullptr;
    return EditControllerEx1::terminate();
}

void MAudioPluginVST3Adapter::InitializeEditController()
{
    // The parameter list joins with the controller parameters.
}

// ---------------------------------------------------------------------------
// IComponent

tresult PLUGIN_API MAudioPluginVST3Adapter::getControllerClassId(TUID)
{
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
    bus.mediaType = type;
    bus.direction = dir;
    return list->at(static_cast<std::size_t>(index))->getInfo(bus) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = GetBusList(type, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return kResultFalse;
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
    removeAudioBusses();
    int const inputs = GetInputBusCount();
    for (int i = 0; i < inputs; ++i)
    {
        MBuffer const name = GetInputBusName(i).GetUTF16(1);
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

tresult MAudioPluginVST3Adapter::SetActiveOrProcessing(bool& flag, bool state, char onlyIfChanged, char const* place)
{
    if (hostCallDepth > 0)
    {
        flag = state;
        return kResultOk;
    }
    DepthScope depth(hostCallDepth);
    // Activation sets up only what changed; starting to process always does.
    if (state && (!onlyIfChanged || !flag))
        MCatchAll(place, [&] { Setup(onlyIfChanged); });
    flag = state;
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setActive(TBool state)
{
    return SetActiveOrProcessing(active, state != 0, 1, "MAudioPluginVST3Adapter::setActive");
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setProcessing(TBool state)
{
    return SetActiveOrProcessing(processing, state != 0, 0, "MAudioPluginVST3Adapter::setProcessing");
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setState(IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    MMemoryStream memory;
    char chunk[StateChunk];
    for (;;)
    {
        int32 got = 0;
        if (state->read(chunk, StateChunk, &got) != kResultOk || got <= 0 || got > StateChunk)
            break;
        if (memory.GetSize() + got > MaxStateBytes)
            return kInternalError;
        memory.Write(chunk, got);
    }
    memory.Seek(0, MStream::FromStart);
    MBuffer blob = memory.GetMBufferAndDetach();
    bool loaded = false;
    MCatchAll("MAudioPluginVST3Adapter::setState", [&] { loaded = LoadSettings(blob); });
    return loaded ? kResultOk : kInternalError;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getState(IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    MMemoryStream memory;
    bool saved = false;
    MCatchAll("MAudioPluginVST3Adapter::getState", [&] { saved = SaveSettings(memory); });
    if (!saved)
        return kResultFalse;
    unsigned char const* at = memory.GetData();
    long long left = memory.GetSize();
    // A stream may take less than offered: write on until everything is out.
    while (left > 0)
    {
        int32 const piece = static_cast<int32>(std::min<long long>(left, INT_MAX));
        int32 written = -1;
        if (state->write(const_cast<unsigned char*>(at), piece, &written) != kResultOk)
            return kResultFalse;
        // A stream that does not count took everything.
        if (written < 0)
            written = piece;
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
    if (inMax > perBus || (numIns > 0 && inMin == 0 && GetInputBusCount() >= 1) || (numOuts > 0 && outMin == 0) ||
        outMax > perBus)
        return kResultFalse;

    SpeakerArrangement const oldInput = inputArrangement;
    SpeakerArrangement const oldOutput = outputArrangement;
    int const oldInputs = GetInputChannelCount();
    int const oldOutputs = GetOutputChannelCount();
    if (numIns > 0)
        inputArrangement = inputs[0];
    if (numOuts > 0)
        outputArrangement = outputs[0];
    bool const done =
        MCatchAll("MAudioPluginVST3Adapter::setBusArrangements",
                  [&]
                  {
                      CreateChannels();
                      SetChannels(inMax, outMax);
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
    if (bus == nullptr || !bus->isTypeOf("Vst::AudioBus"))
        return kResultFalse;
    arr = static_cast<AudioBus*>(bus)->getArrangement();
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API MAudioPluginVST3Adapter::getLatencySamples()
{
    MAudioPlugin* plugin = GetPlugin();
    int const latency = plugin != nullptr ? plugin->GetLatencyToReportToDAW() : 0;
    return latency > 0 ? static_cast<uint32>(latency) : 0;
}

uint32 PLUGIN_API MAudioPluginVST3Adapter::getTailSamples()
{
    MAudioPlugin* plugin = GetPlugin();
    int const tail = plugin != nullptr ? plugin->GetFull_TailSamples() : 0;
    return tail < 0 ? kInfiniteTail : static_cast<uint32>(tail);
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    bool const done = MCatchAll("MAudioPluginVST3Adapter::setupProcessing",
                                [&]
                                {
                                    SetOffline(setup.processMode == kOffline ? 1 : 0);
                                    // The audio path allocates nothing: buffers are sized for the
                                    // largest block the host announces.
                                    if (setup.maxSamplesPerBlock > 0)
                                        SetMaxBlockSize(setup.maxSamplesPerBlock);
                                    if (setup.sampleRate > 100)
                                    {
                                        SetSampleRate(setup.sampleRate);
                                        Setup(0);
                                    }
                                });
    return done ? kResultOk : kResultFalse;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::process(ProcessData&)
{
    // Audio processing joins with the processing of host events.
    return kResultOk;
}

// ---------------------------------------------------------------------------
// Controller and host notifications

tresult PLUGIN_API MAudioPluginVST3Adapter::setComponentHandler(IComponentHandler* handler)
{
    EditControllerEx1::setComponentHandler(handler);
    componentHandler = handler;
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::getMidiControllerAssignment(int32, int16 channel, CtrlNumber controller,
                                                                        ParamID& id)
{
    if (controller < 0 || controller > 129 || channel < 0 || channel > 15)
        return kResultFalse;
    id = GetInputBusCount() > 0 ? 10000 + controller : 10000 + controller + 130 * channel;
    return kResultOk;
}

tresult PLUGIN_API MAudioPluginVST3Adapter::setChannelContextInfos(IAttributeList*)
{
    // Track information joins with the controller parameters.
    return kResultOk;
}

void MAudioPluginVST3Adapter::StartAutomation(int index)
{
    if (componentHandler != nullptr)
        componentHandler->beginEdit(static_cast<ParamID>(index));
}

void MAudioPluginVST3Adapter::PerformAutomation(int index, double ratio)
{
    if (componentHandler != nullptr)
        componentHandler->performEdit(static_cast<ParamID>(index), ratio);
}

void MAudioPluginVST3Adapter::FinishAutomation(int index)
{
    if (componentHandler != nullptr)
        componentHandler->endEdit(static_cast<ParamID>(index));
}

void MAudioPluginVST3Adapter::GenerateMIDIEvent(int, char*)
{
    // Output events join with audio processing.
}

void MAudioPluginVST3Adapter::ReportLatency(int samples)
{
    MAudioPluginInterface::ReportLatency(samples);
    MCatchAll("MAudioPluginVST3Adapter::ReportLatency",
              [&]
              {
                  if (componentHandler == nullptr || hostCallDepth > 0)
                      return;
                  DepthScope depth(hostCallDepth);
                  componentHandler->restartComponent(kLatencyChanged);
              });
}

bool MAudioPluginVST3Adapter::PluginTakesMIDI() const
{
    MAudioPlugin* plugin = GetPlugin();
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
    if (std::find(views.begin(), views.end(), &view) == views.end())
        views.push_back(&view);
    currentView = &view;
}

void MAudioPluginVST3Adapter::UnregisterView(MViewLink& view)
{
    views.erase(std::remove(views.begin(), views.end(), &view), views.end());
    if (currentView == &view)
        currentView = nullptr;
}

// ---------------------------------------------------------------------------
// Creation

FUnknown* MVST3DispatchCreateInstance(void*, char const* name, char const* category)
{
    try
    {
        MStringT<60> const pluginName(name != nullptr ? name : "");
        MStringT<60> const pluginCategory(category != nullptr ? category : "");
        MDLLEXPORTENTER(pluginName);
        MPluginCreateParams params(pluginName, pluginCategory);
        MAudioPlugin* plugin = MAudioPlugin::CreatePlugin(params);
        // From here the adapter owns the plug-in.
        auto* adapter = new MAudioPluginVST3Adapter(*plugin);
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
