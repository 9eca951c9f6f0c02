#include "modulation/MMultiParameter.h"

#include "common/MRand.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "modulation/MXYPadCorners.h"
#include "threads/MSynchronizer.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double ProcessTiny = 1e-10;

double ClampToUnit(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// The two locks of Process, in their order: blocking off the audio thread,
// tried on it (a busy lock there leaves the work for the next pass).
class MProcessLocks
{
public:
    MProcessLocks(MSynchronizer* automation, MSynchronizer& set)
    {
        bool const realTime = MRealTimeScope::IsActive();
        if (automation != nullptr)
        {
            if (!automation->Enter(!realTime, 1, false))
                return;
            first = automation;
        }
        if (!set.Enter(!realTime, 1, false))
        {
            Release();
            return;
        }
        second = &set;
        held = true;
    }
    ~MProcessLocks() { Release(); }
    MProcessLocks(MProcessLocks const&) = delete;
    MProcessLocks& operator=(MProcessLocks const&) = delete;

    bool IsHolding() const { return held; }

private:
    void Release()
    {
        if (second != nullptr)
            second->Exit(1);
        if (first != nullptr)
            first->Exit(1);
        first = second = nullptr;
        held = false;
    }

    MSynchronizer* first = nullptr;
    MSynchronizer* second = nullptr;
    bool held = false;
};
} // namespace

double MAudioPlugin::MMultiParameter::Snap(double ratio) const
{
    int const s = stepCount.GetInt();
    if (s >= 2)
        ratio = std::nearbyint(ratio * (s - 1)) / (s - 1);
    return ratio;
}

bool MAudioPlugin::MMultiParameter::IsXYLeader() const
{
    return mode == MMultiParameterMode::Banks && bankCount >= 3 && xyPad && GetNeighbour(1) != nullptr;
}

double MAudioPlugin::MMultiParameter::SpanOfBanks() const
{
    return cyclic ? bankCount : bankCount - 1;
}

// ---------------------------------------------------------------------------
// Process

bool MAudioPlugin::MMultiParameter::Process(char notify, char immediate)
{
    ThreadGuard guard(this);
    if (!guard.entered)
        return false;
    if (mode == MMultiParameterMode::Meter)
        return false;
    if (!enabled.IsOn() && !funcDisabled)
        return false;

    MMultiParameter* const previous = GetNeighbour(-1);
    if (previous != nullptr && previous->IsXYLeader())
    {
        // The second axis of an XY pair: the first applies both.
        previous->Process(false, immediate);
        smoothed.store(parameter.GetParameterProcessing(), std::memory_order_relaxed);
        NoteStateWritten();
    }
    else
    {
        double const n = Snap(ProcessInput(immediate));

        MProcessLocks locks(owner != nullptr ? &owner->GetAutomationLock() : nullptr, GetLock());
        if (!locks.IsHolding())
        {
            MarkProcessPending();
            return false;
        }
        processPending.store(false, std::memory_order_relaxed);
        NoteStateWritten();
        ApplyOrWait(n);
    }

    if (notify)
        parameter.NotifyChanged(true, false, true);
    parameter.QueueEditedChange();
    return true;
}

void MAudioPlugin::MMultiParameter::SetWriteDelay(int samples) noexcept
{
    writeDelay.store(samples > 0 ? samples : 0, std::memory_order_relaxed);
}

void MAudioPlugin::MMultiParameter::ApplyOrWait(double input)
{
    int const delay = GetWriteDelay();
    if (delay <= 0 || owner == nullptr || !MRealTimeScope::IsActive())
    {
        DropWaitingWrites();
        Apply(input);
        return;
    }
    std::int64_t due = owner->GetSampleClock() + delay;
    if (waitingCount >= MaxWaitingWrites)
    {
        waitingWrites[(waitingFirst + waitingCount - 1) % MaxWaitingWrites].input = input;
        return;
    }
    if (waitingCount > 0)
    {
        std::int64_t const newest = waitingWrites[(waitingFirst + waitingCount - 1) % MaxWaitingWrites].due;
        if (due < newest)
            due = newest;
    }
    else
        ++owner->waitingWriteSets;
    waitingWrites[(waitingFirst + waitingCount) % MaxWaitingWrites] = WaitingWrite{due, input};
    ++waitingCount;
}

