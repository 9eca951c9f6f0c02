// Automation of MAudioPluginBase and MAudioPlugin: host changes into the
// queue, the queue's interpolation across sub-blocks, outgoing values and
// gestures, editor touches, incoming and outgoing MIDI.

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>

#include "MPluginServices.h"
#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "events/MSystemEventParams.h"
#include "memory/MVirtualMemory.h"
#include "modulation/MController.h"
#include "modulation/MMultiParameter.h"
#include "modulation/MParamLock.h"
#include "modulators/MLFO.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"

namespace
{
// Values closer than this count as equal when ramps are scheduled and when values go to the host:
// 0.5 and 0.500000001 differ by 1e-9, so the second neither starts a ramp nor is sent.
constexpr double Tolerance = 1e-8;

// NaN passes through unchanged, because both comparisons are false for it. Code that uses NaN as
// "no value" has to test for it before clamping.
double Clamp01(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}
} // namespace

// ---------------------------------------------------------------------------
// buffers

void MAudioPluginBase::PrepareAutomationBuffers()
{
    // One queue event per parameter at most: the storage of all of them
    // exists before the first block, so scheduling never allocates.
    MLockerT<1> lock(GetAutomationLock());
    // Queued, free and not yet built events all count as stock, so only the shortfall is reserved.
    // With 100 parameters, 10 queued, 20 free and 30 unbuilt, 40 more are needed; a second set-up
    // with the same parameters reserves nothing.
    int const needed = automation.GetCount() - automationQueue.count - freeEvents.count - GetUnbuiltEventCount();
    if (needed > 0)
    {
        // The list grows before the pages are reserved: if growing fails, there are no reserved
        // pages without a record to free them by.
        eventBlocks.AllocateSpecific(eventBlocks.GetCount() + 1);
        MAutomationEventBlock block;
        // Both factors are widened first, so the product is not computed in int.
        block.bytes = static_cast<long long>(needed) * static_cast<long long>(sizeof(MAutomationEvent));
        block.base = MVirtualReserve(block.bytes);
        if (block.base == nullptr)
            throw std::bad_alloc();
        block.count = needed;
        eventBlocks.Add(block);
    }
    // Only off the audio thread: the main thread is the queue's producer.
    if (!MRealTimeScope::IsActive() && editRamps.GetValueCount() != automation.GetCount())
        editRamps.Prepare(automation.GetCount(), 64 + 4 * automation.GetCount());
    if (!MRealTimeScope::IsActive() && editorNotes.GetValueCount() != 128)
        editorNotes.Prepare(128, 64);
    // ScheduleMIDIEvent refuses an event once the count reaches the capacity, so the room has to
    // be made here, outside the blocks.
    if (midiEventQueue.GetCapacity() < MaxPendingMIDIEvents)
        midiEventQueue.AllocateSpecific(MaxPendingMIDIEvents + 1);
    midiEventQueue.Clear(false, false);
    MLockerT<1> pending(pendingHostLock);
    if (pendingHostValues.GetCount() != automation.GetCount())
    {
        // With another number of parameters the slots are rebuilt. NaN marks an empty slot, since
        // any real number could be a host value.
        pendingHostValues.Clear(false, true);
        pendingHostValues.AddMultiple(automation.GetCount(), std::numeric_limits<double>::quiet_NaN());
    }
    else
        for (int i = 0; i < pendingHostValues.GetCount(); ++i)
            pendingHostValues[i] = std::numeric_limits<double>::quiet_NaN();
    // A set-up starts from the edited values: a glide left is done.
    pendingGlides.SetCountZeroIfChanged(automation.GetCount());
    // Runs whether or not the count changed, so no glide requested before the set-up is left for
    // the first block.
    for (int i = 0; i < pendingGlides.GetCount(); ++i)
        pendingGlides[i] = 0;
    // Cleared while pendingHostLock is still held, after the slots are empty, so that
    // ApplyPendingHostAutomation finds flag and slots in agreement.
    pendingHostValuesSet.store(false, std::memory_order_release);
}

// Counts the reserved events whose constructor has not run yet: a block of 40 with 15 built
// contributes 25. TakeFreeEvent moves this number down by one for each event it builds.
int MAudioPluginBase::GetUnbuiltEventCount() const noexcept
{
    int unbuilt = 0;
    for (MAutomationEventBlock const& block : eventBlocks)
        unbuilt += block.count - block.built;
    return unbuilt;
}

