#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/MAudioPluginInterface.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "containers/MList.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "text/MString.h"
#include "threads/MBoundedQueue.h"
#include "threads/MLock.h"

class MAudioPlugin;

// One VST 3 host connection to one plug-in. A single object is the audio
// processor component, its edit controller, its unit and MIDI-mapping
// provider, its channel-context listener and the plug-in's host interface:
// a host that asks the component for the controller gets the same object,
// so no connection point is offered. Reference counted by the SDK's FObject;
// the last release destroys it, and with it the plug-in and its module
// reference.
//
// Threads: the host's main thread for everything but process (the audio
// thread). The host-call depth guards re-entry on one thread, not
// concurrent calls. The audio thread shares no lock with the others: the
// values the host set read back until a block ends by a block counter,
// and produced MIDI reaches the host through a queue that never waits.
class MAudioPluginVST3Adapter : public Steinberg::Vst::EditControllerEx1,
                                public Steinberg::Vst::IComponent,
                                public Steinberg::Vst::IAudioProcessor,
                                public Steinberg::Vst::IMidiMapping,
                                public Steinberg::Vst::ChannelContext::IInfoListener,
                                public MAudioPluginInterface
{
public:
    // A view the adapter made. Every live one is registered; the adapter's
    // destruction cuts each off (it stops referring to the adapter and
    // answers later calls as a view without a plug-in), so a host that keeps
    // a view longer than the component never reaches freed memory.
    class MViewLink
    {
    public:
        virtual ~MViewLink() = default;
        virtual void CutOffFromAdapter() = 0;
    };

    // The editor view handed to the host (createView "editor").
    class MEditor;

    // Binds plugin (owned from now on) with the host tag "VST3". The object
    // starts with one reference, the creator's.
    explicit MAudioPluginVST3Adapter(MAudioPlugin& plugin);
    ~MAudioPluginVST3Adapter() override;

    // ---- FObject / FUnknown ---------------------------------------------
    Steinberg::FClassID isA() const override { return "MAudioPluginVST3Adapter"; }
    bool isA(Steinberg::FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(Steinberg::FClassID name, bool askBaseClass = true) const override;
    Steinberg::tresult PLUGIN_API queryInterface(Steinberg::TUID const iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return EditControllerEx1::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return EditControllerEx1::release(); }

    // ---- IPluginBase ------------------------------------------------------
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // ---- IComponent -------------------------------------------------------
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                                 Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    // The component's and the controller's state are one blob.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    // ---- IAudioProcessor --------------------------------------------------
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // ---- IEditController --------------------------------------------------
    // "editor" makes a new view (registered, current) with one reference
    // for the host; any other name: null.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;

    // ---- IUnitInfo ----------------------------------------------------------
    Steinberg::int32 PLUGIN_API getUnitCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                     Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId,
                                                      Steinberg::int32 programIndex, Steinberg::int16 midiPitch,
                                                      Steinberg::Vst::String128 name) override;

    // ---- IMidiMapping / IInfoListener ---------------------------------------
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;
    Steinberg::tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

    // ---- MAudioPluginInterface ----------------------------------------------
    void StartAutomation(int index) override;
    void PerformAutomation(int index, double ratio) override;
    void FinishAutomation(int index) override;
    void SendBypassAutomation(char on) override;
    void GenerateMIDIEvent(int offset, char* message) override;
    // A latency the host could not have read after its last setActive(true)
    // waits for the main thread's timer (run by the host's run loop while a
    // view is attached) outside every host call of this instance; while the
    // component is inactive nothing is sent: the host reads the latency when
    // it activates.
    void ReportLatency(int samples) override;
    void UpdateParameterNames() override;
    // Inside a host's setState no edit goes out (a loaded state is the
    // host's own, and hosts take edits for gestures): the values are noted
    // as shown and announced by one restart after the call.
    void ChangeParameterValue(int index, double ratio) override;
    // The interface's tick, then, outside every host call on the main
    // thread, the restarts that waited for that.
    void OnTimer() override;
    // Asks the host's frame to resize the view to size (control units);
    // requests raised inside attached, inside another request or while the
    // host itself resizes the view are not sent.
    bool ChangeEditorSize(MVector2DT<int> size) override;
    // The host's context menu for a parameter on a middle press, or on a
    // right press with the modifiers RightClickDefault asks for; a press
    // alone begins no gesture, a left release ends the parameter's open one.
    void TouchAutomation(int index, MSystemEventParams& event) override;

    // The identifiers hosts see beside the plug-in's own parameters.
    static constexpr Steinberg::Vst::ParamID ProgramListParameter = 32766;
    static constexpr Steinberg::Vst::ParamID BypassID = 32767;
    static constexpr Steinberg::Vst::ParamID MIDIControllerBase = 10000;
    static constexpr int MIDIControllersPerChannel = 130;
    // Output events kept for the host between blocks; beyond it the newest
    // are dropped.
    static constexpr int OutputEventCapacity = 1024;
    // Applies one normalized point of the current block. Audio thread.
    void ProcessParameterChangeNoGUI(Steinberg::uint32 id, int sampleOffset, double value);
    int GetPendingOutputEventCount() const { return outputEventQueue.GetCount(); }
    bool IsLatencyReportPending() const { return latencyReportPending.load(); }
    bool IsValuesAnnouncementPending() const { return parameterValuesPending.load(); }

    // ---- the adapter's own steps ----------------------------------------------
    // Rebuilds the audio buses from the plug-in's bus counts and names with
    // the current arrangements; event buses stay.
    void CreateChannels();
    void removeAudioBusses();
    void addEventInput(MStringT<60> const& name, int channels);
    void addEventOutput(MStringT<60> const& name, int channels);
    // The controller's parameter list, built once by initialize.
    void InitializeEditController();

    // Views register on creation and unregister on destruction (main
    // thread). The latest one is the current view.
    void RegisterView(MViewLink& view);
    void UnregisterView(MViewLink& view);
    int GetLiveViewCount() const { return static_cast<int>(views.size()); }
    MViewLink* GetCurrentView() const { return currentView; }
    Steinberg::IPlugFrame* GetPlugFrame() const { return plugFrame; }

    // ---- inspection, for tests ------------------------------------------------
    bool IsActive() const { return active; }
    bool IsProcessing() const { return processing; }
    int GetHostCallDepth() const { return hostCallDepth; }
    Steinberg::Vst::SpeakerArrangement GetInputArrangement() const { return inputArrangement; }
    Steinberg::Vst::SpeakerArrangement GetOutputArrangement() const { return outputArrangement; }
    Steinberg::Vst::IComponentHandler* GetComponentHandler() const { return componentHandler; }

    // Bytes a state read asks the host's stream for at a time.
    static constexpr int StateChunk = 4096;

private:
    Steinberg::Vst::BusList* GetBusList(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir);
    // Raises the host-call depth for a scope; never lowers it below 0. The
    // scope that brings it back to 0 has done its call's work: on the main
    // thread it runs what waited for that (AfterHostCall).
    // A call that only counts on the main thread (a host may ask for a
    // value from any thread) passes mainThreadOnly.
    struct DepthScope
    {
        explicit DepthScope(MAudioPluginVST3Adapter& adapter_, bool mainThreadOnly = false)
            : adapter(adapter_), counted(!mainThreadOnly || adapter_.OnMainThread())
        {
            if (counted)
            {
                ++adapter.hostCallDepth;
                adapter.hostCallsBegun.fetch_add(1, std::memory_order_relaxed);
            }
        }
        ~DepthScope();
        DepthScope(DepthScope const&) = delete;
        DepthScope& operator=(DepthScope const&) = delete;
        MAudioPluginVST3Adapter& adapter;
        bool counted;
    };
    // The outermost host call on the main thread is over: the interface's
    // timer runs when due and no run loop drives it (it sends the values
    // the plug-in changed itself), then new parameter titles. Nothing on
    // any other thread, nothing while a call still runs. This is still
    // inside the host's call: restarts the host must hear after its call
    // wait for SendWaitingRestarts.
    void AfterHostCall();
    // One restart for what waited (changed values of a host's state load,
    // a latency the host has not read while active). Main thread, no host
    // call of this instance running.
    void SendWaitingRestarts();
    // New titles and step counts to the list and the restart that tells
    // the host. Main thread.
    void RefreshParameterNames();
    // The list's titles and step counts as the plug-in has them now.
    void UpdateParameterList();
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }
    Steinberg::tresult SetActiveOrProcessing(bool& flag, bool state, char onlyIfChanged, char const* place);
    bool PluginTakesMIDI() const;
    bool PluginSendsMIDI() const;
    // The plug-in's parameter count, read holding its parameter lock.
    int ReadParameterCount();
    // What the controller lists of a parameter.
    struct ParameterReading
    {
        MStringT<60> title;
        int values = 0;
        double defaultValue = 0.0;
    };
    // Title, value count and default of parameter i, under the parameter
    // lock taken without waiting; empty, 0 and 0.0 when it is busy or i is
    // gone.
    ParameterReading ReadParameter(int index);
    void SendRestart(Steinberg::int32 flags);
    void FillTransport(Steinberg::Vst::ProcessContext const* context);
    void ScheduleInputEvents(Steinberg::Vst::IEventList& events);
    void HandOutEvents(Steinberg::Vst::IEventList& events);
    // The plug-in's own changes of the block (CollectOwnChanges) as output
    // parameter changes at its last sample. Audio thread.
    void HandOutOwnChanges(Steinberg::Vst::ProcessData& data);

