#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "common/MRand.h"
#include "containers/MArray.h"
#include "containers/MList.h"
#include "containers/MPtr.h"
#include "containers/MStaticListC2.h"
#include "interpolation/MVector2D.h"
#include "modular/MAudioPluginModularBase.h"
#include "modular/MModularLoadReport.h"
#include "text/MString.h"
#include "threads/MThreadPool.h"

// The plug-in whose audio processing is a grid of modules: one column per
// lane, sixteen rows, every module an MModularSubPlugin that the sub-plugin
// list owns and the grid borrows by cell. The grid is compiled into a
// schedule of processors (ProcessGrid) whose routing lists say where every
// module reads and writes: lane buffers (two halves per lane channel) or the
// plug-in's own input and output arrays; per row a latency step aligns the
// lanes the row's slower modules delay; output taps mix lanes into the
// output. Block processing only walks the schedule.
//
// Threads: placement and set-up change the grid while holding the plug-in's
// processing and store (automation) locks and then the compile lock. A
// compile builds a whole new schedule under the compile lock alone (never
// taken on the audio thread) and hands it over: installed at once when the
// caller holds the processing lock or no block runs (set-up, loading,
// tests), else published for the audio thread, which swaps it in at the
// start of its next block while the old one plays on meanwhile. So a
// recompile never holds the blocks off: the host never hears the dry input
// in its place. A swap beside running blocks fades the modules it adds in
// and those it drops out over 10 ms (the dropped ones first, the new
// schedule then), and the rows' latency steps keep their lines' signal. A
// latency change reported by a module, or a module switched in or out, is
// compiled on the calling thread, or, when that is the audio thread, on the
// shared thread pool (UpdateLatencyCompensation answers false until it is
// published). The audio thread lets go of a replaced schedule into a slot
// that the next compile (or the timer) empties: nothing is freed there.
//
// The note-on table and the generator of the MIDI trigger filter are touched
// only on the audio thread, under the host's MIDI lock; the generator is the
// grid's own, seeded once from the shared one.
class MAudioPluginModular : public MAudioPluginModularBase
{
public:
    class MModularSubPlugin;
    class Processor;
    class LatencyCompensation;
    struct ProcessingParams;
    class MModularVoice;

    // The last note-on of one note number: its velocity and the clock's time.
    struct NoteOn
    {
        float velocity = 0.0f;
        std::int64_t milliseconds = 0;
    };

    // Per lane: whether the lane is mixed into the plug-in output.
    struct OutputSettings
    {
        std::uint8_t enabled = 1;

        // "Enabled", written only for a disabled lane (missing: enabled).
        void Store(MXmlStore& store);
    };

    // A lane buffer added to the output after the processors ran.
    struct OutputTap
    {
        std::int32_t bufferLane;
        std::int32_t half;
        std::int32_t lane;
    };

    // What a compile decided for one module it routed, set on the module's
    // plug-in when its schedule is installed (the audio thread reads these
    // while it plays the schedule before): the bus counts and, for a
    // scheduled module, what of the host's MIDI reaches it.
    struct ModuleRouting
    {
        MModularSubPlugin* module = nullptr;
        std::int32_t inputBuses = -1; // -1: the type's fixed inputs stay
        std::int32_t outputBuses = 0;
        std::uint8_t scheduled = 0;
        std::uint8_t midi = 0;
        std::uint32_t channelMask = 0;
        std::uint8_t lowestNote = 0;
        std::uint8_t highestNote = 127;
    };

    static constexpr int RowCount = 16;

    // One compiled schedule: the processors in order, the pass-through flags
    // per lane, the output taps, the clear-before-taps flag, the latency and
    // the modules' routing. Immutable once handed over.
    struct Schedule
    {
        Schedule();
        ~Schedule();
        Schedule(Schedule const&) = delete;
        Schedule& operator=(Schedule const&) = delete;

        MList<Processor, 0> processors;
        MStaticList<std::uint8_t, 0> passThrough;
        MStaticList<OutputTap, 0> outputTaps;
        MStaticList<ModuleRouting, 0> modules;
        std::int32_t latency = 0;
        // Per row, the samples of latency the rows above it add: when a
        // change at a module of that row meets the signal a change at row 0
        // met (the last entry: the grid's latency).
        std::int32_t rowStarts[RowCount + 1] = {};
        std::uint8_t clearBeforeTaps = 0;
        // Made beside running blocks: the modules it adds fade in and those
        // it drops fade out before it is swapped in.
        std::uint8_t crossfade = 0;