// Reuses a returned event first, then builds the next one in a reserved block, and gives null when
// both are used up. It neither allocates nor locks; ScheduleAutomationEvent calls it with the
// automation lock held and handles the null.
MAudioPluginBase::MAutomationEvent* MAudioPluginBase::TakeFreeEvent() noexcept
{
    if (MAutomationEvent* event = freeEvents.head)
    {
        freeEvents.Unlink(event);
        return event;
    }
    for (MAutomationEventBlock& block : eventBlocks)
        if (block.built < block.count)
        {
            // The first touch of the event's bytes; a fresh page of the
            // block is the system's zero page until then.
            void* const slot =
                static_cast<char*>(block.base) + static_cast<std::size_t>(block.built) * sizeof(MAutomationEvent);
            // built is both the number of constructed events and the index of the next slot, so it
            // moves only after the slot's address has been taken.
            ++block.built;
            auto* event = new (slot) MAutomationEvent();
            // Marks an event that lives inside a block. Such an event must not go to delete; its
            // memory goes back with the whole block in ReleaseEventBlocks. The events
            // ScheduleAutomationEvent makes with plain new do not get this mark there.
            event->stored = true;
            return event;
        }
    return nullptr;
}

// Events from these blocks may be linked in automationQueue or freeEvents, and those pointers
// dangle once the pages are gone. No lock is taken here, so the caller has to make sure nobody
// walks the lists any more.
void MAudioPluginBase::ReleaseEventBlocks() noexcept
{
    // The events are trivially destructible: the pages go back as they are.
    static_assert(std::is_trivially_destructible_v<MAutomationEvent>);
    for (MAutomationEventBlock& block : eventBlocks)
        MVirtualFree(block.base, block.bytes);
    eventBlocks.Clear(false, true);
}

// ---------------------------------------------------------------------------
// host changes

void MAudioPluginBase::KeepPendingHostValue(int index, double value) noexcept
{
    MTryLocker pending(pendingHostLock);
    if (!pending.IsHolding() || index < 0 || index >= pendingHostValues.GetCount())
        return;
    // One slot per parameter, newest value wins: 0.2 and then 0.7 before the next block leaves
    // 0.7. The offset is not kept.
    pendingHostValues[index] = value;
    // Set after the value, with release order, to pair with the acquire load in
    // ApplyPendingHostAutomation.
    pendingHostValuesSet.store(true, std::memory_order_release);
}

// Takes a host value off the audio thread through the editor's queue, without the blocks' locks.
// True means the value has been dealt with; false means nothing was done with it and the caller
// has to use another route.
bool MAudioPluginBase::ProcessHostValueBesideBlocks(int index, double value)
{
    // QueuesEditorEditOf also proves that hostInterface is set and index is not negative, which
    // the lines below rely on. It is asked last because it can drain the queue as a side effect.
    if (std::isnan(value) || index >= GetParameterCount() || !QueuesEditorEditOf(index))
        return false;
    MAutomaton& record = automation[index];
    MParameter* const parameter = record.parameter;
    if (parameter == nullptr)
        return false;
    hostInterface->NoteHostValue(index, value);
    // In the editor's queue, after the editor's edits made before it (the
    // newest value of a parameter stays when the queue is full). A
    // parameter of this plug-in's own takes the edited value here, as the
    // editor sets one, so that no older queued value overwrites a newer
    // edit; one of a nested plug-in's is set by the block.
    double const ratio = Clamp01(value);
    MPlugin* const ownerPlugin = parameter->GetOwner();
    if (ownerPlugin != nullptr && ownerPlugin != static_cast<MPlugin*>(this))
    {
        editRamps.Push(index, HostValueEdit(ratio));
        return true;
    }
    // Recorded before the edit, so that a SendAutomation of the same value caused by the edit is
    // recognised as an echo and dropped.
    record.SetLastSent(value);
    if (parameter->SetParameterEdited(value))
        editRamps.Push(index, HostValueEdit(ratio));
    return true;
}