void MAudioPlugin::MMultiParameter::DropWaitingWrites() noexcept
{
    if (waitingCount == 0)
        return;
    waitingCount = 0;
    waitingFirst = 0;
    if (owner != nullptr && owner->waitingWriteSets > 0)
        --owner->waitingWriteSets;
}

std::int64_t MAudioPlugin::MMultiParameter::GetNextDueWrite() const noexcept
{
    return waitingCount > 0 ? waitingWrites[waitingFirst].due : std::numeric_limits<std::int64_t>::max();
}

void MAudioPlugin::MMultiParameter::ApplyDueWrites(bool flush)
{
    if (waitingCount == 0 || owner == nullptr)
        return;
    std::int64_t const now = owner->GetSampleClock();
    if (!flush && waitingWrites[waitingFirst].due > now)
        return;
    ThreadGuard guard(this);
    if (!guard.entered)
        return;
    MProcessLocks locks(&owner->GetAutomationLock(), GetLock());
    if (!locks.IsHolding())
        return;
    while (waitingCount > 0 && (flush || waitingWrites[waitingFirst].due <= now))
    {
        double const input = waitingWrites[waitingFirst].input;
        waitingFirst = (waitingFirst + 1) % MaxWaitingWrites;
        --waitingCount;
        Apply(input);
    }
    if (waitingCount == 0)
        waitingFirst = 0;
}

int MAudioPlugin::LimitToDueWrites(int limit)
{
    for (int i = 0; i < multiParameters.GetCount(); ++i)
    {
        MMultiParameter const& multi = *multiParameters[i];
        if (!multi.HasWaitingWrites())
            continue;
        std::int64_t const until = multi.GetNextDueWrite() - sampleClock;
        if (until > 0 && until < limit)
            limit = static_cast<int>(until);
    }
    return limit;
}

void MAudioPlugin::ApplyDueWrites(bool flush)
{
    // Counted again: the count stays true also past a multiparameter that
    // went with writes waiting.
    int waiting = 0;
    for (int i = 0; i < multiParameters.GetCount(); ++i)
    {
        MMultiParameter& multi = *multiParameters[i];
        multi.ApplyDueWrites(flush);
        waiting += multi.HasWaitingWrites() ? 1 : 0;
    }
    waitingWriteSets = waiting;
}

double MAudioPlugin::MMultiParameter::ProcessInput(char immediate)
{
    switch (mode)
    {
    case MMultiParameterMode::Switch:
        return switchTime.GetProcessingValue() > ProcessTiny ? GetTransitionPosition() : parameter.GetParameterEdited();
    case MMultiParameterMode::Trigger:
        return GetTransitionPosition();
    default:
    {
        double const h = parameter.GetParameterProcessing();
        double const s = GetSmoothedValue();
        if (!immediate && std::fabs(s - h) >= ProcessTiny && speed.GetProcessingValue() > ProcessTiny)
            return s;
        smoothed.store(h, std::memory_order_relaxed);
        NoteStateWritten();
        return h;
    }
    }
}

void MAudioPlugin::MMultiParameter::ProcessEdit()
{
    // A randomising trigger draws from the shared generator: its draws stay
    // on the main thread, on the locked path.
    bool const draws = mode == MMultiParameterMode::Trigger && randomizer;
    if (owner == nullptr || draws || index >= owner->multiParameterEdits.GetValueCount() || !owner->QueuesEditorEdits())
    {
        if (owner != nullptr && !MRealTimeScope::IsActive() && owner->HasEditorEdits())
            owner->TakeEditorEditsHere();
        Process(false, false);
        return;
    }
    ThreadGuard guard(this);
    if (!guard.entered || mode == MMultiParameterMode::Meter || (!enabled.IsOn() && !funcDisabled))
        return;
    MMultiParameter* const previous = GetNeighbour(-1);
    if (previous != nullptr && previous->IsXYLeader())
    {
        // The second axis of an XY pair: the first applies both, from the
        // host values the block reads.
        owner->multiParameterEdits.Push(previous->index, 0.0);
        smoothed.store(parameter.GetParameterProcessing(), std::memory_order_relaxed);
        NoteStateWritten();
    }
    else
        owner->multiParameterEdits.Push(index, Snap(ProcessInput(false)));
    parameter.QueueEditedChange();
}

