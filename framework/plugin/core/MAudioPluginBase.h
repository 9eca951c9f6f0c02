#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "containers/MList.h"
#include "core/MParameterIDMap.h"
#include "core/MPlugin.h"
#include "core/MProgramChangeQueue.h"
#include "core/MUndoListT.h"
#include "core/MValueEditQueue.h"
#include "events/MEvent.h"
#include "midi/MMIDIProcessor.h"
#include "text/MString.h"
#include "text/MStringList.h"
#include "text/MStringSet.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"
#include "xml/MXmlItem.h"

class MAudioPluginInterface;
class MControl;
class MParameter;
class MParameterDoubleBase;
class MParameterExt;
class MValueGainCO;
class MValuePanorama;
class MValuePercents;
class MValueVolumeSqr;
class MValueWidening;
template <class V, class T>
class MParameterDoubleT;
class MSystemEventParams;
template <class V>
class MParameterGainT;
template <class V>
class MParameterVolumeSqrT;
class MValuePrevOut;

// The second link of the plug-in chain: the plug-in as the host and the
// signal path see it. Adds the MIDI processing and output bases, the host
// interface pointer, the bus counts, the notification events with their
// handlers, the parameter registry (automation records, identifier maps,
// host identifiers), the automation queue, the undo history and the default
// set-up. Abstract like MPlugin.
//
// Threads: construction, registry rebuilds, set-up and the GUI events run on
// the main thread; the MIDI path, Panic and the automation handlers of host
// automation on the audio thread. Locks, always in this order when several
// are taken: parameter-access synchronizer, processing lock, automation
// lock, GUI synchronizer. The audio thread never waits for the global event
// lock: a program change it receives waits in a preallocated queue until the
// event lock is free (ServicePendingNotifications).
class MAudioPluginBase : public MPlugin, public MMIDIProcessor
{
public:
    // One record of the parameter registry. Its position is the parameter's
    // index for hosts, automation, undo and links. Held by value; a copy
    // keeps the fields but none of the handlers, which are attached by
    // InitializeParameters and removed with the record.
    class MAutomaton : public MEventTarget
    {
    public:
        MAutomaton() = default;
        MAutomaton(MParameter* theParameter, MAudioPluginBase* thePlugin, char const* theHostName, char subRecord)
            : parameter(theParameter), plugin(thePlugin), hostName(theHostName), subPluginRecord(subRecord)
        {
        }
        MAutomaton(MAutomaton const& other);
        MAutomaton& operator=(MAutomaton const& other);

        void OnChangeEditedHandler(MOnNotifyParams& params);
        void OnTouchHandler(MOnSystemEventParams& params);
        void OnSendAutomationHandler(MOnNotifyParams& params);
        void OnStartAutomationHandler(MOnNotifyParams& params);

        MParameter* parameter = nullptr; // borrowed
        MAudioPluginBase* plugin = nullptr;
        char const* hostName = nullptr; // the registry identifier, in the string store
        // The value the host knows (its own, or the last one sent to it):
        // written by a host value on the audio thread and by the main
        // thread's edits, so read and written whole (LastSent, SetLastSent).
        double lastSentValue = 0.0;
        double LastSent() const noexcept
        {
            return std::atomic_ref<double>(const_cast<double&>(lastSentValue)).load(std::memory_order_relaxed);
        }
        void SetLastSent(double value) noexcept
        {
            std::atomic_ref<double>(lastSentValue).store(value, std::memory_order_relaxed);
        }
        int automationIndex = -1;
        char subPluginRecord = 0;
        bool suppressStartAutomation = false;
        // Set aside by an update of the parameter set (RetireParameters):
        // its handlers stay connected but do nothing.
        bool retired = false;
    };

    // What an undo entry holds.
    enum MUndoType
    {
        UndoSettings = 0,
        UndoParameterValues = 1
    };

    // One entry of the undo and redo history, which owns its entries: a
    // snapshot of the settings (in its "Undo" element) or a list of
    // (parameter index, value) pairs.
    class MUndoItem
    {
    public:
        struct Value
        {
            std::int32_t index;
            double value;
        };

        explicit MUndoItem(MUndoType type_) : type(type_), settings(MStringT<60>("Undo")) {}

        // Both are settings snapshots with equal trees.
        bool IsSameSnapshot(MUndoItem const& other) const
        {
            return type == UndoSettings && other.type == UndoSettings &&
                   settings.CompareTheEntireXML(other.settings) == 0;
        }

        MUndoType type;
        MXmlItem settings;
        MStaticList<Value, 0> values;
    };

    // One scheduled automation event: a parameter's pending points.
    struct MAutomationEvent
    {
        static constexpr int MaxPoints = 64;