        bool Schedules(MModularSubPlugin const* module) const;
    };

    // The length of a module's fade in or out at a swap.
    static constexpr double FadeSeconds = 0.01;

    // The lane buffers: element lane x slots + channel holds the two halves
    // of that lane channel. Grows only; grown parts are zero. Set-up only
    // (Allocate allocates); the audio thread reads and writes samples.
    class MTempBuffers
    {
    public:
        using Halves = MArray<MStaticList<float, 0>, 2, 0>;

        // At least lanes x max(channels, stride) elements; the halves of the
        // first channels of every lane at least length samples (zeroed where
        // grown); those of channels up to stride - 1 freed.
        void Allocate(int lanes, int channels, int stride, int length);
        bool IsEmpty() const { return elements.GetCount() == 0; }
        int GetElementCount() const { return elements.GetCount(); }
        int GetSlots() const { return slots; }
        Halves& GetElement(int index) { return elements[index]; }
        // The samples of one half of lane channel (lane, channel).
        float* Get(int lane, int channel, int half) { return elements[lane * slots + channel][half & 1].GetData(); }
        float* GetByElement(int element, int half) { return elements[element][half & 1].GetData(); }

    private:
        MStaticListC<Halves, 0> elements;
        int slots = 0;
    };

    static constexpr int MaxLanes = 64;
    static constexpr int FeedbackChannels = 16;
    // The longest block the lane buffers are sized for at least.
    static constexpr int MinimumLaneLength = 1024;
    // Samples a lane buffer or feedback channel holds: a whole block of the
    // longest the core hands over (a host's largest block may pass 1024).
    int LaneLength() const;

    explicit MAudioPluginModular(MPluginCreateParams& params);
    ~MAudioPluginModular() override;

    // ---- model and placement ----------------------------------------------
    void InitializePluginFeatures() override;
    // Places a new module made from descriptor in cell [lane x][row y] of
    // this grid, destroying the module that held the cell, under the top
    // plug-in's parameter, processing and store locks (in that order) with
    // its automation-sending counter raised. Nothing is compiled. A position
    // outside the grid is refused: null, and nothing changes. What the
    // module's construction throws propagates.
    MModularSubPlugin* PutPlugin(MVector2DT<int> const& position, MPluginDescriptor& descriptor);
    // Removes every module and the schedule; the caller holds the locks.
    void ClearPluginsUnsafe();
    void DestroyPlugin() override;
    // The module whose full name equals id (case and accents ignored);
    // MException "Module with id {0} has not been found." otherwise.
    MModularSubPlugin& GetPluginByID(MStringT<60> const& id);
    MModularSubPlugin* GetCell(int lane, int row) const;

    void Setup_Locked() override;
    void SetupGUI() override;
    // Recompiles with the latency the modules report now. True when done
    // (installed, or published for the next block); false while no block
    // runs and the processing lock is busy, or while a compile posted from
    // the audio thread is still running (the core retries).
    bool UpdateLatencyCompensation() override;
    void ProcessUpdate() override;
    int GetLatency() override { return gridLatency; }
    int GetTailSamples() override { return -1; }
    // Frees the schedule the audio thread let go of.
    void OnTimer() override;

    // The processors of the schedule that plays (on the audio thread) or of
    // the newest compiled one (elsewhere, under the compile lock).
    int GetProcessorCount() override;
    MSubPlugin* GetProcessor(int index) override;

    // A module switched in or out: recompiles (beside running blocks with
    // the fades, without setting anything up; on the pool when this is the
    // audio thread; else with the modules and the grid set up again) and
    // raises the latency-changed event when the grid's latency changed.
    void OnProcessGridAndUpdate(MOnNotifyParams& params);
    // Compiles the placed modules into a new schedule (see the .cpp) and
    // hands it over; with setup, where it is installed at once, the grid is
    // set up instead (which sets up every module and compiles).
    virtual void ProcessGrid(char setup);
    // The newest compiled schedule (an empty one before the first), for
    // tests and the main thread; under the compile lock where a compile may
    // run meanwhile.
    Schedule const& GetLatestSchedule() const;
    // Whether a compiled schedule waits for the audio thread.
    bool IsSchedulePending() const { return pending.load(std::memory_order_acquire) != nullptr || staged != nullptr; }

