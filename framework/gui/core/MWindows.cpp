/*
 * Drives the GUI's shared registry: the periodic tick, the counted list of styles, the invalidate
 * queue, the window system's lifetime and the cursor override. Controls put themselves on the
 * queue between ticks; OnTimer takes the whole queue over, invalidates those controls and then
 * lets every registered window act on the result. The style functions keep one list entry for each
 * counted reference, and a style change runs as PrepareChangeStyle, the change itself, then
 * UpdateStyle. The queue has a lock of its own, while the style list is changed under the globals'
 * GUI lock.
 */
#include "core/MWindows.h"

#include "MIpp.h"
#include "core/MControl.h"
#include "core/MControlPrivate.h"
#include "events/MDeferredNotification.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

using MControlPrivate::IndexOf;

// The statics (the settings among them) are in MWindowsSettings.cpp.

namespace MWindowsTick
{
// The thread's floating-point control word, put back when the tick ends:
// the tick runs on the host's main thread, whose own arithmetic must not
// inherit flush-to-zero from it.
class ControlWordKeeper
{
public:
    ControlWordKeeper()
    {
#if defined(__x86_64__) || defined(__i386__)
        // Saves the whole MXCSR register, so rounding mode and exception masks come back along
        // with the denormal bits. On other processors the keeper does nothing.
        saved = _mm_getcsr();
#endif
    }
    ~ControlWordKeeper()
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_setcsr(saved);
#endif
    }
    ControlWordKeeper(ControlWordKeeper const&) = delete;
    ControlWordKeeper& operator=(ControlWordKeeper const&) = delete;

private:
    [[maybe_unused]] unsigned saved = 0;
};
} // namespace MWindowsTick

MWindows::MWindows()
{
    // The settings come first because GetTimerPeriod reads FPS, which they may change.
    LoadGPUSettings();
    Start(GetTimerPeriod());
}

MWindows::~MWindows()
{
    // Stopping first keeps a tick from reaching the window system while it is being deleted; the
    // base class would stop the timer only after this body.
    Stop();
    delete WindowSystem;
    WindowSystem = nullptr;
}

void MWindows::Initialize(MWindowSystem* windowSystem)
{
    if (WindowSystem != nullptr)
        return;
    MWindowSystem* system = windowSystem;
    if (system == nullptr)
        system = CreateDefaultWindowSystem();
    if (system == nullptr)
        return;
    // Set before the system's own Initialize runs, so code called from there already finds it in
    // the registry. On an MException the pointer is cleared before the object is deleted.
    WindowSystem = system;
    try
    {
        system->Initialize(*this);
    }
    catch (MException const&)
    {
        WindowSystem = nullptr;
        delete system;
        throw;
    }
}

int MWindows::GetTimerPeriod()
{
    // The lower bound prevents a division by zero, and the upper one a period of 0, which would
    // fire only once. The division rounds down: 60 frames give 16 ms, 200 give 5 ms.
    std::int32_t const fps = FPS < 1 ? 1 : (FPS > 200 ? 200 : FPS);
    return 1000 / fps;
}

bool MWindows::PumpIfDue()
{
    return Instance != nullptr && Instance->timer.RunIfDue();
}

void MWindows::OnTimer()
{
    MCatchAll("MWindows::OnTimer",
              [this]
              {
                  MLockerT<1> tick(MGlobalsInstance.timerLock, true);
                  // Made before the two ipp calls, so it saves the thread's own setting, and
                  // destroyed before the timer lock is released.
                  MWindowsTick::ControlWordKeeper keeper;
                  ippSetDenormAreZeros(1);
                  ippSetFlushToZero(1, nullptr);
                  MTimer::OnTimer();
                  // What real-time threads queued (a host value's change
                  // to its controls, a meter's) joins the deferred events.
                  MDeferredNotification::ServicePending();
                  MEventProcessor::Global.ExecuteEvents();
                  MListT<MControl*, MItemType::Value, 1, 0> queued;
                  {
                      MLockerT<1> lock(InvalidateLock, true);
                      // The queue is emptied and the flags are cleared under one lock, but
                      // Invalidate runs after its release. A control queued during that pass is
                      // therefore accepted again and waits for the next tick.
                      InvalidateQueue.MoveTo(queued);
                      for (MControl* control : queued)
                          control->Set(MControl::ControlFlag::QueuedForInvalidate, false);
                  }
                  for (int i = 0; i < queued.GetCount(); ++i)
                      queued[i]->Invalidate();
                  for (int i = 0; i < Windows.GetCount(); ++i)
                      Windows[i]->PerformInvalidate();
              });
}

void MWindows::RegisterStyle(MStyle& style)
{
    MLockerT<1> lock(MGlobalsInstance.guiLock, true);
    // The same style may be listed several times: two registrations give two references and two
    // entries, which take two calls of ReleaseStyle to undo.
    style.AddReference();
    Styles.Add(&style);
}