        MAutomationEvent* previous = nullptr;
        MAutomationEvent* next = nullptr;
        int index = -1;
        int pointCount = 0;
        // Copied from the parameter: the ramp is followed in fine steps.
        bool fineStep = false;
        // Built in the plug-in's event storage (never deleted on its own).
        bool stored = false;
        int offsets[MaxPoints] = {};
        double values[MaxPoints] = {};
    };

    // An intrusive doubly linked list of automation events.
    struct MAutomationEventList
    {
        MAutomationEvent* head = nullptr;
        MAutomationEvent* tail = nullptr;
        int count = 0;

        void PushBack(MAutomationEvent* event);
        void PushFront(MAutomationEvent* event);
        void Unlink(MAutomationEvent* event);
        void DeleteAll();
    };

    // Bits of the base flag word.
    enum BaseFlag : std::uint8_t
    {
        BaseFlagParametersActive = 1u << 0,
        BaseFlagFlushRequested = 1u << 2,
        BaseFlagInitialising = 1u << 3,
        // The registry is left to a load that follows: InitializeParameters
        // builds nothing while it is set.
        BaseFlagRegistryDeferred = 1u << 4
    };

    // Bits of the base processing flags.
    enum BaseProcessingFlag : std::uint8_t
    {
        BaseProcessingNoBlockSinceSetup = 1u << 1,
        // The bypass switch has not been read by a block since the set-up.
        BaseProcessingBypassUnread = 1u << 2
    };

    // Process-wide automation compatibility mode: -1 until the first plug-in
    // reads the global configuration.
    static signed char AutomationCompatibilityMode;

    explicit MAudioPluginBase(MPluginCreateParams& params);
    ~MAudioPluginBase() override;

    // ---- virtual operations after MPlugin's -----------------------------
    virtual int GetCurrentOutputBusCount();
    virtual void HostInfoChanged();
    virtual MStringT<60> GetInputBusName(int bus);
    virtual MStringT<60> GetOutputBusName(int bus);
    // The default set-up, with the processing and automation locks held.
    virtual void Setup_Locked();
    virtual void SetupGUI();
    virtual void PrepareGUI();
    // Requests a flush of the automation queue at the next block.
    virtual void Panic();
    // A MIDI program change, on the main thread.
    virtual void ProgramChange(int program, int channel);
    // The MIDI listeners first, then (when the program-change switch is on)
    // one queued run of the program-change event per change. Audio thread;
    // never waits for the event lock, never allocates.
    void ProcessProgramChange(int offset, double position, char channel, char program) override;
    virtual void ProcessBasicPlugin(float** in, float** out, int count);
    virtual void ProcessUpdate();
    virtual int GetLatency();
    virtual int GetTailSamples();
    virtual void ProcessSpace(int count);
    virtual bool GetKeyName(int channel, int key, MStringT<60>& name);
    virtual void DestroyVoices();
    virtual char UpdateParameterSet();
    // Registers the plug-in's parameters, then its two extension lists.
    virtual void AddParameters();
    virtual void PostProcessParameters();
    virtual void InitializeParametersAfterChange();
    virtual void UpdatePluginParameterAssociations();
    virtual int GetParameterCount() const;
    // The position in the host list of the parameter with that identifier,
    // or -1.
    int GetParameterByID(MStringT<60> const& id) const;
    virtual bool IsParameterUsed(int index);
    virtual bool IsParameterAttached(MParameter& parameter);
    virtual bool IsRandomParameterAllowed(int index);
    virtual void SendAutomation(int index, double value);
    virtual void ProcessParameterTouch(int index, double value);
    virtual void ProcessParameterUnTouch(int index, double value);
    virtual bool ProcessParameterRClick(int index, MControl& control);
    void GenerateMIDIEvent(int offset, char* message) override;

    // ---- lifecycle ------------------------------------------------------
    void InitializePlugin() override;
    void DestroyPlugin() override;
    // Creates the tree's feedback state unless the shared record has one.
    void InitFeedback();

    // ---- meters ---------------------------------------------------------
    // Empties the automation queue, recycling its nodes. Takes the
    // automation lock.
    void InterpolationClear();
    // Every parameter's previous value := its edited value, so that the
    // next block starts on the values without a ramp. The set-up does it,
    // and the first block after a set-up again (audio thread: plain atomic
    // stores, no lock, no allocation).
    void CopyValuesToPrevious();
    // How often CopyValuesToPrevious has run, counted after each run
    // (release): a block that loads it (acquire) before reading previous
    // values and finds it again later knows none was copied in between.
    std::uint32_t GetPreviousCopies() const noexcept { return previousCopies.load(std::memory_order_acquire); }