// Applies one host value, with offset in host samples. It waits for none of its three outer locks:
// whichever is taken, the value is parked by KeepPendingHostValue and the next block replays it.
// The locks are tried in a fixed order: parameter access, processing, automation.
void MAudioPluginBase::ProcessHostAutomationRequest(int offset, int index, double value)
{
    // Marks this thread as real-time for the whole request, so the calls below take their
    // audio-thread branches: ScheduleAutomationEvent does not allocate, and SendAutomation leaves
    // the undo step to the interface's timer.
    MRealTimeScope realTime;
    // What the host set is what it shows, applied now or a little later.
    if (hostInterface != nullptr && static_cast<MAudioPluginBase*>(hostInterface->GetPlugin()) == this)
        hostInterface->NoteHostValue(index, value);
    try
    {
        MTryLocker access(parameterAccess);
        if (!access.IsHolding())
        {
            KeepPendingHostValue(index, value);
            return;
        }
        MTryLocker processing(GetProcessingLock());
        if (!processing.IsHolding())
        {
            KeepPendingHostValue(index, value);
            return;
        }
        // The editor's edits hold the automation lock on the main thread
        // beside the blocks: a host value that finds it taken is applied by
        // the next block (which holds it) instead of waiting for them.
        MTryLocker automationHeld(GetAutomationLock());
        if (!automationHeld.IsHolding())
        {
            KeepPendingHostValue(index, value);
            return;
        }
        // With a host interface the limit is GetParameterCount(), even where automation has more
        // entries than the host may address.
        if (hostInterface != nullptr && (index < 0 || index >= GetParameterCount()))
            return;
        if (index < 0 || index >= automation.GetCount())
            return;
        MAutomaton& record = automation[index];
        MParameter* const parameter = record.parameter;
        if (parameter == nullptr)
            return;
        // A parameter of a nested plug-in goes to its owner. Most belong to
        // this plug-in itself: the pointer comparison spares them the cast,
        // which costs as much as the rest of the request.
        MPlugin* const ownerPlugin = parameter->GetOwner();
        if (ownerPlugin != nullptr && ownerPlugin != static_cast<MPlugin*>(this))
            if (auto* const owner = dynamic_cast<MAudioPluginBase*>(ownerPlugin); owner != nullptr)
            {
                // The owner numbers its parameters on its own, so the index is translated before
                // the request is repeated there. A parameter the owner does not know is dropped.
                int const inner = owner->GetParameterIndex(*parameter);
                if (inner >= 0)
                    owner->ProcessHostAutomationRequest(offset, inner, value);
                return;
            }
        // The host knows this value: its echo must not come back to the
        // host as a gesture or as an undo step.
        record.SetLastSent(value);
        // The edited value jumps to the target here; the processing value follows below, at once
        // or by a ramp. When the edit changes nothing, there is nothing to follow.
        if (!parameter->SetParameterEdited(value))
            return;
        // A stepped parameter has no meaningful values between its steps, and before the first
        // block after a set-up there is no sound to glide in. Both take the edited value directly,
        // as the parameter stored it.
        if (parameter->IsStepped() || (baseProcessingFlags & BaseProcessingNoBlockSinceSetup) != 0)
            parameter->SetParameterProcessing(parameter->GetParameterEdited());
        else
            ScheduleAutomationEvent(offset, index, value);
    }
    MCATCHALL("MAudioPluginBase::ProcessHostAutomationRequest")
}

// Block side of ProcessHostValueBesideBlocks: brings the processing value after an edited value
// that is already set. The glide is given NoOffset, so it ends with the current block. A nested
// plug-in's parameter still lacks its edited value and goes through the full request instead.
void MAudioPluginBase::ApplyQueuedHostValue(int index, double value)
{
    if (index < 0 || index >= automation.GetCount() || automation[index].parameter == nullptr)
        return;
    MParameter& parameter = *automation[index].parameter;
    MPlugin* const ownerPlugin = parameter.GetOwner();
    if (ownerPlugin != nullptr && ownerPlugin != static_cast<MPlugin*>(this))
    {
        ProcessHostAutomationRequest(0, index, value);
        return;
    }
    // The edited value was set when the host gave it.
    if (parameter.IsStepped() || (baseProcessingFlags & BaseProcessingNoBlockSinceSetup) != 0)
        parameter.SetParameterProcessing(value);
    else
        ScheduleAutomationEvent(NoOffset, index, value);
}

void MAudioPluginBase::ApplyPendingHostAutomation()
{
    // A block with nothing pending leaves here after one atomic load, without touching the lock.
    if (!pendingHostValuesSet.load(std::memory_order_acquire))
        return;
    MTryLocker pending(pendingHostLock);
    // The flag is still set when the lock is taken, so the next block tries again.
    if (!pending.IsHolding())
        return;
    pendingHostValuesSet.store(false, std::memory_order_release);
    for (int i = 0; i < pendingGlides.GetCount() && i < automation.GetCount(); ++i)
        if (pendingGlides[i] != 0)
        {
            pendingGlides[i] = 0;
            // The glide mark carries no value. The edited value is read now, so several loads
            // before this block make one glide to the newest of them.
            if (MParameter* const parameter = automation[i].parameter)
                ScheduleAutomationEventEdited(i, parameter->GetParameterEdited());
        }
    for (int i = 0; i < pendingHostValues.GetCount(); ++i)
    {
        double const v = pendingHostValues[i];
        if (std::isnan(v))
            continue;
        // Emptied before the replay; done afterwards, it would wipe a value parked again in the
        // meantime.
        pendingHostValues[i] = std::numeric_limits<double>::quiet_NaN();
        // The offset was not kept with the value, so a replayed value applies at position 0.
        ProcessHostAutomationRequest(0, i, v);
    }
}