namespace MWindowsStyles
{
// Takes the first entry of style off the list; false when there is none.
bool RemoveEntry(MPointerList<MStyle, 0>& styles, MStyle const& style)
{
    for (int i = 0; i < styles.GetCount(); ++i)
        if (styles[i] == &style)
        {
            styles.Delete(i);
            return true;
        }
    return false;
}
} // namespace MWindowsStyles

// Every entry of the list holds one reference: each release takes one entry
// with its reference, so the list never keeps a style that was deleted.
void MWindows::ReleaseStyle(MStyle& style)
{
    MLockerT<1> lock(MGlobalsInstance.guiLock, true);
    if (!MWindowsStyles::RemoveEntry(Styles, style))
        return;
    // The count is read before the release: at 2 the style loses one reference and lives on, at 1
    // it is deleted. Its entry has already left the list by then.
    if (style.GetReferenceCount() > 1)
        style.Release();
    else
        delete &style;
}

MStyle* MWindows::PrepareChangeStyle(MStyle& style)
{
    for (int i = 0; i < Windows.GetCount(); ++i)
        if (Windows[i]->GetMainStyle() == &style)
            Windows[i]->PrepareChangeStyle();
    MLockerT<1> lock(MGlobalsInstance.guiLock, true);
    if (style.GetReferenceCount() < 2)
        return &style;
    // The caller's reference and list entry move from the shared style to the copy, so the caller
    // must go on with the returned pointer. At least two references existed, so the Release below
    // is not the last one and style can still be read for its configuration.
    MStyle* const copy = style.Duplicate();
    RegisterStyle(*copy);
    MWindowsStyles::RemoveEntry(Styles, style);
    style.Release();
    MXmlItem configuration;
    style.SaveConfiguration(configuration);
    copy->LoadConfiguration(configuration);
    if (MWindowsModule* module = style.GetModule())
        copy->Initialize(*module);
    return copy;
}

void MWindows::UpdateStyle(MStyle& style)
{
    // Lowered and raised rather than set, so nested calls balance. Both steps in between catch
    // their exceptions, so the raise at the end is reached.
    --FlushMessagesEnabled;
    MCatchAll("MWindows::UpdateStyle",
              [this, &style]
              {
                  for (int i = 0; i < Windows.GetCount(); ++i)
                  {
                      if (Windows[i]->GetMainStyle() == &style)
                          Windows[i]->ReInitialize();
                      else
                          Windows[i]->Initialize();
                  }
              });
    // A separate catch, so the style hears of the end even when the pass over the windows broke
    // off early.
    MCatchAll("MWindows::UpdateStyle", [&style] { style.StyleUpdated(); });
    ++FlushMessagesEnabled;
}

bool MWindows::IsValidWindow(MControl& control) const
{
    return IndexOf(Windows, &control) >= 0;
}

bool MWindows::IsThereVisibleWindow() const
{
    for (int i = 0; i < Windows.GetCount(); ++i)
        if (Windows[i]->IsWindowVisible())
            return true;
    return false;
}

void MWindows::QueueForInvalidate(MControl& control)
{
    MLockerT<1> lock(InvalidateLock, true);
    // The flag is tested and set under the queue's lock, so a control is queued at most once until
    // a tick clears it. That is why NotifyDestroyControl can stop at the first match.
    if (control.Has(MControl::ControlFlag::QueuedForInvalidate))
        return;
    control.Set(MControl::ControlFlag::QueuedForInvalidate, true);
    InvalidateQueue.Add(&control);
}

void MWindows::NotifyDestroyControl(MControl& control)
{
    MLockerT<1> lock(InvalidateLock, true);
    for (int i = 0; i < InvalidateQueue.GetCount(); ++i)
        if (InvalidateQueue[i] == &control)
        {
            InvalidateQueue.Delete(i);
            return;
        }
}

MWindowSystem* MWindows::GetWindowSystem()
{
    return Instance != nullptr ? Instance->WindowSystem : nullptr;
}

namespace MWindowsCursor
{
// The override takes effect at once in the active window.
void Override(int cursor)
{
    MWindows* const registry = MWindows::Instance;
    if (registry == nullptr)
        return;
    // The value is kept even when no window is active to show it at once; GetCursor hands it out
    // later.
    registry->CursorOverride = cursor;
    if (registry->WindowSystem != nullptr)
        if (MControl* active = registry->WindowSystem->GetActiveWindow())
            active->UpdateCursor();
}
} // namespace MWindowsCursor

void MWaitCursor::SetWait()
{
    MWindowsCursor::Override(1);
}

void MWaitCursor::SetNormal()
{
    // Calls are not counted: one SetNormal ends the wait cursor however many times SetWait ran
    // before.
    MWindowsCursor::Override(-1);
}