    // ---- registry -------------------------------------------------------
    MAutomaton& AddParameter(MParameter& parameter, MStringT<60> section);
    MAutomaton& AddParameter(MParameter& parameter, MStringT<60> section, int tag, int hostVisible, char keepLargerTag);
    void AddParameters(MPointerList<MParameterWithGUI, 0>& list, MStringT<60> section);
    void AddParametersExt(MPointerList<MParameterExt, 0>& list, MStringT<60> section);
    // Appends a parameter extension (borrowed; it must outlive the
    // registry) whose parameters AddParameters registers.
    void AddParameterExtension(MParameterExt& extension) { parameterExtensions1.Add(&extension); }
    MAutomaton& AddSubPluginParameter(MAutomaton& subRecord, MStringT<60> section);
    // The same for the many records of one section: prefix is the 8-bit
    // form of section and its separator (MStringSet::Prefix of section and
    // MParameter::SectionSeparator(section)).
    MAutomaton& AddSubPluginParameter(MAutomaton& subRecord, MStringT<60> const& section,
                                      MStringSet::Prefix const& prefix);
    // The records AddSubPluginParameter(record, section, prefix) makes for
    // count records of sub from first on, in order: the identifiers of a
    // run of them are joined in the shared set under one entry of its lock.
    void AddSubPluginRecords(MAudioPluginBase& sub, int first, int count, MStringT<60> const& section,
                             MStringSet::Prefix const& prefix);
    // The identifier AppendSectionName makes of section and an identifier
    // of the store (or none), in this registry's store.
    char const* AddSectionedName(MStringT<60> const& section, char const* name);
    void InitializeParameters(char callAssociations);
    void ClearParameters();
    // What an update of the parameter set does to the registry instead of
    // ClearParameters: the registry empties as there, but its records (with
    // their handlers on the parameters, their names and the lookup caches)
    // are set aside; when the next InitializeParameters builds the same
    // records, it takes them back instead of disconnecting and connecting
    // every handler. ClearParameters drops them.
    void RetireParameters();
    void OnParameterSetChangeAfterSubPluginHandler(MOnNotifyParams& params);

    MStringT<60> GetParameterID(int index) const;
    MStringT<60> GetParameterIDForHost(int index, char full);
    int* SearchParameterIDHashMap(MStringT<60> const& id);
    int GetParameterIndex(MParameter& parameter);
    MStringT<60> GetParameterNamesHash();
    void UpdateParameterNames(char force);

    int GetAutomationCount() const { return automation.GetCount(); }
    // The records the next build makes when nothing changes meanwhile: the
    // registry's count, or while an update has set the registry aside, the
    // set-aside one's.
    int GetExpectedAutomationCount() const
    {
        return retiredRegistry && automation.GetCount() == 0 ? retiredRegistry->automation.GetCount()
                                                             : automation.GetCount();
    }
    // Room for count records at once, at the size growing record by record
    // would reach: the records are copied on every move. The fresh room for
    // the count is written next (a grid's thousands of records): its pages
    // are faulted in at once.
    void ReserveAutomation(int count);
    MAutomaton& GetAutomaton(int index) { return automation[index]; }
    MSynchronizer& GetParameterAccessSynchronizer() { return parameterAccess; }
    // The parameter-access synchronizer of the top-most plug-in of the tree,
    // the first lock of the tree's one lock order (parameter access,
    // processing, automation); here the own one.
    virtual MSynchronizer& GetTopParameterAccessSynchronizer() { return parameterAccess; }