// Sets a batch of edited values while blocks may be running. The processing values are left alone:
// each changed parameter is marked in pendingGlides, and ApplyPendingHostAutomation starts its
// ramp in the next block. A return inside the lambda skips just that entry.
void MAudioPluginBase::LoadValuesBesideBlocks(int const* indices, double const* values, int count)
{
    // While this counter is above zero SendAutomation returns at once, so the loaded values do not
    // go back to the host as edits.
    automationOut.fetch_add(1, std::memory_order_acq_rel);
    for (int k = 0; k < count; ++k)
        MCatchAll("MAudioPluginBase::LoadValuesBesideBlocks",
                  [&]
                  {
                      int const index = indices[k];
                      if (index < 0 || index >= automation.GetCount() || std::isnan(values[k]))
                          return;
                      MAutomaton& record = automation[index];
                      MParameter* const parameter = record.parameter;
                      if (parameter == nullptr)
                          return;
                      auto* const owner = dynamic_cast<MAudioPluginBase*>(parameter->GetOwner());
                      if (owner != nullptr && owner != this)
                      {
                          int const inner = owner->GetParameterIndex(*parameter);
                          if (inner >= 0)
                              owner->LoadValuesBesideBlocks(&inner, &values[k], 1);
                          return;
                      }
                      double const before = parameter->GetParameterEdited();
                      parameter->SetParameterEdited(values[k]);
                      // Read back instead of using values[k], because the parameter may store
                      // something other than what it was given. LastSent has to match the stored
                      // value, or the next comparison would see a change.
                      double const now = parameter->GetParameterEdited();
                      record.SetLastSent(now);
                      if (now == before)
                          return;
                      MLockerT<1> pending(pendingHostLock);
                      if (index < pendingGlides.GetCount())
                      {
                          pendingGlides[index] = 1;
                          pendingHostValuesSet.store(true, std::memory_order_release);
                      }
                  });
    // fetch_sub returns the count before the subtraction: a result of 0 means the counter is now
    // -1, and it is put back to 0.
    if (automationOut.fetch_sub(1, std::memory_order_acq_rel) <= 0)
        automationOut.store(0, std::memory_order_release);
}

// False until a block has run since the set-up, whatever the time stamp says.
bool MAudioPluginBase::IsRunningBlocks() const
{
    if (!blockSinceSetup.load(std::memory_order_acquire))
        return false;
    // A stamp a millisecond ahead of the reading is a block running now,
    // not a stopped host.
    return MillisecondsFromLastBlock() < 250;
}

// The distance is the same in both directions: a stamp 1 ms ahead gives 1, one 400 ms old gives
// 400. IsRunningBlocks compares it with 250, ScheduleEditRamp with 1025.
std::int64_t MAudioPluginBase::MillisecondsFromLastBlock() const
{
    std::int64_t const idle = MPluginMilliseconds() - lastBlockTime.load(std::memory_order_relaxed);
    return idle < 0 ? -idle : idle;
}

// ---------------------------------------------------------------------------
// the queue

void MAudioPluginBase::ScheduleAutomationEvent(int offset, int index, double value)
{
    try
    {
        // Unlike the host request this waits for the lock. ProcessHostAutomationRequest arrives
        // here already holding it, so the lock must let the same thread in twice.
        MLockerT<1> lock(GetAutomationLock());
        if (index < 0 || index >= automation.GetCount() || automation[index].parameter == nullptr)
            return;
        MParameter& parameter = *automation[index].parameter;
        if (offset < 1 || !sampleAccurateEvents || asleep || parameter.HasFlag(MParameter::FlagImmediateAutomation))
        {
            try
            {
                if (std::fabs(parameter.GetParameterProcessing() - value) >= Tolerance)
                    parameter.SetParameterProcessing(value);
            }
            MCATCHALL("MAudioPluginBase::SetParameterEdited")
            return;
        }
        int position;
        if (offset == NoOffset)
        {
            // The length of the block is not known yet. NoOffset stands in for it until
            // InterpolationPrepare sees the flag and fills in the real length.
            position = NoOffset;
            endOfBlockPointPending = 1;
        }
        else
        {
            // Converts host samples to the queue's positions: offset 100 with multiplier 4 and
            // shift 0 gives 400. The sum is made in 64 bits and capped one below NoOffset, so a
            // very large offset is not mistaken for the end-of-block mark.
            long long const p = static_cast<long long>(offset) * eventTimeMultiplier + eventTimeShift;
            position = p >= NoOffset ? NoOffset - 1 : static_cast<int>(p);
        }
        // A parameter has at most one event in the queue, holding its whole trajectory; a second
        // one would write a competing value in each sub-block.
        MAutomationEvent* event = automationQueue.head;
        while (event != nullptr && event->index != index)
            event = event->next;
        if (event == nullptr)
        {
            // Tested only without a queued event. With one, the processing value may just be
            // passing the new target on its way elsewhere.
            double const current = parameter.GetParameterProcessing();
            if (std::fabs(current - value) < Tolerance)
                return;
            event = TakeFreeEvent();
            if (event == nullptr)
            {
                // A parameter registered since the last set-up has no event
                // yet: the audio thread never allocates, the value applies.
                if (MRealTimeScope::IsActive())
                {
                    parameter.SetParameterProcessing(value);
                    return;
                }
                // Off the audio thread a missing event may come from the heap; once finished it
                // joins freeEvents like the others.
                event = new MAutomationEvent();
            }
            event->index = index;
            event->fineStep = parameter.HasFlag(MParameter::FlagFineStep);
            // Point 0 is the start of the line, at the value heard now, so the glide has no jump.
            // From 0.2 to 0.8 at position 400, the parameter stands at 0.5 at position 200.
            event->offsets[0] = 0;
            event->values[0] = current;
            event->offsets[1] = position;
            event->values[1] = value;
            event->pointCount = 2;
            automationQueue.PushFront(event);
            return;
        }
        int const n = event->pointCount;
        if (position == NoOffset)
        {
            event->offsets[1] = NoOffset;
            event->values[1] = value;
            return;
        }
        if (n >= MAutomationEvent::MaxPoints)
        {
            event->offsets[MAutomationEvent::MaxPoints - 1] = position;
            event->values[MAutomationEvent::MaxPoints - 1] = value;
            return;
        }
        // A later value overrides the queued tail of the trajectory, and a
        // point at the position of a queued one replaces it.
        int i = 1;
        // Starts at 1 because point 0 is the start, not a target. With room left and points at 0,
        // 100 and 200, a new one at 150 replaces the last and leaves three; one at 50 drops both
        // targets and leaves two.
        while (i < n && event->offsets[i] < position)
            ++i;
        event->offsets[i] = position;
        event->values[i] = value;
        event->pointCount = i + 1;
    }
    MCATCHALL("ScheduleAutomationEvent")
}

