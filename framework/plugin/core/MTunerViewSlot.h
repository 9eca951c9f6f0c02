#pragma once

#include <utility>

#include "containers/MRelocation.h"
#include "runtime/MServiceSlot.h"

// The editor's tuner display with its own pitch detectors. The GUI library
// implements it; the plug-in core only holds, prepares, feeds, repaints and
// deletes it through the entries below.
class MPolyTunerViewWithProcessors;

// What the plug-in core may do with a tuner view. The GUI library installs
// its implementation from its static initialisation, and the slot is read
// afterwards without a lock (on the audio thread too: one load). While none
// is installed no tuner view can exist (only the GUI makes them), so an
// empty slot does nothing.
class MTunerViewServices
{
public:
    // Deletes a view (main thread).
    virtual void Destroy(MPolyTunerViewWithProcessors* view) = 0;
    // Copies the view's reference frequency into both tuners and prepares
    // them for the rate (set-up; allocates).
    virtual void Initialize(MPolyTunerViewWithProcessors& view, double sampleRate) = 0;
    // Feeds one block of the view's first channel while its tuner is on
    // (audio thread: allocates nothing and never waits).
    virtual void Feed(MPolyTunerViewWithProcessors& view, float* samples, int count) = 0;
    // Asks the view to repaint (main thread).
    virtual void Invalidate(MPolyTunerViewWithProcessors& view) = 0;

    static constinit inline MServiceSlot<MTunerViewServices> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MTunerViewServices() = default;
};

// One owning tuner-view slot of the custom data: the view is deleted through
// the installed MTunerViewServices when it is replaced or cleared, and with the slot.
class MTunerViewSlot
{
public:
    static constexpr MRelocationKind MRelocation = MRelocationKind::Bitwise;

    MTunerViewSlot() noexcept = default;
    MTunerViewSlot(MTunerViewSlot const&) = delete;
    MTunerViewSlot& operator=(MTunerViewSlot const&) = delete;
    ~MTunerViewSlot() { Clear(); }

    MPolyTunerViewWithProcessors* Get() const noexcept { return view; }
    // Takes view over; the view held before is deleted (the slot holds the
    // new one first).
    void Set(MPolyTunerViewWithProcessors* newView)
    {
        MPolyTunerViewWithProcessors* old = std::exchange(view, newView);
        if (old != nullptr && old != newView)
            Delete(old);
    }
    // Gives the view up without deleting it.
    MPolyTunerViewWithProcessors* Detach() noexcept { return std::exchange(view, nullptr); }
    // Deletes the view; the slot is empty before its destructor runs.
    void Clear() { Set(nullptr); }

private:
    static void Delete(MPolyTunerViewWithProcessors* old)
    {
        if (MTunerViewServices* const services = MTunerViewServices::Installed.Get())
            services->Destroy(old);
    }

    MPolyTunerViewWithProcessors* view = nullptr;
};
