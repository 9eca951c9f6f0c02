#include "core/MAudioPluginBase.h"

#include <chrono>
#include <cmath>

#include "MPlatformClock.h"
#include "MPluginServices.h"
#include "core/MAudioPluginInterface.h"
#include "core/MPluginFeedbackState.h"
#include "core/MSetupPass.h"
#include "memory/MVirtualMemory.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"

signed char MAudioPluginBase::AutomationCompatibilityMode = -1;

std::int64_t MPluginMilliseconds() noexcept
{
    return MPlatformMilliseconds();
}

// ---------------------------------------------------------------------------
// automation event lists

void MAudioPluginBase::MAutomationEventList::PushBack(MAutomationEvent* event)
{
    event->previous = tail;
    event->next = nullptr;
    if (tail != nullptr)
        tail->next = event;
    else
        head = event;
    tail = event;
    ++count;
}

void MAudioPluginBase::MAutomationEventList::PushFront(MAutomationEvent* event)
{
    event->previous = nullptr;
    event->next = head;
    if (head != nullptr)
        head->previous = event;
    else
        tail = event;
    head = event;
    ++count;
}

void MAudioPluginBase::MAutomationEventList::Unlink(MAutomationEvent* event)
{
    if (event->previous != nullptr)
        event->previous->next = event->next;
    else
        head = event->next;
    if (event->next != nullptr)
        event->next->previous = event->previous;
    else
        tail = event->previous;
    event->previous = nullptr;
    event->next = nullptr;
    --count;
}

void MAudioPluginBase::MAutomationEventList::DeleteAll()
{
    while (head != nullptr)
    {
        MAutomationEvent* const next = head->next;
        // Events of the plug-in's storage go with their block.
        if (!head->stored)
            delete head;
        head = next;
    }
    tail = nullptr;
    count = 0;
}

// ---------------------------------------------------------------------------
// construction

MAudioPluginBase::MAudioPluginBase(MPluginCreateParams& params) : MPlugin(params)
{
    lastBlockTime.store(MPluginMilliseconds(), std::memory_order_relaxed);
    editRamps.SetPostedFlag(&editorEditsPosted);
    editorNotes.SetPostedFlag(&editorEditsPosted);
    midiEventQueue.AllocateSpecific(16);
    GetShared().midiOut = static_cast<MMIDIOutBase*>(this);
    setupGUIEvent.Add(this, &MAudioPluginBase::OnSetupGUIHandler);
    prepareGUIEvent.Add(this, &MAudioPluginBase::OnPrepareGUIHandler);
    panicEvent.Add(this, &MAudioPluginBase::OnPanicHandler);
    programChangeEvent.Add(this, &MAudioPluginBase::OnProgramChangeHandler);
    parameterSetChangeEvent.Add(this, &MAudioPluginBase::OnParameterSetChangeHandler);
    parameterSetChangeAfterEvent.Add(this, &MAudioPluginBase::OnParameterSetChangeAfterHandler);
    programChangeServeEvent.Add(this, &MAudioPluginBase::OnProgramChangeServeHandler);
}

MAudioPluginBase::~MAudioPluginBase()
{
    ClearParameters();
    automationQueue.DeleteAll();
    freeEvents.DeleteAll();
    ReleaseEventBlocks();
    // The rest goes in reverse order of declaration; the event target of
    // MPresetBase detaches every handler still registered for the object.
}

// ---------------------------------------------------------------------------
// default virtual operations

int MAudioPluginBase::GetCurrentOutputBusCount()
{
    return outputBusCount;
}

void MAudioPluginBase::HostInfoChanged() {}

MStringT<60> MAudioPluginBase::GetInputBusName(int bus)
{
    if (inputBusCount == 2)
        return bus == 1 ? MStringT<60>("Sidechain") : MStringT<60>("In");
    if (inputBusCount == 1)
        return MStringT<60>("In");
    MStringT<60> text("In ");
    text << MStringT<60>(static_cast<long long>(bus) + 1);
    return text;
}

