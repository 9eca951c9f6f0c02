// The grid plug-in's model: construction, placement and removal of modules,
// set-up, the latency-change compile and the lane buffers.

#include "modular/MAudioPluginModular.h"

#include "core/MPluginFeedbackState.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "modular/MAudioPluginModularProcessor.h"
#include "modular/MModularSubPlugin.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"

#include <utility>
#include <vector>

namespace
{

int Larger(int a, int b)
{
    return a > b ? a : b;
}

// Raises a plug-in's automation-sending counter for a scope; lowered after,
// never below 0.
class AutomationOutScope
{
public:
    explicit AutomationOutScope(std::atomic<std::int32_t>& counter_) : counter(counter_)
    {
        counter.fetch_add(1, std::memory_order_acq_rel);
    }
    ~AutomationOutScope()
    {
        if (counter.fetch_sub(1, std::memory_order_acq_rel) <= 0)
            counter.store(0, std::memory_order_release);
    }
    AutomationOutScope(AutomationOutScope const&) = delete;
    AutomationOutScope& operator=(AutomationOutScope const&) = delete;

private:
    std::atomic<std::int32_t>& counter;
};

MThreadPool& SharedPool()
{
    return MGlobalsInstance.GetThreadPool();
}

} // namespace

// ---------------------------------------------------------------------------
// lane buffers

void MAudioPluginModular::MTempBuffers::Allocate(int lanes, int channels, int stride, int length)
{
    if (lanes < 0)
        lanes = 0;
    if (channels < 0)
        channels = 0;
    int const newSlots = Larger(Larger(channels, stride), 1);
    int const count = lanes * newSlots;
    if (elements.GetCount() < count)
        elements.AddMultiple(count - elements.GetCount(), Halves());
    slots = newSlots;
    for (int lane = 0; lane < lanes; ++lane)
    {
        for (int c = 0; c < channels; ++c)
            for (MStaticList<float, 0>& half : elements[lane * slots + c])
                if (half.GetCount() < length)
                    half.SetCountZeroIfChanged(length);
        for (int c = channels; c < stride; ++c)
            for (MStaticList<float, 0>& half : elements[lane * slots + c])
                half.Clear(false, true);
    }
}

// ---------------------------------------------------------------------------
// construction

MAudioPluginModular::MAudioPluginModular(MPluginCreateParams& params)
    : MAudioPluginModularBase(params), clock(&MPluginMilliseconds)
{
    laneCount = 6;
    subPluginFlags = SubPluginsHidden;
    receivesMIDI = true;
    featureFlags = (featureFlags | (1u << 19) | (1u << 24)) & ~(1u << 23);
    // The modules share the grid's locks for their stored state.
    SetPluginFlag(FlagSharesHostLocks, true);
    // The grid's own sequence, so that the audio thread never draws from the
    // shared generator that other threads use.
    random.SetSeed(MRandT<MRandBase, unsigned int>::Global.Get());
}

MAudioPluginModular::~MAudioPluginModular()
{
    // A compile posted from the audio thread must end before the modules go.
    SharedPool().CancelTask(compileTask, 0);
    compileTask.TaskWait(false);
    {
        std::lock_guard<std::recursive_mutex> compiling(compileLock);
        DeleteSchedule();
    }
    grid.Clear();
}

// ---------------------------------------------------------------------------
// schedules

MAudioPluginModular::Schedule::Schedule() = default;

MAudioPluginModular::Schedule::~Schedule() = default;

bool MAudioPluginModular::Schedule::Schedules(MModularSubPlugin const* module) const
{
    for (int i = 0; i < processors.GetCount(); ++i)
        if (processors[i]->module == module)
            return true;
    return false;
}

MAudioPluginModular::Schedule const& MAudioPluginModular::GetLatestSchedule() const
{
    static Schedule const none;
    return latest != nullptr ? *latest : none;
}

bool MAudioPluginModular::BesideBlocks()
{
    return !HoldsProcessingLock() && IsRunningBlocks();
}

void MAudioPluginModular::Reclaim()
{
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
}

