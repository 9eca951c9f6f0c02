/*
 * Delivers non-null events to one process-wide observer.
 */
#include "AUEventListener.h"

#include <atomic>

namespace
{
std::atomic<AUEventObserver> observer{nullptr};
}

OSStatus AUEventListenerNotify(AUEventListenerRef, void*, AudioUnitEvent const* event)
{
    if (event == nullptr)
        return kAudio_ParamError;
    // Loaded once into a local, so a concurrent swap to null cannot fall between the test and the
    // call.
    if (AUEventObserver const o = observer.load(std::memory_order_acquire))
        o(*event);
    return noErr;
}

AUEventObserver AUEventListenerSetObserver(AUEventObserver next) noexcept
{
    return observer.exchange(next, std::memory_order_acq_rel);
}