    // ---- automation and undo steps used by the registry's handlers -------
    // The offset of a host change that gives no position: the value is
    // reached at the end of the next processed block.
    static constexpr int NoOffset = 2147483647;
    // A host parameter change before a block (audio thread). When the
    // parameter-access synchronizer or the processing lock is busy the
    // latest value per parameter is kept and applied before the next block.
    void ProcessHostAutomationRequest(int offset, int index, double value);
    // A host value given on the host's main thread (VST 2 setParameter)
    // while the blocks run, when this thread holds neither of their locks:
    // the edited value at once, as the editor sets it, and the rest through
    // the editor's edit queue, after the edits made before it, for the next
    // block (or the timer, once the blocks have stopped), without their
    // locks; true then. False otherwise (after the edits still queued are
    // applied here): the caller applies it with ProcessHostAutomationRequest.
    bool ProcessHostValueBesideBlocks(int index, double value);
    // A host value queued beside the blocks (its HostValueEdit ratio),
    // applied by the block under its locks.
    void ApplyQueuedHostValue(int index, double value);
    // Applies the host changes kept while a lock was busy. Audio thread,
    // under the processing lock.
    void ApplyPendingHostAutomation();
    // Loaded values (host parameter indices) set as the editor sets them,
    // while the blocks go on: the edited value at once (read back, saved and
    // shown from now on), the processing value gliding to it over the edit
    // ramp from the next block on (the block schedules the glide: the
    // blocks' automation lock is not taken here); an unchanged value changes
    // nothing. Nothing is sent back to the host. Main thread, with the
    // parameter-access synchronizer.
    void LoadValuesBesideBlocks(int const* indices, double const* values, int count);
    // Whether the host is playing the plug-in: a block ran since the last
    // set-up, the latest within the last quarter second. Any thread.
    bool IsRunningBlocks() const;
    // Milliseconds between this thread's clock and the last block's stamp,
    // either way: a block on the audio thread may stamp a later millisecond
    // between the clock reading and the stamp's load. Any thread.
    std::int64_t MillisecondsFromLastBlock() const;
    void ScheduleAutomationEvent(int offset, int index, double value);
    // An edit from the editor or a MIDI-learned controller: glides over the
    // edit ramp while audio runs, applies at once otherwise.
    void ScheduleAutomationEventEdited(int index, double value);
    // The edit's glide (audio ran within the last second) or its value at
    // once, as ScheduleAutomationEventEdited gives them when it does not
    // queue the edit.
    void ScheduleEditRamp(int index, double value);
    // The processing value set at once, a ramp of the parameter still
    // queued dropped first (the default-value command, an idle edit).
    void SetProcessingAtOnce(int index, double value);
    // The edited value set and, when that changed it, the processing value
    // at once (the default-value command, an undo of values): through the
    // editor's edit queue while the host plays, under the automation lock
    // otherwise. Main thread.
    void SetEditedAtOnce(int index, double value);
    // Whether an editor's edit of the parameter at index goes through the
    // edit queue (this is the host's plug-in, it plays, and this thread is
    // not the audio thread and holds neither of the blocks' locks); when it
    // does not, what the queues hold is applied here first.
    bool QueuesEditorEditOf(int index);
    // A queued edit ramp's value for an edit that applies at once, and for
    // a host value set beside the blocks, and back (ratios 0..1 glide; the
    // at-once forms are below 0, the host values from 2 on).
    static constexpr double AtOnceEdit(double ratio) noexcept { return -1.0 - ratio; }
    static constexpr bool IsAtOnceEdit(double value) noexcept { return value < 0.0; }
    static constexpr double AtOnceRatio(double value) noexcept { return -1.0 - value; }
    static constexpr double HostValueEdit(double ratio) noexcept { return 2.0 + ratio; }
    static constexpr bool IsHostValueEdit(double value) noexcept { return value >= 2.0; }
    static constexpr double HostValueRatio(double value) noexcept { return value - 2.0; }
    void RemoveAutomationEventsForParameter(int index);
    void TouchAutomation(int index, MSystemEventParams& event);
    // Records an edit of the parameter at index whose value before the edit
    // was value: edits of one drag, or quick edits of several parameters,
    // join one step (the open group) until the control is released or 2 s
    // pass without an edit. Main thread; nothing while recording is off.
    void UndoStore(int index, double value);
    // After a state or preset load: pushes every changed value to the host.
    void SendAllAutomation();

    // ---- interpolation of the automation queue (audio thread) ------------
    int InterpolationPrepare(int length, int& preferred, int fine);
    int InterpolationProcess(int done, int limit);
    void InterpolationFinish();

    // ---- MIDI in (audio thread, before the block) ------------------------
    // Queues a MIDI message for the next block. Refused (false) when 1025
    // events are pending; the list is sized at set-up and never grows here.
    bool ScheduleMIDIEvent(int offset, char* message);
    // One queued MIDI event: position at the processing rate, four bytes.
    struct MIDIEvent
    {
        std::int32_t position;
        std::uint8_t bytes[4];
    };
    static constexpr int MaxPendingMIDIEvents = 1025;
    // Sizes the per-parameter pending slots and the MIDI list (set-up).
    void PrepareAutomationBuffers();
    int GetAutomationQueueCount() const { return automationQueue.count; }
    // Events ready to take: those handed back and those the event storage
    // has not built yet.
    int GetFreeEventCount() const { return freeEvents.count + GetUnbuiltEventCount(); }

    // ---- deferred notifications ----------------------------------------
    // Hands the program changes waiting in the queue to the global event
    // processor when the event lock is free at once; otherwise they keep
    // waiting. Any thread; never waits, never allocates on its own. The
    // next program change, block or GUI timer tick calls it again.
    void ServicePendingNotifications();
    int GetPendingProgramChangeCount() const { return programChanges.GetCount(); }

    // ---- event handlers -------------------------------------------------
    void OnSetupGUIHandler(MOnNotifyParams& params);
    void OnPrepareGUIHandler(MOnNotifyParams& params);
    void OnPanicHandler(MOnNotifyParams& params);
    void OnProgramChangeHandler(MOnItemParams<int>& params);
    void OnParameterSetChangeHandler(MOnNotifyParams& params);
    void OnParameterSetChangeAfterHandler(MOnNotifyParams& params);