public:
    // One host value set, and the block it was set in: it reads back
    // until that block ends.
    struct setParamNormalizedInstance
    {
        Steinberg::uint32 id;
        double value;
        std::uint32_t block;
    };

private:
    std::int32_t viewResizeDepth = 0;
    Steinberg::Vst::SpeakerArrangement inputArrangement = 0;
    Steinberg::Vst::SpeakerArrangement outputArrangement = 0;
    bool resizeRequestInProgress = false;
    Steinberg::IPlugFrame* plugFrame = nullptr;                    // borrowed
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr; // borrowed; the SDK base holds the reference
    // A produced event with the four bytes a data event points at.
    struct QueuedEvent
    {
        Steinberg::Vst::Event event;
        unsigned char bytes[4];
        bool data;
    };
    // Sized once: queuing and handing out never allocate or wait.
    MBoundedQueueT<QueuedEvent> outputEventQueue{OutputEventCapacity};
    // The four bytes of the data events handed to the host in the last
    // block (valid until the next process).
    unsigned char handedEventBytes[OutputEventCapacity][4] = {};
    // Host values and their lock belong to the host's other threads; the
    // audio thread only counts blocks.
    MStaticList<setParamNormalizedInstance, 16> hostValues;
    MLock hostValueLock;
    std::atomic<std::uint32_t> blocksProcessed{0};
    bool processing = false;
    bool active = false;
    bool resizeRequestsAllowed = true;
    int hostCallDepth = 0;
    // The counted host calls begun so far (DepthScope), on whichever thread.
    std::atomic<std::uint64_t> hostCallsBegun{0};
    // A host sets up (setupProcessing), activates and starts processing in
    // three calls, and starting to process sets up in full again: the same
    // set-up, megabytes and milliseconds of every instance's opening, when
    // nothing happened since the last one. setUpUnused holds while the last
    // full set-up has run no block (process clears it) and setUpCalls and
    // setUpEdits still match the host calls begun (an activation that sets
    // up nothing new carries them on) and the edited values' count; a
    // forced full path (DRIFT_FULL_PATH) always sets up.
    std::atomic<bool> setUpUnused{false};
    std::uint64_t setUpCalls = 0;
    std::uint32_t setUpEdits = 0;
    // After a full set-up inside the current host call.
    void NoteFullSetUp();
    // Whether the last full set-up is still what a new one would make: no
    // block, no edit and no host call since but the current one.
    bool IsSetUpUnused() const;
    // A latency change met while the host may not know it yet, sent by the
    // main thread's timer outside every host call while active.
    std::atomic<bool> latencyReportPending{false};
    // What the host could last have read: getLatencySamples when its last
    // setActive(true) returned, or the latency its last restart told.
    std::atomic<int> hostLatency{0};
    // Above 0 while a host's setState loads: edits become one announcement.
    int hostStateLoads = 0;
    // Values a host's state load changed, announced after its call.
    std::atomic<bool> parameterValuesPending{false};
    // The thread that created and initialised the instance: the host's
    // main thread, the only one the handler hears from.
    std::thread::id mainThread = std::this_thread::get_id();
    bool afterHostCallRunning = false;
    // New parameter titles met where the host may not hear of them yet.
    std::atomic<bool> parameterNamesPending{false};
    MViewLink* currentView = nullptr;
    std::vector<MViewLink*> views;
    Steinberg::Vst::BusList audioInputs{Steinberg::Vst::kAudio, Steinberg::Vst::kInput};
    Steinberg::Vst::BusList audioOutputs{Steinberg::Vst::kAudio, Steinberg::Vst::kOutput};
    Steinberg::Vst::BusList eventInputs{Steinberg::Vst::kEvent, Steinberg::Vst::kInput};
    Steinberg::Vst::BusList eventOutputs{Steinberg::Vst::kEvent, Steinberg::Vst::kOutput};
};

// Creates one instance for a host: enters the module under name, creates
// the product plug-in and binds an adapter to it. The adapter comes back
// through its IAudioProcessor face with one reference, or null: an
// MException ends it silently, anything else is reported as "VST3 Plugin
// main" through MFATALEXCEPTION. Any thread the host creates on.
extern "C" SMTG_EXPORT_SYMBOL Steinberg::FUnknown* MVST3DispatchCreateInstance(void* context, char const* name,
                                                                               char const* category);
