#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "containers/MList.h"
#include "events/MEvent.h"
#include "interpolation/MVector2D.h"
#include "midi/MMIDIState.h"
#include "text/MString.h"
#include "threads/MLock.h"

class MAudioPlugin;
class MBuffer;
class MModule;
class MStream;
class MSystemEventParams;

// The one object through which a host adapter (VST2, VST3, Audio Unit, AAX)
// reaches a plug-in and through which the plug-in reaches back to its host.
// Every adapter derives from it and supplies the pure operations; it owns
// exactly one MAudioPlugin and holds one reference on that plug-in's module
// for its whole life.
//
// Calling order of every adapter: construction, SetPlugin, InterfaceInitialized,
// then whenever the host enables processing or changes the format
// SetSampleRate, SetChannels, SetMaxBlockSize, SetOffline (or
// SetOfflineAndInitialize) and Setup; before each block the adapter resets
// hostTransport (ResetHostTransport), fills in what its host reports, passes
// parameter changes (MAudioPluginBase::ProcessHostAutomationRequest) and MIDI
// (MAudioPluginBase::ScheduleMIDIEvent), then calls ProcessAudio; at any time
// on a non-audio thread SaveSettings and LoadSettings; destruction last.
//
// Threads: ProcessAudio and FixAudioBuffers run on the host's audio thread and
// allocate nothing once set-up has sized the spare buffers for the announced
// maximum block. Everything else runs on the main (or state) thread; OnTimer
// runs there every 100 ms, from the timer the window system provides
// (MPluginTimers::StartTimer) or, where an adapter has no run loop, from the
// adapter itself.
class MAudioPluginInterface : public MEventTarget
{
public:
    // An open automation gesture: the parameter and the time of its last
    // activity (milliseconds of the plug-in clock).
    struct ParameterAutomation
    {
        std::int32_t index;
        std::int64_t time;
    };

    MAudioPluginInterface();
    MAudioPluginInterface(MAudioPluginInterface const&) = delete;
    MAudioPluginInterface& operator=(MAudioPluginInterface const&) = delete;
    ~MAudioPluginInterface() override;

    // ---- virtual operations ---------------------------------------------
    // The 100 ms tick: finishes gestures idle for more than 1000 ms, sends the
    // values the audio thread left for the host, serves a latency report
    // request (and the delay-line rebuild it needs), runs deferred set-ups,
    // then the plug-in's own timer work. Main thread.
    virtual void OnTimer();
    // A press opens a gesture, a release closes it. The VST3 and AAX adapters
    // replace it with their own gesture handling.
    virtual void TouchAutomation(int index, MSystemEventParams& event);
    // Begins a host edit gesture for the parameter.
    virtual void StartAutomation(int index) = 0;
    // Reports a value (ratio 0..1) within the gesture.
    virtual void PerformAutomation(int index, double ratio) = 0;
    // A value change outside a gesture; by default PerformAutomation.
    virtual void ChangeParameterValue(int index, double ratio);
    // Ends the gesture.
    virtual void FinishAutomation(int index) = 0;
    virtual void SendBypassAutomation(char on);
    // Queues a MIDI message for the host at a sample offset of the block.
    // Audio thread.
    virtual void GenerateMIDIEvent(int offset, char* message) = 0;
    // Stores the latency in host samples; adapters override it to pass the
    // value to their host and call this version.
    virtual void ReportLatency(int samples);
    virtual void UpdateParameterNames();
    virtual void NotifyPresetChanged();
    virtual bool ChangeEditorSize(MVector2DT<int> size);
    // Above 0 while the editor attaches to the host or a size request is in
    // the host: size requests raised meanwhile are not sent. Main thread.
    std::int32_t editorResizeGuard = 0;
    // Sends a parameter's edited value to the host within a gesture (opened
    // or refreshed here). On the audio thread the value only goes to the
    // parameter's slot, and the next OnTimer sends it.
    virtual void SendAutomation(int index, double ratio);
    // What the host shows of parameter index: a value it set, or one the
    // plug-in sent it. Any thread; allocates nothing, takes no lock.
    void NoteHostValue(int index, double ratio) noexcept;
    // Runs the 100 ms tick when it is due and no run loop drives it (no
    // editor is open): adapters call it on the main thread once a host call
    // has done its own work. True when it ran.
    bool RunTimerIfDue();