    // ---- identifier resolution (main thread, the caller holds the locks) --
    // The exact, case-sensitive lookup; on a miss the identifier is noted in
    // the mapping log and "Band 1 " + id is tried. An empty identifier and a
    // miss give -1.
    int GetParameterByIDIfExists(MStringT<60> const& id);
    // Resolves an identifier stored by this or an earlier version: exact,
    // aliases, the rewriting rules, then substring and word-similarity
    // searches. What had to be mapped is logged ("old   >>>>   new") and its
    // current identifier given to *newID; -1 (logged) when nothing matches.
    int GetParameterByID(MStringT<60> id, MStringT<60>* newID);
    // Whether id names a parameter of a module that the last load could not
    // create: such an identifier is never mapped to another parameter by
    // the rewriting and similarity steps. None by default.
    virtual bool IsParameterOfAbsentModule(MStringT<60> const& id);
    // The plug-in's path from the root plug-in, for messages.
    virtual MStringT<60> GetIDUpToRootPlugin();

    bool HasBaseFlag(std::uint8_t flag) const { return (baseFlags & flag) != 0; }
    void SetBaseFlag(std::uint8_t flag, bool on)
    {
        baseFlags = static_cast<std::uint8_t>(on ? (baseFlags | flag) : (baseFlags & ~flag));
    }

    // ---- members --------------------------------------------------------
    MAudioPluginInterface* hostInterface = nullptr;
    double meterDecay = 0.0;
    double meterFall = 0.0;
    // meterDecay to the power of the last meter update's length, kept for
    // the next update of the same length (audio thread).
    double meterDecayPowerBase = 0.0;
    double meterDecayPower = 1.0;
    std::int32_t meterDecayPowerSamples = 0;
    // The panorama law's last level in dB and its linear factor, taken
    // again while the level holds (audio thread); not a number until the
    // first conversion, which it never equals.
    double panLawDecibels = std::numeric_limits<double>::quiet_NaN();
    double panLawFactor = 1.0;
    std::uint8_t baseProcessingFlags = BaseProcessingNoBlockSinceSetup | BaseProcessingBypassUnread;
    std::int32_t channelSlots = 2;
    std::int32_t inputBusCount = 1;
    std::int32_t inputBusesInUse = 1;
    std::int32_t outputBusCount = 1;
    std::int32_t channelCapacity = 1;
    std::int32_t phaseSynchronisationIndex = -1;
    std::uint8_t programChangeEventSwitch = 0;
    std::uint8_t midiThru = 0;
    MStringT<60> hostTrackName;
    std::uint32_t hostTrackColor = 0;
    std::uint8_t hostTrackFlags = 0;
    MEvent<MOnNotifyParams> parameterSetChangeEvent;
    MEvent<MOnNotifyParams> parameterSetChangeAfterEvent;
    MEvent<MOnNotifyParams> maxBlockSizeChangeEvent;
    MEvent<MOnNotifyParams> latencyChangeEvent;
    MEvent<MOnNotifyParams> setupGUIEvent;
    MEvent<MOnNotifyParams> prepareGUIEvent;
    MEvent<MOnNotifyParams> panicEvent;
    MEvent<MOnItemParams<int>> programChangeEvent;
    std::int32_t dspChannels = 1;
    double sampleRate = 0.0;

protected:
    // Registry, first part.
    MStaticListC<MAutomaton, 0> automation;
    // The identifiers are the process's shared copies (MSharedStringSet),
    // the same in every instance; this store holds only those made while
    // the shared one took no more. Emptied by replacing it (the store frees
    // its blocks only when it goes).
    std::optional<MStringSet> identifiers{std::in_place};
    MLock parameterAccess;
    MPointerList<MParameterExt, 0> parameterExtensions2;
    MPointerList<MParameterExt, 0> parameterExtensions1;
    std::int32_t hostVisibleCount = 0;

public:
    std::atomic<std::int32_t> automationOut{0};
    std::int32_t editRampLength = 0;
    // The editor's edit ramps (parameter index, target value, or its
    // AtOnceEdit form) and the host values set beside the blocks (their
    // HostValueEdit form) for the blocks, sized with the automation buffers.
    MValueEditQueue editRamps;
    // The notes played on the editor's note buttons for the blocks (note
    // number, EditorNote form), sized with the automation buffers.
    MValueEditQueue editorNotes;
    // Raised by the first edit pushed to any of the editor's queues (these
    // two and the multiparameter edits), never lowered: the block of a
    // plug-in whose queues never took one (every module of a grid, an
    // instance whose editor was never used) asks this instead of the
    // queues.
    std::atomic<bool> editorEditsPosted{false};
    // A queued note's value: on or off with its velocity (0..1).
    static constexpr double EditorNote(bool on, double velocity) noexcept
    {
        return on ? 1.0 + velocity : -1.0 - velocity;
    }

protected:
    // Registry, second part.
    MParameterIDMap identifierMap;
    MParameterAddressMap parameterMap;
    MStaticListC<MStringList, 0> similarityCache;
    // A registry set aside by RetireParameters, whole, and whether the
    // records' handlers were made with a host interface (OnSendAutomation).
    struct MRetiredRegistry
    {
        MStaticListC<MAutomaton, 0> automation;
        std::optional<MStringSet> identifiers;
        MParameterIDMap identifierMap;
        MParameterAddressMap parameterMap;
        MStaticListC<MStringList, 0> similarityCache;
        std::int32_t hostVisibleCount = 0;
        bool hostBound = false;
    };
    std::unique_ptr<MRetiredRegistry> retiredRegistry;
    bool registryHostBound = false;
    // Takes the retired registry back when the one just built in its place
    // holds the same records (and all of them still hold every handler);
    // drops it otherwise. True when it was taken back.
    bool TakeBackRetiredRegistry();

public:
    // Pairs (old identifier, new identifier) that derived classes add.
    MStringList identifierAliases;
    MStringT<60> parameterNamesHash;