    // ---- block processing -------------------------------------------------
    void ProcessBasicPlugin(float** in, float** out, int count) override;

    // ---- voices -----------------------------------------------------------
    // The bytes a grid voice needs (72 for the header, 4 per processor, each
    // module's voice, at least 40, aligned to 8); with memory given the voice
    // is built there under the module locking.
    int AllocateVoice(MVoiceData* memory) override;
    // 0 processed, 3 when the voice belongs to another schedule or a module
    // failed. With ownBuffers the voice runs in lane buffers of its own
    // (made at first use: that call allocates).
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char ownBuffers) override;
    // The module's voice filter: MIDI channel, note range, the sustain gate,
    // velocity x 127 (nearest, halves to even) in the window, not bypassed.
    bool IsVoiceEnabledForModule(int index, MVoiceInfo const& voice, MVoiceData* data) override;

    static constexpr int VoiceHeaderSize = 72;
    static constexpr int MinimumModuleVoiceSize = 40;

    // ---- MIDI trigger filter support ----------------------------------------
    // A uniform number in [0, 1) from the grid's own generator. Audio thread.
    double DrawUniform();
    // The note filter's clock in whole milliseconds. Audio thread.
    std::int64_t NowMilliseconds() const { return clock(); }
    // The generator's state, for tests that need a known sequence.
    std::uint64_t GetRandomState() const { return random.GetSeed(); }
    void SetRandomSeed(std::uint64_t seed) { random.SetSeed(seed); }

    // The lanes a module may use: the lane count within 1..MaxLanes.
    int GetLaneLimit() const { return laneCount < 1 ? 1 : (laneCount > MaxLanes ? MaxLanes : laneCount); }

    // ---- stored arrangement -----------------------------------------------
    // The whole arrangement both ways: lane outputs, one "Plugin" per
    // occupied cell (rows, then lanes), then the plug-in's own settings.
    // Loading also takes an arrangement inside "band0" and the settings of
    // a single effect; problems are collected and shown afterwards on the
    // main thread as one message. Runs under the plug-in's processing and
    // store locks (the caller's).
    void Store(MXmlStore& store) override;
    // Appends a problem of the load in progress to the report of the
    // outermost grid host above this one (or of this one).
    void ReportLoadProblem(MStringT<60> const& text);
    // The files the modules of the current schedule need; modules the
    // schedule leaves out add nothing.
    void GetRequiredFileList(MStringList& list) override;
    // stem followed by the decimal index ("Output" 2: "Output2").
    static MStringT<60> NumberedName(char const* stem, int index);
    // 1 for a grid host that no grid host holds, 2 for one inside it, ...
    int GetNestingDepth() const;
    // The deepest nesting an arrangement may place grid modules to.
    static constexpr int MaxNestingDepth = 8;

    // Parameters of modules the last load could not create: "<full name>
    // - ..." of this grid, or of a grid module on it, recursively.
    bool IsParameterOfAbsentModule(MStringT<60> const& id) override;
    // Reports every multiparameter link whose target was not found.
    void ReportUnresolvedLinks();

    // ---- responses that wait for the signal ---------------------------------
    // A multiparameter that moves grid modules and, through a link to
    // another multiparameter (a response), modules further down the grid:
    // the response's writes wait by the latency the rows between add, so
    // that both changes act on the same samples (a level the control moves
    // at the input and its response restores at the output stays put).
    // Found from the links after an arrangement load; the delays follow
    // every schedule that is installed.
    //
    // The row of the grid module a parameter belongs to (one nested in a
    // grid module counts as that grid module), -1 for none. Main thread.
    int GetRowOfParameter(MParameter const& parameter) const;
    // The responses: the multiparameter's position in the list, the row of
    // the driving control's latest module and the row of the response's
    // earliest one.
    struct ResponseAlignment
    {
        std::int32_t response = -1;
        std::int32_t fromRow = 0;
        std::int32_t toRow = 0;
    };
    MStaticList<ResponseAlignment, 0> responseAlignments;
    // Finds the responses from the links (the former ones' delays back to
    // 0) and gives them the delays of the schedule that plays. Main thread,
    // under the processing and store locks.
    void AlignResponses();
    // The responses' delays from a schedule's rows. Where it is installed:
    // the audio thread, or under the processing lock.
    void ApplyResponseDelays(Schedule const& schedule);

    MModularLoadReport loadReport;
    // The full names of the modules the last load could not create.
    MStringList absentModules;

    NoteOn noteOns[128];
    // Replaced by tests to run the trigger filter on a clock of their own.
    std::int64_t (*clock)() noexcept;

    // ---- fields, in order -------------------------------------------------
    // The newest compiled schedule's latency (written by compiles).
    std::atomic<std::int32_t> gridLatency{0};
    std::int32_t rowCount = RowCount;
    MTempBuffers tempBuffers;
    MStaticListC2<MPtr<MModularSubPlugin, false>, 6, RowCount> grid;
    std::uint64_t needMasks[RowCount + 1] = {};
    std::uint64_t stealMasks[RowCount + 1] = {};
    std::uint64_t usedMasks[RowCount + 1] = {};
    std::int32_t compileGuard = 0;
    MStaticList<OutputSettings, 0> outputSettings;
    MStaticListC<MStringT<60>, 0> inputSourceNames;

    // Zeros for inputs the host gives no buffer for, and the discarded
    // second channel of a mono block written straight to the output; sized
    // at set-up (MinimumLaneLength samples at least).
    MStaticList<float, 0> silence;
    MStaticList<float, 0> discard;
    // The inputs of a fading module and the lines a swap copies, sized at
    // set-up (lanes x slots x LaneLength samples).
    MStaticList<float, 0> fadeScratch;