// Tells whether an edit may go through editRamps: only for the host's own plug-in, off the audio
// thread, and while it accepts queued edits. A false from the last return also means that waiting
// edits were applied on this thread, so the caller can go on directly without overtaking them.
bool MAudioPluginBase::QueuesEditorEditOf(int index)
{
    MAudioPlugin* const top = hostInterface != nullptr ? hostInterface->GetPlugin() : nullptr;
    if (top == nullptr || static_cast<MAudioPluginBase*>(top) != this || MRealTimeScope::IsActive())
        return false;
    if (index >= 0 && index < editRamps.GetValueCount() && top->QueuesEditorEdits())
        return true;
    // What is still queued comes before an edit made here.
    if (top->HasEditorEdits())
        top->TakeEditorEditsHere();
    return false;
}

// When the edit may not be queued or the queue is full, it falls back to ScheduleEditRamp, which
// does take the automation lock.
void MAudioPluginBase::ScheduleAutomationEventEdited(int index, double value)
{
    // The editor's edit of the host's plug-in while it plays: the block
    // schedules the ramp at its start, without the automation lock here.
    if (QueuesEditorEditOf(index) && editRamps.Push(index, value))
        return;
    ScheduleEditRamp(index, value);
}

void MAudioPluginBase::SetEditedAtOnce(int index, double value)
{
    MParameter* const parameter = index >= 0 && index < automation.GetCount() ? automation[index].parameter : nullptr;
    if (parameter == nullptr)
        return;
    // While the host plays, the next block drops a ramp of the parameter
    // still queued and sets the value, after the edits queued before this
    // one; the blocks' lock is not taken here.
    if (QueuesEditorEditOf(index))
    {
        // The edited value changes now, on the calling thread; the queue carries just the
        // processing side, and nothing when the edit changed nothing.
        if (parameter->SetParameterEdited(value))
            editRamps.Push(index, AtOnceEdit(value));
        return;
    }
    // A ramp of the parameter still queued would move it away again.
    MLockerT<1> lock(GetAutomationLock());
    // Both values change under one hold of the automation lock, so InterpolationProcess cannot
    // step an old ramp in between.
    if (parameter->SetParameterEdited(value))
        SetProcessingAtOnce(index, value);
}

// Ramps exist only as long as blocks move them along. If the last block is 1025 ms or more away,
// the value is set directly, since a queued ramp might not advance.
void MAudioPluginBase::ScheduleEditRamp(int index, double value)
{
    if (MillisecondsFromLastBlock() < 1025)
    {
        // The ramp goes in as a host offset: 20 ms of host samples, whatever
        // the oversampling factor.
        int const k = eventTimeMultiplier > 1 ? eventTimeMultiplier : 1;
        // Divided here because ScheduleAutomationEvent multiplies again: a ramp length of 3840
        // with factor 4 goes in as 960 and comes out as 3840 plus the shift.
        int const offset = editRampLength / k;
        // At least 1, as an offset below 1 means "apply immediately" there and the ramp would be
        // lost.
        ScheduleAutomationEvent(offset > 0 ? offset : 1, index, value);
        return;
    }
    SetProcessingAtOnce(index, value);
}

// The queued ramp goes first; if it stayed, its next evaluation would overwrite the value set
// here.
void MAudioPluginBase::SetProcessingAtOnce(int index, double value)
{
    RemoveAutomationEventsForParameter(index);
    if (index >= 0 && index < automation.GetCount() && automation[index].parameter != nullptr)
        automation[index].parameter->SetParameterProcessing(value);
}

// ---------------------------------------------------------------------------
// interpolation

