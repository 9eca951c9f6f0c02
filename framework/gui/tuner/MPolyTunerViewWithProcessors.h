#pragma once

#include "pitch/MPolyTuner.h"
#include "pitch/MTuner.h"
#include "tuner/MPolyTunerView.h"

// The editor's tuner display: the view with the two tuners it shows, made
// in this order after it (the view holds pointers to both) and destroyed in
// reverse. The product's custom data owns it in a tuner slot; the plug-in
// core prepares, feeds and repaints it through MTunerViewServices, which
// this unit installs.
class MPolyTunerViewWithProcessors : public MPolyTunerView
{
public:
    MPolyTunerViewWithProcessors(MControl& parent, MStringT<60> const& name);
    ~MPolyTunerViewWithProcessors() override;

    // Copies the view's reference into both tuners, recomputes the string
    // frequencies and prepares both for the rate (set-up).
    void InitializeProcessors(double sampleRate);
    // One block of the first channel while the tuner is on: the single tuner,
    // and the poly tuner unless only the note view is shown (audio thread).
    void Feed(float* samples, int count);

    MTuner tuner;
    MPolyTuner polyTunerProcessor;
};