MStringT<60> MAudioPluginBase::GetOutputBusName(int bus)
{
    if (outputBusCount < 2)
        return MStringT<60>("Out");
    MStringT<60> text("Out ");
    text << MStringT<60>(static_cast<long long>(bus) + 1);
    return text;
}

void MAudioPluginBase::Setup_Locked()
{
    MMIDIState& state = midiState;
    state.ResetReported();

    double const r = sampleRate;
    meterDecay = std::fabs(r) >= 1e-10 ? std::exp(-1.0 / r) : 0.0;
    meterFall = 40.0 / r;

    {
        MSetupPass const pass(*this);
        for (int i = 0; i < automation.GetCount(); ++i)
            automation[i].parameter->InitializeByEdited();
    }
    CopyValuesToPrevious();
    InterpolationClear();
    SetUpdateNeeded();
    setupGUIEvent.ExecuteOnceNoCheck(&MEventProcessor::Global, MOnNotifyParams());
    pluginEvent.ExecuteOnceNoCheck(&MEventProcessor::Global, MOnNotifyParams());
}

void MAudioPluginBase::CopyValuesToPrevious()
{
    for (int i = 0; i < parameters.GetCount(); ++i)
        parameters[i]->CopyValueToPrevious();
    previousCopies.fetch_add(1, std::memory_order_release);
}

void MAudioPluginBase::SetupGUI()
{
    for (int i = 0; i < parameters.GetCount(); ++i)
        parameters[i]->SetupGUI();
    PrepareGUI();
    UpdateUndoButtons();
    UpdateParameterNames(false);
}

void MAudioPluginBase::PrepareGUI() {}

void MAudioPluginBase::Panic()
{
    SetBaseFlag(BaseFlagFlushRequested, true);
}

void MAudioPluginBase::ProgramChange(int, int) {}

void MAudioPluginBase::ProcessBasicPlugin(float**, float**, int) {}

void MAudioPluginBase::ProcessUpdate() {}

int MAudioPluginBase::GetLatency()
{
    return 0;
}

int MAudioPluginBase::GetTailSamples()
{
    return -1;
}

void MAudioPluginBase::ProcessSpace(int) {}

bool MAudioPluginBase::GetKeyName(int, int, MStringT<60>&)
{
    return false;
}

void MAudioPluginBase::DestroyVoices() {}

char MAudioPluginBase::UpdateParameterSet()
{
    return 0;
}

void MAudioPluginBase::PostProcessParameters() {}

void MAudioPluginBase::InitializeParametersAfterChange()
{
    InitializeParameters(true);
}

void MAudioPluginBase::UpdatePluginParameterAssociations() {}

int MAudioPluginBase::GetParameterCount() const
{
    return hostVisibleCount;
}

bool MAudioPluginBase::IsParameterUsed(int)
{
    return true;
}

bool MAudioPluginBase::IsParameterAttached(MParameter&)
{
    return false;
}

bool MAudioPluginBase::IsRandomParameterAllowed(int)
{
    return true;
}

void MAudioPluginBase::ProcessParameterTouch(int, double) {}

void MAudioPluginBase::ProcessParameterUnTouch(int, double)
{
    openUndoGroup = nullptr;
}

bool MAudioPluginBase::ProcessParameterRClick(int, MControl&)
{
    return false;
}

void MAudioPluginBase::GenerateMIDIEvent(int, char*) {}

// ---------------------------------------------------------------------------
// lifecycle

void MAudioPluginBase::InitializePlugin()
{
    InitializeParameters(true);
    parameterNamesHash = GetParameterNamesHash();
}

void MAudioPluginBase::DestroyPlugin()
{
    MPlugin::DestroyPlugin();
    ClearParameters();
}

void MAudioPluginBase::InitFeedback()
{
    GetShared().EnsureFeedbackState();
}