    std::uint8_t baseFlags = BaseFlagParametersActive;
    std::uint8_t asleep = 0;
    std::uint8_t sampleAccurateEvents = 1;
    std::int32_t eventTimeMultiplier = 1;
    std::int32_t eventTimeShift = 0;
    MStaticList<MIDIEvent, 0> midiEventQueue;
    std::int32_t subBlockOffset = 0;
    // Written by every block, read by edits on other threads.
    std::atomic<std::int64_t> lastBlockTime{0};
    // A block ran since the last set-up (what the audio thread's
    // BaseProcessingNoBlockSinceSetup says, for other threads).
    std::atomic<bool> blockSinceSetup{false};
    std::int32_t interpolationPosition = 0;
    std::uint8_t endOfBlockPointPending = 0;

protected:
    // Evaluates an event at the current position and sets its parameter.
    void EvaluateAutomationEvent(MAutomationEvent& event);
    static int NextBoundary(MAutomationEvent const& event);

    MAutomationEventList automationQueue;
    MAutomationEventList freeEvents;
    // Storage for one queue event per parameter, reserved at set-up in
    // zero-filled pages of the system's: an event is built there when first
    // taken, so the pages of events never used (the most) are never touched
    // and hold no memory; handed back, events go to freeEvents. Blocks are
    // added when the registry grows and freed with the plug-in.
    struct MAutomationEventBlock
    {
        void* base = nullptr;
        long long bytes = 0;
        int count = 0;
        int built = 0;
    };
    MStaticList<MAutomationEventBlock, 0> eventBlocks;
    int GetUnbuiltEventCount() const noexcept;
    // A handed-back event, else one built in the storage; null when neither
    // is left. Never allocates.
    MAutomationEvent* TakeFreeEvent() noexcept;
    void ReleaseEventBlocks() noexcept;
    // Host changes kept while a lock was busy: one slot per parameter, NaN
    // for none.
    MStaticList<double, 0> pendingHostValues;
    // Per parameter: a loaded edited value whose processing value is still
    // to glide to it (the audio thread schedules the glide).
    MStaticList<std::uint8_t, 0> pendingGlides;
    std::atomic<bool> pendingHostValuesSet{false};
    // Guards the pending slots: the audio thread only tries it.
    MLock pendingHostLock;
    void KeepPendingHostValue(int index, double value) noexcept;

public:
    // A host value waits for the next block (the locks were busy). Any
    // thread.
    bool HasPendingHostValues() const noexcept { return pendingHostValuesSet.load(std::memory_order_acquire); }
    // The undo history (at most UndoCapacity steps), the step that edits
    // join (owned by the history; null while none is open), the plug-in
    // clock's time of the last recorded edit, the editor's buttons and the
    // recording switch (off until the plug-in is initialised, in modules
    // inside another plug-in, during state loads and while a step is
    // applied).
    static constexpr int UndoCapacity = 32;
    MUndoListT<MUndoItem> undoHistory;
    MUndoItem* openUndoGroup = nullptr;
    std::int64_t lastEditTime = 0;
    MControl* undoButton = nullptr;
    MControl* redoButton = nullptr;
    std::uint8_t undoEnabled = 0;

    // ---- undo and redo (main thread) ----------------------------------------
    // Appends a snapshot of the whole settings (Store in saving mode) to the
    // history; a snapshot equal to the last one is dropped unless
    // keepDuplicate is set. Closes the open group; the next values reported
    // to the host start from the snapshot's. Nothing while recording is off.
    void UndoStoreSettings(char keepDuplicate);
    // One step back; at the end of the history the present state is
    // recorded first, so that Redo can come back to it. Nothing at the
    // oldest step, with an empty history or while recording is off.
    void Undo();
    // One step forward; nothing at the end of the history.
    void Redo();
    // Applies a step with recording off: a parameter step sets each
    // parameter's edited and processing value at once and tells the host; a
    // snapshot loads like a preset under the processing and automation
    // locks. Nothing while recording is off.
    void UndoLoad(MUndoItem& item);
    // Deletes every undo step and resets the position.
    void ResetUndo();
    // The editor's undo button is enabled while a step can be undone, its
    // redo button while one can be redone (MEditorServices::SetControlEnabled).
    void UpdateUndoButtons();