void MAudioPluginModular::HandOver(Schedule* schedule, bool direct)
{
    Reclaim();
    latest = schedule;
    if (direct)
    {
        // No block runs: what waited is superseded.
        delete pending.exchange(nullptr, std::memory_order_acq_rel);
        delete staged;
        staged = nullptr;
        Schedule* const old = running;
        Install(schedule, true);
        delete old;
        return;
    }
    // A published schedule the audio thread has not taken yet never played.
    delete pending.exchange(schedule, std::memory_order_acq_rel);
}

void MAudioPluginModular::Install(Schedule* schedule, bool direct)
{
    for (int i = 0; i < schedule->modules.GetCount(); ++i)
    {
        ModuleRouting const& r = schedule->modules[i];
        MModularSubPlugin& m = *r.module;
        m.ApplyRouting(r.inputBuses, r.outputBuses);
        if (r.scheduled == 0)
            continue;
        MAudioPlugin& plugin = *m.plugin;
        if (r.midi != 0)
        {
            plugin.channelMask = r.channelMask;
            plugin.lowestNote = r.lowestNote;
            plugin.highestNote = r.highestNote;
        }
        *plugin.enabledFlag = r.midi != 0;
    }
    Schedule const* const old = running;
    for (int i = 0; i < schedule->processors.GetCount(); ++i)
    {
        MModularSubPlugin& m = *schedule->processors[i]->module;
        // A module the schedule adds beside running blocks fades in (from
        // where a fade out left it); any other plays at once.
        bool const added = !direct && schedule->crossfade != 0 && (old == nullptr || !old->Schedules(&m));
        if (added && m.fadeTarget != 0.0f)
            m.fadeGain = 0.0f;
        if (direct || schedule->crossfade == 0)
            m.fadeGain = 1.0f;
        m.fadeTarget = 1.0f;
    }
    if (!direct && old != nullptr)
        CopyLatencyLines(*old, *schedule);
    ApplyResponseDelays(*schedule);
    running = schedule;
    gridGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void MAudioPluginModular::TakeSchedule()
{
    if (pending.load(std::memory_order_acquire) != nullptr && retired.load(std::memory_order_acquire) == nullptr)
        if (Schedule* const next = pending.exchange(nullptr, std::memory_order_acq_rel))
        {
            // One taken before and still waiting never played.
            if (staged != nullptr)
                retired.store(staged, std::memory_order_release);
            staged = next;
        }
    if (staged == nullptr)
        return;
    // The modules it drops fade out first (those it keeps fade back in).
    bool fading = false;
    if (running != nullptr && staged->crossfade != 0)
        for (int i = 0; i < running->processors.GetCount(); ++i)
        {
            MModularSubPlugin& m = *running->processors[i]->module;
            bool const kept = staged->Schedules(&m);
            m.fadeTarget = kept ? 1.0f : 0.0f;
            fading = fading || (!kept && m.fadeGain > 0.0f);
        }
    if (fading || retired.load(std::memory_order_acquire) != nullptr)
        return;
    Schedule* const old = running;
    Install(staged, false);
    staged = nullptr;
    retired.store(old, std::memory_order_release);
}

void MAudioPluginModular::OnTimer()
{
    MAudioPluginModularBase::OnTimer();
    {
        std::lock_guard<std::recursive_mutex> compiling(compileLock);
        Reclaim();
    }
    // A compile the audio thread posted for a module switch has ended: its
    // latency change is told here.
    if (compilePosted.load(std::memory_order_acquire) && compileTask.done.load(std::memory_order_acquire) &&
        compileTask.forSwitch.load(std::memory_order_acquire) && !switchRequested.load(std::memory_order_acquire))
    {
        compileTask.forSwitch.store(false, std::memory_order_release);
        compilePosted.store(false, std::memory_order_release);
        ReportCompiledLatency(compileTask.latencyBefore.load(std::memory_order_relaxed));
    }
}

int MAudioPluginModular::GetProcessorCount()
{
    if (MRealTimeScope::IsActive())
        return running != nullptr ? running->processors.GetCount() : 0;
    std::lock_guard<std::recursive_mutex> compiling(compileLock);
    return latest != nullptr ? latest->processors.GetCount() : 0;
}

int MAudioPluginModular::GetLanes() const
{
    int lanes = GetLaneLimit();
    if (lanes > grid.GetCount())
        lanes = grid.GetCount();
    if (lanes > outputSettings.GetCount())
        lanes = outputSettings.GetCount();
    return lanes;
}

void MAudioPluginModular::InitializePluginFeatures()
{
    MAudioPluginModularBase::InitializePluginFeatures();
    int const lanes = GetLaneLimit();
    if (outputSettings.GetCount() > lanes)
        outputSettings.DeleteAllFrom(lanes);
    else if (outputSettings.GetCount() < lanes)
        outputSettings.AddMultiple(lanes - outputSettings.GetCount(), OutputSettings());
    // Cells beyond a smaller grid are dropped; their modules stay in the
    // sub-plugin list, which owns them.
    grid.SetCount(lanes, RowCount);
}

// ---------------------------------------------------------------------------
// placement

MAudioPluginModular::MModularSubPlugin* MAudioPluginModular::GetCell(int lane, int row) const
{
    if (lane < 0 || lane >= grid.GetCount() || row < 0 || row >= grid[lane].GetCount())
        return nullptr;
    return grid[lane][row].Get();
}

MAudioPluginModular::MModularSubPlugin* MAudioPluginModular::PutPlugin(MVector2DT<int> const& position,
                                                                       MPluginDescriptor& descriptor)
{
    int const x = position.x;
    int const y = position.y;
    if (x < 0 || x >= GetLanes() || y < 0 || y >= RowCount)
        return nullptr;
    MAudioPlugin& top = GetRootPlugin();
    AutomationOutScope sending(top.automationOut);
    // The one lock order of the plug-in tree: parameter lock first.
    MLockerT<1> parameterLock(top.GetParameterAccessSynchronizer());
    MLockerT<1> processing(top.GetProcessingLock());
    MLockerT<1> store(top.GetAutomationLock());

    // No compile runs while the grid changes.
    std::lock_guard<std::recursive_mutex> compiling(compileLock);
    MPtr<MModularSubPlugin, false>& cell = grid[x][y];
    if (cell.Get() != nullptr)
    {
        MModularSubPlugin* const old = cell.Get();
        cell = nullptr;
        // The schedule borrows the module: it goes first, so that no block
        // runs a destroyed module before the caller compiles again.
        DeleteSchedule();
        for (int i = 0; i < subPlugins.GetCount(); ++i)
            if (subPlugins[i] == old)
            {
                subPlugins.Delete(i);
                break;
            }
        // The registries (this grid's and those above it) held records of
        // the destroyed module's parameters: they are emptied, so that no
        // set-up or host change reaches a destroyed parameter; the caller's
        // parameter-set update rebuilds them with the new module.
        for (MAudioPlugin* p = this; p != nullptr; p = p->parent)
            p->ClearParameters();
    }
    MStringT<60> const fullName = GetUniqueSubPluginFullName(descriptor.fullName);
    auto* module = new MModularSubPlugin(*this, descriptor);
    grid[x][y] = module;
    module->fullName = fullName;
    return module;
}

void MAudioPluginModular::DeleteSchedule()
{
    // The schedules borrow the modules: they go first.
    Schedule* const waiting = pending.exchange(nullptr, std::memory_order_acq_rel);
    Schedule* const let = retired.exchange(nullptr, std::memory_order_acq_rel);
    delete waiting;
    delete let;
    delete staged;
    staged = nullptr;
    delete running;
    running = nullptr;
    latest = nullptr;
}

void MAudioPluginModular::ClearPluginsUnsafe()
{
    std::lock_guard<std::recursive_mutex> compiling(compileLock);
    DeleteSchedule();
    subPlugins.Clear();
    for (int lane = 0; lane < grid.GetCount(); ++lane)
        for (int row = 0; row < grid[lane].GetCount(); ++row)
            grid[lane][row] = nullptr;
}

void MAudioPluginModular::DestroyPlugin()
{
    SharedPool().CancelTask(compileTask, 0);
    compileTask.TaskWait(false);
    MAudioPluginModularBase::DestroyPlugin();
    ClearPluginsUnsafe();
}

MAudioPluginModular::MModularSubPlugin& MAudioPluginModular::GetPluginByID(MStringT<60> const& id)
{
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        if (MStringT<60>::CompareStrings(subPlugins[i]->fullName, 0, id, 0, 0x7FFFFFFF) == 0)
            if (auto* module = dynamic_cast<MModularSubPlugin*>(subPlugins[i]))
                return *module;
    MStringT<60> text("Module with id ");
    text << id << " has not been found.";
    throw MException(text);
}

MAudioPluginWithFX::MSubPlugin* MAudioPluginModular::GetProcessor(int index)
{
    if (MRealTimeScope::IsActive())
        return running != nullptr && index >= 0 && index < running->processors.GetCount()
                   ? running->processors[index]->module
                   : nullptr;
    std::lock_guard<std::recursive_mutex> compiling(compileLock);
    return latest != nullptr && index >= 0 && index < latest->processors.GetCount() ? latest->processors[index]->module
                                                                                    : nullptr;
}

// ---------------------------------------------------------------------------
// set-up and updates

int MAudioPluginModular::LaneLength() const
{
    return Larger(Larger(MinimumLaneLength, bufferLengthFigure), effectiveMaxBlockSize);
}

void MAudioPluginModular::Setup_Locked()
{
    // A compile the audio thread posted reads what the set-up changes: it
    // ends first (it takes only the compile lock, which this thread does
    // not hold here).
    compileTask.TaskWait(false);
    MAudioPluginModularBase::Setup_Locked();
    InitFeedback();
    int const length = LaneLength();
    {
        // The schedules point into the lane buffers: none outlives their
        // new sizes.
        std::lock_guard<std::recursive_mutex> compiling(compileLock);
        DeleteSchedule();
        tempBuffers.Allocate(GetLanes(), Larger(2, processingChannels), channelSlots, length);
    }
    int const scratch = Larger(length, effectiveMaxBlockSize);
    if (silence.GetCount() < scratch)
        silence.SetCountZeroIfChanged(scratch);
    if (discard.GetCount() < scratch)
        discard.SetCountZeroIfChanged(scratch);
    int const fade = GetLanes() * Larger(Larger(2, processingChannels), channelSlots) * scratch;
    if (fadeScratch.GetCount() < fade)
        fadeScratch.SetCountZeroIfChanged(fade);
    if (MPluginFeedbackState* const feedback = GetShared().GetFeedbackState())
    {
        // Every feedback channel a module may name, so that a compile
        // reserves nothing.
        for (int c = 0; c < FeedbackChannels; ++c)
            feedback->channels[c].Reserve(Larger(2, processingChannels), length);
        feedback->ResetAll();
    }
    // The pool a latency change on the audio thread compiles on.
    SharedPool().Initialize(-1);
    // A module learns its bus counts from the compile (its routing), after
    // its own set-up ran with the counts it had; what those counts decide
    // (a crossover's bands and with them its latency) would only take
    // effect at the next set-up, and the latency the host reads now would
    // be wrong. Such a module is set up again and the grid compiled once
    // more: the routing does not depend on what the modules' set-up gives.
    std::vector<std::pair<int, int>> buses;
    buses.reserve(static_cast<std::size_t>(subPlugins.GetCount()));
    for (int i = 0; i < subPlugins.GetCount(); ++i)
        buses.emplace_back(subPlugins[i]->plugin->inputBusCount, subPlugins[i]->plugin->outputBusCount);
    ProcessGrid(0);
    bool rerouted = false;
    for (int i = 0; i < subPlugins.GetCount() && i < static_cast<int>(buses.size()); ++i)
    {
        MAudioPlugin const& module = *subPlugins[i]->plugin;
        if (buses[static_cast<std::size_t>(i)] != std::pair<int, int>(module.inputBusCount, module.outputBusCount))
        {
            subPlugins[i]->Setup();
            rerouted = true;
        }
    }
    if (rerouted)
        ProcessGrid(0);
    // The core sized its latency-dependent delays (the bypass's dry path
    // among them) before this compile, for the grid's latency as it was:
    // they follow the latency the compile found.
    if (GetLatency() != pluginLatency)
        InitLatencyDependentSubSystems();
}

void MAudioPluginModular::SetupGUI()
{
    MAudioPlugin::SetupGUI();
}

void MAudioPluginModular::ProcessUpdate()
{
    MCatchAll("MAudioPluginModular::ProcessUpdate", [&] { MAudioPlugin::ProcessUpdate(); });
}

void MAudioPluginModular::OnProcessGridAndUpdate(MOnNotifyParams&)
{
    if (MRealTimeScope::IsActive())
    {
        // Compiling allocates: the next block posts it to the shared pool
        // (PostSwitchCompile), and the timer reports a latency change it
        // makes. The pool's compile reads the switches as they are now.
        for (int i = 0; i < subPlugins.GetCount(); ++i)
            if (auto* module = dynamic_cast<MModularSubPlugin*>(subPlugins[i]))
                module->switchedOn.store(module->enabled.IsOn() ? 1 : 0, std::memory_order_release);
        switchRequested.store(true, std::memory_order_release);
        return;
    }
    int const before = gridLatency;
    // Beside running blocks nothing is set up (every module was at the
    // grid's set-up): the modules fade in and out instead.
    ProcessGrid(1);
    ReportCompiledLatency(before);
}

void MAudioPluginModular::PostSwitchCompile()
{
    // A compile queued or running reads the switches when it runs; one
    // asked for meanwhile is posted once it is done.
    if (!switchRequested.load(std::memory_order_acquire))
        return;
    if (compilePosted.load(std::memory_order_acquire) && !compileTask.done.load(std::memory_order_acquire))
        return;
    switchRequested.store(false, std::memory_order_release);
    if (!compilePosted.load(std::memory_order_acquire))
        compileTask.latencyBefore.store(gridLatency, std::memory_order_relaxed);
    compileTask.done.store(false, std::memory_order_relaxed);
    compileTask.forSwitch.store(true, std::memory_order_release);
    compilePosted.store(true, std::memory_order_release);
    if (!SharedPool().PostTask(compileTask, 2, 0))
    {
        // The ring is full: the next block asks again.
        compileTask.done.store(true, std::memory_order_release);
        switchRequested.store(true, std::memory_order_release);
    }
}

bool MAudioPluginModular::ReportCompiledLatency(int before)
{
    if (gridLatency != before)
    {
        MOnNotifyParams record;
        latencyChangeEvent.ExecuteImmediately(record);
    }
    return true;
}

void MAudioPluginModular::CompileTask::ProcessTask()
{
    owner.Rebuild(0, true);
    done.store(true, std::memory_order_release);
}

bool MAudioPluginModular::UpdateLatencyCompensation()
{
    if (compilePosted.load(std::memory_order_acquire))
    {
        if (!compileTask.done.load(std::memory_order_acquire))
            return false;
        compilePosted.store(false, std::memory_order_release);
        return ReportCompiledLatency(compileTask.latencyBefore.load(std::memory_order_relaxed));
    }
    if (MRealTimeScope::IsActive())
    {
        // Compiling allocates: the shared pool does it, posted without
        // waiting, and the core asks again at its next block. A compile
        // queued or running already serves this request too; a full
        // submission ring refuses it, and the next block asks again.
        compileTask.latencyBefore.store(gridLatency, std::memory_order_relaxed);
        compileTask.done.store(false, std::memory_order_relaxed);
        compileTask.forSwitch.store(false, std::memory_order_release);
        compilePosted.store(true, std::memory_order_release);
        if (!SharedPool().PostTask(compileTask, 2, 0))
            compilePosted.store(false, std::memory_order_release);
        return false;
    }
    int const before = gridLatency;
    if (BesideBlocks())
    {
        // Published for the next block: the blocks go on meanwhile.
        ProcessGrid(0);
        return ReportCompiledLatency(before);
    }
    MTryLocker first(GetProcessingLock());
    if (!first.IsHolding())
        return false;
    ProcessGrid(0);
    return ReportCompiledLatency(before);
}

double MAudioPluginModular::DrawUniform()
{
    unsigned int const bits = random.Get();
    return (bits == 0xFFFFFFFFu ? 0u : bits) * 2.3283064370807974e-10;
}
