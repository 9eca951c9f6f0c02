#pragma once

#include <utility>

#include "containers/MRelocation.h"

// The editor's tuner display with its own pitch detectors. The GUI library
// implements it; the plug-in core only holds, prepares, feeds, repaints and
// deletes it through the entries below.
class MPolyTunerViewWithProcessors;

// What the plug-in core may do with a tuner view, set by the GUI library
// from its static initialisation and read afterwards without a lock. While
// an entry is unset no tuner view can exist (only the GUI makes them), so
// an unset entry does nothing.
struct MTunerViewHooks
{
    // Deletes a view (main thread).
    static inline void (*Destroy)(MPolyTunerViewWithProcessors* view) = nullptr;
    // Copies the view's reference frequency into both tuners and prepares
    // them for the rate (set-up; allocates).
    static inline void (*Initialize)(MPolyTunerViewWithProcessors& view, double sampleRate) = nullptr;
    // Feeds one block of the view's first channel while its tuner is on
    // (audio thread: allocates nothing and never waits).
    static inline void (*Feed)(MPolyTunerViewWithProcessors& view, float* samples, int count) = nullptr;
    // Asks the view to repaint (main thread).
    static inline void (*Invalidate)(MPolyTunerViewWithProcessors& view) = nullptr;
};

// One owning tuner-view slot of the custom data: the view is deleted through
// MTunerViewHooks::Destroy when it is replaced or cleared, and with the slot.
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
        if (MTunerViewHooks::Destroy != nullptr)
            MTunerViewHooks::Destroy(old);
    }

    MPolyTunerViewWithProcessors* view = nullptr;
};
