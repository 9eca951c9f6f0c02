/*
 * Joins the view to two tuners that live inside it and gives the plug-in core its calls into the
 * result. InitializeProcessors has to run before the first Feed; after that Feed fills the tuners
 * on the audio side while the inherited Paint reads what they found. A static object installs the
 * service table at load time.
 */
#include "tuner/MPolyTunerViewWithProcessors.h"

#include "core/MTunerViewSlot.h"

// The members' addresses are passed before the members are constructed; the base may store them
// but not use them.
MPolyTunerViewWithProcessors::MPolyTunerViewWithProcessors(MControl& parent, MStringT<60> const& name)
    : MPolyTunerView(parent, name, &polyTunerProcessor, &tuner)
{
}

MPolyTunerViewWithProcessors::~MPolyTunerViewWithProcessors() = default;

void MPolyTunerViewWithProcessors::InitializeProcessors(double sampleRate)
{
    // A changed reference frequency reaches the tuners here, and must do so before
    // UpdateFrequencies.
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

// The plug-in core's way to the views.
class TunerViewServices final : public MTunerViewServices
{
public:
    void Destroy(MPolyTunerViewWithProcessors* view) override { delete view; }
    void Initialize(MPolyTunerViewWithProcessors& view, double sampleRate) override
    {
        view.InitializeProcessors(sampleRate);
    }
    void Feed(MPolyTunerViewWithProcessors& view, float* samples, int count) override { view.Feed(samples, count); }
    void Invalidate(MPolyTunerViewWithProcessors& view) override { view.Invalidate(); }
};

// The plug-in core reaches the views through these as soon as this library
// is loaded.
struct TunerViewServicesInstaller
{
    TunerViewServicesInstaller() { MTunerViewServices::Installed.Install(&MProcessService<TunerViewServices>()); }
} const tunerViewServicesInstaller;

} // namespace
