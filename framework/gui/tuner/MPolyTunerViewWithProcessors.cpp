#include "tuner/MPolyTunerViewWithProcessors.h"

#include "core/MTunerViewSlot.h"

MPolyTunerViewWithProcessors::MPolyTunerViewWithProcessors(MControl& parent, MStringT<60> const& name)
    : MPolyTunerView(parent, name, &polyTunerProcessor, &tuner)
{
}

MPolyTunerViewWithProcessors::~MPolyTunerViewWithProcessors() = default;

void MPolyTunerViewWithProcessors::InitializeProcessors(double sampleRate)
{
    tuner.referenceFrequency = referenceFrequency;
    polyTunerProcessor.referenceFrequency = referenceFrequency;
    polyTunerProcessor.UpdateFrequencies();
    tuner.Initialize(sampleRate, 4096);
    polyTunerProcessor.Initialize(sampleRate);
}

void MPolyTunerViewWithProcessors::Feed(float* samples, int count)
{
    if (!IsOn())
        return;
    tuner.Process(samples, count);
    if (!IsFlag(NoteViewOnly))
        polyTunerProcessor.Process(samples, count);
}

namespace
{

void DestroyTunerView(MPolyTunerViewWithProcessors* view)
{
    delete view;
}

void InitializeTunerView(MPolyTunerViewWithProcessors& view, double sampleRate)
{
    view.InitializeProcessors(sampleRate);
}

void FeedTunerView(MPolyTunerViewWithProcessors& view, float* samples, int count)
{
    view.Feed(samples, count);
}

void InvalidateTunerView(MPolyTunerViewWithProcessors& view)
{
    view.Invalidate();
}

// The plug-in core reaches the views through these as soon as this library
// is loaded.
struct TunerViewHookInstaller
{
    TunerViewHookInstaller()
    {
        MTunerViewHooks::Destroy = &DestroyTunerView;
        MTunerViewHooks::Initialize = &InitializeTunerView;
        MTunerViewHooks::Feed = &FeedTunerView;
        MTunerViewHooks::Invalidate = &InvalidateTunerView;
    }
} const tunerViewHookInstaller;

} // namespace