void MAudioPluginBase::EvaluateAutomationEvent(MAutomationEvent& event)
{
    // Fewer than two points make no line. Positions are relative to the start of the coming
    // sub-block, so the value wanted is the one at position 0.
    if (event.pointCount < 2 || event.index < 0 || event.index >= automation.GetCount())
        return;
    double v;
    int const p0 = event.offsets[0];
    int const p1 = event.offsets[1];
    // The trajectory begins later, so its first value is held until then.
    if (p0 > 0)
        v = event.values[0];
    else
    {
        double const d = static_cast<double>(p1) - static_cast<double>(p0);
        // The distance travelled so far. Points at -100 and 300 with values 0.2 and 0.6 give d =
        // 400, e = 100 and v = 0.3. If the target is already behind, e is the full length, so the
        // line is not extended past it.
        double const e = p1 < 0 ? d : -static_cast<double>(p0);
        // Two points at the same position have no slope; taking the target avoids a division by
        // zero.
        v = d > 0.0 ? event.values[0] + e * (event.values[1] - event.values[0]) / d : event.values[1];
    }
    MParameter* const parameter = automation[event.index].parameter;
    if (parameter != nullptr)
        parameter->SetParameterProcessing(Clamp01(v));
}

// The next position where the line can bend: its start if still ahead, otherwise its target.
// Sub-blocks are cut there, so that a point falls on the start of a sub-block and its exact value
// is applied.
int MAudioPluginBase::NextBoundary(MAutomationEvent const& event)
{
    return event.offsets[0] > 0 ? event.offsets[0] : event.offsets[1];
}

// Call at the start of a block. It applies the values for position 0 and returns the length of the
// first sub-block, at most the smaller of preferred and length.
int MAudioPluginBase::InterpolationPrepare(int length, int& preferred, int fine)
{
    int n = preferred < length ? preferred : length;
    try
    {
        MLockerT<1> lock(GetAutomationLock());
        if (HasBaseFlag(BaseFlagFlushRequested) || automationQueue.head == nullptr)
        {
            // Cleared also when the queue is empty; otherwise an old flush request would cut short
            // ramps scheduled later.
            SetBaseFlag(BaseFlagFlushRequested, false);
            for (MAutomationEvent* e = automationQueue.head; e != nullptr; e = e->next)
                if (e->pointCount > 0 && e->index >= 0 && e->index < automation.GetCount() &&
                    automation[e->index].parameter != nullptr)
                    automation[e->index].parameter->SetParameterProcessing(Clamp01(e->values[e->pointCount - 1]));
            if (automationQueue.head != nullptr)
                InterpolationClear();
            return n;
        }
        if (endOfBlockPointPending)
        {
            endOfBlockPointPending = 0;
            // The end-of-block marks become real positions: in a block of 512 the glide reaches
            // its target at 512.
            for (MAutomationEvent* e = automationQueue.head; e != nullptr; e = e->next)
                if (e->pointCount >= 2 && e->offsets[1] == NoOffset)
                    e->offsets[1] = length;
        }
        bool fineNeeded = false;
        for (MAutomationEvent* e = automationQueue.head; e != nullptr; e = e->next)
        {
            int const b = NextBoundary(*e);
            // A boundary of 0 would give an empty sub-block, hence the test for b > 0. With 64
            // preferred and a point at 20, the sub-block is 20 long.
            if (b > 0 && b < n)
                n = b;
            fineNeeded = fineNeeded || e->fineStep;
        }
        if (fineNeeded)
        {
            // Written back through the reference, so the caller learns of the fine step as well.
            // One queued parameter with fineStep is enough to ask for it.
            preferred = fine;
            if (fine < n)
                n = fine;
        }
        for (MAutomationEvent* e = automationQueue.head; e != nullptr; e = e->next)
            EvaluateAutomationEvent(*e);
    }
    MCATCHALL("MAudioPluginBase::InterpolationPrepare")
    return n;
}

// Call after a sub-block with the number of positions it covered. Time passes by moving the points
// towards and below 0, and the result is the length of the next sub-block, at most limit.
int MAudioPluginBase::InterpolationProcess(int done, int limit)
{
    int n = limit;
    try
    {
        MLockerT<1> lock(GetAutomationLock());
        MAutomationEvent* e = automationQueue.head;
        while (e != nullptr)
        {
            // Read before the event can move to freeEvents, where its links belong to another
            // list.
            MAutomationEvent* const next = e->next;
            for (int i = 0; i < e->pointCount; ++i)
                if (e->offsets[i] != NoOffset)
                    e->offsets[i] -= done;
            // Evaluated before finished points are dropped: with the target at exactly 0 this
            // writes the target value, and the event can then retire.
            EvaluateAutomationEvent(*e);
            bool complete = false;
            // A reached target becomes the start of the next segment: points at -64, 0 and 100
            // become 0 and 100. The loop repeats in case several points have passed; with two
            // points left, reaching the second ends the trajectory.
            while (e->pointCount >= 2 && e->offsets[1] <= 0)
            {
                if (e->pointCount >= 3)
                {
                    for (int i = 1; i < e->pointCount; ++i)
                    {
                        e->offsets[i - 1] = e->offsets[i];
                        e->values[i - 1] = e->values[i];
                    }
                    --e->pointCount;
                }
                else
                {
                    complete = true;
                    break;
                }
            }
            if (complete || e->pointCount < 2)
            {
                automationQueue.Unlink(e);
                // An event in freeEvents has no points; ScheduleAutomationEvent fills in the first
                // two when it takes the event again.
                e->pointCount = 0;
                freeEvents.PushFront(e);
            }
            else
            {
                int const b = NextBoundary(*e);
                if (b > 0 && b < n)
                    n = b;
            }
            e = next;
        }
    }
    MCATCHALL("MAudioPluginBase::InterpolationProcess")
    return n;
}