    // ---- block helpers (audio thread; no lock, no allocation) -------------
    // They work on the first dspChannels channels of each set; a value that
    // moved since the previous block ramps linearly across the block.
    void CopySourceToDestination(float** source, float** destination, int count);
    void ZeroDestination(float** destination, int count);
    void MultiplyDestination(float** destination, int count, float factor);
    void ProcessGain(MParameterDoubleBase& gain, float** channels, int count, double scale);
    void ProcessGain(MParameterDoubleBase& gain, float** source, float** destination, int count, double scale,
                     char add);
    // Unity copies (in place: nothing), a zero gain adds nothing.
    void ProcessGainSingleChannel(float const* source, float* destination, int count, double start, double increment,
                                  char add);
    void ProcessGainSingleChannel(MParameterDoubleBase& gain, float const* source, float* destination, int count,
                                  double scale, char add);
    // True when the gain stages above (ProcessGain, ProcessGainSingleChannel)
    // would take gain's kept steady gain for this block, not adding, and that
    // gain is unity: each would then copy a source to a destination that
    // differs from it and change nothing else, neither samples in place nor
    // gain. False for any other block (one that ramps, asks the parameter or
    // scales), which the stages compute. Only reads; audio thread.
    bool KeepsUnityGain(MParameterDoubleBase& gain, int count, double scale) const;
    // The two gain stages ProcessGainPan(firstGain, firstPan, first,
    // destination) and ProcessGainPan(secondGain, secondPan, second,
    // destination, adding), with no pan offset, in one pass over the
    // channels with the same values, where both pans stay centred, both
    // gains are their kept steady gains (the first a unity or a constant
    // factor, the second a constant one) and no destination is a source the
    // second stage or another channel reads. False, having changed nothing,
    // for any other block; the caller then runs the two stages. Audio thread.
    bool ProcessKeptGainSum(MParameterDoubleBase& firstGain, MParameterDoubleT<MValuePanorama, double>& firstPan,
                            float** first, MParameterDoubleBase& secondGain,
                            MParameterDoubleT<MValuePanorama, double>& secondPan, float** second, float** destination,
                            int count, double scale);
    // The gain raised to the power amount, in place.
    void ProcessGainDryWet(MParameterDoubleBase& gain, float** channels, int count, double scale, double amount);
    void ProcessGainPan(MParameterDoubleBase& gain, MParameterDoubleT<MValuePanorama, double>& pan, float** source,
                        float** destination, int count, double scale, double panOffset, char add);
    void ProcessPan(MParameterDoubleT<MValuePanorama, double>& pan, float const* sourceLeft, float const* sourceRight,
                    float* destinationLeft, float* destinationRight, int count, char add);
    void ProcessPan(MParameterDoubleT<MValuePanorama, double>& pan, MParameterDoubleT<MValueGainCO, double>& panLaw,
                    float const* sourceLeft, float const* sourceRight, float* destinationLeft, float* destinationRight,
                    int count, char add);
    // wet := wet * wetGain + dry * dryGain (linear or equal power).
    void ProcessDryWet(MParameterDoubleT<MValuePercents, double>& amount, float** dry, float** wet, int count,
                       char equalPower);
    // previous := previous * gPrev(x) + output * gOut(x), x in 0..2.
    void ProcessMix(MParameterDoubleT<MValuePrevOut, double>& mix, float** output, float** previous, int count,
                    char equalPower);
    void ProcessWidening(MParameterDoubleT<MValueWidening, double>& width, float** channels, int count, char normalise);
    // True when a stereo pair's ProcessPan in place (not adding, with or
    // without a pan law) and its ProcessWidening would both change nothing,
    // neither the samples nor the parameters: the pan and the width are
    // steady and centred as those two take them (the law's kept factor, a
    // function of the law alone, may be left for a later block to take). A
    // caller may then leave both out.
    // Whether ProcessGainPan's pan (with no offset) is steady and centred, so
    // that the stage is its plain gain stage.
    bool PanStaysCentred(MParameterDoubleT<MValuePanorama, double> const& pan) const;
    bool PanAndWideningChangeNothing(MParameterDoubleT<MValuePanorama, double> const& pan,
                                     MParameterDoubleT<MValueWidening, double> const& width) const;
    // Meters: a linear level with exponential decay, a level in dB falling
    // 40 dB per second, and a gain reduction in dB; published to the editor
    // without waiting for any lock.
    void UpdateMeterParameter(MParameterDoubleT<MValueVolumeSqr, double>& meter, double peak, int samples);
    void UpdateMeterParameter(MParameterDoubleT<MValueGainCO, double>& meter, double peak, int samples);
    void UpdateMeterGRParameter(MParameterDoubleT<MValueGainCO, double>& meter, double gain, int samples);
    // The dB meter from a linear peak: the same as UpdateMeterParameter with
    // 20 log10(max(peak, 1e-10)), whose logarithm is skipped when a bound
    // from the peak's binary exponent shows that the fallen value stays.
    void UpdateDecibelMeterFromPeak(MParameterDoubleT<MValueGainCO, double>& meter, float peak, int samples);
    // A meter pair from one block's peak magnitude, in one call: sqrt(peak)
    // (0 below the smallest normal float) to the linear meter through
    // UpdateMeterParameter, then the peak to the dB meter through
    // UpdateDecibelMeterFromPeak.
    void UpdateMetersFromPeak(MParameterDoubleT<MValueVolumeSqr, double>& root,
                              MParameterDoubleT<MValueGainCO, double>& decibels, float peak, int samples);
    // What a meter pair's update from a peak started from and left, for a
    // second pair of the same kinds that takes the same peak next (a grid
    // module's input meters after the output meters of the module before
    // it, on the same samples): everything its values are a function of
    // (the old edited values, the ranges, the decay and fall, the length
    // and the peak) and the values it published. Not valid (filled) when
    // either meter is of another kind than the grid's.
    struct MeterPairStep
    {
        bool valid = false;
        float peak = 0.0f;
        std::int32_t samples = 0;
        double decay = 0.0;
        double fall = 0.0;
        double oldRoot = 0.0;
        double oldDecibels = 0.0;
        double rootRange[2] = {0.0, 0.0};
        double decibelRange[2] = {0.0, 0.0};
        double rootProcessing = 0.0;
        double rootEdited = 0.0;
        double decibelProcessing = 0.0;
        double decibelEdited = 0.0;
    };
    // UpdateMetersFromPeak, which also fills step with what it read and left.
    void UpdateMetersFromPeak(MParameterDoubleT<MValueVolumeSqr, double>& root,
                              MParameterDoubleT<MValueGainCO, double>& decibels, float peak, int samples,
                              MeterPairStep& step);
    // UpdateMetersFromPeak(root, decibels, peak, samples) where its result is
    // step's: when both meters are of the grid's kinds and every input of
    // the update has the bits step's had (this plug-in's decay and fall
    // among them), the values step left are published, and the change
    // events queued, as the update would; true then. False, with nothing
    // changed, otherwise.
    bool RepeatMetersStep(MParameterDoubleT<MValueVolumeSqr, double>& root,
                          MParameterDoubleT<MValueGainCO, double>& decibels, float peak, int samples,
                          MeterPairStep const& step);
    // The three above for meters that are complete objects of the grid's
    // kinds (a grid module's own members, never a class derived from
    // them): the same updates without asking the meters' types.
    void UpdateGridMetersFromPeak(MParameterVolumeSqrT<MValueVolumeSqr>& root, MParameterGainT<MValueGainCO>& decibels,
                                  float peak, int samples);
    void UpdateGridMetersFromPeak(MParameterVolumeSqrT<MValueVolumeSqr>& root, MParameterGainT<MValueGainCO>& decibels,
                                  float peak, int samples, MeterPairStep& step);
    bool RepeatGridMetersStep(MParameterVolumeSqrT<MValueVolumeSqr>& root, MParameterGainT<MValueGainCO>& decibels,
                              float peak, int samples, MeterPairStep const& step);
    // pow(meterDecay, samples), computed once for a run of equal lengths.
    double MeterDecayPower(int samples);

private:
    std::atomic<std::uint32_t> previousCopies{0};
    // AddParameter with the section's 8-bit form made already (prefix of
    // section and its separator; null: made here).
    MAutomaton& AddSectionedParameter(MParameter& parameter, MStringT<60> const& section,
                                      MStringSet::Prefix const* prefix);
    void OnProgramChangeServeHandler(MOnNotifyParams& params);
    int FindParameterByID(MStringT<60> const& id);
    int FindParameterBySimilarity(MStringT<60> const& id);
    void LogMissingParameter(MStringT<60> const& id);
    // ProcessGainPan for a pan that moves or stands off the centre (a pair of
    // channels). Audio thread.
    void ProcessGainPanOfBlock(MParameterDoubleBase& gain, MParameterDoubleT<MValuePanorama, double>& pan,
                               float** source, float** destination, int count, double scale, double panOffset,
                               char add);

    // Program changes received on the audio thread wait here (preallocated)
    // until the main thread delivers them; the serve event, queued once,
    // tells it to. The request flag remembers a serve that found the event
    // lock busy.
    MProgramChangeQueue programChanges;
    MEvent<MOnNotifyParams> programChangeServeEvent;
    std::atomic<bool> programChangeServeRequested{false};
};

// The plug-in clock: milliseconds of a steady clock.
std::int64_t MPluginMilliseconds() noexcept;