void MAudioPluginBase::InterpolationClear()
{
    MLockerT<1> lock(GetAutomationLock());
    while (automationQueue.head != nullptr)
    {
        MAutomationEvent* const event = automationQueue.head;
        automationQueue.Unlink(event);
        event->pointCount = 0;
        freeEvents.PushBack(event);
    }
    interpolationPosition = 0;
    endOfBlockPointPending = 0;
}

// ---------------------------------------------------------------------------
// automation steps behind the registry's handlers

void MAudioPluginBase::RemoveAutomationEventsForParameter(int index)
{
    MLockerT<1> lock(GetAutomationLock());
    for (MAutomationEvent* event = automationQueue.head; event != nullptr; event = event->next)
        if (event->index == index)
        {
            automationQueue.Unlink(event);
            event->pointCount = 0;
            freeEvents.PushBack(event);
            return;
        }
}

// ---------------------------------------------------------------------------
// program changes

void MAudioPluginBase::ProcessProgramChange(int offset, double position, char channel, char program)
{
    MMIDIProcessorBase::ProcessProgramChange(offset, position, channel, program);
    if (programChangeEventSwitch == 0 || programChangeEvent.GetHandlerCount() == 0)
        return;
    int const value = (static_cast<int>(static_cast<signed char>(channel)) << 8) |
                      static_cast<int>(static_cast<signed char>(program));
    programChanges.Push(value);
    programChangeServeRequested.store(true, std::memory_order_release);
    ServicePendingNotifications();
}

void MAudioPluginBase::ServicePendingNotifications()
{
    if (!programChangeServeRequested.load(std::memory_order_acquire))
        return;
    MLock* const eventLock = MEventSynchronizer::GetEventLock();
    if (eventLock != nullptr && !eventLock->Enter(false, 1, false))
        return;
    // The lock is recursive: the event takes it again inside.
    programChangeServeRequested.store(false, std::memory_order_release);
    programChangeServeEvent.ExecuteOnceNoCheck(&MEventProcessor::Global, MOnNotifyParams());
    if (eventLock != nullptr)
        eventLock->Exit(1);
}

void MAudioPluginBase::OnProgramChangeServeHandler(MOnNotifyParams&)
{
    int value = 0;
    while (programChanges.Pop(value))
    {
        MOnItemParams<int> record(&MEventProcessor::Global, nullptr, value, value);
        programChangeEvent.ExecuteImmediately(record);
    }
}

// ---------------------------------------------------------------------------
// handlers

void MAudioPluginBase::OnSetupGUIHandler(MOnNotifyParams&)
{
    SetupGUI();
}

void MAudioPluginBase::OnPrepareGUIHandler(MOnNotifyParams&)
{
    PrepareGUI();
}

void MAudioPluginBase::OnPanicHandler(MOnNotifyParams&)
{
    Panic();
}

void MAudioPluginBase::OnProgramChangeHandler(MOnItemParams<int>& params)
{
    int const value = params.Item;
    ProgramChange(value & 255, value >> 8);
}

void MAudioPluginBase::OnParameterSetChangeHandler(MOnNotifyParams&)
{
    // Clearing the registry takes the parameter lock: it comes first.
    MLockerT<1> access(GetTopParameterAccessSynchronizer());
    MLockerT<1> processing(GetProcessingLock());
    MLockerT<1> automationLock(GetAutomationLock());
    ClearParameters();
    DestroyVoices();
}

void MAudioPluginBase::OnParameterSetChangeAfterHandler(MOnNotifyParams&)
{
    if (HasBaseFlag(BaseFlagInitialising))
        return;
    MLockerT<1> access(GetTopParameterAccessSynchronizer());
    MLockerT<1> processing(GetProcessingLock());
    MLockerT<1> automationLock(GetAutomationLock());
    InitializeParametersAfterChange();
}

int MAudioPluginBase::GetParameterByID(MStringT<60> const& id) const
{
    for (int i = 0; i < automation.GetCount(); ++i)
    {
        MParameter const* const parameter = automation[i].parameter;
        if (parameter != nullptr && MStringT<60>(parameter->GetIdentifier()) == id)
            return i;
    }
    return -1;
}