bool MAudioPlugin::MMultiParameter::ApplyQueuedEdit(double input)
{
    if (mode == MMultiParameterMode::Meter || (!enabled.IsOn() && !funcDisabled))
        return true;
    // Blocking off the audio thread: the main thread's drain holds the
    // blocks off with the processing lock meanwhile.
    if (!GetLock().Enter(!MRealTimeScope::IsActive(), 1, false))
        return false;
    ApplyOrWait(input);
    GetLock().Exit(1);
    return true;
}

void MAudioPlugin::MMultiParameter::Apply(double input)
{
    if (IsXYLeader())
    {
        ApplyXY();
        return;
    }
    int const count = GetCount();
    if (mode == MMultiParameterMode::Banks)
    {
        double const o = ClampToUnit(input) * SpanOfBanks();
        int const bank = static_cast<int>(o);
        double const fraction = o - bank;
        int const nearest = static_cast<int>(std::nearbyint(o));
        for (int i = 0; i < count; ++i)
        {
            MMultiParameterItem& link = GetItem(i);
            if (link.parameterEnabled)
                link.ApplyToTarget(GetValueInBanksMode(link, bank, fraction, nearest));
        }
        return;
    }
    bool const random = mode == MMultiParameterMode::Trigger && randomizer;
    for (int i = 0; i < count; ++i)
    {
        MMultiParameterItem& link = GetItem(i);
        if (!link.parameterEnabled)
            continue;
        double u = input;
        if (random)
        {
            std::uint32_t r = MRandT<MRandBase, unsigned>::Global.NextBits();
            if (r == 0xFFFFFFFFu)
                r = 0;
            u = r / 4294967296.0;
        }
        link.ApplyToTarget(MapValue(i, u));
    }
}

bool MAudioPlugin::MMultiParameter::ApplyXY()
{
    MMultiParameter* const next = GetNeighbour(1);
    double const x = parameter.GetParameterProcessing();
    double const y = 1.0 - next->parameter.GetParameterProcessing();
    double weights[MXYPadCorners::MaxCorners];
    MXYPadCorners::GetCornerWeights(bankCount, MVector2DT<double>(x, y), weights);
    for (int i = 0; i < GetCount(); ++i)
    {
        MMultiParameterItem& link = GetItem(i);
        if (!link.parameterEnabled)
            continue;
        double v = 0.0;
        for (int k = 0; k < bankCount; ++k)
            v += link.table[k] * weights[k];
        link.ApplyToTarget(link.ApplyShape(v));
    }
    return true;
}

double MAudioPlugin::MMultiParameter::GetValueInBanksMode(MMultiParameterItem& item, int bank, double fraction,
                                                          int nearest)
{
    constexpr int Last = MMultiParameterItem::TableSize - 1;
    bool const interpolate = item.interpolate && (!allowSteppedContinuous || stepCount.GetInt() > 1);
    int const b = bankCount < 1 ? 1 : (bankCount > MaxBanks ? MaxBanks : bankCount);
    double v;
    if (cyclic)
    {
        auto wrap = [b](int k)
        {
            return ((k % b) + b) % b;
        };
        double const here = item.table[wrap(bank)];
        v = interpolate ? here + (item.table[wrap(bank + 1)] - here) * fraction : item.table[wrap(nearest)];
    }
    else
    {
        // Indexes stay inside the item whatever the caller passes.
        int const i = bank < 0 ? 0 : (bank > Last - 1 ? Last - 1 : bank);
        int const k = nearest < 0 ? 0 : (nearest > Last ? Last : nearest);
        v = interpolate ? item.table[i] + (item.table[i + 1] - item.table[i]) * fraction : item.table[k];
    }
    return item.ApplyShape(v);
}

double MAudioPlugin::MMultiParameter::GetValueAt(double value)
{
    if (mode == MMultiParameterMode::Banks)
        return value;
    if (GetCount() < 1)
        return value;
    MMultiParameterItem& first = GetItem(0);
    return first.MapValue(value, first);
}