    // ---- binding and set-up (main thread) ---------------------------------
    // Binds the plug-in (allocated with new, owned and deleted by the
    // interface from now on), then runs its InitializePlugin.
    // A plug-in whose initialisation failed stays bound but is marked failed:
    // it is never set up, its blocks pass the input through, and the state
    // calls fail.
    void SetPlugin(MAudioPlugin& plugin, MStringT<60> hostTag);
    void InterfaceInitialized();
    bool SetSampleRate(double rate);
    bool SetChannels(int inputs, int outputs);
    // The largest block the host announces; the spare buffers, the MIDI list
    // and the plug-in's scratch are sized for it at the next Setup. Returns
    // whether it changed.
    bool SetMaxBlockSize(int samples);
    bool SetOffline(char offline);
    void SetOfflineAndInitialize(char offline);
    void Setup(char onlyIfChannelsChanged);

    // ---- audio thread -----------------------------------------------------
    // Points every channel slot of every bus at usable memory (the zero
    // buffer for missing inputs, the scratch buffer for missing outputs).
    // Works on the adapter's own pointer arrays, never on the host's samples.
    void FixAudioBuffers(float** buffers, int hostChannels, int busCount, char isInput, int samples);
    void ProcessAudio(float** inputs, float** outputs, int samples);
    // Sets hostTransport to the unknown values; adapters call it before
    // filling in the host's time information for a block.
    void ResetHostTransport();

    // ---- state blob (main or state thread) ---------------------------------
    // Writes the state blob (binary XML, or text XML while MXmlItem::DisableMBX
    // is set) into the stream in one piece; on failure nothing is written and
    // false is returned.
    bool SaveSettings(MStream& stream);
    // Reads a blob in any form the XML reader accepts; false on failure.
    bool LoadSettings(MBuffer& blob);
    MStringT<60> GetSettingsXMLName() const;

    // ---- gestures (main thread; under the gesture list lock) ---------------
    void AddAutomationParameter(int index);
    void RemoveAutomationParameter(int index);
    void FinishAllAutomation();
    int GetOpenAutomationCount();

    // ---- host information ---------------------------------------------------
    // Each returns 1 when the stored value changed, else 0.
    int SetHostInfo_TrackName(MStringT<60> const& name);
    int SetHostInfo_TrackColor(std::uint32_t color);
    int SetHostInfo_PostFader(char postFader);

    // ---- queries for adapters -----------------------------------------------
    MAudioPlugin* GetPlugin() const { return plugin.get(); }
    bool IsPluginFailed() const { return pluginFailed; }
    int GetLatency() const { return latency.load(std::memory_order_acquire); }
    int GetReportedLatency() const { return latencyToldToHost; }
    int GetInputChannelCount() const { return inputChannels; }
    int GetOutputChannelCount() const { return outputChannels; }
    MStringT<60> const& GetHostTag() const { return hostTag; }
    // The plug-in's full latency and tail in host samples (tail -1: unknown),
    // its bus counts and names; 0, -1 or empty without a working plug-in.
    int GetFullLatency() const;
    int GetTailSamples() const;
    int GetInputBusCount() const;
    int GetOutputBusCount() const;
    MStringT<60> GetInputBusName(int bus) const;
    MStringT<60> GetOutputBusName(int bus) const;
    // The plug-in's parameters as hosts see them.
    int GetParameterCount() const;
    // S: the stride of the channel pointer arrays that ProcessAudio takes
    // (bus b's channel c is element b x S + c). Adapters size their own
    // pointer arrays to bus count x S after every Setup; ProcessAudio never
    // writes into the arrays it is given, nor into the host's samples.
    // As the last set-up left it, so the audio thread may read it while a
    // set-up or a load runs (the plug-in's own field changes under the
    // processing lock).
    int GetChannelSlots() const;
    // The plug-in's full and processing channel counts, published alike.
    int GetPublishedFullChannels() const { return publishedFullChannels.load(std::memory_order_acquire); }
    int GetPublishedProcessingChannels() const { return publishedProcessingChannels.load(std::memory_order_acquire); }
    // The most pointer slots (buses x S) ProcessAudio handles.
    static constexpr int MaxPointerSlots = 512;

