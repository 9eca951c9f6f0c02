#pragma once

#include "core/MAudioPlugin.h"
#include "midi/MMIDIProcessorBase.h"

// One plug-in-wide LFO, as far as the plug-in core creates and registers
// it: owner, index, tag value and its MIDI processor part (a listener of the
// plug-in, so that notes retrigger it). Its shapes, modes, parameters and
// processing come with the modulators. Main thread; MIDI on the audio
// thread.
class MAudioPlugin::MLFO : public MMIDIProcessorBase
{
public:
    explicit MLFO(MAudioPlugin& plugin);
    ~MLFO() override;

    virtual void InitializeSubSystem();
    // Registers the LFO's automatable parameters in the plug-in's registry.
    virtual void AddAutomation();
    // Rebuilds the LFO's parameter links after a parameter-set change; true
    // when something changed.
    virtual char UpdateParameterSet();
    // The processing half, completed with the modulators: set-up, the per
    // sub-block step (audio thread; may call MAudioPlugin::SynchronizePhase),
    // the editor refresh (main thread) and whether it runs at all (its on
    // switch set, both skip flags clear). Here: nothing, and never runs.
    virtual void Initialize();
    virtual void Process(float** in, int n, int channels);
    virtual void ProcessUpdate();
    virtual bool QualifiesForProcessing() const;
    // Parameter links, completed with the owner's link sets: re-resolves
    // every target from its stored identifier after the parameter set
    // changed (main thread), and whether a parameter is a target. Here:
    // no links.
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;

    MAudioPlugin* owner;
    int index = 0;
    int tag = 0;
};