// Ends the block: writes each value once more and retires the events whose last target has been
// reached. It does not move the positions, and trajectories with points still ahead stay queued
// for later blocks.
void MAudioPluginBase::InterpolationFinish()
{
    try
    {
        MLockerT<1> lock(GetAutomationLock());
        MAutomationEvent* e = automationQueue.head;
        while (e != nullptr)
        {
            MAutomationEvent* const next = e->next;
            EvaluateAutomationEvent(*e);
            if (e->pointCount <= 2 && (e->pointCount < 2 || e->offsets[1] <= 0))
            {
                automationQueue.Unlink(e);
                e->pointCount = 0;
                freeEvents.PushFront(e);
            }
            e = next;
        }
    }
    MCATCHALL("MAudioPluginBase::InterpolationFinish")
}

// ---------------------------------------------------------------------------
// MIDI

bool MAudioPluginBase::ScheduleMIDIEvent(int offset, char* message)
{
    try
    {
        if (message == nullptr)
            return false;
        // Set-up resizes the list under the processing lock.
        MTryLocker processing(GetProcessingLock());
        // Refuses instead of waiting while a set-up or another holder has the lock. False tells
        // the caller that the message was not queued.
        if (!processing.IsHolding())
            return false;
        // A full list refuses new events: dropping the queued ones would lose
        // their note-offs.
        if (midiEventQueue.GetCount() >= MaxPendingMIDIEvents ||
            midiEventQueue.GetCount() >= midiEventQueue.GetCapacity())
            return false;
        // Placed after the capacity test, so an event the queue refuses is not passed through
        // either.
        if (midiThru && hostInterface != nullptr)
            hostInterface->GenerateMIDIEvent(offset, message); // thru keeps the host offset
        // The same conversion as for automation, so that a note and a value given at the same host
        // offset meet at the same position.
        long long const p = static_cast<long long>(offset) * eventTimeMultiplier + eventTimeShift;
        MIDIEvent event;
        event.position = p > NoOffset ? NoOffset : static_cast<std::int32_t>(p);
        // Four bytes are read whatever the message, so the caller's buffer must hold four even for
        // a shorter one.
        for (int i = 0; i < 4; ++i)
            event.bytes[i] = static_cast<std::uint8_t>(message[i]);
        midiEventQueue.Add(event);
        return true;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        // MException is swallowed quietly and other exceptions are reported; in both cases the
        // caller gets false.
        MReportUnexpectedException("ScheduleMIDIEvent");
    }
    return false;
}

void MAudioPlugin::GenerateMIDIEvent(int offset, char* message)
{
    // An offset inside a sub-block becomes one inside the whole block: 10 in a sub-block that
    // begins at 64 goes out as 74.
    if (hostInterface != nullptr)
        hostInterface->GenerateMIDIEvent(offset + subBlockOffset, message);
}

// ---------------------------------------------------------------------------
// outgoing values

void MAudioPluginBase::SendAutomation(int index, double value)
{
    // automationOut is above zero while LoadValuesBesideBlocks or SendAllAutomation runs; they
    // keep LastSent up to date themselves.
    if (hostInterface == nullptr || automationOut.load(std::memory_order_acquire) > 0)
        return;
    if (index < 0 || index >= automation.GetCount())
        return;
    MAutomaton& record = automation[index];
    // Drops echoes: a value that came from the host was stored in LastSent before the edit that
    // leads here.
    if (std::fabs(value - record.LastSent()) < Tolerance)
        return;
    if (MRealTimeScope::IsActive())
    {
        // The interface keeps it for its timer, which sends it (and records
        // the undo step) on the main thread.
        if (index < GetParameterCount())
            hostInterface->SendAutomation(index, value);
        return;
    }
    // Parameters beyond the host's range are not sent, but their undo step and LastSent are still
    // recorded below.
    if (index < GetParameterCount())
        hostInterface->SendAutomation(index, value);
    // Needs the value from before the change, so it must come ahead of SetLastSent.
    UndoStore(index, record.LastSent());
    record.SetLastSent(value);
}

// The listeners of valueEvent are told even when the base class sent nothing, but not from the
// audio thread.
void MAudioPlugin::SendAutomation(int index, double value)
{
    MAudioPluginBase::SendAutomation(index, value);
    if (!MRealTimeScope::IsActive())
        ProcessParameterTouch(index, value);
}