void MAudioPlugin::MMultiParameter::MarkProcessPending() noexcept
{
    processPending.store(true, std::memory_order_relaxed);
    NoteStateWritten();
    // After the mark: a block that takes the owner's flag sees the mark.
    if (owner != nullptr)
        owner->multiParameterPending.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// the per-block questions and passes

bool MAudioPlugin::MMultiParameter::RequiresInterpolatedProcessing()
{
    bool const pending = IsProcessPending();
    double const h = ProcessingRatio();
    switch (mode)
    {
    case MMultiParameterMode::Switch:
    {
        bool const running = IsTransitionRunning();
        bool const current = running ? GetTransitionDirection() > 0.0 : GetTransitionPosition() >= 0.5;
        bool const requested = h >= 0.5;
        if (current != requested)
        {
            bool const up = parameter.MParameterDoubleT::GetParameterEdited() >= 0.5;
            transitionDirection.store(up ? 1.0 : -1.0, std::memory_order_relaxed);
            transitionRunning.store(1, std::memory_order_relaxed);
            NoteStateWritten();
            parameter.SetBoth(up ? 1.0 : 0.0);
            parameter.QueueEditedChange();
        }
        return IsTransitionRunning() || pending;
    }
    case MMultiParameterMode::Trigger:
        if (h >= 0.5)
        {
            if (IsTransitionRunning())
            {
                if (GetTransitionDirection() < 0.0)
                    transitionDirection.store(1.0, std::memory_order_relaxed);
            }
            else
            {
                transitionDirection.store(GetTransitionPosition() < 0.5 ? 1.0 : -1.0, std::memory_order_relaxed);
                transitionRunning.store(1, std::memory_order_relaxed);
            }
            NoteStateWritten();
            // Momentary: the host value falls back at once.
            parameter.SetBoth(0.0);
            parameter.QueueEditedChange();
        }
        return IsTransitionRunning() || pending;
    case MMultiParameterMode::Normal:
    case MMultiParameterMode::Banks:
        if (std::fabs(GetSmoothedValue() - h) >= ProcessTiny && !enabled.IsOn() && !funcDisabled &&
            speed.GetProcessingValue() <= ProcessTiny)
        {
            // Switched off and without a slew, nothing would ever move the
            // smoothed value to the host value (processing applies nothing
            // and returns first), so every block from then on would ask for
            // the before-audio pass and the shorter sub-blocks of the whole
            // plug-in for nothing: another multiparameter that drives this
            // one while it is off (the product's "In" drives the "Out"
            // response, which "Link I/O" switches) cost about twice the
            // static block for good. Without a slew the smoothed value is
            // the host value whenever processing runs, so it is taken here.
            smoothed.store(h, std::memory_order_relaxed);
            NoteStateWritten();
        }
        return std::fabs(GetSmoothedValue() - h) >= ProcessTiny || pending;
    default:
        return pending;
    }
}

void MAudioPlugin::MMultiParameter::ProcessBeforeAudioProcessing(int samples)
{
    if (mode == MMultiParameterMode::Meter)
        return;
    if (mode == MMultiParameterMode::Trigger && randomizer)
    {
        // A press through the host (its value reached 0.5, which started a
        // transition) draws once, as the randomise button does: hosts have
        // no button, and a published control must do what it says. A draw
        // whose locks were busy is made on the next pass.
        bool const pressed = transitionRunning.exchange(0, std::memory_order_relaxed) != 0;
        if (pressed)
            NoteStateWritten();
        if (pressed || IsProcessPending())
            Process(false, false);
        return;
    }
    double const sr = owner != nullptr ? owner->sampleRate : 0.0;
    bool const pending = IsProcessPending();
    if (IsTransitionRunning())
    {
        MTryLocker locker(GetLock());
        if (!locker.IsHolding())
        {
            MarkProcessPending();
            return;
        }
        double const duration = std::fmax(sr * switchTime.GetProcessingValue(), ProcessTiny);
        double p = GetTransitionPosition() + samples * GetTransitionDirection() / duration;
        if (p < 0.0)
        {
            p = 0.0;
            transitionRunning.store(0, std::memory_order_relaxed);
        }
        else if (p > 1.0)
        {
            p = 1.0;
            if (mode == MMultiParameterMode::Trigger)
                transitionDirection.store(-1.0, std::memory_order_relaxed);
            else
                transitionRunning.store(0, std::memory_order_relaxed);
        }
        transitionPosition.store(p, std::memory_order_relaxed);
        NoteStateWritten();
    }
    else
    {
        bool const slewing = mode == MMultiParameterMode::Normal || mode == MMultiParameterMode::Banks;
        double const h = parameter.GetParameterProcessing();
        double const s = GetSmoothedValue();
        if (!slewing || std::fabs(s - h) < ProcessTiny)
        {
            if (!pending)
                return;
        }
        else
        {
            double const time = speed.GetProcessingValue();
            if (time > ProcessTiny)
            {
                double const step = samples / (time * sr);
                double moved = h > s ? s + step : s - step;
                if ((h > s && moved > h) || (h < s && moved < h) || !std::isfinite(moved))
                    moved = h;
                smoothed.store(moved, std::memory_order_relaxed);
                NoteStateWritten();
            }
        }
    }
    if (!Process(false, false))
        parameter.QueueEditedChange();
}

void MAudioPlugin::MMultiParameter::ProcessMetersBeforeAudioProcessing(int)
{
    if (mode != MMultiParameterMode::Meter || owner == nullptr)
        return;
    MTryLocker locker(GetLock());
    if (!locker.IsHolding())
        return;
    for (int i = 0; i < GetCount(); ++i)
    {
        MMultiParameterItem& link = GetItem(i);
        if (!link.parameterEnabled)
            continue;
        MParameter* const target = link.GetTarget();
        double const c = target != nullptr ? target->GetParameterEdited() : 0.0;
        double const lo = link.value.GetProcessingValue();
        double const hi = link.maxValue.GetProcessingValue();
        // An empty range shows which side of it the target is on.
        double m = std::fabs(hi - lo) > 1e-12 ? (c - lo) / (hi - lo) : (c >= lo ? 1.0 : 0.0);
        if (!std::isfinite(m))
            m = 0.0;
        parameter.SetBoth(ClampToUnit(m));
        parameter.QueueEditedChange();
        return;
    }
}

// ---------------------------------------------------------------------------
// the editor's edit queue

bool MAudioPlugin::QueuesEditorEdits() const
{
    // A grid's modules are played inside their parent's block: their edits
    // keep the locked path.
    auto* const self = const_cast<MAudioPlugin*>(this);
    return parent == nullptr && !IsSubPlugin() && !MRealTimeScope::IsActive() && IsRunningBlocks() &&
           !self->GetProcessingLock().IsOwnedByCurrentThread() && !self->GetAutomationLock().IsOwnedByCurrentThread();
}

void MAudioPlugin::DrainEditorEdits() noexcept
{
    // A ramp's event storage exists since the set-up (on the audio thread a
    // parameter registered later takes its value at once).
    editRamps.Drain(
        [](void* context, int index, double value)
        {
            auto* const plugin = static_cast<MAudioPlugin*>(context);
            if (IsAtOnceEdit(value))
                plugin->SetProcessingAtOnce(index, AtOnceRatio(value));
            else if (IsHostValueEdit(value))
                plugin->ApplyQueuedHostValue(index, HostValueRatio(value));
            else
                plugin->ScheduleEditRamp(index, value);
            return true;
        },
        this);
    multiParameterEdits.Drain(
        [](void* context, int index, double input)
        {
            auto& multis = static_cast<MAudioPlugin*>(context)->multiParameters;
            return index >= multis.GetCount() || multis[index]->ApplyQueuedEdit(input);
        },
        this);
    // After the values: a note played after an edit hears it.
    editorNotes.Drain(
        [](void* context, int note, double value)
        {
            static_cast<MAudioPlugin*>(context)->PlayEditorNote(note, value);
            return true;
        },
        this);
}

void MAudioPlugin::TakeEditorEditsHere()
{
    // An edit applied here may set a value whose handlers edit again (a
    // multiparameter's processing value): those apply at once under the
    // locks held here, not by a drain inside the drain, which would take
    // the same edit again.
    if (!HasEditorEdits() || takingEditorEditsHere)
        return;
    MLockerT<1> processing(GetProcessingLock());
    MLockerT<1> automation(GetAutomationLock());
    takingEditorEditsHere = true;
    DrainEditorEdits();
    takingEditorEditsHere = false;
}