    // ---- members ------------------------------------------------------------
    // The host's musical position for the current block, filled by the
    // adapter before every block.
    MMIDIState hostTransport;
    MStringT<60> hostApplicationName;
    // 0: nothing to report; 1: report when changed; 2 or more: report always.
    std::atomic<std::uint8_t> latencyReportRequest{0};
    // The plug-in's channel slots per bus as its last set-up left them: what
    // a block that cannot take the processing lock (set-up running) or a
    // plug-in that failed to start reads instead of the plug-in's field.
    std::atomic<int> publishedSlots{2};
    std::atomic<int> publishedFullChannels{2};
    std::atomic<int> publishedProcessingChannels{2};
    // Stores the three from the plug-in's fields: set-up under the
    // processing lock, or binding.
    void PublishLayout();

protected:
    // Runs the timer tick from the window system's timer.
    static void TimerTick(void* self);
    // Room for what the host shows of every published parameter, for
    // CollectOwnChanges. Main thread, before blocks run.
    void PrepareOwnChanges() { SizeHostShownValues(GetParameterCount()); }
    // At the end of a block: the published parameters whose value the
    // plug-in changed itself since the host last saw it (a trigger that fell
    // back, a randomiser's draw), at most capacity, each noted as shown to
    // the host. For a host that learns them from the block (VST 3 output
    // parameter changes): one that makes no main-thread calls while it plays
    // would otherwise never hear of them. Nothing while a host value waits
    // for the next block or the main thread is telling the host itself.
    // Audio thread: tries locks only, allocates nothing.
    int CollectOwnChanges(int* indices, double* values, int capacity) noexcept;

private:
    // A spare buffer: capacity and recorded length in floats.
    struct SpareBuffer
    {
        float* data = nullptr;
        std::int32_t capacity = 0;
        std::int32_t length = 0;
    };

    void GrowSpare(SpareBuffer& spare, int samples, bool zero);
    // The host position moved back by the latency (tempo known only).
    void CorrectHostPosition(MMIDIState& state) const;
    void QueueAudioThreadValue(int index, double ratio) noexcept;
    void ReleaseSpares() noexcept;
    void SendPendingAudioThreadValues();
    void ServeLatencyReport();
    // Tells the host of every published value that changed without it (a
    // randomiser, a multiparameter driving another, an undo): one that
    // differs from what the host shows, the same at two ticks in a row, is
    // sent as a gesture of its own (within the one open for it, if any).
    void AnnounceOwnChanges();
    // Room for what the host shows of count parameters; new places start
    // at the parameters' values. Main thread.
    void SizeHostShownValues(int count);

    void* timerHandle = nullptr;
    MStaticList<ParameterAutomation, 16> automationList;
    MLock automationListLock;
    SpareBuffer inputZero;
    SpareBuffer outputScratch;
    std::int32_t inputChannels = 1;
    std::int32_t outputChannels = 1;
    // Written by the report on the main thread, read by blocks for the
    // host position.
    std::atomic<std::int32_t> latency{0};
    std::int32_t latencyToldToHost = 0;
    std::int32_t maxBlockSize = 0;
    MStringT<60> hostTag;
    std::unique_ptr<MAudioPlugin> plugin;
    MModule* pluginModule = nullptr;
    bool pluginFailed = false;
    // Values the audio thread asked to send: one slot per parameter, NaN for
    // none, sized at set-up. The flag says a slot may be full.
    std::unique_ptr<std::atomic<double>[]> audioThreadValues;
    std::int32_t audioThreadValueCount = 0;
    std::atomic<bool> audioThreadValuesPending{false};
    // What the host shows, per published parameter. An array is published
    // before its count and kept until destruction, so a reader on any
    // thread never meets a freed one.
    std::atomic<std::atomic<double>*> hostShown{nullptr};
    std::atomic<std::int32_t> hostShownCount{0};
    std::vector<std::unique_ptr<std::atomic<double>[]>> hostShownArrays;
    // A change seen at the last tick, per parameter (NaN: none). Main thread.
    std::vector<double> ownChangeSeen;
    // Ticks that take the values as the host's instead of announcing them:
    // the host has just loaded a state, whose values may reach the blocks
    // a little later. They are counted from the block that took the values
    // a load left pending on.
    std::atomic<std::int32_t> quietTicks{0};
    // CollectOwnChanges compares values only after an edited value or a
    // shown one may have changed: the edit count it last finished a whole
    // comparison at (valid once one finished), and the blocks since it last
    // compared, for a comparison at least every OwnChangeBackstop blocks
    // whatever the count says. Audio thread.
    static constexpr std::uint32_t OwnChangeBackstop = 128;
    std::uint32_t ownChangeGeneration = 0;
    std::uint32_t ownChangeIdleBlocks = 0;
    bool ownChangeCompared = false;
};