// Brings the host up to date after many values changed at once: only those that differ from
// LastSent are reported, without undo steps. Without a host interface, the OnSendAutomation
// listeners of all parameters run instead, changed or not.
void MAudioPluginBase::SendAllAutomation()
{
    // Keeps SendAutomation quiet, in case the host answers a change by setting the parameter
    // again.
    automationOut.fetch_add(1, std::memory_order_acq_rel);
    try
    {
        if (hostInterface != nullptr)
        {
            int const count = GetParameterCount();
            for (int i = 0; i < count && i < automation.GetCount(); ++i)
            {
                MAutomaton& record = automation[i];
                if (record.parameter == nullptr)
                    continue;
                double const r = record.parameter->GetParameterEdited();
                if (std::fabs(r - record.LastSent()) >= Tolerance)
                {
                    hostInterface->ChangeParameterValue(i, r);
                    hostInterface->NoteHostValue(i, r);
                    record.SetLastSent(r);
                }
            }
            hostInterface->FinishAllAutomation();
        }
        else
        {
            for (int i = 0; i < automation.GetCount(); ++i)
                if (automation[i].parameter != nullptr)
                {
                    MOnNotifyParams record;
                    automation[i].parameter->OnSendAutomation.ExecuteImmediately(record);
                }
        }
    }
    MCATCHALL("MAudioPluginInterface::SendAllAutomation")
    int expected = automationOut.load(std::memory_order_acquire);
    // Runs after the catch, so an exception does not leave sending blocked. The exchange lowers
    // the count without passing zero: 2 becomes 1, and 0 stays 0. A failed attempt reloads
    // expected and tries again.
    while (!automationOut.compare_exchange_weak(expected, expected > 0 ? expected - 1 : 0, std::memory_order_acq_rel))
    {
    }
}

// ---------------------------------------------------------------------------
// touches

void MAudioPluginBase::TouchAutomation(int index, MSystemEventParams& event)
{
    try
    {
        if (hostInterface != nullptr)
            hostInterface->TouchAutomation(index, event);
        // A position without a parameter still reports its touch, with the value 0.
        double v = 0.0;
        if (index >= 0 && index < automation.GetCount() && automation[index].parameter != nullptr)
            v = automation[index].parameter->GetParameterEdited();
        if (event.type == MSystemEventParams::LeftPress)
            ProcessParameterTouch(index, v);
        else if (event.type == MSystemEventParams::LeftRelease)
            ProcessParameterUnTouch(index, v);
        else if (event.type == MSystemEventParams::RightRelease)
        {
            MPluginWindowSystemOptions* const options = MPluginWindowSystemOptions::Installed.Get();
            bool const option = options != nullptr && options->RightClickDefault();
            bool const modified = (event.flags & (MSystemEventParams::FlagShift | MSystemEventParams::FlagOption |
                                                  MSystemEventParams::FlagCommand)) != 0;
            // The handler runs if RightClickDefault is on and a modifier key is held, or if it is
            // off and none is. The event is used up only when the handler returns true; otherwise
            // it keeps its type for whoever looks at it next.
            if (option == modified && event.control != nullptr && ProcessParameterRClick(index, *event.control))
                event.type = MSystemEventParams::TypeNone;
        }
    }
    MCATCHALL("MAudioPluginBase::Parameter::TouchAutomation")
}

void MAudioPlugin::ProcessParameterTouch(int index, double value)
{
    MOnItemParams<double> record(nullptr, nullptr, index, value);
    valueEvent.ExecuteImmediately(record);
}

void MAudioPlugin::ProcessParameterUnTouch(int index, double value)
{
    MAudioPluginBase::ProcessParameterUnTouch(index, value);
}

// ---------------------------------------------------------------------------
// parameter links

void MAudioPlugin::UpdatePluginParameterAssociations()
{
    // The same five groups are searched by IsParameterAttached; a new kind of link has to be added
    // in both places. Only paramLock may be absent.
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->UpdateParameterAssociation();
    for (int i = 0; i < lfos.GetCount(); ++i)
        lfos[i]->UpdateParameterAssociation();
    if (paramLock != nullptr)
        paramLock->UpdateParameterAssociation();
    for (int i = 0; i < controllers.GetCount(); ++i)
        controllers[i]->UpdateParameterAssociation();
    for (int i = 0; i < noteControllers.GetCount(); ++i)
        noteControllers[i]->UpdateParameterAssociation();
}

// Asks the groups in turn and stops at the first link found, so true does not tell which group
// holds the parameter or whether several do.
bool MAudioPlugin::IsParameterAttached(MParameter& parameter)
{
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        if (multiParameters[i]->IsAttachedTo(parameter))
            return true;
    for (int i = 0; i < lfos.GetCount(); ++i)
        if (lfos[i]->IsAttachedTo(parameter))
            return true;
    if (paramLock != nullptr && paramLock->IsAttachedTo(parameter))
        return true;
    for (int i = 0; i < controllers.GetCount(); ++i)
        if (controllers[i]->IsAttachedTo(parameter))
            return true;
    for (int i = 0; i < noteControllers.GetCount(); ++i)
        if (noteControllers[i]->IsAttachedTo(parameter))
            return true;
    return false;
}
