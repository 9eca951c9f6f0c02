/*
 * Passes peak values from the audio thread to the editor through one atomic slot per view: Feed
 * raises a slot, and Update empties it into the shown value the editor reads. Store carries a
 * loaded element through to the next save.
 */
#include "modulators/MLFOMeters.h"

#include "xml/MXmlStore.h"

#include <cmath>

namespace
{

// Raises an atomic maximum; a lost race keeps the other thread's larger
// value. Lock-free: one compare-exchange loop, no wait.
void RaiseTo(std::atomic<float>& slot, float value) noexcept
{
    float seen = slot.load(std::memory_order_relaxed);
    while (value > seen && !slot.compare_exchange_weak(seen, value, std::memory_order_relaxed))
    {
    }
}

} // namespace

void MLFOMeters::Initialize(int channelCount, double rate)
{
    channels = channelCount > 0 ? channelCount : 0;
    // The comparison also turns a NaN rate into 0.
    sampleRate = rate > 0.0 ? rate : 0.0;
    Reset();
}

void MLFOMeters::Reset()
{
    for (int v = 0; v < ViewCount; ++v)
    {
        fed[v].store(0.0f, std::memory_order_relaxed);
        shown[v] = 0.0f;
    }
}

void MLFOMeters::Update()
{
    // Reading and clearing are one atomic step, so a peak fed meanwhile is either taken now or
    // kept for the next call.
    for (int v = 0; v < ViewCount; ++v)
        shown[v] = fed[v].exchange(0.0f, std::memory_order_relaxed);
}

void MLFOMeters::Feed(View view, float value, int n) noexcept
{
    // NaN never raises a meter.
    if (n > 0 && value == value)
        RaiseTo(fed[view], std::fabs(value));
}

void MLFOMeters::Feed(View view, float const* values, int n) noexcept
{
    if (values == nullptr || n <= 0)
        return;
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // A NaN sample fails the comparison below and is passed over.
        float const a = std::fabs(values[i]);
        if (a > peak)
            peak = a;
    }
    RaiseTo(fed[view], peak);
}

void MLFOMeters::Store(MXmlStore& store)
{
    if (store.IsLoading())
    {
        stored = std::make_unique<MXmlItem>(store.GetItem());
        return;
    }
    if (stored != nullptr)
        store.GetItem() += *stored;
}
