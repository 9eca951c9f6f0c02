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
    DeleteSchedule();
    grid.Clear();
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
    processors.Clear();
    outputTaps.Clear();
}

void MAudioPluginModular::ClearPluginsUnsafe()
{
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
    return index >= 0 && index < processors.GetCount() ? processors[index]->module : nullptr;
}

// ---------------------------------------------------------------------------
// set-up and updates

int MAudioPluginModular::LaneLength() const
{
    return Larger(Larger(MinimumLaneLength, bufferLengthFigure), effectiveMaxBlockSize);
}

void MAudioPluginModular::Setup_Locked()
{
    MAudioPluginModularBase::Setup_Locked();
    InitFeedback();
    int const length = LaneLength();
    tempBuffers.Allocate(GetLanes(), Larger(2, processingChannels), channelSlots, length);
    int const scratch = Larger(length, effectiveMaxBlockSize);
    if (silence.GetCount() < scratch)
        silence.SetCountZeroIfChanged(scratch);
    if (discard.GetCount() < scratch)
        discard.SetCountZeroIfChanged(scratch);
    if (MPluginFeedbackState* const feedback = GetShared().GetFeedbackState())
        feedback->ResetAll();
    // The pool a latency change on the audio thread compiles on.
    SharedPool().Initialize(-1);
    ProcessGrid(0);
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
    int const before = gridLatency;
    ProcessGrid(1);
    ReportCompiledLatency(before);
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
    {
        MLockerT<1> processing(owner.GetProcessingLock());
        MLockerT<1> store(owner.GetAutomationLock());
        owner.ProcessGrid(0);
    }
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
        compilePosted.store(true, std::memory_order_release);
        if (!SharedPool().PostTask(compileTask, 2, 0))
            compilePosted.store(false, std::memory_order_release);
        return false;
    }
    MTryLocker first(GetProcessingLock());
    if (!first.IsHolding())
        return false;
    int const before = gridLatency;
    {
        MLockerT<1> processing(GetProcessingLock());
        MLockerT<1> store(GetAutomationLock());
        ProcessGrid(0);
    }
    return ReportCompiledLatency(before);
}

double MAudioPluginModular::DrawUniform()
{
    unsigned int const bits = random.Get();
    return (bits == 0xFFFFFFFFu ? 0u : bits) * 2.3283064370807974e-10;
}