private:
    int LayoutVoice(int* offsets);
    // The output taps from buffers into out (bus lane mod bus count).
    void AddOutputTaps(MTempBuffers& buffers, float** out, int count);

    // The compile a latency change or a module switch asks for while the
    // audio thread is the caller: run on the shared pool under the compile
    // lock, published for the audio thread.
    class CompileTask : public MThreadPool::Task
    {
    public:
        explicit CompileTask(MAudioPluginModular& owner_) : owner(owner_) {}
        void ProcessTask() override;

        MAudioPluginModular& owner;
        std::atomic<int> latencyBefore{0};
        std::atomic<bool> done{false};
        // Posted for a module switch (the timer tells its latency change).
        std::atomic<bool> forSwitch{false};
    };

    // The lanes the grid serves: laneCount clamped to 1..64 and to the
    // grid's size.
    int GetLanes() const;
    // Frees every schedule; the caller holds the processing lock and the
    // compile lock (no block runs and none is compiled).
    void DeleteSchedule();
    bool ReportCompiledLatency(int before);
    // ProcessGrid's work; fromPool: the switches are read from what the
    // thread serving them last saw (MModularSubPlugin::switchedOn).
    void Rebuild(char setup, bool fromPool);
    // The schedule of the placed modules (compile lock held).
    Schedule* Compile(bool crossfade, bool fromPool);
    // Hands a compiled schedule over: at once (direct), else for the audio
    // thread. Compile lock held.
    void HandOver(Schedule* schedule, bool direct);
    // Sets what the schedule decided on its modules and makes it the one
    // that plays. Audio thread, or under the processing lock.
    void Install(Schedule* schedule, bool direct);
    // The audio thread's block boundary: takes a published schedule, fades
    // the modules it drops out, then swaps it in.
    void TakeSchedule();
    // The old schedule's rows' latency lines into the new one's.
    void CopyLatencyLines(Schedule const& from, Schedule& to);
    // Blocks run beside the caller, which does not hold the processing
    // lock: a compile is published rather than installed.
    bool BesideBlocks();
    void Reclaim();

    // The schedules: the one that plays, one taken from pending and waiting
    // for fades (both the audio thread's), one published (pending) and one
    // let go (retired), which only the compile side frees; the newest one
    // compiled (compile lock).
    Schedule* running = nullptr;
    Schedule* staged = nullptr;
    std::atomic<Schedule*> pending{nullptr};
    std::atomic<Schedule*> retired{nullptr};
    Schedule* latest = nullptr;
    mutable std::recursive_mutex compileLock;

    // Audio thread, at a block's start: posts the compile a module switch
    // asked for.
    void PostSwitchCompile();

    CompileTask compileTask{*this};
    std::atomic<bool> compilePosted{false};
    std::atomic<bool> switchRequested{false};
    MRandT<MRandBase, unsigned int> random;
};
